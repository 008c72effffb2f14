/*
 * Drives the Windows dialog end to end. RunProgram hands the test the dialog and the id of the
 * thread that runs it; the test then sends or posts messages, keys and menu commands, while
 * CTestUi answers the file and print dialogs from queues. Helpers read menus by position, find
 * popup menus and message boxes on that thread, hold modifier keys through a shared keyboard
 * state, and find or install a printer that prints into a file. Most checks compare what the
 * window shows or writes with what the core functions give for the same table, so the UI and the
 * CLI stay alike. The settings tests write and delete the program's registry key under the current
 * user.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <winspool.h>

#include "ChangeText.h"
#include "ChartCanvas.h"
#include "ColumnWidths.h"
#include "Comparison.h"
#include "DialogActions.h"
#include "DialogDriver.h"
#include "DialogExtras.h"
#include "DovadudeDlg.h"
#include "PlotStyleFile.h"
#include "ProgramRun.h"
#include "Resource.h"
#include "RowPairs.h"
#include "SampleTables.h"
#include "StyleColumns.h"
#include "StyleFilter.h"
#include "TableExport.h"
#include "TextFile.h"
#include "Utf8.h"
#include "Win32ChartCanvas.h"
#include "Win32ChartWindow.h"
#include "Win32CompareTool.h"
#include "Win32DialogWindow.h"
#include "Win32ListPrint.h"
#include "Win32TestFiles.h"

using namespace win32_test;

namespace {

// One menu item as it is read back: its text and whether it can be chosen. PrintTo lets gtest
// print failures readably, marking disabled items (off).
struct MenuEntry {
    std::wstring m_strText; // empty for a separator
    bool m_bEnabled;
    bool operator==(const MenuEntry&) const = default;
    friend void PrintTo(const MenuEntry& entry, std::ostream* out) {
        *out << ::testing::PrintToString(entry.m_strText) << (entry.m_bEnabled ? "" : " (off)");
    }
};

// Reads the items from position first to the end. Separators have no text and read as empty
// entries; texts longer than 255 characters are cut by the buffer.
std::vector<MenuEntry> MenuEntries(HMENU menu, int first = 0) {
    std::vector<MenuEntry> entries;
    const int count = ::GetMenuItemCount(menu);
    for (int position = first; position < count; ++position) {
        wchar_t text[256] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
        // An item counts as enabled only when neither the grayed nor the disabled flag is set.
        entries.push_back({text, (state & (MF_GRAYED | MF_DISABLED)) == 0});
    }
    return entries;
}

// The system menu's entries after the system's own, as it shows them when opened.
std::vector<MenuEntry> SystemMenuActions(HWND dialog) {
    const HMENU menu = ::GetSystemMenu(dialog, FALSE);
    ::SendMessageW(dialog, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    const std::vector<MenuEntry> all = MenuEntries(menu);
    // The actions follow the system's own items, beginning with Copy.
    const auto copy = std::find_if(all.begin(), all.end(), [](const MenuEntry& entry) {
        return entry.m_strText == L"Copy\tCtrl+C";
    });
    return {copy, all.end()};
}

// Matches the full text, shortcut included, and gives that item's command id, or -1.
int SystemMenuCommandOf(HWND dialog, const std::wstring& text) {
    const HMENU menu = ::GetSystemMenu(dialog, FALSE);
    for (int position = 0; position < ::GetMenuItemCount(menu); ++position) {
        wchar_t entry[256] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(position), entry, 256, MF_BYPOSITION);
        if (text == entry)
            return static_cast<int>(::GetMenuItemID(menu, static_cast<UINT>(position)));
    }
    return -1;
}

// A value the program keeps under its Window key; empty when there is none.
std::wstring KeptWindowSetting(const wchar_t* name) {
    // The size is in bytes, as RegGetValueW expects. The call fails, and the result is empty, when
    // the key or value is missing, is not a string, or is too long for the buffer.
    wchar_t value[256] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, (SettingsKey() + L"\\Window").c_str(), name,
                       RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

// The popup menu the dialog's thread shows now.
HWND WaitForPopupMenu(DWORD thread) {
    // Enumerates the thread's top-level windows on each try until a visible window of the system's
    // popup-menu class appears; nullptr if WaitFor gives up first.
    HWND found = nullptr;
    WaitFor([&] {
        ::EnumThreadWindows(
            thread,
            [](HWND window, LPARAM result) {
                if (::IsWindowVisible(window) && ClassName(window) == L"#32768")
                    *reinterpret_cast<HWND*>(result) = window;
                // Returning TRUE goes on through every window, so the last visible menu found
                // wins.
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found != nullptr;
    });
    return found;
}

// Waits for a message box over the dialog, reads it and presses its OK.
std::wstring AnswerMessage(HWND dialog, DWORD thread) {
    HWND box = nullptr;
    // Any dialog of the thread other than the main one is taken as the message box.
    if (!WaitFor([&] {
            box = FindDialog(thread, [&](HWND w) { return w != dialog; });
            return box != nullptr;
        }))
        return L"(no message)";
    std::wstring text;
    // The message is the last Static child with text; empty Static children, such as an icon, are
    // passed over.
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (ClassName(child) == L"Static" && !WindowText(child).empty())
            text = WindowText(child);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits until the box is gone; the sent WM_NULL then returns only once the dialog's thread is
    // taking messages again.
    WaitFor([&] { return !::IsWindow(box); });
    ::SendMessageW(dialog, WM_NULL, 0, 0);
    return text;
}

// Keys pressed on the dialog's thread as it reads them from its queue, with Ctrl or Shift held.
class CKeyboard {
public:
    // Attaching this thread's input to the dialog's thread shares one keyboard state, so a state
    // set here is what the dialog sees when it reads a key.
    explicit CKeyboard(DWORD thread) : m_nThread(thread) {
        ::AttachThreadInput(::GetCurrentThreadId(), m_nThread, TRUE);
    }
    // Releases Ctrl and Shift before detaching, so a failed test leaves no key held for the next.
    ~CKeyboard() {
        Hold(VK_CONTROL, false);
        Hold(VK_SHIFT, false);
        ::AttachThreadInput(::GetCurrentThreadId(), m_nThread, FALSE);
    }
    // Not copyable: a copy would detach the input a second time.
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    // Changes one key in the shared state and leaves the others; the high bit 0x80 marks a key as
    // down.
    void Hold(UINT key, bool down) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[key] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    // Posts the key to the focused window with `modifier` held until `done` holds.
    bool Press(UINT modifier, UINT key, const std::function<bool()>& done) {
        Hold(modifier, true);
        // The key goes to the window that has the focus on the dialog's thread, while the modifier
        // is held.
        PostKey(FocusOf(m_nThread), key);
        const bool happened = WaitFor(done);
        // The modifier is released even when done never held.
        Hold(modifier, false);
        return happened;
    }

private:
    // The dialog's thread, whose input stays attached while this object lives.
    DWORD m_nThread;
};

// A printer that prints into a file: Windows' own PDF printer, or under Wine a PostScript printer
// made for the tests. Empty where there is none.
std::wstring FilePrinter() {
    // Either printer, if already installed, is used as it is.
    for (const wchar_t* name : {L"Microsoft Print to PDF", L"Dovadude Test Printer"}) {
        HANDLE printer = nullptr;
        // A printer that opens exists; its handle is closed at once.
        if (::OpenPrinterW(const_cast<wchar_t*>(name), &printer, nullptr)) {
            ::ClosePrinter(printer);
            return name;
        }
    }
    // Wine's PostScript driver, with the generic description that Wine's spooler carries.
    const HMODULE spooler = ::GetModuleHandleW(L"winspool.drv");
    const HRSRC resource =
        spooler ? ::FindResourceW(spooler, MAKEINTRESOURCEW(1), L"PPDFILE") : nullptr;
    if (resource == nullptr)
        return {};
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    // The PPD is written to the temp folder so the driver can be installed with it as its data
    // file.
    std::wstring ppd = std::wstring(folder) + L"dovadude-test-printer.ppd";
    const auto* bytes =
        static_cast<const unsigned char*>(::LockResource(::LoadResource(spooler, resource)));
    const HANDLE file = ::CreateFileW(ppd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes, ::SizeofResource(spooler, resource), &written, nullptr);
    ::CloseHandle(file);
    // The strings are kept in named wstrings because the info structs take non-const pointers into
    // them; they must outlive the AddPrinter calls.
    std::wstring driverName = L"Wine PostScript Driver";
    std::wstring driverFile = L"wineps.drv";
    std::wstring raw = L"RAW";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driverName.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = ppd.data();
    driver.pConfigFile = driverFile.data();
    driver.pDefaultDataType = raw.data();
    ::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver),
                          APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY);
    // A printer left by an earlier run would already have opened in the loop above, so a printer
    // reaching this point is new.
    std::wstring name = L"Dovadude Test Printer";
    // On the FILE: port each job goes to a file whose name the tests give in their print answer.
    std::wstring port = L"FILE:";
    std::wstring processor = L"WinPrint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driverName.data();
    info.pPortName = port.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = raw.data();
    const HANDLE printer = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (printer == nullptr)
        return {};
    ::ClosePrinter(printer);
    return name;
}

// Counts matches that may overlap, since each search starts one character past the last match:
// Count("aaa", "aa") is 2.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// The actions, with their shortcuts, in the system menu and in the list's context menu (Menu key
// and right click): the same entries, those that need a table disabled until one is loaded. About
// Dovadude runs from either.
TEST(Win32Actions, SystemMenuAndContextMenuOfferTheActions) {
    const std::u16string table = Fixture("office-pens.stb");
    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        // An action's text and whether it is enabled without a table and with one loaded.
        struct Action {
            const wchar_t* m_strText;
            bool m_bWithoutTable;
            bool m_bWithTable; // nothing selected
        };
        // Copy stays disabled with a table because nothing is selected yet; About is the only
        // action enabled without a table.
        const Action actions[] = {
            {L"Copy\tCtrl+C", false, false},
            {L"Select all\tCtrl+A", false, true},
            {L"Find\u2026\tCtrl+F", false, true},
            {L"Compare with\u2026", false, true},
            {L"Pen chart\u2026", false, true},
            {L"Print\u2026\tCtrl+P", false, true},
            {L"Export for spreadsheets\u2026\tCtrl+E", false, true},
            {L"About Dovadude", true, true},
        };
        // Finds each expected action by text; the exact list is compared between the menus below.
        const auto expectActions = [&](const std::vector<MenuEntry>& entries, bool loaded) {
            for (const Action& action : actions) {
                SCOPED_TRACE(std::wstring(action.m_strText));
                const auto found =
                    std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) {
                        return e.m_strText == action.m_strText;
                    });
                ASSERT_NE(found, entries.end());
                EXPECT_EQ(found->m_bEnabled, loaded ? action.m_bWithTable : action.m_bWithoutTable);
            }
        };
        // The three ways the context menu can be asked for.
        enum class Asked { MenuKey, RightClick, RightClickOnTheNames };
        const auto contextMenu = [&](Asked asked) {
            ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
            if (asked == Asked::MenuKey) {
                PostKey(list, VK_APPS);
            } else if (asked == Asked::RightClick) {
                // A right click reaches the list as WM_CONTEXTMENU at screen coordinates inside
                // it.
                RECT rect{};
                ::GetWindowRect(list, &rect);
                ::PostMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list),
                               MAKELPARAM(rect.left + 20, rect.top + 40));
            } else {
                // The Name column that stays in view over the list's left edge, below its rows,
                // where a click selects nothing.
                const HWND names = ::FindWindowExW(list, nullptr, WC_LISTVIEWW, nullptr);
                RECT rect{};
                ::GetClientRect(names, &rect);
                const LPARAM at = MAKELPARAM(4, rect.bottom - 4);
                ::PostMessageW(names, WM_RBUTTONDOWN, MK_RBUTTON, at);
                ::PostMessageW(names, WM_RBUTTONUP, 0, at);
            }
            // No menu gives no entries, which then fails the comparison with the system menu.
            const HWND menu = WaitForPopupMenu(thread);
            std::vector<MenuEntry> entries;
            if (menu == nullptr)
                return entries;
            // MN_GETHMENU gives the menu behind the popup window, so its items can be read like
            // any menu.
            entries = MenuEntries(reinterpret_cast<HMENU>(::SendMessageW(menu, MN_GETHMENU, 0, 0)));
            PostKey(menu, VK_ESCAPE);
            // Waiting until it is hidden keeps the next search from finding this menu again.
            WaitFor([&] { return !::IsWindowVisible(menu); });
            return entries;
        };

        // First without a table, then after loading one through the browse button.
        for (bool loaded : {false, true}) {
            SCOPED_TRACE(loaded ? "with a table" : "without a table");
            if (loaded) {
                ui.FileNameAnswers().Queue(table);
                Click(dialog, IDC_BUTTON_BROWSE);
            }
            const std::vector<MenuEntry> system = SystemMenuActions(dialog);
            expectActions(system, loaded);
            for (const auto& [asked, way] :
                 {std::pair{Asked::MenuKey, "Menu key"},
                  {Asked::RightClick, "right click"},
                  {Asked::RightClickOnTheNames, "right click on the names"}}) {
                SCOPED_TRACE(way);
                // Every way of opening the context menu must give exactly the system menu's
                // actions, in the same order and states.
                EXPECT_EQ(contextMenu(asked), system);
            }
        }
        // From the keyboard, below the focused row's name, however far the list is scrolled.
        {
            // Selects and focuses row 2, then scrolls far down, so the focused row is out of view
            // when the Menu key is pressed.
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = item.stateMask;
            ::SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
            ::SendMessageW(list, LVM_SCROLL, 2000, 0);
            ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
            PostKey(list, VK_APPS);
            const HWND menu = WaitForPopupMenu(thread);
            ASSERT_NE(menu, nullptr);
            RECT opened{};
            RECT listRect{};
            ::GetWindowRect(menu, &opened);
            ::GetWindowRect(list, &listRect);
            // Only the left edge is checked: the menu must open right of the list's edge and
            // within 40 pixels of it.
            EXPECT_GT(opened.left, listRect.left);
            EXPECT_LT(opened.left, listRect.left + 40);
            PostKey(menu, VK_ESCAPE);
            WaitFor([&] { return !::IsWindowVisible(menu); });
        }
        // The status line says what the list shows.
        CPlotStyleTable loaded;
        // The status line must be what StatusLineText gives for the whole table.
        ASSERT_EQ(plotstyle::LoadPlotStyleFile(std::filesystem::path(Wide(table)), loaded),
                  plotstyle::LoadOutcome::Loaded);
        EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_STATIC_STATUS)),
                  Wide(StatusLineText(loaded, loaded.m_arrStyles.GetSize())));

        // About's text, widened as the message box shows it.
        const std::wstring about = Wide(AboutText());
        ::PostMessageW(dialog, WM_SYSCOMMAND,
                       static_cast<WPARAM>(SystemMenuCommandOf(dialog, L"About Dovadude")), 0);
        EXPECT_EQ(AnswerMessage(dialog, thread), about);

        // Chosen in the context menu: the last entry, with the keyboard.
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
        // Shift+F10 opens the context menu like the Menu key; Press waits until a popup exists.
        CKeyboard keyboard(thread);
        keyboard.Press(VK_SHIFT, VK_F10, [&] { return WaitForPopupMenu(thread) != nullptr; });
        const HWND menu = WaitForPopupMenu(thread);
        ASSERT_NE(menu, nullptr);
        // Up selects the last entry, About, and Enter chooses it.
        PostKey(menu, VK_UP);
        PostKey(menu, VK_RETURN);
        EXPECT_EQ(AnswerMessage(dialog, thread), about);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// Compare with… asks for the second table and shows the grouped differences, all of them or only
// what the list shows; Copy puts the shown text on the clipboard, Tab goes round the controls
// and Esc closes the window. A second table that cannot be read is told as the main dialog tells
// it.
TEST(Win32Actions, CompareWithShowsTheGroupedDifferences) {
    CTempFolder folder;
    const std::string firstText = sample::NamedText(5);
    std::string secondText = sample::NamedText(7);
    // A change the list does not show, in every style.
    for (std::size_t at = 0;
         (at = secondText.find("linepattern_size=0.5", at)) != std::string::npos;)
        secondText.replace(at, 20, "linepattern_size=0.7");
    // A temporary folder with two tables, a two-byte file that is not a table, and a path with no
    // file.
    const std::u16string firstPath =
        win32::U16String(folder.Write(L"first.stb", sample::MakeFile(firstText)).wstring());
    const std::u16string secondPath =
        win32::U16String(folder.Write(L"second.stb", sample::MakeFile(secondText)).wstring());
    const std::u16string notTable =
        win32::U16String(folder.Write(L"notes.stb", {'n', 'o'}).wstring());
    const std::u16string missing = win32::U16String((folder.Path() / L"missing.stb").wstring());
    CPlotStyleTable first, second;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(folder.Path() / L"first.stb", first),
              plotstyle::LoadOutcome::Loaded);
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(folder.Path() / L"second.stb", second),
              plotstyle::LoadOutcome::Loaded);
    // The expected text comes from the core on the same files: GroupedText converted from UTF-8,
    // with CRLF line ends as a multiline edit control shows them.
    const auto expected = [&](bool visibleOnly) {
        return win32::CrLf(
            presentation::FromUtf8(compare::text::GroupedText(first, second, visibleOnly)));
    };
    // The two texts must differ, or the Visible only check below would prove nothing.
    ASSERT_NE(expected(false), expected(true));

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        ui.FileNameAnswers().Queue(firstPath);
        Click(dialog, IDC_BUTTON_BROWSE);
        const int compareCommand = SystemMenuCommandOf(dialog, L"Compare with\u2026");

        // The main dialog's message: the fixed sentence, then the file's name and why.
        for (const auto& [file, message] :
             {std::pair{notTable, L"The file is not a valid plot style table.\n\nnotes.stb (no "
                                  L"plot style table header)"},
              {missing, L"Could not open file to read.\n\nmissing.stb (No such file or "
                        L"directory)"}}) {
            // The file answer is queued before the command, since the dialog asks for the file
            // while handling it.
            ui.FileNameAnswers().Queue(file);
            ::PostMessageW(dialog, WM_SYSCOMMAND, static_cast<WPARAM>(compareCommand), 0);
            EXPECT_EQ(AnswerMessage(dialog, thread), message);
        }

        ui.FileNameAnswers().Queue(secondPath);
        ::PostMessageW(dialog, WM_SYSCOMMAND, static_cast<WPARAM>(compareCommand), 0);
        HWND window = nullptr;
        // The tool window is found by its caption, the first file name, an arrow, then the second.
        ASSERT_TRUE(WaitFor([&] {
            window = FindDialog(
                thread, [](HWND w) { return WindowText(w) == L"first.stb \u2192 second.stb"; });
            return window != nullptr;
        }));
        const HWND text = ::GetDlgItem(window, CWin32CompareTool::kTextId);
        const HWND visibleOnly = ::GetDlgItem(window, CWin32CompareTool::kVisibleOnlyId);
        const HWND copy = ::GetDlgItem(window, CWin32CompareTool::kCopyId);
        const HWND close = ::GetDlgItem(window, IDCANCEL);
        EXPECT_EQ(WindowText(text), expected(false));
        // The text has the focus when the window opens.
        EXPECT_EQ(FocusOf(thread), text);
        // The label names the text for screen readers: it comes just before it.
        EXPECT_EQ(WindowText(::GetWindow(text, GW_HWNDPREV)), L"&Differences:");
        EXPECT_EQ(WindowText(visibleOnly), L"Visible only");
        EXPECT_EQ(WindowText(copy), L"Copy");
        EXPECT_EQ(WindowText(close), L"Close");
        const HWND sideBySide = ::GetDlgItem(window, CWin32CompareTool::kSideBySideId);
        // Tab from each control reaches the next, and from Close comes back to the text.
        const std::vector<HWND> tabOrder = {text, visibleOnly, sideBySide, copy, close, text};
        for (std::size_t k = 0; k + 1 < tabOrder.size(); ++k)
            EXPECT_EQ(::GetNextDlgTabItem(window, tabOrder[k], FALSE), tabOrder[k + 1]) << k;

        ::SendMessageW(visibleOnly, BM_CLICK, 0, 0);
        // Clicking Visible only makes the text the visible-only version.
        EXPECT_EQ(WindowText(text), expected(true));
        ::SendMessageW(copy, BM_CLICK, 0, 0);
        std::wstring copied;
        // Reads the clipboard text back; copied stays empty, and the check fails, if the clipboard
        // cannot be opened or holds no text.
        if (::OpenClipboard(nullptr)) {
            if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
                copied = static_cast<const wchar_t*>(::GlobalLock(data));
                ::GlobalUnlock(data);
            }
            ::CloseClipboard();
        }
        EXPECT_EQ(copied, expected(true));

        // Esc in the text closes the tool window but not the dialog.
        PostKey(text, VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
        EXPECT_TRUE(::IsWindow(dialog));
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// Side by side: the two lists row against row by name, with an empty row where a style is only in
// the other table; every cell is drawn in the colours of its mark; N, P and the two buttons
// select the changed rows in both lists, a row selected in one is selected in the other, and
// scrolling one list, down or sideways, scrolls the other.
TEST(Win32Actions, CompareSideBySidePairsRowsAndStepsBetweenChanges) {
    CTempFolder folder;
    // Style 1 removed, Style 2 at another screening, Extra added after it; enough styles to
    // scroll.
    const std::string firstText = sample::NamedText(60);
    const std::string side = sample::ChangedNamedText(60);
    const std::u16string firstPath =
        win32::U16String(folder.Write(L"three.stb", sample::MakeFile(firstText)).wstring());
    const std::u16string secondPath =
        win32::U16String(folder.Write(L"side.stb", sample::MakeFile(side)).wstring());
    CPlotStyleTable first, second;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(folder.Path() / L"three.stb", first),
              plotstyle::LoadOutcome::Loaded);
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(folder.Path() / L"side.stb", second),
              plotstyle::LoadOutcome::Loaded);
    // The pairs the side-by-side lists show, one per row.
    const std::vector<compare::CRowPair> pairs = compare::PairRows(first, second);
    // Starting at size() makes the ASSERT fail if no column is titled Screening.
    std::size_t screening = StyleColumns.size();
    for (std::size_t column = 0; column < StyleColumns.size(); ++column)
        if (StyleColumns[column].m_strTitle == u"Screening")
            screening = column;
    ASSERT_LT(screening, StyleColumns.size());

    // The marks of the first rows, each side: the removed, the changed (in Screening only) and the
    // added style.
    using ui::SideCellMark;
    // Row 0 Normal is unchanged, row 1 Style 1 exists only in the first table, row 2 Style 2
    // changed, and row 3 Extra exists only in the second.
    const SideCellMark marks[][2] = {
        {SideCellMark::None, SideCellMark::None},
        {SideCellMark::Removed, SideCellMark::Missing},
        {SideCellMark::None, SideCellMark::None},
        {SideCellMark::Missing, SideCellMark::Added},
    };
    // For row 2 every column is None except Screening, which is Changed on both sides.
    for (std::size_t row = 0; row < std::size(marks); ++row)
        for (std::size_t column = 0; column < StyleColumns.size(); ++column)
            for (const int at : {0, 1})
                EXPECT_EQ(ui::SideCellLookOf(pairs[row], at == 1, column).m_mark,
                          row == 2 && column == screening ? SideCellMark::Changed : marks[row][at])
                    << row << " " << column << " " << at;

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        ui.FileNameAnswers().Queue(firstPath);
        Click(dialog, IDC_BUTTON_BROWSE);
        ui.FileNameAnswers().Queue(secondPath);
        ::PostMessageW(dialog, WM_SYSCOMMAND,
                       static_cast<WPARAM>(SystemMenuCommandOf(dialog, L"Compare with\u2026")), 0);
        HWND window = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            window = FindDialog(
                thread, [](HWND w) { return WindowText(w) == L"three.stb \u2192 side.stb"; });
            return window != nullptr;
        }));
        const auto item = [&](int id) { return ::GetDlgItem(window, id); };
        const HWND lists[] = {item(CWin32CompareTool::kFirstListId),
                              item(CWin32CompareTool::kSecondListId)};
        const HWND text = item(CWin32CompareTool::kTextId);
        const HWND sideBySide = item(CWin32CompareTool::kSideBySideId);
        const HWND previous = item(CWin32CompareTool::kPreviousId);
        const HWND next = item(CWin32CompareTool::kNextId);
        // The lists are hidden until Side by side is pressed.
        EXPECT_FALSE(::IsWindowVisible(lists[0]));
        EXPECT_EQ(WindowText(sideBySide), L"&Side by side");
        ::SendMessageW(sideBySide, BM_CLICK, 0, 0);
        EXPECT_TRUE(::IsWindowVisible(lists[0]) && ::IsWindowVisible(lists[1]));
        EXPECT_FALSE(::IsWindowVisible(text));
        // Visible only applies to the text summary, so it is disabled while the lists show.
        EXPECT_FALSE(::IsWindowEnabled(item(CWin32CompareTool::kVisibleOnlyId)));
        // Each list is named by the label before it, with its file's name.
        EXPECT_EQ(WindowText(::GetWindow(lists[0], GW_HWNDPREV)), L"&First table: three.stb");
        EXPECT_EQ(WindowText(::GetWindow(lists[1], GW_HWNDPREV)), L"S&econd table: side.stb");
        EXPECT_EQ(WindowText(previous), L"&Previous change");
        EXPECT_EQ(WindowText(next), L"&Next change");
        const std::vector<HWND> tabOrder = {
            lists[0],       lists[1], previous, next, sideBySide, item(CWin32CompareTool::kCopyId),
            item(IDCANCEL), lists[0]};
        for (std::size_t k = 0; k + 1 < tabOrder.size(); ++k)
            EXPECT_EQ(::GetNextDlgTabItem(window, tabOrder[k], FALSE), tabOrder[k + 1]) << k;

        // Row against row; the side without the style shows an empty row.
        const std::vector<std::wstring> names[] = {
            {L"Normal", L"Style 1", L"Style 2", L"", L"Style 3"},
            {L"Normal", L"", L"Style 2", L"Extra", L"Style 3"}};
        // Sixty styles plus Extra make 61 pairs. A missing side's row has every cell empty, not
        // only the name.
        for (int at = 0; at < 2; ++at) {
            const std::vector<std::vector<std::wstring>> rows = ListRows(lists[at]);
            ASSERT_EQ(rows.size(), pairs.size());
            ASSERT_EQ(rows.size(), std::size_t(61));
            for (std::size_t row = 0; row < names[at].size(); ++row) {
                EXPECT_EQ(rows[row][0], names[at][row]) << at << " " << row;
                if (names[at][row].empty()) {
                    EXPECT_EQ(rows[row], std::vector<std::wstring>(rows[row].size()))
                        << at << " " << row;
                }
            }
            // Style 2's Screening has text on both sides, and the next check requires the two to
            // differ.
            EXPECT_NE(rows[2][screening], L"");
        }
        EXPECT_NE(ListCell(lists[0], 2, static_cast<int>(screening)),
                  ListCell(lists[1], 2, static_cast<int>(screening)));

        // The lists draw each cell in the colours its mark decides.
        for (int at = 0; at < 2; ++at)
            for (std::size_t row = 0; row < std::size(marks); ++row)
                for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
                    // Builds the item-and-subitem prepaint notification the list view would send
                    // and sends it to the tool window as the lists' parent; the colours written
                    // back into draw are the ones the list would paint with.
                    NMLVCUSTOMDRAW draw{};
                    draw.nmcd.hdr.hwndFrom = lists[at];
                    draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(lists[at]));
                    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
                    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                    draw.nmcd.dwItemSpec = row;
                    draw.iSubItem = static_cast<int>(column);
                    const LRESULT result = ::SendMessageW(window, WM_NOTIFY, draw.nmcd.hdr.idFrom,
                                                          reinterpret_cast<LPARAM>(&draw));
                    const ui::SideCellLook look = ui::SideCellLookOf(pairs[row], at == 1, column);
                    // A look's colour is 0xRRGGBB, turned into a COLORREF; no colour means the
                    // system's window or text colour.
                    const auto colour = [](std::optional<std::uint32_t> rgb, int system) {
                        return rgb ? RGB(*rgb >> 16, (*rgb >> 8) & 0xFF, *rgb & 0xFF)
                                   : ::GetSysColor(system);
                    };
                    // CDRF_NEWFONT tells the list view to use the colours just set.
                    EXPECT_EQ(result, CDRF_NEWFONT);
                    EXPECT_EQ(draw.clrTextBk, colour(look.m_nBackground, COLOR_WINDOW))
                        << at << " " << row << " " << column;
                    EXPECT_EQ(draw.clrText, colour(look.m_nText, COLOR_WINDOWTEXT))
                        << at << " " << row << " " << column;
                }

        // N and P in either list, and the buttons, select the next and previous change in both.
        const auto selected = [](HWND list) {
            // The first selected row, or -1.
            return static_cast<int>(
                ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        };
        // A line beside the buttons says what the row is, or that no step is left.
        std::vector<int> steps;
        std::vector<std::wstring> said;
        // Each step checks that both lists select the same row, then records that row and the text
        // beside the buttons.
        const auto step = [&](const std::function<void()>& press) {
            press();
            EXPECT_EQ(selected(lists[0]), selected(lists[1]));
            steps.push_back(selected(lists[0]));
            said.push_back(WindowText(item(CWin32CompareTool::kRowTextId)));
        };
        const auto key = [](HWND list, UINT code) {
            // A WM_KEYDOWN sent straight to the list, with a repeat count of 1 in lParam.
            return [=] { ::SendMessageW(list, WM_KEYDOWN, code, 1); };
        };
        const auto button = [&](int id) { return [&, id] { Click(window, id); }; };
        // The changed rows are 1, 2 and 3. At either end a step stays on its row, and the text
        // says no further or no earlier change.
        step(key(lists[0], 'N'));
        step(key(lists[1], 'N'));
        step(button(CWin32CompareTool::kNextId));
        step(key(lists[0], 'N')); // Extra is the last change
        step(key(lists[1], 'P'));
        step(button(CWin32CompareTool::kPreviousId));
        step(button(CWin32CompareTool::kPreviousId)); // Style 1 is the first
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 3, 2, 1, 1}));
        const std::wstring removed = L"\"Style 1\": removed",
                           changed = L"\"Style 2\": changed (Screening)",
                           added = L"\"Extra\": added";
        EXPECT_EQ(said, (std::vector<std::wstring>{removed, changed, added, L"No further change",
                                                   changed, removed, L"No earlier change"}));
        // A row chosen in one list is chosen in the other.
        LVITEMW state{};
        // From row 4 on, row n is Style n - 1 because of the Extra row at 3, so row 40 is Style
        // 39.
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(lists[1], LVM_SETITEMSTATE, 40, reinterpret_cast<LPARAM>(&state));
        EXPECT_EQ(selected(lists[0]), 40);
        EXPECT_EQ(selected(lists[1]), 40);
        EXPECT_EQ(WindowText(item(CWin32CompareTool::kRowTextId)), L"\"Style 39\": unchanged");

        // Scrolling one list scrolls the other, down and sideways.
        const auto top = [](HWND list) {
            return static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        };
        ::SendMessageW(lists[0], WM_VSCROLL, SB_PAGEDOWN, 0);
        EXPECT_GT(top(lists[0]), 0);
        EXPECT_EQ(top(lists[1]), top(lists[0]));
        ::SendMessageW(lists[1], WM_HSCROLL, SB_PAGERIGHT, 0);
        EXPECT_GT(::GetScrollPos(lists[1], SB_HORZ), 0);
        EXPECT_EQ(::GetScrollPos(lists[0], SB_HORZ), ::GetScrollPos(lists[1], SB_HORZ));
        const int down = top(lists[0]);
        ::SendMessageW(lists[1], WM_VSCROLL, SB_PAGEUP, 0);
        EXPECT_LT(top(lists[1]), down);
        EXPECT_EQ(top(lists[0]), top(lists[1]));
        const int sideways = ::GetScrollPos(lists[0], SB_HORZ);
        ::SendMessageW(lists[0], WM_HSCROLL, SB_PAGELEFT, 0);
        EXPECT_LT(::GetScrollPos(lists[0], SB_HORZ), sideways);
        EXPECT_EQ(::GetScrollPos(lists[1], SB_HORZ), ::GetScrollPos(lists[0], SB_HORZ));
        // A column made wider in one list is as wide in the other.
        const HWND header = reinterpret_cast<HWND>(::SendMessageW(lists[1], LVM_GETHEADER, 0, 0));
        const int wider = static_cast<int>(::SendMessageW(lists[1], LVM_GETCOLUMNWIDTH, 2, 0)) + 37;
        HDITEMW width{};
        width.mask = HDI_WIDTH;
        width.cxy = wider;
        ::SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&width));
        EXPECT_EQ(::SendMessageW(lists[1], LVM_GETCOLUMNWIDTH, 2, 0), wider);
        EXPECT_EQ(::SendMessageW(lists[0], LVM_GETCOLUMNWIDTH, 2, 0), wider);
        // A step into view scrolls both.
        Click(window, CWin32CompareTool::kPreviousId);
        Click(window, CWin32CompareTool::kNextId);
        EXPECT_EQ(selected(lists[0]), 3);

        // Back to the summary.
        ::SendMessageW(sideBySide, BM_CLICK, 0, 0);
        EXPECT_TRUE(::IsWindowVisible(text));
        EXPECT_FALSE(::IsWindowVisible(lists[0]));
        EXPECT_TRUE(::IsWindowEnabled(item(CWin32CompareTool::kVisibleOnlyId)));
        // Esc closes the tool even with the focus on a button.
        PostKey(sideBySide, VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

namespace {

// The command that the system menu's submenu `submenu` sends for its item `text`, as it stands
// once opened; -1 where there is none. `enabled` tells whether the item can be chosen.
int SystemSubmenuCommandOf(HWND dialog, const std::wstring& submenu, const std::wstring& text,
                           bool* enabled = nullptr) {
    const HMENU menu = ::GetSystemMenu(dialog, FALSE);
    ::SendMessageW(dialog, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    for (int position = 0; position < ::GetMenuItemCount(menu); ++position) {
        wchar_t entry[256] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(position), entry, 256, MF_BYPOSITION);
        const HMENU items = ::GetSubMenu(menu, position);
        // Only a position whose text matches and which opens a submenu is searched.
        if (submenu != entry || items == nullptr)
            continue;
        for (int item = 0; item < ::GetMenuItemCount(items); ++item) {
            ::GetMenuStringW(items, static_cast<UINT>(item), entry, 256, MF_BYPOSITION);
            if (text != entry)
                continue;
            // When asked, the item counts as enabled only with neither the grayed nor the disabled
            // flag.
            if (enabled != nullptr)
                *enabled = (::GetMenuState(items, static_cast<UINT>(item), MF_BYPOSITION) &
                            (MF_GRAYED | MF_DISABLED)) == 0;
            return static_cast<int>(::GetMenuItemID(items, item));
        }
    }
    return -1;
}

// The CLI writer's bytes for the given rows and format. The sink returns true to go on, and the
// writer's own result is checked too.
std::string ExportBytes(const CPlotStyleTable& table, const std::vector<std::size_t>& rows,
                        content::DataFormat format) {
    std::string bytes;
    EXPECT_TRUE(content::WriteTableData(table, rows, format, [&](std::string_view piece) {
        bytes += piece;
        return true;
    }));
    return bytes;
}

} // namespace

// Export for spreadsheets… writes the rows the list shows (here filtered), in the format of the
// name's extension or else of the type chosen in the save dialog, as the CLI's writer gives them.
// A failed export tells so and leaves the file that was there as it was.
TEST(Win32Actions, ExportWritesTheShownRowsAsTheCliDoes) {
    CTempFolder folder;
    const std::filesystem::path tableFile =
        folder.Write(L"office.stb", sample::MakeFile(sample::NamedText(40)));
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(tableFile, table), plotstyle::LoadOutcome::Loaded);
    // The text the find field gets, and the rows the core keeps for it: more than one and fewer
    // than all, so the export must follow the filter.
    const std::wstring filter = L"name~\"style 1\"";
    const std::vector<std::size_t> shown =
        FilterStyleRows(CStyleFilter(win32::U16String(filter)), table);
    ASSERT_GT(shown.size(), 1u);
    ASSERT_LT(shown.size(), table.m_arrStyles.GetSize());
    const std::string csv = ExportBytes(table, shown, content::DataFormat::Rfc4180);
    const std::string tsv = ExportBytes(table, shown, content::DataFormat::Tsv);
    // CSV and TSV must differ, or a wrong format would go unseen.
    ASSERT_NE(csv, tsv);

    struct Case {
        const wchar_t* m_strChosen;
        std::size_t m_nFilter; // 0: "CSV UTF-8", 1: "Tab-separated"
        const wchar_t* m_strWritten;
        const std::string& m_expected;
    };
    // A name without an extension takes the chosen type's. An unknown extension such as .txt stays
    // and the chosen type decides. A known one decides whatever the type, letter case aside, so
    // named.CSV is CSV under the tab type.
    const Case cases[] = {
        {L"rows", 0, L"rows.csv", csv},
        {L"rows", 1, L"rows.tsv", tsv},
        {L"tabs.txt", 1, L"tabs.txt", tsv},
        {L"named.CSV", 1, L"named.CSV", csv},
    };
    // A read-only file with known bytes, for the refused export below.
    const std::filesystem::path kept = folder.Write(L"kept.csv", {'k', 'e', 'p', 't'});
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY);

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        ui.FileNameAnswers().Queue(win32::U16String(tableFile.wstring()));
        Click(dialog, IDC_BUTTON_BROWSE);
        const HWND find = ::GetDlgItem(dialog, IDC_EDIT_FIND);
        ::SendMessageW(dialog, WM_COMMAND, ID_EDIT_FIND, 0);
        ::SendMessageW(find, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(filter.c_str()));
        // The list now shows only the filtered rows.
        ASSERT_EQ(ListRows(::GetDlgItem(dialog, IDC_LIST_STYLES)).size(), shown.size());
        const auto exportCommand = static_cast<WPARAM>(
            SystemMenuCommandOf(dialog, L"Export for spreadsheets\u2026\tCtrl+E"));

        for (const Case& c : cases) {
            SCOPED_TRACE(std::wstring(c.m_strChosen) + L", type " + std::to_wstring(c.m_nFilter));
            ui.FileNameAnswers().Queue(win32::U16String((folder.Path() / c.m_strChosen).wstring()),
                                       c.m_nFilter);
            ::SendMessageW(dialog, WM_SYSCOMMAND, exportCommand, 0);
            // Pending 0 means the command took the queued answer.
            EXPECT_EQ(ui.FileNameAnswers().Pending(), 0);
            EXPECT_EQ(FileBytes(win32::U16String((folder.Path() / c.m_strWritten).wstring())),
                      c.m_expected);
        }
        // The save dialog proposes the table's name and offers both types.
        const ui::FileDialogRequest& request = ui.FileNameAnswers().Requests().back();
        EXPECT_EQ(Wide(request.m_strFileName), L"office.csv");
        ASSERT_EQ(request.m_filters.size(), 2u);
        EXPECT_EQ(Wide(request.m_filters[0].m_strShown), L"CSV UTF-8 (*.csv)");
        EXPECT_EQ(Wide(request.m_filters[1].m_strShown), L"Tab-separated (*.tsv)");

        // A read-only file is not replaced.
        ui.FileNameAnswers().Queue(win32::U16String(kept.wstring()));
        ::PostMessageW(dialog, WM_SYSCOMMAND, exportCommand, 0);
        EXPECT_EQ(
            AnswerMessage(dialog, thread),
            Wide(FileErrorText(FileErrorCause::AccessDenied, win32::U16String(kept.wstring()))));
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // After the run the read-only file still holds its four bytes.
    EXPECT_EQ(FileBytes(win32::U16String(kept.wstring())), "kept");
    // Nothing was left beside it.
    std::vector<std::wstring> names;
    // The refused write left no other file: only the table, the four exports and kept.csv.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept.csv", L"named.CSV", L"office.stb",
                                                L"rows.csv", L"rows.tsv", L"tabs.txt"}));
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A code page chosen in the Code page submenu reads the shown table again in it: Shift JIS names
// and descriptions read as Japanese, and Automatic gives the first reading back. Without a table
// the submenu's items cannot be chosen.
TEST(Win32Actions, CodePageReloadsTheShownTable) {
    std::string text = sample::NamedText(3);
    // Puts bytes into Style 1's name and description that are expected to read as name and
    // description below under code page 932.
    for (const auto& [latin, shiftJis] :
         {std::pair<std::string, std::string>{"name=\"Style 1\n", "name=\"\x93\xfa\x8c\xea\n"},
          {"description=\"Pen set 1\n", "description=\"\x93\xfa\x96\x7b\x8c\xea\n"}})
        text.replace(text.find(latin), latin.size(), shiftJis);
    CTempFolder folder;
    const std::u16string tablePath =
        win32::U16String(folder.Write(L"japanese.stb", sample::MakeFile(text)).wstring());
    // rows[1][1] is read as the description, so column 1 must be Description.
    ASSERT_EQ(StyleColumns[1].m_strTitle, u"Description");
    const std::wstring name = L"\u65E5\u8A9E";
    const std::wstring description = L"\u65E5\u672C\u8A9E";
    const std::wstring submenu = L"Code page";
    // The item's text as the submenu shows it.
    const std::wstring japanese = L"932 Japanese (Shift JIS)";

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        // Without a table both items exist but cannot be chosen.
        for (const std::wstring& item : {std::wstring(L"Automatic"), japanese}) {
            SCOPED_TRACE(item);
            bool enabled = true;
            ASSERT_NE(SystemSubmenuCommandOf(dialog, submenu, item, &enabled), -1);
            EXPECT_FALSE(enabled);
        }
        // Sent anyway, the choice is refused: the table that follows is read as ever.
        ::SendMessageW(dialog, WM_SYSCOMMAND,
                       static_cast<WPARAM>(SystemSubmenuCommandOf(dialog, submenu, japanese)), 0);
        // The table then loads with the automatic reading, in which row 1 must not match the
        // expected texts.
        ui.FileNameAnswers().Queue(tablePath);
        Click(dialog, IDC_BUTTON_BROWSE);
        const auto firstReading = ListRows(list);
        ASSERT_EQ(firstReading.size(), 3u);
        EXPECT_NE(firstReading[1][0], name);
        EXPECT_NE(firstReading[1][1], description);

        bool enabled = false;
        // Now enabled. Choosing it reloads the same file, and only row 1 differs from the first
        // reading.
        const int command = SystemSubmenuCommandOf(dialog, submenu, japanese, &enabled);
        EXPECT_TRUE(enabled);
        ::SendMessageW(dialog, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
        const auto rows = ListRows(list);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][0], name);
        EXPECT_EQ(rows[1][1], description);
        EXPECT_EQ(rows[2], firstReading[2]);
        // The reload raises no message box.
        EXPECT_EQ(FindDialog(thread, [&](HWND w) { return w != dialog; }), nullptr);

        ::SendMessageW(dialog, WM_SYSCOMMAND,
                       static_cast<WPARAM>(SystemSubmenuCommandOf(dialog, submenu, L"Automatic")),
                       0);
        // Automatic gives back exactly the first reading.
        EXPECT_EQ(ListRows(list), firstReading);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// Ctrl+F, Ctrl+P and Ctrl+A work from whichever control has the focus; Esc in the find field
// hides it and leaves the dialog open.
TEST(Win32Actions, ShortcutsWorkFromAnyControl) {
    const std::u16string table = Fixture("office-pens.stb");
    // Empty where no printer prints into a file; the Ctrl+P check is then skipped.
    const std::wstring printer = FilePrinter();
    CTempFolder folder;
    const std::wstring printed = (folder.Path() / L"printed.out").wstring();
    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        const HWND find = ::GetDlgItem(dialog, IDC_EDIT_FIND);
        ui.FileNameAnswers().Queue(table);
        Click(dialog, IDC_BUTTON_BROWSE);
        CKeyboard keyboard(thread);
        const auto focusOn = [&](int id) {
            ::SendMessageW(dialog, WM_NEXTDLGCTL,
                           reinterpret_cast<WPARAM>(::GetDlgItem(dialog, id)), TRUE);
        };

        // Ctrl+F from the path field shows the find field and moves the focus to it.
        focusOn(IDC_EDIT_PATH);
        EXPECT_TRUE(keyboard.Press(VK_CONTROL, 'F', [&] { return FocusOf(thread) == find; }));
        EXPECT_TRUE(::IsWindowVisible(find));
        PostKey(find, VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(find); }));
        EXPECT_TRUE(::IsWindow(dialog));

        // Ctrl+A from a button selects every row; 12 is the fixture's row count.
        focusOn(IDC_BUTTON_CONTACT);
        EXPECT_TRUE(keyboard.Press(VK_CONTROL, 'A', [&] {
            return ::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 12;
        }));

        // Ctrl+P prints to the queued printer and file; it counts as done once the file has bytes.
        if (!printer.empty()) {
            ui.PrintTool().QueueAnswer(CWin32PrintTool::PrinterChoice{printer, printed});
            focusOn(IDC_BUTTON_BROWSE);
            EXPECT_TRUE(keyboard.Press(VK_CONTROL, 'P', [&] {
                return std::filesystem::exists(printed) && std::filesystem::file_size(printed) > 0;
            }));
        }
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// A table in a file of its own, and Print… of it into another file on a printer that can.
struct CPrintIntoFile {
    // Members are built in declaration order, so the folder exists before the table file is
    // written into it.
    CTempFolder m_folder;
    std::filesystem::path m_tableFile;
    std::wstring m_strPrinted;
    // Found or installed once per fixture; empty where there is none.
    std::wstring m_strPrinter = FilePrinter();

    CPrintIntoFile(const wchar_t* name, const std::string& text)
        : m_tableFile(m_folder.Write(name, sample::MakeFile(text))),
          m_strPrinted((m_folder.Path() / L"printed.out").wstring()) {}

    // Browses to the table and starts Print… from the system menu, answering its dialog.
    void Start(CTestUi& ui, HWND dialog) const {
        ui.FileNameAnswers().Queue(win32::U16String(m_tableFile.wstring()));
        Click(dialog, IDC_BUTTON_BROWSE);
        ui.PrintTool().QueueAnswer(CWin32PrintTool::PrinterChoice{m_strPrinter, m_strPrinted});
        ::PostMessageW(dialog, WM_SYSCOMMAND,
                       static_cast<WPARAM>(SystemMenuCommandOf(dialog, L"Print\u2026\tCtrl+P")), 0);
    }
};

// Print… into a file: as many pages as the layout makes for that printer, in landscape.
TEST(Win32Actions, PrintWritesEveryPageToAFileWhereThePrinterCan) {
    const CPrintIntoFile print(L"office.ctb", sample::ColorDependentText(255));
    if (print.m_strPrinter.empty())
        GTEST_SKIP() << "no printer here prints into a file";
    const std::wstring& printer = print.m_strPrinter;
    const std::filesystem::path& tableFile = print.m_tableFile;
    const std::wstring& printed = print.m_strPrinted;

    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(tableFile, table), plotstyle::LoadOutcome::Loaded);
    // Every row in file order, as the list shows them with no filter or sort.
    std::vector<std::size_t> rows(table.m_arrStyles.GetSize());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    // The landscape DC the print tool makes, used here only to count the layout's pages for that
    // printer.
    const HDC dc = CWin32PrintTool::CreateLandscapeDC(printer);
    ASSERT_NE(dc, nullptr);
    // Landscape: wider than tall in device pixels.
    EXPECT_GT(::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES));
    int pages = 0;
    {
        // The layout is scoped so it is gone before its DC is deleted.
        const CListPrintLayout layout(dc, table, rows, win32::U16String(tableFile.wstring()));
        pages = layout.GetPageCount();
    }
    ::DeleteDC(dc);
    ASSERT_GT(pages, 1);

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        print.Start(ui, dialog);
        // The print needs no further answer; it counts as done once the file has bytes.
        EXPECT_TRUE(WaitFor([&] {
            return std::filesystem::exists(printed) && std::filesystem::file_size(printed) > 0;
        }));
        ::SendMessageW(dialog, WM_NULL, 0, 0);
        // Printed without a word.
        EXPECT_EQ(FindDialog(thread, [&](HWND w) { return w != dialog; }), nullptr);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const std::string bytes = FileBytes(win32::U16String(printed));
    // Only PostScript output is checked: its comments give one %%Page: per page and the
    // orientation.
    if (bytes.starts_with("%!PS")) {
        EXPECT_EQ(Count(bytes, "%%Page: "), static_cast<std::size_t>(pages));
        EXPECT_NE(bytes.find("%%Orientation: Landscape"), std::string::npos);
    }
}

// A long print shows its progress over the disabled window, and Cancel there aborts the job
// without a word; the window is then usable again.
TEST(Win32Actions, PrintShowsProgressAndCancelAbortsTheJob) {
    // Twenty thousand styles make a print long enough to cancel partway.
    const CPrintIntoFile print(L"large.stb", sample::NamedText(20000));
    if (print.m_strPrinter.empty())
        GTEST_SKIP() << "no printer here prints into a file";
    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        print.Start(ui, dialog);
        HWND progress = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            progress = FindDialog(thread, [](HWND w) { return WindowText(w) == L"Printing"; });
            return progress != nullptr;
        }));
        ASSERT_NE(progress, nullptr);
        // The dialog stays disabled while the progress window shows.
        EXPECT_FALSE(::IsWindowEnabled(dialog));
        // Cancelled once pages are being printed.
        const HWND step = ::FindWindowExW(progress, nullptr, L"Static", nullptr);
        EXPECT_TRUE(WaitFor([&] { return WindowText(step).starts_with(L"Printing page "); }));
        const HWND cancel = ::GetDlgItem(progress, IDCANCEL);
        EXPECT_EQ(WindowText(cancel), L"Cancel");
        ::PostMessageW(cancel, BM_CLICK, 0, 0);
        // Cancel closes the progress window and enables the dialog again.
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(progress) && ::IsWindowEnabled(dialog); }));
        ::SendMessageW(dialog, WM_NULL, 0, 0);
        EXPECT_EQ(FindDialog(thread, [&](HWND w) { return w != dialog; }), nullptr);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // What the spooler leaves of an aborted job is its own affair; never a whole document.
    const std::string bytes = FileBytes(win32::U16String(print.m_strPrinted));
    // A complete PostScript or PDF file ends with %%EOF, so it must not appear.
    EXPECT_EQ(bytes.find("%%EOF"), std::string::npos);
}

// The window's place and size are kept under the per-user registry root between runs; a kept
// place off every screen comes back onto one, and a value not written by the program is ignored.
TEST(Win32Settings, TheWindowOpensWhereItWasClosed) {
    const std::wstring key = SettingsKey();
    // The settings key must lie under the wizard's default company folder.
    EXPECT_NE(key.find(L"Software\\Local AppWizard-Generated Applications\\"), std::wstring::npos);
    const auto kept = [] { return KeptWindowSetting(L"Placement"); };
    // Writes Placement as REG_SZ, with the terminating null counted in the byte size.
    const auto keep = [&](const std::wstring& text) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, (key + L"\\Window").c_str(), L"Placement", REG_SZ,
                          text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    };
    const auto frameOf = [](HWND window) {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        return rect;
    };

    // First run: the dialog's template size, then moved to 40,30 and made 120 by 80 pixels larger;
    // closing keeps that frame.
    RECT templateFrame{};
    RECT moved{};
    {
        CTestUi ui;
        RunProgram(ui, [&](HWND dialog, DWORD) {
            templateFrame = frameOf(dialog);
            ::SetWindowPos(dialog, nullptr, 40, 30, templateFrame.right - templateFrame.left + 120,
                           templateFrame.bottom - templateFrame.top + 80, SWP_NOZORDER);
            moved = frameOf(dialog);
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    // FormatPlacement of the moved frame, with false as its second field, is the text expected in
    // the registry.
    const std::wstring expected = Wide(CWin32DialogWindow::FormatPlacement({moved, false}));
    EXPECT_EQ(kept(), expected);

    const int width = templateFrame.right - templateFrame.left;
    const int height = templateFrame.bottom - templateFrame.top;
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    struct Case {
        const char* m_strName;
        std::wstring m_strKept;
        std::function<void(const RECT&)> m_check;
    };
    // A place far off the screen is pulled onto it at the same width, and a size below the
    // template's grows to it. A number too large to parse makes the whole value ignored, so the
    // template frame is used.
    const Case cases[] = {
        {"as it was closed", expected,
         [&](const RECT& frame) { EXPECT_TRUE(::EqualRect(&frame, &moved)); }},
        {"off the screen",
         L"50000,-4000," + std::to_wstring(width) + L"," + std::to_wstring(height) + L",0",
         [&](const RECT& frame) {
             EXPECT_LE(frame.right, screenWidth);
             EXPECT_GE(frame.top, 0);
             EXPECT_EQ(frame.right - frame.left, width);
         }},
        {"smaller than the template", L"10,10,50,40,0",
         [&](const RECT& frame) {
             EXPECT_EQ(frame.right - frame.left, width);
             EXPECT_EQ(frame.bottom - frame.top, height);
         }},
        {"not the program's", L"10,10,99999999999999999999,40,0",
         [&](const RECT& frame) { EXPECT_TRUE(::EqualRect(&frame, &templateFrame)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_strName);
        // Each case writes its own value before the run that reads it.
        keep(c.m_strKept);
        CTestUi ui;
        RunProgram(
            ui,
            [&](HWND dialog, DWORD) {
                c.m_check(frameOf(dialog));
                ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            },
            {}, true);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// Until the user drags a divider the columns fit their titles and the table's texts, and nothing
// is kept; widths the user set are kept beside the window's place and win in the next run.
TEST(Win32Settings, ColumnWidthsFitUntilTheUserSetsThem) {
    const std::wstring key = SettingsKey();
    const auto kept = [] { return KeptWindowSetting(L"ColumnWidths"); };
    // Reads the first 13 columns' widths.
    const auto widthsOf = [](HWND list) {
        std::vector<int> widths;
        for (int column = 0; column < 13; ++column)
            widths.push_back(static_cast<int>(
                ::SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)));
        return widths;
    };
    // The table is given to RunProgram, so the list fills without the browse button; run waits for
    // its first row.
    const std::vector<std::u16string> table{Fixture("office-pens.stb")};
    // Runs the program on the table and hands its list, once filled, to `step`.
    const auto run = [&](const std::function<void(HWND list)>& step, bool bKeepSettings) {
        CTestUi ui;
        RunProgram(
            ui,
            [&](HWND dialog, DWORD) {
                const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
                ASSERT_TRUE(
                    WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; }));
                step(list);
                ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            },
            table, bKeepSettings);
    };

    std::vector<int> fitted;
    // Each fitted width must exceed its title's text width, and all together stay under 120 pixels
    // a column.
    run(
        [&](HWND list) {
            fitted = widthsOf(list);
            for (std::size_t column = 0; column < StyleColumns.size(); ++column) {
                const std::wstring title = Wide(StyleColumns[column].m_strTitle);
                const int text = static_cast<int>(::SendMessageW(
                    list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())));
                EXPECT_GT(fitted[column], text) << column;
            }
        },
        false);
    EXPECT_LT(std::accumulate(fitted.begin(), fitted.end(), 0), 13 * 120);
    // No value is written while nobody has set a width.
    EXPECT_EQ(kept(), L"");

    // Setting column 1 to 231 stands in for the user's drag. The kept text is FormatColumnWidths
    // of the fitted widths with that one changed.
    run([&](HWND list) { ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(231, 0)); }, true);
    std::vector<int> chosen = fitted;
    chosen[1] = 231;
    EXPECT_EQ(kept(), Wide(ui::FormatColumnWidths(chosen)));

    // Third run: the kept widths win over fitting.
    run([&](HWND list) { EXPECT_EQ(widthsOf(list), chosen); }, true);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// Find… filters the rows as the field's text changes, with the core's filter; a text that cannot
// be read filters nothing away and says why; Esc hides the field and shows every row. A click on
// a title sorts by that column with the header's arrow: ascending, descending, the file's order.
TEST(Win32Actions, FindFiltersAndTitlesSort) {
    const std::u16string tablePath = Fixture("office-pens.stb");
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(std::filesystem::path(Wide(tablePath)), table),
              plotstyle::LoadOutcome::Loaded);
    // The names of the given table rows, in order, to compare with the list's first column.
    const auto namesOf = [&](const std::vector<std::size_t>& rows) {
        std::vector<std::wstring> names;
        for (std::size_t row : rows)
            names.push_back(Wide(table.m_arrStyles.GetAt(row).m_strName.View()));
        return names;
    };
    std::vector<std::size_t> fileOrder(table.m_arrStyles.GetSize());
    std::iota(fileOrder.begin(), fileOrder.end(), std::size_t{0});

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        const HWND list = ::GetDlgItem(dialog, IDC_LIST_STYLES);
        const HWND find = ::GetDlgItem(dialog, IDC_EDIT_FIND);
        const HWND status = ::GetDlgItem(dialog, IDC_STATIC_STATUS);
        const auto shownNames = [&] {
            std::vector<std::wstring> names;
            for (const auto& row : ListRows(list))
                names.push_back(row[0]);
            return names;
        };
        ui.FileNameAnswers().Queue(tablePath);
        Click(dialog, IDC_BUTTON_BROWSE);
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
        CKeyboard keyboard(thread);
        ASSERT_TRUE(keyboard.Press(VK_CONTROL, 'F', [&] { return FocusOf(thread) == find; }));

        // Each expression can be read; the list must show exactly the core's rows in file order,
        // and the status their count.
        for (const wchar_t* expression : {L"lineweight=0.35", L"hatch", L"screening<50"}) {
            SCOPED_TRACE(std::wstring(expression));
            ::SendMessageW(find, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(expression));
            const std::vector<std::size_t> expected =
                FilterStyleRows(CStyleFilter(win32::U16String(expression)), table);
            ASSERT_LT(expected.size(), fileOrder.size());
            EXPECT_EQ(shownNames(), namesOf(expected));
            EXPECT_EQ(WindowText(status), Wide(StatusLineText(table, expected.size())));
        }
        ::SendMessageW(find, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"lineweight<thin"));
        EXPECT_EQ(shownNames(), namesOf(fileOrder));
        EXPECT_NE(WindowText(status), Wide(StatusLineText(table, fileOrder.size())));
        EXPECT_NE(WindowText(status).find(L"thin"), std::wstring::npos);

        // Esc hides the field and shows every row again.
        PostKey(find, VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(find); }));
        ::SendMessageW(dialog, WM_NULL, 0, 0);
        EXPECT_EQ(shownNames(), namesOf(fileOrder));
        EXPECT_TRUE(::IsWindow(dialog));

        // Clicks on the Lineweight title, as the list reports them.
        const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
        // The Lineweight column's index in the list.
        constexpr int kLineweight = 10;
        const auto clickTitle = [&] {
            // Builds the LVN_COLUMNCLICK the list would send its parent for that title, with iItem
            // -1.
            NMLISTVIEW click{};
            click.hdr.hwndFrom = list;
            click.hdr.idFrom = IDC_LIST_STYLES;
            click.hdr.code = LVN_COLUMNCLICK;
            click.iItem = -1;
            click.iSubItem = kLineweight;
            ::SendMessageW(dialog, WM_NOTIFY, IDC_LIST_STYLES, reinterpret_cast<LPARAM>(&click));
        };
        // The sort arrow the header shows on the Lineweight title, or 0.
        const auto arrow = [&] {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            ::SendMessageW(header, HDM_GETITEMW, kLineweight, reinterpret_cast<LPARAM>(&item));
            return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
        };
        // Clicks cycle: ascending with the up arrow, then descending with the down arrow.
        for (const auto& [descending, sign] :
             {std::pair{false, HDF_SORTUP}, {true, HDF_SORTDOWN}}) {
            clickTitle();
            std::vector<std::size_t> sorted = fileOrder;
            SortStyleRows(sorted, table, kLineweight, descending);
            EXPECT_EQ(shownNames(), namesOf(sorted));
            EXPECT_EQ(arrow(), sign);
        }
        // A third click gives the file's order back with no arrow.
        clickTitle();
        EXPECT_EQ(shownNames(), namesOf(fileOrder));
        EXPECT_EQ(arrow(), 0);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// A save dialog opens with the name the request proposes, and its filters as listed.
TEST(Win32FileDialog, SaveDialogProposesTheRequestsName) {
    const std::array<ui::FileFilter, 2> filters{{
        {u"CSV UTF-8 (*.csv)", u"*.csv"},
        {u"Tab-separated (*.tsv)", u"*.tsv"},
    }};
    ui::FileDialogRequest request{false, u"*.csv", filters, true, false, true};
    // The file name the save dialog must propose.
    request.m_strFileName = u"office.csv";
    // The dialog runs modally on this thread; a second thread waits for it, reads the proposed
    // name and cancels it.
    CWin32Ui ui(::GetModuleHandleW(nullptr));
    const DWORD thread = ::GetCurrentThreadId();
    std::wstring proposed;
    std::thread driver([&] {
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            dialog = FindDialog(thread, [](HWND) { return true; });
            return dialog != nullptr;
        }));
        // The name field is the cmb13 combo box where the dialog has one, else the edt1 edit.
        WaitFor([&] {
            const HWND name = ::GetDlgItem(dialog, cmb13);
            proposed = WindowText(name != nullptr ? name : ::GetDlgItem(dialog, edt1));
            return !proposed.empty();
        });
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // Cancel makes GetFileName give nullopt.
    EXPECT_EQ(ui.GetFileName(nullptr, request), std::nullopt);
    driver.join();
    EXPECT_EQ(proposed, L"office.csv");
}

namespace {

// The chart window over the dialog, once it is open.
HWND WaitForChart(DWORD thread, const std::wstring& fileName) {
    // Matches the caption CWin32ChartTool::Caption gives for the file's name; nullptr if the chart
    // never shows.
    HWND chart = nullptr;
    WaitFor([&] {
        chart = FindDialog(thread, [&](HWND w) {
            return WindowText(w) == CWin32ChartTool::Caption(win32::U16String(fileName));
        });
        return chart != nullptr;
    });
    return chart;
}

void OpenChart(HWND dialog) {
    ::PostMessageW(dialog, WM_SYSCOMMAND,
                   static_cast<WPARAM>(SystemMenuCommandOf(dialog, L"Pen chart\u2026")), 0);
}

} // namespace

// The GDI canvas fills each row's swatch with the colour the layout gives it.
TEST(Win32Chart, CanvasDrawsTheSwatchesColours) {
    CPlotStyleTable table;
    ASSERT_EQ(
        plotstyle::LoadPlotStyleBytes(sample::MakeFile(sample::ColorDependentText(255)), table),
        plotstyle::LoadOutcome::Loaded);
    const chart::CChartLayout layout(table, "office.ctb", chart::Paper::A4);
    constexpr double scale = 4; // pixels to the millimetre
    const int width = static_cast<int>(210 * scale);
    const int height = static_cast<int>(297 * scale);
    BITMAPINFO info{};
    // A negative height makes a top-down 32-bit DIB, so pixel row y lies y pixels from the top, as
    // in the layout.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = ::SelectObject(dc, bitmap);
    const chart::ChartPage page = layout.Page(0);
    {
        // The canvas is scoped so it has finished with the DC before the pixels are read.
        CGdiChartCanvas canvas(dc, 0, 0, scale, scale);
        chart::DrawChartPage(page, canvas);
    }
    ::GdiFlush();
    int swatches = 0;
    // Rows with no swatch colour are skipped. Each other swatch is sampled at its centre in
    // millimetres times scale: a swatch at x 20 with width 10 is read at pixel 100.
    for (const chart::ChartRow& row : page.m_rows) {
        if (!row.m_swatch.color)
            continue;
        const chart::Rgb want = *row.m_swatch.color;
        const int x = static_cast<int>((row.m_swatch.x + row.m_swatch.width / 2) * scale);
        const int y = static_cast<int>((row.m_swatch.y + row.m_swatch.height / 2) * scale);
        EXPECT_EQ(::GetPixel(dc, x, y), RGB(want.r, want.g, want.b)) << row.m_nStyle;
        ++swatches;
    }
    // More than five coloured swatches must have been sampled, and the corner pixel is still the
    // white page.
    EXPECT_GT(swatches, 5);
    EXPECT_EQ(::GetPixel(dc, 1, 1), RGB(255, 255, 255));
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
}

// Pen chart… opens the chart of the shown table; Save… writes the CLI's SVG; Esc closes it.
TEST(Win32Chart, WindowOpensSavesTheClisBytesAndClosesWithEscape) {
    CTempFolder folder;
    const std::filesystem::path tableFile =
        folder.Write(L"named.stb", sample::MakeFile(sample::NamedText(3)));
    const std::filesystem::path saved = folder.Path() / L"named.svg";
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(tableFile, table), plotstyle::LoadOutcome::Loaded);
    // The CLI's SVG of page 0 for the given chart choices.
    const auto svg = [&](chart::ChartChoices choices) {
        std::string bytes;
        EXPECT_TRUE(
            chart::WriteSvgPage(chart::CChartLayout(table, "named.stb", chart::Paper::A4, choices),
                                0, [&](std::string_view piece) {
                                    bytes += piece;
                                    return true;
                                }));
        return bytes;
    };
    const std::string expected = svg({});
    // Tiles with alike styles grouped, which must differ from the default.
    const std::string tiled = svg({chart::ChartArrangement::Tiles, true});
    ASSERT_NE(tiled, expected);

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        ui.FileNameAnswers().Queue(win32::U16String(tableFile.wstring()));
        Click(dialog, IDC_BUTTON_BROWSE);
        OpenChart(dialog);
        const HWND chart = WaitForChart(thread, L"named.stb");
        ASSERT_NE(chart, nullptr);
        // Three styles fit on one page.
        EXPECT_EQ(WindowText(::GetDlgItem(chart, CWin32ChartTool::kSummary)),
                  L"3 styles on 1 page");
        // The view of the pages has the focus, and Tab goes on to the buttons.
        EXPECT_TRUE(WaitFor(
            [&] { return FocusOf(thread) == ::GetDlgItem(chart, CWin32ChartTool::kPages); }));
        PostKey(FocusOf(thread), VK_TAB);
        EXPECT_TRUE(WaitFor(
            [&] { return FocusOf(thread) == ::GetDlgItem(chart, CWin32ChartTool::kPrint); }));

        ui.FileNameAnswers().Queue(win32::U16String(saved.wstring()));
        Click(chart, CWin32ChartTool::kSave);
        EXPECT_EQ(FileBytes(win32::U16String(saved.wstring())), expected);
        // Tiles, alike styles grouped: as the CLI's --layout tiles --group.
        ::SendDlgItemMessageW(chart, CWin32ChartTool::kLayout, CB_SETCURSEL, 1, 0);
        ::SendMessageW(chart, WM_COMMAND, MAKEWPARAM(CWin32ChartTool::kLayout, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(chart, CWin32ChartTool::kLayout)));
        ::CheckDlgButton(chart, CWin32ChartTool::kGroup, BST_CHECKED);
        // The box is checked first, and the click then delivers the command the chart tool acts
        // on.
        Click(chart, CWin32ChartTool::kGroup);
        ui.FileNameAnswers().Queue(win32::U16String(saved.wstring()));
        Click(chart, CWin32ChartTool::kSave);
        EXPECT_EQ(FileBytes(win32::U16String(saved.wstring())), tiled);
        // The table's own file, in other letters, is not saved over.
        const std::string table = FileBytes(win32::U16String(tableFile.wstring()));
        // Upper-casing the whole path still names the same file on the case-insensitive file
        // system, so the tool must see it as the table.
        std::wstring upper = tableFile.wstring();
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(::towupper(c));
        ui.FileNameAnswers().Queue(win32::U16String(upper));
        ::PostMessageW(chart, WM_COMMAND, MAKEWPARAM(CWin32ChartTool::kSave, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(chart, CWin32ChartTool::kSave)));
        // Posted, not sent: a sent command would not return until the refusal's message box was
        // answered.
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            box = FindDialog(thread, [&](HWND w) { return w != dialog && w != chart; });
            return box != nullptr;
        }));
        std::wstring refused;
        for (HWND child = ::GetWindow(box, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (ClassName(child) == L"Static" && !WindowText(child).empty())
                refused = WindowText(child);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(box); }));
        EXPECT_EQ(refused, L"The chart is not saved over the table it shows.");
        EXPECT_EQ(FileBytes(win32::U16String(tableFile.wstring())), table);

        // Esc from wherever the focus is closes the chart.
        PostKey(FocusOf(thread), VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(chart); }));
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// Print… on a printer that prints into a file: every page, on the chart's paper.
TEST(Win32Chart, PrintsEveryPageOnTheChartsPaper) {
    const std::wstring printer = FilePrinter();
    if (printer.empty())
        GTEST_SKIP() << "no printer here prints into a file";
    CTempFolder folder;
    const std::filesystem::path tableFile =
        folder.Write(L"office.ctb", sample::MakeFile(sample::ColorDependentText(255)));
    const std::wstring printed = (folder.Path() / L"chart.out").wstring();
    CPlotStyleTable table;
    ASSERT_EQ(plotstyle::LoadPlotStyleFile(tableFile, table), plotstyle::LoadOutcome::Loaded);
    // Page count of the same layout on A4, the chart's paper.
    const std::size_t pages =
        chart::CChartLayout(table, "office.ctb", chart::Paper::A4).PageCount();
    ASSERT_GT(pages, 1u);

    CTestUi ui;
    RunProgram(ui, [&](HWND dialog, DWORD thread) {
        ui.FileNameAnswers().Queue(win32::U16String(tableFile.wstring()));
        Click(dialog, IDC_BUTTON_BROWSE);
        OpenChart(dialog);
        const HWND chart = WaitForChart(thread, L"office.ctb");
        ASSERT_NE(chart, nullptr);
        // The chart tool has its own queue of print answers.
        ui.ChartTool().QueuePrintAnswer(CWin32PrintTool::PrinterChoice{printer, printed});
        ::PostMessageW(chart, WM_COMMAND, MAKEWPARAM(CWin32ChartTool::kPrint, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] {
            return std::filesystem::exists(printed) && std::filesystem::file_size(printed) > 0;
        }));
        ::SendMessageW(chart, WM_NULL, 0, 0);
        // Printed without a word: the paper fits.
        EXPECT_EQ(FindDialog(thread, [&](HWND w) { return w != dialog && w != chart; }), nullptr);
        ::PostMessageW(chart, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(chart); }));
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const std::string bytes = FileBytes(win32::U16String(printed));
    // At 300 dpi, 210 mm is 2480 pixels and 297 mm is 3508: 210 / 25.4 × 300 = 2480.3.
    if (bytes.starts_with("%!PS")) {
        EXPECT_EQ(Count(bytes, "%%Page: "), pages);
        // Everything is clipped to the page, 210 × 297 mm at the driver's 300 dpi: true size,
        // whatever the printer's margins.
        EXPECT_GE(Count(bytes, " 2480 3508 rectclip"), pages);
        // Every rectclip is that full-page one.
        EXPECT_EQ(Count(bytes, " 2480 3508 rectclip"), Count(bytes, " rectclip"));
    }
}
