/*
 * Turns template dialog units into pixels from a font's base units, and lays out a control for the
 * current client size. MulDiv rounds to the nearest integer, with halves going away from zero.
 * ControlRectForClient converts both the dialog's and the control's template rectangle, then moves
 * or stretches the control by the growth of the client area past the template size.
 */
#include "DialogUnits.h"

#include <cstdint>

namespace ui {

int AverageCharWidth(int nSampleWidth) {
    // Divides by 52 and rounds to the nearest whole. For example, a sample width of 338 gives 338
    // / 26 = 13, then (13 + 1) / 2 = 7, which matches 6.5 rounded.
    return (nSampleWidth / 26 + 1) / 2;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    // The 64-bit product cannot overflow for int inputs. For example, MulDiv(-7, 3, 2) gives a
    // product of -21 and a magnitude of 21 + 1 = 22, then 22 / 2 = 11, so the result is -11.
    const std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
    const std::int64_t half = (nDenominator < 0 ? -nDenominator : nDenominator) / 2;
    const bool negative = (product < 0) != (nDenominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t quotient = magnitude / (nDenominator < 0 ? -nDenominator : nDenominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

PixelRect DialogUnitsToPixels(const DialogRect& rect, const DialogBaseUnits& units) {
    // Horizontal values scale by a quarter of the character width and vertical values by an eighth
    // of its height. With a width of 6, x = 44 becomes 66.
    return {MulDiv(rect.x, units.m_nCharWidth, 4), MulDiv(rect.y, units.m_nCharHeight, 8),
            MulDiv(rect.cx, units.m_nCharWidth, 4), MulDiv(rect.cy, units.m_nCharHeight, 8)};
}

PixelRect ControlRectForClient(const ControlTemplate& control, const DialogTemplate& dialog,
                               const DialogBaseUnits& units, int nClientWidth, int nClientHeight) {
    const PixelRect client = DialogUnitsToPixels(dialog.m_rect, units);
    // A client area smaller than the template gives 0, so controls never shrink or move left or
    // up. For example, a template 741 px wide in an 841 px client gives dx 100, and Close moves
    // right by 100.
    const int dx = nClientWidth > client.cx ? nClientWidth - client.cx : 0;
    const int dy = nClientHeight > client.cy ? nClientHeight - client.cy : 0;
    PixelRect rect = DialogUnitsToPixels(control.m_rect, units);
    if (control.m_nAnchor & kFollowRight)
        rect.x += dx;
    if (control.m_nAnchor & kFollowBottom)
        rect.y += dy;
    if (control.m_nAnchor & kStretchWidth)
        rect.cx += dx;
    if (control.m_nAnchor & kStretchHeight)
        rect.cy += dy;
    return rect;
}

int PointsToPixels(int nPointSize, int nDotsPerInch) {
    // For example, 8 points at 96 dpi gives 768 / 72 = 10.67, which rounds to 11 pixels.
    return MulDiv(nPointSize, nDotsPerInch, 72);
}

} // namespace ui
