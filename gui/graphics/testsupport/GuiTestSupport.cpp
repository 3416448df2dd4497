/*
 * Reads text contrast out of captured images and swaps system colours for a test. The label check
 * walks the window tree, maps each label to a rectangle of the capture, takes the commonest colour
 * there as the ground and the pixel with the highest contrast against it as the ink, then compares
 * their ratio with the least allowed. Windows are mapped by subtracting root's screen position, so
 * the capture must start at that point.
 */
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include "gui/graphics/ReadableColour.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <wx/stattext.h>
#include <wx/window.h>

namespace korr::testing {

void SystemColourScope::install(ui::SystemColourSource source)
{
    source_.reset();
    source_.emplace(std::move(source));
}

void SystemColourScope::restore()
{
    // The destructor comes here too, so after an explicit restore, or with nothing installed, no
    // further refresh is sent.
    if (!source_)
        return;
    // The guard ends before the notification, so that whoever refreshes on it reads the source
    // that is back.
    source_.reset();
    gui::wx::notifySystemColourChange();
}

wxColour pixelAt(const wxImage& shot, wxWindow* root, wxWindow* window, wxPoint inside)
{
    // With root at (100, 50), the window at (130, 90) and inside (5, 5) this is image pixel (35,
    // 45). The point is not clipped, so it must lie within the capture.
    const wxPoint at = window->GetScreenPosition() - root->GetScreenPosition() + inside;
    return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y));
}

bool nearColour(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

double contrastRatio(const wxColour& a, const wxColour& b)
{
    return gui::wx::colourContrast(a, b);
}

wxColour strongestAgainst(const wxImage& shot, wxRect area, const wxColour& background,
                          const wxColour& except, int ignore)
{
    // Clipping keeps the pixel reads within the image. An area wholly outside becomes empty, the
    // loops do not run and the background is returned.
    area.Intersect(wxRect(0, 0, shot.GetWidth(), shot.GetHeight()));
    wxColour best = background;
    // 1 is the ratio of equal colours, so only a pixel that differs in contrast can replace the
    // background; among equal ratios the first in row order stays.
    double bestRatio = 1.0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            const wxColour pixel(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
            if (except.IsOk() && nearColour(pixel, except, ignore))
                continue;
            const double ratio = contrastRatio(pixel, background);
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = pixel;
            }
        }
    }
    return best;
}

wxColour commonestColour(const wxImage& shot, wxRect area)
{
    area.Intersect(wxRect(0, 0, shot.GetWidth(), shot.GetHeight()));
    std::map<std::uint32_t, int> counts;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            ++counts[std::uint32_t(shot.GetRed(x, y)) << 16 |
                     std::uint32_t(shot.GetGreen(x, y)) << 8 | shot.GetBlue(x, y)];
    std::uint32_t commonest = 0;
    int most = 0;
    for (const auto& [rgb, count] : counts) {
        // The map runs in ascending RGB order and only a higher count wins, so a tie goes to the
        // smaller value: 50 black and 50 white pixels give black.
        if (count > most) {
            commonest = rgb;
            most = count;
        }
    }
    return wxColour((commonest >> 16) & 0xFF, (commonest >> 8) & 0xFF, commonest & 0xFF);
}

::testing::AssertionResult readsOnItsGround(const wxImage& shot, const wxRect& area, double least)
{
    const wxColour ground = commonestColour(shot, area);
    const wxColour ink = strongestAgainst(shot, area, ground);
    const double ratio = contrastRatio(ink, ground);
    if (ratio >= least)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the strongest pixel " << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on the ground "
           << ground.GetAsString(wxC2S_HTML_SYNTAX) << " stands " << ratio << " : 1 (least "
           << least << ") in " << area.x << "," << area.y << " " << area.width << "x"
           << area.height;
}

void expectLabelsRead(const wxImage& shot, wxWindow* root, double least)
{
    const auto visit = [&](const auto& self, wxWindow* window) -> void {
        // This ends the walk for the whole subtree, so labels inside a hidden or disabled panel
        // are not checked either.
        if (!window->IsShown() || !window->IsEnabled())
            return;
        if (auto* text = dynamic_cast<wxStaticText*>(window);
            text && !text->GetLabelText().IsEmpty() && window->GetSize().x > 0) {
            const wxPoint origin = window->GetScreenPosition() - root->GetScreenPosition();
            EXPECT_TRUE(readsOnItsGround(shot, wxRect(origin, window->GetSize()), least))
                << "the label \"" << text->GetLabelText().ToStdString() << "\"";
        }
        // Top-level children such as dialogs have a place of their own on the screen and are not
        // part of root's area.
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                self(self, child);
    };
    visit(visit, root);
}

wxBitmap SolidIconSource::bitmap(int)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), colour_.Red(), colour_.Green(), colour_.Blue());
    // This only creates the alpha channel; the fill after it makes the icon opaque.
    image.SetAlpha();
    std::fill_n(image.GetAlpha(), 16 * 16, 255);
    return wxBitmap(image, 32);
}

} // namespace korr::testing
