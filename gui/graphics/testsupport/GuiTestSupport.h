#pragma once
// Support for the tests of the GUI toolkit: a fixed resolution for the DPI
// functions, a system colour source installed for one test, the pixels of
// captures compared with a tolerance and a plain icon source.
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"

#include <gtest/gtest.h>
#include <optional>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

namespace korr::testing {

// Every window, context and the screen at `dpi` pixels per inch (install it
// with a guard of DpiSourceHook).
class FixedDpi : public gui::wx::DpiSource
{
public:
    explicit FixedDpi(int dpi) : dpi(dpi) {}
    int screenDpi() override { return dpi; }
    int windowDpi(const wxWindow&) override { return dpi; }
    wxSize dcDpi(const wxDC&) override { return wxSize(dpi, dpi); }

    int dpi;
};

// The system colours a test gives: `install` sets a source through a guard
// of the hook (the colours that windows already took change only once they
// are refreshed; a second install replaces the first); at `restore`, and at
// the latest when the scope ends, the source from before comes back and the
// system colours are refreshed.
class SystemColourScope
{
public:
    SystemColourScope() = default;
    explicit SystemColourScope(ui::SystemColourSource source) { install(std::move(source)); }
    ~SystemColourScope() { restore(); }
    SystemColourScope(const SystemColourScope&) = delete;
    SystemColourScope& operator=(const SystemColourScope&) = delete;

    void install(ui::SystemColourSource source);
    void restore();

private:
    std::optional<ui::SystemColourHook::Scope> source_;
};

// The pixel of a capture of `root` at `inside` of `window` (a window in
// root's tree, or root itself).
wxColour pixelAt(const wxImage& shot, wxWindow* root, wxWindow* window, wxPoint inside);

// True when each channel differs by at most `tolerance`.
bool nearColour(const wxColour& a, const wxColour& b, int tolerance = 3);

// The contrast ratio of two colours as readers of text measure it (relative
// luminances of sRGB, (lighter + 0.05) / (darker + 0.05)): 1 for equal
// colours, 21 for black on white; 4.5 is the least for body text.
double contrastRatio(const wxColour& a, const wxColour& b);

// What a reader sees of text drawn on `background` inside `area` of `shot`
// (image coordinates, clipped to the image): the pixel that stands out most
// from the background (the darkest run of dark text on a light ground, the
// lightest of light text on a dark one). Anti-aliasing and the face a machine
// draws with change the edges of glyphs, not their cores. Pixels within
// `ignore` of `except` (an underline, a caret) are passed over when given.
wxColour strongestAgainst(const wxImage& shot, wxRect area, const wxColour& background,
                          const wxColour& except = wxNullColour, int ignore = 24);

// The colour most pixels of `area` of `shot` have (image coordinates,
// clipped to the image): the ground a text is drawn on where the text
// covers less of the area than the ground. Black for an empty area.
wxColour commonestColour(const wxImage& shot, wxRect area);

// Whether the text drawn inside `area` of `shot` reads on its ground (the
// commonest colour there): the strongest pixel (strongestAgainst) stands at
// least `least` : 1 from it. The failure names both colours.
::testing::AssertionResult readsOnItsGround(const wxImage& shot, const wxRect& area,
                                            double least = 4.5);

// Every shown, enabled static text with a label in root's tree (the GUI
// library's and the toolkit's labels) reads on its ground in `shot`, a
// capture of `root` (readsOnItsGround over the label's rectangle); each
// failure names the label.
void expectLabelsRead(const wxImage& shot, wxWindow* root, double least = 4.5);

// A solid, opaque 16 x 16 icon of one colour (32 bits, with alpha) at every
// scale.
class SolidIconSource : public gui::wx::IconSource
{
public:
    explicit SolidIconSource(wxColour colour) : colour_(colour) {}
    wxBitmap bitmap(int scale) override;
    bool equals(const gui::wx::IconSource& other) const override { return &other == this; }

private:
    wxColour colour_;
};

} // namespace korr::testing
