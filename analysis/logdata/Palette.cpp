#include "analysis/logdata/Palette.h"

#include <cstdlib>
#include <utility>

namespace lumo {

ColourWord Palette::colour(std::int32_t paletteIndex, std::int32_t layer) const
{
    const auto it = entries_.find(paletteIndex);
    if (it == entries_.end() || layer < 0 || static_cast<std::size_t>(layer) >= it->second.size())
        return undefined_;
    return it->second[static_cast<std::size_t>(layer)];
}

void Palette::setColours(std::int32_t paletteIndex, std::vector<ColourWord> colours)
{
    if (colours.empty())
        entries_.erase(paletteIndex);
    else
        entries_[paletteIndex] = std::move(colours);
}

const std::vector<ColourWord>* Palette::colours(std::int32_t paletteIndex) const
{
    const auto it = entries_.find(paletteIndex);
    return it == entries_.end() ? nullptr : &it->second;
}

void Palette::setLayerCount(std::int32_t count)
{
    if (count == layerCount_)
        return;
    layerCount_ = count;
    if (count <= 0)
        return;
    for (auto& [index, colours] : entries_) {
        while (colours.size() < std::size_t(count)) {
            const int blue = std::rand();
            const int green = std::rand();
            const int red = std::rand();
            colours.push_back(korr::gui::wx::colourWord(std::uint8_t(red), std::uint8_t(green),
                                                        std::uint8_t(blue), 255));
        }
    }
}

} // namespace lumo
