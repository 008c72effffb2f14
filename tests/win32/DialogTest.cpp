/*
 * Runs the dialog live and checks it against the shared dialog template and the core's table
 * loader: layout, styles, font, tab order, keyboard endings, file prompts, the mail link,
 * resizing, command-line loading, colour images, clipboard copy and the pinned name column. Most
 * tests hand RunProgram a callback that works the open dialog through its window handle and thread
 * id, then ends it by a key, the close box or IDCANCEL, so that RunProgram returns the end code
 * the test expects. The Expect helpers convert template rectangles with DialogUnitsToPixels, using
 * base units measured on the live dialog with MapDialogRect. File names are answered from a queue
 * on CTestUi, except in the test that works the system's own open and save dialogs.
 * CScopedMailProgram swaps the registry command for mailto links for one test and puts the old one
 * back when it is destroyed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include "DialogDriver.h"
#include "DialogExtras.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "DovadudeApp.h"
#include "MailLink.h"
#include "PlotStyleFile.h"
#include "PlotStyleTable.h"
#include "ProgramRun.h"
#include "Resource.h"
#include "StyleColumns.h"
#include "StyleFilter.h"
#include "TemplateStyles.h"
#include "Win32TestFiles.h"
#include "Win32Text.h"
#include "Win32Ui.h"

using namespace win32_test;

namespace {

// True for the three ids the viewer adds beyond the template; the layout walk skips these so that
// the template's controls can be matched one by one in order.
bool IsExtraControl(int nId) {
    return nId == IDC_BUTTON_ACTIONS || nId == IDC_STATIC_STATUS || nId == IDC_EDIT_FIND;
}

// GetWindowRect gives screen coordinates; MapWindowPoints with a count of 2 treats the RECT as its
// two corner points and converts both in place into the dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// RECT has no equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Checks client size, frame style, font and each template control in z-order; a window with more
// or fewer template controls than the template fails.
void ExpectLayoutOfTheTemplate(HWND dialog) {
    const ui::DialogTemplate& expected = ui::DovadudeDialogTemplate;
    // The dialog manager's own conversion, and ours from its base units, agree with each other.
    RECT base{0, 0, 4, 8};
    ::MapDialogRect(dialog, &base);
    // MapDialogRect on a rectangle of 4 by 8 dialog units gives the pixel size of one average
    // character, which is what the dialog manager scales by; e.g. a result of 7 by 15 pixels makes
    // units {7, 15} for DialogUnitsToPixels.
    const ui::DialogBaseUnits units{base.right, base.bottom};

    RECT client{};
    ::GetClientRect(dialog, &client);
    // The template's size is compared with the client rectangle, whose origin is 0,0, so its right
    // and bottom are the width and height.
    const ui::PixelRect size = ui::DialogUnitsToPixels(expected.m_rect, units);
    EXPECT_EQ(client.right, size.cx);
    EXPECT_EQ(client.bottom, size.cy);

    const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
    // Only the bits that shape the frame are compared; any other style bit of the live window or
    // the template is left out of the comparison.
    const LONG shape =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    EXPECT_EQ(style & shape, static_cast<LONG>(win32_test::DialogStyle(expected)) & shape);
    // Of the extended style only the bit that gives the window a taskbar button is required.
    EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    // The font the dialog manager created for the dialog, read back through its handle; face name
    // and weight must match the template.
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), Wide(expected.m_strFontFace));
    EXPECT_EQ(font.lfWeight, expected.m_nFontWeight);

    // The viewer's own controls stand between the template's; they are checked on their own.
    const auto templateChild = [](HWND window) {
        // Skips a run of extra controls, so that a null result means the chain of children has
        // ended.
        while (window != nullptr && IsExtraControl(::GetDlgCtrlID(window)))
            window = ::GetWindow(window, GW_HWNDNEXT);
        return window;
    };
    // The dialog manager creates template controls in template order, so z-order matches it once
    // the extra controls are skipped.
    HWND child = templateChild(::GetWindow(dialog, GW_CHILD));
    for (const ui::ControlTemplate& control : expected.m_controls) {
        SCOPED_TRACE(std::string(control.m_strName));
        // An ASSERT here returns from this helper only; it fires when the window has fewer
        // template controls than the template lists.
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(ClassName(child), win32_test::ControlClass(control.m_kind));
        // Both ids are cut to their low 16 bits before comparison, so e.g. -1 and 0xFFFF compare
        // equal.
        EXPECT_EQ(static_cast<WORD>(::GetDlgCtrlID(child)), static_cast<WORD>(control.m_nId));
        // A list view's window text is not compared.
        if (control.m_kind != ui::ControlKind::ListView) {
            EXPECT_EQ(WindowText(child), Wide(control.m_strText));
        }

        // The template rectangle as edges in dialog units, converted by the system so that both
        // the system's conversion and DialogUnitsToPixels are checked against the live position.
        RECT units_rect{control.m_rect.x, control.m_rect.y, control.m_rect.x + control.m_rect.cx,
                        control.m_rect.y + control.m_rect.cy};
        ::MapDialogRect(dialog, &units_rect);
        const ui::PixelRect ours = ui::DialogUnitsToPixels(control.m_rect, units);
        const RECT actual = ChildRect(dialog, child);
        EXPECT_TRUE(SameRect(actual, units_rect));
        // PixelRect holds origin and size, so the live corners are turned into x, y, cx and cy
        // before comparing.
        EXPECT_EQ((ui::PixelRect{actual.left, actual.top, actual.right - actual.left,
                                 actual.bottom - actual.top}),
                  ours);

        const DWORD wanted = win32_test::ControlStyle(control);
        const DWORD liveStyle = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        // Only these general bits are compared for every control; bits of a single class are
        // checked below for edit fields and list views alone.
        const DWORD checked = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_DISABLED;
        EXPECT_EQ(liveStyle & checked, wanted & checked);
        // The dialog manager may draw a border as a sunken edge.
        const bool bordered =
            (liveStyle & WS_BORDER) || (::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        // Either a plain border or a client edge counts as the template's WS_BORDER; e.g. an edit
        // whose template has WS_BORDER passes when it comes out with WS_EX_CLIENTEDGE and no
        // WS_BORDER.
        EXPECT_EQ(bordered, (wanted & WS_BORDER) != 0);
        if (control.m_kind == ui::ControlKind::EditField) {
            EXPECT_EQ(liveStyle & (ES_READONLY | ES_AUTOHSCROLL),
                      wanted & (ES_READONLY | ES_AUTOHSCROLL));
        }
        if (control.m_kind == ui::ControlKind::ListView) {
            // The expected value is LVS_REPORT alone, so the list must be in report view with the
            // single-selection, always-shown-selection, unsortable-header and hidden-header bits
            // all clear.
            EXPECT_EQ(liveStyle & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                   LVS_NOSORTHEADER | LVS_NOCOLUMNHEADER),
                      static_cast<DWORD>(LVS_REPORT));
        }
        child = templateChild(::GetWindow(child, GW_HWNDNEXT));
    }
    // After the last template control no further child that is not an extra control may follow.
    EXPECT_EQ(child, nullptr);
}

// The status line and the action button where their templates put them, the find field hidden.
void ExpectTheViewersOwnControls(HWND dialog) {
    RECT base{0, 0, 4, 8};
    ::MapDialogRect(dialog, &base);
    const ui::DialogBaseUnits units{base.right, base.bottom};
    for (const ui::ControlTemplate* control :
         {&ui::kActionsButton, &ui::kStatusLine, &ui::kFindField}) {
        SCOPED_TRACE(std::string(control->m_strName));
        // Found by id rather than by position, since these controls sit among the template's in
        // z-order.
        const HWND child = ::GetDlgItem(dialog, control->m_nId);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(ClassName(child), win32_test::ControlClass(control->m_kind));
        EXPECT_EQ(WindowText(child), Wide(control->m_strText));
        const RECT actual = ChildRect(dialog, child);
        EXPECT_EQ((ui::PixelRect{actual.left, actual.top, actual.right - actual.left,
                                 actual.bottom - actual.top}),
                  ui::DialogUnitsToPixels(control->m_rect, units));
        // Only the find field must be hidden; the other two must be visible.
        EXPECT_EQ(::IsWindowVisible(child) != FALSE, control != &ui::kFindField);
    }
}

// Centres are compared doubled, as sums of opposite edges, to avoid halving.
void ExpectCenteredOnScreen(HWND dialog) {
    RECT window{};
    ::GetWindowRect(dialog, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // A tolerance of 1 allows the odd pixel left over when an odd difference is split; e.g. work
    // area 0 to 1080 and window 300 to 781 give sums 1080 and 1081.
    EXPECT_LE(std::abs((window.left + window.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((window.top + window.bottom) - (work.top + work.bottom)), 1);
}

// Checks the list's extended styles, its column titles, widths and alignment, that it starts
// empty, and the dialog's icons.
void ExpectColumnsAndIcons(HWND dialog) {
    const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
    // The template's styles, and the list's own comforts: colour squares and tips of cut texts.
    EXPECT_EQ(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP |
                  LVS_EX_LABELTIP);
    // The header control holds the column titles; one header item is expected for each entry of
    // StyleColumns.
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0),
              static_cast<LRESULT>(StyleColumns.size()));
    // With no table yet each column is as wide as its whole title needs, narrower in all than
    // the 13 times 120 pixels of old.
    int total = 0;
    for (std::size_t i = 0; i < StyleColumns.size(); ++i) {
        wchar_t title[260] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = title;
        item.cchTextMax = 260;
        ::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(title), Wide(StyleColumns[i].m_strTitle));
        // Each column must be strictly wider than the list's own measurement of its title text.
        EXPECT_GT(item.cxy,
                  ::SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title)))
            << i;
        total += item.cxy;
        if (i > 0) { // the first column of a list view is always left-aligned
            // Every column after the first centres its title.
            EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_CENTER) << i;
        }
    }
    EXPECT_LT(total, 13 * 120);
    // No rows exist before a table is loaded.
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);

    // LoadIcon hands back the one shared handle for a resource, so the same value is expected for
    // the big and small icons and for the drag icon.
    const auto icon = reinterpret_cast<LRESULT>(
        ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
    EXPECT_EQ(::SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), icon);
    EXPECT_EQ(::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), icon);
    EXPECT_EQ(::SendMessageW(dialog, WM_QUERYDRAGICON, 0, 0), icon);
}

// The table as the core reads it, to compare the dialog's list with.
CPlotStyleTable LoadedTable(const std::u16string& path) {
    // Loads through the core's loader, with no dialog involved; an outcome other than Loaded fails
    // the calling test, and the table is returned either way.
    CPlotStyleTable table;
    EXPECT_EQ(plotstyle::LoadPlotStyleFile(std::filesystem::path(Wide(path)), table),
              plotstyle::LoadOutcome::Loaded);
    return table;
}

// The system's file dialog that a command of the main dialog opened.
HWND WaitForFileDialog(HWND dialog, DWORD thread) {
    // Polls until FindDialog finds a window of the dialog's thread owned by the main dialog; found
    // stays null if no poll succeeds.
    HWND found = nullptr;
    WaitFor([&] {
        found = FindDialog(thread, [&](HWND w) { return ::GetWindow(w, GW_OWNER) == dialog; });
        return found != nullptr;
    });
    return found;
}

// Reads the text of each item of a combo box, in list order.
std::vector<std::wstring> ComboTexts(HWND combo) {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Sized to the item's length plus one for the terminator CB_GETLBTEXT writes, then cut
        // back to the count it returns; e.g. a 17-character item gets 18 slots and ends at 17.
        std::wstring text(
            static_cast<std::size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
        texts.push_back(text);
    }
    return texts;
}

// Types a name into the file dialog and presses its OK button.
void ChooseFileName(HWND fileDialog, const std::wstring& name) {
    ::SendMessageW(::GetDlgItem(fileDialog, cmb13), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(name.c_str()));
    ::PostMessageW(fileDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(fileDialog, IDOK)));
}

// The program that opens "mailto:" links, replaced for one scope.
class CScopedMailProgram {
public:
    // Opens or creates the command key for mailto under HKEY_CLASSES_ROOT, saves its default value
    // if there is one, then writes the new command. A failed open leaves m_hKey null, so the
    // destructor does nothing and Installed stays false.
    explicit CScopedMailProgram(const std::wstring& command) {
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"mailto\\shell\\open\\command", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_hKey,
                              nullptr) != ERROR_SUCCESS) {
            m_hKey = nullptr;
            return;
        }
        // The first query passes no buffer and only reports the value's size in bytes, terminator
        // included; the second reads into a string of that many wide characters.
        DWORD size = 0;
        if (::RegQueryValueExW(m_hKey, nullptr, nullptr, nullptr, nullptr, &size) ==
            ERROR_SUCCESS) {
            // A 40-byte value gives 20 wide characters, the last being the stored null; the
            // restore passes c_str(), which stops at the first null, so that null is not written
            // twice.
            m_previous.emplace(size / sizeof(wchar_t), L'\0');
            ::RegQueryValueExW(m_hKey, nullptr, nullptr, nullptr,
                               reinterpret_cast<BYTE*>(m_previous->data()), &size);
        }
        // Installed reports only whether this write succeeded.
        m_bInstalled = Set(command);
    }
    // Not copyable, so that only one object restores and closes the key.
    CScopedMailProgram(const CScopedMailProgram&) = delete;
    CScopedMailProgram& operator=(const CScopedMailProgram&) = delete;
    // Puts back the saved value, or deletes the default value when there was none before, then
    // closes the key.
    ~CScopedMailProgram() {
        if (m_hKey == nullptr)
            return;
        if (m_previous)
            Set(m_previous->c_str());
        else
            ::RegDeleteValueW(m_hKey, nullptr);
        ::RegCloseKey(m_hKey);
    }

    // False where this user may not change it, as on Windows without administrator rights.
    bool Installed() const { return m_bInstalled; }

private:
    // Writes the default value as REG_SZ with the terminating null counted; e.g. a 10-character
    // command writes 22 bytes.
    bool Set(const std::wstring& command) {
        return ::RegSetValueExW(
                   m_hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    // Null when the key could not be opened, in which case nothing is changed or restored.
    HKEY m_hKey = nullptr;
    // Empty when the key had no default value, which makes the destructor delete the value rather
    // than restore it.
    std::optional<std::wstring> m_previous;
    // Set only by the write in the constructor.
    bool m_bInstalled = false;
};

} // namespace

// The dialog as first opened: template layout, extra controls, centring, columns, icons, an empty
// path and the initial focus, then Escape.
TEST(Win32Dialog, OpensAsTheTemplateDescribes) {
    CTestUi ui;
    const int result = RunProgram(ui, [](HWND dialog, DWORD thread) {
        ExpectLayoutOfTheTemplate(dialog);
        ExpectTheViewersOwnControls(dialog);
        ExpectCenteredOnScreen(dialog);
        ExpectColumnsAndIcons(dialog);
        EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_EDIT_PATH)), L"");
        // The initial focus is on IDCANCEL, not on the first tab stop.
        EXPECT_EQ(FocusOf(thread), ::GetDlgItem(dialog, IDCANCEL));
        // Escape in the focused push button ends the dialog, so RunProgram must return IDCANCEL.
        PostKey(FocusOf(thread), VK_ESCAPE);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Loads the fixture through Browse, exports it through Output and compares the CSV byte for byte
// with a stored fixture, then checks the messages of a failed load and a failed export and ends
// with Enter in the path field.
TEST(Win32Dialog, BrowseFillsTheListAndOutputWritesWhatTheLinuxBuildWrites) {
    CTempFolder folder;
    const std::u16string table = Fixture("office-pens.stb");
    // A name in the empty temporary folder, so loading it fails.
    const std::u16string missing = FullPath(folder.Path() / L"missing.ctb");
    const std::u16string csv = FullPath(folder.Path() / L"export.csv");
    // Its parent folder does not exist, so exporting to it fails.
    const std::u16string badCsv = FullPath(folder.Path() / L"no folder" / L"export.csv");

    CTestUi ui;
    const int result = RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        const HWND path = ::GetDlgItem(dialog, IDC_EDIT_PATH);

        ui.FileNameAnswers().Queue(std::nullopt); // the user cancels
        // With a cancelled answer queued the click changes neither the path nor the list.
        Click(dialog, IDC_BUTTON_BROWSE);
        EXPECT_EQ(WindowText(path), L"");
        EXPECT_TRUE(ListRows(list).empty());

        ui.FileNameAnswers().Queue(table);
        Click(dialog, IDC_BUTTON_BROWSE);
        EXPECT_EQ(WindowText(path), Wide(table));
        const auto rows = ListRows(list);
        // The fixture table holds 12 styles.
        ASSERT_EQ(rows.size(), 12u);
        // clang-format off
        const std::vector<std::vector<std::wstring>> some = {
            {L"Normal", L"", L"Use object color", L"yes", L"no", L"Automatic", L"Automatic", L"100",
             L"Use object linetype", L"yes", L"Use object lineweight", L"Use object end style",
             L"Use object join style"},
            {L"Fa\u00E7ades", L"Elevations, fa\u00E7ades", L"Color 145", L"yes", L"no", L"3",
             L"Automatic", L"100", L"Use object linetype", L"yes", L"0.3500", L"Square", L"Bevel"},
            {L"Hatch light", L"Solid fills at 30%", L"18, 52, 86", L"no", L"yes", L"Automatic", L"12",
             L"30", L"Use object linetype", L"no", L"0.0900", L"Use object end style",
             L"Use object join style"},
            {L"Landscape", L"Planting and paving", L"Green", L"no", L"no", L"Automatic",
             L"Automatic", L"80", L"7", L"no", L"Unknown Lineweight", L"Diamond", L"Diamond"},
        };
        // clang-format on
        EXPECT_EQ(rows[0], some[0]);
        // Spot checks: row 0 uses every object default, while rows 4, 5 and 9 cover a colour
        // number, an RGB triple, a named colour, accented text and an unknown lineweight.
        EXPECT_EQ(rows[4], some[1]);
        EXPECT_EQ(rows[5], some[2]);
        EXPECT_EQ(rows[9], some[3]);
        // Another named colour, checked by its cell alone.
        EXPECT_EQ(rows[3][2], L"grey 50%");
        // Drawing is back on: no window is left locked.
        EXPECT_TRUE(::LockWindowUpdate(list));
        ::LockWindowUpdate(nullptr);

        ui.FileNameAnswers().Queue(csv);
        Click(dialog, IDC_BUTTON_OUTPUT);
        // The export must equal the stored CSV byte for byte, line endings and encoding included.
        EXPECT_EQ(FileBytes(csv), FileBytes(Fixture("office-pens.csv")));

        // A failed load keeps the rows and shows the new path; the fixed sentence comes first, the
        // file's name and why in a second paragraph.
        ui.FileNameAnswers().Queue(missing);
        // ClickAndAnswerMessage gives the title and text of the message box the click raised; here
        // the box must carry the program's name as title.
        EXPECT_EQ(ClickAndAnswerMessage(dialog, IDC_BUTTON_BROWSE),
                  (MessageBoxSeen{AppName(), L"Could not open file to read.\n\nmissing.ctb (No "
                                             L"such file or directory)"}));
        EXPECT_EQ(WindowText(path), Wide(missing));
        // The rows of the earlier load are unchanged.
        EXPECT_EQ(ListRows(list), rows);

        ui.FileNameAnswers().Queue(badCsv);
        // An export into a folder that does not exist names the whole path in its message.
        EXPECT_EQ(ClickAndAnswerMessage(dialog, IDC_BUTTON_OUTPUT),
                  (MessageBoxSeen{AppName(), Wide(badCsv) + L" contains an incorrect path."}));

        // Five answers were queued and five clicks made, so each one must have been used.
        EXPECT_EQ(ui.FileNameAnswers().Pending(), 0);
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(path), TRUE);
        // Focus was moved to the path field by WM_NEXTDLGCTL, whose TRUE lParam makes wParam the
        // window itself; Enter there ends the dialog with IDOK.
        PostKey(FocusOf(thread), VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
}

// First walks the tab order one step at a time, then starts a new run for each case and ends it by
// a key in a chosen control or by the close box.
TEST(Win32Dialog, TabFollowsTheTemplateAndTheKeyboardEndsTheDialog) {
    {
        CTestUi ui;
        const int result = RunProgram(ui, [](HWND dialog, DWORD thread) {
            // The action button comes after the list, before the template's bottom row.
            const int order[] = {IDC_EDIT_PATH,   IDC_BUTTON_BROWSE,  IDC_BUTTON_OUTPUT,
                                 IDC_LIST_STYLES, IDC_BUTTON_ACTIONS, IDC_BUTTON_CONTACT,
                                 IDCANCEL};
            // Each Tab goes to the focused window and the loop waits until focus reaches the next
            // id; starting on IDCANCEL, the first Tab wraps round to the path field.
            for (int id : order) {
                PostKey(FocusOf(thread), VK_TAB);
                EXPECT_TRUE(WaitFor([&] { return FocusOf(thread) == ::GetDlgItem(dialog, id); }))
                    << id;
            }
            // Enter on a push button presses it: "Close".
            PostKey(FocusOf(thread), VK_RETURN);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    // A key of 0 stands for the close box, which is sent as SC_CLOSE instead of a key.
    struct Case {
        const char* name;
        int focus;
        UINT key;
        int result;
    };
    const Case cases[] = {
        {"Enter in the path field", IDC_EDIT_PATH, VK_RETURN, IDOK},
        {"Enter in the list", IDC_LIST_STYLES, VK_RETURN, IDOK},
        {"Esc in the list", IDC_LIST_STYLES, VK_ESCAPE, IDCANCEL},
        {"the close box", 0, 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestUi ui;
        const int result = RunProgram(ui, [&](HWND dialog, DWORD thread) {
            // The close box case: SC_CLOSE through WM_SYSCOMMAND, with no focus change.
            if (c.key == 0) {
                ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            const HWND target = ::GetDlgItem(dialog, c.focus);
            ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
            // The key is sent only once the focus is confirmed on the target.
            EXPECT_TRUE(WaitFor([&] { return FocusOf(thread) == target; }));
            // Posted to the target itself; Enter ends with IDOK even in the list, Escape with
            // IDCANCEL.
            PostKey(target, c.key);
        });
        EXPECT_EQ(result, c.result);
    }
}

// Checks the fields built for the common file dialog from an open request and a save request,
// without showing any dialog.
TEST(Win32FileDialog, FiltersExtensionAndFlagsOfBothRequests) {
    using namespace std::string_literals;
    const std::array<ui::FileFilter, 2> tables{{
        {u"Plot Style Table Files (*.ctb;*.stb)", u"*.ctb;*.stb"},
        {u"All Files (*.*)", u"*.*"},
    }};
    const std::array<ui::FileFilter, 2> csv{{
        {u"CSV Files (*.csv)", u"*.csv"},
        {u"All Files (*.*)", u"*.*"},
    }};
    const ui::FileDialogRequest open{true, u"*.ctb;*.stb", tables, true, false, false};
    const ui::FileDialogRequest save{false, u"*.csv", csv, true, false, true};

    const CWin32Ui::FileDialogFields openFields = CWin32Ui::MakeFileDialogFields(open);
    // The filter is pairs of display text and pattern, each null-terminated, with one more null
    // ending the list; the s suffix keeps the embedded nulls inside the wide string.
    EXPECT_EQ(openFields.m_strFilter,
              L"Plot Style Table Files (*.ctb;*.stb)\0*.ctb;*.stb\0All Files (*.*)\0*.*\0\0"s);
    // The default extension is the request's first pattern without its star and dot: "*.ctb;*.stb"
    // gives "ctb".
    EXPECT_EQ(openFields.m_strDefaultExtension, L"ctb");
    // Of the four flags looked at, the open request carries only OFN_HIDEREADONLY.
    EXPECT_EQ(openFields.m_nFlags &
                  (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_HIDEREADONLY));

    const CWin32Ui::FileDialogFields saveFields = CWin32Ui::MakeFileDialogFields(save);
    EXPECT_EQ(saveFields.m_strFilter, L"CSV Files (*.csv)\0*.csv\0All Files (*.*)\0*.*\0\0"s);
    EXPECT_EQ(saveFields.m_strDefaultExtension, L"csv");
    // The save request adds the question before overwriting and, like open, requires neither file
    // nor path to exist.
    EXPECT_EQ(saveFields.m_nFlags &
                  (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
}

// The system's own dialogs, worked as a user works them: the filters they list, no read-only
// box, the typed name coming back whole, the default extension, the question before overwriting.
TEST(Win32Dialog, TheSystemsFileDialogsOpenAndSave) {
    // A temporary folder for the export; the fixture table is opened through the real dialog.
    CTempFolder folder;
    const std::u16string table = Fixture("office-pens.stb");
    const std::filesystem::path csv = folder.Path() / L"export.csv";

    CTestUi ui;
    const int result = RunProgram(ui, [&](HWND dialog, DWORD thread) {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_BROWSE, BN_CLICKED), 0);
        // Browse was posted, not sent: the click opens a modal file dialog, and a sent message
        // would not return until that dialog closed.
        HWND open = WaitForFileDialog(dialog, thread);
        ASSERT_NE(open, nullptr);
        // cmb1 is the common dialog's file-type combo box, which lists the filters' display texts.
        EXPECT_EQ(ComboTexts(::GetDlgItem(open, cmb1)),
                  (std::vector<std::wstring>{L"Plot Style Table Files (*.ctb;*.stb)",
                                             L"All Files (*.*)"}));
        // chx1 is the read-only check box, which may be absent or only hidden.
        const HWND readOnly = ::GetDlgItem(open, chx1);
        EXPECT_TRUE(readOnly == nullptr || !::IsWindowVisible(readOnly));
        ChooseFileName(open, Wide(table));
        // The file dialog must close; the sent WM_NULL then returns once the dialog's thread takes
        // messages again, here after the Browse command has finished.
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(open); }));
        ::SendMessageW(dialog, WM_NULL, 0, 0);
        EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_EDIT_PATH)), Wide(table));
        EXPECT_EQ(ListRows(::GetDlgItem(dialog, IDC_LIST_STYLES)).size(), 12u);

        // Saves twice under the same name: first a new file, then over it, answering the overwrite
        // question.
        for (bool overwrite : {false, true}) {
            SCOPED_TRACE(overwrite ? "over an existing file" : "a new file");
            // Longer than the export, so that a file left unshortened would show.
            if (overwrite)
                std::ofstream(csv, std::ios::binary) << std::string(10000, 'x');
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_OUTPUT, BN_CLICKED), 0);
            HWND save = WaitForFileDialog(dialog, thread);
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(ComboTexts(::GetDlgItem(save, cmb1)),
                      (std::vector<std::wstring>{L"CSV Files (*.csv)", L"All Files (*.*)"}));
            // The name is typed without extension, so the file gets .csv only through the default
            // extension.
            ChooseFileName(save, (folder.Path() / L"export").wstring());
            if (overwrite) {
                HWND question = nullptr;
                // The overwrite question is a dialog owned by the save dialog.
                ASSERT_TRUE(WaitFor([&] {
                    question = FindDialog(thread,
                                          [&](HWND w) { return ::GetWindow(w, GW_OWNER) == save; });
                    return question != nullptr;
                }));
                ::PostMessageW(question, WM_COMMAND, IDYES, 0);
            }
            ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }));
            ::SendMessageW(dialog, WM_NULL, 0, 0);
            // Equality with the fixture shows that .csv was added and, in the second pass, that
            // the 10000 bytes of x were cut away.
            EXPECT_EQ(FileBytes(win32::U16String(csv.wstring())),
                      FileBytes(Fixture("office-pens.csv")));
        }
        PostKey(FocusOf(thread), VK_ESCAPE);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Points mailto links at a recorder program for this test and checks that the Contact button hands
// it exactly the link BuildSupportMailLink builds.
TEST(Win32Dialog, ContactUsHandsTheMailLinkToTheMailProgram) {
    CTempFolder folder;
    const std::filesystem::path recorded = folder.Path() / L"link.txt";
    // The recorder lies beside this test's executable, under the name DOVADUDE_RECORD_ARGUMENT.
    const std::filesystem::path recorder =
        std::filesystem::path(Wide(CWin32Ui::ExecutablePath())).parent_path() /
        DOVADUDE_RECORD_ARGUMENT;
    // Recorder, output file and %1 each quoted; the shell puts the link in place of %1.
    CScopedMailProgram program(L"\"" + recorder.wstring() + L"\" \"" + recorded.wstring() +
                               L"\" \"%1\"");
    // Without the right to write under HKEY_CLASSES_ROOT the test is skipped, not failed.
    if (!program.Installed())
        GTEST_SKIP() << "the program for mailto: links cannot be replaced here";

    CTestUi ui;
    const int result = RunProgram(ui, [&](HWND dialog, DWORD thread) {
        Click(dialog, IDC_BUTTON_CONTACT);
        // The recorder may still be writing, or hold the file open, when it first shows a size:
        // wait until the whole link can be read.
        const std::wstring link = Wide(content::BuildSupportMailLink());
        // The bytes are compared as raw wchar_t, so the file must hold the link in UTF-16 with
        // nothing before it; e.g. a 60-character link needs 120 bytes.
        std::string bytes;
        WaitFor([&] {
            bytes = FileBytes(win32::U16String(recorded.wstring()));
            return bytes.size() >= link.size() * sizeof(wchar_t);
        });
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                               bytes.size() / sizeof(wchar_t)),
                  link);
        // The contact command leaves the path field untouched.
        EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_EDIT_PATH)), L"");
        PostKey(FocusOf(thread), VK_ESCAPE);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Checks the template size as the smallest window and how each template control follows the right
// and bottom edges when the client grows by half.
TEST(Win32Dialog, ControlsFollowTheEdgesAboveTheTemplatesSize) {
    CTestUi ui;
    RunProgram(ui, [](HWND dialog, DWORD) {
        RECT base{0, 0, 4, 8};
        ::MapDialogRect(dialog, &base);
        const ui::DialogBaseUnits units{base.right, base.bottom};
        const ui::DialogTemplate& dialogTemplate = ui::DovadudeDialogTemplate;
        const ui::PixelRect client = ui::DialogUnitsToPixels(dialogTemplate.m_rect, units);
        RECT window{};
        ::GetWindowRect(dialog, &window);
        // Frame sizes, measured once at the template size, are added to each wanted client size so
        // that resize can ask for client sizes directly.
        const int frameX = (window.right - window.left) - client.cx;
        const int frameY = (window.bottom - window.top) - client.cy;
        const auto resize = [&](int width, int height) {
            ::SetWindowPos(dialog, nullptr, 0, 0, width + frameX, height + frameY,
                           SWP_NOMOVE | SWP_NOZORDER);
            RECT now{};
            ::GetClientRect(dialog, &now);
            return std::pair<int, int>(now.right, now.bottom);
        };
        const auto rectOf = [&](int id) {
            const RECT rect = ChildRect(dialog, ::GetDlgItem(dialog, id));
            return ui::PixelRect{rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top};
        };
        // Gives an empty rectangle for an id the template lacks, which then fails the comparison.
        const auto templateRect = [&](int id) {
            for (const ui::ControlTemplate& control : dialogTemplate.m_controls)
                if (control.m_nId == id)
                    return ui::DialogUnitsToPixels(control.m_rect, units);
            return ui::PixelRect{};
        };

        // The template's size is the smallest the window takes.
        MINMAXINFO limits{};
        ::SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
        EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);
        // Asking for 200 by 100 pixels less must leave the client at the template size.
        EXPECT_EQ(resize(client.cx - 200, client.cy - 100), std::pair(client.cx, client.cy));

        // One and a half times as large.
        const int dx = client.cx / 2;
        const int dy = client.cy / 2;
        EXPECT_EQ(resize(client.cx + dx, client.cy + dy),
                  std::pair(client.cx + dx, client.cy + dy));
        // Moves the origin by x, y and grows the size by cx, cy.
        const auto moved = [](ui::PixelRect rect, int x, int y, int cx, int cy) {
            return ui::PixelRect{rect.x + x, rect.y + y, rect.cx + cx, rect.cy + cy};
        };
        // The top buttons move right; the bottom buttons move right and down; the path field
        // widens; the list widens and lengthens.
        EXPECT_EQ(rectOf(IDC_BUTTON_BROWSE), moved(templateRect(IDC_BUTTON_BROWSE), dx, 0, 0, 0));
        EXPECT_EQ(rectOf(IDC_BUTTON_OUTPUT), moved(templateRect(IDC_BUTTON_OUTPUT), dx, 0, 0, 0));
        EXPECT_EQ(rectOf(IDC_BUTTON_CONTACT),
                  moved(templateRect(IDC_BUTTON_CONTACT), dx, dy, 0, 0));
        EXPECT_EQ(rectOf(IDCANCEL), moved(templateRect(IDCANCEL), dx, dy, 0, 0));
        EXPECT_EQ(rectOf(IDC_EDIT_PATH), moved(templateRect(IDC_EDIT_PATH), 0, 0, dx, 0));
        EXPECT_EQ(rectOf(IDC_LIST_STYLES), moved(templateRect(IDC_LIST_STYLES), 0, 0, dx, dy));

        // And back: everything where the template puts it.
        resize(client.cx, client.cy);
        // Back at the template size each control must sit exactly on its template rectangle.
        for (int id : {IDC_EDIT_PATH, IDC_BUTTON_BROWSE, IDC_BUTTON_OUTPUT, IDC_LIST_STYLES,
                       IDC_BUTTON_CONTACT, IDCANCEL})
            EXPECT_EQ(rectOf(id), templateRect(id)) << id;
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// `dovadude FILE`, relative to the current folder: loaded as Browse loads it, once the window is
// up; a missing one says so and leaves the list empty.
TEST(Win32Dialog, FileFromTheCommandLine) {
    const std::u16string table = Fixture("office-pens.stb");
    // The fixture's folder, cut at the last slash or backslash, becomes the current folder so that
    // bare names on the command line resolve there.
    const std::wstring folder = Wide(table.substr(0, table.find_last_of(u"\\/")));
    // The current folder is kept to be restored at the end.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(folder.c_str());

    CTestUi ui;
    // Two names are given; the path field must show the first.
    RunProgram(ui,
               [&](HWND dialog, DWORD) {
                   const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
                   // Polled, since the load is not expected to be done before the callback starts.
                   EXPECT_TRUE(WaitFor([&] { return ListRows(list).size() == 12; }));
                   EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_EDIT_PATH)),
                             Wide(FullPath(L"office-pens.stb")));
                   ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
               },
               {u"office-pens.stb", u"second.ctb"});

    CTestUi missingUi;
    RunProgram(missingUi,
               [&](HWND dialog, DWORD thread) {
                   HWND box = nullptr;
                   ASSERT_TRUE(WaitFor([&] {
                       // Any dialog of the thread other than the main one is taken as the message
                       // box about the missing file.
                       box = FindDialog(thread, [&](HWND w) { return w != dialog; });
                       return box != nullptr;
                   }));
                   // The message box carries the program's name as its title.
                   EXPECT_EQ(WindowText(box), AppName());
                   ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                   WaitFor([&] { return !::IsWindow(box); });
                   ::SendMessageW(dialog, WM_NULL, 0, 0);
                   // The full path of the missing file still shows, while the list stays empty.
                   EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_EDIT_PATH)),
                             Wide(FullPath(L"missing.ctb")));
                   EXPECT_TRUE(ListRows(::GetDlgItem(dialog, IDC_LIST_STYLES)).empty());
                   ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
               },
               {u"missing.ctb"});
    ::SetCurrentDirectoryW(previous);
}

// The Color cells carry an image of their colour, drawn in the list's image list; "Use object
// color" has none, and no other column has one.
TEST(Win32Dialog, ColourCellsShowTheirColourAsSubItemImages) {
    // The Color column is the third, index 2; images are looked up there.
    const std::u16string table = Fixture("office-pens.stb");
    const CPlotStyleTable expected = LoadedTable(table);
    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        ui.FileNameAnswers().Queue(table);
        Click(dialog, IDC_BUTTON_BROWSE);
        // The small image list holds the colour squares of the Color cells.
        const auto images =
            reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        ASSERT_NE(images, nullptr);
        // Reads the image index of one cell; the checks take a negative index as no image.
        const auto imageOf = [&](int row, int column) {
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            item.iSubItem = column;
            ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            return item.iImage;
        };
        // The first GetDIBits call passes no buffer and only fills the header with the bitmap's
        // size; the second asks for 32-bit top-down rows, the negative height putting row 0 first,
        // so pixel x, y sits at y times width plus x.
        const auto middlePixel = [&](int image) {
            IMAGEINFO info{};
            ::ImageList_GetImageInfo(images, image, &info);
            BITMAPINFO format{};
            format.bmiHeader.biSize = sizeof format.bmiHeader;
            const HDC screen = ::GetDC(nullptr);
            ::GetDIBits(screen, info.hbmImage, 0, 0, nullptr, &format, DIB_RGB_COLORS);
            const int width = format.bmiHeader.biWidth;
            const int height = std::abs(format.bmiHeader.biHeight);
            format.bmiHeader.biBitCount = 32;
            format.bmiHeader.biCompression = BI_RGB;
            format.bmiHeader.biHeight = -height;
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
            ::GetDIBits(screen, info.hbmImage, 0, static_cast<UINT>(height), pixels.data(), &format,
                        DIB_RGB_COLORS);
            ::ReleaseDC(nullptr, screen);
            // rcImage places this image inside the list's shared bitmap; its centre is the pixel
            // read.
            const int x = (info.rcImage.left + info.rcImage.right) / 2;
            const int y = (info.rcImage.top + info.rcImage.bottom) / 2;
            // The top byte of a BI_RGB pixel holds no colour, so only the low 24 bits are kept.
            return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu;
        };
        const std::size_t rows = expected.m_arrStyles.GetSize();
        ASSERT_EQ(ListRows(list).size(), rows);
        for (std::size_t row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            const int position = static_cast<int>(row);
            const auto colour =
                static_cast<std::uint32_t>(expected.m_arrStyles[row].m_nColor) & 0xFFFFFFu;
            // The first two columns carry no image.
            EXPECT_LT(imageOf(position, 0), 0);
            EXPECT_LT(imageOf(position, 1), 0);
            // A colour whose low 24 bits are all set shows the object-colour text and no image.
            if (colour == 0xFFFFFFu) {
                EXPECT_EQ(ListCell(list, position, 2), L"Use object color");
                EXPECT_LT(imageOf(position, 2), 0);
                continue;
            }
            const int image = imageOf(position, 2);
            ASSERT_GE(image, 0);
            EXPECT_EQ(middlePixel(image), colour);
        }
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// Ctrl+C in the list copies the selected rows, the titles first, tab-separated; Ctrl+A selects
// every row. With nothing selected the clipboard keeps what it had.
TEST(Win32Dialog, CtrlCCopiesTheSelectedRows) {
    // Copies with nothing selected, with two rows picked out of order, and with every row after
    // Ctrl+A.
    const std::u16string table = Fixture("office-pens.stb");
    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        ui.FileNameAnswers().Queue(table);
        Click(dialog, IDC_BUTTON_BROWSE);
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
        // The list must hold the focus before keys are sent to it.
        ASSERT_TRUE(WaitFor([&] { return FocusOf(thread) == list; }));

        // Reads the clipboard as wide text, or gives an empty string when it cannot be opened or
        // holds no Unicode text.
        const auto clipboard = [&] {
            std::wstring text;
            if (!::OpenClipboard(nullptr))
                return text;
            if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
                // The text is copied into the string before the memory is unlocked.
                text = static_cast<const wchar_t*>(::GlobalLock(data));
                ::GlobalUnlock(data);
            }
            ::CloseClipboard();
            return text;
        };
        // Replaces the clipboard's contents with the given text; after SetClipboardData the system
        // owns the memory, so it is not freed here.
        const auto setClipboard = [&](const std::wstring& text) {
            ASSERT_TRUE(::OpenClipboard(nullptr));
            ::EmptyClipboard();
            // The size counts the terminating null, which is copied too.
            const HGLOBAL memory =
                ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
            std::memcpy(::GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
            ::GlobalUnlock(memory);
            ::SetClipboardData(CF_UNICODETEXT, memory);
            ::CloseClipboard();
        };
        // The keys pressed with Ctrl held, as the dialog's thread sees the keyboard.
        ASSERT_TRUE(::AttachThreadInput(::GetCurrentThreadId(), thread, TRUE));
        // Marks Ctrl down in the keyboard state shared by AttachThreadInput, sends the key down
        // and up, then marks Ctrl up again; the key-up lParam sets the previous-state and
        // transition bits with a repeat count of 1.
        const auto ctrlKey = [&](UINT key) {
            BYTE keys[256] = {};
            ::GetKeyboardState(keys);
            // The high bit, 0x80, is what reads as pressed.
            keys[VK_CONTROL] = 0x80;
            ::SetKeyboardState(keys);
            // Sent, not posted, so that the key is handled before Ctrl is let go.
            ::SendMessageW(list, WM_KEYDOWN, key, 1);
            ::SendMessageW(list, WM_KEYUP, key, 0xC0000001);
            keys[VK_CONTROL] = 0;
            ::SetKeyboardState(keys);
        };
        // Only the selected bit is in the mask, so earlier selections stay.
        const auto select = [&](int row) {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&item));
        };
        const auto rows = ListRows(list);
        // Titles joined by tabs, then each picked row in the order given, each line ending in
        // CRLF; e.g. rows 2 and 5 give three lines.
        const auto expected = [&](const std::vector<int>& picked) {
            std::wstring text;
            for (std::size_t column = 0; column < StyleColumns.size(); ++column)
                text += (column ? L"\t" : L"") + Wide(StyleColumns[column].m_strTitle);
            text += L"\r\n";
            for (int row : picked) {
                for (std::size_t column = 0; column < rows[row].size(); ++column)
                    text += (column ? L"\t" : L"") + rows[row][column];
                text += L"\r\n";
            }
            return text;
        };

        // Nothing is selected yet, so Ctrl+C must leave this text in place.
        setClipboard(L"before");
        ctrlKey('C');
        EXPECT_EQ(clipboard(), L"before");

        // Selected as 5 then 2; the copy is expected in row order, 2 before 5.
        select(5);
        select(2);
        ctrlKey('C');
        // Polled in case the copy lands after the sent key; the clipboard's size is printed on
        // failure.
        EXPECT_TRUE(WaitFor([&] { return clipboard() == expected({2, 5}); })) << clipboard().size();

        ctrlKey('A');
        ctrlKey('C');
        // Indices 0 to n-1, every row of the list.
        std::vector<int> all(rows.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_TRUE(WaitFor([&] { return clipboard() == expected(all); }));
        ::AttachThreadInput(::GetCurrentThreadId(), thread, FALSE);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// The Name column stays in view while the list scrolls sideways: a second list view over the
// list's left edge shows it for the same rows, at the same top row, with the same selection,
// width and sort arrow, whichever of the two was worked; a click in it is a click in the list.
TEST(Win32Dialog, NameColumnStaysInViewAndInStepWithTheList) {
    // The core's own reading of the table gives the row count and the sorted names expected.
    const std::u16string tablePath = Fixture("office-pens.stb");
    const CPlotStyleTable table = LoadedTable(tablePath);
    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        ui.FileNameAnswers().Queue(tablePath);
        Click(dialog, IDC_BUTTON_BROWSE);
        // The name view is a list-view child of the list itself.
        const HWND names = ::FindWindowExW(list, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_NE(names, nullptr);
        EXPECT_TRUE(::IsWindowVisible(names));
        // It takes no tab stop, so the dialog's tab order is unchanged.
        EXPECT_FALSE(::GetWindowLongW(names, GWL_STYLE) & WS_TABSTOP);

        const auto nameCells = [](HWND view) {
            std::vector<std::wstring> cells;
            for (const auto& row : ListRows(view))
                cells.push_back(row.at(0));
            return cells;
        };
        const auto topRow = [](HWND view) {
            return static_cast<int>(::SendMessageW(view, LVM_GETTOPINDEX, 0, 0));
        };
        // LVM_GETITEMRECT reads the part wanted from rect.left before filling the rectangle;
        // LVIR_BOUNDS asks for the whole row.
        const auto rowRect = [](HWND view, int row) {
            RECT rect{};
            rect.left = LVIR_BOUNDS;
            ::SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&rect));
            return rect;
        };
        // LVM_GETNEXTITEM from -1 starts before the first row; the walk stops when it returns -1.
        const auto selected = [](HWND view) {
            std::vector<int> rows;
            for (int row = -1;
                 (row = static_cast<int>(::SendMessageW(
                      view, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0;)
                rows.push_back(row);
            return rows;
        };
        const auto headerOf = [](HWND view) {
            return reinterpret_cast<HWND>(::SendMessageW(view, LVM_GETHEADER, 0, 0));
        };
        const auto columnWidth = [](HWND view) {
            return static_cast<int>(::SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0));
        };
        // What shows of the names: from the list's client origin, as wide as its first column.
        const auto expectOverTheFirstColumn = [&] {
            RECT placed{};
            ::GetWindowRect(names, &placed);
            ::MapWindowPoints(HWND_DESKTOP, list, reinterpret_cast<POINT*>(&placed), 2);
            RECT client{};
            ::GetClientRect(list, &client);
            // The window region clips what shows of the names; its right edge must equal the
            // list's first column width.
            RECT shown{};
            ::GetWindowRgnBox(names, &shown);
            EXPECT_EQ(placed.left, 0);
            EXPECT_EQ(placed.top, 0);
            EXPECT_EQ(placed.bottom, client.bottom);
            EXPECT_EQ(shown.right, columnWidth(list));
            EXPECT_EQ(columnWidth(names), columnWidth(list));
        };

        // The names and the title of the list's first column, rows and titles as high.
        EXPECT_EQ(::SendMessageW(headerOf(names), HDM_GETITEMCOUNT, 0, 0), 1);
        EXPECT_EQ(ListRows(names).size(), table.m_arrStyles.GetSize());
        EXPECT_EQ(nameCells(names), nameCells(list));
        RECT namesTitle{};
        RECT listTitle{};
        ::GetWindowRect(headerOf(names), &namesTitle);
        ::GetWindowRect(headerOf(list), &listTitle);
        // Same title height and same row bands, so each name lines up with its row in the list.
        EXPECT_EQ(namesTitle.bottom - namesTitle.top, listTitle.bottom - listTitle.top);
        EXPECT_EQ(rowRect(names, 0).top, rowRect(list, 0).top);
        EXPECT_EQ(rowRect(names, 0).bottom, rowRect(list, 0).bottom);
        expectOverTheFirstColumn();

        // Sideways the list's own first column goes, and the names show in its place.
        ::SendMessageW(list, LVM_SCROLL, 400, 0);
        // After scrolling 400 pixels right the list's first row starts left of its client area,
        // while the names' rows stay at 0.
        EXPECT_LT(rowRect(list, 0).left, 0);
        EXPECT_EQ(rowRect(names, 0).left, 0);
        const RECT firstRow = rowRect(names, 0);
        // At x = 4, halfway down the first row, the visible child under the point is the name
        // view.
        EXPECT_EQ(::ChildWindowFromPointEx(list, POINT{4, (firstRow.top + firstRow.bottom) / 2},
                                           CWP_SKIPINVISIBLE),
                  names);

        // A short list, so that its rows scroll; every way of scrolling either keeps both at
        // the same top row.
        const RECT full = ChildRect(dialog, list);
        ::SetWindowPos(list, nullptr, 0, 0, full.right - full.left, (full.bottom - full.top) / 3,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The list is cut to a third of its height and the names must still cover its first
        // column.
        expectOverTheFirstColumn();
        const int last = static_cast<int>(table.m_arrStyles.GetSize()) - 1;
        // Fewer rows per page than the last index minus 2, so each way below has room to move the
        // top row.
        ASSERT_LT(::SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), last - 2);
        RECT names0{};
        ::GetWindowRect(names, &names0);
        // Each way must move the list's top row from where the last way left it: line down from
        // the top, wheel down, Home back to 0, page down, row 0 brought back into view, then End.
        const struct {
            const char* m_strWay;
            std::function<void()> m_scroll;
        } ways[] = {
            {"the list's scroll bar", [&] { ::SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0); }},
            {"the wheel over the names",
             [&] {
                 ::SendMessageW(names, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                                MAKELPARAM(names0.left + 4, names0.bottom - 4));
             }},
            {"Home in the list", [&] { ::SendMessageW(list, WM_KEYDOWN, VK_HOME, 1); }},
            {"the names' scroll position",
             [&] { ::SendMessageW(names, WM_VSCROLL, SB_PAGEDOWN, 0); }},
            {"a row of the list brought into view",
             [&] { ::SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE); }},
            {"End in the list", [&] { ::SendMessageW(list, WM_KEYDOWN, VK_END, 1); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.m_strWay);
            const int before = topRow(list);
            way.m_scroll();
            ::SendMessageW(list, WM_NULL, 0, 0);
            // The top row must change and both views must agree on it.
            EXPECT_NE(topRow(list), before);
            EXPECT_EQ(topRow(names), topRow(list));
            // Equal tops of the last row show that the pixel offsets agree, not only the index.
            EXPECT_EQ(rowRect(names, last).top, rowRect(list, last).top);
        }

        // The selection and the focused row, set in either.
        const auto setState = [](HWND view, int row, UINT state) {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = state;
            ::SendMessageW(view, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&item));
        };
        // Row -1 applies the state to every row, so this clears selection and focus everywhere.
        setState(list, -1, 0);
        setState(list, 3, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(selected(names), std::vector<int>{3});
        EXPECT_EQ(::SendMessageW(names, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
        // Setting row 5 in the names adds it in the list, which then has 3 and 5 selected, since
        // setState clears no other row.
        setState(names, 5, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(selected(list), (std::vector<int>{3, 5}));
        EXPECT_EQ(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 5);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ID_EDIT_SELECT_ALL, 0), 0);
        EXPECT_EQ(selected(names).size(), table.m_arrStyles.GetSize());

        // A click on a name chooses that row in the list, which takes the focus.
        const int clicked = topRow(names) + 1;
        const RECT row = rowRect(names, clicked);
        // x = 4 falls inside the name column.
        const LPARAM at = MAKELPARAM(4, (row.top + row.bottom) / 2);
        ::PostMessageW(names, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(names, WM_LBUTTONUP, 0, at);
        EXPECT_TRUE(WaitFor([&] { return selected(list) == std::vector<int>{clicked}; }));
        EXPECT_EQ(selected(names), std::vector<int>{clicked});
        EXPECT_EQ(FocusOf(thread), list);
        // Shift and a click on another name: the rows between, in both.
        const RECT other = rowRect(names, clicked + 2);
        const LPARAM otherAt = MAKELPARAM(4, (other.top + other.bottom) / 2);
        ::PostMessageW(names, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, otherAt);
        ::PostMessageW(names, WM_LBUTTONUP, MK_SHIFT, otherAt);
        const std::vector<int> range{clicked, clicked + 1, clicked + 2};
        EXPECT_TRUE(WaitFor([&] { return selected(list) == range; }));
        EXPECT_EQ(selected(names), range);

        // The first column's width, set in either.
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(150, 0));
        // A width set in the list is copied to the names, and back again below.
        EXPECT_EQ(columnWidth(names), 150);
        expectOverTheFirstColumn();
        ::SendMessageW(names, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(90, 0));
        // A width set in the names is copied to the list.
        EXPECT_EQ(columnWidth(list), 90);
        expectOverTheFirstColumn();

        // A click on the names' title sorts by name, with the arrow on both titles.
        RECT title{};
        ::SendMessageW(headerOf(names), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&title));
        // The middle of the names' only title item.
        const LPARAM titleAt =
            MAKELPARAM((title.left + title.right) / 2, (title.top + title.bottom) / 2);
        ::PostMessageW(headerOf(names), WM_LBUTTONDOWN, MK_LBUTTON, titleAt);
        ::PostMessageW(headerOf(names), WM_LBUTTONUP, 0, titleAt);
        // The order expected comes from the core's SortStyleRows over indices 0 to n-1 by column
        // 0, with false as its last argument; the arrow checked below is HDF_SORTUP.
        std::vector<std::size_t> sorted(table.m_arrStyles.GetSize());
        std::iota(sorted.begin(), sorted.end(), std::size_t{0});
        SortStyleRows(sorted, table, 0, false);
        std::vector<std::wstring> sortedNames;
        for (std::size_t index : sorted)
            sortedNames.push_back(Wide(table.m_arrStyles.GetAt(index).m_strName.View()));
        EXPECT_TRUE(WaitFor([&] { return nameCells(list) == sortedNames; }));
        EXPECT_EQ(nameCells(names), sortedNames);
        // Both headers must show the up arrow on their first item.
        for (HWND view : {list, names}) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            ::SendMessageW(headerOf(view), HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN), HDF_SORTUP);
        }
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}
