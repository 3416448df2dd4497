#pragma once
// txcore::UserWizardManagerDialog: "Wizard Manager", the live wizard tree in
// a tree grid with seven buttons: "Add Wizard" (the configuration dialog
// "New Wizard"; OK adds the wizard to the selected folder, or the folder of
// the selected wizard, and opens its editor), "Add Folder", "Import" (wizard
// files into that folder, with the duplicate-id question), "Configure" (a
// wizard's configuration, or a folder's name), "Edit", "Run" and "Remove"
// (after a question; a folder goes with its content). Rows are dragged
// within the tree: over a wizard, or the upper or lower third of a folder, a
// line shows where they go (before the row in its upper half, else after);
// the middle of a folder takes them into it. Every handler does nothing once
// the model has gone. The dialog keeps its geometry under
// "UserWizardManagerDialog/geometry". A modeless window of the main frame,
// at most one. Main thread only.
#include "gui/widgets/Dialog.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"

#include "app/wizards/UserWizardModel.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/SettingsProperty.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr::gui::wx {
class Button;
class TreeGridAuto;
} // namespace korr::gui::wx

namespace txcore {

class UserWizard;
class UserWizardConfigDialog;

class UserWizardManagerDialog : public korr::gui::wx::Dialog,
                                public korr::gui::wx::IDragHandler,
                                public korr::gui::wx::IDragSource
{
public:
    // Where a drop at `y` lands on a row from `top` of height `h`.
    enum class DropPlace
    {
        Before,
        After,
        Into,
    };
    static DropPlace dropPlace(int top, int h, int y, bool folder);

    UserWizardManagerDialog(wxWindow* parent, UserWizardModel& model);
    ~UserWizardManagerDialog() override;

    void onAddWizard();
    void onAddFolder();
    void onImport();
    void onConfigure();
    void onEdit();
    void onRun();
    void onRemove();
    void updateButtons();

    // Adds the wizard to targetFolder(), expands that folder and selects
    // the new row.
    void addWizard(std::shared_ptr<UserWizard> wizard);
    // The import after the file dialog: the files in order, into
    // targetFolder(), until Cancel.
    void importFiles(const std::vector<korr::String>& paths);

    // The node of the first selected row, or null.
    UserWizardNode* selectedItem() const;
    // The selected wizard's folder, the selected folder, or null (the top).
    UserWizardNode* targetFolder() const;
    // The wizard of the first selected row, or null.
    std::shared_ptr<UserWizard> selectedWizard() const;
    // Selects the rows of these nodes (expanding their folders).
    void selectNodes(const std::vector<UserWizardNode*>& nodes);

    // Shows a configuration dialog modally; tests replace it (the answer is
    // the dialog's end code).
    std::function<int(UserWizardConfigDialog&)> runConfigDialog;

    // The drag's steps, also the tests' way in (grid client coordinates).
    // dragEnter takes the grid's selection as the dragged rows.
    void dragEnter();
    // Shows the indicator for the pointer; whether a drop would be taken.
    bool dragOver(const wxPoint& client);
    bool drop(const wxPoint& client);
    void dragLeave();
    // The row and place the indicator shows (the invalid index: none).
    const korr::ModelIndex& dropTarget() const { return dropTarget_; }
    DropPlace dropPlaceShown() const { return dropPlace_; }

    // IDragHandler
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;

    korr::gui::wx::TreeGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* addWizardButton() const { return addWizard_; }
    korr::gui::wx::Button* addFolderButton() const { return addFolder_; }
    korr::gui::wx::Button* importButton() const { return import_; }
    korr::gui::wx::Button* configureButton() const { return configure_; }
    korr::gui::wx::Button* editButton() const { return edit_; }
    korr::gui::wx::Button* runButton() const { return run_; }
    korr::gui::wx::Button* removeButton() const { return remove_; }

private:
    UserWizardModel* model() const { return model_.get(); }
    std::vector<UserWizardNode*> selectedNodes() const;
    void expandNode(UserWizardNode* node);
    bool pointerInDialog(const wxPoint& screen) const;

    korr::GuardedPtr<UserWizardModel> model_;
    korr::gui::wx::TreeGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* addWizard_ = nullptr;
    korr::gui::wx::Button* addFolder_ = nullptr;
    korr::gui::wx::Button* import_ = nullptr;
    korr::gui::wx::Button* configure_ = nullptr;
    korr::gui::wx::Button* edit_ = nullptr;
    korr::gui::wx::Button* run_ = nullptr;
    korr::gui::wx::Button* remove_ = nullptr;
    korr::SettingsPropertyList settings_;

    korr::ModelSelection dragged_;
    bool dragging_ = false;
    korr::ModelIndex dropTarget_;
    DropPlace dropPlace_ = DropPlace::Before;
};

} // namespace txcore
