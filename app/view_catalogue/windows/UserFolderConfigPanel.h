#pragma once
// txcore::UserFolderConfigPanel: the editor of the catalogue's user folder
// ("User"), in the "User View Items" group of the view explorer's
// configuration dialog. On the left the user folder as a tree
// (UserFolderConfigModel over the session's catalogue), with buttons to
// reorder, sort, delete, add a folder and insert the right-hand selection;
// on the right a flat list of the calibration objects of one chosen type
// (options, channels, tables, maps, channel tables, log maps or the
// session's user objects), from which objects are dragged or inserted into
// the folders on the left. "Hide Assigned" hides the objects that an entry
// inside the user folder already refers to; the label below counts the
// objects shown ("%0 Items").
//
// The tree's context menu and the frame's Cut, Copy, Paste and Delete keys
// cut, copy, paste, delete and rename entries, and make folders, function
// objects and user log maps. Every change goes straight into the
// catalogue, which the session saves with its tab layouts. The clipboard is
// the panel's own and holds counted entries: a pasted entry that is already
// in the tree is cloned again, so that each paste inserts entries of its
// own. Entries and objects are held through guarded pointers across a drag,
// so an entry or object that goes meanwhile counts as none.
//
// Without a session or catalogue the grids are empty and every operation
// does nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/model/ModelSelection.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/Panel.h"

#include <memory>
#include <vector>

namespace korr {
class ISession;
class Model;
class ModelProxyHide;
class ModelProxySort;
class SettingsPropertyList;
} // namespace korr

namespace korr::gui::wx {
class AbstractModelGrid;
class Button;
class CheckBox;
class ComboBox;
class GridKbdFindController;
class Label;
class MenuPopup;
class ModelGridAuto;
class Splitter;
class TreeGridAuto;
} // namespace korr::gui::wx

namespace vellora {
class MetaObject;
}

class wxKeyEvent;

namespace txcore {

class AbstractViewItem;
class DragFrame;
class UserFolderConfigModel;
class UserFolderConfigPanel;
class ViewItemModel;

// One choice of the type selector: the list model of the right grid, taken
// from the panel's session; null without a session.
class UserFolderComboItem
{
public:
    virtual ~UserFolderComboItem() = default;
    virtual korr::Model* listModel(const UserFolderConfigPanel& panel) const = 0;
};

class UserFolderConfigPanel : public korr::gui::wx::Panel,
                              public korr::ui::ModelEditorFactory,
                              public korr::gui::wx::IDragHandler,
                              public korr::gui::wx::IDragSource
{
public:
    // The frame's edit commands and the user object dialogs come from the
    // catalogue's host (viewCatalogueHost); without one the tree has no
    // shortcuts and no user log maps are made.
    UserFolderConfigPanel(wxWindow* parent, korr::ISession* session, ViewItemModel* catalogue);
    ~UserFolderConfigPanel() override;

    // The session and the catalogue it keeps (null detaches).
    void setSession(korr::ISession* session, ViewItemModel* catalogue);
    korr::ISession* session() const { return session_; }
    ViewItemModel* catalogue() const;
    // Shows the list of a choice of the type selector (null: none).
    void setType(const UserFolderComboItem* item);
    // The splitter's sash under prefix + "splitter".
    void stateSettings(korr::SettingsPropertyList& list, const korr::String& prefix);
    // The frame that follows the pointer while entries or objects are
    // dragged: their name and icon, or "Multiple Items" for several; null
    // when nothing is dragged.
    virtual DragFrame* makeDragFrame(wxWindow* window);

    // The user operations; each does nothing without a catalogue.
    void moveUp();
    void moveDown();
    void sortSelected();
    void deleteSelected();
    void newFolder();
    void insertRightSelection();
    void cut();
    void copy();
    void paste();
    void rename();
    void newFunctionObject();
    void newUserLogMap();
    // The context menu of the entry at the tree's current row; false (and
    // an empty menu) when there is no entry there.
    bool buildContextMenu(korr::gui::wx::MenuPopup& menu);
    // A key pressed in the tree: runs cut, copy, paste or delete when the
    // key and modifiers (wxMOD_ bits) are those of the frame's command;
    // false for any other key.
    bool handleTreeKey(int keyCode, int modifiers);

    // The entries selected in the tree, in selection order.
    std::vector<AbstractViewItem*> selectedEntries() const;
    // The objects of the right grid's selected rows.
    std::vector<vellora::MetaObject*> selectedObjects() const;
    // Where new entries go (the first selected folder, walking up).
    AbstractViewItem* targetFolder() const;
    // Selects the entry alone in the tree and scrolls it into view.
    void selectEntry(AbstractViewItem* entry);

    // Takes the selection of the tree or the grid as what is dragged.
    void takeDragged(korr::gui::wx::AbstractModelGrid* grid);
    // takeDragged, then starts the drag with this panel as its handler.
    void startDrag(korr::gui::wx::AbstractModelGrid* grid);
    // Drops what is dragged onto the tree row under a screen point; true
    // when anything was moved or added.
    bool dropAt(const wxPoint& screenPosition);
    // The same onto an entry: entries of the tree move into it when it is
    // a folder that takes children and does not lie inside them; objects
    // of the grid become new entries in it.
    bool dropOnto(AbstractViewItem* target);

    korr::gui::wx::Splitter* splitter() const { return splitter_; }
    korr::gui::wx::TreeGridAuto* leftTree() const { return leftTree_; }
    korr::gui::wx::ComboBox* typeSelect() const { return typeSelect_; }
    korr::gui::wx::ModelGridAuto* rightGrid() const { return rightGrid_; }
    korr::gui::wx::CheckBox* hideAssigned() const { return hideAssigned_; }
    korr::gui::wx::Label* itemCountLabel() const { return itemCountLabel_; }
    korr::gui::wx::Button* upButton() const { return upButton_; }
    korr::gui::wx::Button* downButton() const { return downButton_; }
    korr::gui::wx::Button* sortButton() const { return sortButton_; }
    korr::gui::wx::Button* deleteButton() const { return deleteButton_; }
    korr::gui::wx::Button* newFolderButton() const { return newFolderButton_; }
    korr::gui::wx::Button* copyLeftButton() const { return copyLeftButton_; }
    UserFolderConfigModel* folderModel() const { return folderModel_.get(); }
    korr::ModelProxyHide* hideFilter() const { return hideFilter_.get(); }
    int shownCount() const { return shownCount_; }
    const std::vector<korr::RCPtr<AbstractViewItem>>& clipboard() const { return clipboard_; }
    DragFrame* dragFrame() const { return dragFrame_; }

    // The seven choices of the type selector, in their order.
    static const std::vector<const UserFolderComboItem*>& comboItems();

    // korr::ui::ModelEditorFactory: an editor only for entries the user may
    // rename. It works in the tree's own model, whose folder model hands the
    // new name to the catalogue.
    bool useRootModel() override { return false; }
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;
    void destroyEditor(wxWindow* editor, korr::Model& model, const korr::ModelIndex& index,
                       const korr::ui::ModelEditorStyle& style,
                       korr::ModelEditorHost* host) override;

    // IDragHandler
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;
    // IDragSource
    void dragDone(bool notTaken) override;

private:
    void buildWindows();
    void updateButtons();
    void updateItemCount();
    void refreshTree();
    void onTreeKey(wxKeyEvent& event);
    void showContextMenu();
    // The entry at the tree's current row, or null.
    AbstractViewItem* currentEntry() const;
    // The first folder entry from `entry` upwards (stopping at the user
    // folder and the root); null when there is none.
    AbstractViewItem* folderAtOrAbove(AbstractViewItem* entry) const;
    // Selects, shows and (when asked) renames a new entry.
    void showNewEntry(AbstractViewItem* entry, bool startRename);
    // Whether `entry` lies inside `ancestor` (or is it).
    static bool isInside(const AbstractViewItem* entry, const AbstractViewItem* ancestor);
    void endDragFrame();

    korr::ISession* session_ = nullptr;
    korr::GuardedPtr<ViewItemModel> catalogue_;
    korr::RCPtr<UserFolderConfigModel> folderModel_;
    korr::RCPtr<korr::ModelProxyHide> hideFilter_;
    korr::RCPtr<korr::ModelProxySort> sortProxy_;
    std::unique_ptr<korr::gui::wx::GridKbdFindController> leftFind_;
    std::unique_ptr<korr::gui::wx::GridKbdFindController> rightFind_;

    korr::gui::wx::Splitter* splitter_ = nullptr;
    korr::gui::wx::Panel* leftPanel_ = nullptr;
    korr::gui::wx::Panel* rightPanel_ = nullptr;
    korr::gui::wx::TreeGridAuto* leftTree_ = nullptr;
    korr::gui::wx::ComboBox* typeSelect_ = nullptr;
    korr::gui::wx::ModelGridAuto* rightGrid_ = nullptr;
    korr::gui::wx::CheckBox* hideAssigned_ = nullptr;
    korr::gui::wx::Label* itemCountLabel_ = nullptr;
    korr::gui::wx::Button* upButton_ = nullptr;
    korr::gui::wx::Button* downButton_ = nullptr;
    korr::gui::wx::Button* sortButton_ = nullptr;
    korr::gui::wx::Button* deleteButton_ = nullptr;
    korr::gui::wx::Button* newFolderButton_ = nullptr;
    korr::gui::wx::Button* copyLeftButton_ = nullptr;

    int shownCount_ = 0;
    std::vector<korr::RCPtr<AbstractViewItem>> clipboard_;
    std::vector<korr::GuardedPtr<AbstractViewItem>> draggedEntries_;
    std::vector<korr::GuardedPtr<vellora::MetaObject>> draggedObjects_;
    korr::ModelSelection savedSelection_;
    bool selectionSaved_ = false;
    DragFrame* dragFrame_ = nullptr;
    korr::gui::wx::AbstractModelGrid* dragSourceGrid_ = nullptr;
    korr::SignalConnectionTemporary catalogueChanged_;
};

} // namespace txcore
