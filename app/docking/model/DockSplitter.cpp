#include "app/docking/model/DockSplitter.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockLayoutPass.h"
#include "app/docking/model/DockSplitterSash.h"
#include "app/docking/model/IDockAreaHost.h"
#include "app/docking/model/SplitterSizes.h"
#include "core/foundation/archive/Archive.h"

#include <algorithm>
#include <array>
#include <wx/defs.h>
#include <wx/window.h>

namespace txcore {

using korr::String;

namespace {

// The names of the orientation in layouts; several share a value, and the
// last one of a value is the one written.
struct SplitName
{
    const wchar_t* name;
    int value;
};
constexpr std::array<SplitName, 5> kSplitNames{{
    {L"None", 0},
    {L"Vertical", DockSplitter::kRows},
    {L"Horizontal", DockSplitter::kColumns},
    {L"Rows", DockSplitter::kRows},
    {L"Columns", DockSplitter::kColumns},
}};

int splitFromName(const String& name)
{
    for (const SplitName& entry : kSplitNames)
        if (name.CmpNoCase(entry.name) == 0)
            return entry.value;
    return 0;
}

String splitName(int value)
{
    String name(L"None");
    for (const SplitName& entry : kSplitNames)
        if (entry.value == value)
            name = String(entry.name);
    return name;
}

bool isShown(DockComponent* pane)
{
    return pane && pane->state() == DockState::Docked;
}

std::int32_t saturatedSum(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// A maximum of kUnboundedExtent or more, or below 0 (none), is unbounded.
bool unboundedMaximum(std::int32_t max)
{
    return max < 0 || max >= kUnboundedExtent;
}

// Adds `b` to a maximum `a`; an unbounded one stays unbounded.
std::int32_t addMaximum(std::int32_t a, std::int32_t b)
{
    if (unboundedMaximum(a) || unboundedMaximum(b))
        return kUnboundedExtent;
    return std::min(saturatedSum(a, b), kUnboundedExtent);
}

// The larger of two maximums; an unbounded one wins.
std::int32_t largerMaximum(std::int32_t a, std::int32_t b)
{
    if (unboundedMaximum(a) || unboundedMaximum(b))
        return kUnboundedExtent;
    return std::max(a, b);
}

} // namespace

DockSplitter::DockSplitter() = default;

DockSplitter::~DockSplitter()
{
    destroySash();
    first_ = DockComponentPtr();
    second_ = DockComponentPtr();
}

// ---- panes ----------------------------------------------------------------------

void DockSplitter::collectChildren(DockComponentRawList& list)
{
    list.clear();
    if (DockComponent* pane = first_.get())
        list.push_back(pane);
    if (DockComponent* pane = second_.get())
        list.push_back(pane);
}

DockComponentRefs DockSplitter::takeChildren()
{
    DockComponentRefs taken;
    if (first_)
        taken.push_back(first_);
    if (second_)
        taken.push_back(second_);
    first_ = DockComponentPtr();
    second_ = DockComponentPtr();
    destroySash();
    return taken;
}

int DockSplitter::childCount()
{
    return (first_ ? 1 : 0) + (second_ ? 1 : 0);
}

DockComponent* DockSplitter::childAt(int index)
{
    DockComponent* one = first_.get();
    DockComponent* two = second_.get();
    if (index == 0)
        return one ? one : two;
    if (index == 1 && one)
        return two;
    return nullptr;
}

int DockSplitter::indexOf(DockComponent* component)
{
    if (!component)
        return -1;
    if (component == first_.get())
        return 0;
    if (component == second_.get())
        return 1;
    return -1;
}

void DockSplitter::setContent(DockComponent* component)
{
    if (component)
        setState(component->state());
    first_ = component;
    second_ = DockComponentPtr();
    setPanes(kColumns, component, nullptr);
}

void DockSplitter::replaceChild(DockComponent* oldChild, DockComponent* newChild)
{
    if (!oldChild)
        return;
    const DockComponentPtr keep(oldChild);
    if (first_.get() == oldChild)
        first_ = newChild;
    else if (second_.get() == oldChild)
        second_ = newChild;
    else
        return;
    if (oldChild != newChild && oldChild->parent() == this && indexOf(oldChild) < 0)
        oldChild->setParent(nullptr);
    setPanes(orientation_, first_.get(), second_.get());
}

bool DockSplitter::canInsert(DockComponent* component, int index)
{
    // Never itself or one of its ancestors: the tree would become a cycle.
    return (!first_ || !second_) && DockSizer::canInsert(component, index);
}

bool DockSplitter::insertChild(DockComponent* component, int index)
{
    if (!component || !canInsert(component, index))
        return false;
    const DockComponentPtr keep(component);
    component->detach();
    component->setParent(this);
    if (index == 0) {
        if (first_)
            second_ = first_;
        first_ = keep;
    } else {
        if (second_)
            first_ = second_;
        second_ = keep;
    }
    return false;
}

void DockSplitter::dispose()
{
    const DockComponentPtr keep(this);
    for (DockComponentPtr pane : {first_, second_})
        if (pane)
            pane->dispose();
    DockComponent* one = first_.get();
    DockComponent* two = second_.get();
    if (one && two)
        return;
    DockComponent* parentComponent = parent();
    if (!parentComponent)
        return;
    DockComponent* remaining = one ? one : two;
    if (!remaining) {
        parentComponent->removeChild(this);
        return;
    }
    // The parent's replaceChild wires the pane to the parent.
    const DockComponentPtr keepPane(remaining);
    parentComponent->replaceChild(this, remaining);
}

void DockSplitter::setPanes(int orientation, DockComponent* first, DockComponent* second)
{
    const bool hadBoth = first_ && second_;
    const DockComponentPtr one(first);
    const DockComponentPtr two(second);
    first_ = one;
    second_ = two;
    orientation_ = orientation;
    for (DockComponent* pane : {first, second}) {
        if (!pane)
            continue;
        pane->setParent(this);
        pane->setDockArea(dockArea());
        if (pane->state() == DockState::Docked)
            pane->setVisible(true);
    }

    const int wanted = orientation_ == kRows ? wxHORIZONTAL : wxVERTICAL;
    if (sash_ && sash_->orientation() != wanted)
        destroySash();
    if (!sash_ && dockArea() && first_ && second_)
        makeSash();

    splitter::Sizes sizes{size1_, size2_};
    // Lengths read from a layout are the user's: they stand as written.
    if (first_ && second_ && !restoring_) {
        const auto paneAxis = [this](DockComponent& pane) {
            const AxisGeometry& axis = splitAxisOf(pane);
            splitter::PaneAxis p;
            p.present = true;
            p.visible = isShown(&pane);
            p.length = axis.size;
            p.min = axis.min;
            p.best = axis.best;
            p.priority = pane.geometry().priority;
            return p;
        };
        sizes = splitter::settlePanes(sizes, paneAxis(*first_), paneAxis(*second_), hadBoth);
    }
    if (restoring_) {
        // The proportion as read, too: it is the share the user left, which
        // the lengths may no longer show (a pane held at its minimum).
        showSizes(DockLayoutMode::Resize);
    } else {
        // Panes that are set are placed as a layout places them, not as a
        // drag of the sash does: a nested splitter whose edge moves for a
        // new pane shares the change by priority (the document gives up the
        // room), so the windows docked in it keep their lengths.
        applySizes(sizes.size1, sizes.size2, DockLayoutMode::Layout);
    }
    notifyLayoutChanged();
}

bool DockSplitter::insertAtSide(DockComponent* component, int position)
{
    if (first_ && second_)
        return false;
    if (!first_ && !second_) {
        setContent(component);
        return true;
    }
    if (!first_) {
        first_ = second_;
        second_ = DockComponentPtr();
    }
    // Halves of the length along the axis the new pane splits, which need
    // not be the axis the single pane was held along.
    const bool splitsRows =
        position == int(DockPosition::Above) || position == int(DockPosition::Below);
    const int length = splitsRows ? geometry().vert.size : geometry().horz.size;
    size1_ = length / 2;
    size2_ = length - size1_;
    DockComponent* old = first_.get();
    switch (position) {
    case int(DockPosition::Above):
        setPanes(kRows, component, old);
        return true;
    case int(DockPosition::Left):
        setPanes(kColumns, component, old);
        return true;
    case int(DockPosition::Right):
        setPanes(kColumns, old, component);
        return true;
    case int(DockPosition::Below):
        setPanes(kRows, old, component);
        return true;
    default:
        return false;
    }
}

// ---- sizes ----------------------------------------------------------------------

void DockSplitter::updateProportion()
{
    proportion_ = splitter::proportionOf(size1_, size2_);
}

void DockSplitter::sizesFromProportion()
{
    const splitter::Sizes sizes =
        splitter::sizesFromProportion(splitLength(), sashThickness(), proportion_);
    size1_ = sizes.size1;
    size2_ = sizes.size2;
}

void DockSplitter::setSizes(int size1, int size2)
{
    applySizes(size1, size2, DockLayoutMode::Resize);
}

void DockSplitter::applySizes(int size1, int size2, DockLayoutMode mode)
{
    size1_ = size1;
    size2_ = size2;
    updateProportion();
    sizesFromProportion();
    showSizes(mode);
}

void DockSplitter::showSizes(DockLayoutMode mode)
{
    arrange(mode);
    if (DockComponent* area = dockArea(); area && areaServices()) {
        area->layout();
        if (wxWindow* window = areaWindow()) {
            window->Refresh(true);
            window->Update();
        }
    }
}

int DockSplitter::sashThickness() const
{
    return sash_ ? sash_->thickness() : 0;
}

void DockSplitter::clampSizes(int& size1, int& size2)
{
    const auto paneAxis = [this](const DockComponentPtr& ref) {
        splitter::PaneAxis p;
        if (DockComponent* pane = ref.get()) {
            p.present = true;
            p.visible = isShown(pane);
            p.min = splitAxisOf(*pane).min;
        }
        return p;
    };
    const splitter::Sizes sizes = splitter::clampSizes(
        {size1, size2}, splitLength(), sashThickness(), paneAxis(first_), paneAxis(second_));
    size1 = sizes.size1;
    size2 = sizes.size2;
}

void DockSplitter::setRect(double x, double y, double width, double height, DockLayoutMode mode)
{
    const DockRect now{splitter::toPixels(x), splitter::toPixels(y), splitter::toPixels(width),
                       splitter::toPixels(height)};
    const DockRect old = rect();
    if (now == old) {
        arrange(mode);
        return;
    }
    const int oldPosition = rows() ? old.y : old.x;
    const int newPosition = rows() ? now.y : now.x;
    const int oldLength = rows() ? old.height : old.width;
    const int newLength = rows() ? now.height : now.width;
    if ((oldPosition != newPosition || oldLength != newLength) && first_ && second_) {
        const splitter::Sizes sizes = splitter::shareLengthChange(
            {size1_, size2_}, proportion_, oldLength, newLength, sashThickness(), mode,
            oldPosition != newPosition, first_->geometry().priority, second_->geometry().priority);
        size1_ = sizes.size1;
        size2_ = sizes.size2;
        updateProportion();
    }
    DockSizer::setRect(x, y, width, height, mode);
}

void DockSplitter::arrange(DockLayoutMode mode)
{
    const DockLayoutPass pass;
    if (!first_ && second_) {
        first_ = second_;
        second_ = DockComponentPtr();
    }
    if (!second_ && sash_)
        destroySash();
    const DockRect r = rect();
    if ((!first_ && !second_) || r.width == 0 || r.height == 0)
        return;
    DockComponent* one = first_.get();
    DockComponent* two = second_.get();
    const bool oneShown = isShown(one);
    const bool twoShown = isShown(two);
    if (oneShown && twoShown)
        clampSizes(size1_, size2_);
    // Placing a pane and then laying it out arranges a pane splitter twice
    // in one pass; a chain of nested splitters would double its work at
    // every level. Once per pass is enough while nothing here changed.
    const Arranged now{pass.id(), r,        mode,   orientation_, one,         two,
                       oneShown,  twoShown, size1_, size2_,       sash_.get(), sashThickness()};
    if (now == arranged_)
        return;
    arranged_ = now;
    if (!oneShown) {
        if (twoShown)
            two->setRect(r.x, r.y, r.width, r.height, mode);
        showSash(false);
    } else if (!twoShown) {
        one->setRect(r.x, r.y, r.width, r.height, mode);
        showSash(false);
    } else {
        const int sash = sashThickness();
        if (rows()) {
            one->setRect(r.x, r.y, r.width, size1_, mode);
            if (sash_)
                sash_->place(r.x, saturatedSum(r.y, size1_), r.width);
            two->setRect(r.x, double(r.y) + size1_ + sash, r.width, size2_, mode);
        } else {
            one->setRect(r.x, r.y, size1_, r.height, mode);
            if (sash_)
                sash_->place(saturatedSum(r.x, size1_), r.y, r.height);
            two->setRect(double(r.x) + size1_ + sash, r.y, size2_, r.height, mode);
        }
        showSash(true);
    }
    // A pane's own layout may change the tree: work on references.
    const DockComponentPtr keepOne(first_);
    const DockComponentPtr keepTwo(second_);
    for (DockComponent* pane : {keepOne.get(), keepTwo.get()})
        if (isShown(pane))
            pane->layout();
}

void DockSplitter::updateConstraints()
{
    const DockComponentPtr one(first_);
    const DockComponentPtr two(second_);
    if (one)
        one->updateConstraints();
    if (two)
        two->updateConstraints();
    const bool oneShown = isShown(one.get());
    const bool twoShown = isShown(two.get());
    if (state() == DockState::Hidden && (oneShown || twoShown))
        setVisible(true);
    else if (state() != DockState::Hidden && !oneShown && !twoShown)
        setState(DockState::Hidden);

    ComponentGeometry& g = geometry();
    for (AxisGeometry* axis : {&g.horz, &g.vert}) {
        axis->min = 0;
        axis->max = 0;
        axis->best = 0;
    }
    g.priority = 0;
    AxisGeometry& along = splitAxis();
    AxisGeometry& across = rows() ? g.horz : g.vert;

    if (oneShown) {
        const ComponentGeometry& p = one->geometry();
        g.priority = std::max(g.priority, p.priority);
        g.horz.min = saturatedSum(g.horz.min, p.horz.min);
        g.horz.best = saturatedSum(g.horz.best, p.horz.best);
        g.vert.min = saturatedSum(g.vert.min, p.vert.min);
        g.vert.best = saturatedSum(g.vert.best, p.vert.best);
    }
    for (AxisGeometry* axis : {&g.horz, &g.vert}) {
        axis->min = std::max(axis->min, 0);
        axis->best = std::max(axis->best, 0);
    }
    const bool sashShown = sash_ && sash_->isShown();
    if (sashShown)
        along.min = saturatedSum(along.min, sashThickness());
    if (twoShown) {
        const ComponentGeometry& p = two->geometry();
        g.priority = std::max(g.priority, p.priority);
        const AxisGeometry& paneAlong = splitAxisOf(*two);
        const AxisGeometry& paneAcross = rows() ? p.horz : p.vert;
        if (paneAlong.min > -1)
            along.min = saturatedSum(along.min, paneAlong.min);
        if (paneAlong.best > -1)
            along.best = saturatedSum(along.best, paneAlong.best);
        if (paneAcross.min > -1)
            across.min = std::max(across.min, paneAcross.min);
        if (paneAcross.best > -1)
            across.best = std::max(across.best, paneAcross.best);
    }
    // The maximum over the panes that are shown: their lengths add up along
    // the split axis, and the larger one bounds the splitter across it.
    for (DockComponent* pane : {oneShown ? one.get() : nullptr, twoShown ? two.get() : nullptr}) {
        if (!pane)
            continue;
        along.max = addMaximum(along.max, splitAxisOf(*pane).max);
        const AxisGeometry& paneAcross = rows() ? pane->geometry().horz : pane->geometry().vert;
        across.max = largerMaximum(across.max, paneAcross.max);
    }
    if (sashShown && along.max > -1)
        along.max = addMaximum(along.max, sashThickness());
}

// ---- the sash -----------------------------------------------------------------

wxWindow* DockSplitter::areaWindow() const
{
    IDockAreaHost* host = areaServices();
    return host ? host->areaWindow() : nullptr;
}

void DockSplitter::makeSash()
{
    IDockAreaHost* host = areaServices();
    if (!host || !host->dockHooks().createSplitterSash)
        return;
    const DockSplitterSashFactory& factory = host->dockHooks().createSplitterSash;
    sash_ = factory(areaWindow(), *this, kSashThickness, rows() ? wxHORIZONTAL : wxVERTICAL);
    if (sash_ && first_ && second_)
        updateFlags();
}

void DockSplitter::destroySash()
{
    // The handle goes first, so that nothing reaches a sash being destroyed.
    std::unique_ptr<DockSplitterSash> sash = std::move(sash_);
}

void DockSplitter::showSash(bool on)
{
    if (sash_)
        sash_->show(on);
}

int DockSplitter::constrainedCoordinate(const wxPoint& screen)
{
    wxPoint point = screen;
    if (wxWindow* window = areaWindow())
        point = window->ScreenToClient(screen);
    const auto minOf = [this](const DockComponentPtr& ref) {
        DockComponent* pane = ref.get();
        return pane ? splitAxisOf(*pane).min : 0;
    };
    const AxisGeometry& axis = splitAxis();
    return splitter::constrainSash(rows() ? point.y : point.x, axis.position, axis.size,
                                   sashThickness(), minOf(first_), minOf(second_));
}

wxPoint DockSplitter::constrainSash(const wxPoint& corner)
{
    wxWindow* window = areaWindow();
    wxPoint point = window ? window->ScreenToClient(corner) : corner;
    (rows() ? point.y : point.x) = constrainedCoordinate(corner);
    return window ? window->ClientToScreen(point) : point;
}

void DockSplitter::sashMoved(const wxPoint& corner)
{
    const int c = constrainedCoordinate(corner);
    const AxisGeometry& axis = splitAxis();
    const std::int64_t size1 = std::int64_t{c} - axis.position;
    setSizes(saturatedSum(size1, 0),
             saturatedSum(std::int64_t{axis.size} - sashThickness(), -size1));
}

void DockSplitter::updateFlags()
{
    if (sash_) {
        if (IDockAreaHost* host = areaServices())
            sash_->enable(host->allowResize());
    }
    const DockComponentPtr one(first_);
    const DockComponentPtr two(second_);
    if (one)
        one->updateFlags();
    if (two)
        two->updateFlags();
}

void DockSplitter::onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea)
{
    if (newArea && sash_) {
        IDockAreaHost* host = newArea->areaHost();
        sash_->reparent(host ? host->areaWindow() : nullptr);
    }
    const DockComponentPtr one(first_);
    const DockComponentPtr two(second_);
    if (one)
        one->setDockArea(newArea);
    if (two)
        two->setDockArea(newArea);
    if (!oldArea && newArea)
        setPanes(orientation_, first_.get(), second_.get());
    updateFlags();
}

void DockSplitter::onStateChanged(DockState newState, DockState)
{
    showSash(newState != DockState::Hidden && newState != DockState::AutoHide);
}

void DockSplitter::onVisibilityChanged(bool visible)
{
    const DockComponentPtr one(first_);
    const DockComponentPtr two(second_);
    for (DockComponent* pane : {two.get(), one.get()})
        if (isShown(pane))
            pane->setVisible(visible);
    showSash(visible);
}

// ---- the rest of the tree's questions ---------------------------------------------

void DockSplitter::notifyArea(wxEvent& event)
{
    const DockComponentPtr one(first_);
    const DockComponentPtr two(second_);
    if (one)
        one->notifyArea(event);
    if (two)
        two->notifyArea(event);
}

void DockSplitter::gatherTabs(DockTabList& list)
{
    const DockComponentPtr one(first_);
    const DockComponentPtr two(second_);
    if (two)
        two->gatherTabs(list);
    if (one)
        one->gatherTabs(list);
}

DockComponent* DockSplitter::hitTest(int x, int y, DockComponent* exclude)
{
    if (this == exclude || !contains(x, y))
        return nullptr;
    for (DockComponent* pane : {first_.get(), second_.get()})
        if (isShown(pane))
            if (DockComponent* found = pane->hitTest(x, y, exclude))
                return found;
    return nullptr;
}

String DockSplitter::title()
{
    return sizerTitle().empty() ? korr::translate(String("Splitter")) : sizerTitle();
}

String DockSplitter::icon()
{
    return String(orientation_ == kColumns ? "split-cols.png" : "split-rows.png");
}

// ---- archive ------------------------------------------------------------------------

void DockSplitter::serialize(korr::Archive& archive)
{
    DockSizer::serialize(archive);
    const bool loading = archive.loading();
    // The panes are the splitter's own fields: a sizer child list in a
    // layout has no place here.
    if (loading)
        childList().clear();

    int orientation = orientation_;
    if (archive.binary()) {
        std::int32_t number = orientation;
        transferDockAttribute(archive, L"split", number);
        orientation = number >= 0 && number <= kColumns ? number : 0;
    } else {
        String name = splitName(orientation);
        if (transferDockAttribute(archive, L"split", name) && loading)
            orientation = splitFromName(name);
    }
    double proportion = proportion_;
    std::int32_t size1 = size1_;
    std::int32_t size2 = size2_;
    transferDockAttribute(archive, L"proportion", proportion);
    transferDockAttribute(archive, L"size1", size1);
    transferDockAttribute(archive, L"size2", size2);

    ComponentKindRegistry& kinds = componentKinds();
    if (!loading) {
        if (archiveKeepsNames(archive)) {
            for (DockComponentPtr pane : {first_, second_})
                if (pane)
                    kinds.serializeOptionalComponent(archive, pane, dockArea(), this);
        } else {
            DockComponentPtr one = first_;
            DockComponentPtr two = second_;
            kinds.serializeOptionalComponent(archive, one, dockArea(), this);
            kinds.serializeOptionalComponent(archive, two, dockArea(), this);
        }
        return;
    }

    DockComponentPtr panes[2];
    if (archiveKeepsNames(archive)) {
        int read = 0;
        for (korr::ArchiveElementIterator it(L"component", archive); it.next();) {
            // A third pane has no place: it is left unread.
            if (read == 2)
                continue;
            DockComponentPtr pane;
            if (kinds.serializeComponent(archive, pane, dockArea(), this) && pane)
                panes[read++] = pane;
        }
    } else {
        kinds.serializeOptionalComponent(archive, panes[0], dockArea(), this);
        kinds.serializeOptionalComponent(archive, panes[1], dockArea(), this);
    }
    orientation_ = orientation;
    size1_ = size1;
    size2_ = size2;
    proportion_ = splitter::checkedProportion(proportion, size1, size2);
    for (const DockComponentPtr& pane : panes)
        if (pane && pane->state() != DockState::Docked)
            pane->setVisible(false);
    struct Restoring
    {
        bool& flag;
        explicit Restoring(bool& on) : flag(on) { flag = true; }
        ~Restoring() { flag = false; }
    } restoring(restoring_);
    setPanes(orientation, panes[0].get(), panes[1].get());
}

} // namespace txcore
