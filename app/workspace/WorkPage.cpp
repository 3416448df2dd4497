/*
 * Drives a tab page of freely placed docked windows: adding, placing, grouping, copying, saving
 * and unloading them, and building its context menus. The dock area owns the window list, so most
 * operations fetch it through placedArea(), walk its components and call its layout() afterwards;
 * without an area they do little or nothing. User edits end in markModified(), which reports to
 * the view host, while loading sets the fields directly. Property models are rebuilt lazily after
 * selection changes, and hidden pages share one static list that decides which layouts are turned
 * back into archive form.
 */
#include "app/workspace/WorkPage.h"

#include "app/docking/DockLayoutCommands.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/views/AppView.h"
#include "app/views/GroupPanel.h"
#include "app/views/IViewHost.h"
#include "app/workspace/AddButtonDialog.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/WindowPlacement.h"
#include "app/workspace/WindowsClipboard.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/models/properties/CombinedProperties.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/wupdlock.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

// Reads a boolean user setting; the fallback also covers the case where no settings object is
// installed.
bool userSetting(const char* key, bool fallback)
{
    korr::ISettings* settings = korr::installedUserSettings();
    return settings ? settings->value(String(key), fallback).toBool() : fallback;
}

// The hidden loaded pages, newest first.
std::vector<wxWeakRef<WorkPage>>& hiddenList()
{
    // One list shared by all pages. The weak references go empty when a page is destroyed, so
    // readers have to check each entry before use.
    static std::vector<wxWeakRef<WorkPage>> pages;
    return pages;
}

// Removes the page and, in the same pass, the entries whose page is gone. A caller can therefore
// insert the page again without creating a duplicate.
void forgetHidden(WorkPage* page)
{
    auto& list = hiddenList();
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [page](const wxWeakRef<WorkPage>& p) { return !p.get() || p.get() == page; }),
               list.end());
}

// The copy and paste keys and the window-added hook of the area go to its
// page.
class WorkPageDockArea : public PlacedDockArea
{
public:
    // Made while the page is being built: it is taken as a window until the
    // area's calls come.
    WorkPageDockArea(PlacedViewPage* host, DockHooks hooks)
        : PlacedDockArea(host, std::move(hooks)), host_(host)
    {}

    void copySelection() override
    {
        // The page is looked up at call time. If it is not there, the copy and paste keys do
        // nothing, unlike the context menu, which falls back to the base area's own.
        if (WorkPage* page = this->page())
            page->copySelection();
    }
    void pasteComponents() override
    {
        if (WorkPage* page = this->page())
            page->paste();
    }
    // The selected windows' menu is the page's.
    void showContextMenu() override
    {
        if (WorkPage* page = this->page())
            page->showSelectionContextMenu();
        else
            PlacedDockArea::showContextMenu();
    }
    bool add(DockComponent* component, int position, DockComponent* target) override
    {
        // The base call has to succeed first, because placing measures the component against the
        // others already in the area. The position given here only serves the base class;
        // placeWindow() then moves the window to a free place.
        const bool added = PlacedDockArea::add(component, position, target);
        if (added)
            if (WorkPage* page = this->page())
                page->placeWindow(component);
        return added;
    }

private:
    // Null when the host window is gone, and also while the host's base class is still being
    // constructed, since the cast to WorkPage cannot succeed before the WorkPage part exists.
    // Every caller has to handle null.
    WorkPage* page() { return dynamic_cast<WorkPage*>(host_.get()); }

    wxWeakRef<wxWindow> host_;
};

std::uint8_t byteOf(bool on)
{
    return on ? 1 : 0;
}

// One one-byte attribute; a missing one keeps the value.
void transferFlag(korr::Archive& archive, const wchar_t* name, bool& value)
{
    // The byte starts as the current value, so saving writes that value. On loading, any nonzero
    // byte counts as true: 2 turns the flag on just as 1 does.
    std::uint8_t byte = byteOf(value);
    if (korr::transferAttribute(archive, name, byte) && archive.loading())
        value = byte != 0;
}

// The titles of the windows of the "components" in the current element,
// depth first.
void readTitles(korr::Archive& archive, std::vector<String>& titles, int depth)
{
    // Stops runaway recursion on deeply nested input. The outermost call has depth 0, so levels 0
    // to 64 are read and anything deeper is left out without an error.
    if (depth > 64)
        return;
    // The element objects move the archive into a child and back out when they go out of scope, so
    // their lifetime decides which element the attribute reads apply to.
    korr::ArchiveElement components(L"components", archive);
    if (!components)
        return;
    for (korr::ArchiveElementIterator it(L"component", archive); it.next();) {
        String kind;
        korr::transferAttribute(archive, L"class", kind);
        if (kind == String("DockedWindow")) {
            // A docked window is stored in one of two forms: several tabs as "info" entries inside
            // "windows", or a single "info" directly under the component. Empty titles are dropped
            // in both.
            if (archive.hasElement(L"windows")) {
                korr::ArchiveElement windows(L"windows", archive);
                for (korr::ArchiveElementIterator info(L"info", archive); info.next();) {
                    String title;
                    korr::transferAttribute(archive, L"title", title);
                    if (!title.empty())
                        titles.push_back(title);
                }
            } else {
                korr::ArchiveElement info(L"info", archive);
                String title;
                if (info)
                    korr::transferAttribute(archive, L"title", title);
                if (!title.empty())
                    titles.push_back(title);
            }
        }
        // Runs for every kind of component, not just docked windows. The iterator still stands on
        // this component, so the nested call looks for a "components" element inside it, and a
        // parent's titles come before those of its children.
        readTitles(archive, titles, depth + 1);
    }
}

} // namespace

WorkPage::WorkPage(wxWindow* parent, ViewServices services, const WorkPageScriptMaker& scripts,
                   std::shared_ptr<const ViewPickers> pickers)
    : PlacedViewPage(parent, std::move(services),
                     [](PlacedViewPage* page, DockHooks hooks) {
                         return new WorkPageDockArea(page, std::move(hooks));
                     }),
      pickers_(std::move(pickers))
{
    // Windows added later take their border and title bar from these two values, so they are set
    // from the user's defaults before anything can be added.
    setShowBorders(userSetting("font/default_show_border", true));
    setShowTitles(userSetting("font/default_show_title", true));
    if (PlacedDockArea* placed = placedArea())
        placed->selectionChanged().connect(this, [this] { onSelectionChanged(); });
    // The script maker is optional. Without it runner_ stays null, and the script text is still
    // stored and saved but not run.
    if (scripts)
        runner_ = scripts(*this);
}

WorkPage::~WorkPage()
{
    // The weak references to this page are still live at this point, as they are cleared only when
    // the base classes are destroyed, so the page is taken out of the shared list by hand.
    forgetHidden(this);
    // The runner was made with a reference to this page, so it is released while the page's other
    // members still exist.
    runner_.reset();
}

// Finds the nearest enclosing page, starting with the window itself. Null input, or a window
// outside any work page, gives null.
WorkPage* WorkPage::fromWindow(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* page = dynamic_cast<WorkPage*>(w))
            return page;
    return nullptr;
}

// Goes from the component to its dock area and on to the window hosting that area. The result is
// null if the component is in no placed area or the host is another kind of page.
WorkPage* WorkPage::fromComponent(DockComponent* component)
{
    if (!component)
        return nullptr;
    auto* area = dynamic_cast<PlacedDockArea*>(component->dockArea());
    return area ? dynamic_cast<WorkPage*>(area->hostWindow()) : nullptr;
}

// Tells the host that the layout has changed. A page without a host skips this, so callers need no
// check of their own.
void WorkPage::markModified()
{
    if (IViewHost* host = viewServices().host)
        host->setLayoutModified();
}

// ---- switches -----------------------------------------------------------------

bool WorkPage::isLocked()
{
    // Two locks count: the page's own and the one for the whole document. setLocked() changes only
    // the first, so a page can still report locked after setLocked(false).
    IViewHost* host = viewServices().host;
    return isLayoutLocked() || (host && host->isDocumentLayoutLocked());
}

void WorkPage::setLocked(bool locked)
{
    // Compares with the page's own lock rather than isLocked(), so a document-wide lock does not
    // hide a real change. An unchanged value does not mark the layout as modified.
    if (locked == isLayoutLocked())
        return;
    setLayoutLocked(locked);
    markModified();
}

void WorkPage::setShowBorders(bool on)
{
    // The field is kept as the default for windows added later and for the archive; the base call
    // handles the page's side of the switch.
    showBorders_ = on;
    PlacedViewPage::setShowBorders(on);
}

void WorkPage::setShowTitles(bool on)
{
    showTitles_ = on;
    PlacedViewPage::setShowTitles(on);
}

void WorkPage::setScrollX(bool on)
{
    if (on == scrollX_)
        return;
    // The field is stored before applyScroll() because that call reads both axes from the fields.
    scrollX_ = on;
    markModified();
    applyScroll();
}

void WorkPage::setScrollY(bool on)
{
    if (on == scrollY_)
        return;
    scrollY_ = on;
    markModified();
    applyScroll();
}

void WorkPage::applyScroll()
{
    // wxWidgets sets the visibility of both scroll bars in one call, so a change to one axis has
    // to pass the other's current state as well.
    ShowScrollbars(scrollX_ ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER,
                   scrollY_ ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER);
}

bool WorkPage::isStretchable()
{
    PlacedDockArea* placed = placedArea();
    return placed && placed->stretchMode();
}

// ---- archive form ---------------------------------------------------------------

void WorkPage::transferContent(korr::Archive& archive)
{
    // Repainting is frozen only while loading, which is why the locker is optional. It thaws the
    // window on every way out, including an exception.
    std::optional<wxWindowUpdateLocker> frozen;
    if (archive.loading())
        frozen.emplace(this);
    // The lock lives in the base class, so it travels through a local that starts with the current
    // value. A missing attribute then leaves the lock as it was.
    bool locked = isLayoutLocked();
    transferFlag(archive, L"tab_layout_locked", locked);
    transferFlag(archive, L"show_borders", showBorders_);
    transferFlag(archive, L"show_title_bars", showTitles_);
    transferFlag(archive, L"enable_scroll_x", scrollX_);
    transferFlag(archive, L"enable_scroll_y", scrollY_);
    PlacedViewPage::transferContent(archive);
    if (archive.loading()) {
        // Applied after the base class has read the windows, and through setLayoutLocked() rather
        // than setLocked(), so that loading a page does not mark it as modified.
        setLayoutLocked(locked);
        applyScroll();
        String text;
        korr::transferElement(archive, L"script", text);
        // Read with the layout: it runs; reading announces the page itself.
        script_ = text;
        if (runner_)
            runner_->setText(text, scriptTitle());
        return;
    }
    // An empty script is not written. Loading such an archive gives an empty text, which replaces
    // the previous script in both the field and the runner.
    if (!script_.empty())
        korr::transferElement(archive, L"script", script_);
}

// ---- script -----------------------------------------------------------------------

void WorkPage::setScript(const korr::String& text)
{
    // The order matters to listeners: the field and the runner already hold the new text when
    // modified() is emitted, and the runner announces the change last. Loading a layout bypasses
    // this method and so emits nothing here.
    script_ = text;
    if (runner_)
        runner_->setText(text, scriptTitle());
    modified().emit();
    if (runner_)
        runner_->announceChange();
}

void WorkPage::clearScript()
{
    // Empties the text and the runner without emitting modified() or announcing a change, unlike
    // setScript() with an empty text.
    script_.clear();
    if (runner_)
        runner_->clear();
}

IScriptable* WorkPage::scriptable() const
{
    return runner_ ? runner_->scriptable() : nullptr;
}

korr::String WorkPage::scriptTitle() const
{
    // Takes the first title that is not empty: the page's label, the title of the top-level window
    // around it, then the translated word "Script". The result is therefore usable even for an
    // unlabelled page.
    const wxString label = GetLabel();
    if (!label.empty())
        return String(label);
    if (auto* top =
            dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<WorkPage*>(this))))
        if (!top->GetTitle().empty())
            return String(top->GetTitle());
    return String(korr::translate("Script"));
}

// ---- windows ----------------------------------------------------------------------

bool WorkPage::addWindow(DockComponent* component, int width, int height)
{
    // Only docked windows are accepted; null or any other component is refused before its border
    // or title bar is touched.
    if (!component || !component->asDockedWindow())
        return false;
    component->setShowBorder(showBorders_);
    component->setShowTitleBar(showTitles_);
    PlacedDockArea* placed = placedArea();
    // A window inserted after a right click on the page goes where the
    // click was; otherwise into the first free place.
    if (const std::optional<wxPoint> at = placed ? placed->takeInsertPoint() : std::nullopt) {
        if (!takeWindow(component, at->x, at->y, width, height))
            return false;
        placed->layout();
        return true;
    }
    // Taken at the origin first, because placeWindow() needs a component that already has its
    // final size. It then moves the window and lays out the area.
    if (!takeWindow(component, 0, 0, width, height))
        return false;
    placeWindow(component);
    return true;
}

bool WorkPage::addWindowAt(DockComponent* component, const DockRect& rect)
{
    // Uses the exact rectangle given and, unlike addWindow(), neither searches for a free place
    // nor calls layout(). A caller that needs a fresh layout has to ask for it, as
    // groupSelection() does.
    if (!component || !component->asDockedWindow())
        return false;
    component->setShowBorder(showBorders_);
    component->setShowTitleBar(showTitles_);
    return takeWindow(component, rect.x, rect.y, rect.width, rect.height);
}

// Moves a window to a place chosen from the area's client size and the other windows' rectangles.
// The window's own size is kept.
void WorkPage::placeWindow(DockComponent* component)
{
    PlacedDockArea* placed = placedArea();
    if (!component || !placed)
        return;
    wxBusyCursor busy;
    std::vector<DockRect> others;
    // The component itself is left out; otherwise its present rectangle would count as an obstacle
    // to its own placement.
    for (const DockComponentPtr& c : placed->allComponents())
        if (c && c.get() != component)
            others.push_back(c->rect());
    const DockRect r = component->rect();
    const wxSize client = placed->clientSize();
    const PlacementPoint at = placeWindowRect(client.x, client.y, others, r.width, r.height);
    component->setRect(at.x, at.y, r.width, r.height, DockLayoutMode::RecordFractions);
    placed->layout();
}

std::vector<DockComponent*> WorkPage::windows()
{
    // These are plain pointers without ownership. They hold only as long as the area keeps the
    // components, so do not store them across an operation that removes windows.
    std::vector<DockComponent*> out;
    if (PlacedDockArea* placed = placedArea())
        for (const DockComponentPtr& c : placed->allComponents())
            if (c)
                out.push_back(c.get());
    return out;
}

// Moves the selected windows into a new group window that covers their common bounds. It gives
// null if there is no area or the group cannot be added. An empty selection still makes a group,
// with an empty rectangle as its content.
DockedWindow* WorkPage::groupSelection()
{
    PlacedDockArea* placed = placedArea();
    if (!placed)
        return nullptr;
    // Holds references rather than plain pointers, so each window survives the moment between
    // detach() and its arrival in the group. The entries of chrome match it index by index.
    DockComponentRefs chosen;
    std::vector<std::pair<bool, bool>> chrome;
    DockRect bounds;
    int withoutBorder = 0;
    int withoutTitle = 0;
    for (const DockComponentPtr& c : placed->allComponents()) {
        if (!c || !c->isSelected())
            continue;
        // The first window starts the bounds, so the default rectangle never takes part in the
        // union. Windows at x 100 to 200 and 300 to 450 give bounds from 100 to 450.
        bounds = chosen.empty() ? c->rect() : unionRect(bounds, c->rect());
        chosen.push_back(c);
        chrome.emplace_back(c->showBorder(), c->showTitleBar());
        withoutBorder += c->showBorder() ? 0 : 1;
        withoutTitle += c->showTitleBar() ? 0 : 1;
    }
    const bool anyBorder =
        std::any_of(chrome.begin(), chrome.end(), [](const auto& e) { return e.first; });
    const bool anyTitle =
        std::any_of(chrome.begin(), chrome.end(), [](const auto& e) { return e.second; });
    placed->deselectAll();
    const wxWindowUpdateLocker frozen(this);
    auto* group = new GroupPanel(this);
    auto* docked = new DockedWindow(group, String(korr::translate("Group")), korr::gui::wx::Icon());
    // Holds a reference to the new window for the rest of the method, including the early return
    // when the page does not accept it.
    const DockComponentPtr keep(docked);
    // The size of 2 by 2 is provisional. The real rectangle depends on the border and title bar,
    // which are measured below once the window is on the page.
    if (!addWindowAt(docked, DockRect{0, 0, 2, 2})) {
        return nullptr;
    }
    if (IWorkPage* inner = group->innerPage()) {
        // The group's page shows borders if at least one chosen window had one. The second test
        // matters only for an empty selection, where nothing lacks a border and the result is
        // true. Titles follow the same rule.
        inner->setShowBorders(anyBorder || withoutBorder == 0);
        inner->setShowTitles(anyTitle || withoutTitle == 0);
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        DockComponent* c = chosen[i].get();
        // The rectangle is read before detaching and made relative to the bounds: with bounds.x at
        // 100, windows at x 100 and 300 land at 0 and 200, which keeps their arrangement.
        const DockRect r = c->rect();
        c->detach();
        group->addWindow(c, r.x - bounds.x, r.y - bounds.y, r.width, r.height);
        // Each window's own border and title bar are put back after it has been added, so a mixed
        // selection keeps its differences inside the group.
        c->setShowBorder(chrome[i].first);
        c->setShowTitleBar(chrome[i].second);
    }
    const DockRect decoration = docked->decorationSize();
    // The decoration's width is taken as the border, and its height as border plus title. A
    // decoration of 8 by 30 gives a border of 8 and a title of 22.
    const int border = decoration.width;
    const int title = decoration.height - decoration.width;
    const DockRect at = groupWindowRect(chosen.empty() ? DockRect{} : bounds, border, title);
    docked->setRect(at.x, at.y, at.width, at.height, DockLayoutMode::RecordFractions);
    placed->layout();
    markModified();
    return docked;
}

void WorkPage::closeSelection()
{
    PlacedDockArea* placed = placedArea();
    if (!placed)
        return;
    // The selection is copied first because removing a component changes the list being walked.
    // The guarded pointers turn null if removing one window also destroys another, and such
    // entries are skipped.
    std::vector<korr::GuardedPtr<DockComponent>> chosen;
    for (const DockComponentPtr& c : placed->allComponents())
        if (c && c->isSelected())
            chosen.emplace_back(c.get());
    for (const korr::GuardedPtr<DockComponent>& c : chosen)
        if (DockComponent* alive = c.get())
            placed->removeComponent(alive);
    placed->refreshSelection();
    placed->showSelection(false);
}

void WorkPage::setSelectionBorders(bool on)
{
    if (PlacedDockArea* placed = placedArea())
        for (const DockComponentPtr& c : placed->allComponents())
            if (c && c->isSelected())
                c->setShowBorder(on);
}

void WorkPage::setSelectionTitles(bool on)
{
    if (PlacedDockArea* placed = placedArea())
        for (const DockComponentPtr& c : placed->allComponents())
            if (c && c->isSelected())
                c->setShowTitleBar(on);
}

void WorkPage::deselectAll()
{
    if (PlacedDockArea* placed = placedArea())
        placed->deselectAll();
}

// Asks for a label or a command in a modal dialog and creates the matching button. The result is
// true only if a button was made. A locked page or a cancelled dialog gives false and leaves why
// untouched.
bool WorkPage::addButton(const std::vector<std::string>& wizardIds,
                         const std::vector<std::string>& actionIds, String* why)
{
    if (isLocked())
        return false;
    // The dialog can be destroyed while its modal loop runs, for instance together with its
    // parent, so the weak reference is checked again before the answer is read and before
    // Destroy(). The plain pointer serves only the modal call.
    wxWeakRef<AddButtonDialog> dialog(new AddButtonDialog(this, wizardIds, actionIds));
    AddButtonDialog* shown = dialog.get();
    const int answer = korr::gui::wx::runModalLoop(*shown, [shown] { return shown->ShowModal(); });
    bool added = false;
    if (answer == wxID_OK && dialog.get()) {
        IViewHost* host = viewServices().host;
        IViewSession* session = host ? host->session() : nullptr;
        wxWindow* made =
            dialog->labelChosen()
                ? Views::createButton(session, this, dialog->label(), why)
                : Views::createCommandButton(session, this, dialog->command().toUtf8(), why);
        added = made != nullptr;
    }
    if (dialog.get())
        dialog->Destroy();
    return added;
}

// ---- lookups ----------------------------------------------------------------------

AppView* WorkPage::findViewByTitle(const String& title)
{
    // Searches window by window and returns the first match that is an AppView. A tab with the
    // right title but another kind of window does not end the search.
    for (DockComponent* c : windows())
        if (DockedWindowInfo* tab = c->findTabByTitle(title))
            if (AppView* view = dynamic_cast<AppView*>(tab->window()))
                return view;
    return nullptr;
}

AppView* WorkPage::findViewByID(const String& id)
{
    for (DockComponent* c : windows())
        if (DockedWindowInfo* tab = c->findTabById(id))
            if (AppView* view = dynamic_cast<AppView*>(tab->window()))
                return view;
    return nullptr;
}

void WorkPage::collectLogChannels(ViewObjectList& list)
{
    // Gathers the objects the views refer to, whereas collectViewChannels() asks the views for
    // collectObjects(). Windows that belong to no AppView are skipped in both.
    forEachView([&list](wxWindow* window) {
        if (AppView* view = AppView::fromWindow(window))
            view->collectReferencedObjects(list);
    });
}

void WorkPage::collectViewChannels(ViewObjectList& list)
{
    forEachView([&list](wxWindow* window) {
        if (AppView* view = AppView::fromWindow(window))
            view->collectObjects(list);
    });
}

// ---- copy and paste ---------------------------------------------------------------

String WorkPage::selectionText()
{
    PlacedDockArea* placed = placedArea();
    DockComponentRefs chosen;
    // The windows are written in the area's order, not in the order they were selected. Without an
    // area the list stays empty.
    if (placed)
        for (const DockComponentPtr& c : placed->allComponents())
            if (c && c->isSelected())
                chosen.push_back(c);
    IViewHost* host = viewServices().host;
    return writeWindowsText(chosen, placed, host ? host->session() : nullptr, this);
}

void WorkPage::copySelection()
{
    // The text is built before the clipboard is opened, so the clipboard is held only for the
    // transfer. If it cannot be opened, the copy is dropped silently.
    const String text = selectionText();
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

// Makes windows from the text and selects them. It returns false if there is no area or the text
// cannot be read, and only the second case fills error. True does not mean that something was
// pasted, as the page may have refused every window.
bool WorkPage::pasteText(const String& text, String* error)
{
    PlacedDockArea* placed = placedArea();
    if (!placed)
        return false;
    IViewHost* host = viewServices().host;
    DockComponentRefs made;
    try {
        // Reading finishes before any window is added or the selection changes, so text that fails
        // to parse leaves the page's selection as it was.
        made = readWindowsText(text, placed, host ? host->session() : nullptr, this);
    } catch (const korr::Exception& e) {
        if (error)
            *error = e.message();
        return false;
    }
    DockComponentRawList pasted;
    for (const DockComponentPtr& c : made) {
        const DockRect r = c->rect();
        // A refused window is skipped and the rest go on. Only accepted windows are selected, and
        // the layout is marked as modified only if there is at least one.
        if (!takeWindow(c.get(), r.x, r.y, r.width, r.height))
            continue;
        pasted.push_back(c.get());
    }
    placed->deselectAll();
    placed->selectComponents(pasted);
    placed->layout();
    if (!pasted.empty())
        markModified();
    return true;
}

void WorkPage::paste()
{
    wxBusyCursor busy;
    const wxWindowUpdateLocker frozen(this);
    String text;
    // Tells a clipboard without text, which is ignored silently, from one holding an empty text,
    // which still goes to pasteText().
    bool haveText = false;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
            wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) {
                text = String(data.GetText());
                haveText = true;
            }
        }
        // Closed before the text is parsed, so that other programs can use the clipboard while
        // windows are created or the warning is open.
        wxTheClipboard->Close();
    }
    String error;
    if (haveText && !pasteText(text, &error))
        korr::gui::wx::AppWarningMessageBox(String(korr::translate("Failed to paste:\n")) + error,
                                            wxOK, this);
    if (PlacedDockArea* placed = placedArea())
        placed->layout();
}

// ---- lazy pages ---------------------------------------------------------------------

bool WorkPage::Show(bool show)
{
    // Read before the base call changes it. Hiding a page that was already hidden must not move it
    // to the front of the list.
    const bool wasShown = IsShown();
    const bool changed = PlacedViewPage::Show(show);
    // Being shown is not enough: a page inside a hidden parent is not on screen. Show(true) in
    // that state leaves the hidden list as it is.
    if (show && IsShownOnScreen()) {
        forgetHidden(this);
        return changed;
    }
    PlacedDockArea* placed = placedArea();
    // Only a loaded page that has windows and goes from shown to hidden joins the list; for the
    // others there is nothing worth unloading.
    if (show || !isLayoutLoaded() || !wasShown || !placed || placed->allComponents().empty())
        return changed;
    forgetHidden(this);
    // The list is kept up even when unloading is switched off, because the settings are checked
    // afterwards. If unloading is enabled later, the next page to be hidden trims everything above
    // the limit.
    hiddenList().insert(hiddenList().begin(), wxWeakRef<WorkPage>(this));
    if (!userSetting("lazy_tab_loading", true) || !userSetting("allow_tab_unloading", false))
        return changed;
    while (hiddenList().size() > static_cast<std::size_t>(kMaxHiddenLoadedPages)) {
        // The oldest page is at the back. With a limit of 3, for example, hiding a fourth page
        // unloads the one hidden longest ago. The entry is removed before unload() runs, so the
        // loop advances even if the page is already gone.
        wxWeakRef<WorkPage> last = hiddenList().back();
        hiddenList().pop_back();
        if (WorkPage* page = last.get())
            page->unload();
    }
    return changed;
}

// Writes the page to XML in memory, reads that text back and hands the result to keepLayout() as
// the page's kept layout. A page that is not loaded returns at once, so an earlier kept layout is
// not overwritten.
void WorkPage::unload()
{
    if (!isLayoutLoaded())
        return;
    korr::logging::logInfo("Unloading tab: ", String(GetLabel()).toUtf8());
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"page", out);
        serializePage(out, false);
    }
    String text;
    out.writeToString(text, false);
    auto in = std::make_shared<korr::ArchiveXml>(korr::ArchiveRead);
    in->readFromString(text);
    // The reader has to be inside the "page" element when the memento is created, which is why
    // this otherwise unused object stays alive through the next call.
    korr::ArchiveElement element(L"page", *in);
    keepLayout(in->createMemento());
}

std::vector<String> WorkPage::listWindowTitles()
{
    if (!titlesCached_) {
        // Set before reading, so a layout that cannot be read is not tried again on each call.
        // Titles found before an exception stay in the list.
        titlesCached_ = true;
        const korr::RCPtr<korr::ArchiveMemento> kept = keptLayout();
        if (kept) {
            // Reads from a clone, so the kept layout itself is not used up or moved by the walk.
            const korr::RCPtr<korr::ArchiveMemento> reading = kept->clone();
            try {
                readTitles(*reading, windowTitles_, 0);
            } catch (const korr::Exception&) {
            }
        }
    }
    return windowTitles_;
}

// Gives the live hidden pages, the most recently hidden first, and leaves out references to
// destroyed ones.
std::vector<WorkPage*> WorkPage::hiddenPages()
{
    std::vector<WorkPage*> out;
    for (const wxWeakRef<WorkPage>& p : hiddenList())
        if (p.get())
            out.push_back(p.get());
    return out;
}

// ---- properties -----------------------------------------------------------------------

std::shared_ptr<korr::PropertyModel> WorkPage::propertyModel()
{
    // The first request creates the page's own model and sets the pending flag, which makes the
    // update below run at once instead of returning early.
    if (!propertyModel_) {
        propertyModel_ = std::make_shared<korr::PropertyModel>();
        propertyUpdatePending_ = true;
    }
    updatePropertyModel();
    // The order of precedence is the combination of several views, then the single selected
    // window's model, then the page's own. The page's model is also the answer when the selection
    // cannot supply one.
    if (combined_)
        return combined_;
    if (korr::IPropertyProvider* provider = selectionProvider())
        if (std::shared_ptr<korr::PropertyModel> model = provider->propertyModel())
            return model;
    return propertyModel_;
}

void WorkPage::onSelectionChanged()
{
    updatePropertyModelLater();
}

void WorkPage::updatePropertyModelLater()
{
    // Several changes in one turn lead to one update: selecting five windows may signal five
    // times, but only the first call queues work. If propertyModel() runs before the queued call,
    // it does the update itself and the queued call finds nothing pending.
    if (propertyUpdatePending_)
        return;
    propertyUpdatePending_ = true;
    CallAfter([this] { updatePropertyModel(); });
}

void WorkPage::updatePropertyModel()
{
    if (!propertyUpdatePending_)
        return;
    propertyUpdatePending_ = false;
    // Until someone has asked for a model there is nothing to refresh, so selection changes on
    // such a page cost almost nothing.
    if (!propertyModel_)
        return;
    ++propertyUpdates_;
    selected_ = korr::GuardedPtr<DockComponent>();
    PlacedDockArea* placed = placedArea();
    std::vector<DockComponent*> chosen;
    if (placed)
        for (const korr::GuardedPtr<DockComponent>& c : placed->selection())
            if (c.get())
                chosen.push_back(c.get());
    // Set only for exactly one window. With none or several, selected_ stays empty and
    // selectionProvider() gives null.
    if (chosen.size() == 1)
        selected_ = korr::GuardedPtr<DockComponent>(chosen.front());
    combineSelectedProperties(chosen);
}

void WorkPage::combineSelectedProperties(const std::vector<DockComponent*>& chosen)
{
    // Remembered so that the panel is also refreshed when a combination ends, not just when one
    // begins or changes.
    const bool wasCombined = bool(combined_);
    combined_.reset();
    combinedSources_.clear();
    if (chosen.size() > 1) {
        // Several views selected: the properties they share, edited at once.
        // Their own models stay with the combination, which edits them.
        for (DockComponent* component : chosen) {
            korr::IPropertyProvider* provider = viewOf(component);
            std::shared_ptr<korr::PropertyModel> model =
                provider ? provider->propertyModel() : nullptr;
            // One window without a model cancels the whole combination. If the third of three
            // selected windows has none, the two models already gathered are dropped and
            // propertyModel() falls back to the page's own.
            if (!model) {
                combinedSources_.clear();
                break;
            }
            combinedSources_.push_back(model);
        }
        if (!combinedSources_.empty())
            combined_ = korr::combineProperties(combinedSources_);
    }
    // The panel showing the page shows the new set once this turn is over
    // (this may run while the panel asks for the page's model).
    if (wasCombined || combined_)
        CallAfter([this] {
            if (PropertiesPanel* panel = PropertiesPanel::instance())
                panel->refreshFor(this);
        });
}

// Gives the first AppView among the window's tabs, or null if the component is not a docked window
// or holds no such view.
korr::IPropertyProvider* WorkPage::viewOf(DockComponent* component)
{
    if (auto* docked = dynamic_cast<DockedWindow*>(component))
        for (const DockedWindowInfoPtr& tab : docked->tabs().entries())
            if (AppView* view = tab ? dynamic_cast<AppView*>(tab->window()) : nullptr)
                return view;
    return nullptr;
}

korr::IPropertyProvider* WorkPage::selectionProvider()
{
    DockComponent* only = selected_.get();
    if (!only)
        return nullptr;
    if (auto* docked = dynamic_cast<DockedWindow*>(only))
        for (const DockedWindowInfoPtr& tab : docked->tabs().entries())
            if (AppView* view = tab ? dynamic_cast<AppView*>(tab->window()) : nullptr)
                return view;
    // A selected component without an AppView provides its own properties, so this differs from
    // viewOf(), which gives null in that case.
    return only;
}

// ---- factory ------------------------------------------------------------------------

WorkPageFactory workPageFactory(WorkPageScriptMaker scripts,
                                std::shared_ptr<const ViewPickers> pickers)
{
    // The factory keeps its own copies of the script maker and the shared pickers, so it can be
    // called repeatedly and outlive its creator. The new page belongs to its parent window, as
    // usual in wxWidgets.
    return [scripts = std::move(scripts), pickers = std::move(pickers)](
               wxWindow* parent, const ViewServices& services) -> IWorkPage* {
        return new WorkPage(parent, services, scripts, pickers);
    };
}

namespace {

const ViewPickers& noPickers()
{
    // A static object, so the references returned by viewPickers() and viewPickersOf() stay valid
    // without a page behind them.
    static const ViewPickers none;
    return none;
}

} // namespace

const ViewPickers& WorkPage::viewPickers() const
{
    return pickers_ ? *pickers_ : noPickers();
}

const ViewPickers& viewPickersOf(IWorkPage* page)
{
    // A null page, or one whose window lies in no WorkPage, gets the empty set, so callers never
    // have to deal with a missing result.
    WorkPage* work = page ? WorkPage::fromWindow(page->pageWindow()) : nullptr;
    return work ? work->viewPickers() : noPickers();
}

} // namespace txcore

// ---- context menus -----------------------------------------------------------------

namespace txcore {

namespace {

String tr(const char* text)
{
    return korr::translate(String(text));
}

} // namespace

void WorkPage::setStretchable(bool on)
{
    PlacedDockArea* placed = placedArea();
    if (!placed || placed->stretchMode() == on)
        return;
    // The mode is set before the stretch. Turning it on rearranges the windows at once, while
    // turning it off moves nothing here.
    placed->setStretchMode(on);
    if (on)
        placed->stretchLayout();
    markModified();
}

void WorkPage::addContextItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                               wxContextMenuEvent* event)
{
    showContextMenu(menu, style, event);
}

void WorkPage::showContextMenu(korr::gui::wx::MenuPopup& menu, MenuStyle, wxContextMenuEvent* event)
{
    // The event is optional. When it is given, its position is stored before the items are built,
    // so a window added from this menu can land where the user clicked; addWindow() picks the
    // point up.
    if (event)
        if (PlacedDockArea* placed = placedArea())
            placed->setInsertPointFromScreen(event->GetPosition());
    addStretchMenuItems(menu);
    addLockMenuItems(menu);
    addTitleBorderMenuItems(menu);
    addScriptMenuItems(menu);
    addLayoutMenuItems(menu);
    menu.appendSeparator();
    addPasteMenuItems(menu);
    addPcLoggingMenuItems(menu);
    addAddViewSubmenu(menu);
    addAddCommonViewMenuItems(*this, menu);
}

void WorkPage::addStretchMenuItems(korr::gui::wx::MenuPopup& menu)
{
    if (isStretchable()) {
        menu.appendItemWithIcon(tr("Disable stretchable layout"), gw::loadIcon("tick.png"), [this] {
            // The windows stay until the next layout.
            if (PlacedDockArea* placed = placedArea()) {
                placed->setStretchMode(false);
                markModified();
            }
        });
    } else {
        menu.appendItem(tr("Enable stretchable layout"), [this] { setStretchable(true); });
    }
}

void WorkPage::addLockMenuItems(korr::gui::wx::MenuPopup& menu)
{
    IViewHost* host = viewServices().host;
    const bool globalLock = host && host->isDocumentLayoutLocked();
    const bool locked = isLocked();
    // The item flips the state seen when the menu was built. It is enabled only without a
    // document-wide lock, and then isLocked() equals the page's own lock, so setLocked(!locked) is
    // a real change.
    gw::MenuItem* item = menu.appendItemWithIcon(
        tr(locked ? "Unlock layout (this tab)" : "Lock layout (this tab)"),
        gw::loadIcon("layout-lock.png"), [this, locked] { setLocked(!locked); });
    item->Enable(!globalLock);
}

void WorkPage::addTitleBorderMenuItems(korr::gui::wx::MenuPopup& menu)
{
    gw::MenuPopup* frame = menu.appendSubMenu(tr("Frame"), gw::Icon());
    // Each entry gets its check mark when the menu is built, but its action reads the field again
    // when clicked and so toggles the value current at that time.
    const auto check = [frame](const char* label, const char* help, bool on,
                               std::function<void()> toggle) {
        frame->appendCheckItem(tr(label), on, std::move(toggle))->SetHelp(tr(help));
    };
    // The first two apply to every window of the page and to its default.
    check("Show Borders", "Show border on all the selected windows.", showBorders_,
          [this] { setShowBorders(!showBorders_); });
    check("Show Titles", "Show title on all the selected windows.", showTitles_,
          [this] { setShowTitles(!showTitles_); });
    check("Enable Scrolling X", "Enable/disable scroll-bars in 'x' direction.", scrollX_,
          [this] { setScrollX(!scrollX_); });
    check("Enable Scrolling Y", "Enable/disable scroll-bars in 'y' direction.", scrollY_,
          [this] { setScrollY(!scrollY_); });
}

void WorkPage::addScriptMenuItems(korr::gui::wx::MenuPopup& menu)
{
    menu.appendItemWithIcon(tr("Edit Script..."), gw::loadIcon("script.png"),
                            [this] {
                                if (runner_)
                                    (void)runner_->openEditor();
                            });
}

void WorkPage::addLayoutMenuItems(korr::gui::wx::MenuPopup& menu)
{
    PlacedDockArea* placed = placedArea();
    if (!placed)
        return;
    gw::MenuPopup* layout = menu.appendSubMenu(tr("Layout"), gw::Icon());
    // The selected components in the area's order.
    auto selection = std::make_shared<DockComponentRefs>();
    std::vector<DockComponent*> selected;
    for (const korr::GuardedPtr<DockComponent>& c : placed->selection())
        if (c.get())
            selected.push_back(c.get());
    // Walking the area's full list and keeping the selected entries turns selection order into
    // area order. If C was selected before A, the commands still get A and then C.
    for (const DockComponentPtr& c : placed->allComponents())
        if (std::find(selected.begin(), selected.end(), c.get()) != selected.end())
            selection->emplace_back(c.get());
    IViewHost* host = viewServices().host;
    AppendComponentLayoutMenu(*layout, *placed, selection,
                              host ? host->firstLayoutCommand() : nullptr);
}

void WorkPage::addPasteMenuItems(korr::gui::wx::MenuPopup& menu)
{
    menu.appendItemWithIcon(tr("Paste"), gw::loadIcon("paste.png"), [this] { paste(); });
}

void WorkPage::addPcLoggingMenuItems(korr::gui::wx::MenuPopup& menu)
{
    // The separator is added only below existing items, so the method also works on an empty menu
    // without leaving a line at the top.
    if (menu.GetMenuItemCount() > 0)
        menu.appendSeparator();
    menu.appendItemWithIcon(tr("Add All Channels to PC Logging"), gw::loadIcon("logger.png"),
                            [this] { addAllChannelsToPcLogging(); });
}

void WorkPage::addAllChannelsToPcLogging()
{
    ViewObjectList channels;
    collectLogChannels(channels);
    std::vector<String> names;
    // Null entries are skipped, and the host is called only if at least one name remains.
    for (vellora::MetaObject* channel : channels)
        if (channel)
            names.push_back(channel->text(vellora::MetaObject::TextKind::Name));
    IViewHost* host = viewServices().host;
    if (!names.empty() && host)
        host->addPcLoggingChannels(names);
}

void WorkPage::addAddViewSubmenu(korr::gui::wx::MenuPopup& menu)
{
    // A locked page, through its own lock or the document's, gets no submenu at all rather than a
    // disabled one.
    if (isLocked())
        return;
    if (menu.GetMenuItemCount() > 0)
        menu.appendSeparator();
    gw::MenuPopup* views = menu.appendSubMenu(tr("Add View"), gw::Icon());
    addAddViewMenuItems(*this, *views);
}

// Only fills the menu; showSelectionContextMenu() displays it. The actions work on whatever is
// selected when an item is clicked, apart from the layout commands, which receive the selection
// gathered while the menu is built.
void WorkPage::fillSelectionContextMenu(korr::gui::wx::MenuPopup& menu)
{
    menu.appendItemWithHelp(tr("&Copy"), tr("Copies the selected windows to the clipboard."),
                            gw::loadIcon("copy.png"), [this] { copySelection(); });
    menu.appendItemWithHelp(tr("&Deselect"), tr("Clears the window selection."), gw::Icon(),
                            [this] { deselectAll(); });
    menu.appendSeparator();
    addLayoutMenuItems(menu);
    gw::MenuPopup* frames = menu.appendSubMenu(tr("Frames"), gw::Icon());
    frames->appendItemWithHelp(tr("Show Border"), tr("Show border on all the selected windows."),
                               gw::Icon(), [this] { setSelectionBorders(true); });
    frames->appendItemWithHelp(tr("Hide Border"), tr("Hide border on all the selected windows."),
                               gw::Icon(), [this] { setSelectionBorders(false); });
    frames->appendItemWithHelp(tr("Show Title"), tr("Show title on all the selected windows."),
                               gw::Icon(), [this] { setSelectionTitles(true); });
    frames->appendItemWithHelp(tr("Hide Title"), tr("Hide title on all the selected windows."),
                               gw::Icon(), [this] { setSelectionTitles(false); });
    menu.appendItemWithHelp(tr("Group in sub-panel"),
                            tr("Groups the selected windows in a sub-window."),
                            gw::loadIcon("gauge-group.png"), [this] { (void)groupSelection(); });
    menu.appendSeparator();
    menu.appendItemWithHelp(tr("&Close Selected Windows"), tr("Closes all the selected windows."),
                            gw::loadIcon("delete.png"), [this] { closeSelection(); });
}

void WorkPage::showSelectionContextMenu()
{
    gw::MenuPopup menu;
    fillSelectionContextMenu(menu);
    // menuShower_, if set, replaces the normal popup. The menu is a local object, so whatever
    // shows it must be finished with it on return, as PopupMenu() is.
    if (menuShower_)
        menuShower_(menu);
    else
        PopupMenu(&menu);
}

} // namespace txcore
