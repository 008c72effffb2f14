#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "ChartCanvas.h"

namespace chart {

// The resolution of a PNG page when nobody asks for another.
inline constexpr double kDefaultDpi = 150;

// How a chart's files are written, supplied by the program that saves them.
struct ChartFileWriter {
    // Writes what the producer makes into the file, replacing it only once all of it is there;
    // 0, or 1 after telling the user why not.
    std::function<int(const std::filesystem::path& target,
                      const std::function<bool(const ByteSink&)>& produce)>
        write;
    // A remark about a file that is not a failure.
    std::function<void(const std::filesystem::path& file, std::string_view message)> note;
};

// NAME.png -> NAME-3.png: the file of one page of several.
std::filesystem::path ChartPageFile(const std::filesystem::path& output, std::size_t page);

// Writes the chart as laid out to `output` in `format`: one PDF, or one PNG (at `dpi`) or SVG
// file per page, named as ChartPageFile does when there are several. Returns 0; 1 when a file
// could not be written; 2 when the pages cannot go where they were sent (beside a device).
int WriteChartFiles(const CChartLayout& layout, ChartFormat format, double dpi,
                    const std::filesystem::path& output, const ChartFileWriter& files);

} // namespace chart
