#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// A dialog described as data: what a resource script's DIALOGEX statement holds. Each UI layer
// builds its window from it; positions and sizes are in dialog units (see DialogUnits.h).
namespace ui {

enum class ControlKind {
    PushButton,
    StaticText,
    EditField,
    ListView, // report view with a header of column titles
};

// Control styles beyond "visible child window", which every control has.
enum ControlStyle : std::uint32_t {
    kTabStop = 1u << 0,     // reached with Tab; the template order is the tab order
    kGroup = 1u << 1,       // starts a group for arrow-key navigation
    kBorder = 1u << 2,      // thin border
    kReadOnly = 1u << 3,    // edit field: the user cannot change the text
    kAutoHScroll = 1u << 4, // edit field: scrolls horizontally as the text grows
    kLeftAligned = 1u << 5, // static text: left-aligned
    kReportView = 1u << 6,  // list view: rows and columns
};

// Window styles of the dialog itself.
enum DialogStyle : std::uint32_t {
    kPopup = 1u << 0,
    kVisible = 1u << 1,
    kCaption = 1u << 2,      // title bar
    kSystemMenu = 1u << 3,   // system menu with the close box
    kSizingBorder = 1u << 4, // the user can resize the window
    kMinimizeBox = 1u << 5,
    kMaximizeBox = 1u << 6,
    kAppWindow = 1u << 7, // its own taskbar entry
    kCentered = 1u << 8,  // the template asks for centring (the framework centres anyway)
};

// How a control follows the dialog's client area as it grows beyond the template's size. Without
// any bit, a control keeps its place at the top left.
enum ControlAnchor : std::uint32_t {
    kFollowRight = 1u << 0,   // keeps its distance from the right edge
    kFollowBottom = 1u << 1,  // keeps its distance from the bottom edge
    kStretchWidth = 1u << 2,  // its right side keeps its distance from the right edge
    kStretchHeight = 1u << 3, // its bottom keeps its distance from the bottom edge
};

struct DialogRect {
    int x, y, cx, cy; // dialog units
};

struct ControlTemplate {
    int m_nId;                  // -1 for a control without id
    std::string_view m_strName; // symbolic name of the id, e.g. "IDC_BUTTON_BROWSE"
    ControlKind m_kind;
    std::u16string_view m_strText;
    DialogRect m_rect;
    std::uint32_t m_nStyle;  // ControlStyle bits
    std::uint32_t m_nAnchor; // ControlAnchor bits
};

struct DialogTemplate {
    int m_nId;
    std::u16string_view m_strCaption;
    std::u16string_view m_strFontFace;
    int m_nFontPointSize;
    int m_nFontWeight;                           // 400: normal
    DialogRect m_rect;                           // x, y: position asked for; cx, cy: client area
    std::uint32_t m_nStyle;                      // DialogStyle bits
    std::span<const ControlTemplate> m_controls; // template order = creation and tab order
};

// Dialog 102, the main window.
extern const DialogTemplate DovadudeDialogTemplate;

} // namespace ui
