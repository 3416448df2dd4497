#pragma once
// The drawing side of icons: korr::gui::wx::IconSource gives the bitmaps of
// an icon at any display scale, and korr::gui::wx::Icon is the value windows
// hold: a shared source and the path of the image file it was loaded from
// (the core's korr::ui::Icon, so that variants can carry it). Copies share
// the source; the icons derived from one (colourised, disabled, with a
// background) have an empty path.
//
// Sources do not change after construction apart from their caches, so any
// number of icons share one. Main thread only (bitmaps of the GUI library).
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/Icon.h"

#include <functional>
#include <memory>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

class wxWindow;

namespace korr {
class Archive;
}

namespace korr::gui::wx {

class IconSource : public ui::IconSource
{
public:
    // The icon drawn for a display scale in percent (100 = one bitmap pixel
    // per logical pixel, 150 = 1.5 times as many); the bitmap's scale factor
    // is scalePercent / 100 unless the source says otherwise. An invalid
    // bitmap when there is nothing to draw.
    virtual wxBitmap bitmap(int scalePercent) = 0;
    // The resource name the source serves; empty unless it has one.
    virtual String name() const { return {}; }
    // A bitmap whose pixels fit inside `size`, scale factor 1. By default
    // the bitmap at maxScale() resampled to fit, aspect kept.
    virtual wxBitmap scaledInside(const wxSize& size);
    // The largest scale (percent) for which the source has native pixels.
    virtual int maxScale() const { return 100; }
    // True when `other` is of exactly the same kind and has the same content.
    virtual bool equals(const IconSource& other) const = 0;
};

// Equal when both are the same object, or both present and a's equals
// accepts b; one null and one present differ (two nulls are the same).
bool sameIconSource(const std::shared_ptr<const IconSource>& a,
                    const std::shared_ptr<const IconSource>& b);
bool sameIconSource(const IconSource* a, const IconSource* b);

// A bitmap resampled to fit inside `size`, aspect kept, scale factor 1.
wxBitmap fitBitmap(const wxBitmap& bitmap, const wxSize& size);

class Icon : public ui::Icon
{
public:
    Icon() = default;
    explicit Icon(std::shared_ptr<IconSource> source, String path = {})
        : ui::Icon(std::move(source), std::move(path))
    {}
    // The drawing source of a core icon, when it has one.
    explicit Icon(const ui::Icon& icon) : ui::Icon(icon) {}

    // An icon of the bitmap as it is at scale 100 (an empty path).
    static Icon fromBitmap(wxBitmap bitmap);

    // The drawing source; null without one (or for a source of another kind).
    IconSource* drawingSource() const;
    // The drawing source, shared; null without one.
    std::shared_ptr<IconSource> sharedSource() const;
    // The image file the icon was loaded from; empty otherwise.
    const String& path() const { return ui::Icon::name(); }
    // The icon's path when it has one, else its source's name (empty
    // without a source).
    String name() const;

    // The icon at a display scale; invalid for an empty icon.
    wxBitmap bitmap(int scalePercent) const;
    // The icon at the window's DPI percentage (the application's top window
    // for null).
    wxBitmap bitmapFor(const wxWindow* window) const;
    wxBitmap bitmap(const wxWindow* window) const { return bitmapFor(window); }
    // The bitmaps at 100, 125, 150, 200, 300 and 400 %, each with its scale
    // factor, in that order; empty for an empty icon.
    wxBitmapBundle bundle() const;

    // The icon with every pixel in `colour`, alpha kept.
    Icon colourised(const wxColour& colour) const;
    // colourised in the grey-text system colour (entry 17); the empty icon
    // stays empty.
    Icon disabled() const;
    // The icon drawn over its whole area filled with `colour`.
    Icon withBackground(const wxColour& colour) const;
    // withBackground of the highlight system colour (entry 13).
    Icon highlighted() const;
    // withBackground of the button face (entry 15) moved 10 % towards the
    // button text (entry 18).
    Icon withFaintBackground() const;

    // Empties the icon, then loads the image file (any type the GUI library
    // reads). False, the icon empty, when it does not load; no message.
    bool loadFile(const String& path);

    // Reads or writes the icon in an object archive: resource icons by name
    // (without a "dark-" prefix, so that a layout shows the variant of the
    // theme it is opened in), ICO and SVG sources by their bytes, icons from
    // files by path, any other as PNG data. Loading rebuilds the source.
    void serialize(Archive& archive);
    // Reading an archive from outside the program: a file named by "src",
    // at any depth, is loaded only when `mayLoad` allows its path (an empty
    // one allows none); any other reads as an empty icon (that part of it).
    void serialize(Archive& archive, const std::function<bool(const String&)>& mayLoad);

    // Equal when both share a source, or both have sources that compare
    // equal; an icon without a source equals only another one without.
    friend bool operator==(const Icon& a, const Icon& b);
};

// A colour as a named attribute of an icon's archive form, in the colour
// text form ("#RRGGBB", or "#AARRGGBB" when not opaque). Reading parses the
// attribute's text into `colour` (a text that does not read leaves it);
// writing formats it. True when the attribute is present; an absent one
// leaves the colour unchanged.
bool transferColourAttribute(Archive& archive, const wchar_t* name, RgbaColour& colour);

// The icon's bitmap at `scale` with every pixel in `colour`, alpha kept.
wxBitmap colourisedBitmap(const Icon& icon, int scale, const wxColour& colour);

// A glyph given as SVG path data in 16 × 16 coordinates, filled with
// `colour` (the button-text system colour, entry 18, without one); it
// scales with the display.
Icon svgIcon(const String& pathData, const wxColour& colour);
Icon svgIcon(const String& pathData);

// The icon with a bundle of the GUI library: every scale the GUI library
// asks for is drawn by the icon. Empty for an empty icon and for one that
// draws nothing at 100 %.
wxBitmapBundle toBitmapBundle(const Icon& icon);

} // namespace korr::gui::wx
