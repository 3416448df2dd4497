#pragma once
// txcore::EcuPasswordDialog: asks for the password of a secured ECU (unlock
// mode) or for a new one (set mode, with a confirmation edit and the warning
// to back the calibration up first). In unlock mode it also offers clearing
// the ECU's calibration and, unless the definition is already reduced to the
// channels, working with the live channels only. The dialog only collects the
// answer; the ECU mediator carries it out.
//
// Both edits hide what is typed and take at most 6 characters. OK accepts
// only a non-empty password (in set mode one equal to its confirmation);
// while the two differ "Passwords do not match." shows and OK is disabled.
// Cancel, Escape and the close box give choice 1. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

namespace vellora {
class Ecu;
}
namespace korr::gui::wx {
class Button;
class CheckBox;
class IconLabel;
class Label;
class TextEdit;
} // namespace korr::gui::wx

namespace txcore {

class EcuPasswordDialog : public korr::gui::wx::Dialog
{
public:
    enum Mode : int
    {
        unlock = 0,
        setPassword = 1,
    };
    enum Choice : int
    {
        ok = 0,
        cancelled = 1,
        clearCalibration = 2,
        viewChannelsOnly = 3,
    };
    static constexpr int kMaxLength = 6;

    // `ecu` (may be null) decides only whether "View Channels Only" is
    // offered. A mode other than 0 or 1 throws korr::Exception.
    EcuPasswordDialog(wxWindow* parent, const korr::String& title, int mode, vellora::Ecu* ecu);
    ~EcuPasswordDialog() override;
    static wxWeakRef<EcuPasswordDialog> create(wxWindow* parent, const korr::String& title,
                                               int mode, vellora::Ecu* ecu);

    void accept() override;
    void reject() override;

    bool passwordsMatch() const;
    bool isAcceptable() const;
    void updateState();

    Choice choice() const { return choice_; }
    korr::String password() const;
    bool setAsDefault() const;

    korr::gui::wx::TextEdit* passwordEdit() const { return passwordEdit_; }
    korr::gui::wx::TextEdit* confirmEdit() const { return confirmEdit_; }
    korr::gui::wx::IconLabel* mismatchLabel() const { return mismatchLabel_; }
    korr::gui::wx::CheckBox* defaultCheck() const { return defaultCheck_; }
    korr::gui::wx::Button* clearButton() const { return clearButton_; }
    korr::gui::wx::Button* channelsButton() const { return channelsButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }

private:
    korr::gui::wx::TextEdit* makeEdit();
    // The width given (or more when the controls need it), the height the
    // controls need.
    void fitHeight(int width);

    Mode mode_;
    korr::gui::wx::IconLabel* header_ = nullptr;
    korr::gui::wx::IconLabel* backupWarning_ = nullptr;
    korr::gui::wx::Label* passwordLabel_ = nullptr;
    korr::gui::wx::TextEdit* passwordEdit_ = nullptr;
    korr::gui::wx::Label* confirmLabel_ = nullptr;
    korr::gui::wx::TextEdit* confirmEdit_ = nullptr;
    korr::gui::wx::IconLabel* mismatchLabel_ = nullptr;
    korr::gui::wx::CheckBox* defaultCheck_ = nullptr;
    korr::gui::wx::Button* clearButton_ = nullptr;
    korr::gui::wx::Button* channelsButton_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
    Choice choice_ = ok;
};

} // namespace txcore
