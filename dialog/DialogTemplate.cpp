/*
 * Defines the main window as a template of data: seven controls in creation and tab order, each
 * with its text, place and size in dialog units, style bits and anchors for resizing. The Close
 * and "Contact us" buttons keep to the bottom-right corner. Browse and Output follow the right
 * edge. The path field widens with the window, and the style list grows in both directions.
 */
#include "DialogTemplate.h"

#include <array>

#include "Resource.h"

namespace ui {

namespace {

// clang-format off
constexpr std::array<ControlTemplate, 7> kDovadudeControls{{
    {IDCANCEL,           "IDCANCEL",           ControlKind::PushButton, u"Close",      {435, 267,  50,  14}, kTabStop, kFollowRight | kFollowBottom},
    {IDC_STATIC,         "IDC_STATIC",         ControlKind::StaticText, u"CTB File:",  {  7,  10,  30,   8}, kLeftAligned | kGroup, 0},
    {IDC_EDIT_PATH,      "IDC_EDIT_PATH",      ControlKind::EditField,  u"",           { 44,   7, 312,  14}, kBorder | kTabStop | kReadOnly | kAutoHScroll, kStretchWidth},
    {IDC_BUTTON_BROWSE,  "IDC_BUTTON_BROWSE",  ControlKind::PushButton, u"Browse",     {371,   7,  50,  14}, kTabStop, kFollowRight},
    {IDC_BUTTON_OUTPUT,  "IDC_BUTTON_OUTPUT",  ControlKind::PushButton, u"Output",     {437,   7,  50,  14}, kTabStop, kFollowRight},
    {IDC_LIST_STYLES,    "IDC_LIST_STYLES",    ControlKind::ListView,   u"",           {  7,  34, 480, 215}, kBorder | kTabStop | kReportView, kStretchWidth | kStretchHeight},
    {IDC_BUTTON_CONTACT, "IDC_BUTTON_CONTACT", ControlKind::PushButton, u"Contact us", {346, 267,  66,  14}, kTabStop, kFollowRight | kFollowBottom},
}};
// clang-format on

} // namespace

// The client area is 494 by 288 dialog units, which is the size the anchors measure growth from.
// The style includes a sizing border, so the user can resize the window, but it has no minimize or
// maximize box.
const DialogTemplate DovadudeDialogTemplate{
    IDD_DOVADUDE_DIALOG,
    u"Dezeziri Dovadude 1.2",
    u"Microsoft Sans Serif",
    8,
    400,
    {0, 0, 494, 288},
    kPopup | kVisible | kCaption | kSystemMenu | kSizingBorder | kAppWindow,
    kDovadudeControls,
};

} // namespace ui
