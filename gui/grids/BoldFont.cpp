#include "gui/grids/BoldFont.h"

#include <wx/font.h>

#include <array>
#include <cstddef>
#include <utility>

namespace korr::gui::wx {

namespace {

constexpr std::size_t kEntries = 8;

// Pairs of (font, its bold copy), most recently used first. The held font
// keeps its data alive, so an entry's identity cannot be reused by another font.
struct BoldFontCache
{
    std::array<std::pair<wxFont, wxFont>, kEntries> entries;
    std::size_t used = 0;
};

BoldFontCache& cache()
{
    static BoldFontCache held;
    return held;
}

// Moves entry `at` to the front, shifting those before it back by one.
void moveToFront(BoldFontCache& c, std::size_t at)
{
    for (std::size_t i = at; i > 0; --i)
        std::swap(c.entries[i], c.entries[i - 1]);
}

} // namespace

wxFont boldFont(const wxFont& font)
{
    if (!font.IsOk())
        return font;
    BoldFontCache& c = cache();
    const wxObjectRefData* data = font.GetRefData();
    for (std::size_t i = 0; i < c.used; ++i) {
        if (c.entries[i].first.GetRefData() == data) {
            moveToFront(c, i);
            return c.entries[0].second;
        }
    }
    wxFont bold(font);
    bold.SetNumericWeight(wxFONTWEIGHT_BOLD);
    // A full cache gives up its least recently used entry.
    const std::size_t at = c.used < kEntries ? c.used++ : kEntries - 1;
    c.entries[at] = {font, bold};
    moveToFront(c, at);
    return bold;
}

} // namespace korr::gui::wx
