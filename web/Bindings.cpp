// The WebAssembly module's interface to the page's worker (site/worker.js), through embind. Bytes
// travel through memory that the worker allocates with malloc; the results stay alive here until
// the next call, and the worker copies them out at once.
#include <algorithm>
#include <cstdint>
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <span>
#include <string>
#include <vector>
#include <zlib.h>

#include "DialogTemplate.h"
#include "MailLink.h"
#include "PlotStyleFile.h"
#include "StyleColumns.h"
#include "WebCore.h"

using emscripten::val;

namespace {

web::LoadedRows g_rows;
std::string g_csv;

// The fixed texts as JavaScript strings (embind takes std::string as UTF-8).
val Text(std::u16string_view text) {
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | code >> 12);
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | code >> 18);
            utf8 += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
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

// Loads the file's bytes (at `bytes`, `size` long); the cells stay valid until the next call.
val Load(std::uintptr_t bytes, std::size_t size) {
    g_rows = {};
    g_rows = web::LoadRows({reinterpret_cast<const unsigned char*>(bytes), size});
    val result = val::object();
    result.set("outcome", static_cast<int>(g_rows.m_outcome));
    result.set("rows", g_rows.m_nRows);
    result.set("cells", val(emscripten::typed_memory_view(
                            g_rows.m_strCells.size(),
                            reinterpret_cast<const std::uint16_t*>(g_rows.m_strCells.data()))));
    result.set("cellEnds", val(emscripten::typed_memory_view(g_rows.m_cellEnds.size(),
                                                             g_rows.m_cellEnds.data())));
    return result;
}

// The CSV bytes of the cells at `cells` and `cellEnds` (as Load gives them); valid until the next
// call.
val Csv(std::uintptr_t cells, std::size_t cellCount, std::uintptr_t cellEnds,
        std::size_t cellEndCount) {
    g_rows = {};
    g_csv.clear();
    g_csv = web::CsvFromCells({reinterpret_cast<const char16_t*>(cells), cellCount},
                              {reinterpret_cast<const std::uint32_t*>(cellEnds), cellEndCount});
    return val(emscripten::typed_memory_view(g_csv.size(),
                                             reinterpret_cast<const std::uint8_t*>(g_csv.data())));
}

// A small table as a file: its text in stored (uncompressed) zlib blocks behind the header.
std::vector<unsigned char> WarmUpFile() {
    std::string text = "custom_lineweight_display_units=1\naci_table_available=TRUE\nplot_style{\n";
    for (int i = 0; i < 64; ++i) {
        const std::string n = std::to_string(i);
        text += " " + n + "{\n  name=\"Style " + n + "\n  description=\"Pen " + n +
                "\n  color=-10066329" + std::to_string(i % 10) +
                "\n  color_policy=" + std::to_string(i % 4) + "\n  physical_pen_number=" + n +
                "\n  virtual_pen_number=0\n  screen=100\n  linepattern_size=0.5\n  linetype=" +
                std::to_string(i % 33) +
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
    for (int i = 0; i < 30; ++i) {
        const web::LoadedRows rows = web::LoadRows(file);
        g_csv = web::CsvFromCells(rows.m_strCells, rows.m_cellEnds);
    }
    g_csv = std::string();
}

void Release() {
    g_rows = {};
    g_csv = std::string();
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
    emscripten::function("csv", &Csv);
    emscripten::function("warmUp", &WarmUp);
    emscripten::function("release", &Release);
}
