#pragma once
// lumo::Palette: the colours the analysis views draw channel traces in, a
// grid with one row per channel slot and one column per layer. The channel
// list gives each new channel name the next row's layer 0 colour; traces,
// lanes and the layer settings ask for (row, layer), and indexes beyond the
// counts wrap round (a negative one too, counted from the end).
//
// Defaults: the preference colours "Palette01", "Palette02", ... (up to
// "Palette100", stopping at the first one missing) or, when there is none,
// the built-in table of the theme (PaletteDefaults.h); 10 rows of 3 layers,
// cell (r, c) following source (r + 10 c) mod n. Cells follow the named
// preference colours, so the palette follows the user's scheme and theme.
//
// It is a model (rows: channel slots, columns: layers; the colour role 16
// gives and takes a cell's colour) and observes all its colours: any change
// resets the model. The store may hold more rows than the channel count, and
// rows more cells than the layer count; it never shrinks, and every row
// below the channel count holds at least layer-count cells (new cells take
// random opaque colours from rand(): blue, green, red).
//
// XML form: "palette2" with "nchan" and "nlayer", holding "data" ("length":
// row count, only when there are rows) with one "item" per row ("length":
// cell count, only when not 0) of one "item" per cell with "value", the
// colour's text ("Preferences/Palette01", "#RRGGBB", "#AARRGGBB"). The
// "length" attributes are hints only; the counts and the items read are
// capped at kMaxChannels rows and kMaxLayers layers, so a file cannot make
// the palette reserve or fill more. An unknown colour name reads as the
// invalid (unset) colour.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"

#include <cstdint>
#include <vector>

namespace korr {
class Archive;
}

namespace lumo {

using korr::gui::wx::ColourWord;
class Layers;

class Palette : public korr::Model, public korr::gui::wx::IColourObserver
{
public:
    static constexpr int kColourRole = 16;
    static constexpr int kMaxChannels = 1024;
    static constexpr int kMaxLayers = 256;
    static constexpr int kDefaultChannels = 10;
    static constexpr int kDefaultLayers = 3;

    // The defaults, from the theme's table when no preference colour is
    // named (darkTheme picks the table).
    explicit Palette(bool darkTheme = false);
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;
    ~Palette() override;

    // The cell at (row mod channel count, layer mod layer count); the
    // undefined colour for an empty palette.
    const korr::gui::wx::SmartColour& colour(int row, int layer) const;
    // The same colour as a colour word (0xAABBGGRR).
    ColourWord colourWord(int row, int layer) const;
    // The cell of a valid index, else the undefined colour.
    const korr::gui::wx::SmartColour& colourAt(const korr::ModelIndex& index) const;
    // Assigns a valid cell (when it differs) and announces that index.
    void setColour(int row, int layer, const korr::gui::wx::SmartColour& colour);
    // Follows "Preferences/Undefined" (unset when there is none).
    const korr::gui::wx::SmartColour& undefinedColour() const { return undefined_; }

    int channelCount() const { return channelCount_; }
    int layerCount() const { return layerCount_; }
    // Stores a different count (limited to 0 ... kMaxChannels), appends
    // missing rows and fills them.
    void setChannelCount(int count);
    // Stores a different count (limited to 0 ... kMaxLayers) and fills.
    void setLayerCount(int count);
    // Lengthens every row shorter than the layer count with random opaque
    // colours; observes the colours again when any row grew.
    void fillRows();
    void resetToDefaults();
    // The theme the built-in defaults are taken for.
    void setDarkTheme(bool dark) { darkTheme_ = dark; }
    bool darkTheme() const { return darkTheme_; }

    // The colour the colour mode of that layer gives the row, from this
    // palette.
    ColourWord layerModeColour(Layers& layers, int row, int layer) const;

    void serialize(korr::Archive& archive);
    // The XML text; what was written so far when the archive fails.
    korr::String toXml();
    // Reads an XML text; a document that does not parse or read is ignored
    // from where it failed. The model is reset in every case.
    void fromXml(const korr::String& text);

    // Announces every visible cell as changed.
    void announceAll();

    // The row store, the hidden rows and cells included.
    const std::vector<std::vector<korr::gui::wx::SmartColour>>& rows() const { return rows_; }

    // ---- Model ----
    korr::Variant data(const korr::ModelIndex& index, int role) const override;
    bool setData(const korr::ModelIndex& index, const korr::Variant& value, int role) override;
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String rowTitle(int row,
                          const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    bool colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const override;
    bool isValidIndex(const korr::ModelIndex& index) const override;

    // ---- IColourObserver ----
    void onColourChanged(korr::gui::wx::IColourSource* source) override;
    void onColourSourceReplaced(korr::gui::wx::IColourSource* old,
                                korr::gui::wx::IColourSource* replacement) override;

private:
    void observeAll();
    void stopObserving();
    // Appends rows up to the channel count and fills them; observes again.
    void restoreInvariant();

    std::vector<std::vector<korr::gui::wx::SmartColour>> rows_;
    int channelCount_ = 0;
    int layerCount_ = 0;
    korr::gui::wx::SmartColour undefined_;
    bool darkTheme_ = false;
    bool observing_ = false;
};

} // namespace lumo
