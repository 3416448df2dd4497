#pragma once
// txcore::ActionConfigDialog: "Configure Keyboard Shortcuts", the modeless
// window of Configure > Keyboard Shortcuts... (one at a time). It edits an
// ActionGroupModel of its own over the main frame's command table: a scheme
// choice ("Custom", "Default", then the stored schemes), the groups on the
// left, the selected group's commands and shortcuts on the right (sortable
// by either column), the selected command's shortcut in bold with "Setup..."
// (a key press in ShortcutKeyPrompt; a shortcut in use by another command
// asks before it is taken from it) and "Clear". Nothing reaches the live
// commands before "Ok", which applies the model, refreshes the menus and
// accelerator tables, writes "user_actions.qas", emits `applied` and closes;
// "Cancel", Escape and the close box close without a change.
// "Configure Schemes..." opens ActionSchemesConfigDialog on the same model.
//
// Errors: a file that cannot be written on Ok reaches the event loop's
// handler (the shortcuts are already applied then). Main thread only.
#include "app/frame/ActionGroupModel.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <wx/accel.h>

class wxSizeEvent;

namespace korr {
class ModelProxySort;
}

namespace korr::gui::wx {
class Button;
class ComboBox;
class Label;
class ModelGridAuto;
class Splitter;
} // namespace korr::gui::wx

namespace txcore {

class AppActions;

class ActionConfigDialog : public korr::gui::wx::Dialog
{
public:
    ActionConfigDialog(wxWindow* parent, AppActions& table);
    ~ActionConfigDialog() override;

    // Ok applied the shortcuts.
    korr::Signal<> applied;

    AppActions& actionTable;
    const korr::String customText;
    const korr::String defaultText;

    ActionGroupModel& model() { return *model_; }
    ActionSchemeModel& schemes() { return *schemes_; }

    void fillSchemeChoice();
    // 0 "Custom", 1 "Default", then the schemes in list order.
    void onSchemeSelected(int index);
    void onConfigureSchemes();
    void onCategorySelected();
    void onActionSelected();
    // Captures a key for the selected command; what the prompt answers and
    // the rest of the steps are captureShortcut's.
    void onSetup();
    // The steps after the key: the key refused, the question of a shortcut
    // in use, then the shortcut for every entry of the command.
    void captureShortcut(const wxAcceleratorEntry& shortcut);
    void onClear();
    void onOk();
    void onCancel();

    // The selected entry (of the shown group), or null.
    ActionInfo* selectedEntry();
    // The shown group, or null.
    ActionGroup* shownGroup() const { return group_; }

    korr::gui::wx::ComboBox* schemeChoice() const { return schemeChoice_; }
    korr::gui::wx::Button* configureSchemesButton() const { return configureSchemesButton_; }
    korr::gui::wx::Splitter* splitter() const { return splitter_; }
    korr::gui::wx::ModelGridAuto* categoryGrid() const { return categoryGrid_; }
    korr::gui::wx::ModelGridAuto* actionGrid() const { return actionGrid_; }
    korr::gui::wx::Label* shortcutLabel() const { return shortcutLabel_; }
    korr::gui::wx::Button* setupButton() const { return setupButton_; }
    korr::gui::wx::Button* clearButton() const { return clearButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }

private:
    void refreshActions();
    void onActionGridSize(wxSizeEvent& event);
    void fitActionColumns();

    std::unique_ptr<ActionGroupModel> model_;
    std::unique_ptr<ActionSchemeModel> schemes_;
    std::unique_ptr<korr::ModelProxySort> actionsProxy_;
    ActionGroup* group_ = nullptr;
    // The dialog itself is choosing in the scheme choice.
    bool filling_ = false;
    korr::gui::wx::ComboBox* schemeChoice_ = nullptr;
    korr::gui::wx::Button* configureSchemesButton_ = nullptr;
    korr::gui::wx::Splitter* splitter_ = nullptr;
    korr::gui::wx::ModelGridAuto* categoryGrid_ = nullptr;
    korr::gui::wx::ModelGridAuto* actionGrid_ = nullptr;
    korr::gui::wx::Label* shortcutLabel_ = nullptr;
    korr::gui::wx::Button* setupButton_ = nullptr;
    korr::gui::wx::Button* clearButton_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
};

// Enters the window as the main frame's "actions/actions" window (a start-up
// step); its `applied` reaches the frame's shortcutsChanged. The guard
// removes it again.
std::shared_ptr<void> registerActionConfigWindow();

} // namespace txcore
