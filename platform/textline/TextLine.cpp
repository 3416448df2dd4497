#include "platform/textline/TextLine.h"

#include <deque>
#include <dlfcn.h>
#include <pango/pangocairo.h>
#include <string>
#include <unordered_map>

namespace korr::platform {

namespace {

using ScreenDefault = void* (*)();
using ScreenResolution = double (*)(void*);

// The resolution GDK gives the screen's text (GTK's "gtk-xft-dpi", which a
// desktop scaled to 150 % sets to 144), reached through the symbols the GUI
// library loaded; 0 without GDK or a screen.
double screenResolution()
{
    static const auto screen =
        reinterpret_cast<ScreenDefault>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto resolution =
        reinterpret_cast<ScreenResolution>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
    if (!screen || !resolution)
        return 0;
    void* s = screen();
    return s ? resolution(s) : 0;
}

// The layout of the last line that ended, for the next one (main thread).
PangoLayout* spareLayout = nullptr;

// A layout for the Cairo context at the screen's text resolution: the spare
// one brought up to date, or a new one.
PangoLayout* layoutFor(cairo_t* cairo)
{
    PangoLayout* layout = spareLayout;
    spareLayout = nullptr;
    if (layout) {
        // The last line's text goes with it: a line holds none until set.
        pango_layout_set_text(layout, "", 0);
        pango_cairo_update_layout(cairo, layout);
    } else
        layout = pango_cairo_create_layout(cairo);
    if (!layout)
        return nullptr;
    // The line takes the screen's text resolution, as the GUI library's own
    // text does; Pango's default, 96, drew it at two thirds of the ordinary
    // size on a desktop at 150 %. A context without a resolution of its
    // own answers a negative one.
    const double dpi = screenResolution();
    const double wanted = dpi > 0 ? dpi : -1;
    PangoContext* context = pango_layout_get_context(layout);
    if (pango_cairo_context_get_resolution(context) != wanted) {
        pango_cairo_context_set_resolution(context, wanted);
        pango_layout_context_changed(layout);
    }
    return layout;
}

} // namespace

TextLine::TextLine(void* cairoContext, const void* fontDescription)
{
    if (!cairoContext || !fontDescription)
        return;
    auto* cairo = static_cast<cairo_t*>(cairoContext);
    PangoLayout* layout = layoutFor(cairo);
    if (!layout)
        return;
    layout_ = layout;
    context_ = cairo;
    // The same description as the layout's changes nothing.
    pango_layout_set_font_description(layout,
                                      static_cast<const PangoFontDescription*>(fontDescription));
}

TextLine::TextLine(void* cairoContext, const void* fontDescription, const char* text, int length)
    : TextLine(text && length >= 0 ? cairoContext : nullptr, fontDescription)
{
    setText(text, length);
}

TextLine::~TextLine()
{
    if (!layout_)
        return;
    if (spareLayout)
        g_object_unref(spareLayout);
    spareLayout = static_cast<PangoLayout*>(layout_);
}

bool TextLine::setText(const char* text, int length)
{
    if (!layout_ || !text || length < 0)
        return false;
    auto* layout = static_cast<PangoLayout*>(layout_);
    pango_layout_set_text(layout, text, length);
    pango_layout_get_pixel_size(layout, &width_, &height_);
    return true;
}

void TextLine::draw(double x, double y, double red, double green, double blue, double alpha) const
{
    if (!layout_)
        return;
    auto* cairo = static_cast<cairo_t*>(context_);
    cairo_set_source_rgba(cairo, red, green, blue, alpha);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, static_cast<PangoLayout*>(layout_));
}

struct TextLineMemo::State
{
    // What the kept lines were shaped for.
    cairo_t* cairo = nullptr;
    unsigned serial = 0;
    PangoFontDescription* font = nullptr;
    // The layout every line's context comes from (its resolution set as a
    // TextLine's is).
    PangoLayout* base = nullptr;
    std::unordered_map<std::string, Line> lines;
    std::deque<std::string> order;

    ~State() { reset(); }

    void dropLines()
    {
        for (auto& entry : lines)
            g_object_unref(static_cast<PangoLayout*>(entry.second.layout));
        lines.clear();
        order.clear();
    }

    void reset()
    {
        dropLines();
        if (base)
            g_object_unref(base);
        base = nullptr;
        if (font)
            pango_font_description_free(font);
        font = nullptr;
        cairo = nullptr;
    }

    // Brings the kept lines up to date with this context and font: they
    // stay when the context's shaping is unchanged (Pango's context serial,
    // which its transformation and font options move, and the resolution)
    // and the font is equal. False when no layout can be made.
    bool bind(cairo_t* context, const PangoFontDescription* description)
    {
        if (!base) {
            base = layoutFor(context);
            if (!base)
                return false;
            cairo = context;
            pango_layout_set_font_description(base, description);
            font = pango_font_description_copy(description);
            serial = pango_context_get_serial(pango_layout_get_context(base));
            return true;
        }
        PangoContext* shaping = pango_layout_get_context(base);
        if (context != cairo) {
            pango_cairo_update_layout(context, base);
            cairo = context;
        }
        const double dpi = screenResolution();
        const double wanted = dpi > 0 ? dpi : -1;
        if (pango_cairo_context_get_resolution(shaping) != wanted) {
            pango_cairo_context_set_resolution(shaping, wanted);
            pango_layout_context_changed(base);
            dropLines();
        }
        if (!pango_font_description_equal(font, description)) {
            pango_font_description_free(font);
            font = pango_font_description_copy(description);
            pango_layout_set_font_description(base, description);
            dropLines();
        }
        const unsigned now = pango_context_get_serial(shaping);
        if (now != serial) {
            serial = now;
            dropLines();
        }
        return true;
    }
};

TextLineMemo::TextLineMemo() : state_(std::make_unique<State>()) {}

TextLineMemo::~TextLineMemo() = default;

const TextLineMemo::Line* TextLineMemo::line(void* cairoContext, const void* fontDescription,
                                             const char* text, int length)
{
    if (!cairoContext || !fontDescription || !text || length < 0)
        return nullptr;
    State& s = *state_;
    if (!s.bind(static_cast<cairo_t*>(cairoContext),
                static_cast<const PangoFontDescription*>(fontDescription)))
        return nullptr;
    std::string key(text, std::size_t(length));
    if (auto found = s.lines.find(key); found != s.lines.end())
        return &found->second;
    if (int(s.lines.size()) >= kCapacity) {
        auto oldest = s.lines.find(s.order.front());
        g_object_unref(static_cast<PangoLayout*>(oldest->second.layout));
        s.lines.erase(oldest);
        s.order.pop_front();
    }
    // A layout of the base's context shapes as a TextLine's layout does.
    PangoLayout* layout = pango_layout_new(pango_layout_get_context(s.base));
    pango_layout_set_font_description(layout, s.font);
    pango_layout_set_text(layout, text, length);
    Line line;
    line.layout = layout;
    pango_layout_get_pixel_size(layout, &line.width, &line.height);
    s.order.push_back(key);
    return &s.lines.emplace(std::move(key), line).first->second;
}

void TextLineMemo::draw(const Line& line, double x, double y, double red, double green, double blue,
                        double alpha) const
{
    cairo_t* cairo = state_->cairo;
    if (!line.layout || !cairo)
        return;
    cairo_set_source_rgba(cairo, red, green, blue, alpha);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, static_cast<PangoLayout*>(line.layout));
}

void TextLineMemo::clear()
{
    state_->dropLines();
    // The next paint's context may be a new one at the same address: the
    // first look-up after a clear brings the shaping up to date with it.
    state_->cairo = nullptr;
}

} // namespace korr::platform
