#pragma once
// The icon sources of the toolkit's least forms: resource images at any
// display scale, a named wrapper, the dark-theme wrapper with its lightness
// inversion, a bitmap resampled to any scale, the disabled look and an icon
// drawn on a framed background.
//
// Main thread only.
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Icon.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korr {
class ResourceRegistry;
}

namespace korr::gui::wx {

// A bitmap and the scale it was drawn for, resampled to any scale.
class IconSourceScaled : public IconSource
{
public:
    explicit IconSourceScaled(wxBitmap bitmap, int scalePercent = 100);
    wxBitmap bitmap(int scalePercent) override;
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override { return scale_; }
    bool equals(const IconSource& other) const override;

private:
    wxBitmap bitmap_;
    int scale_;
};

// The PNG image of that name ("png" kind) in an image collection: drawn from
// the entry the collection picks for the scale, resampled to the scale.
class IconSourcePngResource : public IconSource
{
public:
    // `collection` is not owned; it outlives the source.
    IconSourcePngResource(std::string name, const ResourceRegistry* collection);
    // Throws std::runtime_error "Invalid resource collection" without a
    // collection; an invalid bitmap for a name without entries or an image
    // that does not decode. The last bitmap is kept for its scale.
    wxBitmap bitmap(int scalePercent) override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) override;
    // The largest registered scale; 100 without a collection or entries.
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

private:
    std::string name_;
    const ResourceRegistry* collection_;
    wxBitmap last_;
    std::optional<int> lastScale_;
};

// Another source under a name of its own: the outer source of every icon the
// lookups give, so that the icon reports the name asked for.
class IconSourceResource : public IconSource
{
public:
    IconSourceResource(std::shared_ptr<IconSource> inner, String name);
    wxBitmap bitmap(int scalePercent) override { return inner_->bitmap(scalePercent); }
    String name() const override { return name_; }
    wxBitmap scaledInside(const wxSize& size) override { return inner_->scaledInside(size); }
    int maxScale() const override { return inner_->maxScale(); }
    bool equals(const IconSource& other) const override;
    const std::shared_ptr<IconSource>& inner() const { return inner_; }

private:
    std::shared_ptr<IconSource> inner_;
    String name_;
};

// The lightness (of hue, saturation and lightness) of one colour turned
// over, hue and saturation kept: each channel c becomes c + 255 − max − min.
void invertLightness(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

// Another source with its lightness inverted, alpha kept.
class IconSourceInvertLightness : public IconSource
{
public:
    explicit IconSourceInvertLightness(std::shared_ptr<IconSource> inner);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return inner_->name(); }
    int maxScale() const override { return inner_->maxScale(); }
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> inner_;
};

// Another source as it is while the theme is light, lightness-inverted (the
// inverting source made on first use) while it is dark.
class IconSourceAutoTheme : public IconSource
{
public:
    explicit IconSourceAutoTheme(std::shared_ptr<IconSource> inner);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return inner_->name(); }
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override { return inner_->maxScale(); }
    bool equals(const IconSource& other) const override;

private:
    IconSource& current();

    std::shared_ptr<IconSource> inner_;
    std::shared_ptr<IconSource> inverted_;
};

// Another source in the disabled look (disabledBitmap).
class IconSourceDisabled : public IconSource
{
public:
    explicit IconSourceDisabled(std::shared_ptr<IconSource> inner);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return inner_->name(); }
    int maxScale() const override { return inner_->maxScale(); }
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> inner_;
};

// An icon drawn on its area filled with `fill`, framed `borderWidth` pixels
// at 100 % (scaled by the DPI, at least 1 when positive) in `border`. The
// source keeps copies of the two smart colours, which follow what the given
// ones follow; the bitmap is kept for the scale and the colours' values it
// was made for.
class IconSourceBackground : public IconSource
{
public:
    IconSourceBackground(std::shared_ptr<IconSource> baseIcon, const SmartColour& fill,
                         const SmartColour& border, int borderWidth);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return baseIcon_ ? baseIcon_->name() : String(); }
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> baseIcon_;
    SmartColour fill_;
    SmartColour border_;
    int borderWidth_;
    wxBitmap cached_;
    std::optional<int> cachedPercent_;
    ColourWord cachedFill_ = 0;
    ColourWord cachedBorder_ = 0;
};

// The icon on a highlighted square: an icon with an empty name whose source
// draws `icon` over the half-and-half blend of system colours 13
// (highlight) and 15 (button face), framed in colour 13; it follows those
// entries as the theme changes them.
Icon backgroundIcon(const Icon& icon, int borderWidth);

} // namespace korr::gui::wx
