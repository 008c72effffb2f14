/*
 * Draws chart shapes through GDI, taking sizes and positions in millimetres and turning them into
 * hundredths of a millimetre, the drawing units. A page is drawn between BeginPage and EndPage:
 * BeginPage saves the DC's state, sets a world transform from drawing units to device units with
 * the page's corner as origin, clips to the paper and paints it white, and EndPage gives the saved
 * state back. Pens and brushes are made for one call and deleted after it, while fonts are kept in
 * m_fonts by height and weight until the canvas is destroyed or the cache fills.
 */
#include "Win32ChartCanvas.h"

#include <cmath>
#include <vector>

#include "Utf8.h"
#include "Win32Text.h"

namespace {

// Drawing units to the millimetre: the world transform takes them to device units.
constexpr double kUnits = 100;
// How many fonts the cache holds before Font empties it to make room for a new one.
constexpr std::size_t kMostFonts = 32;

// Rounds to the nearest drawing unit: 1.234 mm gives 123.4, so 123; 1.235 mm gives 124.
LONG Units(double millimetres) {
    return static_cast<LONG>(std::lround(millimetres * kUnits));
}

COLORREF ColorOf(chart::Rgb color) {
    return RGB(color.r, color.g, color.b);
}

// Keeps the points' order and converts each one with Units.
std::vector<POINT> PointsOf(const std::vector<chart::Point>& points) {
    std::vector<POINT> out;
    out.reserve(points.size());
    for (const chart::Point& point : points)
        out.push_back(POINT{Units(point.x), Units(point.y)});
    return out;
}

// A GDI object selected into a DC for as long as this lives, then deleted.
class CSelected {
public:
    // Keeps the object that was selected before, so that the destructor can select it again and
    // the object is no longer in the DC when it is deleted.
    CSelected(HDC dc, HGDIOBJ object) : m_hDC(dc), m_hObject(object) {
        m_hPrevious = ::SelectObject(dc, object);
    }
    ~CSelected() {
        ::SelectObject(m_hDC, m_hPrevious);
        ::DeleteObject(m_hObject);
    }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hObject;
    HGDIOBJ m_hPrevious;
};

// A geometric pen's width is in world units, so the transform scales it with the page. The width
// is at least one drawing unit: 0.004 mm would round to 0 and becomes 1. A positive dash gives a
// dash and a gap of the same length: 0.5 mm gives {50, 50}.
HPEN MakePen(double width, chart::Rgb color, DWORD cap, DWORD join, double dash) {
    LOGBRUSH brush{BS_SOLID, ColorOf(color), 0};
    const DWORD units = static_cast<DWORD>(std::max<LONG>(1, Units(width)));
    if (dash > 0) {
        const DWORD pattern[2] = {static_cast<DWORD>(Units(dash)), static_cast<DWORD>(Units(dash))};
        return ::ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | cap | join, units, &brush, 2, pattern);
    }
    return ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | cap | join, units, &brush, 0, nullptr);
}

} // namespace

// Only stores the DC and placement; the DC is not touched until BeginPage.
CGdiChartCanvas::CGdiChartCanvas(HDC dc, double left, double top, double scaleX, double scaleY)
    : m_hDC(dc), m_dLeft(left), m_dTop(top), m_dScaleX(scaleX), m_dScaleY(scaleY) {}

// Write selects each font only while it draws, so none of these is still selected in the DC here.
CGdiChartCanvas::~CGdiChartCanvas() {
    for (const auto& [key, font] : m_fonts)
        ::DeleteObject(font);
}

void CGdiChartCanvas::BeginPage(chart::PaperSize size) {
    // EndPage passes this number to RestoreDC, which undoes the mode, transform, clip, alignment
    // and colours set while drawing the page.
    m_nSaved = ::SaveDC(m_hDC);
    ::SetGraphicsMode(m_hDC, GM_ADVANCED);
    ::SetMapMode(m_hDC, MM_TEXT);
    // The scale divides by kUnits, so one drawing unit becomes a fraction of a device unit: at 600
    // dots to the inch, 23.6 device units to the millimetre gives 0.236 per drawing unit.
    const XFORM transform{static_cast<FLOAT>(m_dScaleX / kUnits),
                          0,
                          0,
                          static_cast<FLOAT>(m_dScaleY / kUnits),
                          static_cast<FLOAT>(m_dLeft),
                          static_cast<FLOAT>(m_dTop)};
    ::SetWorldTransform(m_hDC, &transform);
    ::SetBkMode(m_hDC, TRANSPARENT);
    ::SetPolyFillMode(m_hDC, WINDING);
    ::SetMiterLimit(m_hDC, 10, nullptr);
    ::IntersectClipRect(m_hDC, 0, 0, Units(size.width), Units(size.height));
    // The clip is already set here, so this fill covers exactly the paper.
    Fill(chart::FilledRect{0, 0, size.width, size.height, {255, 255, 255}});
}

// FillRect takes the brush directly, so it is never selected and can be deleted right after.
void CGdiChartCanvas::Fill(const chart::FilledRect& rect) {
    const HBRUSH brush = ::CreateSolidBrush(ColorOf(rect.color));
    const RECT area{Units(rect.x), Units(rect.y), Units(rect.x + rect.width),
                    Units(rect.y + rect.height)};
    ::FillRect(m_hDC, &area, brush);
    ::DeleteObject(brush);
}

void CGdiChartCanvas::Frame(const chart::FramedRect& rect) {
    // The negated test also skips a width that is NaN, which a plain `<= 0` would let through.
    if (!(rect.lineWidth > 0))
        return;
    const CSelected pen(m_hDC,
                        MakePen(rect.lineWidth, rect.color, PS_ENDCAP_SQUARE, PS_JOIN_MITER, 0));
    // The null brush makes Rectangle draw the outline only; the previous brush is selected again
    // afterwards.
    const HGDIOBJ brush = ::SelectObject(m_hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(m_hDC, Units(rect.x), Units(rect.y), Units(rect.x + rect.width),
                Units(rect.y + rect.height));
    ::SelectObject(m_hDC, brush);
}

void CGdiChartCanvas::Stroke(const chart::Polyline& line) {
    if (line.points.empty() || !(line.width > 0))
        return;
    // Both tables are indexed by the enumerations' numeric values, so their order must follow the
    // order of chart's cap and join values.
    static constexpr DWORD caps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND};
    static constexpr DWORD joins[] = {PS_JOIN_MITER, PS_JOIN_BEVEL, PS_JOIN_ROUND};
    const CSelected pen(m_hDC, MakePen(line.width, line.color, caps[static_cast<int>(line.cap)],
                                       joins[static_cast<int>(line.join)], line.dash));
    const std::vector<POINT> points = PointsOf(line.points);
    ::Polyline(m_hDC, points.data(), static_cast<int>(points.size()));
}

void CGdiChartCanvas::Fill(const chart::FilledPolygon& polygon) {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (polygon.points.size() < 3)
        return;
    const CSelected brush(m_hDC, ::CreateSolidBrush(ColorOf(polygon.color)));
    // The null pen leaves the polygon without an outline, so only the brush's colour shows.
    const HGDIOBJ pen = ::SelectObject(m_hDC, ::GetStockObject(NULL_PEN));
    const std::vector<POINT> points = PointsOf(polygon.points);
    ::Polygon(m_hDC, points.data(), static_cast<int>(points.size()));
    ::SelectObject(m_hDC, pen);
}

// The text is converted from UTF-8 to a wide string. With TA_BASELINE, (x, y) is the baseline
// point, placed at the left end, the middle or the right end as the alignment chooses.
void CGdiChartCanvas::Write(const chart::Text& text) {
    if (!(text.size > 0))
        return;
    static constexpr UINT aligns[] = {TA_LEFT, TA_CENTER, TA_RIGHT};
    const std::wstring shown = win32::WideString(presentation::FromUtf8(text.text));
    // The previous font is selected again after TextOutW, so a cached font never stays in the DC
    // while Font might delete it.
    const HGDIOBJ font = ::SelectObject(m_hDC, Font(text.size, text.bold));
    ::SetTextAlign(m_hDC, TA_BASELINE | TA_NOUPDATECP | aligns[static_cast<int>(text.align)]);
    ::SetTextColor(m_hDC, ColorOf(text.color));
    ::TextOutW(m_hDC, Units(text.x), Units(text.y), shown.c_str(), static_cast<int>(shown.size()));
    ::SelectObject(m_hDC, font);
}

void CGdiChartCanvas::EndPage() {
    ::RestoreDC(m_hDC, m_nSaved);
}

// The cache is keyed by the height in drawing units and by weight. When it already holds
// kMostFonts fonts and the key is new, every font is deleted and the cache emptied before the new
// one is made; a key already cached never empties it.
HFONT CGdiChartCanvas::Font(double size, bool bold) {
    // A negative height asks for the em, as the layout measures it.
    const long height = Units(size);
    // A chart uses a few sizes; a bound keeps any other use in check.
    if (m_fonts.size() >= kMostFonts && m_fonts.find({height, bold}) == m_fonts.end()) {
        for (const auto& [key, font] : m_fonts)
            ::DeleteObject(font);
        m_fonts.clear();
    }
    // operator[] puts a null handle in for a new key, so the font is created in place and stays
    // cached.
    HFONT& font = m_fonts[{height, bold}];
    if (font == nullptr)
        font = ::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    return font;
}
