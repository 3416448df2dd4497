#include "app/workspace/panels/ViewItemOperations.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/docking/DragFrame.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockedWindow.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemFlags.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/panels/AddViewsDialog.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/time/Clocks.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String operationText(const char* text)
{
    return String(korr::translate(String(text)));
}

// One counter for every panel and session of the run.
unsigned& folderCounter()
{
    static unsigned counter = 1;
    return counter;
}

wxWindow* operationsTopWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

void warnOperation(const char* text)
{
    gw::AppMessageBox(operationText(text), wxOK | wxICON_WARNING);
}

// The item and its descendants get the user entries' flags.
void giveUserFlags(AbstractViewItem& item)
{
    item.setFlags(kUserEntryFlags);
    for (const ViewItemPtr& child : item.children())
        giveUserFlags(*child);
}

// The non-folder descendants, depth first in child order.
void addLeaves(AbstractViewItem& folder, ViewItemList& out)
{
    for (const ViewItemPtr& child : folder.children()) {
        if (child->isUserFolder())
            addLeaves(*child, out);
        else
            out.push_back(child);
    }
}

bool isAncestorOf(const AbstractViewItem* ancestor, const AbstractViewItem* item)
{
    for (const AbstractViewItem* up = item ? item->parent() : nullptr; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

// A view made on a page leaves it again.
void removeView(DockComponent* view)
{
    DockComponent* docked = view ? view->asDockedWindow() : nullptr;
    if (auto* window = dynamic_cast<DockedWindow*>(docked))
        window->closeActiveTab();
}

std::vector<vellora::MetaObject*> pickWithDialog(
    wxWindow& parent, const String& title, vellora::Vdf& definition,
    const std::vector<korr::AbstractMetaObjectListModel*>& lists)
{
    std::vector<vellora::MetaObject*> chosen;
    auto* dialog = new korr::VdfObjectSelectDialog(&parent, title, &definition);
    dialog->setLists(lists);
    dialog->setMultipleSelection(true);
    if (dialog->run() == wxID_OK)
        dialog->selectedObjects(chosen);
    dialog->Destroy();
    return chosen;
}

// The panel's selection; while its context menu runs neither grid has the
// keyboard, and the menu's entries work on the main grid's selection.
std::vector<AbstractViewItem*> selectionOf(ViewsPanel& panel)
{
    std::vector<AbstractViewItem*> items = panel.selectedItems();
    if (items.empty() && panel.mainGrid())
        items = panel.mainGrid()->selectedItems();
    return items;
}

AbstractViewItem* selectedOf(ViewsPanel& panel)
{
    const std::vector<AbstractViewItem*> items = selectionOf(panel);
    return items.empty() ? nullptr : items.front();
}

} // namespace

// ---- CancelMonitor ----------------------------------------------------------

CancelMonitor::CancelMonitor(Clock clock, Yield yield)
    : clock_(std::move(clock)), yield_(std::move(yield))
{
    if (!clock_) {
        auto timeOfDay = std::make_shared<korr::TimeOfDayClock>();
        timeOfDay->sync();
        clock_ = [timeOfDay] { return timeOfDay->now(); };
    }
    if (!yield_)
        yield_ = [](wxWindow& dialog) { wxSafeYield(&dialog, true); };
}

void CancelMonitor::setDialog(wxWindow* dialog)
{
    dialog_ = dialog;
}

void CancelMonitor::sync()
{
    synced_ = clock_();
}

bool CancelMonitor::isCancelled()
{
    wxWindow* dialog = dialog_.get();
    if (!dialog)
        return cancelled_;
    if (clock_() - synced_ <= 100)
        return cancelled_;
    // The clock is not synchronised again: from now on every check yields.
    yield_(*dialog);
    dialog = dialog_.get();
    auto* shown = dynamic_cast<wxDialog*>(dialog);
    cancelled_ = shown && shown->GetReturnCode() == wxID_CANCEL;
    return cancelled_;
}

// ---- dragging ---------------------------------------------------------------

class ViewItemOperations::DragController final : public gw::IDragHandler, public gw::IDragSource
{
public:
    explicit DragController(ViewItemOperations& owner) : owner_(owner) {}

    void begin(ViewsPanel& panel, ViewItemTreeGrid& grid)
    {
        panel_ = &panel;
        grid_ = &grid;
        savedSelection_.reset();
        gw::beginDrag(this, 1, wxGetMousePosition(), this);
    }

    void onDragStart(const gw::DragInfo*) override
    {
        std::vector<AbstractViewItem*> items = owner_.draggedItems();
        if (items.empty() || !panel_)
            return;
        const String title = items.size() == 1 ? items.front()->name()
                                               : operationText("Multiple Items");
        frame_ = createDragFrame(panel_, title, items.front()->icon());
    }

    void onDragMove(const gw::DragInfo* info) override
    {
        if (frame_ && info)
            frame_->Move(info->position + wxPoint(12, 12));
        ViewsPanel* panel = panel_.get();
        if (!panel || !info)
            return;
        ViewItemTreeGrid* main = panel->mainGrid();
        const wxPoint client = main->ScreenToClient(info->position);
        if (main->GetClientRect().Contains(client)) {
            if (!savedSelection_)
                savedSelection_ = main->rootSelection();
            korr::ModelIndex index;
            if (main->cellAtClientPoint(index, client.x, client.y))
                if (AbstractViewItem* item = main->itemAt(index))
                    main->selectItem(item);
        } else if (savedSelection_) {
            main->setRootSelection(*savedSelection_);
            savedSelection_.reset();
        }
    }

    bool onDragEnd(bool cancelled, const gw::DragInfo* info) override
    {
        closeFrame();
        ViewsPanel* panel = panel_.get();
        if (!panel || !info)
            return false;
        ViewItemTreeGrid* main = panel->mainGrid();
        const wxPoint client = main->ScreenToClient(info->position);
        if (cancelled) {
            restoreSelection(*main);
            return false;
        }
        if (main->GetClientRect().Contains(client)) {
            const bool inserted = owner_.dropIntoTree(*panel);
            savedSelection_.reset();
            return inserted;
        }
        restoreSelection(*main);
        // A window under the pointer that takes the items' channel and
        // option names (a channel list, the logging page's list, the
        // simulator's list) takes them there: the drop goes to it and on up
        // its parents, short of the work page and of another top window.
        wxWindow* under = wxFindWindowAtPoint(info->position);
        gw::DragDropEvent drop(gw::EVT_DRAG_DROP, const_cast<gw::DragInfo*>(info));
        for (wxWindow* window = under; window && !IWorkPage::fromWindow(window);
             window = window->GetParent()) {
            drop.SetEventObject(window);
            if (window->GetEventHandler()->ProcessEvent(drop))
                return drop.result() != wxDragNone;
            if (window->IsTopLevel())
                break;
        }
        // A work page under the pointer takes the items as views.
        for (wxWindow* window = under; window; window = window->GetParent()) {
            if (IWorkPage* page = IWorkPage::fromWindow(window)) {
                if (page->isLayoutLocked())
                    return false;
                return !owner_.createDraggedViews(panel->catalogueSession(), page).empty();
            }
        }
        return false;
    }

    void onDragFinished(bool, const gw::DragInfo*) override
    {
        closeFrame();
        owner_.setDraggedItems({});
        grid_ = nullptr;
        data_.reset();
    }

    // The dragged items' components (channel and option names) for the
    // windows that take such drops: made once per drag.
    wxDataObject* dataObject() override
    {
        if (!data_) {
            data_ = std::make_unique<gw::ComponentDragData>(gw::kComponentDragFormat);
            for (AbstractViewItem* item : owner_.draggedItems())
                item->addDragData(*data_);
        }
        return data_.get();
    }

private:
    void closeFrame()
    {
        if (wxWindow* frame = frame_.get())
            frame->Destroy();
        frame_ = nullptr;
    }
    void restoreSelection(ViewItemTreeGrid& main)
    {
        if (savedSelection_)
            main.setRootSelection(*savedSelection_);
        savedSelection_.reset();
    }

    ViewItemOperations& owner_;
    wxWeakRef<ViewsPanel> panel_;
    wxWeakRef<ViewItemTreeGrid> grid_;
    wxWeakRef<wxWindow> frame_;
    std::optional<korr::ModelSelection> savedSelection_;
    std::unique_ptr<gw::ComponentDragData> data_;
};

// ---- ViewItemOperations -----------------------------------------------------

ViewItemOperations::ViewItemOperations(ObjectPicker pick, MonitorParts monitor)
    : pick_(pick ? std::move(pick) : ObjectPicker(pickWithDialog)), monitor_(std::move(monitor)),
      drag_(std::make_unique<DragController>(*this))
{}

ViewItemOperations::~ViewItemOperations() = default;

unsigned ViewItemOperations::nextFolderNumber()
{
    return folderCounter();
}

AbstractViewItem* ViewItemOperations::targetFolder(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    if (!catalogue)
        return nullptr;
    AbstractViewItem* item = selectedOf(panel);
    if (!item)
        return catalogue->userFolder();
    AbstractViewItem* root = catalogue->root();
    AbstractViewItem* user = catalogue->userFolder();
    for (AbstractViewItem* at = item; at; at = at->parent()) {
        if (at->isUserFolder() || at == root || at == user)
            return at;
        item = at;
    }
    return item;
}

void ViewItemOperations::selectAndEdit(ViewsPanel& panel, AbstractViewItem* item)
{
    if (!item || !panel.mainGrid())
        return;
    panel.mainGrid()->selectItem(item);
    panel.renameSelected();
}

ViewItemList ViewItemOperations::collectViewItems(const std::vector<AbstractViewItem*>& selected)
{
    ViewItemList list;
    for (AbstractViewItem* item : selected) {
        if (!item)
            continue;
        if (item->isUserFolder())
            addLeaves(*item, list);
        else
            list.push_back(ViewItemPtr(item));
    }
    for (std::size_t j = 0; j < list.size(); ++j) {
        ViewItemPtr p = list[j];
        for (std::size_t k = j + 1; k < list.size(); ++k) {
            if (!p->canMergeWith(list[k].get()))
                continue;
            // The entry is offered to a copy, so that the catalogue's own
            // item stays as it is.
            p = p->clone();
            if (!p || !p->mergeWith(list[k].get()))
                continue;
            list.erase(list.begin() + std::ptrdiff_t(k));
            for (std::size_t m = k; m < list.size();) {
                if (p->mergeWith(list[m].get()))
                    list.erase(list.begin() + std::ptrdiff_t(m));
                else
                    ++m;
            }
            break;
        }
        if (p)
            list[j] = p;
    }
    std::erase_if(list, [](const ViewItemPtr& item) { return !item; });
    return list;
}

bool ViewItemOperations::confirmCount(std::size_t count)
{
    if (count <= kAskAbove)
        return true;
    const String question = String(
        operationText("This will add %1 views, which could take some time.\r\n\r\n"
                      "Are you sure you wish to continue?")
            .arg(static_cast<unsigned long long>(count)));
    return gw::AppMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) == wxID_YES;
}

void ViewItemOperations::runCancellable(const std::function<void(CancelMonitor&)>& work)
{
    CancelMonitor monitor(monitor_.clock, monitor_.yield);
    monitor.sync();
    auto* dialog = new AddViewsDialog(operationsTopWindow(), [&monitor, &work] { work(monitor); });
    monitor.setDialog(dialog);
    monitor.sync();
    dialog->ShowModal();
    // The work never runs after the dialog went.
    dialog->runWork();
    monitor.setDialog(nullptr);
    dialog->Destroy();
}

void ViewItemOperations::openSelectedInNewTab(ViewsPanel& panel)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    korr::ISession* session = panel.catalogueSession();
    if (!host || !session)
        return;
    if (host->isDocumentLayoutLocked()) {
        warnOperation("Cannot add views, the layout is locked.");
        return;
    }
    const ViewItemList items = collectViewItems(selectionOf(panel));
    if (items.empty() || !confirmCount(items.size()))
        return;
    std::optional<gw::ScopedFreeze> frozen;
    if (wxWindow* area = host->documentArea())
        frozen.emplace(area);
    AbstractViewItem* selected = selectedOf(panel);
    const String title = selected ? selected->name() : items.front()->name();
    IWorkPage* page = nullptr;
    int created = 0;
    runCancellable([&](CancelMonitor& monitor) {
        page = host->newTab(title, String("windows.png"));
        if (!page)
            return;
        for (const ViewItemPtr& item : items) {
            if (item->createView(session, page))
                ++created;
            if (monitor.isCancelled())
                break;
        }
    });
    // A cancelled run keeps the new tab and the views made so far.
    if (page && created > 0)
        host->showPage(page);
}

void ViewItemOperations::openSelectedInCurrentTab(ViewsPanel& panel)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    korr::ISession* session = panel.catalogueSession();
    if (!host || !session)
        return;
    IWorkPage* page = host->currentPage();
    if (!page) {
        warnOperation("Cannot add views to this tab");
        return;
    }
    if (page->isLayoutLocked() || host->isDocumentLayoutLocked()) {
        warnOperation("Cannot add views to this tab, the layout is locked.");
        return;
    }
    const ViewItemList items = collectViewItems(selectionOf(panel));
    if (items.empty() || !confirmCount(items.size()))
        return;
    std::optional<gw::ScopedFreeze> frozen;
    if (wxWindow* area = host->documentArea())
        frozen.emplace(area);
    runCancellable([&](CancelMonitor& monitor) {
        std::vector<korr::GuardedPtr<DockComponent>> made;
        for (const ViewItemPtr& item : items) {
            if (DockComponent* view = item->createView(session, page))
                made.emplace_back(view);
            if (monitor.isCancelled()) {
                // A cancelled run on the current tab takes its views back.
                for (const korr::GuardedPtr<DockComponent>& view : made)
                    removeView(view.get());
                return;
            }
        }
    });
}

void ViewItemOperations::newFolder(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    AbstractViewItem* target = targetFolder(panel);
    if (!catalogue || !target)
        return;
    const String name = String(operationText("New Folder %1").arg(folderCounter()));
    AbstractViewItem* folder = catalogue->addFolder(name, target);
    if (!folder)
        return;
    folder->setFlags(kUserFolderFlags);
    ++folderCounter();
    selectAndEdit(panel, folder);
}

void ViewItemOperations::newFunctionObject(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    korr::ISession* session = panel.catalogueSession();
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    AbstractViewItem* target = targetFolder(panel);
    if (!catalogue || !manager || !target)
        return;
    String name;
    for (int n = 1;; ++n) {
        name = operationText("Function ") + korr::toString(n);
        if (!manager->findUserObjectByName(name, typeid(korr::FxObject)))
            break;
    }
    // "Failed to find or create data model" goes to the event handler.
    AbstractViewItem* item = catalogue->addFunctionObject(name, target);
    if (!item)
        return;
    item->setFlags(kUserEntryFlags);
    selectAndEdit(panel, item);
}

void ViewItemOperations::newUserLogMap(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    korr::ISession* session = panel.catalogueSession();
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    IViewCatalogueHost* host = viewCatalogueHost();
    AbstractViewItem* target = targetFolder(panel);
    if (!catalogue || !manager || !target || !host ||
        !host->hasDialog(CatalogueDialog::CreateUserLogMap))
        return;
    // The dialog hands the log map it made to the model manager on OK.
    korr::GuardedPtr<vellora::MetaObject> made;
    const korr::SignalConnectionTemporary added =
        manager->userObjectAdded.connect([&made](vellora::MetaObject* object) {
            if (dynamic_cast<korr::UserLogMap*>(object))
                made = object;
        });
    const korr::GuardedPtr<AbstractViewItem> folder(target);
    const wxWeakRef<ViewsPanel> alive(&panel);
    host->openDialog(CatalogueDialog::CreateUserLogMap);
    added.disconnect();
    if (!made || !folder || !alive || panel.catalogue() != catalogue)
        return;
    AbstractViewItem* item = catalogue->addObjectItem(made.get(), folder.get());
    if (!item)
        throw korr::Exception(operationText("Failed to find or create data model"));
    item->setFlags(kUserEntryFlags);
    selectAndEdit(panel, item);
}

void ViewItemOperations::addExistingItems(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    korr::ISession* session = panel.catalogueSession();
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    AbstractViewItem* target = targetFolder(panel);
    if (!catalogue || !manager || !definition || !target)
        return;
    std::vector<korr::AbstractMetaObjectListModel*> lists = {
        manager->optionModel(),         manager->parameterModel(), manager->tableModel(),
        manager->parameterTableModel(), manager->mapModel(),       manager->logMapModel()};
    if (manager->userModel())
        lists.push_back(manager->userModel());
    std::erase(lists, nullptr);
    const korr::GuardedPtr<AbstractViewItem> folder(target);
    const std::vector<vellora::MetaObject*> chosen =
        pick_(panel, operationText("Add Existing Object"), *definition, lists);
    if (!folder || panel.catalogue() != catalogue)
        return;
    for (vellora::MetaObject* object : chosen)
        if (AbstractViewItem* item = catalogue->addObjectItem(object, folder.get()))
            item->setFlags(kUserEntryFlags);
}

void ViewItemOperations::cut(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    AbstractViewItem* item = selectedOf(panel);
    AbstractViewItem* parent = item ? item->parent() : nullptr;
    if (!catalogue || !parent || !parent->hasFlag(ViewItemFlag::CanAddChildren))
        return;
    panel.setClipboard(ViewItemPtr(item));
    catalogue->removeItem(item);
}

void ViewItemOperations::copy(ViewsPanel& panel)
{
    AbstractViewItem* item = selectedOf(panel);
    panel.setClipboard(item ? item->clone() : ViewItemPtr());
}

void ViewItemOperations::paste(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    AbstractViewItem* target = selectedOf(panel);
    if (!catalogue || !target || !target->hasFlag(ViewItemFlag::CanAddChildren) ||
        !panel.clipboard())
        return;
    // Right after a cut only the clipboard holds its item: that one goes in.
    // Otherwise each paste inserts a copy of its own.
    if (panel.clipboard()->refCount() >= 2)
        panel.setClipboard(panel.clipboard()->clone());
    const ViewItemPtr inserted = panel.clipboard();
    if (!inserted)
        return;
    giveUserFlags(*inserted);
    catalogue->addItem(inserted.get(), target);
    panel.mainGrid()->selectItem(inserted.get());
}

bool ViewItemOperations::deleteSelection(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    if (!catalogue)
        return false;
    const korr::ModelSelection saved = panel.mainGrid()->rootSelection();
    std::vector<korr::GuardedPtr<AbstractViewItem>> leaving;
    for (AbstractViewItem* item : selectionOf(panel))
        leaving.emplace_back(item);
    bool removed = false;
    for (const korr::GuardedPtr<AbstractViewItem>& item : leaving) {
        if (!item || !item->parent())
            continue;
        const ViewItemPtr keep(item.get());
        catalogue->removeItem(item.get());
        removed = true;
    }
    if (removed)
        panel.mainGrid()->setRootSelection(saved);
    return removed;
}

// ---- drags ------------------------------------------------------------------

std::vector<AbstractViewItem*> ViewItemOperations::draggedItems() const
{
    std::vector<AbstractViewItem*> items;
    for (const korr::GuardedPtr<AbstractViewItem>& item : dragItems_)
        if (item)
            items.push_back(item.get());
    return items;
}

void ViewItemOperations::setDraggedItems(const std::vector<AbstractViewItem*>& items)
{
    if (draggedItems() == items)
        return;
    dragItems_.clear();
    for (AbstractViewItem* item : items)
        dragItems_.emplace_back(item);
}

void ViewItemOperations::startDrag(ViewsPanel& panel, ViewItemTreeGrid& grid)
{
    if (!grid.catalogue())
        return;
    std::vector<AbstractViewItem*> items;
    for (AbstractViewItem* item : grid.selectedItems())
        if (item && item->canDrag())
            items.push_back(item);
    if (items.empty())
        return;
    setDraggedItems(items);
    drag_->begin(panel, grid);
}

bool ViewItemOperations::dropIntoTree(ViewsPanel& panel)
{
    ViewItemModel* catalogue = panel.catalogue();
    AbstractViewItem* target = targetFolder(panel);
    const std::vector<AbstractViewItem*> dragged = draggedItems();
    dragItems_.clear();
    if (!catalogue || !target)
        return false;
    gw::ScopedFreeze frozen(&panel);
    bool inserted = false;
    for (AbstractViewItem* item : dragged) {
        if (item == target || !target->hasFlag(ViewItemFlag::CanAddChildren) ||
            !target->isUserFolder() || isAncestorOf(item, target))
            continue;
        const ViewItemPtr keep(item);
        ViewItemPtr copy = item->clone();
        if (!copy)
            continue;
        giveUserFlags(*copy);
        AbstractViewItem* parent = item->parent();
        catalogue->addItem(copy.get(), target);
        // Out of a user folder it moves; out of the catalogue it is copied.
        if (parent && parent->hasFlag(ViewItemFlag::CanAddChildren))
            catalogue->removeItem(item);
        panel.mainGrid()->selectItem(copy.get());
        inserted = true;
    }
    return inserted;
}

std::vector<DockComponent*> ViewItemOperations::createDraggedViews(korr::ISession* session,
                                                                   IWorkPage* page)
{
    std::vector<DockComponent*> views;
    if (!session || !page)
        return views;
    const ViewItemList items = collectViewItems(draggedItems());
    if (!confirmCount(items.size()))
        return views;
    for (const ViewItemPtr& item : items)
        if (DockComponent* view = item->createView(session, page))
            views.push_back(view);
    return views;
}

} // namespace txcore
