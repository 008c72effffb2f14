#pragma once

#include <string_view>

#include "DialogTemplate.h"

// Controls the viewer shows around the dialog template's own: the button that opens the action
// menu in the free bottom-left corner, the status line below the list, and the find field that
// takes the top of the list's place while it shows. Placed like the template's controls, in
// dialog units with anchors, by every user interface layer.
inline constexpr int IDC_BUTTON_ACTIONS = 1005;
inline constexpr int IDC_STATIC_STATUS = 1006;
inline constexpr int IDC_EDIT_FIND = 1007;

namespace ui {

inline constexpr ControlTemplate kActionsButton{
    IDC_BUTTON_ACTIONS, "IDC_BUTTON_ACTIONS", ControlKind::PushButton, u"Actions", {7, 267, 50, 14},
    kTabStop,           kFollowBottom};
inline constexpr ControlTemplate kStatusLine{
    IDC_STATIC_STATUS, "IDC_STATIC_STATUS", ControlKind::StaticText,      u"",
    {7, 252, 480, 9},  kLeftAligned,        kFollowBottom | kStretchWidth};
inline constexpr ControlTemplate kFindField{
    IDC_EDIT_FIND, "IDC_EDIT_FIND",  ControlKind::EditField,
    u"",           {7, 34, 480, 14}, kBorder | kTabStop | kAutoHScroll,
    kStretchWidth};
// How far the list's top moves down while the find field shows.
inline constexpr int kFindFieldRoom = 17;
// The accessible name of the view that keeps the list's Name column in place while the list
// scrolls sideways.
inline constexpr std::u16string_view kNameColumnAccessibleName = u"Plot style names";

} // namespace ui
