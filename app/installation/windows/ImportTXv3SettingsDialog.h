#pragma once
// txcore::ImportTXv3SettingsDialog, "Import TXv3 Settings": brings the
// previous generation's setup over (app/installation/PreviousGeneration.h).
// Three options, each checked at first and each with an information button
// that shows its balloon: "Copy Settings" (the calibration browser's folder
// switches), "Install ECU Definitions" (every definition file the previous
// generation listed below its key "ECU", installed into the process-wide
// definition store) and "Copy Calibrations" (every "*.cal" of its
// calibration folder into the base calibration folder, asking before a
// file is replaced).
//
// "&Ok" runs the checked options in that order and ends with "Import
// Complete"; aborting the definition install ends the run at once with the
// dialog left open and nothing copied after it. "&Cancel" and the close box
// change nothing. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"

#include <wx/weakref.h>

namespace korr {
class UserSettings;
}

namespace korr::gui::wx {
class BalloonTip;
class BitmapButton;
class Button;
class CheckBox;
class IconLabel;
class ProgressDialog;
} // namespace korr::gui::wx

namespace txcore {

class ImportTXv3SettingsDialog : public korr::gui::wx::Dialog
{
public:
    // The options, top to bottom.
    enum Option
    {
        CopySettings,
        InstallDefinitions,
        CopyCalibrations,
        kOptions,
    };

    // `settings` gives the base calibration folder the calibrations go to.
    ImportTXv3SettingsDialog(wxWindow* parent, korr::UserSettings& settings);
    ~ImportTXv3SettingsDialog() override;

    // Runs the checked options, shows "Import Complete" and ends the dialog
    // with wxID_OK; an aborted install ends it here with the dialog open.
    void accept() override;

    // Copies the folder switches; a registry failure shows "Failed copying
    // settings" and keeps the switches as they were. Always true.
    bool copySettings();
    // Installs the previous generation's definitions under a progress
    // window; false when the user aborted it (or the key could not be read).
    bool importVdfFiles();
    // Copies the calibrations; the copy's success.
    bool copyCalibrations();

    // The balloon text of an option.
    korr::String informationText(Option option) const;
    static korr::String optionLabel(Option option);

    korr::gui::wx::IconLabel* header() const { return header_; }
    korr::gui::wx::CheckBox* optionCheck(Option option) const { return checks_[option]; }
    korr::gui::wx::BitmapButton* infoButton(Option option) const { return infoButtons_[option]; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }
    // The balloon shown now, or null.
    korr::gui::wx::BalloonTip* balloonTip() const { return balloon_.get(); }
    // The definition install's progress window while it runs, else null.
    korr::gui::wx::ProgressDialog* installProgress() const { return progress_.get(); }

    // Emitted after each definition key of the install, once the progress
    // advanced (tests abort it from here).
    korr::Signal<int> definitionStepped;

private:
    void showInformation(Option option);

    korr::UserSettings& settings_;
    korr::gui::wx::IconLabel* header_ = nullptr;
    korr::gui::wx::CheckBox* checks_[kOptions] = {};
    korr::gui::wx::BitmapButton* infoButtons_[kOptions] = {};
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
    wxWeakRef<korr::gui::wx::BalloonTip> balloon_;
    wxWeakRef<korr::gui::wx::ProgressDialog> progress_;
};

// Makes the dialog for the main frame's command "actions/importV3Setup".
wxDialog* makeImportTXv3SettingsDialog(wxWindow* parent, korr::UserSettings& settings);

} // namespace txcore
