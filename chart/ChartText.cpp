/*
 * Turns names from a table into text that can be drawn, and measures, cuts and wraps that text for
 * the chart. DisplayText decodes UTF-16 or UTF-8, maps every character that cannot be shown to
 * U+FFFD, and writes the result as UTF-8. TextWidth adds up fixed advance widths in thousandths of
 * an em and scales them by the font size. FitText and WrapText use TextWidth, together with
 * FittingBytes, to cut only at whole characters, and they add an ellipsis wherever text is
 * dropped.
 */
#include <array>

#include "ChartLayout.h"
#include "ShownCharacter.h"
#include "Utf8Append.h"

namespace chart {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A name may hold anything its file held: a line break would break the row, a direction override
// would show it reversed, and what XML or a font cannot take would vanish, so these all become
// one visible mark.
char32_t Displayable(char32_t c) {
    const bool control = IsControlOrDirection(c);
    const bool surrogate = c >= 0xD800 && c < 0xE000;
    // Masking with 0xFFFE finds U+xxFFFE and U+xxFFFF in every plane. For example, 0x1FFFF &
    // 0xFFFE gives 0xFFFE.
    const bool nonCharacter = (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c < 0xFDF0);
    return control || surrogate || nonCharacter || c > 0x10FFFF ? kReplacement : c;
}

// Decodes one character at `pos`, advancing it; malformed bytes give U+FFFD one byte at a time.
char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would start
    // values past 0x10FFFF, so all of them fall to the else branch.
    if (lead >= 0xC2 && lead < 0xE0)
        extra = 1, c = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead < 0xF0)
        extra = 2, c = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead < 0xF5)
        extra = 3, c = lead & 0x07, least = 0x10000;
    else
        return kReplacement;
    // A sequence cut short by the end of the text has only its lead byte consumed, so each byte
    // that follows it is decoded on its own.
    if (text.size() - pos < static_cast<std::size_t>(extra))
        return kReplacement;
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        // Returning here leaves `pos` just past the lead byte, so the next call starts at this
        // byte.
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = c << 6 | (next & 0x3F);
    }
    // `least` rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. It also rejects
    // surrogates written in three bytes: ED A0 80 decodes to 0xD800.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return kReplacement;
    // `pos` moves past the continuation bytes only once the whole sequence has proved valid.
    pos += static_cast<std::size_t>(extra);
    return c;
}

// Advance widths of DejaVu Sans, book and bold, for U+0020 to U+007E, in thousandths of an em.
// clang-format off
constexpr std::array<std::uint16_t, 95> kBookWidths = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
// Both tables are indexed by c - 0x20, so entry 0 is the space and entry 94 is '~'.
constexpr std::array<std::uint16_t, 95> kBoldWidths = {
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365,
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580,
    1000, 774, 762, 734, 830, 683, 683, 821, 837, 372, 372, 775, 637, 995, 837, 850,
    733, 850, 770, 720, 682, 812, 774, 1103, 771, 724, 725, 457, 365, 457, 838, 500,
    500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665, 343, 1042, 712, 687,
    716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838};
// clang-format on

bool Wide(char32_t c) {
    // Characters in these ranges count as a full em. The last range takes in everything from
    // U+1F000 upward.
    return (c >= 0x1100 && c < 0x1160) || (c >= 0x2E80 && c < 0xA4D0) ||
           (c >= 0xAC00 && c < 0xD7A4) || (c >= 0xF900 && c < 0xFB00) ||
           (c >= 0xFE30 && c < 0xFE50) || (c >= 0xFF00 && c < 0xFF61) ||
           (c >= 0xFFE0 && c < 0xFFE7) || c >= 0x1F000;
}

// Thousandths of an em. Characters outside ASCII are guessed generously, since another font
// (or a box) may draw them.
int CharWidth(char32_t c, bool bold) {
    if (c >= 0x20 && c < 0x7F)
        return (bold ? kBoldWidths : kBookWidths)[c - 0x20];
    // Outside ASCII, a wide character counts 1000 and every other character counts 800.
    return Wide(c) ? 1000 : 800;
}

constexpr std::string_view kEllipsis = "\u2026";

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// How many bytes of `text` fit `width` (whole characters).
std::size_t FittingBytes(std::string_view text, double width, double size, bool bold) {
    // This converts `width` into thousandths of an em at `size`. Width 10 at size 2.5 gives 4000:
    // six '0's in book weight (3816) fit, and a seventh (4452) does not.
    const double limit = width / size * 1000;
    double used = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        // `next` advances on a copy, so `pos` stays at the start of the character that overflows.
        // If the first character alone is too wide, the result is 0.
        used += CharWidth(NextUtf8(text, next), bold);
        if (used > limit)
            break;
        pos = next;
    }
    return pos;
}

} // namespace

std::string DisplayText(std::u16string_view text) {
    std::string out;
    // One byte per code unit is only a first guess; the string grows as needed.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate joins a following low one. For example, D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. A lone surrogate passes on unchanged, and Displayable turns it
        // into U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        AppendUtf8(out, Displayable(c));
    }
    return out;
}

std::string DisplayText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
        AppendUtf8(out, Displayable(NextUtf8(utf8, pos)));
    return out;
}

double TextWidth(std::string_view text, double size, bool bold) {
    double width = 0;
    for (std::size_t pos = 0; pos < text.size();)
        width += CharWidth(NextUtf8(text, pos), bold);
    // The result is in the units of `size`. For "AB" in book weight at size 3: (684 + 686) * 3 /
    // 1000 = 4.11.
    return width * size / 1000;
}

std::string FitText(std::string_view text, double width, double size, bool bold) {
    if (TextWidth(text, size, bold) <= width)
        return std::string(text);
    // If the ellipsis alone is wider than `width`, `kept` is 0, and the result is the ellipsis by
    // itself.
    const double room = width - TextWidth(kEllipsis, size, bold);
    const std::size_t kept = room > 0 ? FittingBytes(text, room, size, bold) : 0;
    // Trailing spaces are trimmed so that the ellipsis follows the last visible character.
    return std::string(TrimRight(text.substr(0, kept))).append(kEllipsis);
}

std::vector<std::string> WrapText(std::string_view text, double width, double size, bool bold,
                                  std::size_t maxLines) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < maxLines) {
        // The last allowed line, or a rest that fits whole, goes through FitText, which cuts any
        // overflow with an ellipsis. With maxLines 0 the loop never runs and the result is empty.
        if (lines.size() + 1 == maxLines || TextWidth(text, size, bold) <= width) {
            lines.push_back(FitText(text, width, size, bold));
            break;
        }
        std::size_t cut = FittingBytes(text, width, size, bold);
        // Taking cut + 1 bytes lets a space just after the fitting part count as a break. A space
        // at 0 is not used, since it would give an empty line.
        const std::size_t space = text.substr(0, cut + 1).rfind(' ');
        if (space != std::string_view::npos && space > 0)
            cut = space;
        else if (cut == 0)
            NextUtf8(text, cut); // at least one character per line
        lines.emplace_back(TrimRight(text.substr(0, cut)));
        text.remove_prefix(cut);
        // Spaces at the break are dropped so that the next line starts with its first word.
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
    return lines;
}

} // namespace chart
