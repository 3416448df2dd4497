// The fast anti-aliasing of a Cairo context: on for the object's life, the
// previous mode back afterwards, and a stroke drawn meanwhile still smoothed
// (partly covered pixels along a slanted edge, not only empty and full ones).
#include "platform/antialias/FastAntialias.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <set>

using korr::platform::FastAntialias;

namespace {

struct Surface
{
    Surface()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32), cairo_surface_destroy),
          context(cairo_create(surface.get()), cairo_destroy)
    {}
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> context;
};

} // namespace

TEST(FastAntialias, OnForItsLifeThenThePreviousModeBack)
{
    for (const cairo_antialias_t before : {CAIRO_ANTIALIAS_DEFAULT, CAIRO_ANTIALIAS_NONE,
                                           CAIRO_ANTIALIAS_GRAY, CAIRO_ANTIALIAS_BEST}) {
        SCOPED_TRACE(static_cast<int>(before));
        Surface s;
        cairo_set_antialias(s.context.get(), before);
        {
            const FastAntialias fast(s.context.get());
            EXPECT_EQ(cairo_get_antialias(s.context.get()), CAIRO_ANTIALIAS_FAST);
        }
        EXPECT_EQ(cairo_get_antialias(s.context.get()), before);
    }
    const FastAntialias none(nullptr);
}

TEST(FastAntialias, AStrokeStaysSmoothed)
{
    Surface s;
    cairo_t* cr = s.context.get();
    {
        const FastAntialias fast(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, 2.0);
        cairo_move_to(cr, 2.0, 2.0);
        cairo_line_to(cr, 62.0, 25.0);
        cairo_stroke(cr);
    }
    cairo_surface_flush(s.surface.get());
    const unsigned char* data = cairo_image_surface_get_data(s.surface.get());
    const int stride = cairo_image_surface_get_stride(s.surface.get());
    std::set<int> partial;
    bool full = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x);
            const int alpha = static_cast<int>(pixel >> 24);
            full = full || alpha == 255;
            if (alpha > 0 && alpha < 255)
                partial.insert(alpha);
        }
    EXPECT_TRUE(full);
    // Several levels of partial coverage: edges are blended, not stepped.
    EXPECT_GE(partial.size(), 4u);
}
