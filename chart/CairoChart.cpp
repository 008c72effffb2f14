#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <pango/pangocairo.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "ChartCanvas.h"
#include "MemoryBudget.h"

namespace chart {

namespace {

constexpr double kPointsPerMillimetre = 72 / 25.4;

template <typename T, void (*Release)(T*)> struct Releaser {
    void operator()(T* object) const { Release(object); }
};
using Surface = std::unique_ptr<cairo_surface_t, Releaser<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Releaser<cairo_t, cairo_destroy>>;
using FontDescription =
    std::unique_ptr<PangoFontDescription,
                    Releaser<PangoFontDescription, pango_font_description_free>>;

void ReleaseObject(PangoLayout* layout) {
    g_object_unref(layout);
}
using Layout = std::unique_ptr<PangoLayout, Releaser<PangoLayout, ReleaseObject>>;

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    const ByteSink& sink = *static_cast<const ByteSink*>(closure);
    return sink(std::string_view(reinterpret_cast<const char*>(data), length))
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

void SetColor(cairo_t* cr, Rgb color) {
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

void PathOf(cairo_t* cr, const std::vector<Point>& points) {
    cairo_new_path(cr);
    for (const Point& point : points)
        cairo_line_to(cr, point.x, point.y);
}

// Draws on a cairo context whose user space is the page in millimetres. Text goes through Pango,
// which finds a font for every character it can and draws a box with the character's code for
// one that no font has. Metrics are neither hinted nor rounded, so that a text takes the same
// room at every resolution.
//
// What a PDF page costs is mostly what cairo does for each call it is given, twice over (once to
// see what the page needs, once to write it), and the numbers it prints, so the canvas gives it
// few calls and few numbers: a text is shaped once and kept as its glyphs, the glyphs of a page
// are handed over at its end in one call for each font and colour (texts never lie under the
// shapes of a page), and lines are stroked in the device's units, where a PDF needs no matrix of
// their own around each of them.
class CCairoCanvas : public CChartCanvas {
public:
    explicit CCairoCanvas(cairo_t* cr)
        : m_cr(cr), m_layout(pango_cairo_create_layout(cr)),
          m_font(pango_font_description_from_string("DejaVu Sans")),
          m_withText(cairo_surface_has_show_text_glyphs(cairo_get_target(cr)) != 0) {
        cairo_get_matrix(cr, &m_matrix);
        m_scale = m_matrix.xx;
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        PangoContext* context = pango_layout_get_context(m_layout.get());
        pango_cairo_context_set_font_options(context, options);
        pango_context_set_round_glyph_positions(context, FALSE);
        cairo_font_options_destroy(options);
        pango_layout_context_changed(m_layout.get());
    }

    void BeginPage(PaperSize) override {}
    void Fill(const FilledRect& rect) override {
        cairo_rectangle(m_cr, rect.x, rect.y, rect.width, rect.height);
        SetColor(m_cr, rect.color);
        cairo_fill(m_cr);
    }
    void Frame(const FramedRect& rect) override {
        cairo_rectangle(m_cr, rect.x, rect.y, rect.width, rect.height);
        SetColor(m_cr, rect.color);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
        StrokeInDeviceUnits(rect.lineWidth, 0);
    }
    void Stroke(const Polyline& line) override {
        static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE,
                                                    CAIRO_LINE_CAP_ROUND};
        static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL,
                                                      CAIRO_LINE_JOIN_ROUND};
        PathOf(m_cr, line.points);
        SetColor(m_cr, line.color);
        cairo_set_line_cap(m_cr, caps[static_cast<int>(line.cap)]);
        cairo_set_line_join(m_cr, joins[static_cast<int>(line.join)]);
        cairo_set_miter_limit(m_cr, 10);
        StrokeInDeviceUnits(line.width, line.dash);
    }
    void Fill(const FilledPolygon& polygon) override {
        PathOf(m_cr, polygon.points);
        cairo_close_path(m_cr);
        SetColor(m_cr, polygon.color);
        cairo_fill(m_cr);
    }
    void Write(const Text& text) override {
        const Shaped& shaped = ShapedText(text);
        const double shift = text.align == TextAlign::Left     ? 0
                             : text.align == TextAlign::Center ? shaped.width / 2
                                                               : shaped.width;
        cairo_move_to(m_cr, text.x - shift, text.y - shaped.baseline);
        if (shaped.layout) {
            SetColor(m_cr, text.color);
            pango_cairo_show_layout(m_cr, shaped.layout.get());
            return;
        }
        // Where Pango would start: the point as cairo keeps it.
        double originX = 0;
        double originY = 0;
        cairo_get_current_point(m_cr, &originX, &originY);
        cairo_new_path(m_cr);
        for (const GlyphRun& run : shaped.runs)
            Queue(run, text.color, originX, originY);
        // An image is drawn as it comes: glyphs drawn together are blended as one, which would
        // change the pixels where neighbours touch.
        if (!m_withText)
            ShowPending();
    }
    void EndPage() override { ShowPending(); }

private:
    void ShowPending() {
        for (const Pending& pending : m_pending) {
            cairo_set_scaled_font(m_cr, pending.font.get());
            SetColor(m_cr, pending.color);
            if (m_withText)
                cairo_show_text_glyphs(
                    m_cr, pending.text.data(), static_cast<int>(pending.text.size()),
                    pending.glyphs.data(), static_cast<int>(pending.glyphs.size()),
                    pending.clusters.data(), static_cast<int>(pending.clusters.size()),
                    cairo_text_cluster_flags_t{});
            else
                cairo_show_glyphs(m_cr, pending.glyphs.data(),
                                  static_cast<int>(pending.glyphs.size()));
        }
        m_pending.clear();
    }

    using ScaledFont = std::unique_ptr<cairo_scaled_font_t,
                                       Releaser<cairo_scaled_font_t, cairo_scaled_font_destroy>>;

    // A glyph of a run, placed in Pango's units from the run's start.
    struct PlacedGlyph {
        unsigned long index;
        int x;
        int y;
    };
    // The part of a text that one font draws, left to right.
    struct GlyphRun {
        ScaledFont font;
        int x; // from the text's start, in Pango's units
        int y; // the baseline
        std::vector<PlacedGlyph> glyphs;
        std::string text;                           // the characters the glyphs stand for
        std::vector<cairo_text_cluster_t> clusters; // which glyphs stand for which characters
    };
    // A text laid out once: the cells of a chart repeat a few texts ("yes", "Automatic", ...)
    // on every row. Its glyph runs, or, for what only Pango draws (a box for a character no
    // font has, right-to-left text), the layout itself.
    struct Shaped {
        Layout layout;
        std::vector<GlyphRun> runs;
        double width;
        double baseline;
    };
    // The glyphs of the page in one font and colour, drawn at its end.
    struct Pending {
        ScaledFont font;
        Rgb color;
        std::vector<cairo_glyph_t> glyphs;
        std::string text;
        std::vector<cairo_text_cluster_t> clusters;
    };

    // Strokes the path with the line's width and dash as the user space gives them, in the
    // device's units.
    void StrokeInDeviceUnits(double width, double dash) {
        cairo_identity_matrix(m_cr);
        cairo_set_line_width(m_cr, width * m_scale);
        const double deviceDash = dash * m_scale;
        cairo_set_dash(m_cr, &deviceDash, dash > 0 ? 1 : 0, 0);
        cairo_stroke(m_cr);
        cairo_set_matrix(m_cr, &m_matrix);
    }

    void Queue(const GlyphRun& run, Rgb color, double originX, double originY) {
        auto found = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
            return p.font.get() == run.font.get() && p.color == color;
        });
        if (found == m_pending.end()) {
            m_pending.push_back(Pending{
                ScaledFont(cairo_scaled_font_reference(run.font.get())), color, {}, {}, {}});
            found = std::prev(m_pending.end());
        }
        // As Pango places them, to the same bits.
        const double baseX = originX + static_cast<double>(run.x) / PANGO_SCALE;
        const double baseY = originY + static_cast<double>(run.y) / PANGO_SCALE;
        for (const PlacedGlyph& glyph : run.glyphs)
            found->glyphs.push_back(cairo_glyph_t{
                glyph.index, baseX + static_cast<double>(glyph.x) / PANGO_SCALE,
                glyph.y == 0 ? baseY : baseY + static_cast<double>(glyph.y) / PANGO_SCALE});
        found->text += run.text;
        found->clusters.insert(found->clusters.end(), run.clusters.begin(), run.clusters.end());
    }

    // The runs of a layout of one line of left-to-right text that every font drew; false for
    // anything else.
    static bool GlyphRunsOf(PangoLayout* layout, std::vector<GlyphRun>& runs) {
        if (pango_layout_get_line_count(layout) != 1)
            return false;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        const int baseline = pango_layout_iter_get_baseline(iter);
        pango_layout_iter_free(iter);
        const char* text = pango_layout_get_text(layout);
        int x = line.x;
        for (GSList* l = pango_layout_get_line_readonly(layout, 0)->runs; l; l = l->next) {
            PangoGlyphItem* item = static_cast<PangoGlyphItem*>(l->data);
            const PangoAnalysis& analysis = item->item->analysis;
            if ((analysis.level & 1) != 0 || item->y_offset != 0 || item->start_x_offset != 0 ||
                item->end_x_offset != 0 || analysis.font == nullptr)
                return false;
            cairo_scaled_font_t* font =
                pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(analysis.font));
            if (font == nullptr || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS)
                return false;
            GlyphRun run{ScaledFont(cairo_scaled_font_reference(font)), x, baseline, {}, {}, {}};
            const PangoGlyphString* glyphs = item->glyphs;
            int position = 0;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& info = glyphs->glyphs[i];
                if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0)
                    return false;
                if (info.glyph != PANGO_GLYPH_EMPTY)
                    run.glyphs.push_back(PlacedGlyph{info.glyph, position + info.geometry.x_offset,
                                                     info.geometry.y_offset});
                position += info.geometry.width;
            }
            run.text.assign(text + item->item->offset,
                            static_cast<std::size_t>(item->item->length));
            std::size_t bytes = 0;
            std::size_t counted = 0;
            PangoGlyphItemIter cluster;
            if (pango_glyph_item_iter_init_start(&cluster, item, text)) {
                do {
                    int count = cluster.end_glyph - cluster.start_glyph;
                    for (int i = cluster.start_glyph; i < cluster.end_glyph; ++i)
                        count -= glyphs->glyphs[i].glyph == PANGO_GLYPH_EMPTY ? 1 : 0;
                    const int length = cluster.end_index - cluster.start_index;
                    if (length < 1 || count < 0)
                        return false;
                    run.clusters.push_back(cairo_text_cluster_t{length, count});
                    bytes += static_cast<std::size_t>(length);
                    counted += static_cast<std::size_t>(count);
                } while (pango_glyph_item_iter_next_cluster(&cluster));
            }
            // cairo refuses clusters that do not cover the text and the glyphs exactly.
            if (bytes != run.text.size() || counted != run.glyphs.size())
                return false;
            x += pango_glyph_string_get_width(item->glyphs);
            runs.push_back(std::move(run));
        }
        return true;
    }

    const Shaped& ShapedText(const Text& text) {
        std::string key = text.text;
        key.push_back(text.bold ? '\x01' : '\x02');
        key.append(reinterpret_cast<const char*>(&text.size), sizeof text.size);
        if (const auto found = m_shaped.find(key); found != m_shaped.end())
            return found->second;
        if (m_shaped.size() >= kMostShaped)
            m_shaped.clear();
        // Laid out in the one layout kept for it; a copy stays only where Pango draws the text.
        PangoLayout* layout = m_layout.get();
        pango_font_description_set_absolute_size(m_font.get(), text.size * PANGO_SCALE);
        pango_font_description_set_weight(m_font.get(),
                                          text.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, m_font.get());
        pango_layout_set_text(layout, text.text.data(), static_cast<int>(text.text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double width = static_cast<double>(logical.width) / PANGO_SCALE;
        const double baseline =
            static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        std::vector<GlyphRun> runs;
        Layout drawn;
        if (!GlyphRunsOf(layout, runs)) {
            runs.clear();
            drawn.reset(pango_layout_copy(layout));
        }
        return m_shaped
            .emplace(std::move(key), Shaped{std::move(drawn), std::move(runs), width, baseline})
            .first->second;
    }

    static constexpr std::size_t kMostShaped = 1024;
    cairo_t* m_cr;
    Layout m_layout; // where every text is laid out, in the context of all
    FontDescription m_font;
    bool m_withText; // whether the surface keeps the characters beside the glyphs (PDF)
    cairo_matrix_t m_matrix{};
    double m_scale = 1;
    std::unordered_map<std::string, Shaped> m_shaped;
    std::vector<Pending> m_pending;
};

// What the text library may take while it draws a page: its glyph caches and the shaping of one
// text at a time.
constexpr std::size_t kTextRoom = std::size_t{24} << 20;

void* volatile g_probe = nullptr; // keeps the compiler from leaving out the probe below

// Whether `bytes` for the page and the text library's share could be had now, within the
// budget. GLib ends the process where an allocation fails, so a page that might run short must
// not be started: it fails as one too large for the memory there is.
bool RoomToDraw(std::size_t bytes) {
    if (bytes > plotstyle::LoadMemoryBudget() - kTextRoom)
        return false;
    g_probe = std::malloc(bytes + kTextRoom);
    if (g_probe == nullptr)
        return false;
    std::free(g_probe);
    g_probe = nullptr;
    return true;
}

// Sets the text library up, once, before a page takes its memory; false when there is too little
// memory for it: the font configuration, read
// on a thread of its own (whose stack and heap take more address space than a page of text), and
// the fonts. Done while little else is held, so that the page's memory is what is left to check.
bool PrepareText() {
    static const bool prepared = [] {
#ifdef __GLIBC__
        // A thread's first allocation would reserve a heap of its own, 64 MB of address space
        // or more; one heap for every thread keeps a memory limit for what is used.
        mallopt(M_ARENA_MAX, 1);
#endif
        if (!RoomToDraw(kTextRoom))
            return false;
        const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
        const Context cr(cairo_create(surface.get()));
        CCairoCanvas canvas(cr.get());
        for (const bool bold : {false, true})
            canvas.Write(Text{0, 0, 1, "Ag 0.25", bold, TextAlign::Left, {}});
        return true;
    }();
    return prepared;
}

bool Finished(cairo_surface_t* surface) {
    cairo_surface_finish(surface);
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

} // namespace

bool ChartFormatBuiltIn(ChartFormat) {
    return true;
}

std::string_view BuiltInChartFormats() {
    return "PDF, PNG, SVG";
}

bool WritePdfChart(const CChartLayout& layout, const ByteSink& sink, CChartCanvas* observer) {
    const PaperSize size = layout.Size();
    const Surface surface(cairo_pdf_surface_create_for_stream(
        WriteToSink, const_cast<ByteSink*>(&sink), size.width * kPointsPerMillimetre,
        size.height * kPointsPerMillimetre));
    // The same table gives the same bytes: no date of making, whatever the clock says.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                   layout.FileName().c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                   "Dovadude " DOVADUDE_VERSION);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE, "");
    const Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), kPointsPerMillimetre, kPointsPerMillimetre);
    if (!PrepareText())
        return false;
    CCairoCanvas canvas(cr.get());
    for (std::size_t index = 0; index < layout.PageCount(); ++index) {
        if (!RoomToDraw(0))
            return false;
        // The sheet first: cairo checks what every later shape covers against what was drawn
        // before, which for a page of hundreds of small shapes costs more than drawing them;
        // within one rectangle of the whole page each check is at once answered.
        cairo_rectangle(cr.get(), 0, 0, size.width, size.height);
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_fill(cr.get());
        DrawChartPage(layout.Page(index), canvas, observer);
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    return Finished(surface.get());
}

bool WritePngPage(const CChartLayout& layout, std::size_t index, double dpi, const ByteSink& sink,
                  CChartCanvas* observer) {
    const PaperSize size = layout.Size();
    if (!PrepareText())
        return false;
    const double scale = dpi / 25.4;
    const int width = static_cast<int>(std::lround(size.width * scale));
    const int height = static_cast<int>(std::lround(size.height * scale));
    // The surface, and as much again for the PNG encoder's rows and the stream it writes.
    if (!RoomToDraw(
            2 * static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) *
            static_cast<std::size_t>(height)))
        return false;
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    const Context cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    CCairoCanvas canvas(cr.get());
    DrawChartPage(layout.Page(index), canvas, observer);
    cairo_surface_flush(surface.get());
    return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_write_to_png_stream(surface.get(), WriteToSink,
                                             const_cast<ByteSink*>(&sink)) == CAIRO_STATUS_SUCCESS;
}

} // namespace chart
