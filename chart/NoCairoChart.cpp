/*
 * Without cairo, SVG is the only built-in chart format: the PDF and PNG writers write nothing and
 * return false.
 */
#include "ChartCanvas.h"

// Builds without cairo write SVG only.
namespace chart {

bool ChartFormatBuiltIn(ChartFormat format) {
    return format == ChartFormat::Svg;
}

std::string_view BuiltInChartFormats() {
    return "SVG";
}

bool WritePdfChart(const CChartLayout&, const ByteSink&, CChartCanvas*) {
    return false;
}

bool WritePngPage(const CChartLayout&, std::size_t, double, const ByteSink&, CChartCanvas*) {
    return false;
}

} // namespace chart
