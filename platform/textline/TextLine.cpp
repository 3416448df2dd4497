#include "platform/textline/TextLine.h"

#include <dlfcn.h>

namespace korr::platform {

namespace {

// The C signatures of the functions looked up: opaque pointers stand for
// cairo_t*, PangoLayout* and PangoFontDescription*.
struct PangoCalls
{
    using CreateLayout = void* (*)(void* cairo);
    using SetFont = void (*)(void* layout, const void* description);
    using SetText = void (*)(void* layout, const char* text, int length);
    using PixelSize = void (*)(void* layout, int* width, int* height);
    using ShowLayout = void (*)(void* cairo, void* layout);
    using Unref = void (*)(void* object);
    using MoveTo = void (*)(void* cairo, double x, double y);
    using SetSource = void (*)(void* cairo, double red, double green, double blue, double alpha);

    CreateLayout createLayout = nullptr;
    SetFont setFont = nullptr;
    SetText setText = nullptr;
    PixelSize pixelSize = nullptr;
    ShowLayout showLayout = nullptr;
    Unref unref = nullptr;
    MoveTo moveTo = nullptr;
    SetSource setSource = nullptr;

    bool ok() const
    {
        return createLayout && setFont && setText && pixelSize && showLayout && unref && moveTo &&
               setSource;
    }
};

template <class F>
void find(F& function, const char* name)
{
    function = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

const PangoCalls& calls()
{
    static const PangoCalls found = [] {
        PangoCalls c;
        find(c.createLayout, "pango_cairo_create_layout");
        find(c.setFont, "pango_layout_set_font_description");
        find(c.setText, "pango_layout_set_text");
        find(c.pixelSize, "pango_layout_get_pixel_size");
        find(c.showLayout, "pango_cairo_show_layout");
        find(c.unref, "g_object_unref");
        find(c.moveTo, "cairo_move_to");
        find(c.setSource, "cairo_set_source_rgba");
        return c;
    }();
    return found;
}

} // namespace

bool TextLine::available()
{
    return calls().ok();
}

TextLine::TextLine(void* cairoContext, const void* fontDescription, const char* text, int length)
{
    const PangoCalls& c = calls();
    if (!c.ok() || !cairoContext || !fontDescription || !text || length < 0)
        return;
    layout_ = c.createLayout(cairoContext);
    if (!layout_)
        return;
    context_ = cairoContext;
    c.setFont(layout_, fontDescription);
    c.setText(layout_, text, length);
    c.pixelSize(layout_, &width_, &height_);
}

TextLine::~TextLine()
{
    if (layout_)
        calls().unref(layout_);
}

void TextLine::draw(double x, double y, double red, double green, double blue, double alpha) const
{
    if (!layout_)
        return;
    const PangoCalls& c = calls();
    c.setSource(context_, red, green, blue, alpha);
    c.moveTo(context_, x, y);
    c.showLayout(context_, layout_);
}

} // namespace korr::platform
