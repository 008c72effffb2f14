#include "Win32ListControl.h"

#include <algorithm>
#include <commctrl.h>
#include <new>
#include <string>

#include "ListCells.h"
#include "StyleColumns.h"
#include "Win32Text.h"

void CWin32ListControl::SetExtendedStyle(unsigned nStyles) {
    DWORD styles = 0;
    if (nStyles & ui::kFullRowSelect)
        styles |= LVS_EX_FULLROWSELECT;
    if (nStyles & ui::kGridLines)
        styles |= LVS_EX_GRIDLINES;
    // The comforts of this list whatever it is asked for: colour squares in any column, and the
    // whole text of a cell that is cut short on hover.
    styles |= LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP | LVS_EX_LABELTIP;
    // A mask of 0 replaces every extended style.
    ::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles));
}

void CWin32ListControl::InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                                     int nWidthPixels) {
    std::wstring text = win32::WideString(title);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = bCentered ? LVCFMT_CENTER : LVCFMT_LEFT;
    column.cx = nWidthPixels;
    column.pszText = text.data();
    ::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol),
                   reinterpret_cast<LPARAM>(&column));
}

int CWin32ListControl::GetColumnCount() const {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    return static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

std::u16string CWin32ListControl::GetColumnTitle(int nCol) const {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    wchar_t text[260] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    if (!::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(nCol),
                        reinterpret_cast<LPARAM>(&item)))
        return {};
    return win32::U16String(text);
}

int CWin32ListControl::GetColumnWidth(int nCol) const {
    return static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol), 0));
}

void CWin32ListControl::SetColumnWidth(int nCol, int nWidthPixels) {
    ::SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol),
                   MAKELPARAM(nWidthPixels, 0));
}

void CWin32ListControl::SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) {
    DeleteAllItems();
    try {
        int position = 0;
        for (const std::size_t style : rows) {
            const int row = InsertItem(position++, ui::ShownCellText(table, style, 0));
            for (std::size_t column = 1; column < StyleColumns.size(); ++column) {
                SetItemText(row, static_cast<int>(column), ui::ShownCellText(table, style, column));
                if (const std::optional<std::uint32_t> rgb = ui::CellSwatch(table, style, column))
                    SetItemSwatch(row, static_cast<int>(column), *rgb);
            }
            if (const std::optional<std::uint32_t> rgb = ui::CellSwatch(table, style, 0))
                SetItemSwatch(row, 0, *rgb);
        }
    } catch (const std::bad_alloc&) {
        DeleteAllItems();
        throw;
    }
}

int CWin32ListControl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

void CWin32ListControl::DeleteAllItems() {
    ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
}

int CWin32ListControl::InsertItem(int nItem, std::u16string text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.iImage = I_IMAGENONE;
    item.pszText = win32::WritablePointer(text);
    const int row = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The list view refuses a row only when it cannot get the memory for it.
    if (row < 0)
        throw std::bad_alloc();
    return row;
}

void CWin32ListControl::SetItemText(int nItem, int nSubItem, std::u16string text) {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = win32::WritablePointer(text);
    // For a row that exists, only memory can be missing.
    if (!::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem),
                        reinterpret_cast<LPARAM>(&item)) &&
        nItem >= 0 && nItem < GetItemCount())
        throw std::bad_alloc();
}

std::u16string CWin32ListControl::GetItemText(int nItem, int nSubItem) const {
    // The list reports only how much it copied: grow the room until the text fits with room to
    // spare, so that a long cell comes back whole.
    std::u16string text;
    for (int room = 256;; room *= 2) {
        text.assign(static_cast<std::size_t>(room), u'\0');
        LVITEMW item{};
        item.iSubItem = nSubItem;
        item.pszText = win32::WritablePointer(text);
        item.cchTextMax = room;
        const int copied = static_cast<int>(::SendMessageW(
            m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        if (copied < room - 1) {
            text.resize(static_cast<std::size_t>(copied));
            return text;
        }
    }
}

CWin32ListControl::~CWin32ListControl() {
    if (m_hSwatches != nullptr)
        ::ImageList_Destroy(m_hSwatches);
}

namespace {

// A square of the colour with a dark grey frame, on the list's small image size.
HBITMAP MakeSwatch(int nSide, std::uint32_t nRGB) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = nSide;
    info.bmiHeader.biHeight = -nSide; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // A margin of transparent pixels, then the frame, then the colour; opaque where drawn.
    const int margin = nSide >= 12 ? 2 : 0;
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x) {
            const int edge = std::min(std::min(x, y), std::min(nSide - 1 - x, nSide - 1 - y));
            std::uint32_t pixel = 0;
            if (edge == margin)
                pixel = 0xFF6D6D6Du;
            else if (edge > margin)
                pixel = 0xFF000000u | (nRGB & 0xFFFFFFu);
            pixels[y * nSide + x] = pixel;
        }
    return bitmap;
}

} // namespace

void CWin32ListControl::SetItemSwatch(int nItem, int nSubItem, std::uint32_t nRGB) {
    const int side = ::GetSystemMetrics(SM_CXSMICON);
    if (m_hSwatches == nullptr) {
        m_hSwatches = ::ImageList_Create(side, side, ILC_COLOR32, 16, 16);
        if (m_hSwatches == nullptr)
            throw std::bad_alloc();
        ::SendMessageW(m_hWnd, LVM_SETIMAGELIST, LVSIL_SMALL,
                       reinterpret_cast<LPARAM>(m_hSwatches));
    }
    int image = -1;
    if (const auto found = m_swatchImages.find(nRGB); found != m_swatchImages.end()) {
        image = found->second;
    } else {
        const HBITMAP bitmap = MakeSwatch(side, nRGB);
        if (bitmap == nullptr)
            throw std::bad_alloc();
        image = ::ImageList_Add(m_hSwatches, bitmap, nullptr);
        ::DeleteObject(bitmap);
        if (image < 0)
            throw std::bad_alloc();
        m_swatchImages.emplace(nRGB, image);
    }
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.iImage = image;
    ::SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

std::vector<int> CWin32ListControl::GetSelectedItems() const {
    std::vector<int> rows;
    for (int row = -1;;) {
        row = static_cast<int>(
            ::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
        if (row < 0)
            return rows;
        rows.push_back(row);
    }
}

void CWin32ListControl::SelectAllItems() {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
}

std::optional<std::u16string> CWin32ListControl::CutCellText(int nItem, int nSubItem) const {
    if (nItem < 0 || nItem >= GetItemCount())
        return std::nullopt;
    std::u16string text = GetItemText(nItem, nSubItem);
    RECT cell{};
    cell.top = nSubItem;
    cell.left = LVIR_LABEL;
    if (!::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem),
                        reinterpret_cast<LPARAM>(&cell)))
        return std::nullopt;
    const int width = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // The list leaves a few pixels of padding on either side of a cell's text.
    constexpr int kPadding = 12;
    if (width + kPadding <= cell.right - cell.left)
        return std::nullopt;
    return text;
}

void CWin32ListControl::SuspendDrawing() {
    ::LockWindowUpdate(m_hWnd);
}

void CWin32ListControl::ResumeDrawing() {
    ::LockWindowUpdate(nullptr);
}
