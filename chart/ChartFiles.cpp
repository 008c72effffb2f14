/*
 * Saves a laid-out chart as files through a writer the caller supplies. A PDF is one document at
 * the named output. PNG and SVG get one file per page, named NAME-N.ext when there are several
 * pages. The first non-zero result from the writer stops the loop and is returned unchanged.
 * Remarks that are not failures go through the writer's note callback.
 */
#include "ChartFiles.h"

#include <system_error>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace chart {

// Example: output charts/pens.png with page 3 gives charts/pens-3.png. A stem with extra dots
// keeps them, since only the last extension is split off.
fs::path ChartPageFile(const fs::path& output, std::size_t page) {
    fs::path name = output.stem();
    name += fmt::format("-{}", page);
    name += output.extension();
    return output.parent_path() / name;
}

int WriteChartFiles(const CChartLayout& layout, ChartFormat format, double dpi,
                    const fs::path& output, const ChartFileWriter& files) {
    if (format == ChartFormat::Pdf)
        return files.write(output,
                           [&](const ByteSink& sink) { return WritePdfChart(layout, sink); });
    const std::size_t pages = layout.PageCount();
    // Pages beside a device or a pipe would be files nobody asked for.
    std::error_code error;
    // The error_code overload keeps a missing or unreachable path from throwing. Such a path
    // counts as not existing, and the pages are written.
    const fs::file_status status = fs::status(output, error);
    if (pages > 1 && fs::exists(status) && !fs::is_regular_file(status)) {
        files.note(output, fmt::format("a chart of {} pages is written to files of its own "
                                       "(OUT-1, OUT-2, ...); name a regular file",
                                       pages));
        return 2;
    }
    for (std::size_t page = 0; page < pages; ++page) {
        const int written = files.write(
            pages == 1 ? output : ChartPageFile(output, page + 1), [&](const ByteSink& sink) {
                return format == ChartFormat::Png ? WritePngPage(layout, page, dpi, sink)
                                                  : WriteSvgPage(layout, page, sink);
            });
        if (written != 0)
            return written;
    }
    // Pages an earlier, longer chart left are not this run's to remove.
    const fs::path next = ChartPageFile(output, pages == 1 ? 1 : pages + 1);
    if (fs::exists(next, error))
        files.note(next, fmt::format("left from an earlier chart and not removed (this chart "
                                     "has {} page{})",
                                     pages, pages == 1 ? "" : "s"));
    return 0;
}

} // namespace chart
