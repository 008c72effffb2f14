/*
 * Drives a virtual Win32 report list view. The view holds only a row count and the selection, and
 * OnNotify answers its display requests with each cell's text and colour square, built from a plot
 * style table. The table's rows are a span of indices that SetRows stores without copying.
 * KeepNameColumnInView can add a second list view over the list's left edge that shows the first
 * column alone. ListProc and NamesProc subclass both windows and copy scrolling, widths and row
 * state between them, and m_bSyncing and m_bMirroring stop each copy from echoing back.
 */
#include "Win32ListControl.h"

#include <algorithm>
#include <climits>
#include <commctrl.h>
#include <new>
#include <string>

#include "ListCells.h"
#include "Win32Text.h"

// Builds the replacement from the old window's own parent, place, styles, id and instance, because
// a list view takes LVS_OWNERDATA only when it is created. Columns and items already sent to the
// old list are not carried over; only the font and the z-order place are copied. On success the
// old window is destroyed, so the caller must use the returned handle from then on.
HWND CWin32ListControl::ReplaceWithVirtualList(HWND list) {
    const HWND parent = ::GetParent(list);
    RECT rect{};
    ::GetWindowRect(list, &rect);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    // The old style is kept whole, with only the owner-data bit added.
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
    if (m_hNames != nullptr)
        ::SendMessageW(m_hNames, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles));
    // The squares are made as cells are drawn, into a list of images there from the start.
    MakeSwatchList();
}

void CWin32ListControl::InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                                     int nWidthPixels) {
    // The column only points at this buffer, so it must live until LVM_INSERTCOLUMNW returns.
    std::wstring text = win32::WideString(title);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = bCentered ? LVCFMT_CENTER : LVCFMT_LEFT;
    column.cx = nWidthPixels;
    column.pszText = text.data();
    ::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol),
                   reinterpret_cast<LPARAM>(&column));
    // Only an insert at index 0 touches the names. Their single column is deleted and the same
    // LVCOLUMNW is inserted again, so they take the new first column's title, alignment and width.
    // An insert at any other index leaves the names alone.
    if (nCol == 0 && m_hNames != nullptr) {
        ::SendMessageW(m_hNames, LVM_DELETECOLUMN, 0, 0);
        ::SendMessageW(m_hNames, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        SyncNameColumn();
    }
}

int CWin32ListControl::GetColumnCount() const {
    // Counts the header's items, so a fresh list reports 0.
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    return static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

// A title longer than the buffer comes back cut short. A failed query, such as an index past the
// last column, gives an empty string.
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

// Example: text 50 pixels wide in a cell with a swatch, with 16-pixel small icons, needs 50 + 12 +
// 16 + 4 = 82 pixels.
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
    // Example: a 60-pixel title with 2-pixel edges and 16-pixel icons needs 60 + 12 + 12 + 16 =
    // 100 pixels with the sort arrow, or 84 without it.
    return text + 6 * edge + kCellPadding + (bSortIndicator ? ::GetSystemMetrics(SM_CXSMICON) : 0);
}

// Stores a pointer to the table and the span itself, not copies, so both must stay valid until the
// next SetRows or DeleteAllItems. Row i of the list shows table row rows[i].
void CWin32ListControl::SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) {
    DeleteAllItems();
    // List view counts are int. A larger span is refused, and the list stays empty from the
    // DeleteAllItems above.
    if (rows.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    m_pTable = &table;
    m_rows = rows;
    // If either view refuses the count, the list is cleared again, so neither view keeps a count
    // that disagrees with the rows.
    if (!::SendMessageW(m_hWnd, LVM_SETITEMCOUNT, rows.size(), 0) ||
        (m_hNames != nullptr && !::SendMessageW(m_hNames, LVM_SETITEMCOUNT, rows.size(), 0))) {
        DeleteAllItems();
        throw std::bad_alloc();
    }
    if (!rows.empty())
        ::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, 0, FALSE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // Invalidating makes both views ask again for every visible cell, so nothing drawn from the
    // previous rows stays on screen.
    if (m_hNames != nullptr)
        ::InvalidateRect(m_hNames, nullptr, TRUE);
}

int CWin32ListControl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

// Also forgets the table, so CellText and the display requests give nothing until the next
// SetRows.
void CWin32ListControl::DeleteAllItems() {
    ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    if (m_hNames != nullptr)
        ::SendMessageW(m_hNames, LVM_DELETEALLITEMS, 0, 0);
    m_pTable = nullptr;
    m_rows = {};
}

std::u16string CWin32ListControl::CellText(int nItem, int nSubItem) const {
    // An absent table, a row outside the span or a negative column gives an empty string. The
    // column is passed on to ui::ShownCellText without an upper-bound check.
    if (m_pTable == nullptr || nItem < 0 || static_cast<std::size_t>(nItem) >= m_rows.size() ||
        nSubItem < 0)
        return {};
    return ui::ShownCellText(*m_pTable, m_rows[static_cast<std::size_t>(nItem)],
                             static_cast<std::size_t>(nSubItem));
}

// The two subclasses exist only together with the names, so a set m_hNames means both must be
// removed before this object, whose pointer they hold, goes away. If the windows were destroyed
// first, the WM_NCDESTROY handlers have already cleared m_hNames.
CWin32ListControl::~CWin32ListControl() {
    if (m_hNames != nullptr) {
        ::RemoveWindowSubclass(m_hNames, &NamesProc, 0);
        ::RemoveWindowSubclass(m_hWnd, &ListProc, 0);
    }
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
    // A top-down 32-bit DIB section exposes its pixels directly, one DWORD each in row order. The
    // loop below fills them without any device context.
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // A margin of transparent pixels, then the frame, then the colour; opaque where drawn.
    const int margin = nSide >= 12 ? 2 : 0;
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x) {
            // The pixel's distance to the nearest border. For example, x 1 and y 5 in a 16-pixel
            // square gives 1. A pixel left at 0 has alpha 0 and lets the row show through.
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

// Created once, at the small-icon size, with room for 16 images and growth by 16, and attached to
// both views. It returns false only when creation fails; SwatchImage then answers I_IMAGENONE.
bool CWin32ListControl::MakeSwatchList() {
    if (m_hSwatches == nullptr) {
        const int side = ::GetSystemMetrics(SM_CXSMICON);
        m_hSwatches = ::ImageList_Create(side, side, ILC_COLOR32, 16, 16);
        if (m_hSwatches == nullptr)
            return false;
        ::SendMessageW(m_hWnd, LVM_SETIMAGELIST, LVSIL_SMALL,
                       reinterpret_cast<LPARAM>(m_hSwatches));
        // The same images give the names the list's row height.
        if (m_hNames != nullptr)
            ::SendMessageW(m_hNames, LVM_SETIMAGELIST, LVSIL_SMALL,
                           reinterpret_cast<LPARAM>(m_hSwatches));
    }
    return true;
}

int CWin32ListControl::SwatchImage(std::uint32_t nRGB) {
    // Each colour is drawn and added once. Later cells of that colour reuse its cached index.
    if (const auto found = m_swatchImages.find(nRGB); found != m_swatchImages.end())
        return found->second;
    if (!MakeSwatchList())
        return I_IMAGENONE;
    const int side = ::GetSystemMetrics(SM_CXSMICON);
    const HBITMAP bitmap = MakeSwatch(side, nRGB);
    if (bitmap == nullptr)
        return I_IMAGENONE;
    // ImageList_Add copies the bitmap, so the bitmap is deleted at once. A failed add is not
    // cached, so the next draw of that colour tries again.
    const int image = ::ImageList_Add(m_hSwatches, bitmap, nullptr);
    ::DeleteObject(bitmap);
    if (image < 0)
        return I_IMAGENONE;
    m_swatchImages.emplace(nRGB, image);
    return image;
}

int CWin32ListControl::FindRow(const NMLVFINDITEMW& find) const {
    const LVFINDINFOW& info = find.lvfi;
    // Serves only type-ahead by text. A request without LVFI_STRING or LVFI_PARTIAL, with no text,
    // or on an empty list gives -1, meaning no match. An out-of-range start falls back to row 0.
    if (m_pTable == nullptr || m_rows.empty() || !(info.flags & (LVFI_STRING | LVFI_PARTIAL)) ||
        info.psz == nullptr)
        return -1;
    const std::wstring_view wanted(info.psz);
    const bool partial = (info.flags & LVFI_PARTIAL) != 0;
    const std::size_t count = m_rows.size();
    const std::size_t start = find.iStart >= 0 && static_cast<std::size_t>(find.iStart) < count
                                  ? static_cast<std::size_t>(find.iStart)
                                  : 0;
    // With 10 rows and iStart 7, a plain search tries rows 7 to 9. A wrapping search goes round
    // once: 7, 8, 9, then 0 to 6.
    const std::size_t steps = (info.flags & LVFI_WRAP) ? count : count - start;
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t row = (start + step) % count;
        const CStyleText& name = m_pTable->m_arrStyles.GetAt(m_rows[row]).m_strName;
        // Only the style's name is compared, whatever the sorted column. A name shorter than the
        // typed text never matches, and an exact search also needs equal length.
        if (name.size() < wanted.size() || (!partial && name.size() != wanted.size()))
            continue;
        // Compares only the first wanted.size() units and ignores case, so a partial search for
        // "ab" matches "Abc".
        if (::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(name.data()),
                                   static_cast<int>(wanted.size()), wanted.data(),
                                   static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL)
            return static_cast<int>(row);
    }
    return -1;
}

bool CWin32ListControl::OnNotify(const NMHDR& header, LRESULT& result) {
    // Arrives for each visible cell as it is drawn. The answer is written into the item struct the
    // view passes in, which is why the const_cast is needed.
    if (header.code == LVN_GETDISPINFOW) {
        LVITEMW& item =
            const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
        if (item.mask & LVIF_TEXT)
            win32::CopyText(CellText(item.iItem, item.iSubItem), item.pszText, item.cchTextMax);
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
    // XOR of new and old state gives the bits that changed. Example: old selected and focused, new
    // only selected, gives a mask of LVIS_FOCUSED with state 0, so the other view drops its focus
    // mark and keeps its selection.
    constexpr UINT kMirrored = LVIS_SELECTED | LVIS_FOCUSED;
    // iItem is -1 when every row changed at once, as SelectAllItems does. Returning false lets the
    // caller's own handling of the change run too.
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (change.uChanged & LVIF_STATE)
            MirrorState(header.hwndFrom, change.iItem, change.iItem,
                        (change.uNewState ^ change.uOldState) & kMirrored, change.uNewState);
        return false;
    }
    // A virtual list reports a change to a run of rows, such as a shift-click range, as a single
    // LVN_ODSTATECHANGED covering iFrom to iTo.
    if (header.code == LVN_ODSTATECHANGED) {
        const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
        MirrorState(header.hwndFrom, change.iFrom, change.iTo,
                    (change.uNewState ^ change.uOldState) & kMirrored, change.uNewState);
        return false;
    }
    if (header.code == NM_CUSTOMDRAW && header.hwndFrom == m_hNames && m_hNames != nullptr)
        return OnNameColumnDraw(
            const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)), result);
    return false;
}

std::vector<int> CWin32ListControl::GetSelectedItems() const {
    std::vector<int> rows;
    // Starting at -1 asks for the first selected row, and each row found starts the next search.
    // Rows therefore come out in ascending order until -1 ends the walk.
    for (int row = -1;;) {
        row = static_cast<int>(
            ::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
        if (row < 0)
            return rows;
        rows.push_back(row);
    }
}

bool CWin32ListControl::HasSelectedItems() const {
    // The count the list keeps of its selection ranges: no walk over the rows.
    return ::SendMessageW(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
}

// Index -1 sets the state on every row. The list reports that change with iItem -1, and
// MirrorState copies it to the names.
void CWin32ListControl::SelectAllItems() {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
}

namespace {

// Clears both arrows on every column and sets one only on nCol. Any other SortIndicator value, or
// an nCol past the last column, therefore leaves no arrow. The names have one column, so they show
// an arrow only for nCol 0.
void SetSortArrows(HWND list, int nCol, ui::SortIndicator order) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < columns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
        // The format is read first so that each column's alignment survives.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == nCol && order == ui::SortIndicator::Ascending)
            item.fmt |= HDF_SORTUP;
        else if (column == nCol && order == ui::SortIndicator::Descending)
            item.fmt |= HDF_SORTDOWN;
        ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
    }
}

} // namespace

void CWin32ListControl::SetSortIndicator(int nCol, ui::SortIndicator order) {
    SetSortArrows(m_hWnd, nCol, order);
    if (m_hNames != nullptr)
        SetSortArrows(m_hNames, nCol, order);
}

// A row outside the count gives nothing, as does a cell whose rectangle the list cannot give.
std::optional<std::u16string> CWin32ListControl::CutCellText(int nItem, int nSubItem) const {
    if (nItem < 0 || nItem >= GetItemCount())
        return std::nullopt;
    std::u16string text = CellText(nItem, nSubItem);
    RECT cell{};
    // LVM_GETSUBITEMRECT reads its column from top and the kind of rectangle from left.
    cell.top = nSubItem;
    cell.left = LVIR_LABEL;
    if (!::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem),
                        reinterpret_cast<LPARAM>(&cell)))
        return std::nullopt;
    const int width = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // Example: text 90 pixels wide in a 100-pixel cell needs 102 pixels with padding, so the cell
    // counts as cut and its text is returned.
    if (width + kCellPadding <= cell.right - cell.left)
        return std::nullopt;
    return text;
}

// Must be paired with ResumeDrawing, which unlocks whatever window is locked. While another window
// holds the lock, this call does nothing.
void CWin32ListControl::SuspendDrawing() {
    ::LockWindowUpdate(m_hWnd);
}

void CWin32ListControl::ResumeDrawing() {
    ::LockWindowUpdate(nullptr);
}

namespace {

int TopRow(HWND list) {
    return static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
}

// Scrolls the list so that `row` is its top row, as far as it scrolls.
void ScrollToTopRow(HWND list, int row) {
    // Nothing happens if the row is already on top, if there are no rows, or if the top row has no
    // height.
    const int top = TopRow(list);
    if (row == top || ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) <= 0)
        return;
    // Example: with top row 5, wanted row 20 and 18-pixel rows, the view scrolls 270 pixels down.
    // A row above the top gives a negative amount, which scrolls up. The view stops at its last
    // page.
    RECT item{};
    item.left = LVIR_BOUNDS;
    if (!::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(top),
                        reinterpret_cast<LPARAM>(&item)) ||
        item.bottom <= item.top)
        return;
    // A report list scrolls by whole rows, given in pixels.
    ::SendMessageW(list, LVM_SCROLL, 0, (row - top) * (item.bottom - item.top));
}

} // namespace

void CWin32ListControl::KeepNameColumnInView() {
    if (m_hNames != nullptr || m_hWnd == nullptr)
        return;
    const auto listStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // LVS_SHAREIMAGELISTS keeps the names from destroying m_hSwatches. The names are made at zero
    // size; SyncNameColumn places them.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA |
                        LVS_SHAREIMAGELISTS |
                        (listStyle & (LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER));
    // The list's own id: its notifications go out as the list's.
    m_hNames = ::CreateWindowExW(
        0, WC_LISTVIEWW, L"", style, 0, 0, 0, 0, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(::GetDlgCtrlID(m_hWnd))),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(m_hWnd, GWLP_HINSTANCE)), nullptr);
    if (m_hNames == nullptr)
        return;
    const auto self = reinterpret_cast<DWORD_PTR>(this);
    // Both windows carry this object as reference data. If either subclass fails, the list's
    // subclass and the names are both undone, so neither procedure runs without the other.
    if (!::SetWindowSubclass(m_hWnd, &ListProc, 0, self) ||
        !::SetWindowSubclass(m_hNames, &NamesProc, 0, self)) {
        ::RemoveWindowSubclass(m_hWnd, &ListProc, 0);
        ::DestroyWindow(m_hNames);
        m_hNames = nullptr;
        return;
    }
    // Neither the list's rows nor its titles draw over the names.
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(listStyle | WS_CLIPCHILDREN));
    const HWND titles = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    ::SetWindowLongW(titles, GWL_STYLE, ::GetWindowLongW(titles, GWL_STYLE) | WS_CLIPSIBLINGS);
    ::SendMessageW(m_hNames, WM_SETFONT,
                   static_cast<WPARAM>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), FALSE);
    ::SendMessageW(m_hNames, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   ::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    if (m_hSwatches != nullptr)
        ::SendMessageW(m_hNames, LVM_SETIMAGELIST, LVSIL_SMALL,
                       reinterpret_cast<LPARAM>(m_hSwatches));
    ::SendMessageW(m_hNames, LVM_SETITEMCOUNT, static_cast<WPARAM>(GetItemCount()), 0);
    // The names have no column yet. They get one only through InsertColumn at index 0, and until
    // then SyncNameColumn keeps them hidden.
    SyncNameColumn();
}

void CWin32ListControl::SyncNameColumn() {
    // Setting the names' width or scroll position runs NamesProc, which calls FollowNameColumn.
    // With the flag set, that call returns at once instead of copying half-made state back to the
    // list.
    if (m_hNames == nullptr || m_bSyncing)
        return;
    m_bSyncing = true;
    const HWND titles = reinterpret_cast<HWND>(::SendMessageW(m_hNames, LVM_GETHEADER, 0, 0));
    const int width = GetColumnCount() > 0 ? GetColumnWidth(0) : 0;
    if (width <= 0 || ::SendMessageW(titles, HDM_GETITEMCOUNT, 0, 0) <= 0) {
        ::ShowWindow(m_hNames, SW_HIDE);
        m_bSyncing = false;
        return;
    }
    // Width, place and region are set only when they differ, since each set repaints and sends
    // messages back through the subclasses.
    if (::SendMessageW(m_hNames, LVM_GETCOLUMNWIDTH, 0, 0) != width)
        ::SendMessageW(m_hNames, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(width, 0));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The names' own vertical scroll bar lies beyond their column, where nothing of them shows.
    const RECT wanted{0, 0, width + ::GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    RECT placed{};
    ::GetWindowRect(m_hNames, &placed);
    ::MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    if (!::EqualRect(&placed, &wanted) || !::IsWindowVisible(m_hNames))
        ::SetWindowPos(m_hNames, HWND_TOP, wanted.left, wanted.top, wanted.right, wanted.bottom,
                       SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Example: a 120-pixel column with a 17-pixel scroll bar makes a 137-pixel window whose region
    // shows only the 120-pixel column. The system owns the region once SetWindowRgn takes it.
    const RECT shown{0, 0, std::min<LONG>(width, client.right), client.bottom};
    if (!::EqualRect(&shown, &m_namesShown)) {
        m_namesShown = shown;
        ::SetWindowRgn(m_hNames, ::CreateRectRgnIndirect(&shown), TRUE);
    }
    ScrollToTopRow(m_hNames, TopRow(m_hWnd));
    m_bSyncing = false;
}

void CWin32ListControl::FollowNameColumn() {
    if (m_hNames == nullptr || m_bSyncing)
        return;
    m_bSyncing = true;
    // The reverse of SyncNameColumn: after the user scrolls or widens the names, the list takes
    // their column width and top row.
    const int width = static_cast<int>(::SendMessageW(m_hNames, LVM_GETCOLUMNWIDTH, 0, 0));
    if (GetColumnCount() > 0 && width > 0 && width != GetColumnWidth(0))
        SetColumnWidth(0, width);
    ScrollToTopRow(m_hWnd, TopRow(m_hNames));
    // The flag is cleared first so that SyncNameColumn runs and refits the names' window and
    // region to the width just copied.
    m_bSyncing = false;
    SyncNameColumn();
}

void CWin32ListControl::MirrorState(HWND from, int nFrom, int nTo, UINT nMask, UINT nState) {
    const HWND to = from == m_hWnd ? m_hNames : m_hWnd;
    // Ignores any other window. It also ignores the notifications raised by its own
    // LVM_SETITEMSTATE below, which m_bMirroring keeps from bouncing back.
    if (m_bMirroring || to == nullptr || !IsOwnWindow(from))
        return;
    LVITEMW item{};
    // "Every row" has no one focused row.
    item.stateMask = nFrom < 0 ? nMask & LVIS_SELECTED : nMask;
    // Only the changed bits are written, each to its new value, and nothing is sent when none
    // changed.
    item.state = nState & item.stateMask;
    if (item.stateMask == 0)
        return;
    m_bMirroring = true;
    // Index -1 sets every row at once. Otherwise each row of the inclusive range is set, so a
    // single-row change has nFrom equal to nTo.
    if (nFrom < 0)
        ::SendMessageW(to, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&item));
    else
        for (int row = nFrom; row <= nTo; ++row)
            ::SendMessageW(to, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&item));
    m_bMirroring = false;
}

bool CWin32ListControl::OnNameColumnDraw(NMLVCUSTOMDRAW& draw, LRESULT& result) const {
    // Without CDRF_NOTIFYITEMDRAW at this stage, no per-row stages arrive.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
    }
    // The names never have the focus; a selected row and the focused one show there as the
    // list, which has it, shows the rest of the row.
    const auto row = static_cast<WPARAM>(draw.nmcd.dwItemSpec);
    const bool listFocused = ::GetFocus() == m_hWnd;
    // State is read from the list, which holds the focus that decides how a selection looks.
    const UINT state = static_cast<UINT>(
        ::SendMessageW(m_hWnd, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED));
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        result = CDRF_DODEFAULT;
        // Gives the row the focused highlight colours and removes the selected and focus flags, so
        // the names do not paint their own unfocused selection over it.
        if (listFocused && (state & LVIS_SELECTED)) {
            draw.clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
            draw.clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
            draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
        }
        // Asks for a postpaint stage so the focus rectangle is drawn after the text.
        if (listFocused && (state & LVIS_FOCUSED))
            result = CDRF_NOTIFYPOSTPAINT;
        return true;
    }
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPOSTPAINT)
        return false;
    RECT label{};
    label.left = LVIR_LABEL;
    if (listFocused && (state & LVIS_FOCUSED) &&
        ::SendMessageW(m_hNames, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label))) {
        // The frame goes on past the column, as the row's does; its right edge is the list's.
        label.right += 2 * ::GetSystemMetrics(SM_CXEDGE);
        ::DrawFocusRect(draw.nmcd.hdc, &label);
    }
    result = CDRF_DODEFAULT;
    return true;
}

LRESULT CALLBACK CWin32ListControl::ListProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self) {
    auto& list = *reinterpret_cast<CWin32ListControl*>(self);
    // The names are a child of the list, so their WM_NOTIFY messages, display requests included,
    // arrive here rather than at the dialog.
    if (message == WM_NOTIFY && list.m_hNames != nullptr &&
        reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == list.m_hNames)
        // The dialog answers the names' questions as it answers the list's.
        return ::SendMessageW(::GetParent(hWnd), WM_NOTIFY, wParam, lParam);
    // The subclass is removed before the last message, so no later message reaches this object for
    // a window that is gone.
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hWnd, &ListProc, 0);
        list.m_hNames = nullptr; // destroyed with its parent, before this
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    }
    // The list handles the message first, so SyncNameColumn reads its scroll position, size and
    // widths after the change.
    const LRESULT result = ::DefSubclassProc(hWnd, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The names draw the selection as the list's focus has it.
        if (list.m_hNames != nullptr)
            ::InvalidateRect(list.m_hNames, nullptr, FALSE);
        break;
    // What scrolls, resizes or widens the list; not its questions, which the names ask while
    // they draw, scrolled ahead of the list for a moment.
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_TIMER:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_SETFONT:
    case WM_STYLECHANGED:
    case WM_NOTIFY: // the titles, a divider dragged
    case LVM_SCROLL:
    case LVM_ENSUREVISIBLE:
    case LVM_SETITEMCOUNT:
    case LVM_DELETEALLITEMS:
    case LVM_SETCOLUMNWIDTH:
    case LVM_SETCOLUMNW:
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
    case LVM_SETIMAGELIST:
        list.SyncNameColumn();
        break;
    default:
        break;
    }
    return result;
}

LRESULT CALLBACK CWin32ListControl::NamesProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR self) {
    auto& list = *reinterpret_cast<CWin32ListControl*>(self);
    // Mouse input is handed to the list instead of the names. Clicks, drags and the wheel act on
    // the list and reach the names through mirroring and ListProc.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // The names lie at the list's client origin: the same point is the list's row.
        return ::SendMessageW(list.m_hWnd, message, wParam, lParam);
    case WM_SETFOCUS:
        ::SetFocus(list.m_hWnd);
        return 0;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hWnd, &NamesProc, 0);
        list.m_hNames = nullptr;
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    default:
        break;
    }
    const LRESULT result = ::DefSubclassProc(hWnd, message, wParam, lParam);
    // After the names handle their own scroll, key or width change, the list follows their new top
    // row and column width.
    switch (message) {
    case WM_VSCROLL:
    case WM_KEYDOWN:
    case WM_NOTIFY: // the names' title, widened
    case LVM_ENSUREVISIBLE:
    case LVM_SCROLL:
    case LVM_SETCOLUMNWIDTH:
        list.FollowNameColumn();
        break;
    default:
        break;
    }
    return result;
}
