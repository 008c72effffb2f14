/*
 * Saves a chart page layout to PDF, SVG or PNG, and checks a page size against the printer's
 * paper. The dialog offers only the formats this build writes, and ChartFormatOf turns the chosen
 * name back into one of them. SaveChartAs refuses the table's own file and then calls SaveChart.
 * SaveChart gives chart::WriteChartFiles two callbacks: one opens and fills each page file, the
 * other collects notes. A failure recorded by either path outranks the notes.
 */
#include "ChartSave.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>

#include <fmt/format.h>

#include "ChartFiles.h"
#include "TextFile.h"
#include "Utf8.h"

namespace ui {

namespace {

// Paper larger than the printer's by less than this still fits: sizes in inches and in
// millimetres round differently.
constexpr double kPaperTolerance = 0.5;

// Each side gets one decimal, and a trailing ".0" is dropped: 210.0 becomes "210" and 215.9 stays
// "215.9", giving "210 × 297 mm".
std::u16string Millimetres(chart::PaperSize size) {
    const auto number = [](double value) {
        std::string text = fmt::format("{:.1f}", value);
        if (text.ends_with(".0"))
            text.resize(text.size() - 2);
        return presentation::FromUtf8(text);
    };
    return number(size.width) + u" \u00d7 " + number(size.height) + u" mm";
}

// kFilters, kFormats and kExtensions are indexed alike. ChartFileFilters cuts a contiguous slice
// of kFilters, so PDF must stay first and PNG last.
constexpr std::array<FileFilter, 3> kFilters{{
    {u"PDF (*.pdf)", u"*.pdf"},
    {u"SVG, a file per page (*.svg)", u"*.svg"},
    {u"PNG, a file per page (*.png)", u"*.png"},
}};
constexpr std::array<chart::ChartFormat, 3> kFormats{
    chart::ChartFormat::Pdf, chart::ChartFormat::Svg, chart::ChartFormat::Png};
constexpr std::array<std::u16string_view, 3> kExtensions{u".pdf", u".svg", u".png"};

std::u16string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.u16string();
#else
    return presentation::FromUtf8(path.string());
#endif
}

// Folds ASCII capitals only, which is enough for the extensions compared against kExtensions.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The table's name without folders and extension ("chart" when nothing is left), with the
// extension of the first type the save dialog offers.
std::u16string ProposedName(std::u16string_view tablePath) {
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    std::u16string_view name = tablePath.substr(tablePath.find_last_of(u"/\\") + 1);
    const std::size_t dot = name.find_last_of(u'.');
    // "dot > 0" keeps a name whose only dot leads, such as ".ctb", whole. For example,
    // "C:\t\pens.ctb" gives "pens", and "pens.pdf" when PDF is built in.
    if (dot != std::u16string_view::npos && dot > 0)
        name = name.substr(0, dot);
    std::u16string proposed = name.empty() ? u"chart" : std::u16string(name);
    // The pattern "*.pdf" without its "*" gives the extension ".pdf".
    proposed += ChartFileFilters().front().m_strPattern.substr(1);
    return proposed;
}

} // namespace

std::span<const FileFilter> ChartFileFilters() {
    // The formats are listed in the order of kFilters; a build without PDF starts at SVG and
    // one without PNG ends before it.
    const std::size_t first = chart::ChartFormatBuiltIn(chart::ChartFormat::Pdf) ? 0 : 1;
    // For example, a build with PNG but without PDF gets first = 1 and last = 3, which offers SVG
    // and PNG.
    const std::size_t last = chart::ChartFormatBuiltIn(chart::ChartFormat::Png) ? 3 : 2;
    return std::span<const FileFilter>(kFilters).subspan(first, last - first);
}

chart::ChartFormat ChartFormatOf(std::u16string_view path) {
    const std::size_t dot = path.find_last_of(u'.');
    const std::size_t slash = path.find_last_of(u"/\\");
    // The dot must follow the last separator, so "out.v2/chart" has no extension and gets the
    // default format.
    if (dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash)) {
        std::u16string extension;
        // Lowercased, so "Chart.PNG" matches ".png".
        for (const char16_t c : path.substr(dot))
            extension += Lower(c);
        for (std::size_t n = 0; n < kFormats.size(); ++n)
            if (extension == kExtensions[n] && chart::ChartFormatBuiltIn(kFormats[n]))
                return kFormats[n];
    }
    return chart::ChartFormatBuiltIn(chart::ChartFormat::Pdf) ? chart::ChartFormat::Pdf
                                                              : chart::ChartFormat::Svg;
}

// m_strProposed is declared before m_request, so it is built before the request's m_strFileName
// reads it; swapping the members' order would read an unbuilt string.
CChartSaveDialog::CChartSaveDialog(std::u16string_view tablePath)
    : m_strProposed(ProposedName(tablePath)), m_request{
                                                  .m_bOpen = false,
                                                  .m_strDefaultExtension =
                                                      ChartFileFilters().front().m_strPattern,
                                                  .m_filters = ChartFileFilters(),
                                                  .m_bHideReadOnly = true,
                                                  .m_bFileMustExist = false,
                                                  .m_bOverwritePrompt = true,
                                                  .m_strFileName = m_strProposed,
                                              } {}

ChartSaved SaveChartAs(const IUiLayer& ui, const chart::CChartLayout& layout,
                       std::u16string_view chosen, std::u16string_view tablePath) {
    const std::filesystem::path target = ui.SystemPath(chosen);
    std::error_code error;
    // The error_code overload returns false when a path does not exist, so a new file never counts
    // as the table.
    if (std::filesystem::equivalent(target, ui.SystemPath(tablePath), error))
        return {u"The chart is not saved over the table it shows.", MessageIcon::Warning};
    return SaveChart(layout, ChartFormatOf(chosen), target, chosen);
}

ChartSaved SaveChart(const chart::CChartLayout& layout, chart::ChartFormat format,
                     const std::filesystem::path& target, std::u16string_view shown) {
    // The first failure is told; notes (pages an earlier chart left) after a success.
    std::u16string failure;
    std::u16string notes;
    // A page's file beside the chosen one is named as the user would see it.
    const auto shownName = [&](const std::filesystem::path& file) {
        // The chosen file is shown as the user typed it, and other page files by their system
        // path.
        return file == target ? std::u16string(shown) : PathText(file);
    };
    const chart::ChartFileWriter files{
        [&](const std::filesystem::path& file,
            const std::function<bool(const chart::ByteSink&)>& produce) {
            CTextFile out;
            // A non-zero return reports this file's failure to the writer, and `failure` holds the
            // text to show.
            const FileErrorCause cause = out.OpenReplacing(shownName(file), file);
            if (cause != FileErrorCause::None) {
                failure = FileErrorText(cause, shownName(file));
                return 1;
            }
            bool written = false;
            // Running out of memory while producing the bytes counts as a file not written.
            try {
                written =
                    produce([&out](std::string_view bytes) { return out.WriteString(bytes); });
            } catch (const std::bad_alloc&) {
                written = false;
            }
            // Close is checked too, because bytes still buffered can fail to reach the disk; both
            // cases are reported as a full disk.
            if (!written || !out.Close()) {
                failure = FileErrorText(FileErrorCause::DiskFull, shownName(file));
                return 1;
            }
            return 0;
        },
        [&](const std::filesystem::path& file, std::string_view message) {
            notes += shownName(file) + u": " + presentation::FromUtf8(message) + u"\n";
        }};
    try {
        chart::WriteChartFiles(layout, format, chart::kDefaultDpi, target, files);
    } catch (const std::bad_alloc&) {
        // A more specific text already set by the file callback is kept over this generic one.
        if (failure.empty())
            failure = FileErrorText(FileErrorCause::DiskFull, shown);
    }
    if (!failure.empty())
        return {failure, MessageIcon::Stop};
    // A message box ends its text itself.
    while (!notes.empty() && notes.back() == u'\n')
        notes.pop_back();
    // Empty notes mean there is nothing to tell.
    return {notes, MessageIcon::Information};
}

std::u16string PaperMismatchText(chart::PaperSize page, chart::PaperSize paper) {
    // Each side is compared on its own, with the tolerance. For example, a 297 mm side fits on
    // 296.8 mm paper (297 ≤ 297.3), but a 298 mm side does not.
    if (page.width <= paper.width + kPaperTolerance &&
        page.height <= paper.height + kPaperTolerance)
        return {};
    return u"The chart's pages are " + Millimetres(page) + u", larger than the printer's paper (" +
           Millimetres(paper) +
           u"). Printed at their true size, their edges would be cut off. Choose a smaller paper "
           u"size for the chart, or a larger paper for the printer.";
}

} // namespace ui
