#pragma once
// txcore::ReflashWarningDialog ("Update ECU Firmware"): the safety warning
// before the ECU's firmware is updated. OK stays disabled until "I have
// read and understood this warning" is ticked; Cancel is the default. OK with
// "Don't show again this session" ticked switches the warning off until the
// program exits (IspSessionChoices::showWarning); Cancel changes nothing.
// showReflashWarning shows it modally, or answers OK at once while it is
// switched off. Main thread only.
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class Button;
class CheckBox;
} // namespace korr::gui::wx

namespace txcore {

class ReflashWarningDialog : public korr::gui::wx::Dialog
{
public:
    explicit ReflashWarningDialog(wxWindow* parent);

    void accept() override;

    korr::gui::wx::CheckBox* understoodCheck() const { return understood_; }
    korr::gui::wx::CheckBox* dontShowAgainCheck() const { return dontShow_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

private:
    korr::gui::wx::CheckBox* understood_ = nullptr;
    korr::gui::wx::CheckBox* dontShow_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

// wxID_OK or wxID_CANCEL.
int showReflashWarning(wxWindow* parent);

} // namespace txcore
