#pragma once
// AddButtonDialog ("Add Button"): asks whether a new button on a work page
// shows a label or runs a command. "Label" with its text, or "Action" with a
// command: an action id of the main frame or "wizard/" and a user wizard's
// id, chosen from or typed into the command combo box. Typing a label picks
// "Label", changing the command picks "Action"; OK is on while the chosen
// side has text (it starts on, with "Label" chosen and no text: a button
// with the default caption). The caller shows it modally and reads the
// answer on OK.
//
// createCommandComboBox: the editable combo box of commands that the dialog
// and the button views' command property use: "wizard/" and each wizard id,
// in character-code order, then the action ids in the order given (the
// frame's table order). Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

#include <vector>

namespace korr::gui::wx {
class ComboBox;
class RadioButton;
class TextEdit;
} // namespace korr::gui::wx

namespace txcore {

korr::gui::wx::ComboBox* createCommandComboBox(wxWindow* parent, const korr::String& text,
                                               long style,
                                               const std::vector<std::string>& wizardIds,
                                               const std::vector<std::string>& actionIds);

class AddButtonDialog : public korr::gui::wx::Dialog
{
public:
    AddButtonDialog(wxWindow* parent, const std::vector<std::string>& wizardIds,
                    const std::vector<std::string>& actionIds);

    // "Label" chosen (else "Action" or neither).
    bool labelChosen() const;
    bool commandChosen() const;
    korr::String label() const;
    korr::String command() const;
    bool okEnabled() const;

    korr::gui::wx::RadioButton* labelRadio() const { return labelRadio_; }
    korr::gui::wx::TextEdit* labelEdit() const { return labelEdit_; }
    korr::gui::wx::RadioButton* commandRadio() const { return commandRadio_; }
    korr::gui::wx::ComboBox* commandCombo() const { return commandCombo_; }

    void updateOkButton();
    void onLabelEdited();
    void onCommandEdited();

private:
    korr::gui::wx::RadioButton* labelRadio_ = nullptr;
    korr::gui::wx::TextEdit* labelEdit_ = nullptr;
    korr::gui::wx::RadioButton* commandRadio_ = nullptr;
    korr::gui::wx::ComboBox* commandCombo_ = nullptr;
    wxWindow* okButton_ = nullptr;
};

} // namespace txcore
