#pragma once
// lumo::PaletteGeneratorDialog ("Generate Palette"): a modeless dialog that
// regenerates a palette live (lumo::PaletteGenerator) whenever one of its
// controls changes: the channel mode, the "Brightness" (0 to 255) and "Hue"
// (0 to 720) ranges, the seed (0 to 99999) and "New Seed". The background
// is the graph background's colour, the tolerance 32. At construction it
// keeps the palette's XML text and generates once; when it is rejected
// (Cancel, or closing the window) it puts that text back. The palette is
// held by a guarded reference: once it is gone, regenerating and restoring
// do nothing. The dialog destroys itself when it ends.
//
// Main thread only.
#include "app/analysis_views/PaletteGenerator.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/Dialog.h"

class wxSizer;

namespace korr::gui::wx {
class Button;
class CheckBox;
class SpinBox;
} // namespace korr::gui::wx

namespace lumo {

class Palette;

// The editors of one PaletteVariance: "Minimum", "Maximum", "Step" and
// "Sequential". A Minimum above Maximum pulls Maximum up to it, a Maximum
// below Minimum pulls Minimum down.
class PaletteVarianceControls : public korr::GuardedObject
{
public:
    wxSizer* build(wxWindow* parent, const korr::String& title, int lowest, int highest,
                   const PaletteVariance& initial);
    PaletteVariance values() const;
    korr::Signal<> changed;

    korr::gui::wx::SpinBox* minimum = nullptr;
    korr::gui::wx::SpinBox* maximum = nullptr;
    korr::gui::wx::SpinBox* step = nullptr;
    korr::gui::wx::CheckBox* sequential = nullptr;

private:
    bool coupling_ = false;
};

class PaletteGeneratorDialog : public korr::gui::wx::Dialog
{
public:
    using ModeCombo = korr::gui::wx::DataBoundComboBoxNative<ColourRestrictions::Mode>;

    PaletteGeneratorDialog(wxWindow* parent, Palette& palette);
    ~PaletteGeneratorDialog() override;

    // Settings from the controls, then generate (while the palette lives).
    void regenerate();
    void newSeed();
    // Puts the palette's text taken at construction back (rejection).
    void restoreSnapshot();
    PaletteGenerator::Settings settings() const;

    ModeCombo& channelMode() const { return *mode_; }
    PaletteVarianceControls& brightness() { return brightness_; }
    PaletteVarianceControls& hue() { return hue_; }
    korr::gui::wx::SpinBox& seed() const { return *seed_; }
    korr::gui::wx::Button& newSeedButton() const { return *newSeed_; }

private:
    korr::GuardedPtr<Palette> palette_;
    korr::String snapshot_;
    ModeCombo* mode_ = nullptr;
    PaletteVarianceControls brightness_;
    PaletteVarianceControls hue_;
    korr::gui::wx::SpinBox* seed_ = nullptr;
    korr::gui::wx::Button* newSeed_ = nullptr;
    bool seeding_ = false;
};

} // namespace lumo
