/*
 * Saves a Cairo context's anti-aliasing mode on construction, switches to the fast one and
 * restores the saved mode on destruction.
 */
#include "platform/antialias/FastAntialias.h"

#include <cairo.h>

namespace korr::platform {

FastAntialias::FastAntialias(void* cairoContext) : context_(cairoContext)
{
    if (!context_)
        return;
    auto* cairo = static_cast<cairo_t*>(context_);
    // Must be read before the switch below overwrites it.
    previous_ = static_cast<int>(cairo_get_antialias(cairo));
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_FAST);
}

FastAntialias::~FastAntialias()
{
    if (context_)
        cairo_set_antialias(static_cast<cairo_t*>(context_),
                            static_cast<cairo_antialias_t>(previous_));
}

} // namespace korr::platform
