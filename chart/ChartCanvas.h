#pragma once

#include <functional>
#include <string_view>

#include "ChartLayout.h"

namespace chart {

// What a back-end draws on, in the layout's millimetres. Every back-end is one of these, so
// that a test can see what each of them was given.
class CChartCanvas {
public:
    virtual ~CChartCanvas() = default;
    virtual void BeginPage(PaperSize size) = 0;
    virtual void Fill(const FilledRect& rect) = 0;
    virtual void Frame(const FramedRect& rect) = 0;
    virtual void Stroke(const Polyline& line) = 0;
    virtual void Fill(const FilledPolygon& polygon) = 0;
    virtual void Write(const Text& text) = 0;
    virtual void EndPage() = 0;
};

// Draws one page: its frame, then its rows in order; `observer`, when given, sees every call too.
void DrawChartPage(const ChartPage& page, CChartCanvas& canvas, CChartCanvas* observer = nullptr);

// Where an output's bytes go; false when they could not be written.
using ByteSink = std::function<bool(std::string_view bytes)>;

enum class ChartFormat { Pdf, Png, Svg };

// Whether this build writes `format`, and the list of the formats it writes ("PDF, PNG, SVG").
bool ChartFormatBuiltIn(ChartFormat format);
std::string_view BuiltInChartFormats();

// One page of the chart as an SVG document. `observer`, when given, is shown every call too.
bool WriteSvgPage(const CChartLayout& layout, std::size_t index, const ByteSink& sink,
                  CChartCanvas* observer = nullptr);
// The whole chart as one PDF document, written page by page (builds with cairo only).
bool WritePdfChart(const CChartLayout& layout, const ByteSink& sink,
                   CChartCanvas* observer = nullptr);
// One page of the chart as a PNG image at `dpi` (builds with cairo only).
bool WritePngPage(const CChartLayout& layout, std::size_t index, double dpi, const ByteSink& sink,
                  CChartCanvas* observer = nullptr);

// The resolutions a PNG may ask for: a page at the highest stays well within memory.
inline constexpr double kMinDpi = 20;
inline constexpr double kMaxDpi = 600;

} // namespace chart
