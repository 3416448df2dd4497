#pragma once
// txcore::SafetyWarningDialog: the warning about working on engines, motors
// and high-voltage systems shown before the program connects to an ECU,
// until the user confirmed once that it was read ("safety_warning" off).
//
// OK is enabled only while "I've read and understood this warning" is
// ticked. However the dialog ends (OK, Cancel, the close box), the setting
// becomes the opposite of the box and the user settings are saved: so Cancel
// with the box ticked also switches the warning off, though that attempt to
// connect is given up. Help-generation mode never shows it. Main thread
// only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

namespace korr {
class UserSettings;
}

namespace korr::gui::wx {
class Button;
class CheckBox;
class HtmlView;
} // namespace korr::gui::wx

namespace txcore {

class SafetyWarningDialog : public korr::gui::wx::Dialog
{
public:
    // `settings` null: the application's user settings.
    explicit SafetyWarningDialog(wxWindow* parent, korr::UserSettings* settings = nullptr);
    ~SafetyWarningDialog() override;

    // True at once in help-generation mode or while "safety_warning" is off;
    // otherwise show().
    static bool confirm(korr::UserSettings* settings = nullptr);
    // The dialog, modal over the application's top window; true when it
    // ended with OK.
    static bool show(korr::UserSettings* settings = nullptr);
    // The HTML of the warning; in the dark theme the page takes the theme's
    // window, text and highlight colours.
    static korr::String warningPage();

    // Stores the setting, then ends the modal loop.
    void EndModal(int code) override;
    // The close box: stores the setting, then the dialog's own handling.
    void onClose(wxCloseEvent& event) override;

    korr::gui::wx::HtmlView* htmlView() const { return html_; }
    korr::gui::wx::CheckBox* readCheckBox() const { return read_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

private:
    void storeSetting();

    korr::UserSettings& settings_;
    korr::gui::wx::HtmlView* html_;
    korr::gui::wx::CheckBox* read_;
    korr::gui::wx::Button* ok_;
    korr::gui::wx::Button* cancel_;
};

} // namespace txcore
