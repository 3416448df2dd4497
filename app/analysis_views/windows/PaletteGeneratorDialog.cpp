#include "app/analysis_views/windows/PaletteGeneratorDialog.h"

#include "analysis/logdata/Palette.h"
#include "app/analysis_views/windows/GraphColours.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace lumo {

namespace {

constexpr int kGeneratorGap = 5;
constexpr int kTolerance = 32;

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

wxSpinCtrl* spinBox(wxWindow* parent, int low, int high, int initial)
{
    return new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, low, high, initial);
}

} // namespace

// ---- PaletteVarianceControls ----

wxSizer* PaletteVarianceControls::build(wxWindow* parent, const korr::String& title, int lowest,
                                        int highest, const PaletteVariance& initial)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, korr::translate(title));
    auto* grid = new wxFlexGridSizer(2, kGeneratorGap, kGeneratorGap);
    grid->AddGrowableCol(1);
    wxWindow* owner = box->GetStaticBox();
    minimum = spinBox(owner, lowest, highest, initial.minimum);
    maximum = spinBox(owner, lowest, highest, initial.maximum);
    step = spinBox(owner, 1, highest - lowest, initial.step);
    sequential = new wxCheckBox(owner, wxID_ANY, wxEmptyString);
    sequential->SetValue(initial.sequential);
    const std::pair<const char*, wxWindow*> rows[] = {
        {"Minimum", minimum}, {"Maximum", maximum}, {"Step", step}, {"Sequential", sequential}};
    for (const auto& [label, editor] : rows) {
        grid->Add(new wxStaticText(owner, wxID_ANY, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(editor, 1, wxEXPAND);
    }
    box->Add(grid, 1, wxEXPAND | wxALL, kGeneratorGap);

    minimum->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        if (maximum->GetValue() < minimum->GetValue())
            maximum->SetValue(minimum->GetValue());
        changed();
    });
    maximum->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
        if (maximum->GetValue() < minimum->GetValue())
            minimum->SetValue(maximum->GetValue());
        changed();
    });
    step->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { changed(); });
    sequential->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { changed(); });
    return box;
}

PaletteVariance PaletteVarianceControls::values() const
{
    return {minimum->GetValue(), maximum->GetValue(), step->GetValue(), sequential->GetValue()};
}

// ---- PaletteGeneratorDialog ----

PaletteGeneratorDialog::PaletteGeneratorDialog(wxWindow* parent, Palette& palette)
    : korr::gui::wx::Dialog(parent, korr::translate("Generate Palette")), palette_(&palette),
      snapshot_(palette.toXml())
{
    destroyOnClose = true;
    const PaletteGenerator::Settings defaults;

    mode_ = new wxChoice(this, wxID_ANY);
    for (const ModeItem& item : kModes)
        mode_->Append(korr::translate(item.name));
    mode_->SetSelection(0);
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(new wxStaticText(this, wxID_ANY, korr::translate("Channel Mode")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, kGeneratorGap);
    modeRow->Add(mode_, 1, wxEXPAND);

    wxSizer* brightnessBox =
        brightness_.build(this, korr::String("Brightness"), 0, 255, defaults.brightness);
    wxSizer* hueBox = hue_.build(this, korr::String("Hue"), 0, 720, defaults.hue);

    seed_ = spinBox(this, 0, 99999, defaults.seed);
    auto* newSeedButton = new wxButton(this, wxID_ANY, korr::translate("New Seed"));
    auto* seedRow = new wxBoxSizer(wxHORIZONTAL);
    seedRow->Add(new wxStaticText(this, wxID_ANY, korr::translate("Seed")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, kGeneratorGap);
    seedRow->Add(seed_, 1, wxALIGN_CENTER_VERTICAL);
    seedRow->Add(newSeedButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kGeneratorGap);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(modeRow, 0, wxEXPAND | wxALL, kGeneratorGap);
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(brightnessBox, 1, wxEXPAND | wxRIGHT, kGeneratorGap);
    groups->Add(hueBox, 1, wxEXPAND);
    sizer->Add(groups, 0, wxEXPAND | wxLEFT | wxRIGHT, kGeneratorGap);
    sizer->Add(seedRow, 0, wxEXPAND | wxALL, kGeneratorGap);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, kGeneratorGap);
    SetSizerAndFit(sizer);

    mode_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { regenerate(); });
    brightness_.changed.connect([this] { regenerate(); });
    hue_.changed.connect([this] { regenerate(); });
    seed_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { regenerate(); });
    newSeedButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { newSeed(); });
    rejected.connect([this] { restoreSnapshot(); });
    regenerate();
}

PaletteGeneratorDialog::~PaletteGeneratorDialog() = default;

PaletteGenerator::Settings PaletteGeneratorDialog::settings() const
{
    PaletteGenerator::Settings settings;
    settings.seed = seed_->GetValue();
    settings.brightness = brightness_.values();
    settings.hue = hue_.values();
    const int item = mode_->GetSelection();
    settings.channelMode =
        item >= 0 && item < int(std::size(kModes)) ? kModes[item].mode : ColourRestrictions::All;
    settings.background = korr::RgbaColour::fromWxColour(graphColour("GraphBackground"));
    settings.tolerance = kTolerance;
    return settings;
}

void PaletteGeneratorDialog::regenerate()
{
    Palette* palette = palette_.get();
    if (!palette)
        return;
    PaletteGenerator generator(settings());
    generator.generate(*palette);
}

void PaletteGeneratorDialog::newSeed()
{
    seed_->SetValue(PaletteGenerator::newSeed());
    regenerate();
}

void PaletteGeneratorDialog::restoreSnapshot()
{
    // fromXml ignores a text that does not read and resets the model either
    // way.
    if (Palette* palette = palette_.get())
        palette->fromXml(snapshot_);
}

} // namespace lumo
