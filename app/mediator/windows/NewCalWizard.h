#pragma once
// txcore::NewCalWizard: "Create New Calibration", the wizard that makes a
// calibration from nothing. Its first page lists the installed ECU
// definitions (the one of the calibration the main frame holds preselected;
// activating an entry moves on), its second page asks how the values start:
// "Initialize with default values" (ticked at first) and the staff option of
// the erased byte 0xFF (unticked). Finish makes the calibration (through
// NewCalCreator), initialises it, emits finished(wizard, true) and ends with
// 5100; without a selection nothing happens, and a definition that does not
// load shows its error in a box while the wizard stays open. Cancel, Escape
// and the close box emit finished(wizard, false). The wizard owns the
// calibration until the finished handler takes it.
//
// Its size, the panel's splitter and the versions grid's columns are kept in
// the user settings ("NewCalibration/geometry", "NewCalibration/ecu/splitter",
// "NewCalibration/ecu/gridcolumns"): loaded at the end of construction, saved
// when the wizard is destroyed. Main thread only.
#include "app/mediator/NewCalCreator.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/windows/Wizard.h"

#include <functional>
#include <memory>
#include <optional>

namespace korr::gui::wx {
class CheckBox;
class IconLabel;
class Label;
} // namespace korr::gui::wx

namespace vellora {
class Calibration;
class EcuInstallHandler;
} // namespace vellora

namespace txcore {

class InstalledEcuPanel;
class NewCalWizard;

class NewCalPageSelectEcu : public korr::gui::wx::WizardPage
{
public:
    NewCalPageSelectEcu(NewCalWizard* wizard, vellora::EcuInstallHandler* store);

    NewCalWizard* newCalWizard() const;
    InstalledEcuPanel* panel() const { return panel_; }
    korr::gui::wx::Label* label() const { return label_; }
    // An installed ECU is selected.
    bool isValid() const;

    bool canGoNext() override { return isValid(); }
    bool isNextEnabled() override { return isValid(); }

private:
    korr::gui::wx::Label* label_ = nullptr;
    InstalledEcuPanel* panel_ = nullptr;
};

class NewCalPageOptions : public korr::gui::wx::WizardPage
{
public:
    explicit NewCalPageOptions(NewCalWizard* wizard);

    korr::gui::wx::Label* label() const { return label_; }
    korr::gui::wx::CheckBox* defaultValuesBox() const { return defaults_; }
    korr::gui::wx::IconLabel* note() const { return note_; }
    korr::gui::wx::CheckBox* erasedFillBox() const { return erased_; }
    NewCalOptions options() const;

private:
    korr::gui::wx::Label* label_ = nullptr;
    korr::gui::wx::CheckBox* defaults_ = nullptr;
    korr::gui::wx::IconLabel* note_ = nullptr;
    korr::gui::wx::CheckBox* erased_ = nullptr;
};

class NewCalWizard : public korr::gui::wx::Wizard
{
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 480;

    // `host`: the main frame's part; `store`: the installed definitions
    // (null: the process-wide store). Both outlive the wizard.
    NewCalWizard(wxWindow* parent, INewCalHost& host, vellora::EcuInstallHandler* store = nullptr);
    ~NewCalWizard() override;

    // Emitted with true after Finish made the calibration, with false on
    // Cancel. A slot may destroy the wizard.
    korr::Signal<NewCalWizard*, bool> finished;

    // Makes the calibration from the select page on the first call, then
    // returns the same one. The host's exception passes on.
    std::shared_ptr<vellora::Calibration> newCalibration();
    // Selects the installed ECU of that identity and, when the select page
    // is then valid, shows the options page.
    void selectIdentity(const vellora::EcuIdentity& identity);

    void accept() override;
    void reject() override;

    NewCalPageSelectEcu* selectPage() const { return selectPage_; }
    NewCalPageOptions* optionsPage() const { return optionsPage_; }
    const NewCalCreator& creator() const { return creator_; }

    // Shows an error text (the program's error box unless a test sets one).
    std::function<void(const korr::String& text)> showErrorBox;

private:
    NewCalCreator creator_;
    NewCalPageSelectEcu* selectPage_ = nullptr;
    NewCalPageOptions* optionsPage_ = nullptr;
    korr::SettingsPropertyList settings_;
};

} // namespace txcore
