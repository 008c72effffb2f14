#include "Win32ListControl.h"

#include <algorithm>
#include <climits>
#include <commctrl.h>
#include <new>
#include <string>

#include "ListCells.h"
#include "Win32Text.h"

HWND CWin32ListControl::ReplaceWithVirtualList(HWND list) {
    const HWND parent = ::GetParent(list);
    RECT rect{};
    ::GetWindowRect(list, &rect);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    const auto style = static_cast<DWORD>(::GetWindowLongW(list, GWL_STYLE)) | LVS_OWNERDATA;
    const auto exStyle = static_cast<DWORD>(::GetWindowLongW(list, GWL_EXSTYLE));
    const int id = ::GetDlgCtrlID(list);
    const HWND created = ::CreateWindowExW(
        exStyle, WC_LISTVIEWW, L"", style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (created == nullptr)
        return list;
    ::SendMessageW(created, WM_SETFONT, static_cast<WPARAM>(::SendMessageW(list, WM_GETFONT, 0, 0)),
                   FALSE);
    // Right after the old one: the same place in the tab order.
    ::SetWindowPos(created, list, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::DestroyWindow(list);
    return created;
}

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
    // The squares are made as cells are drawn, into a list of images there from the start.
    MakeSwatchList();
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

namespace {

// The list leaves a few pixels of padding on either side of a cell's text.
constexpr int kCellPadding = 12;

} // namespace

int CWin32ListControl::NeededCellWidth(std::u16string_view text, bool bSwatch) const {
    const std::wstring wide = win32::WideString(text);
    int width = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    width += kCellPadding;
    // A square, and the gap the list leaves after it.
    if (bSwatch)
        width += ::GetSystemMetrics(SM_CXSMICON) + 4;
    return width;
}

int CWin32ListControl::NeededTitleWidth(std::u16string_view title, bool bSortIndicator) const {
    // The header draws in the list's font; it pads a title by three edges on either side and
    // puts the sort arrow after it.
    const std::wstring wide = win32::WideString(title);
    const int text = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    return text + 6 * edge + kCellPadding + (bSortIndicator ? ::GetSystemMetrics(SM_CXSMICON) : 0);
}

void CWin32ListControl::SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) {
    DeleteAllItems();
    if (rows.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    m_pTable = &table;
    m_rows = rows;
    if (!::SendMessageW(m_hWnd, LVM_SETITEMCOUNT, rows.size(), 0)) {
        DeleteAllItems();
        throw std::bad_alloc();
    }
    if (!rows.empty())
        ::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, 0, FALSE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CWin32ListControl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

void CWin32ListControl::DeleteAllItems() {
    ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    m_pTable = nullptr;
    m_rows = {};
}

std::u16string CWin32ListControl::CellText(int nItem, int nSubItem) const {
    if (m_pTable == nullptr || nItem < 0 || static_cast<std::size_t>(nItem) >= m_rows.size() ||
        nSubItem < 0)
        return {};
    return ui::ShownCellText(*m_pTable, m_rows[static_cast<std::size_t>(nItem)],
                             static_cast<std::size_t>(nSubItem));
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

bool CWin32ListControl::MakeSwatchList() {
    if (m_hSwatches == nullptr) {
        const int side = ::GetSystemMetrics(SM_CXSMICON);
        m_hSwatches = ::ImageList_Create(side, side, ILC_COLOR32, 16, 16);
        if (m_hSwatches == nullptr)
            return false;
        ::SendMessageW(m_hWnd, LVM_SETIMAGELIST, LVSIL_SMALL,
                       reinterpret_cast<LPARAM>(m_hSwatches));
    }
    return true;
}

int CWin32ListControl::SwatchImage(std::uint32_t nRGB) {
    if (const auto found = m_swatchImages.find(nRGB); found != m_swatchImages.end())
        return found->second;
    if (!MakeSwatchList())
        return I_IMAGENONE;
    const int side = ::GetSystemMetrics(SM_CXSMICON);
    const HBITMAP bitmap = MakeSwatch(side, nRGB);
    if (bitmap == nullptr)
        return I_IMAGENONE;
    const int image = ::ImageList_Add(m_hSwatches, bitmap, nullptr);
    ::DeleteObject(bitmap);
    if (image < 0)
        return I_IMAGENONE;
    m_swatchImages.emplace(nRGB, image);
    return image;
}

int CWin32ListControl::FindRow(const NMLVFINDITEMW& find) const {
    const LVFINDINFOW& info = find.lvfi;
    if (m_pTable == nullptr || m_rows.empty() || !(info.flags & (LVFI_STRING | LVFI_PARTIAL)) ||
        info.psz == nullptr)
        return -1;
    const std::wstring_view wanted(info.psz);
    const bool partial = (info.flags & LVFI_PARTIAL) != 0;
    const std::size_t count = m_rows.size();
    const std::size_t start = find.iStart >= 0 && static_cast<std::size_t>(find.iStart) < count
                                  ? static_cast<std::size_t>(find.iStart)
                                  : 0;
    const std::size_t steps = (info.flags & LVFI_WRAP) ? count : count - start;
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t row = (start + step) % count;
        const CStyleText& name = m_pTable->m_arrStyles.GetAt(m_rows[row]).m_strName;
        if (name.size() < wanted.size() || (!partial && name.size() != wanted.size()))
            continue;
        if (::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(name.data()),
                                   static_cast<int>(wanted.size()), wanted.data(),
                                   static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL)
            return static_cast<int>(row);
    }
    return -1;
}

bool CWin32ListControl::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.code == LVN_GETDISPINFOW) {
        LVITEMW& item =
            const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
        if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
            const std::u16string text = CellText(item.iItem, item.iSubItem);
            const std::size_t length =
                std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
            std::copy_n(text.data(), length, reinterpret_cast<char16_t*>(item.pszText));
            item.pszText[length] = L'\0';
        }
        if (item.mask & LVIF_IMAGE) {
            item.iImage = I_IMAGENONE;
            if (m_pTable != nullptr && item.iItem >= 0 &&
                static_cast<std::size_t>(item.iItem) < m_rows.size() && item.iSubItem >= 0)
                if (const std::optional<std::uint32_t> rgb =
                        ui::CellSwatch(*m_pTable, m_rows[static_cast<std::size_t>(item.iItem)],
                                       static_cast<std::size_t>(item.iSubItem)))
                    item.iImage = SwatchImage(*rgb);
        }
        result = 0;
        return true;
    }
    if (header.code == LVN_ODFINDITEMW) {
        result = FindRow(reinterpret_cast<const NMLVFINDITEMW&>(header));
        return true;
    }
    return false;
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

bool CWin32ListControl::HasSelectedItems() const {
    return ::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0;
}

void CWin32ListControl::SelectAllItems() {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
}

void CWin32ListControl::SetSortIndicator(int nCol, ui::SortIndicator order) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    const int columns = GetColumnCount();
    for (int column = 0; column < columns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == nCol && order == ui::SortIndicator::Ascending)
            item.fmt |= HDF_SORTUP;
        else if (column == nCol && order == ui::SortIndicator::Descending)
            item.fmt |= HDF_SORTDOWN;
        ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
    }
}

std::optional<std::u16string> CWin32ListControl::CutCellText(int nItem, int nSubItem) const {
    if (nItem < 0 || nItem >= GetItemCount())
        return std::nullopt;
    std::u16string text = CellText(nItem, nSubItem);
    RECT cell{};
    cell.top = nSubItem;
    cell.left = LVIR_LABEL;
    if (!::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem),
                        reinterpret_cast<LPARAM>(&cell)))
        return std::nullopt;
    const int width = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (width + kCellPadding <= cell.right - cell.left)
        return std::nullopt;
    return text;
}

void CWin32ListControl::SuspendDrawing() {
    ::LockWindowUpdate(m_hWnd);
}

void CWin32ListControl::ResumeDrawing() {
    ::LockWindowUpdate(nullptr);
}
