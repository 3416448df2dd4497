/*
 * Shows a handler's trail settings in three controls and writes each edit straight back. An edit
 * runs apply(), which passes all three values to the handler and has the view redefine its
 * properties; load() then reads back what was kept. The handler's setters call load() as well, so
 * updating_ keeps the two directions from feeding each other. The mode entries must be filled
 * before load() selects one.
 */
#include "app/object_views/TrailConfigDialog.h"

#include "app/help/HelpIdRegistry.h"
#include "app/settings/UserSettings.h"
#include "app/views/AppView.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/HelpIdWindow.h"

#include <algorithm>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

namespace gw = gui::wx;

namespace {

wxWindow* parentOf(txcore::AppView* view)
{
    return view ? view->window() : nullptr;
}

// Without a view the title is just the translated suffix.
String titleOf(txcore::AppView* view)
{
    return (view ? view->title() : String()) + translate(" Trails");
}

} // namespace

String TrailConfigDialog::modeText(TrailMode mode, bool gridTrails)
{
    switch (mode) {
    case TrailMode::Default:
        return gridTrails ? translate("Default (Enabled)") : translate("Default (Disabled)");
    case TrailMode::Enabled:
        return translate("Enabled");
    default:
        return translate("Disabled");
    }
}

TrailConfigDialog::TrailConfigDialog(txcore::AppView* view, TrailHandler& handler)
    : gw::Dialog(parentOf(view), titleOf(view),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      view_(view), handler_(handler)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* section = new gw::DivBoxSizer(this, translate("Options"));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1, 1);
    // The controls are created as children of the dialog, and wxWidgets destroys children with
    // their parent; the member pointers own nothing.
    modeCombo_ = new gw::DataBoundComboBox<TrailMode>(this);
    timeEdit_ = new gw::DoubleEdit(this, 0, 0.0);
    // The edit accepts any number because the handler enforces the range.
    timeEdit_->setMinimum(gw::DoubleEdit::kNoMinimum);
    timeEdit_->setMaximum(gw::DoubleEdit::kNoMaximum);
    infiniteCheck_ = new gw::CheckBox(this, translate("Infinite"));
    grid->Add(new wxStaticText(this, wxID_ANY, translate("Trail Mode")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(modeCombo_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, translate("Trail Time [s]")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(timeEdit_, 1, wxEXPAND);
    grid->Add(infiniteCheck_, 0, wxALIGN_CENTER_VERTICAL);
    section->Add(grid, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    resetButton_ = new gw::Button(this, translate("Reset Trails"));
    closeButton_ = new gw::Button(this, translate("Close"));
    buttons->AddStretchSpacer();
    buttons->Add(resetButton_, 0, wxRIGHT, 5);
    buttons->Add(closeButton_, 0);
    section->Add(buttons, 0, wxEXPAND | wxTOP, 10);
    top->Add(section, 1, wxEXPAND | wxALL, 10);
    SetSizer(top);

    AssignHelpId(*helpIdRegistry.TrailConfigDialog.trailMode, modeCombo_);
    AssignHelpId(*helpIdRegistry.TrailConfigDialog.timeEdit, timeEdit_);
    AssignHelpId(*helpIdRegistry.TrailConfigDialog.infiniteCheck, infiniteCheck_);
    AssignHelpId(*helpIdRegistry.TrailConfigDialog.resetButton, resetButton_);
    AssignHelpId(*helpIdRegistry.TrailConfigDialog.closeButton, closeButton_);

    // The close box ends the dialog through the base's close handling.
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, &TrailConfigDialog::onSettingsChanged, this);

    // Fit() comes first because its height is the one kept below; SetSize() then changes just the
    // width. At 150 % that is at least 150 * 300 / 100 = 450 pixels.
    Fit();
    // 300 pixels at 100 %, scaled, and never narrower than the contents.
    SetSize(std::max(gw::dpiPercent(this) * 300 / 100, GetBestSize().x), GetSize().y);
    Centre(wxBOTH);

    resetButton_->clicked.connect([this] { handler_.reset(); });
    closeButton_->clicked.connect([this] { accept(); });

    fillModeTexts();
    load();

    // Connected after load(), so that filling the controls one by one cannot send half-loaded
    // values to the handler.
    timeEdit_->valueChanged.connect([this](double) { apply(); });
    infiniteCheck_->changed.connect([this](bool) { apply(); });
    modeCombo_->selectionChanged.connect([this](const TrailMode&) { apply(); });
}

TrailConfigDialog::~TrailConfigDialog() = default;

void TrailConfigDialog::fillModeTexts()
{
    const bool gridTrails = UserSettings::instance().options().enableGridTrails;
    for (TrailMode mode : {TrailMode::Default, TrailMode::Enabled, TrailMode::Disabled}) {
        const String text = modeText(mode, gridTrails);
        // The first call appends the entries; later calls find each one by its mode and rename it
        // in place, which leaves the list and its order alone.
        const int n = modeCombo_->find(mode);
        if (n >= 0)
            modeCombo_->setItemText(n, text);
        else
            modeCombo_->append(text, mode);
    }
}

void TrailConfigDialog::load()
{
    // Reached from inside apply() too, when a setter of the handler asks for a reload.
    if (updating_)
        return;
    updating_ = true;
    timeEdit_->setValue(handler_.trailTime());
    infiniteCheck_->SetValue(handler_.infinite());
    modeCombo_->selectData(handler_.trailMode());
    updating_ = false;
}

void TrailConfigDialog::apply()
{
    if (updating_)
        return;
    // Held across all three setters. Each of them calls load(), and without the flag the first
    // would put the handler's old infinite and mode settings back into the controls before they
    // are read here.
    updating_ = true;
    handler_.setTrailTime(timeEdit_->value());
    handler_.setInfinite(infiniteCheck_->GetValue());
    // With no current value in the combo box the handler keeps its mode.
    if (const auto mode = modeCombo_->currentValue())
        handler_.setTrailMode(*mode);
    if (view_)
        view_->redefineProperties();
    updating_ = false;
    // Shows what the handler kept (a negative time is held at 0).
    load();
}

void TrailConfigDialog::onSettingsChanged(gw::SettingsChangedEvent& event)
{
    fillModeTexts();
    // Skip() lets the event go on to other handlers.
    event.Skip();
}

} // namespace korr
