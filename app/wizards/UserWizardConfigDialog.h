#pragma once
// txcore::UserWizardConfigDialog: every property of a user wizard but its
// page layout: title and script id (formed from the title while "Auto" is
// ticked), icon, menu and sidebar switches, the button strip and which
// buttons it shows (kept while the strip is switched off), the captions, the
// custom button's action, help and description, and a copy of the steps,
// edited in place and added through "Add Step".
//
// Its title is the caption it is made with ("New Wizard" for a new wizard)
// until loadFrom sets "Wizard Properties" and unticks "Auto", so an existing
// wizard's id changes only when the user ticks it again. 750 by 400
// device-independent pixels, centred; its geometry, splitter and steps
// columns are kept under "UserWizardConfigDialog/geometry", "/splitter" and
// "/steps". OK ends it with 5100; Cancel leaves the wizard alone. Main
// thread only.
#include "app/wizards/UserWizardStep.h"
#include "app/wizards/UserWizardUI.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"

#include <array>
#include <functional>
#include <memory>

class wxCheckBox;
class wxToggleButton;
class wxPanel;

namespace korr::gui::wx {
class Button;
class ComboBox;
class GenericModelEditor;
class Splitter;
class TextEdit;
} // namespace korr::gui::wx

namespace txcore {

class UserWizard;

class UserWizardConfigDialog : public korr::gui::wx::Dialog
{
public:
    UserWizardConfigDialog(wxWindow* parent, const korr::String& caption);
    ~UserWizardConfigDialog() override;

    void loadFrom(const UserWizard& wizard);
    void applyTo(UserWizard& wizard) const;
    // A new wizard with the dialog's content.
    std::shared_ptr<UserWizard> createWizard() const;

    // "Pick Icon": the icon dialog "Select Wizard Icon"; on OK with a choice
    // the icon becomes the dialog's.
    void pickIcon();
    // "Add Step": asks for a name ("Add Step", "Step Name"); an empty one
    // adds nothing. Tests replace the question (`askStepName`).
    void addStep();
    std::function<korr::String()> askStepName;

    // The strip's toggles in the order Back, Next, Finish, Cancel, Help,
    // Custom, with the window ids of the buttons they stand for.
    static constexpr std::array<int, 6> kStripIds{kWizardBackId,   kWizardNextId, kWizardFinishId,
                                                  kWizardCancelId, kWizardHelpId, kWizardCustomId};

    korr::gui::wx::TextEdit* titleEdit() const { return title_; }
    korr::gui::wx::TextEdit* scriptIdEdit() const { return scriptId_; }
    wxCheckBox* autoBox() const { return auto_; }
    wxCheckBox* buttonStripBox() const { return showStrip_; }
    wxPanel* stripPanel() const { return strip_; }
    wxToggleButton* stripToggle(int index) const { return toggles_[static_cast<std::size_t>(index)]; }
    korr::gui::wx::Button* pickIconButton() const { return pickIcon_; }
    const UserWizardStepModel& steps() const { return steps_; }
    UserWizardStepModel& steps() { return steps_; }
    const korr::gui::wx::Icon& chosenIcon() const { return icon_; }

private:
    void updateScriptId();
    void updateStripEnabled();

    korr::gui::wx::TextEdit* title_ = nullptr;
    korr::gui::wx::TextEdit* scriptId_ = nullptr;
    wxCheckBox* auto_ = nullptr;
    korr::gui::wx::Button* pickIcon_ = nullptr;
    wxCheckBox* showInMenu_ = nullptr;
    wxCheckBox* showSidebar_ = nullptr;
    wxCheckBox* allowStepSelect_ = nullptr;
    wxCheckBox* showStrip_ = nullptr;
    wxPanel* strip_ = nullptr;
    std::array<wxToggleButton*, 6> toggles_{};
    korr::gui::wx::TextEdit* finishText_ = nullptr;
    korr::gui::wx::TextEdit* customCaption_ = nullptr;
    korr::gui::wx::ComboBox* customAction_ = nullptr;
    korr::gui::wx::TextEdit* helpUrl_ = nullptr;
    korr::gui::wx::TextEdit* helpHtml_ = nullptr;
    korr::gui::wx::TextEdit* description_ = nullptr;
    korr::gui::wx::Splitter* splitter_ = nullptr;
    std::unique_ptr<korr::gui::wx::GenericModelEditor> stepsEditor_;
    UserWizardStepModel steps_;
    korr::gui::wx::Icon icon_;
    korr::String iconName_;
};

} // namespace txcore
