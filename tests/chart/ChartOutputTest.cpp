/*
 * Tests that the chart's PDF, PNG and SVG back ends draw the same shapes and that each format is
 * correct when read back: PDFs through poppler's command-line tools, PNGs decoded with cairo and
 * sampled at millimetre positions, and SVGs parsed with libxml2 and queried by XPath. A recording
 * canvas captures every draw call, so back ends can be compared call for call. Collect gathers a
 * writer's bytes through a ByteSink, and RunOn saves them to a temporary file for a shell tool.
 * Tests that need a missing tool or a Japanese font are skipped rather than failed.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "ChartCanvas.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"

using namespace chart;
namespace fs = std::filesystem;

namespace {

// What a canvas was asked to draw, call by call.
class CRecordingCanvas : public CChartCanvas {
public:
    // Every shape passed in, in order. m_calls also tags page starts and ends, so two recordings
    // match only when their calls, their order and their pages all agree.
    std::vector<Shape> m_shapes;
    std::vector<std::string> m_calls;

    // The paper size goes into the tag, so back ends that disagree on the page size show up as
    // different calls.
    void BeginPage(PaperSize size) override {
        m_calls.push_back("page " + std::to_string(size.width) + 'x' + std::to_string(size.height));
    }
    void Fill(const FilledRect& rect) override { Record("fill rect", rect); }
    void Frame(const FramedRect& rect) override { Record("frame", rect); }
    void Stroke(const Polyline& line) override { Record("stroke", line); }
    void Fill(const FilledPolygon& polygon) override { Record("fill polygon", polygon); }
    void Write(const Text& text) override { Record("text", text); }
    void EndPage() override { m_calls.push_back("end"); }

private:
    // The tag and the shape are appended together. A shape drawn through a different call, for
    // example a filled rectangle against a frame, differs in m_calls even when m_shapes match.
    void Record(const char* call, Shape shape) {
        m_calls.push_back(call);
        m_shapes.push_back(std::move(shape));
    }
};

// The sink appends every piece and always accepts it. If the writer returns false, that is
// recorded as a non-fatal failure and whatever bytes arrived are still returned.
std::string Collect(const std::function<bool(const ByteSink&)>& write) {
    std::string bytes;
    EXPECT_TRUE(write([&](std::string_view piece) {
        bytes += piece;
        return true;
    }));
    return bytes;
}

// Writes every page of the chart into one PDF. Png and Svg below write a single zero-based page,
// the PNG at the given dpi.
std::string Pdf(const CChartLayout& layout) {
    return Collect([&](const ByteSink& sink) { return WritePdfChart(layout, sink); });
}

std::string Png(const CChartLayout& layout, std::size_t page, double dpi) {
    return Collect([&](const ByteSink& sink) { return WritePngPage(layout, page, dpi, sink); });
}

std::string Svg(const CChartLayout& layout, std::size_t page) {
    return Collect([&](const ByteSink& sink) { return WriteSvgPage(layout, page, sink); });
}

// `command -v` exits with 0 only when the shell finds the tool. Its output is discarded, so only
// the exit status counts.
bool HaveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a shell command run on `bytes` saved to a file, given as the command's last
// argument but `after`.
std::string RunOn(const std::string& command, const std::string& bytes, const char* after = "") {
    // The file keeps a .pdf suffix whatever the bytes hold. The path is single-quoted in the
    // command so that spaces in the temporary directory do not split it.
    const fs::path file = fs::path(testing::TempDir()) / "dovadude_chart_test.pdf";
    std::ofstream(file, std::ios::binary) << bytes;
    std::string out;
    // Standard error is dropped, so only the tool's output is returned. If popen fails, the result
    // is empty and the callers' find checks fail instead of crashing.
    if (FILE* pipe =
            popen((command + " '" + file.string() + "' " + after + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        // Reads until end of stream in 4096-byte chunks.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    // Removing the file here is safe because pclose has already waited for the tool to exit.
    fs::remove(file);
    return out;
}

// Splits on whitespace into a set, so duplicates collapse and callers can test only whether a word
// is present.
std::set<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

using Image = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Decodes the PNG from memory through cairo's stream reader. The lambda captures nothing, so it
// converts to the plain function pointer cairo needs, and it reaches the Reader through the
// closure pointer. A read past the end returns a read error, which leaves a surface in an error
// state; callers check that with cairo_surface_status.
Image ReadPng(const std::string& bytes) {
    struct Reader {
        const std::string& bytes;
        std::size_t offset = 0;
    } reader{bytes};
    return Image(cairo_image_surface_create_from_png_stream(
                     [](void* closure, unsigned char* data, unsigned int length) {
                         auto& r = *static_cast<Reader*>(closure);
                         if (r.bytes.size() - r.offset < length)
                             return CAIRO_STATUS_READ_ERROR;
                         std::copy_n(r.bytes.data() + r.offset, length, data);
                         r.offset += length;
                         return CAIRO_STATUS_SUCCESS;
                     },
                     &reader),
                 cairo_surface_destroy);
}

// Millimetres become pixels by truncation: 10 mm at 150 dpi is 59.05, so pixel 59. The point must
// lie inside the image. Cairo's 32-bit formats hold red in bits 16 to 23, green in 8 to 15 and
// blue in 0 to 7 of a native word, and alpha is ignored here.
Rgb PixelAt(cairo_surface_t* image, double xMm, double yMm, double dpi) {
    const int x = static_cast<int>(xMm * dpi / 25.4);
    const int y = static_cast<int>(yMm * dpi / 25.4);
    const unsigned char* row =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

// How much ink (0 to 1 a pixel, from the red channel) lies in a box of the page.
double InkIn(cairo_surface_t* image, double leftMm, double topMm, double rightMm, double bottomMm,
             double dpi) {
    double ink = 0;
    // Box edges round to the nearest pixel, and each pixel is sampled at its centre so that the
    // truncation in PixelAt lands on that same pixel. White adds 0 and black adds 1. A 0.25 mm
    // black line crossed by a one-pixel-wide box at 300 dpi adds about 2.95.
    const auto px = [&](double mm) { return static_cast<int>(std::lround(mm * dpi / 25.4)); };
    for (int y = px(topMm); y < px(bottomMm); ++y)
        for (int x = px(leftMm); x < px(rightMm); ++x)
            ink += (255 - PixelAt(image, (x + 0.5) * 25.4 / dpi, (y + 0.5) * 25.4 / dpi, dpi).r) /
                   255.0;
    return ink;
}

// An SVG page read back as XML; what an XPath expression (namespace prefix "s") finds in it, as
// text.
class SvgDocument {
public:
    // NONET keeps the parser off the network, and errors and warnings are silenced. On failure
    // m_doc is null, Parsed is false and Values returns nothing.
    explicit SvgDocument(const std::string& svg)
        : m_doc(xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "chart.svg", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                xmlFreeDoc) {}
    bool Parsed() const { return m_doc != nullptr; }
    // SVG elements sit in the SVG namespace, so XPath can only name them through a registered
    // prefix, here "s". Each match gives its content in document order: an attribute's value, or
    // an element's text including its descendants. If the expression fails or finds no nodes, the
    // result is empty.
    std::vector<std::string> Values(const char* xpath) const {
        std::vector<std::string> values;
        if (!m_doc)
            return values;
        const std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
            xmlXPathNewContext(m_doc.get()), xmlXPathFreeContext);
        xmlXPathRegisterNs(context.get(), BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
        const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
            xmlXPathEvalExpression(BAD_CAST xpath, context.get()), xmlXPathFreeObject);
        if (!found || !found->nodesetval)
            return values;
        for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
            // xmlNodeGetContent allocates a new string, which is copied into the vector and then
            // freed with xmlFree.
            xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
            values.emplace_back(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
        return values;
    }

private:
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> m_doc;
};

// Takes the row's first polyline with exactly three points as its line sample. Throwing makes the
// calling test fail when there is none.
const Polyline& SampleLine(const ChartRow& row) {
    for (const Shape& shape : row.m_shapes)
        if (const Polyline* line = std::get_if<Polyline>(&shape); line && line->points.size() == 3)
            return *line;
    throw std::logic_error("no line sample");
}

// A small table of what a chart must show right: lineweights, tints, greys, object colour.
CPlotStyleTable SampleTable() {
    // Lineweight display units are set to 0, and three custom lineweights of 0.25, 0.70 and 2.00
    // mm are given. The styles become rows in the order listed, so row 6 is "Over". The SVG swatch
    // test spells out the colour each style must show.
    CPlotStyleTable table;
    table.m_nLineweightDisplayUnits = 0;
    for (double mm : {0.25, 0.70, 2.00})
        table.m_arrCustomLineweights.Add(mm);
    // clang-format off
    const struct { const char16_t* name; std::int32_t color, screen, policy, lineweight; } styles[] = {
        {u"Thin",    0x000000, 100, 0, 1},
        {u"Medium",  0x000000, 100, 0, 2},
        {u"Wide",    0x000000, 100, 0, 3},
        {u"Teal",    0x3F6F7F, 100, 0, 2},
        {u"Tinted",  0xFF0000, 50,  0, 2},
        {u"Grey",    0xFF0000, 100, 2, 2},
        {u"Over",    0x204060, 180, 0, 2},
        {u"Object",  0xFFFFFF, 100, 0, 2},
    };
    // clang-format on
    for (const auto& s : styles) {
        // Add appends a new style and returns a reference to it, which the lines below fill in.
        CColorStyle& style = table.m_arrStyles.Add();
        style.m_strName = s.name;
        style.m_nColor = s.color;
        style.m_nScreen = s.screen;
        style.m_nColorPolicy = s.policy;
        style.m_nLineweight = s.lineweight;
    }
    return table;
}

// The PDF is written in a single call, while PNG and SVG are written page by page. Identical
// recordings therefore also show that the per-page output, page starts and ends included, adds up
// to the whole document. The small table and a 60-style table are both tried, and more than 100
// shapes guards against comparing two near-empty recordings.
TEST(ChartOutput, EveryBackEndIsGivenTheSameShapes) {
    const CPlotStyleTable table = SampleTable();
    CPlotStyleTable big;
    big.ParseText(sample::ColorDependentText(60).c_str());
    // The cast gives the initializer list one pointer type to deduce.
    for (const CPlotStyleTable* t : {&table, static_cast<const CPlotStyleTable*>(&big)}) {
        const CChartLayout layout(*t, "t.ctb", Paper::A4);
        CRecordingCanvas pdf, png, svg;
        Collect([&](const ByteSink& sink) { return WritePdfChart(layout, sink, &pdf); });
        for (std::size_t page = 0; page < layout.PageCount(); ++page) {
            Collect(
                [&](const ByteSink& sink) { return WritePngPage(layout, page, 30, sink, &png); });
            Collect([&](const ByteSink& sink) { return WriteSvgPage(layout, page, sink, &svg); });
        }
        EXPECT_GT(pdf.m_shapes.size(), 100u);
        EXPECT_EQ(pdf.m_calls, svg.m_calls);
        EXPECT_EQ(pdf.m_calls, png.m_calls);
        EXPECT_TRUE(pdf.m_shapes == svg.m_shapes);
        EXPECT_TRUE(pdf.m_shapes == png.m_shapes);
    }
}

// pdfinfo prints sizes in points: A4's 210 mm is 210 / 25.4 × 72 ≈ 595.276 pt. The field labels
// are padded exactly as pdfinfo prints them. With 255 styles the chart runs to several pages, and
// each style's display name must come back as a whole word.
TEST(ChartOutput, PdfHasEveryPageEveryNameAndThePaperSize) {
    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    CPlotStyleTable table;
    table.ParseText(sample::ColorDependentText(255).c_str());
    // clang-format off
    const struct { Paper paper; const char* size; } papers[] = {
        {Paper::A4,     "595.276 x 841.89 pts (A4)"},
        {Paper::Letter, "612 x 792 pts (letter)"},
        {Paper::A3,     "841.89 x 1190.55 pts (A3)"},
    };
    // clang-format on
    for (const auto& p : papers) {
        const CChartLayout layout(table, "acad.ctb", p.paper);
        const std::string pdf = Pdf(layout);
        const std::string info = RunOn("pdfinfo", pdf);
        EXPECT_NE(info.find("Pages:           " + std::to_string(layout.PageCount()) + "\n"),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find("Page size:       " + std::string(p.size)), std::string::npos) << info;
        const std::set<std::string> words = Words(RunOn("pdftotext", pdf, "-"));
        for (const CColorStyle& style : table.m_arrStyles)
            EXPECT_TRUE(words.contains(DisplayText(style.m_strName.View())))
                << DisplayText(style.m_strName.View());
        EXPECT_TRUE(words.contains("Colour-dependent"));
    }
}

// The PDF is written once without SOURCE_DATE_EPOCH and once with it, and the bytes must be equal
// with no date keys present, so the output does not depend on the clock. The variable is unset
// again so later tests do not see it. Page 1 of the PNG and the SVG must also be the same bytes
// each time.
TEST(ChartOutput, TheSameTableGivesTheSameBytes) {
    CPlotStyleTable table;
    table.ParseText(sample::ColorDependentText(40).c_str());
    const CChartLayout layout(table, "acad.ctb", Paper::A4);
    unsetenv("SOURCE_DATE_EPOCH");
    const std::string pdf = Pdf(layout);
    setenv("SOURCE_DATE_EPOCH", "1234567890", 1);
    EXPECT_EQ(Pdf(layout), pdf);
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(pdf.find("/CreationDate"), std::string::npos);
    EXPECT_EQ(pdf.find("/ModDate"), std::string::npos);
    EXPECT_EQ(Png(layout, 1, 72), Png(layout, 1, 72));
    EXPECT_EQ(Svg(layout, 1), Svg(layout, 1));
}

TEST(ChartOutput, PngShowsTheSwatchColourAndTheLineAtItsTrueWidth) {
    const CPlotStyleTable table = SampleTable();
    const CChartLayout layout(table, "t.stb", Paper::A4);
    const ChartPage page = layout.Page(0);
    for (const double dpi : {150.0, 300.0}) {
        SCOPED_TRACE(dpi);
        const Image image = ReadPng(Png(layout, 0, dpi));
        ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
        // A4 at 150 dpi is 210 / 25.4 × 150 ≈ 1240.16, so 1240 pixels wide.
        EXPECT_EQ(cairo_image_surface_get_width(image.get()), std::lround(210 / 25.4 * dpi));
        EXPECT_EQ(cairo_image_surface_get_height(image.get()), std::lround(297 / 25.4 * dpi));
        for (const ChartRow& row : page.m_rows) {
            SCOPED_TRACE(row.m_nStyle);
            const Swatch& s = row.m_swatch;
            // Only swatches that have a colour are checked, at their centre pixel.
            if (s.color) {
                EXPECT_EQ(PixelAt(image.get(), s.x + s.width / 2, s.y + s.height / 2, dpi),
                          *s.color);
            }
            // Only black samples are measured, because InkIn reads the red channel, and only for
            // black does that equal coverage.
            if (table.m_arrStyles[row.m_nStyle].m_nColor != 0)
                continue;
            // The straight run of a black sample: the ink across it is the line's width.
            const Polyline& line = SampleLine(row);
            // The box is one pixel wide at the middle of the first segment and 4.4 mm tall around
            // it, so it catches the whole width of even the 2 mm line. At 300 dpi, 0.70 mm is
            // about 8.27 pixels of ink, and one pixel of tolerance allows for antialiased edges.
            const double x = (line.points[0].x + line.points[1].x) / 2;
            const double y = line.points[0].y;
            const double pixel = 25.4 / dpi;
            const double ink = InkIn(image.get(), x, y - 2.2, x + pixel, y + 2.2, dpi);
            EXPECT_NEAR(ink, line.width / pixel, 1.0) << line.width << " mm";
        }
    }
}

TEST(ChartOutput, SvgParsesAndItsSwatchesShowThePlotColours) {
    const CPlotStyleTable table = SampleTable();
    const CChartLayout layout(table, "t.stb", Paper::A4);
    const std::string svg = Svg(layout, 0);
    const SvgDocument doc(svg);
    ASSERT_TRUE(doc.Parsed()) << svg;
    // Swatch fills in row order, one for each style of the sample table.
    const std::vector<std::string> fills = doc.Values("//s:rect[@class='swatch']/@fill");
    // clang-format off
    const char* const expected[] = {
        "#000000", "#000000", "#000000", "#3f6f7f",
        "#ff8080", // red screened 50: 127.5 -> 128
        "#4c4c4c", // red as grey: 76
        "#204060", // 180 clamped to 100
        "#ffffff", // the object's colour: white, marked
    };
    // clang-format on
    EXPECT_EQ(fills, std::vector<std::string>(std::begin(expected), std::end(expected)));
    // The cell texts for the object colour marker, the 180 screen as given and the screen actually
    // used.
    EXPECT_NE(svg.find(">object</text>"), std::string::npos);
    EXPECT_NE(svg.find(">180%</text>"), std::string::npos);
    EXPECT_NE(svg.find(">(as 100%)</text>"), std::string::npos);
}

bool HaveJapaneseFont() {
    // fc-list lists font families that cover Japanese, and grep -q succeeds only if any line came
    // out.
    return std::system("fc-list :lang=ja family 2>/dev/null | grep -q .") == 0;
}

// A Japanese table is read in the code page of a Japanese locale and its names drawn in a font
// that has them.
TEST(ChartOutput, JapaneseNamesAreDrawnAsText) {
    if (!HaveTool("pdftotext") || !HaveJapaneseFont())
        GTEST_SKIP() << "needs pdftotext and a Japanese font (fonts-noto-cjk)";
    // A one-style plot-style source whose name is given as raw bytes, which the loader must read
    // through the Japanese locale set below.
    const std::string text = "plot_style{\n 0{\n  name=\"\x90\xbb\x90\x7d\x83\x79\x83\x93\n }\n}\n";
    const fs::path file = fs::path(testing::TempDir()) / "dovadude_chart_932.stb";
    ASSERT_TRUE(sample::WriteFile(file.string(), sample::MakeFile(text)));
    // LC_ALL is saved and restored right after loading, or unset if it was unset, so only the load
    // sees the Japanese locale.
    const char* before = std::getenv("LC_ALL");
    const std::string saved = before ? before : "";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    CPlotStyleTable table;
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStyleFile(file, table);
    before ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    fs::remove(file);
    // The assertions come after the restore, so a failing load cannot leave the locale changed for
    // later tests.
    ASSERT_EQ(outcome, plotstyle::LoadOutcome::Loaded);
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    ASSERT_EQ(table.m_arrStyles[0].m_strName, u"製図ペン");
    // The loaded name must survive into the PDF as extractable text, not as glyphs alone.
    const std::string pdf = Pdf(CChartLayout(table, "製図.stb", Paper::A4));
    const std::string shown = RunOn("pdftotext", pdf, "-");
    EXPECT_NE(shown.find("製図ペン"), std::string::npos) << shown;
}

// Where ink starts and ends along a line of the page, in pixels.
std::pair<int, int> InkSpan(cairo_surface_t* image, double leftMm, double rightMm, double topMm,
                            double bottomMm, double dpi) {
    // Steps one pixel at a time from leftMm. A column counts as inked when its box holds more than
    // 0.3 pixels of ink. The result is the first and last inked column, relative to leftMm, or -1
    // for both when none is found.
    int first = -1;
    int last = -1;
    const double pixel = 25.4 / dpi;
    for (int x = 0; x * pixel + leftMm < rightMm; ++x)
        if (InkIn(image, leftMm + x * pixel, topMm, leftMm + (x + 1) * pixel, bottomMm, dpi) >
            0.3) {
            first = first < 0 ? x : first;
            last = x;
        }
    return {first, last};
}

// A character that no font has is drawn as a box, not left out: the name with it is as wide as
// the name without it, plus the box.
TEST(ChartOutput, ACharacterNoFontHasIsDrawnAsABox) {
    CPlotStyleTable table;
    // Two names: the plain one and the same letters with a plane-16 private-use code point between
    // them.
    table.m_arrStyles.Add().m_strName = u"AB";
    table.m_arrStyles.Add().m_strName = u"A\U0010FFFDB";
    const CChartLayout layout(table, "t.stb", Paper::A4);
    const ChartPage page = layout.Page(0);
    const double dpi = 300;
    const Image image = ReadPng(Png(layout, 0, dpi));
    std::pair<int, int> span[2];
    for (std::size_t i = 0; i < 2; ++i) {
        // The row's first shape is taken as its name. The window runs from 1 mm left to 15 mm
        // right of the text origin, and from 3 mm above to 1 mm below the baseline.
        const Text& name = std::get<Text>(page.m_rows[i].m_shapes.front());
        span[i] = InkSpan(image.get(), name.x - 1, name.x + 15, name.y - 3, name.y + 1, dpi);
    }
    // The two names must start on the same pixel, while the second ends more than 5 pixels (about
    // 0.42 mm at 300 dpi) later.
    EXPECT_EQ(span[0].first, span[1].first);
    // The box is about a third of an em wide (the em, 2.6 mm, is 31 pixels at 300 dpi).
    EXPECT_GT(span[1].second - span[0].second, 5) << span[0].second << " " << span[1].second;
}

// Names in every kind of script come back from the PDF as their text: ligatures, combining marks,
// a zero-width space, right-to-left text, a character no font has.
TEST(ChartOutput, PdfKeepsTheTextOfEveryScript) {
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // clang-format off
    const struct { const char16_t* name; const char* read; } cases[] = {
        {u"office affine", "office affine"},
        {u"Cafe\u0301 Pe\u0301n", "Cafe\u0301 Pe\u0301n"},
        {u"Zero\u200Bwidth", "width"},
        {u"\u05E2\u05D8 \u05E2\u05D1\u05D4", "\u05E2\u05D8"},
        {u"\u03A0\u03AD\u03BD\u03B1 \u041F\u0435\u0440\u043E", "\u03A0\u03AD\u03BD\u03B1 \u041F\u0435\u0440\u043E"},
        {u"Box \U0010FFFD here", "here"},
    };
    // clang-format on
    CPlotStyleTable table;
    // Each case becomes a style whose name is the case's text. The check is a substring search, so
    // some cases require only part of the name to come back.
    for (const auto& c : cases)
        table.m_arrStyles.Add().m_strName = c.name;
    const std::string shown = RunOn("pdftotext", Pdf(CChartLayout(table, "t.stb", Paper::A4)), "-");
    for (const auto& c : cases)
        EXPECT_NE(shown.find(c.read), std::string::npos) << c.read << " in\n" << shown;
}

// Whatever a name holds, every page is XML that parses, with the texts and the title as given.
TEST(ChartOutput, EverySvgPageParsesWhateverTheNamesHold) {
    // The names and the file name carry XML's special characters. Sixty extra styles with a
    // marked-up description push the chart past one page, which is asserted.
    CPlotStyleTable table;
    for (const char16_t* name : {u"A & B", u"<b>x</b>", u"]]> &amp; \"'"})
        table.m_arrStyles.Add().m_strName = name;
    for (std::size_t i = 0; i < 60; ++i)
        table.m_arrStyles.Add().m_strDescription = u"R&D <draft>";
    const CChartLayout layout(table, "a&b<c>.stb", Paper::A4);
    ASSERT_GT(layout.PageCount(), 1u);
    for (std::size_t page = 0; page < layout.PageCount(); ++page) {
        SCOPED_TRACE(page);
        const std::string svg = Svg(layout, page);
        const SvgDocument doc(svg);
        ASSERT_TRUE(doc.Parsed()) << svg;
        EXPECT_EQ(doc.Values("/s:svg/s:title"), std::vector<std::string>{"a&b<c>.stb"});
        const std::vector<std::string> texts = doc.Values("//s:text");
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Pen chart: a&b<c>.stb"), texts.end());
        // The three named styles are the first rows, so their names are only looked for on page 0.
        if (page != 0)
            continue;
        for (const char* name : {"A & B", "<b>x</b>", "]]> &amp; \"'"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    }
}

// Drawing colours 8, 9 and 250 to 255 that take the object's colour plot in their greys, screened
// as any other colour: no "object" box for them.
TEST(ChartOutput, TheGreysOfTheColourIndexAreShownScreened) {
    CPlotStyleTable table;
    // All 255 styles are white with a screen of 100, except row 8 at 50 and row 252 at 30. The
    // expected greys fit 255 − (255 − c) × screen / 100, rounded: 192 at 50 gives 223.5, so 224,
    // and 130 at 30 gives 217.5, so 218.
    table.m_bAciTableAvailable = 1;
    for (int i = 0; i < 255; ++i) {
        CColorStyle& style = table.m_arrStyles.Add();
        style.m_strName = u"Color_" + std::u16string(1, u'A' + i % 26);
        style.m_nColor = 0xFFFFFF;
        style.m_nScreen = i == 8 ? 50 : i == 252 ? 30 : 100;
    }
    // clang-format off
    const struct { std::size_t row; Rgb color; } cases[] = {
        {7, {128, 128, 128}}, {8, {224, 224, 224}}, // 192 screened 50
        {249, {51, 51, 51}}, {250, {80, 80, 80}}, {251, {105, 105, 105}},
        {252, {218, 218, 218}}, // 130 screened 30
        {253, {190, 190, 190}}, {254, {255, 255, 255}},
    };
    // clang-format on
    const CChartLayout layout(table, "greys.ctb", Paper::A4);
    const double dpi = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A row's page is its index divided by RowsPerPage, and its place on the page is the
        // remainder. The m_nStyle assertion checks that mapping.
        const std::size_t index = c.row / layout.RowsPerPage();
        const ChartPage page = layout.Page(index);
        const ChartRow& row = page.m_rows[c.row % layout.RowsPerPage()];
        ASSERT_EQ(row.m_nStyle, c.row);
        EXPECT_EQ(row.m_swatch.color, c.color);
        // None of these rows may carry the "object" marker text.
        for (const Shape& shape : row.m_shapes) {
            if (const Text* text = std::get_if<Text>(&shape)) {
                EXPECT_NE(text->text, "object");
            }
        }
        const std::vector<std::string> fills =
            SvgDocument(Svg(layout, index)).Values("//s:rect[@class='swatch']/@fill");
        ASSERT_EQ(fills.size(), page.m_rows.size());
        // Lower-case hex, as the SVG writer's fills are compared; seven characters and the
        // terminator fit in 8.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.color.r, c.color.g, c.color.b);
        EXPECT_EQ(fills[c.row % layout.RowsPerPage()], hex);
        // The PNG pixel at the swatch centre must show the same grey as the layout and the SVG.
        const Image image = ReadPng(Png(layout, index, dpi));
        const Swatch& s = row.m_swatch;
        EXPECT_EQ(PixelAt(image.get(), s.x + s.width / 2, s.y + s.height / 2, dpi), c.color);
    }
}

TEST(ChartOutput, PdfIsTitledByTheTablesFileName) {
    if (!HaveTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const CPlotStyleTable table = SampleTable();
    // The ampersand in the file name must come back unescaped in the PDF title, and the creator
    // must carry the version macro.
    const std::string info = RunOn("pdfinfo", Pdf(CChartLayout(table, "R&D pens.ctb", Paper::A4)));
    EXPECT_NE(info.find("Title:           R&D pens.ctb\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Dovadude " DOVADUDE_VERSION "\n"), std::string::npos)
        << info;
}

// The column titles and the centred cells sit in the middle of their cells, as a reader of the
// PDF finds their words.
TEST(ChartOutput, CentredTextsAreCentredInThePdf) {
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const CPlotStyleTable table = SampleTable();
    const CChartLayout layout(table, "t.stb", Paper::A4);
    const ChartPage page = layout.Page(0);
    // pdftotext -bbox gives each word's box in points. The centre is converted to millimetres by
    // 25.4 / 72 so it can be compared with the layout's text x.
    const std::string boxes = RunOn("pdftotext -bbox", Pdf(layout), "-");
    // Where each word's box is centred across the page, in millimetres.
    std::multimap<std::string, double> centres;
    std::istringstream in(boxes);
    for (std::string line; std::getline(in, line);) {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        const std::size_t start = line.find("<word ");
        const std::size_t close = line.find('>', start);
        const std::size_t end = line.find("</word>", close);
        // Lines without a complete word element, or whose four coordinates fail to parse, are
        // skipped.
        if (start == std::string::npos || end == std::string::npos ||
            std::sscanf(line.c_str() + start,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                        &xMax, &yMax) != 4)
            continue;
        centres.emplace(line.substr(close + 1, end - close - 1), (xMin + xMax) / 2 * 25.4 / 72);
    }
    std::size_t checked = 0;
    // Only centred single-word texts can be matched, because the boxes are per word. The same word
    // can occur several times, so the nearest of its boxes must lie within 0.3 mm.
    const auto check = [&](const Text& text) {
        if (text.align != TextAlign::Center || text.text.find(' ') != std::string::npos)
            return;
        const auto [first, last] = centres.equal_range(text.text);
        ASSERT_NE(first, last) << text.text << " in\n" << boxes;
        double nearest = 1e9;
        for (auto it = first; it != last; ++it)
            nearest = std::min(nearest, std::abs(it->second - text.x));
        EXPECT_LT(nearest, 0.3) << text.text;
        ++checked;
    };
    // The page frame holds the column titles. Row 6 adds its centred screen cells, so at least 12
    // texts get checked.
    std::vector<Shape> shapes = page.m_frame;
    shapes.insert(shapes.end(), page.m_rows[6].m_shapes.begin(), // "Over": 180%
                  page.m_rows[6].m_shapes.end());
    for (const Shape& shape : shapes) {
        if (const Text* text = std::get_if<Text>(&shape))
            check(*text);
    }
    EXPECT_GE(checked, 12u);
}

// The scale bar is 100 mm (4 in on Letter) on the sheet: in the layout, the SVG, the PNG and the
// PDF as a reader draws it.
TEST(ChartOutput, TheScaleBarIsTrueToScaleInEveryFormat) {
    const CPlotStyleTable table = SampleTable();
    // At 254 dpi one pixel is exactly 0.1 mm. Letter's 4 in is 101.6 mm.
    const double dpi = 254; // ten pixels a millimetre
    for (const auto& [paper, length, text] :
         {std::tuple{Paper::A4, 100.0, "100 mm: Print at 100 %, without fit to page"},
          std::tuple{Paper::Letter, 101.6, "4 in: Print at 100 %, without fit to page"}}) {
        SCOPED_TRACE(text);
        const CChartLayout layout(table, "t.stb", paper);
        EXPECT_DOUBLE_EQ(ScaleBarLength(paper), length);
        const ChartPage page = layout.Page(0);
        const Polyline* bar = nullptr;
        bool captioned = false;
        for (const Shape& shape : page.m_frame) {
            // The bar is the frame's two-point horizontal polyline exactly `length` long. The
            // caption text must match in full.
            if (const Polyline* line = std::get_if<Polyline>(&shape);
                line && line->points.size() == 2 && line->points[0].y == line->points[1].y &&
                std::abs(line->points[1].x - line->points[0].x - length) < 1e-9)
                bar = line;
            if (const Text* caption = std::get_if<Text>(&shape))
                captioned = captioned || caption->text == text;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(captioned);
        const double y = bar->points[0].y;
        const double left = bar->points[0].x;
        const std::vector<std::string> points =
            SvgDocument(Svg(layout, 0)).Values("//s:polyline/@points");
        char expected[64];
        // %g must format the points just as the SVG writer does for the exact string to be found.
        std::snprintf(expected, sizeof expected, "%g,%g %g,%g", left, y, left + length, y);
        EXPECT_NE(std::find(points.begin(), points.end(), expected), points.end()) << expected;
        // The ink along the bar, end tick to end tick: the length and a tick's width.
        const auto measured = [&](const std::string& png) {
            const Image image = ReadPng(png);
            const auto [first, last] =
                InkSpan(image.get(), left - 3, left + length + 1.5, y - 0.05, y + 0.05, dpi);
            return (last - first + 1) / (dpi / 25.4);
        };
        EXPECT_NEAR(measured(Png(layout, 0, dpi)), length + 0.15, 0.25);
        if (HaveTool("pdftoppm")) {
            // When pdftoppm is available, the PDF is rasterised at the same 254 dpi and must
            // measure the same.
            EXPECT_NEAR(measured(RunOn("pdftoppm -r 254 -png -f 1 -l 1 -singlefile", Pdf(layout))),
                        length + 0.15, 0.25);
        }
    }
}

} // namespace
