/*
 * Keeps one area's tree consistent while components are added, replaced, searched and dragged. A
 * docking drag passes through dockingDragStart, dockingDragMove, dockingDragEnd and
 * dockingDragFinished; the end step gives the source to the drop of the target that the tracker
 * found. Drops that reach dockIntoTree run dockSteps, which rebuilds the tree through setContent
 * or replaceChild, and then usually a disposal pass. The registry of live areas and the one drag
 * frame are process-wide and shared by the areas. Sources, listeners and child components can
 * release objects in the middle of a call, so counted or guarded references are held across such
 * calls.
 */
#include "app/docking/model/DockArea.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockUnits.h"
#include "app/docking/model/IDragDockSource.h"
#include "core/foundation/base/Exception.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/LayoutHelpers.h"

#include <algorithm>
#include <utility>
#include <wx/app.h>
#include <wx/font.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore {

using korr::String;

namespace {

// A function-local static is built on first use, so an area constructed during static
// initialisation already finds the list. The list is then also complete before that area is, and
// so outlives it at exit.
std::vector<DockArea*>& areaRegistry()
{
    static std::vector<DockArea*> areas;
    return areas;
}

// The weak reference turns null by itself when the window is destroyed elsewhere, so a later move
// finds no frame instead of a dead one.
wxWeakRef<wxWindow>& dragFrameSlot()
{
    static wxWeakRef<wxWindow> frame;
    return frame;
}

// The area whose drag shows the frame: the frame goes with it.
DockArea*& dragFrameArea()
{
    // This pointer is only compared with an area, never followed. The destructor of the area it
    // names clears it through destroyDragFrame.
    static DockArea* area = nullptr;
    return area;
}

void destroyDragFrame()
{
    if (wxWindow* frame = dragFrameSlot().get()) {
        // The slot is emptied before Destroy, because a top-level window is deleted only later and
        // the weak reference would still find it until then. A second call does nothing.
        dragFrameSlot() = nullptr;
        frame->Destroy();
    }
    dragFrameArea() = nullptr;
}

// The source with which an area docks a component by program: it offers the
// component while it lives, and no drag frame.
class SimpleDragSource : public IDragDockSource
{
public:
    explicit SimpleDragSource(DockComponent* component) : component_(component) {}

    void appendDraggedComponents(DockComponent*, bool, DockComponentList& list) override
    {
        // A component that died since the source was made is not offered; the list stays empty and
        // firstOffered reports that nothing was offered.
        if (DockComponent* component = component_.get())
            list.emplace_back(component);
    }
    wxWindow* beginDrag(DockComponent*) override { return nullptr; }
    void dragGeometry(ComponentGeometry&) override {}

private:
    korr::GuardedPtr<DockComponent> component_;
};

// The setParent rules, checked before a change of the tree begins, so that a
// refused move leaves the tree as it was: `child` is to end up below
// `newParent`.
void checkCanAdopt(DockComponent* newParent, DockComponent* child)
{
    // A null child is allowed, since clearing the content or removing a floating entry goes
    // through the same check.
    if (!child || !newParent)
        return;
    if (child == newParent)
        throw korr::Exception(String("Can't set parent to self"));
    if (child->isAncestorOf(newParent))
        throw korr::Exception(String("Can't set parent to a child"));
}

bool isSidePosition(int position)
{
    // The test relies on the four sides being numbered without a gap, 1 to 4: None (0), Center (5)
    // and Into (6) fail it.
    return position >= int(DockPosition::Above) && position <= int(DockPosition::Below);
}

void moveFrameToPointer(wxWindow* frame, const korr::gui::wx::DragInfo* info)
{
    // The frame sits one pixel up and left of the pointer: a pointer at (100, 50) puts its corner
    // at (99, 49).
    if (frame && info)
        frame->Move(info->position.x - 1, info->position.y - 1);
}

// A strong reference for the length of an operation that may release the
// component's last owner; none for a component nobody counts (one held in
// place), which a counted reference would delete.
DockComponentPtr keepAlive(DockComponent* component)
{
    return component && component->refCount() > 0 ? DockComponentPtr(component)
                                                   : DockComponentPtr();
}

} // namespace

DockArea::DockArea(std::int32_t areaKind, DockHooks hooks)
    : hooks_(std::move(hooks)), areaKind_(areaKind)
{
    areaRegistry().push_back(this);
    // The area becomes its own area here; archiveContext depends on recognising that case.
    setDockArea(this);
}

DockArea::~DockArea()
{
    std::vector<DockArea*>& areas = areaRegistry();
    // The area leaves the registry before anything is released, so findComponentForWindow cannot
    // reach a half-destroyed area.
    areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
    // From here announceLayoutChanged and updateLayoutLater do nothing, even when called by
    // components that are being let go.
    dying_ = true;
    // The drag tracking (which runs only in a GUI application) holds the
    // area as the handler of its drag: that drag ends here, cancelled, and
    // its frame goes with it. A frame without a parent (or whose parent
    // stays) would stay on screen otherwise.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (app && app->IsGUI() && isDragging()) {
        // The frame and tracker go before the drag is ended, so a dockingDragEnd reached from that
        // call has no tracker and drops nothing.
        destroyDragFrame();
        tracker_.reset();
        korr::gui::wx::DragEventHandler::instance().end(true);
    }
    // An area that shows a frame through showDragFrame may own it without being the handler of a
    // running drag, so ownership is checked separately.
    if (dragFrameArea() == this)
        destroyDragFrame();
    tracker_.reset();
    centralComponent_.reset();
    archiveContextProvider_ = nullptr;
    // A component kept elsewhere must not find the area as its parent or its
    // area while the rest of the area is destroyed (its operations are gone
    // by then, and its window with them): the tree leaves the area first.
    DockComponentRefs children = std::move(floating_);
    floating_.clear();
    if (content_)
        children.push_back(std::move(content_));
    content_.reset();
    for (const DockComponentPtr& child : children) {
        // Parent and area are cleared only where they still name this area; a component that has
        // already moved to another owner keeps its new links.
        if (child && child->parent() == this)
            child->setParent(nullptr);
        if (child && child->dockArea() == this)
            child->setDockArea(nullptr);
    }
}

// ---- DockComponent ----------------------------------------------------------

void DockArea::collectChildren(DockComponentRawList& list)
{
    // The order, content first and then the floating components, matches the indexes of childAt.
    list.clear();
    if (content_)
        list.push_back(content_.get());
    for (const DockComponentPtr& component : floating_)
        list.push_back(component.get());
}

int DockArea::childCount()
{
    return (content_ ? 1 : 0) + static_cast<int>(floating_.size());
}

// With content and two floating components, index 2 is lowered to 1 and gives the second floating
// one, while index 3 becomes 2 and gives null. Without content the index applies to the floating
// list directly.
DockComponent* DockArea::childAt(int index)
{
    if (index < 0)
        return nullptr;
    if (content_) {
        if (index == 0)
            return content_.get();
        --index;
    }
    if (std::size_t(index) >= floating_.size())
        return nullptr;
    return floating_[std::size_t(index)].get();
}

void DockArea::serialize(korr::Archive& archive)
{
    // The layoutChanged listeners may let go of the area.
    const DockComponentPtr keep = keepAlive(this);
    serializeBase(archive);
    // A copy is transferred, so content_ still holds the old component when setContent runs after
    // loading and can unlink it. Writing sends the copy and changes nothing.
    DockComponentPtr read = content_;
    componentKinds().serializeOptionalComponent(archive, read, this, this);
    if (archive.loading())
        setContent(read.get());
    DockArchiveElement floating(L"floating", archive);
    if (floating)
        componentKinds().serializeComponentList(archive, floating_, this, this);
}

void DockArea::notifyArea(wxEvent& event)
{
    // The local counted reference keeps the content alive if the call makes the area replace it.
    // The other forwarding methods use the same pattern.
    if (DockComponentPtr content = content_)
        content->notifyArea(event);
}

void DockArea::layout()
{
    // Only the flag is set here. It stays set until a derived class clears it, and
    // setLayoutEnabled reads it to decide whether a layout is owed.
    layoutDirty_ = true;
}

void DockArea::updateFlags()
{
    if (DockComponentPtr content = content_)
        content->updateFlags();
}

void DockArea::setContent(DockComponent* component)
{
    // The check comes before any assignment, so an exception leaves the old content in place and
    // still linked.
    checkCanAdopt(this, component);
    // This reference keeps the old content alive past the assignment below, which may drop its
    // last other owner.
    const DockComponentPtr old = content_;
    content_ = component;
    // The old content loses its parent only if it really leaves this area. It keeps its link when
    // it is set again, when it is also a floating component, or when it has already moved under
    // another parent, as dockSteps does with a splitter.
    if (old && old.get() != component && old->parent() == this &&
        std::none_of(floating_.begin(), floating_.end(),
                     [&old](const DockComponentPtr& c) { return c.get() == old.get(); }))
        old->setParent(nullptr);
    if (component) {
        // The area is set before updateFlags runs, so a component that consults its area's options
        // there finds the right one.
        component->setDockArea(this);
        component->setParent(this);
        component->updateFlags();
    }
    // This also runs for a null component, so emptying the area marks a layout and tells the
    // listeners.
    layout();
    announceLayoutChanged();
}

void DockArea::replaceChild(DockComponent* oldChild, DockComponent* newChild)
{
    if (!oldChild)
        return;
    // The floating list is tried before the content. A component present in both is replaced in
    // the list only and remains the content.
    const auto isOld = [oldChild](const DockComponentPtr& c) { return c.get() == oldChild; };
    if (std::any_of(floating_.begin(), floating_.end(), isOld)) {
        // Erasing the entries may drop the last owner, yet oldChild is still used below.
        const DockComponentPtr keep(oldChild);
        checkCanAdopt(this, newChild);
        floating_.erase(std::remove_if(floating_.begin(), floating_.end(), isOld), floating_.end());
        if (newChild) {
            // The new component goes to the end and does not take the old place: replacing A by D
            // in A, B, C gives B, C, D. A null newChild just removes the entry.
            floating_.emplace_back(newChild);
            newChild->setDockArea(this);
            newChild->setParent(this);
        }
        if (oldChild != newChild && oldChild->parent() == this && oldChild != content_.get())
            oldChild->setParent(nullptr);
        // Unlike setContent, this path neither marks a layout nor announces a change.
        return;
    }
    if (oldChild == content_.get())
        setContent(newChild);
}

bool DockArea::queryDrop(int position, const korr::gui::wx::DragInfo*, DockRect*)
{
    return position == int(DockPosition::Center);
}

bool DockArea::drop(IDragDockSource* source, int position)
{
    return dockComponents(source, this, position);
}

void DockArea::dispose()
{
    if (DockComponentPtr content = content_)
        content->dispose();
}

// Only the tabs of the content are gathered; floating components are left out, although the find
// methods do search them.
void DockArea::gatherTabs(DockTabList& list)
{
    if (DockComponentPtr content = content_)
        content->gatherTabs(list);
}

DockComponent* DockArea::hitTest(int x, int y, DockComponent* exclude)
{
    DockComponent* content = content_.get();
    // An excluded content ends the search at once; an excluded component deeper in the tree is
    // left for the content's own hitTest to skip.
    if (!content || content == exclude)
        return nullptr;
    return content->hitTest(x, y, exclude);
}

void DockArea::onVisibilityChanged(bool visible)
{
    if (wxWindow* window = areaWindow())
        window->Show(visible);
    if (DockComponentPtr content = content_)
        content->setVisible(visible);
}

DockComponent* DockArea::findWindowByTab(DockedWindowInfo* tab)
{
    // The loop walks a copy, so a search that changes floating_ cannot invalidate it, and the copy
    // keeps the components alive meanwhile. Floating components are asked first and win over the
    // content. The other find methods follow the same order.
    for (DockComponentRefs copy = floating_; const DockComponentPtr& c : copy)
        if (c)
            if (DockComponent* found = c->findWindowByTab(tab))
                return found;
    DockComponentPtr content = content_;
    return content ? content->findWindowByTab(tab) : nullptr;
}

DockComponent* DockArea::findByWindow(wxWindow* window)
{
    for (DockComponentRefs copy = floating_; const DockComponentPtr& c : copy)
        if (c)
            if (DockComponent* found = c->findByWindow(window))
                return found;
    DockComponentPtr content = content_;
    return content ? content->findByWindow(window) : nullptr;
}

// Only the content has an index here. A floating component answers -1, as null or a stranger does,
// even though childAt can return it.
int DockArea::indexOf(DockComponent* child)
{
    return child && child == content_.get() ? 0 : -1;
}

DockedWindowInfo* DockArea::findTabByTitle(const String& title)
{
    for (DockComponentRefs copy = floating_; const DockComponentPtr& c : copy)
        if (c)
            if (DockedWindowInfo* found = c->findTabByTitle(title))
                return found;
    DockComponentPtr content = content_;
    return content ? content->findTabByTitle(title) : nullptr;
}

DockedWindowInfo* DockArea::findTabById(const String& id)
{
    for (DockComponentRefs copy = floating_; const DockComponentPtr& c : copy)
        if (c)
            if (DockedWindowInfo* found = c->findTabById(id))
                return found;
    DockComponentPtr content = content_;
    return content ? content->findTabById(id) : nullptr;
}

// ---- the area's own operations -----------------------------------------------

void DockArea::clear()
{
    // The layoutChanged listeners may let go of the area.
    const DockComponentPtr keep = keepAlive(this);
    {
        DockTabList tabs;
        gatherTabs(tabs);
    }
    // The floating components stay. Passing null still runs the layout and the announcement in
    // setContent.
    setContent(nullptr);
    layout();
}

DockRect DockArea::areaToScreen(const DockRect& rect)
{
    // Only the position is converted; the size passes through. With the default areaToClient and a
    // client origin at screen (300, 200), a rectangle at (10, 20) moves to (310, 220). Without a
    // window the result stays in client coordinates.
    DockRect out = areaToClient(rect);
    if (wxWindow* window = areaWindow()) {
        const wxPoint screen = window->ClientToScreen(wxPoint(out.x, out.y));
        out.x = screen.x;
        out.y = screen.y;
    }
    return out;
}

void DockArea::announceLayoutChanged()
{
    if (!dying_)
        layoutChanged_.emit();
}

std::any DockArea::archiveContext(korr::Archive& archive)
{
    if (archiveContextProvider_)
        return archiveContextProvider_(archive);
    DockComponent* outer = dockArea();
    // An area is normally its own area, so without this comparison the call would ask itself again
    // without end. Only an area placed inside another passes the question outwards.
    if (outer && outer != this)
        if (IDockAreaHost* host = outer->areaHost())
            return host->archiveContext(archive);
    return {};
}

DockRect DockArea::areaScreenRect()
{
    wxWindow* window = areaWindow();
    if (!window)
        return DockRect();
    const wxRect r = window->GetScreenRect();
    return DockRect{r.x, r.y, r.width, r.height};
}

DockRect DockArea::areaClientRect()
{
    wxWindow* window = areaWindow();
    if (!window)
        return DockRect();
    const wxSize size = window->GetClientSize();
    return DockRect{0, 0, size.x, size.y};
}

bool DockArea::add(DockComponent* component, int position, DockComponent* target)
{
    // The source lives on this stack frame and watches the component weakly. The drop must finish
    // with the source before it returns, and the caller must keep the component alive until the
    // tree owns it.
    SimpleDragSource source(component);
    DockComponent* dropTarget = target ? target : this;
    return dropTarget->drop(&source, position);
}

void DockArea::updateLayoutLater()
{
    if (layoutPending_ || dying_)
        return;
    layoutPending_ = true;
    postLater([self = korr::GuardedPtr<DockArea>(this)] {
        DockArea* area = self.get();
        // A cleared flag cancels the queued call, so a derived class that has already laid out can
        // use setLayoutPending(false) to avoid a second layout.
        if (!area || !area->layoutPending_)
            return;
        // The layout may let go of the area's last owner.
        const DockComponentPtr keep = keepAlive(area);
        // The flag is cleared before the layout, so a request made during it queues another layout
        // instead of being lost.
        area->layoutPending_ = false;
        area->layout();
    });
}

void DockArea::postLater(std::function<void()> call)
{
    if (wxTheApp)
        wxTheApp->CallAfter(std::move(call));
}

korr::gui::wx::StyleContext::Delegate DockArea::unitDelegate(wxWindow* componentWindow)
{
    wxWindow* window = componentWindow ? componentWindow : areaWindow();
    if (window)
        return korr::gui::wx::StyleContext::makeDelegate(window, window->GetFont());
    // This is reached only without a window, where the base areaClientRect gives an empty
    // rectangle; a windowless area with a size can supply it by overriding that method.
    const DockRect client = areaClientRect();
    return windowlessUnitDelegate(client.width, client.height);
}

void DockArea::setLayoutEnabled(bool on)
{
    const bool was = layoutEnabled_;
    layoutEnabled_ = on;
    // Only the change from off to on lays out, and only when a layout is owed. The layout method
    // of this class does not test the enabled flag itself.
    if (on && !was && layoutDirty_)
        layout();
}

void DockArea::setAllowMove(bool on)
{
    allowMove_ = on;
    updateFlags();
}

void DockArea::setAllowResize(bool on)
{
    // The option is stored before updateFlags, because components refreshing themselves may ask
    // the area for it. The other option setters keep the same order, and all of them refresh even
    // when the value is unchanged.
    allowResize_ = on;
    updateFlags();
}

void DockArea::setAllowClose(bool on)
{
    allowClose_ = on;
    updateFlags();
}

void DockArea::setAllowAutoHide(bool on)
{
    allowAutoHide_ = on;
    updateFlags();
}

void DockArea::setDockHooks(DockHooks hooks)
{
    hooks_ = std::move(hooks);
    // The host is read from the member because the parameter has been moved from.
    setPropertiesHost(hooks_.propertiesHost);
}

void DockArea::setArchiveContextProvider(ArchiveContextProvider provider)
{
    archiveContextProvider_ = std::move(provider);
}

DockArea* DockArea::containsScreenPoint(const wxPoint& point)
{
    wxWindow* window = this->window();
    if (!window || !window->GetScreenRect().Contains(point))
        return nullptr;
    // The rectangle alone is not enough: another window may cover the area at this point, and then
    // the window found there is not inside it.
    return korr::gui::wx::isSameOrInside(window, wxFindWindowAtPoint(point)) ? this : nullptr;
}

// The reference is to the live list, which changes as areas come and go. A caller whose loop may
// create or destroy areas has to walk a copy.
const std::vector<DockArea*>& DockArea::registeredAreas()
{
    return areaRegistry();
}

DockComponent* DockArea::findComponentForWindow(wxWindow* window)
{
    if (!window)
        return nullptr;
    // An area's search may create or destroy areas: walk a copy, and skip
    // the ones gone meanwhile.
    const std::vector<DockArea*> areas = areaRegistry();
    for (DockArea* area : areas) {
        const std::vector<DockArea*>& live = areaRegistry();
        // Only addresses are compared, so a pointer to a destroyed area is never followed. The
        // live list is looked up afresh for each area, since an earlier search may have changed
        // it.
        if (std::find(live.begin(), live.end(), area) == live.end())
            continue;
        if (DockComponent* found = area->findByWindow(window))
            return found;
    }
    return nullptr;
}

wxWindow* DockArea::dragFrame()
{
    return dragFrameSlot().get();
}

// ---- docking ---------------------------------------------------------------------

DockComponentPtr DockArea::firstOffered(IDragDockSource* source, bool& offered)
{
    // The flag tells dockIntoTree whether the source gave a component; when it did not, the
    // disposal pass is skipped. Only the first component of the list is used.
    offered = false;
    if (!source)
        return DockComponentPtr();
    DockComponentList list;
    source->appendDraggedComponents(this, false, list);
    if (list.empty() || !list.front())
        return DockComponentPtr();
    offered = true;
    return list.front();
}

bool DockArea::dockIntoTree(IDragDockSource* source, DockComponent* target, int position)
{
    // The source and the layoutChanged listeners may let go of the area.
    const DockComponentPtr keep = keepAlive(this);
    const korr::gui::wx::ScopedFreeze frozen(areaWindow());
    // It starts as true and only firstOffered clears it, so a position that never asks the source
    // is still followed by a disposal pass.
    bool offered = true;
    const bool answer = dockSteps(source, target, position, offered);
    // Disposal runs after a refused drop too, but an exception from dockSteps skips it; the freeze
    // and the counted reference are still released.
    if (offered)
        dispose();
    return answer;
}

bool DockArea::dockSteps(IDragDockSource* source, DockComponent* target, int position,
                         bool& offered)
{
    const bool ontoArea = !target || target == this;
    if (isSidePosition(position)) {
        // The source is asked first: what it does (a source may make the
        // component it offers) can move or destroy the target.
        const korr::GuardedPtr<DockComponent> targetAlive(ontoArea ? nullptr : target);
        const DockComponentPtr component = firstOffered(source, offered);
        if (!component)
            return false;
        DockComponent* container = this;
        DockComponentPtr effective;
        DockState newState = DockState::Docked;
        if (ontoArea) {
            // The content is read after the source was asked, so a change made by the source is
            // seen. It may be null, which leads to the empty-area branch below.
            effective = content_;
        } else {
            effective = targetAlive.get();
            if (!effective)
                return false;
            container = effective->parent();
            // The dropped component takes over the state of its neighbour, except beside a
            // component of this kind, where it becomes Docked.
            if (componentKinds().kindName(*effective) != String("DockDocument"))
                newState = effective->state();
        }
        // Dropping a component beside itself is refused here, before anything is detached.
        if (component.get() == effective.get())
            return false;
        // A target outside any container has no place to give up.
        if (!container)
            return false;
        // Detaching the component may release the container's last owner, and the container is
        // used afterwards.
        const DockComponentPtr keepContainer = keepAlive(container);
        // The component ends up below the container.
        if (component.get() == container || component->isAncestorOf(container))
            throw korr::Exception(String("Can't set parent to a child"));
        // The splitter is made and checked before the detach, so failing to get one leaves the
        // component where it was.
        const DockComponentPtr splitter = componentKinds().createComponent(String("DockSplitter"));
        auto* sides = dynamic_cast<IDockSplitterSides*>(splitter.get());
        if (!sides)
            return false;

        component->detach();
        // The listeners told of the detach may have moved the target.
        if (effective && effective->parent() != container)
            return false;
        if (effective) {
            const bool wasContent = effective.get() == content_.get();
            // The target keeps its area while it moves into the splitter.
            splitter->setDockArea(effective->dockArea());
            // The target enters the splitter before the splitter takes its place, so setContent no
            // longer sees the area as the target's parent and leaves the new link alone. For
            // example, with content A and B dropped at Left (2), splitter S takes A, S becomes the
            // content, and B is inserted at side 2.
            splitter->setContent(effective.get());
            if (wasContent) {
                setContent(splitter.get());
            } else {
                container->replaceChild(effective.get(), splitter.get());
            }
            sides->insertAtSide(component.get(), position);
        } else {
            setContent(splitter.get());
            splitter->setContent(component.get());
        }
        component->setState(effective ? newState : DockState::Docked);
        component->select();
        // The target may belong to another area than this one, so the area the component ended up
        // in is laid out.
        if (DockComponent* area = component->dockArea())
            area->layout();
        else
            layout();
        return true;
    }

    // Center is handled only for the area itself while it is empty; with content present it falls
    // through to the false answer.
    if (position == int(DockPosition::Center) && ontoArea && isEmpty()) {
        const DockComponentPtr component = firstOffered(source, offered);
        if (!component)
            return false;
        // The check precedes the detach, so a component that contains this area is refused while
        // still in its old place.
        checkCanAdopt(this, component.get());
        const DockComponentPtr splitter = componentKinds().createComponent(String("DockSplitter"));
        if (!splitter)
            return false;
        component->detach();
        setContent(splitter.get());
        splitter->setContent(component.get());
        component->setState(DockState::Docked);
        component->select();
        layout();
        return true;
    }
    return false;
}

// ---- the docking drag ----------------------------------------------------------

IDragDockSource* DockArea::liveDragSource(const korr::gui::wx::DragInfo* info) const
{
    // A watched source that has died is recognised before info->source is touched, since that
    // pointer would then dangle. A source that is not a guarded object cannot be watched and is
    // taken from info as it is.
    if (!info || (dragSourceWatched_ && !dragSource_.get()))
        return nullptr;
    return dynamic_cast<IDragDockSource*>(info->source);
}

void DockArea::dockingDragStart(const korr::gui::wx::DragInfo* info)
{
    auto* source = info ? dynamic_cast<IDragDockSource*>(info->source) : nullptr;
    dragSource_ = dynamic_cast<korr::GuardedObject*>(source);
    // The flag separates a source that was never guarded from one that has died, as both leave
    // dragSource_ null.
    dragSourceWatched_ = bool(dragSource_);
    if (!source)
        return;
    wxWindow* frame = source->beginDrag(this);
    // Without a frame no tracker is made, so dockingDragEnd answers false for such a drag.
    if (!frame)
        return;
    showDragFrame(frame, info);
    tracker_.reset();
    // The hook returns a plain pointer, which tracker_ then owns. Without the hook the frame still
    // follows the pointer, but the drag cannot drop.
    if (const auto& create = hooks_.createDropTracker)
        tracker_.reset(create(*this));
    // The first update happens at once, so a target can be known even if the pointer does not move
    // again.
    if (tracker_)
        tracker_->update(*info);
}

void DockArea::showDragFrame(wxWindow* frame, const korr::gui::wx::DragInfo* info)
{
    if (!frame)
        return;
    // Showing the same frame again must not destroy it; it only passes to this area.
    if (dragFrameSlot().get() != frame)
        txcore::destroyDragFrame();
    dragFrameSlot() = frame;
    dragFrameArea() = this;
    moveFrameToPointer(frame, info);
    // The frame follows the pointer; taking the activation would take the
    // focus from the dragged view and give the frame's caption its active
    // look.
    if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(frame))
        topLevel->ShowWithoutActivating();
    else
        frame->Show();
}

void DockArea::moveDragFrame(wxWindow* frame, const korr::gui::wx::DragInfo* info)
{
    moveFrameToPointer(frame, info);
}

void DockArea::destroyDragFrame()
{
    // The qualified name is needed: a plain call would find this member and recurse without end.
    txcore::destroyDragFrame();
}

void DockArea::dockingDragMove(const korr::gui::wx::DragInfo* info)
{
    wxWindow* frame = dragFrameSlot().get();
    if (!frame)
        return;
    if (!liveDragSource(info)) {
        // The source died: the drag shows and tracks nothing more.
        destroyDragFrame();
        // Releasing the tracker also makes the later dockingDragEnd answer false.
        tracker_.reset();
        return;
    }
    moveFrameToPointer(frame, info);
    if (tracker_)
        tracker_->update(*info);
}

bool DockArea::dockingDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info)
{
    destroyDragFrame();
    // The tracker leaves the member first, so it is released on every path and a later drag starts
    // without it.
    std::unique_ptr<IDockDropTracker> tracker = std::move(tracker_);
    // The source has to be looked up before the two fields are reset, because liveDragSource
    // decides by them.
    IDragDockSource* source = liveDragSource(info);
    dragSource_.reset();
    dragSourceWatched_ = false;
    if (cancelled || !tracker || !source)
        return false;
    // Releasing the tracker may affect its target, so the target is watched and checked again
    // after the tracker is gone.
    const korr::GuardedPtr<DockComponent> target(tracker->target());
    const int position = tracker->position();
    tracker.reset();
    DockComponent* dropTarget = target.get();
    if (!dropTarget)
        return false;
    // The drop can restructure the tree and release the target while its own method is still
    // running.
    const DockComponentPtr keepTarget = keepAlive(dropTarget);
    const korr::gui::wx::ScopedFreeze frozen(areaWindow());
    return dropTarget->drop(source, position);
}

void DockArea::dockingDragFinished()
{
    // Empty containers are removed before the layout, so it works on the final tree.
    dispose();
    layout();
}

} // namespace txcore
