#pragma once
// The drawing side of icons: korr::gui::wx::IconSource gives the bitmaps of
// an icon at any display scale, and korr::gui::wx::Icon is the value windows
// hold (a shared source and a name; the core's korr::ui::Icon, so that
// variants can carry it).
//
// Main thread only (bitmaps of the GUI library).
#include "core/foundation/ui/Icon.h"

#include <memory>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

class wxWindow;

namespace korr::gui::wx {

class IconSource : public ui::IconSource
{
public:
    // The icon drawn for a display scale in percent (100 at 96 DPI); an
    // invalid bitmap when there is nothing to draw.
    virtual wxBitmap bitmap(int scalePercent) = 0;
    // The name the source serves; empty unless it has one.
    virtual String name() const { return {}; }
    // The icon scaled to fit inside `size` (aspect kept), with scale factor 1.
    virtual wxBitmap scaledInside(const wxSize& size);
    // The largest scale the source draws without resampling.
    virtual int maxScale() const { return 100; }
    // True when `other` draws the same icon.
    virtual bool equals(const IconSource& other) const = 0;
};

// A bitmap resampled to fit inside `size`, aspect kept, scale factor 1.
wxBitmap fitBitmap(const wxBitmap& bitmap, const wxSize& size);

class Icon : public ui::Icon
{
public:
    Icon() = default;
    explicit Icon(std::shared_ptr<IconSource> source, String name = {})
        : ui::Icon(std::move(source), std::move(name))
    {}
    // The drawing source of a core icon, when it has one.
    explicit Icon(const ui::Icon& icon) : ui::Icon(icon) {}

    // The drawing source; null without one (or for a source of another kind).
    IconSource* drawingSource() const;
    // The icon's own name, else its source's (empty without a source).
    String name() const;

    // The icon at a display scale; invalid for an empty icon.
    wxBitmap bitmap(int scalePercent) const;
    // The icon at the window's DPI percentage.
    wxBitmap bitmap(const wxWindow* window) const;

    // The same icon in the disabled look (the empty icon stays empty).
    Icon disabled() const;

    // Equal when both share a source, or both have sources that compare
    // equal; an icon without a source equals only another one without.
    friend bool operator==(const Icon& a, const Icon& b);
};

// The icon with a bundle of the GUI library: every scale the GUI library
// asks for is drawn by the icon. Empty for an empty icon and for one that
// draws nothing at 100 %.
wxBitmapBundle toBitmapBundle(const Icon& icon);

} // namespace korr::gui::wx
