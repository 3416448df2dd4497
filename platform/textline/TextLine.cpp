#include "platform/textline/TextLine.h"

#include <pango/pangocairo.h>

namespace korr::platform {

TextLine::TextLine(void* cairoContext, const void* fontDescription, const char* text, int length)
{
    if (!cairoContext || !fontDescription || !text || length < 0)
        return;
    auto* cairo = static_cast<cairo_t*>(cairoContext);
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    if (!layout)
        return;
    layout_ = layout;
    context_ = cairo;
    pango_layout_set_font_description(layout, static_cast<const PangoFontDescription*>(fontDescription));
    pango_layout_set_text(layout, text, length);
    pango_layout_get_pixel_size(layout, &width_, &height_);
}

TextLine::~TextLine()
{
    if (layout_)
        g_object_unref(layout_);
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
