#pragma once
// txcore::CalNameDialog: edits the name the current calibration carries
// inside its data (a fixed-length text whose place and length the ECU
// definition gives) and, when "Keep calibration name and file name the same"
// is ticked, renames the calibration file to match. The edit takes no more
// characters than the name's length in the definition. OK (or Enter) stores
// the tick in the user settings, saves them and hands the name to the
// mediator; Cancel changes nothing, the tick included. The caller shows it
// modally. Main thread only.
#include "gui/widgets/Dialog.h"

class EcuMediator;

namespace korr {
class UserSettings;
}
namespace korr::gui::wx {
class Button;
class CheckBox;
class TextEdit;
} // namespace korr::gui::wx

namespace txcore {

class CalNameDialog : public korr::gui::wx::Dialog
{
public:
    // `settings` keeps the tick and is saved on OK.
    CalNameDialog(wxWindow* parent, EcuMediator& mediator, korr::UserSettings& settings);
    ~CalNameDialog() override;

    void accept() override;

    // The name's length in the definition (0: the calibration has no name).
    static int nameLength(const EcuMediator& mediator);

    korr::gui::wx::TextEdit* nameEdit() const { return nameEdit_; }
    korr::gui::wx::CheckBox* matchCheck() const { return matchCheck_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }

private:
    EcuMediator& mediator_;
    korr::UserSettings& settings_;
    korr::gui::wx::TextEdit* nameEdit_ = nullptr;
    korr::gui::wx::CheckBox* matchCheck_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
};

} // namespace txcore
