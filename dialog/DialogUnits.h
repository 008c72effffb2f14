#pragma once

#include <string_view>

#include "DialogTemplate.h"

// Dialog units to pixels, the way the system converts a dialog template: a horizontal unit is a
// quarter of the dialog font's average character width, a vertical unit an eighth of its height.
namespace ui {

struct DialogBaseUnits {
    int m_nCharWidth;  // average character width, pixels
    int m_nCharHeight; // character cell height, pixels
};

struct PixelRect {
    int x, y, cx, cy;
    bool operator==(const PixelRect&) const = default;
};

// The 52 letters whose width gives the average character width.
inline constexpr std::u16string_view kAverageWidthSample =
    u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The average character width from the width in pixels of kAverageWidthSample, rounded as the
// system rounds it.
int AverageCharWidth(int nSampleWidth);

// nNumber * nNumerator / nDenominator, rounded half away from zero (the system's MulDiv);
// -1 when nDenominator is 0.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

PixelRect DialogUnitsToPixels(const DialogRect& rect, const DialogBaseUnits& units);

// Where a control goes when the dialog's client area is nClientWidth x nClientHeight pixels: its
// template rectangle, moved or stretched by how much the area exceeds the template's size as its
// anchors say. The template's size is the smallest the dialog takes, so a smaller area changes
// nothing.
PixelRect ControlRectForClient(const ControlTemplate& control, const DialogTemplate& dialog,
                               const DialogBaseUnits& units, int nClientWidth, int nClientHeight);

// The pixel height of a font of nPointSize points at nDotsPerInch, as the system sizes a
// dialog's font.
int PointsToPixels(int nPointSize, int nDotsPerInch);

} // namespace ui
