#include "analysis/logdata/Palette.h"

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

} // namespace lumo
