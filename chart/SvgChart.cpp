/*
 * Writes one chart page as a standalone SVG document. WriteSvgPage builds a CSvgCanvas over a
 * local string and lets DrawChartPage draw the page on it. The finished string then goes to the
 * sink in a single call. BeginPage writes the XML declaration, the opening svg element and the
 * title, and EndPage closes the element. Coordinates go through Number, colours go out as hex, and
 * text goes through PutEscaped.
 */
#include <fmt/format.h>

#include "ChartCanvas.h"

namespace chart {

namespace {

// Millimetres to three decimals, without trailing zeros; the same bytes in every locale.
std::string Number(double value) {
    // Three decimals are always written, so the zero-stripping below stops at the point at the
    // latest. For example, 1.500 becomes "1.5", 2.000 becomes "2", and -0.0001 becomes "-0.000",
    // then "-0", then "0".
    std::string text = fmt::format("{:.3f}", value);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string Color(Rgb color) {
    // Each component is written as two lowercase hex digits.
    return fmt::format("#{:02x}{:02x}{:02x}", color.r, color.g, color.b);
}

// Produces "x,y" pairs separated by single spaces, the form that the points attribute takes.
std::string Points(const std::vector<Point>& points) {
    std::string text;
    for (const Point& point : points) {
        if (!text.empty())
            text += ' ';
        text += Number(point.x) + ',' + Number(point.y);
    }
    return text;
}

// Escapes only &, < and >. It is used for element content (the title and text), where quotes need
// no escaping.
void PutEscaped(std::string_view text, std::string& out) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

// Writes SVG elements into a string, one per line. Each row's swatch is a rect of class "swatch",
// so that a reader can find the colours the chart shows.
class CSvgCanvas : public CChartCanvas {
public:
    CSvgCanvas(std::string& out, std::string_view title) : m_out(out), m_title(title) {}

    void BeginPage(PaperSize size) override {
        // The width, height and viewBox use the same numbers in millimetres, so one user unit is
        // one millimetre for every element drawn later.
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                 Number(size.width) + "mm\" height=\"" + Number(size.height) +
                 "mm\" viewBox=\"0 0 " + Number(size.width) + ' ' + Number(size.height) +
                 "\" font-family=\"DejaVu Sans, sans-serif\">\n<title>";
        PutEscaped(m_title, m_out);
        // The white background comes first, so everything drawn afterwards lies on top of it.
        m_out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    }
    void Fill(const FilledRect& rect) override {
        m_out += std::string(rect.swatch ? "<rect class=\"swatch\"" : "<rect") +
                 Box(rect.x, rect.y, rect.width, rect.height) + " fill=\"" + Color(rect.color) +
                 "\"/>\n";
    }
    void Frame(const FramedRect& rect) override {
        m_out += "<rect" + Box(rect.x, rect.y, rect.width, rect.height) +
                 " fill=\"none\" stroke=\"" + Color(rect.color) + "\" stroke-width=\"" +
                 Number(rect.lineWidth) + "\"/>\n";
    }
    void Stroke(const Polyline& line) override {
        // `caps` and `joins` are indexed by the enum's integer value, so their order must follow
        // the enum's.
        static constexpr const char* caps[] = {"butt", "square", "round"};
        static constexpr const char* joins[] = {"miter", "bevel", "round"};
        m_out += "<polyline points=\"" + Points(line.points) + "\" fill=\"none\" stroke=\"" +
                 Color(line.color) + "\" stroke-width=\"" + Number(line.width) +
                 "\" stroke-linecap=\"" + caps[static_cast<int>(line.cap)] +
                 "\" stroke-linejoin=\"" + joins[static_cast<int>(line.join)] +
                 "\" stroke-miterlimit=\"10\"" +
                 (line.dash > 0 ? " stroke-dasharray=\"" + Number(line.dash) + '"' : "") + "/>\n";
    }
    void Fill(const FilledPolygon& polygon) override {
        m_out += "<polygon points=\"" + Points(polygon.points) + "\" fill=\"" +
                 Color(polygon.color) + "\"/>\n";
    }
    void Write(const Text& text) override {
        static constexpr const char* anchors[] = {"start", "middle", "end"};
        m_out += "<text x=\"" + Number(text.x) + "\" y=\"" + Number(text.y) + "\" font-size=\"" +
                 Number(text.size) + "\" fill=\"" + Color(text.color) + '"';
        // Left is SVG's default anchor, "start", so it needs no attribute.
        if (text.align != TextAlign::Left)
            m_out += std::string(" text-anchor=\"") + anchors[static_cast<int>(text.align)] + '"';
        if (text.bold)
            m_out += " font-weight=\"bold\"";
        // xml:space="preserve" keeps runs of spaces in the text as they are.
        m_out += " xml:space=\"preserve\">";
        PutEscaped(text.text, m_out);
        m_out += "</text>\n";
    }
    void EndPage() override { m_out += "</svg>\n"; }

private:
    static std::string Box(double x, double y, double width, double height) {
        return " x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
               "\" height=\"" + Number(height) + '"';
    }
    // m_out refers to the caller's string, and m_title is a view, so both must stay valid while
    // the canvas writes.
    std::string& m_out;
    std::string_view m_title;
};

} // namespace

bool WriteSvgPage(const CChartLayout& layout, std::size_t index, const ByteSink& sink,
                  CChartCanvas* observer) {
    std::string out;
    CSvgCanvas canvas(out, layout.FileName());
    DrawChartPage(layout.Page(index), canvas, observer);
    // The page reaches the sink only once it is complete, and the sink's result is returned.
    return sink(out);
}

} // namespace chart
