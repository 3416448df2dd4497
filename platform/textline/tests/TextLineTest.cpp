/*
 * Checks that a line whose layout is taken over from an ended line neither measures nor draws the
 * earlier text, by counting dark pixels on an image surface. The canvas starts white and the lines
 * are drawn in black, so a count of zero means that nothing was drawn.
 */
#include "platform/textline/TextLine.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

using korr::platform::TextLine;

namespace {

// A white image surface with its context, and a font.
struct Canvas
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 40);
    cairo_t* cairo = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("Sans 14");

    Canvas()
    {
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
    }
    ~Canvas()
    {
        pango_font_description_free(font);
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }
    // Counts the pixels whose first byte is below 128, so the faintest edges of a smoothed glyph
    // are left out. The flush makes Cairo finish its pending drawing before the bytes are read.
    int inked()
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (data[y * stride + x * 4] < 128)
                    ++count;
        return count;
    }
};

} // namespace

TEST(TextLine, ALineWithoutTextDrawsNothingOfTheLineBefore)
{
    Canvas canvas;
    {
        const TextLine earlier(canvas.cairo, canvas.font, "WWWW", 4);
        ASSERT_TRUE(earlier.ok());
        EXPECT_GT(earlier.width(), 0);
    }
    // The line that ended left its layout for the next one.
    const TextLine empty(canvas.cairo, canvas.font);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.width(), 0);
    empty.draw(5, 5, 0, 0, 0, 1);
    EXPECT_EQ(canvas.inked(), 0);

    TextLine shown(canvas.cairo, canvas.font);
    ASSERT_TRUE(shown.setText("WWWW", 4));
    shown.draw(5, 5, 0, 0, 0, 1);
    EXPECT_GT(canvas.inked(), 0);
}
