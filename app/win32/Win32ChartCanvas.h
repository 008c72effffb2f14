#pragma once

#include <map>
#include <utility>
#include <windows.h>

#include "ChartCanvas.h"

// Draws the chart's shapes with GDI, on the screen or on a printer: the page's corner at
// (`left`, `top`) in device units and `scaleX` × `scaleY` device units to the millimetre. A
// world transform does the scaling, so that lines and texts keep fractions of a device unit.
class CGdiChartCanvas : public chart::CChartCanvas {
public:
    CGdiChartCanvas(HDC dc, double left, double top, double scaleX, double scaleY);
    ~CGdiChartCanvas() override;
    CGdiChartCanvas(const CGdiChartCanvas&) = delete;
    CGdiChartCanvas& operator=(const CGdiChartCanvas&) = delete;

    void BeginPage(chart::PaperSize size) override;
    void Fill(const chart::FilledRect& rect) override;
    void Frame(const chart::FramedRect& rect) override;
    void Stroke(const chart::Polyline& line) override;
    void Fill(const chart::FilledPolygon& polygon) override;
    void Write(const chart::Text& text) override;
    void EndPage() override;

private:
    HFONT Font(double size, bool bold);

    HDC m_hDC;
    double m_dLeft, m_dTop, m_dScaleX, m_dScaleY;
    int m_nSaved = 0;
    std::map<std::pair<long, bool>, HFONT> m_fonts; // by height in drawing units, and weight
};
