#pragma once

#include "ChartCanvas.h"

class QPainter;

// Draws the chart's shapes with a QPainter whose coordinates are the page's millimetres (the
// caller scales it to the device: the screen at a zoom, or a printer at true size).
class CQtChartCanvas : public chart::CChartCanvas {
public:
    explicit CQtChartCanvas(QPainter& painter);

    void BeginPage(chart::PaperSize size) override;
    void Fill(const chart::FilledRect& rect) override;
    void Frame(const chart::FramedRect& rect) override;
    void Stroke(const chart::Polyline& line) override;
    void Fill(const chart::FilledPolygon& polygon) override;
    void Write(const chart::Text& text) override;
    void EndPage() override;

private:
    QPainter& m_painter;
};
