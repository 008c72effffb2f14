#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include <commctrl.h>

// Drives the program's dialog from a second thread, the way a user and the dialog manager
// would: commands and keys are posted or sent to the windows of the thread that runs the dialog.
namespace win32_test {

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The visible dialog-class windows of a thread.
inline std::vector<HWND> ThreadDialogs(DWORD thread) {
    std::vector<HWND> dialogs;
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM list) {
            if (::IsWindowVisible(window) && ClassName(window) == L"#32770")
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

inline HWND FindDialog(DWORD thread, const std::function<bool(HWND)>& match) {
    for (HWND window : ThreadDialogs(thread))
        if (match(window))
            return window;
    return nullptr;
}

inline HWND FocusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

inline void PostKey(HWND target, UINT key) {
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// BN_CLICKED from a button, handled before this returns. For a command that shows no modal box.
inline void Click(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

struct MessageBoxSeen {
    std::wstring m_strCaption;
    std::wstring m_strText;
    bool operator==(const MessageBoxSeen&) const = default;
};

// BN_CLICKED from a button whose command shows a message box: reads the box, presses its OK and
// returns once the command has finished. Nothing when no box came.
inline std::optional<MessageBoxSeen> ClickAndAnswerMessage(HWND dialog, int id) {
    const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    HWND box = nullptr;
    if (!WaitFor([&] {
            box = FindDialog(thread, [&](HWND w) { return w != dialog; });
            return box != nullptr;
        }))
        return std::nullopt;
    MessageBoxSeen seen{WindowText(box), {}};
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (ClassName(child) == L"Static" && !WindowText(child).empty())
            seen.m_strText = WindowText(child);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !::IsWindow(box); });
    // The box is gone and the command runs on to its end; a sent message is taken only once the
    // dialog's own loop asks for messages again.
    ::SendMessageW(dialog, WM_NULL, 0, 0);
    return seen;
}

inline std::wstring ListCell(HWND list, int row, int column) {
    wchar_t text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
    return text;
}

inline std::vector<std::vector<std::wstring>> ListRows(HWND list) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::wstring>> cells(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            cells[static_cast<std::size_t>(row)].push_back(ListCell(list, row, column));
    return cells;
}

} // namespace win32_test
