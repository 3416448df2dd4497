#pragma once
// korr::gui::wx::ColourSwatchModel: the "Named" colours as a grid of swatches,
// 16 to a row, sorted once when the model is made by saturation, then value,
// then hue (sortSwatches' order). Only whole rows are shown: the colours
// after the last full row (the last-sorted ones) are kept but not shown.
//
// Every cell answers its colour for every colour role, so a grid paints the
// cell in it; the edit text (role 6) is the colour's name, every other text
// is empty. Indexes outside the colours give the empty text and the unset
// colour. Main thread only.
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"

#include <vector>

namespace korr::gui::wx {

class ColourSwatchModel : public Model
{
public:
    static constexpr int kColumns = 16;
    static constexpr int kEditTextRole = 6;

    ColourSwatchModel();

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String text(const ModelIndex& index, int role) const override;
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override;
    ModelFlags flags(const ModelIndex& index) const override;

    // Follows the swatch's source; unset outside the colours.
    SmartColour colourAt(const ModelIndex& index) const;
    // The cell of the first shown swatch following the same source as, or
    // (for a literal) holding the value of, `colour`; invalid for none.
    ModelIndex indexOfColour(const SmartColour& colour) const;
    // Every sorted source, the unshown ones too.
    const std::vector<IColourSource*>& sources() const { return sources_; }

private:
    IColourSource* sourceAt(const ModelIndex& index) const;

    std::vector<IColourSource*> sources_;
};

} // namespace korr::gui::wx
