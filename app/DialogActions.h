#pragma once

#include <string_view>

// The viewer's actions beyond the dialog's buttons: their command ids, texts and shortcuts,
// decided here once for every user interface layer. The Edit commands keep the values the
// framework gives them (Resource.h); the others take ids of their own below the system's range.
inline constexpr int ID_EDIT_FIND = 0xE124;
inline constexpr int ID_FILE_PRINT = 0xE107;
inline constexpr int ID_APP_ABOUT = 0xE140;
inline constexpr int ID_FILE_COMPARE = 0x8001;
inline constexpr int ID_VIEW_PEN_CHART = 0x8002;
inline constexpr int ID_FILE_EXPORT = 0x8003;
// The "Code page" submenu: Automatic, then one id for each supported page in list order.
inline constexpr int ID_CODEPAGE_AUTOMATIC = 0x8100;
inline constexpr int ID_CODEPAGE_FIRST = 0x8101;
inline constexpr int ID_CODEPAGE_LAST = 0x81FF;

namespace actions {

inline constexpr std::u16string_view kCopy = u"Copy";
inline constexpr std::u16string_view kSelectAll = u"Select all";
inline constexpr std::u16string_view kFind = u"Find\u2026";
inline constexpr std::u16string_view kCompareWith = u"Compare with\u2026";
inline constexpr std::u16string_view kPenChart = u"Pen chart\u2026";
inline constexpr std::u16string_view kPrint = u"Print\u2026";
inline constexpr std::u16string_view kExport = u"Export for spreadsheets\u2026";
inline constexpr std::u16string_view kCodePage = u"Code page";
inline constexpr std::u16string_view kAutomatic = u"Automatic";
inline constexpr std::u16string_view kAbout = u"About Dovadude";
// The button in the dialog's free corner that opens the same menu.
inline constexpr std::u16string_view kMenuButton = u"Actions";

} // namespace actions
