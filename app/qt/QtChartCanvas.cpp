/*
 * Draws the chart's shapes with a QPainter whose units are the page's millimetres. BeginPage saves
 * the painter's state, clips to the page and paints it white, and EndPage restores that state, so
 * the two must be paired around each page's shapes. Each shape sets the pen or brush it draws with
 * before drawing.
 */
#include "QtChartCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Texts are shaped at this many units to the em and scaled down to their size, so that their
// width follows the em alone, whatever the device's resolution.
constexpr int kShapedEm = 64;

QColor ColorOf(chart::Rgb color) {
    return QColor(color.r, color.g, color.b);
}

QFont ChartFont(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kShapedEm);
    font.setBold(bold);
    // Without hinting, glyphs are not fitted to the 64-pixel grid they are shaped on, which the
    // later scaling would otherwise carry into the text's width.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace

CQtChartCanvas::CQtChartCanvas(QPainter& painter) : m_painter(painter) {}

void CQtChartCanvas::BeginPage(chart::PaperSize size) {
    // This save is undone only by EndPage's restore; an unpaired BeginPage leaves the clip and
    // render hints on the painter.
    m_painter.save();
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // IntersectClip keeps any clip already set on the painter and narrows it to the page, so
    // nothing is drawn outside the paper.
    m_painter.setClipRect(QRectF(0, 0, size.width, size.height), Qt::IntersectClip);
    m_painter.fillRect(QRectF(0, 0, size.width, size.height), Qt::white);
}

void CQtChartCanvas::Fill(const chart::FilledRect& rect) {
    m_painter.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height), ColorOf(rect.color));
}

void CQtChartCanvas::Frame(const chart::FramedRect& rect) {
    // The negated test also turns away a NaN width.
    if (!(rect.lineWidth > 0))
        return;
    m_painter.setPen(
        QPen(ColorOf(rect.color), rect.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height));
}

void CQtChartCanvas::Stroke(const chart::Polyline& line) {
    // A width of 0 would be Qt's one-pixel cosmetic pen: the layout never asks for one.
    if (line.points.empty() || !(line.width > 0))
        return;
    // These tables are read at the position of the line's cap and join values, so their order must
    // follow the order of those values.
    static constexpr Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap};
    static constexpr Qt::PenJoinStyle joins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin};
    QPen pen(ColorOf(line.color), line.width, Qt::SolidLine, caps[static_cast<int>(line.cap)],
             joins[static_cast<int>(line.join)]);
    // Qt measures the miter from the join's point, in half the ratio PDF and SVG use (10).
    pen.setMiterLimit(5);
    // Qt gives dash lengths in pen widths, so dividing by the width makes each dash and each gap
    // line.dash millimetres long: a 2 mm dash on a 0.5 mm line becomes {4, 4}.
    if (line.dash > 0)
        pen.setDashPattern({line.dash / line.width, line.dash / line.width});
    QPainterPath path(QPointF(line.points.front().x, line.points.front().y));
    for (std::size_t n = 1; n < line.points.size(); ++n)
        path.lineTo(line.points[n].x, line.points[n].y);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(path);
}

void CQtChartCanvas::Fill(const chart::FilledPolygon& polygon) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(polygon.points.size()));
    for (const chart::Point& point : polygon.points)
        points << QPointF(point.x, point.y);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ColorOf(polygon.color));
    // With no pen the edges get no outline, and winding fill also fills the parts where the
    // outline overlaps itself.
    m_painter.drawPolygon(points, Qt::WindingFill);
}

void CQtChartCanvas::Write(const chart::Text& text) {
    if (!(text.size > 0))
        return;
    const QFont font = ChartFont(text.bold);
    const QString shown =
        QString::fromUtf8(text.text.data(), static_cast<qsizetype>(text.text.size()));
    // The width is measured in the 64-unit font, the same units the scaled painter draws in, so
    // the shift needs no conversion. At size 3.5, a text 128 units wide is 7 mm, and centring it
    // shifts it by 64 units, which is 3.5 mm.
    const double width = QFontMetricsF(font).horizontalAdvance(shown);
    const double shift = text.align == chart::TextAlign::Left     ? 0
                         : text.align == chart::TextAlign::Center ? width / 2
                                                                  : width;
    m_painter.save();
    m_painter.translate(text.x, text.y);
    // The point (text.x, text.y) becomes the origin, and drawText puts the start of the baseline
    // there, less the shift. Save and restore undo the translation and scale before the next
    // shape.
    m_painter.scale(text.size / kShapedEm, text.size / kShapedEm);
    m_painter.setFont(font);
    m_painter.setPen(ColorOf(text.color));
    m_painter.drawText(QPointF(-shift, 0), shown);
    m_painter.restore();
}

void CQtChartCanvas::EndPage() {
    m_painter.restore();
}
