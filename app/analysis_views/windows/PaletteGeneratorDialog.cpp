/*
 * Turns a few editors into generator settings and rewrites the live palette after an edit, so the
 * palette itself is the preview. A variance group merges its four editors into a single changed
 * signal; the dialog routes that signal, the mode, the seed and the seed button to regenerate(),
 * which reads the controls afresh through settings(). The palette's text is captured before the
 * first generation and read back on rejection. Accepting needs no step here, because the palette
 * already holds the result.
 */
#include "app/analysis_views/windows/PaletteGeneratorDialog.h"

#include "analysis/logdata/Palette.h"
#include "app/analysis_views/windows/GraphColours.h"

#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"

#include <wx/sizer.h>

namespace lumo {

namespace {

constexpr int kGeneratorGap = 5;
constexpr int kTolerance = 32;

// The name is kept untranslated and goes through translate() when the combo box is filled.
struct ModeItem
{
    const char* name;
    ColourRestrictions::Mode mode;
};
// The items in the order the combo box lists them.
constexpr ModeItem kModes[] = {
    {"All", ColourRestrictions::All},
    {"Grayscale", ColourRestrictions::Grayscale},
    {"Red = Green", ColourRestrictions::RedEqualsGreen},
    {"Green = Blue", ColourRestrictions::GreenEqualsBlue},
    {"Red = Blue", ColourRestrictions::RedEqualsBlue},
};

} // namespace

// ---- PaletteVarianceControls ----

wxSizer* PaletteVarianceControls::build(wxWindow* parent, const korr::String& title, int lowest,
                                        int highest, const PaletteVariance& initial)
{
    // The parent window owns the editors and deletes them. This object keeps plain pointers, so
    // values() may be called only after build() and while that window lives.
    auto* box = new korr::gui::wx::DivBoxSizer(parent, korr::translate(title));
    auto* grid = new wxFlexGridSizer(2, kGeneratorGap, kGeneratorGap);
    grid->AddGrowableCol(1);
    using korr::gui::wx::SpinBox;
    minimum = new SpinBox(parent, lowest, highest, initial.minimum);
    maximum = new SpinBox(parent, lowest, highest, initial.maximum);
    // A step starts at 1, not 0, and may span the whole range: up to 255 for brightness, up to 720
    // for hue.
    step = new SpinBox(parent, 1, highest - lowest, initial.step);
    sequential = new korr::gui::wx::CheckBox(parent);
    sequential->SetValue(initial.sequential);
    const std::pair<const char*, wxWindow*> rows[] = {
        {"Minimum", minimum}, {"Maximum", maximum}, {"Step", step}, {"Sequential", sequential}};
    for (const auto& [label, editor] : rows) {
        grid->Add(new korr::gui::wx::Label(parent, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(editor, 1, wxEXPAND);
    }
    box->Add(grid, 1, wxEXPAND);

    // A coupled editor's own change is part of the one being made: the
    // group reports it once.
    minimum->valueChanged.connect([this](int value) {
        // True while the other editor is being pulled along; its handler then ends here. With
        // Maximum at 150, a Minimum of 200 sets Maximum to 200, and changed() goes out once, after
        // the two agree.
        if (coupling_)
            return;
        coupling_ = true;
        if (maximum->value() < value)
            maximum->setValue(value);
        coupling_ = false;
        changed();
    });
    maximum->valueChanged.connect([this](int value) {
        if (coupling_)
            return;
        coupling_ = true;
        // The mirror case: with Minimum at 100, a Maximum of 60 pulls Minimum down to 60.
        if (value < minimum->value())
            minimum->setValue(value);
        coupling_ = false;
        changed();
    });
    step->valueChanged.connect([this](int) { changed(); });
    sequential->changed.connect([this](bool) { changed(); });
    return box;
}

PaletteVariance PaletteVarianceControls::values() const
{
    return {minimum->value(), maximum->value(), step->value(), sequential->GetValue()};
}

// ---- PaletteGeneratorDialog ----

PaletteGeneratorDialog::PaletteGeneratorDialog(wxWindow* parent, Palette& palette)
    : korr::gui::wx::Dialog(parent, korr::translate("Generate Palette")), palette_(&palette),
      snapshot_(palette.toXml())
{
    destroyOnClose = true;
    const PaletteGenerator::Settings defaults;

    mode_ = new ModeCombo(this);
    for (const ModeItem& item : kModes)
        mode_->append(korr::translate(item.name), item.mode);
    mode_->selectData(ColourRestrictions::All);
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(new korr::gui::wx::Label(this, korr::translate("Channel Mode")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, kGeneratorGap);
    modeRow->Add(mode_, 1, wxEXPAND);

    wxSizer* brightnessBox =
        brightness_.build(this, korr::String("Brightness"), 0, 255, defaults.brightness);
    wxSizer* hueBox = hue_.build(this, korr::String("Hue"), 0, 720, defaults.hue);

    seed_ = new korr::gui::wx::SpinBox(this, 0, 99999, defaults.seed);
    newSeed_ = new korr::gui::wx::Button(this, korr::translate("New Seed"));
    auto* seedRow = new wxBoxSizer(wxHORIZONTAL);
    seedRow->Add(new korr::gui::wx::Label(this, korr::translate("Seed")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, kGeneratorGap);
    seedRow->Add(seed_, 1, wxALIGN_CENTER_VERTICAL);
    seedRow->Add(newSeed_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kGeneratorGap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(korr::gui::wx::makeOkButton(this), 0, wxRIGHT, kGeneratorGap);
    buttons->Add(korr::gui::wx::makeCancelButton(this), 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(modeRow, 0, wxEXPAND | wxALL, kGeneratorGap);
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(brightnessBox, 1, wxEXPAND | wxRIGHT, 3 * kGeneratorGap);
    groups->Add(hueBox, 1, wxEXPAND);
    sizer->Add(groups, 0, wxEXPAND | wxLEFT | wxRIGHT, kGeneratorGap);
    sizer->Add(seedRow, 0, wxEXPAND | wxALL, kGeneratorGap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, kGeneratorGap);
    SetSizerAndFit(sizer);

    // Connected after the controls are filled, so selecting the initial mode cannot start a
    // generation. The single call at the end makes the first one.
    mode_->selectionChanged.connect([this](const ColourRestrictions::Mode&) { regenerate(); });
    brightness_.changed.connect([this] { regenerate(); });
    hue_.changed.connect([this] { regenerate(); });
    seed_->valueChanged.connect([this](int) {
        if (!seeding_)
            regenerate();
    });
    newSeed_->clicked.connect([this] { newSeed(); });
    // snapshot_ was filled in the initialiser list, before the generation below replaces the
    // colours.
    rejected.connect([this] { restoreSnapshot(); });
    regenerate();
}

PaletteGeneratorDialog::~PaletteGeneratorDialog() = default;

PaletteGenerator::Settings PaletteGeneratorDialog::settings() const
{
    PaletteGenerator::Settings settings;
    settings.seed = seed_->value();
    settings.brightness = brightness_.values();
    settings.hue = hue_.values();
    // An empty selection counts as All.
    settings.channelMode = mode_->currentValue().value_or(ColourRestrictions::All);
    settings.background = korr::RgbaColour::fromWxColour(graphColour("GraphBackground"));
    settings.tolerance = kTolerance;
    return settings;
}

void PaletteGeneratorDialog::regenerate()
{
    // The dialog is modeless, so the palette can go away while it is open; the pointer is fetched
    // and tested on each run.
    Palette* palette = palette_.get();
    if (!palette)
        return;
    PaletteGenerator generator(settings());
    generator.generate(*palette);
}

void PaletteGeneratorDialog::newSeed()
{
    // One regeneration, also when the new seed equals the old one.
    seeding_ = true;
    // seeding_ silences the seed editor's handler, which would otherwise generate once for the
    // changed number, just before the call below does it again.
    seed_->setValue(PaletteGenerator::newSeed());
    seeding_ = false;
    regenerate();
}

// Undoes all generations since construction in one step, because the text predates the first.
// Changes made to the palette elsewhere in the meantime are replaced as well.
void PaletteGeneratorDialog::restoreSnapshot()
{
    // fromXml ignores a text that does not read and resets the model either
    // way.
    if (Palette* palette = palette_.get())
        palette->fromXml(snapshot_);
}

} // namespace lumo
