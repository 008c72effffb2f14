/*
 * Turns one laid-out page into canvas calls: BeginPage, the page's frame shapes, each row's shapes
 * in row order, then EndPage. Each shape is dispatched through std::visit to the canvas method for
 * its kind. When an observer is given, the page is drawn once through a tee canvas that passes
 * each call to the main canvas and then to the observer, so both receive the same sequence.
 */
#include "ChartCanvas.h"

namespace chart {

namespace {

// Visitor for std::visit over Shape. Each alternative maps to one canvas method, so a Shape
// alternative with no overload here fails to compile.
struct ShapeDrawer {
    CChartCanvas& canvas;
    void operator()(const FilledRect& rect) const { canvas.Fill(rect); }
    void operator()(const FramedRect& rect) const { canvas.Frame(rect); }
    void operator()(const Polyline& line) const { canvas.Stroke(line); }
    void operator()(const FilledPolygon& polygon) const { canvas.Fill(polygon); }
    void operator()(const Text& text) const { canvas.Write(text); }
};

// Hands every call to two canvases.
class CTeeCanvas : public CChartCanvas {
public:
    CTeeCanvas(CChartCanvas& first, CChartCanvas& second) : m_first(first), m_second(second) {}
    void BeginPage(PaperSize size) override {
        Both([&](CChartCanvas& c) { c.BeginPage(size); });
    }
    void Fill(const FilledRect& rect) override {
        Both([&](CChartCanvas& c) { c.Fill(rect); });
    }
    void Frame(const FramedRect& rect) override {
        Both([&](CChartCanvas& c) { c.Frame(rect); });
    }
    void Stroke(const Polyline& line) override {
        Both([&](CChartCanvas& c) { c.Stroke(line); });
    }
    void Fill(const FilledPolygon& polygon) override {
        Both([&](CChartCanvas& c) { c.Fill(polygon); });
    }
    void Write(const Text& text) override {
        Both([&](CChartCanvas& c) { c.Write(text); });
    }
    void EndPage() override {
        Both([](CChartCanvas& c) { c.EndPage(); });
    }

private:
    // The main canvas is always called before the observer, for every forwarded method.
    template <typename Call> void Both(const Call& call) {
        call(m_first);
        call(m_second);
    }
    // Held by reference, so the tee must not outlive either canvas. DrawChartPage keeps it on its
    // own stack for a single page.
    CChartCanvas& m_first;
    CChartCanvas& m_second;
};

void DrawShapes(const std::vector<Shape>& shapes, CChartCanvas& canvas) {
    for (const Shape& shape : shapes)
        std::visit(ShapeDrawer{canvas}, shape);
}

} // namespace

void DrawChartPage(const ChartPage& page, CChartCanvas& canvas, CChartCanvas* observer) {
    if (observer) {
        // The recursive call has no observer, so it takes the plain path below with the tee as its
        // canvas.
        CTeeCanvas both(canvas, *observer);
        DrawChartPage(page, both);
        return;
    }
    canvas.BeginPage(page.m_size);
    DrawShapes(page.m_frame, canvas);
    for (const ChartRow& row : page.m_rows)
        DrawShapes(row.m_shapes, canvas);
    canvas.EndPage();
}

} // namespace chart
