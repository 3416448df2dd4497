#include "app/docking/model/DockSizer.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/IDockAreaHost.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

#include <algorithm>

namespace txcore {

using korr::String;

DockSizer::DockSizer()
{
    fallbackSheet_.set("layout_spacing", "5dp");
    styleSheet().setParent(&fallbackSheet_);
}

DockSizer::~DockSizer()
{
    dropOutline(true);
    // A child that outlives the sizer must not find it as its parent while
    // the rest of the sizer is destroyed (its operations are gone by then).
    const DockComponentRefs children = std::move(children_);
    children_.clear();
    for (const DockComponentPtr& child : children)
        if (child && child->parent() == this)
            child->setParent(nullptr);
}

void DockSizer::dropOutline(bool now)
{
    if (IDockSizerOutline* outline = outline_.get()) {
        outline_.reset();
        if (now)
            outline->destroyNow();
        else
            outline->destroy();
    }
}

void DockSizer::collectChildren(DockComponentRawList& list)
{
    for (const DockComponentPtr& child : children_)
        list.push_back(child.get());
}

DockComponentRefs DockSizer::takeChildren()
{
    DockComponentRefs taken = std::move(children_);
    children_.clear();
    return taken;
}

DockComponent* DockSizer::childAt(int index)
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[std::size_t(index)].get();
}

void DockSizer::serialize(korr::Archive& archive)
{
    serializeBase(archive);
    transferDockAttribute(archive, L"title", sizerTitle_);
    DockArchiveElement components(L"components", archive);
    if (components)
        componentKinds().serializeComponentList(archive, children_, dockArea(), this);
}

void DockSizer::notifyArea(wxEvent& event)
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->notifyArea(event);
}

void DockSizer::layout()
{
    if (!areaServices())
        return;
    arrange(DockLayoutMode::Layout);
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->layout();
}

void DockSizer::setRect(double x, double y, double width, double height, DockLayoutMode mode)
{
    DockComponent::setRect(x, y, width, height, mode);
    IDockSizerOutline* outline = outline_.get();
    if (outline) {
        const DockRect r = rect();
        outline->moveTo(r.x, r.y, r.width, r.height);
    }
    arrange(mode);
    if ((outline = outline_.get()))
        outline->raise();
}

void DockSizer::onDockAreaChanged(DockComponent*, DockComponent* newArea)
{
    if (IDockSizerOutline* outline = outline_.get()) {
        IDockAreaHost* host = newArea ? newArea->areaHost() : nullptr;
        outline->reparent(host ? host->areaWindow() : nullptr);
    }
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->setDockArea(newArea);
    updateFlags();
}

void DockSizer::updateFlags()
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->updateFlags();
}

void DockSizer::replaceChild(DockComponent* oldChild, DockComponent* newChild)
{
    // Keeps the old child alive until its link to this sizer is cut (only a
    // child: a strong reference to a component nobody owns would delete it).
    DockComponentPtr keep;
    const bool held = oldChild && indexOf(oldChild) >= 0;
    if (held)
        keep = oldChild;
    // The new child takes the old one's place below this sizer: its links
    // follow, and setParent's refusals come before any slot changes.
    if (held && newChild && newChild != oldChild)
        newChild->setParent(this);
    bool replaced = false;
    for (DockComponentPtr& slot : children_) {
        if (oldChild && slot.get() == oldChild) {
            slot = newChild;
            replaced = true;
        }
    }
    if (replaced && newChild && newChild != oldChild)
        newChild->setDockArea(dockArea());
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](const DockComponentPtr& c) { return !c; }),
                    children_.end());
    if (replaced && oldChild && oldChild != newChild && oldChild->parent() == this &&
        indexOf(oldChild) < 0)
        oldChild->setParent(nullptr);
    if (areaServices()) {
        layout();
        notifyLayoutChanged();
    }
}

bool DockSizer::drop(IDragDockSource* source, int position)
{
    IDockAreaHost* host = areaServices();
    return host && host->dockComponents(source, this, position);
}

bool DockSizer::canInsert(DockComponent* child, int)
{
    return child && child != this && !child->isAncestorOf(this);
}

bool DockSizer::insertChild(DockComponent* child, int index)
{
    if (!canInsert(child, index))
        return false;
    const DockComponentPtr keep(child);
    const int count = childCount();
    const bool atEnd = index < 0 || index >= count;
    const auto existing =
        std::find_if(children_.begin(), children_.end(),
                     [child](const DockComponentPtr& c) { return c.get() == child; });
    if (existing == children_.end()) {
        child->detach();
        const std::size_t at = atEnd ? children_.size() : std::size_t(index);
        children_.insert(children_.begin() + std::ptrdiff_t(std::min(at, children_.size())), keep);
        child->setParent(this);
        child->setDockArea(dockArea());
        child->setVisible(isVisible());
    } else {
        // Moves the entry just before the child at the insertion point.
        DockComponent* before = atEnd ? nullptr : children_[std::size_t(index)].get();
        if (before != child) {
            children_.erase(existing);
            auto at = children_.end();
            if (before)
                at =
                    std::find_if(children_.begin(), children_.end(),
                                 [before](const DockComponentPtr& c) { return c.get() == before; });
            children_.insert(at, keep);
        }
    }
    if (areaServices()) {
        layout();
        notifyLayoutChanged();
    }
    return true;
}

void DockSizer::dispose()
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->dispose();
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](const DockComponentPtr& c) { return !c; }),
                    children_.end());
}

void DockSizer::gatherTabs(DockTabList& list)
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->gatherTabs(list);
}

DockComponent* DockSizer::hitTest(int x, int y, DockComponent* exclude)
{
    if (this == exclude || !contains(x, y))
        return nullptr;
    for (const DockComponentPtr& child : children_)
        if (child)
            if (DockComponent* found = child->hitTest(x, y, exclude))
                return found;
    return nullptr;
}

String DockSizer::title()
{
    return sizerTitle_.empty() ? korr::translate(String("Sizer")) : sizerTitle_;
}

void DockSizer::onVisibilityChanged(bool visible)
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->setVisible(visible);
}

void DockSizer::select()
{
    DockComponent::select();
    IDockAreaHost* host = areaServices();
    if (outline_.get() || !host || !host->dockHooks().createSizerOutline)
        return;
    outline_ = host->dockHooks().createSizerOutline(*this);
    if (IDockSizerOutline* outline = outline_.get()) {
        const DockRect r = rect();
        outline->moveTo(r.x, r.y, r.width, r.height);
        outline->show(true);
        outline->raise();
    }
}

bool DockSizer::setTitle(const String& text)
{
    if (text == sizerTitle_)
        return false;
    sizerTitle_ = text;
    notifyLayoutChanged();
    return true;
}

DockComponent* DockSizer::findByWindow(wxWindow* window)
{
    if (IDockSizerOutline* outline = outline_.get();
        outline && window && outline->window() == window)
        return this;
    return DockComponent::findByWindow(window);
}

int DockSizer::indexOf(DockComponent* child)
{
    if (!child)
        return -1;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

void DockSizer::setShowTitleBar(bool on)
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->setShowTitleBar(on);
}

void DockSizer::setShowBorder(bool on)
{
    for (DockComponentRefs copy = children_; const DockComponentPtr& child : copy)
        if (child)
            child->setShowBorder(on);
}

bool DockSizer::showTitleBar()
{
    return std::any_of(children_.begin(), children_.end(),
                       [](const DockComponentPtr& c) { return c && c->showTitleBar(); });
}

bool DockSizer::showBorder()
{
    return std::any_of(children_.begin(), children_.end(),
                       [](const DockComponentPtr& c) { return c && c->showBorder(); });
}

void DockSizer::defineProperties(korr::PropertyModel& model)
{
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), korr::translate(String("Appearance")));
    korr::GuardedPtr<DockSizer> self(this);
    auto property = korr::makeProperty(
        korr::StringPropertyPolicy(),
        korr::describeProperty(String("title"), korr::translate(String("Title")),
                               korr::translate(String("Name of the sizer"))),
        [self] { return self.get() ? self.get()->title() : String(); },
        [self](const String& text) {
            if (DockSizer* sizer = self.get())
                sizer->setTitle(text);
        });
    model.addProperty(property.get(), appearance);
    DockComponent::defineProperties(model);
}

void DockSizer::onDeselected()
{
    dropOutline();
}

} // namespace txcore
