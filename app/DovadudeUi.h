#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DialogTemplate.h"
#include "PlotStyleTable.h"

// The user interface layer under the dialog's logic: what the program needs of a window system,
// shaped after what the logic relies on. Each platform implements it once (app/<platform>/); the
// dialog's logic (CDovadudeDlg, CDovadudeApp) is written against these interfaces only.
//
// Everything here runs on the one GUI thread. Modal steps (file dialogs, message boxes, the
// dialog's own run) run nested event loops on it.
namespace ui {

// The application icon as the layer loaded it; shared, never destroyed by its user.
struct IconHandle {
    const void* m_pIcon = nullptr;
};

// Extended styles of a report list.
enum ListExtendedStyle : unsigned {
    kFullRowSelect = 1u << 0,
    kGridLines = 1u << 1,
};

// How a list's title shows the order of its rows.
enum class SortIndicator {
    None,
    Ascending,
    Descending,
};

// The most memory a list may take for each row it shows, beside the table: the dialog leaves this
// much of the load's memory budget free for every style, so that a table that loads can be shown.
inline constexpr std::size_t kListBytesPerRow = 32;

// A report-view list over a table: columns with titles, and rows that are styles of the table in
// the order given. The list keeps no texts of its own: a cell's text and colour square are made
// when it is drawn (ListCells.h). Positions count from 0.
class IListControl {
public:
    virtual ~IListControl() = default;

    // Replaces the extended styles by exactly the given ListExtendedStyle bits.
    virtual void SetExtendedStyle(unsigned nStyles) = 0;
    // Inserts a column before nCol (appends when nCol is the column count).
    virtual void InsertColumn(int nCol, std::u16string_view title, bool bCentered,
                              int nWidthPixels) = 0;
    // The number of columns, as the list's header counts them.
    virtual int GetColumnCount() const = 0;
    virtual std::u16string GetColumnTitle(int nCol) const = 0;
    virtual int GetColumnWidth(int nCol) const = 0;
    virtual void SetColumnWidth(int nCol, int nWidthPixels) = 0;
    // The width in pixels a column needs to show this text whole in a cell (after a colour
    // square, with bSwatch), or as its title (beside the sort indicator, with bSortIndicator).
    virtual int NeededCellWidth(std::u16string_view text, bool bSwatch) const = 0;
    virtual int NeededTitleWidth(std::u16string_view title, bool bSortIndicator) const = 0;

    // Shows the styles of `table` at the positions `rows`, in that order, and selects nothing.
    // Both stay unchanged and alive until the next SetRows or DeleteAllItems. Throws
    // std::bad_alloc when the list has no memory for its rows; it is then empty and usable.
    virtual void SetRows(const CPlotStyleTable& table, std::span<const std::size_t> rows) = 0;
    virtual int GetItemCount() const = 0;
    virtual void DeleteAllItems() = 0;

    // The positions of the selected rows, in list order.
    virtual std::vector<int> GetSelectedItems() const = 0;
    // Whether any row is selected, without listing them: asked whenever a menu opens.
    virtual bool HasSelectedItems() const = 0;
    virtual void SelectAllItems() = 0;

    // Shows in a title which way the rows are sorted by that column; None on every title: the
    // file's order.
    virtual void SetSortIndicator(int nCol, SortIndicator order) { (void)nCol, (void)order; }

    // Stops repainting the list until ResumeDrawing; the list then repaints once. Changes in
    // between are free to be gathered and applied in one go.
    virtual void SuspendDrawing() = 0;
    virtual void ResumeDrawing() = 0;
};

// One entry of the viewer's action menu, as the dialog's logic decides it: the layer shows it
// (with its text as accessible name) and hands m_nId to OnCommand when it is chosen.
struct MenuItem {
    int m_nId = 0;                     // 0 with no text: a separator
    std::u16string m_strText;          // what the user sees and a screen reader reads
    std::u16string_view m_strShortcut; // e.g. "Ctrl+C"; empty: none
    bool m_bEnabled = true;
    bool m_bChecked = false;         // the chosen one of a group (a code page)
    std::vector<MenuItem> m_submenu; // not empty: the item opens this submenu
};

class IDialogWindow;

// What the running dialog tells its logic, in the manner of window messages.
class IDialogEvents {
public:
    virtual ~IDialogEvents() = default;

    // The window and all its controls exist and are not shown yet. Returning true puts the
    // keyboard focus on the first control that is a tab stop.
    virtual bool OnInitDialog(IDialogWindow& window) = 0;
    // A command: a push button was pressed (its id), or the dialog manager sent IDOK (Enter with
    // the focus anywhere but on a push button) or IDCANCEL (Esc, the close box, the system menu).
    virtual void OnCommand(int nId) = 0;
    // The window is on screen for the first time and its modal run has begun.
    virtual void OnShown() {}
    // Files were dropped on the window: their full paths, in the order the system gave them.
    virtual void OnDropFiles(const std::vector<std::u16string>& paths) { (void)paths; }
    // The action menu as it stands now; the layer asks each time it shows the menu or a
    // shortcut is pressed, and sends only enabled items on.
    virtual std::vector<MenuItem> GetActions() const { return {}; }
    // The title of column nCol of the list nListId was clicked.
    virtual void OnColumnClick(int nListId, int nCol) { (void)nListId, (void)nCol; }
    // The text of the find field changed (the field is shown by ShowFindField).
    virtual void OnFindTextChanged(std::u16string_view text) { (void)text; }
};

// A dialog window built from a DialogTemplate, valid from OnInitDialog until the run has ended.
class IDialogWindow {
public:
    virtual ~IDialogWindow() = default;

    // The list control with this id. Valid as long as the window.
    virtual IListControl& GetListControl(int nId) = 0;
    // Replaces the text of the control with this id (an edit field: from its first character).
    virtual void SetControlText(int nId, std::u16string_view text) = 0;
    virtual std::u16string GetControlText(int nId) const = 0;
    virtual void SetIcon(IconHandle icon, bool bBigIcon) = 0;
    // The name that assistive technology reads for the control with this id.
    virtual void SetAccessibleName(int nId, std::u16string_view name) = 0;
    // The line below the list that says what it shows.
    virtual void SetStatusText(std::u16string_view text) { (void)text; }
    // Shows the find field above the list with the focus in it, or hides and empties it.
    virtual void ShowFindField(bool bShow) { (void)bShow; }
    // Ends the modal run; DoModal then returns nResult.
    virtual void EndDialog(int nResult) = 0;
};

enum class MessageIcon {
    Warning,     // the exclamation mark
    Stop,        // the stop sign
    Information, // the "i" of a notice
};

// One entry of a file dialog's type list, as the user sees it and the file names it shows.
struct FileFilter {
    std::u16string_view m_strShown;   // e.g. "Plot Style Table Files (*.ctb;*.stb)"
    std::u16string_view m_strPattern; // patterns separated by ';', e.g. "*.ctb;*.stb"
};

struct FileDialogRequest {
    bool m_bOpen;                              // true: open a file; false: save one
    std::u16string_view m_strDefaultExtension; // handed to the dialog as it is, e.g. "*.csv"
    std::span<const FileFilter> m_filters;     // shown first to last, the first one chosen
    bool m_bHideReadOnly;                      // no "open as read-only" check box
    bool m_bFileMustExist;                  // false: a typed name of a missing file is accepted too
    bool m_bOverwritePrompt;                // ask before an existing file is chosen for saving
    std::u16string_view m_strFileName = {}; // the name proposed in the dialog; empty: none
};

// What the user chose in a file dialog: the file, and which of the request's filters was the
// chosen type when the dialog closed (0 where it offers none to choose).
struct ChosenFile {
    std::u16string m_strPath;
    std::size_t m_nFilter = 0;
};

class IViewerTool;

class IUiLayer {
public:
    virtual ~IUiLayer() = default;

    // Start-up steps that some platforms must take before any dialog exists; no-ops elsewhere.
    // Registers the window classes of the common controls, the list view among them.
    virtual void InitCommonControls() {}
    // Asks the system to start the program again after a crash, hang, update or reboot.
    virtual void RegisterApplicationRestart() {}

    // The name every message box carries as caption: the executable's name without extension.
    virtual void SetAppName(std::u16string_view name) = 0;
    virtual IconHandle LoadIconResource(int nResourceId) = 0;

    // Creates a window from the template without a parent, centred on the screen, calls
    // OnInitDialog, shows it and runs it modally until EndDialog; destroys it and returns the
    // EndDialog value.
    virtual int DoModal(const DialogTemplate& dialog, IDialogEvents& events) = 0;

    // A modal box with the text, the icon and one OK button, owned by `owner` when given,
    // captioned with the application's name. Returns when the user has closed it.
    virtual void ShowMessage(IDialogWindow* owner, std::u16string_view text, MessageIcon icon) = 0;

    // The system's open or save file dialog, modal to `owner`, with no initial file name. Returns
    // the full path of the chosen file and the type chosen for it, or nothing when the user
    // cancelled. A name typed without an extension gets the chosen type's, where the request
    // gives a default extension.
    virtual std::optional<ChosenFile> ChooseFile(IDialogWindow* owner,
                                                 const FileDialogRequest& request) = 0;
    // ChooseFile's path alone.
    std::optional<std::u16string> GetFileName(IDialogWindow* owner,
                                              const FileDialogRequest& request) {
        std::optional<ChosenFile> chosen = ChooseFile(owner, request);
        if (!chosen)
            return std::nullopt;
        return std::move(chosen->m_strPath);
    }

    // Hands a document or link to the desktop to be opened ("open" verb, normal window, no
    // owner). Whether anything could open it is not reported.
    virtual void ShellOpen(std::u16string_view target) = 0;

    // Puts the text on the clipboard for `owner`; lines end with '\n' and become what the system
    // expects.
    virtual void SetClipboardText(IDialogWindow& owner, std::u16string_view text) = 0;

    // The full path of a file named on the command line, relative to the current directory.
    virtual std::u16string FullPathName(std::u16string_view path) const = 0;

    // The file system's own name of a path as the file dialogs return it.
    virtual std::filesystem::path SystemPath(std::u16string_view path) const = 0;

    // What runs the action with this command id (ID_FILE_PRINT, ID_FILE_COMPARE,
    // ID_VIEW_PEN_CHART), owned by the layer; null where the layer has none.
    virtual IViewerTool* GetViewerTool(int nCommandId) {
        (void)nCommandId;
        return nullptr;
    }

    // A modal box with a fixed sentence and its detail (the file's name and why), like
    // ShowMessage; where the platform has no place for a detail it follows as a paragraph.
    virtual void ShowMessageWithDetail(IDialogWindow* owner, std::u16string_view text,
                                       std::u16string_view detail, MessageIcon icon) {
        if (detail.empty()) {
            ShowMessage(owner, text, icon);
            return;
        }
        std::u16string whole(text);
        whole.append(u"\n\n").append(detail);
        ShowMessage(owner, whole, icon);
    }

    // Remembered settings, kept where the platform keeps a user's settings: the value under the
    // key, or nothing when none is kept.
    virtual std::optional<std::u16string> ReadSetting(std::u16string_view key) const {
        (void)key;
        return std::nullopt;
    }
    virtual void WriteSetting(std::u16string_view key, std::u16string_view value) {
        (void)key, (void)value;
    }
};

} // namespace ui
