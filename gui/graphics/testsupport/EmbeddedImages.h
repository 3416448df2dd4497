#pragma once
// The check of the images a library asks for by name: each must be embedded
// in the program (the images of the program as it runs, without the fakes a
// test may add), decode, be the size its name promises and carry alpha.
// GoogleTest failures name the image; header only.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include <initializer_list>
#include <span>

namespace korr::testing {

struct EmbeddedImage
{
    const char* name;
    // Width and height in pixels at 100 %.
    int size;
};

inline void expectEmbeddedImages(std::span<const EmbeddedImage> images)
{
    const korr::gui::wx::ProgramGraphicsScope program;
    for (const EmbeddedImage& image : images) {
        SCOPED_TRACE(image.name);
        const wxBitmap bitmap = korr::gui::wx::loadIcon(image.name).bitmap(100);
        EXPECT_TRUE(bitmap.IsOk());
        if (!bitmap.IsOk())
            continue;
        EXPECT_EQ(bitmap.GetWidth(), image.size);
        EXPECT_EQ(bitmap.GetHeight(), image.size);
        EXPECT_TRUE(bitmap.HasAlpha());
    }
}

inline void expectEmbeddedImages(std::initializer_list<EmbeddedImage> images)
{
    expectEmbeddedImages(std::span<const EmbeddedImage>(images.begin(), images.size()));
}

} // namespace korr::testing
