/*
 * Builds the two wizard pages and turns their state into a calibration: the select page supplies
 * the installed ECU, the options page the starting values, and accept() reads both at the moment
 * the wizard finishes. One creator, owned by the wizard, serves both newCalibration() and
 * accept(). Finishing and cancelling each emit the finished signal before the base class ends the
 * dialog, so a handler still finds the wizard and its pages alive.
 */
#include "app/mediator/windows/NewCalWizard.h"

#include "app/installation/windows/InstalledEcuPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Splitter.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

// ---- NewCalPageSelectEcu ----

NewCalPageSelectEcu::NewCalPageSelectEcu(NewCalWizard* wizard, vellora::EcuInstallHandler* store)
    : gw::WizardPage(wizard)
{
    label_ = new gw::Label(this, korr::translate("Select an ECU version for the new calibration."));
    // The panel fills itself with the store's installations.
    panel_ = new InstalledEcuPanel(this, store);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label_, 0, wxEXPAND | wxALL, 5);
    column->Add(panel_, 1, wxEXPAND | wxALL, 5);
    SetSizer(column);

    // The creator is usable here because the wizard builds it in its initializer list, before its
    // pages. Preselecting also comes before the handler below is connected, so it cannot move the
    // wizard on through that handler.
    if (const std::optional<vellora::EcuIdentity> identity =
            wizard->creator().host().currentIdentity())
        panel_->selectInstalled(*identity);
    panel_->activated.connect(this, [this](const vellora::EcuIdentity&) {
        // An activation without a valid selection is ignored, the same test that enables Next. The
        // call needs its explicit this, as the constructor's parameter hides the method of that
        // name.
        if (isValid())
            this->wizard()->goNext();
    });
}

NewCalWizard* NewCalPageSelectEcu::newCalWizard() const
{
    // The cast holds because the constructor accepts nothing but a NewCalWizard.
    return static_cast<NewCalWizard*>(wizard());
}

bool NewCalPageSelectEcu::isValid() const
{
    return panel_->selectedInstalledEcu().has_value();
}

// ---- NewCalPageOptions ----

NewCalPageOptions::NewCalPageOptions(NewCalWizard* wizard) : gw::WizardPage(wizard)
{
    label_ = new gw::Label(this, korr::translate("Select options for the new calibration."));
    defaults_ = new gw::CheckBox(this, korr::translate("Initialize with default values"));
    defaults_->SetValue(true);
    note_ = new gw::IconLabel(
        this, gw::loadIcon("info.png"),
        korr::translate("If this option is not selected, all items are initialized with a\nraw "
                        "value of zero.\nIt is recommended that you always enable this option."));
    erased_ = new gw::CheckBox(
        this,
        korr::translate("[KORR Staff] Initialize with 0xFF (typical erased Flash / EEPROM value)"));
    erased_->SetValue(false);

    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* row : {static_cast<wxWindow*>(label_), static_cast<wxWindow*>(defaults_),
                          static_cast<wxWindow*>(note_), static_cast<wxWindow*>(erased_)})
        column->Add(row, 0, wxEXPAND | wxALL, 5);
    // Takes up the leftover height, so the rows stay together at the top.
    column->AddStretchSpacer(1);
    SetSizer(column);
}

// The boxes are independent, so both flags can be true at once. Left untouched, they give
// defaultValues true and erasedFill false.
NewCalOptions NewCalPageOptions::options() const
{
    NewCalOptions options;
    options.defaultValues = defaults_->GetValue();
    options.erasedFill = erased_->GetValue();
    return options;
}

// ---- NewCalWizard ----

NewCalWizard::NewCalWizard(wxWindow* parent, INewCalHost& host, vellora::EcuInstallHandler* store)
    : gw::Wizard(parent, korr::translate("Create New Calibration"),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      creator_(host)
{
    selectPage_ = new NewCalPageSelectEcu(this, store);
    optionsPage_ = new NewCalPageOptions(this);
    addPage(selectPage_);
    addPage(optionsPage_);
    selectPage_->chain(optionsPage_);
    setPage(selectPage_);
    buildLayout();

    // Wide enough for its longest option's text whole.
    wxSize size = gw::scaleByDpi(this, kWidth, kHeight);
    // Only ever grows the width: at a scale of 1, a best width of 620 gives 620 x 480, while 400
    // leaves 480 x 480.
    size.IncTo(wxSize(GetBestSize().x, 0));
    SetSize(size);
    Centre(wxBOTH);

    // Registered after the pages exist, since the entries reach into the panel's splitter and
    // grid, and loaded last, so that a stored geometry replaces the default size and position set
    // above.
    settings_.push_back(gw::GeometrySetting(korr::String("NewCalibration/geometry"), this));
    settings_.push_back(selectPage_->panel()->splitter()->stateSetting(
        korr::String("NewCalibration/ecu/splitter")));
    settings_.push_back(gw::GridColumnsSetting(*selectPage_->panel()->versionsGrid(),
                                               korr::String("NewCalibration/ecu/gridcolumns")));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
}

NewCalWizard::~NewCalWizard()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
    // The column property holds the grid, which goes with the pages.
    settings_.clear();
}

std::shared_ptr<vellora::Calibration> NewCalWizard::newCalibration()
{
    return creator_.newCalibration(selectPage_->panel()->selectedInstalledEcu());
}

void NewCalWizard::selectIdentity(const vellora::EcuIdentity& identity)
{
    // Without a valid selection afterwards, the wizard stays on its current page.
    selectPage_->panel()->selectInstalled(identity);
    if (selectPage_->isValid())
        setPage(optionsPage_);
}

void NewCalWizard::accept()
{
    // Outcomes other than Created return before the signal, leaving the wizard open for another
    // try.
    const NewCalCreator::Result result =
        creator_.finish(selectPage_->panel()->selectedInstalledEcu(), optionsPage_->options());
    switch (result.outcome) {
    case NewCalCreator::Outcome::NothingSelected:
        return;
    case NewCalCreator::Outcome::Failed:
        if (showErrorBox)
            showErrorBox(result.error);
        else
            gw::showError(result.error, wxOK, this);
        return;
    case NewCalCreator::Outcome::Created:
        break;
    }
    // A slot may destroy the wizard, which empties this guard. It must therefore be tested before
    // ending() touches a member; ending() in turn keeps the dialog from being ended twice.
    korr::GuardedPtr<gw::Dialog> self(this);
    finished(this, true);
    // The handler may have closed the wizard itself.
    if (self && !ending())
        gw::Wizard::accept();
}

void NewCalWizard::reject()
{
    // The same guard as in accept(), as a slot may destroy the wizard on cancel too.
    korr::GuardedPtr<gw::Dialog> self(this);
    finished(this, false);
    if (self && !ending())
        gw::Wizard::reject();
}

} // namespace txcore
