#include "gui/controls/ColourSwatchModel.h"

#include "core/foundation/ui/ColourGroup.h"
#include "gui/controls/ColourModels.h"

#include <algorithm>

namespace korr::gui::wx {

ColourSwatchModel::ColourSwatchModel()
{
    if (const ColourGroup* named = ColourGroupRegistry::instance().find(String("Named"))) {
        for (int i = 0; i < named->count(); ++i)
            if (IColourSource* source = named->entry(i))
                sources_.push_back(source);
    }
    // Unstable, as the order of equal colours does not matter.
    std::sort(sources_.begin(), sources_.end(), [](IColourSource* a, IColourSource* b) {
        return swatchLess(a->colour(), b->colour());
    });
}

int ColourSwatchModel::rowCount(const ModelIndex& parent) const
{
    return parent.isRoot() ? static_cast<int>(sources_.size()) / kColumns : 0;
}

int ColourSwatchModel::columnCount(const ModelIndex& parent) const
{
    return parent.isRoot() ? kColumns : 0;
}

IColourSource* ColourSwatchModel::sourceAt(const ModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const int row = index.row();
    const int column = index.column();
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return nullptr;
    return sources_[static_cast<std::size_t>(row * kColumns + column)];
}

String ColourSwatchModel::text(const ModelIndex& index, int role) const
{
    if (role != kEditTextRole)
        return String();
    const IColourSource* source = sourceAt(index);
    return source ? source->name() : String();
}

bool ColourSwatchModel::colour(const ModelIndex& index, int, RgbaColour& colour) const
{
    const IColourSource* source = sourceAt(index);
    if (!source)
        return false;
    colour = source->colour();
    return true;
}

ModelFlags ColourSwatchModel::flags(const ModelIndex& index) const
{
    return sourceAt(index) ? Model::flags(index) : ModelFlags{};
}

SmartColour ColourSwatchModel::colourAt(const ModelIndex& index) const
{
    IColourSource* source = sourceAt(index);
    return source ? SmartColour(source) : SmartColour();
}

ModelIndex ColourSwatchModel::indexOfColour(const SmartColour& colour) const
{
    const int shown = rowCount() * kColumns;
    for (int i = 0; i < shown; ++i) {
        IColourSource* source = sources_[static_cast<std::size_t>(i)];
        const bool same = colour.source() ? colour.source() == source
                                          : colour.colour() == source->colour();
        if (same)
            return index(i / kColumns, i % kColumns);
    }
    return ModelIndex();
}

} // namespace korr::gui::wx
