#include "platform/textline/TextLine.h"

#include <dlfcn.h>
#include <pango/pangocairo.h>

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
    if (layout)
        pango_cairo_update_layout(cairo, layout);
    else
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

} // namespace korr::platform
