#pragma once
// txcore::ViewItemOperations: the view explorer's operations on its items
// (IViewItemOperations), over the panel's catalogue and session:
//
// - cut, copy, paste and deletion: a cut item is the clipboard's alone and
//   the first paste inserts it; later pastes (and pastes of a copy) insert
//   clones. Every inserted item and its descendants get the user entries'
//   flags (6), so a copy from the catalogue becomes removable and
//   renamable while its source stays as it was;
// - new folders ("New Folder n", n from one counter of the process that
//   is never reset; flags 14), function objects ("Function n", the first
//   free n of the session), user log maps (the catalogue host's creating
//   dialog; the log map it made gets an item) and existing objects (the
//   object selection dialog "Add Existing Object", several at once, over
//   the session's options, parameters, tables, parameter tables, maps, log
//   maps and user objects), each into the target folder, the new item put
//   in rename mode;
// - opening the selection as views on a new tab (titled with the selected
//   item's name) or on the current tab: folders give their non-folder
//   descendants, items that combine are merged first (collectViewItems);
//   more than 20 entries ask first (No the default). The views are made
//   behind the cancellable "Adding views..." box (AddViewsDialog);
//   cancelling keeps a new tab's views and removes those made on the
//   current tab. A locked layout or a missing current tab is reported and
//   changes nothing;
// - dragging items within the tree: a drop onto a container folder
//   inserts a clone (flags 6), and an item dragged out of a container
//   leaves it (a drag out of a user folder moves, one out of the catalogue
//   copies); a folder dropped onto itself or one of its descendants does
//   nothing.
//
// The dialogs come from the catalogue's host (viewCatalogueHost) and the
// object selection from the picker handed in. Main thread only.
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/workspace/panels/IViewItemOperations.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr {
class AbstractMetaObjectListModel;
} // namespace korr

namespace korr::gui::wx {
class CustomDialog;
}

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class IWorkPage;

// What the work of a cancellable add sees: the progress dialog (while it is
// up), the milliseconds clock synchronised just before it showed and the
// latched answer. Once more than 100 ms have passed since the last
// synchronisation every check lets the GUI run (only the dialog taking
// input) and latches whether the dialog was cancelled.
class CancelMonitor
{
public:
    using Clock = std::function<std::uint32_t()>;
    using Yield = std::function<void(wxWindow&)>;
    // Empty ones: the time of day in milliseconds and wxSafeYield.
    explicit CancelMonitor(Clock clock = {}, Yield yield = {});

    void setDialog(wxWindow* dialog);
    wxWindow* dialog() const { return dialog_.get(); }
    void sync();
    bool isCancelled();

private:
    wxWeakRef<wxWindow> dialog_;
    Clock clock_;
    Yield yield_;
    std::uint32_t synced_ = 0;
    bool cancelled_ = false;
};

class ViewItemOperations final : public IViewItemOperations
{
public:
    // The object selection: the chosen objects of the lists (several at
    // once), empty when cancelled.
    using ObjectPicker = std::function<std::vector<vellora::MetaObject*>(
        wxWindow& parent, const korr::String& title, vellora::Vdf& definition,
        const std::vector<korr::AbstractMetaObjectListModel*>& lists)>;
    // The clock and yield of the progress dialog's monitor (tests).
    struct MonitorParts
    {
        CancelMonitor::Clock clock;
        CancelMonitor::Yield yield;
    };

    // An empty picker: the definition's object selection dialog.
    explicit ViewItemOperations(ObjectPicker pick = {}, MonitorParts monitor = {});
    ~ViewItemOperations();
    ViewItemOperations(const ViewItemOperations&) = delete;
    ViewItemOperations& operator=(const ViewItemOperations&) = delete;

    void openSelectedInNewTab(ViewsPanel& panel) override;
    void openSelectedInCurrentTab(ViewsPanel& panel) override;
    void newFolder(ViewsPanel& panel) override;
    void addExistingItems(ViewsPanel& panel) override;
    void newFunctionObject(ViewsPanel& panel) override;
    void newUserLogMap(ViewsPanel& panel) override;
    void cut(ViewsPanel& panel) override;
    void copy(ViewsPanel& panel) override;
    void paste(ViewsPanel& panel) override;
    bool deleteSelection(ViewsPanel& panel) override;
    void startDrag(ViewsPanel& panel, ViewItemTreeGrid& grid) override;

    // Where new items go: the first folder from the selected item up (the
    // catalogue's root and "User" end the walk); "User" when nothing is
    // selected; null without a catalogue.
    static AbstractViewItem* targetFolder(ViewsPanel& panel);
    // The entries that become views, folders expanded and combinable items
    // merged (see the file comment).
    static ViewItemList collectViewItems(const std::vector<AbstractViewItem*>& selected);
    // The number the next new folder gets.
    static unsigned nextFolderNumber();
    // More than this many entries ask before they are added.
    static constexpr std::size_t kAskAbove = 20;

    // The items being dragged (alive ones), and the drop of them onto the
    // tree item under the drop (the selection at that point): false when
    // nothing was inserted.
    std::vector<AbstractViewItem*> draggedItems() const;
    void setDraggedItems(const std::vector<AbstractViewItem*>& items);
    bool dropIntoTree(ViewsPanel& panel);
    // The views of the dragged items for a page that takes the drop: the
    // entries made as views in list order (none when the question for more
    // than 20 is declined).
    std::vector<DockComponent*> createDraggedViews(korr::ISession* session, IWorkPage* page);

private:
    class DragController;
    // Asks for more than kAskAbove entries; true to go on.
    static bool confirmCount(std::size_t count);
    // Runs `work` behind the progress dialog.
    void runCancellable(const std::function<void(CancelMonitor&)>& work);
    static void selectAndEdit(ViewsPanel& panel, AbstractViewItem* item);

    ObjectPicker pick_;
    MonitorParts monitor_;
    std::vector<korr::GuardedPtr<AbstractViewItem>> dragItems_;
    std::unique_ptr<DragController> drag_;
};

} // namespace txcore
