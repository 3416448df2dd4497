#pragma once
// The channel colours of the analysis views as the layers read them: a
// palette holds, per palette index (a channel's entry), one colour per layer
// position; and the colour information the layers rebuild for the views from
// each layer's own colour.
//
// Colours are colour words, 0xAABBGGRR (red in the lowest byte).
//
// Threads: the main thread.
#include "core/foundation/ui/ColourHsv.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace lumo {

using korr::gui::wx::ColourWord;

class Palette
{
public:
    // The entry's colour for the layer position; the undefined-entry colour
    // for an entry the palette does not hold, or a position beyond its list.
    ColourWord colour(std::int32_t paletteIndex, std::int32_t layer) const;
    // Replaces the colours of an entry; an empty list removes it.
    void setColours(std::int32_t paletteIndex, std::vector<ColourWord> colours);
    const std::vector<ColourWord>* colours(std::int32_t paletteIndex) const;
    std::size_t entryCount() const { return entries_.size(); }

    // How many layer positions every entry's list covers at least.
    std::int32_t layerCount() const { return layerCount_; }
    // Stores the count and lengthens every shorter list to it with random
    // opaque colours (three rand() draws each: blue, green, red). Lists are
    // never shortened; the current count changes nothing.
    void setLayerCount(std::int32_t count);

    // Opaque black unless set.
    ColourWord undefinedColour() const { return undefined_; }
    void setUndefinedColour(ColourWord colour) { undefined_ = colour; }

private:
    std::map<std::int32_t, std::vector<ColourWord>> entries_;
    ColourWord undefined_ = korr::gui::wx::kOpaqueBlack;
    std::int32_t layerCount_ = 0;
};

// What the views draw a layer with, rebuilt from the layer's own colour and
// display settings whenever either changes.
struct LayerColourInfo
{
    // Set once rebuilt from a layer's colour; a default info is not.
    bool valid = false;
    // The layer's own colour; opaque black when it has none.
    ColourWord colour = korr::gui::wx::kOpaqueBlack;
    // That colour adjusted by the layer's saturation, value, hue shift and
    // opacity.
    ColourWord adjusted = korr::gui::wx::kOpaqueBlack;
    double lineWidth = 1.0;

    friend bool operator==(const LayerColourInfo&, const LayerColourInfo&) = default;
};

} // namespace lumo
