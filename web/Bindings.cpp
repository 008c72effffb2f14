// The WebAssembly module's interface to the page's worker (site/worker.js), through embind. Bytes
// travel through memory that the worker allocates with malloc; the results stay alive here until
// the next call, and the worker copies them out at once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <span>
#include <string>
#include <vector>
#include <zlib.h>

#include "AnsiCodePages.h"
#include "DialogTemplate.h"
#include "MailLink.h"
#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "StyleFields.h"
#include "TableDiff.h"
#include "Utf8Append.h"
#include "WebCore.h"

using emscripten::val;

namespace {

web::CListTable g_list; // the table the list shows
web::LoadedRows g_rows;
std::string g_csv;
web::CChartPages g_chart; // the Chart view's table, kept until chartClose
std::string g_chartPage;

// The fixed texts as JavaScript strings (embind takes std::string as UTF-8).
val Text(std::u16string_view text) {
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        AppendUtf8(utf8, code);
    }
    return val(utf8);
}

// The dialog's texts, the columns and the mail link: everything fixed that the page shows.
val Describe() {
    val dialog = val::object();
    dialog.set("caption", Text(ui::DovadudeDialogTemplate.m_strCaption));
    val controls = val::object();
    for (const ui::ControlTemplate& control : ui::DovadudeDialogTemplate.m_controls)
        controls.set(std::string(control.m_strName), Text(control.m_strText));
    dialog.set("controls", controls);
    val columns = val::array();
    for (const CStyleColumn& column : StyleColumns) {
        val entry = val::object();
        entry.set("title", Text(column.m_strTitle));
        entry.set("width", column.m_nWidth);
        entry.set("centered", column.m_bCentered);
        columns.call<void>("push", entry);
    }
    dialog.set("columns", columns);
    dialog.set("mailLink", Text(content::BuildSupportMailLink()));
    // The code pages that a table can be read in, for the page's selector.
    val codePages = val::array();
    for (const plotstyle::AnsiCodePageEntry& page : plotstyle::AnsiCodePages) {
        val entry = val::object();
        entry.set("number", page.number);
        entry.set("name", val(std::string(page.name)));
        codePages.call<void>("push", entry);
    }
    dialog.set("codePages", codePages);
    // The page has no executable whose name would caption its message boxes: the product's.
    dialog.set("applicationName", val("Dovadude"));
    using plotstyle::LoadOutcome;
    val messages = val::array();
    for (LoadOutcome outcome :
         {LoadOutcome::Loaded, LoadOutcome::CannotOpen, LoadOutcome::CannotCreateMapping,
          LoadOutcome::CannotMapView, LoadOutcome::NotPlotStyleTable})
        messages.set(static_cast<int>(outcome), Text(plotstyle::LoadOutcomeMessage(outcome)));
    dialog.set("messages", messages);
    dialog.set("loadedOutcome", static_cast<int>(LoadOutcome::Loaded));
    // A load that runs out of WebAssembly's memory, or whose worker dies, is no table to show.
    dialog.set("crashOutcome", static_cast<int>(LoadOutcome::NotPlotStyleTable));
    return dialog;
}

val Message(int outcome) {
    return Text(plotstyle::LoadOutcomeMessage(static_cast<plotstyle::LoadOutcome>(outcome)));
}

int OutcomeBeforeReading(double fileSize) {
    return static_cast<int>(web::OutcomeBeforeReading(fileSize));
}

int OutcomeOfReading(std::string errorName, double bytesRead) {
    return static_cast<int>(web::OutcomeOfReading(errorName, bytesRead));
}

// The file as the worker reads it: `reader.read(pointer, capacity)` copies the next slice of the
// file into memory there and returns its length (0 at the end), or -1 with `reader.error` naming
// the DOMException when reading failed. The first slice is small: a file that is no plot style
// table is refused from its first bytes, without the rest being read.
web::PieceSource Pieces(val reader, std::vector<unsigned char>& buffer) {
    constexpr std::size_t kFirstSlice = 64 * 1024;
    constexpr std::size_t kSlice = 1024 * 1024;
    return [reader, &buffer, total = 0.0](std::span<const unsigned char>& piece) mutable {
        const std::size_t capacity = total == 0 ? kFirstSlice : kSlice;
        if (buffer.size() < capacity)
            buffer.resize(capacity);
        const int count =
            reader.call<int>("read", reinterpret_cast<std::uintptr_t>(buffer.data()), capacity);
        if (count < 0)
            return web::OutcomeOfReading(reader["error"].as<std::string>(), total);
        piece = {buffer.data(), static_cast<std::size_t>(count)};
        total += count;
        return plotstyle::LoadOutcome::Loaded;
    };
}

// A typed array over `values`, valid while they are.
template <typename T> val View(const std::vector<T>& values) {
    return val(emscripten::typed_memory_view(values.size(), values.data()));
}

// Cell texts one after the other, and where each ends: `cells` and `cellEnds` of `result`.
void SetCells(val& result, const std::u16string& cells, const std::vector<std::uint32_t>& ends) {
    result.set("cells", val(emscripten::typed_memory_view(
                            cells.size(), reinterpret_cast<const std::uint16_t*>(cells.data()))));
    result.set("cellEnds", View(ends));
}

// The cells of `rows` as typed arrays over memory here, valid until the next call.
val RowsValue(const web::LoadedRows& rows) {
    val result = val::object();
    result.set("rows", rows.m_nRows);
    SetCells(result, rows.m_strCells, rows.m_cellEnds);
    result.set("colors",
               val(emscripten::typed_memory_view(rows.m_colors.size(), rows.m_colors.data())));
    result.set("drawingColors", val(emscripten::typed_memory_view(rows.m_drawingColors.size(),
                                                                  rows.m_drawingColors.data())));
    return result;
}

std::span<const std::uint32_t> RowIndexes(std::uintptr_t rows, std::size_t count) {
    return {reinterpret_cast<const std::uint32_t*>(rows), count};
}

// Loads the file that `reader` reads into the list's table (which keeps the table it had unless
// the load succeeds); with the shown cells of its first `firstRows` rows, valid until the next
// call, so that the first screen needs no second request.
val Load(val reader, std::size_t firstRows) {
    g_rows = {};
    std::vector<unsigned char> buffer;
    const plotstyle::LoadOutcome outcome = g_list.Load(Pieces(reader, buffer));
    val result = val::object();
    result.set("outcome", static_cast<int>(outcome));
    if (outcome != plotstyle::LoadOutcome::Loaded)
        return result;
    std::vector<std::uint32_t> first(std::min(firstRows, g_list.RowCount()));
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<std::uint32_t>(i);
    g_rows = g_list.ShownRows(first);
    result.set("count", g_list.RowCount());
    result.set("status", Text(g_list.StatusText(g_list.RowCount())));
    result.set("first", RowsValue(g_rows));
    return result;
}

// The shown cells of the `count` rows whose indexes are at `rows`; valid until the next call.
val Rows(std::uintptr_t rows, std::size_t count) {
    g_rows = {};
    g_rows = g_list.ShownRows(RowIndexes(rows, count));
    return RowsValue(g_rows);
}

// The text that copying the `count` rows whose indexes are at `rows` puts on the clipboard.
val Copy(std::uintptr_t rows, std::size_t count) {
    return Text(g_list.Copied(RowIndexes(rows, count)));
}

val Status(std::size_t shown) {
    return Text(g_list.StatusText(shown));
}

std::vector<std::uint32_t> g_order;

// The list's rows as the filter `expression` keeps them, ordered by `column` (none when outside
// 0..12), each a table row; with the reason an expression cannot be read, and the status line
// for that many rows. The rows are valid until the next call.
val Order(std::wstring expression, int column, bool descending) {
    std::u16string text;
    for (const wchar_t ch : expression) {
        const auto code = static_cast<std::uint32_t>(ch);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(code <= 0xFFFF ? code : 0xFFFD);
        }
    }
    std::u16string error;
    g_order = {};
    g_order = g_list.Order(
        text,
        column >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(column)) : std::nullopt,
        descending, error);
    val result = val::object();
    result.set("rows", val(emscripten::typed_memory_view(g_order.size(), g_order.data())));
    result.set("error", Text(error));
    result.set("status", Text(g_list.StatusText(g_order.size())));
    return result;
}

// ---- Comparing two tables: the fields of `dovadude-cli diff --json`, as JavaScript values ----

val Real(double value) {
    if (std::isnan(value))
        return val("nan");
    if (std::isinf(value))
        return val(value > 0 ? "inf" : "-inf");
    return val(value);
}

val FieldValue(const compare::CStyleField& field, const compare::FieldValue& value) {
    switch (field.m_kind) {
    case compare::FieldKind::Text:
        return Text(std::get<std::u16string>(value));
    case compare::FieldKind::Real:
        return Real(std::get<double>(value));
    case compare::FieldKind::Flag:
        return val(std::get<std::int32_t>(value) != 0);
    case compare::FieldKind::Integer:
        break;
    }
    return val(std::get<std::int32_t>(value));
}

template <typename T, typename Convert>
val ValueChange(const std::optional<compare::CValueChange<T>>& change, Convert convert) {
    if (!change)
        return val::null();
    val result = val::object();
    result.set("old", convert(change->m_old));
    result.set("new", convert(change->m_new));
    return result;
}

// A text of a file as the page shows it: a huge one cut (web::AppendShownText).
val ShownText(std::u16string_view text) {
    std::u16string shown;
    web::AppendShownText(shown, text);
    return Text(shown);
}

web::ComparedFiles g_compared; // the compare view's two tables and their differences
std::vector<std::uint32_t> g_numbers;
web::SideRows g_sideRows;

// A changed, added or removed style as the compare view names it: its name, and its colour
// number in a colour-dependent table.
val StyleLabel(const compare::CStyleRef& style) {
    const CPlotStyleTable& first = *g_compared.m_firstTable;
    const CPlotStyleTable& second = *g_compared.m_secondTable;
    val result = val::object();
    result.set("name", ShownText(compare::StyleRefName(style, first, second)));
    using compare::StyleChange;
    if (style.m_change != StyleChange::Added && compare::IsColorDependent(first))
        result.set("color", style.m_nFirst + 1);
    else if (style.m_change != StyleChange::Removed && compare::IsColorDependent(second))
        result.set("color", style.m_nSecond + 1);
    return result;
}

// Loads the files that the two readers read and compares them, keeping both for the calls below
// until the next comparison. `first` and `second` are the two load outcomes; the summary of the
// comparison only when both loaded.
val Compare(val firstReader, val secondReader) {
    g_compared = {};
    std::vector<unsigned char> firstBuffer, secondBuffer;
    g_compared =
        web::CompareFiles(Pieces(firstReader, firstBuffer), Pieces(secondReader, secondBuffer));
    val result = val::object();
    result.set("first", static_cast<int>(g_compared.m_first));
    result.set("second", static_cast<int>(g_compared.m_second));
    result.set("outOfMemory", g_compared.m_bOutOfMemory);
    if (!g_compared.m_diff)
        return result;
    const compare::CGroupedDiff& diff = *g_compared.m_diff;
    const auto integer = [](std::int32_t v) { return val(v); };
    val json = val::object();
    json.set("same", diff.Same());
    json.set("byPosition", diff.m_pairing == compare::Pairing::ByPosition);
    json.set("kindsDiffer", diff.m_bKindsDiffer);
    json.set(
        "firstKind",
        val(compare::IsColorDependent(*g_compared.m_firstTable) ? "colour-dependent" : "named"));
    json.set(
        "secondKind",
        val(compare::IsColorDependent(*g_compared.m_secondTable) ? "colour-dependent" : "named"));
    json.set("aciTableAvailable", ValueChange(diff.m_aciTableAvailable, integer));
    json.set("units", ValueChange(diff.m_lineweightDisplayUnits, integer));
    json.set("description",
             ValueChange(diff.m_description, [](const std::u16string& v) { return ShownText(v); }));
    json.set("scaleFactor", ValueChange(diff.m_scaleFactor, [](double v) { return Real(v); }));
    json.set("applyFactor", ValueChange(diff.m_applyFactor, integer));
    json.set("changed", diff.m_nChanged);
    json.set("added", diff.m_nAdded);
    json.set("removed", diff.m_nRemoved);
    json.set("lineweights", diff.m_lineweights.size());
    json.set("lineweightTableChanged", diff.LineweightTableChanged());
    json.set("tableSettingsChanged", diff.TableSettingsChanged());
    json.set("hiddenChanges", diff.HiddenChanges());
    json.set("shownChanges", diff.ShownChanges());
    json.set("groups", diff.m_groups.size());
    json.set("shownGroups",
             static_cast<std::size_t>(
                 std::count_if(diff.m_groups.begin(), diff.m_groups.end(),
                               [](const compare::CChangeGroup& group) { return group.m_bShown; })));
    json.set("rows", g_compared.RowCount());
    result.set("diff", json);
    return result;
}

// How many styles each group holds, in order; valid until the next call.
val GroupSizes() {
    g_numbers = {};
    if (g_compared.m_diff)
        for (const compare::CChangeGroup& group : g_compared.m_diff->m_groups)
            g_numbers.push_back(static_cast<std::uint32_t>(group.m_styles.size()));
    return View(g_numbers);
}

// The custom lineweights that differ, from `start`, at most `count` of them.
val ComparedLineweights(std::size_t start, std::size_t count) {
    val entries = val::array();
    if (!g_compared.m_diff)
        return entries;
    const auto& changes = g_compared.m_diff->m_lineweights;
    for (std::size_t i = start; i < changes.size() && i - start < count; ++i) {
        val entry = val::object();
        entry.set("lineweight", changes[i].m_nLineweight);
        entry.set("old", changes[i].m_old ? Real(*changes[i].m_old) : val::null());
        entry.set("new", changes[i].m_new ? Real(*changes[i].m_new) : val::null());
        entries.call<void>("push", entry);
    }
    return entries;
}

// The groups from `start`, at most `count`: the field, old and new (the cell texts of a shown
// group, the stored values of a hidden one), how many styles, and the style of a group of one.
val ComparedGroups(std::size_t start, std::size_t count) {
    static constexpr const char* Kind[] = {"text", "integer", "real", "flag"};
    val entries = val::array();
    if (!g_compared.m_diff)
        return entries;
    const compare::CGroupedDiff& diff = *g_compared.m_diff;
    for (std::size_t i = start; i < diff.m_groups.size() && i - start < count; ++i) {
        const compare::CChangeGroup& group = diff.m_groups[i];
        const compare::CStyleField& field = compare::StyleFields[group.m_nField];
        val entry = val::object();
        entry.set("shown", group.m_bShown);
        entry.set("field", group.m_bShown ? Text(StyleColumns[group.m_nColumn].m_strTitle)
                                          : val(std::string(field.m_strKey)));
        const bool color = field.m_strKey == "color" || field.m_strKey == "mode_color";
        entry.set("kind", val(color ? "color" : Kind[static_cast<int>(field.m_kind)]));
        if (group.m_bShown) {
            entry.set("old", ShownText(group.m_strOld));
            entry.set("new", ShownText(group.m_strNew));
        } else {
            const auto value = [&field](const compare::FieldValue& v) {
                return field.m_kind == compare::FieldKind::Text
                           ? ShownText(std::get<std::u16string>(v))
                           : FieldValue(field, v);
            };
            entry.set("old", value(group.m_old));
            entry.set("new", value(group.m_new));
            entry.set("partly", group.m_visibility == compare::Visibility::PartlyVisible);
        }
        entry.set("count", group.m_styles.size());
        if (group.m_styles.size() == 1)
            entry.set("style", StyleLabel(diff.m_styles[group.m_styles[0]]));
        entries.call<void>("push", entry);
    }
    return entries;
}

// The styles of group `which` (-1: the added ones, -2: the removed ones) from `start`, at most
// `count`, in table order.
val ComparedStyles(int which, std::size_t start, std::size_t count) {
    val entries = val::array();
    if (!g_compared.m_diff)
        return entries;
    const compare::CGroupedDiff& diff = *g_compared.m_diff;
    const std::vector<std::size_t>* styles =
        which == -1   ? &diff.m_added
        : which == -2 ? &diff.m_removed
        : which >= 0 && static_cast<std::size_t>(which) < diff.m_groups.size()
            ? &diff.m_groups[which].m_styles
            : nullptr;
    for (std::size_t i = start; styles && i < styles->size() && i - start < count; ++i)
        entries.call<void>("push", StyleLabel(diff.m_styles[(*styles)[i]]));
    return entries;
}

// The side-by-side rows from `start`, at most `count` (web::SideRows); valid until the next call.
val ComparedRows(std::size_t start, std::size_t count) {
    g_sideRows = {};
    g_sideRows = g_compared.ShownRows(start, count);
    const web::SideRows& rows = g_sideRows;
    val result = val::object();
    SetCells(result, rows.m_strCells, rows.m_cellEnds);
    result.set("kinds", View(rows.m_kinds));
    result.set("changed", View(rows.m_changedColumns));
    return result;
}

// The side-by-side rows that differ (web::ComparedFiles::ChangedRows); valid until the next call.
val ChangedRows(bool visibleOnly) {
    g_numbers = {};
    g_numbers = g_compared.ChangedRows(visibleOnly);
    return View(g_numbers);
}

// Output's CSV bytes of the `count` rows whose indexes are at `rows`, or of every row when `all`;
// valid until the next call. Before any load, the title line alone.
val Csv(std::uintptr_t rows, std::size_t count, bool all) {
    g_rows = {};
    g_csv = std::string();
    if (all) {
        std::vector<std::uint32_t> every(g_list.RowCount());
        for (std::size_t i = 0; i < every.size(); ++i)
            every[i] = static_cast<std::uint32_t>(i);
        g_csv = g_list.Csv(every);
    } else {
        g_csv = g_list.Csv(RowIndexes(rows, count));
    }
    return val(emscripten::typed_memory_view(g_csv.size(),
                                             reinterpret_cast<const std::uint8_t*>(g_csv.data())));
}

// ---- The Chart view ------------------------------------------------------------------------

// Loads the file that `reader` reads for its pen chart on `paper` (0 A4, 1 Letter, 2 A3) in
// `layout` (0 rows, 1 tiles), alike styles joined when `group`, with `fileName` in the chart's
// header. The table stays here for chartPage until the next chartOpen or chartClose.
val ChartOpen(val reader, std::string fileName, int paper, int layout, bool group) {
    const chart::Paper papers[] = {chart::Paper::A4, chart::Paper::Letter, chart::Paper::A3};
    const chart::ChartChoices choices{
        layout == 1 ? chart::ChartArrangement::Tiles : chart::ChartArrangement::Rows, group};
    g_chart = {};
    std::vector<unsigned char> buffer;
    const plotstyle::LoadOutcome outcome = g_chart.Load(
        Pieces(reader, buffer), fileName, papers[paper >= 0 && paper < 3 ? paper : 0], choices);
    val result = val::object();
    result.set("outcome", static_cast<int>(outcome));
    result.set("pages", g_chart.PageCount());
    return result;
}

// One page of the open chart as the bytes of its SVG file; valid until the next call.
val ChartPage(std::size_t index) {
    g_chartPage = std::string();
    g_chartPage = g_chart.PageSvg(index);
    return val(emscripten::typed_memory_view(
        g_chartPage.size(), reinterpret_cast<const std::uint8_t*>(g_chartPage.data())));
}

void ChartClose() {
    g_chart = {};
    g_chartPage = std::string();
}

// A small table as a file: its text in stored (uncompressed) zlib blocks behind the header.
std::vector<unsigned char> WarmUpFile(int change = 0) {
    std::string text = "custom_lineweight_display_units=1\naci_table_available=TRUE\nplot_style{\n";
    for (int i = 0; i < 64; ++i) {
        const std::string n = std::to_string(i);
        text += " " + n + "{\n  name=\"Style " + n + "\n  description=\"Pen " + n +
                "\n  color=-10066329" + std::to_string(i % 10) +
                "\n  color_policy=" + std::to_string(i % 4) + "\n  physical_pen_number=" + n +
                "\n  virtual_pen_number=0\n  screen=" + std::to_string(100 - change * (i % 3)) +
                "\n  linepattern_size=0.5\n  linetype=" + std::to_string(i % 33) +
                "\n  adaptive_linetype=TRUE\n  lineweight=" + std::to_string(i % 3) +
                "\n  fill_style=73\n  end_style=" + std::to_string(i % 5) +
                "\n  join_style=" + std::to_string(i % 5) + "\n }\n";
    }
    text += "}\ncustom_lineweight_table{\n 0=0.25\n 1=0.35\n}\n";
    std::vector<unsigned char> file(60, 0);
    for (int i = 0; i < 4; ++i)
        file[52 + i] = static_cast<unsigned char>(text.size() >> (8 * i));
    file.insert(file.end(), {0x78, 0x01});
    for (std::size_t at = 0; at < text.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, text.size() - at);
        file.push_back(at + length == text.size() ? 1 : 0);
        file.insert(file.end(),
                    {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                     static_cast<unsigned char>(~length),
                     static_cast<unsigned char>(~length >> 8)});
        file.insert(file.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                    text.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    const uLong sum =
        adler32(1, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<unsigned char>(sum >> shift));
    return file;
}

// Loads a small table a few times. The browser first runs WebAssembly with its quick compiler and
// replaces a function by optimised code only between calls: without this the user's first load
// would run its long loops unoptimised from start to end.
void WarmUp() {
    const std::vector<unsigned char> file = WarmUpFile();
    std::vector<std::uint32_t> every(64);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint32_t>(i);
    for (int i = 0; i < 30; ++i) {
        web::CListTable table;
        table.Load(web::WholeFilePieces(file));
        g_rows = table.ShownRows(every);
        g_csv = table.Csv(every);
    }
    g_rows = {};
    g_csv = std::string();
    // And the comparison, of two tables that differ in a third of their styles.
    const std::vector<unsigned char> changed = WarmUpFile(10);
    CPlotStyleTable first, second;
    if (plotstyle::LoadPlotStyleBytes(file, first) == plotstyle::LoadOutcome::Loaded &&
        plotstyle::LoadPlotStyleBytes(changed, second) == plotstyle::LoadOutcome::Loaded)
        for (int i = 0; i < 30; ++i)
            compare::GroupTableDiff(first, second);
}

void Release() {
    g_numbers = std::vector<std::uint32_t>();
    g_sideRows = {};
    g_order = std::vector<std::uint32_t>();
    g_rows = {};
    g_csv = std::string();
    g_chartPage = std::string();
}

} // namespace

EMSCRIPTEN_BINDINGS(dovadude) {
    emscripten::function("describe", &Describe);
    emscripten::function(
        "useBrowserCodePage", +[](std::string tag, std::string parameter) {
            return web::UseBrowserCodePage(tag, parameter);
        });
    emscripten::function("outcomeBeforeReading", &OutcomeBeforeReading);
    emscripten::function("outcomeOfReading", &OutcomeOfReading);
    emscripten::function("message", &Message);
    emscripten::function("load", &Load);
    emscripten::function("rows", &Rows);
    emscripten::function("copy", &Copy);
    emscripten::function("status", &Status);
    emscripten::function("order", &Order);
    emscripten::function("compare", &Compare);
    emscripten::function("groupSizes", &GroupSizes);
    emscripten::function("comparedLineweights", &ComparedLineweights);
    emscripten::function("comparedGroups", &ComparedGroups);
    emscripten::function("comparedStyles", &ComparedStyles);
    emscripten::function("comparedRows", &ComparedRows);
    emscripten::function("changedRows", &ChangedRows);
    emscripten::function("csv", &Csv);
    emscripten::function("chartOpen", &ChartOpen);
    emscripten::function("chartPage", &ChartPage);
    emscripten::function("chartClose", &ChartClose);
    emscripten::function("warmUp", &WarmUp);
    emscripten::function("release", &Release);
}
