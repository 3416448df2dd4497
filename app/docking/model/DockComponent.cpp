#include "app/docking/model/DockComponent.h"

#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockUnits.h"
#include "app/docking/model/IDockAreaHost.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/controls/StyleProperty.h"
#include "gui/graphics/StyleKeyTable.h"

#include <algorithm>
#include <cmath>

namespace txcore {

using korr::String;
using korr::gui::wx::StyleValue;

namespace {

korr::GuardedPtr<DockComponent>& selectedSlot()
{
    static korr::GuardedPtr<DockComponent> selected;
    return selected;
}

std::int32_t truncated(double value)
{
    // Truncation toward zero; values beyond the 32-bit range (and NaN) are
    // kept inside it instead of being undefined.
    if (!(value == value))
        return 0;
    value = std::trunc(value);
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

struct LayoutProperty
{
    const char* key;
    const char* label;
    const char* help;
};

const LayoutProperty kLayoutProperties[] = {
    {"best_width", "Preferred Width", "best_width: The preferred width of the item."},
    {"best_height", "Preferred Height", "best_height: The preferred height of the item."},
    {"min_width", "Min Width", "min_width: The minimum width of the item."},
    {"max_width", "Max Width", "max_width: The maximum width of the item."},
    {"min_height", "Min Height", "min_height: The minimum height of the item."},
    {"max_height", "Max Height", "max_height: The maximum height of the item."},
    {"layout_grow_x", "Grow Factor (X)",
     "layout_grow_x: Proportion of available space taken up by this item if expanding the size "
     "in a layout (like flex-grow css property)."},
    {"layout_shrink_x", "Shrink Factor (X)",
     "layout_shrink_x: Proportion of available space taken up by this item if shrinking the "
     "size in a layout (like flex-grow css property)."},
    {"layout_grow_y", "Grow Factor (Y)",
     "layout_grow_y: Proportion of available space taken up by this item if expanding the size "
     "in a layout (like flex-grow css property)."},
    {"layout_shrink_y", "Shrink Factor (Y)",
     "layout_shrink_y: Proportion of available space taken up by this item if shrinking the "
     "size in a layout (like flex-grow css property)."},
    {"layout_spacing", "Layout Spacing",
     "layout_spacing: The size of space between elements in a layout."},
    {"padding", "Padding", "padding: Inset contents of sizer."},
};

// A docking state: by name in text archives, as its number in numeric ones.
void transferState(korr::Archive& archive, const wchar_t* name, DockState& state)
{
    if (archive.binary()) {
        auto number = static_cast<std::int32_t>(state);
        transferDockAttribute(archive, name, number);
        if (archive.loading())
            state = dockStateFromInt(number);
        return;
    }
    String text = dockStateName(state);
    if (transferDockAttribute(archive, name, text) && archive.loading())
        state = dockStateFromName(text);
}

void transferAxis(korr::Archive& archive, AxisGeometry& axis)
{
    if (archive.loading()) {
        axis.frac1 = 0.0;
        axis.frac2 = 0.0;
    }
    transferDockAttribute(archive, L"position", axis.position);
    transferDockAttribute(archive, L"size", axis.size);
    transferDockAttribute(archive, L"min", axis.min);
    transferDockAttribute(archive, L"max", axis.max);
    transferDockAttribute(archive, L"autohide", axis.autohide);
    transferDockAttribute(archive, L"best", axis.best);
    transferDockAttribute(archive, L"frac1", axis.frac1);
    transferDockAttribute(archive, L"frac2", axis.frac2);
    transferDockAttribute(archive, L"priority", axis.priority);
    if (archive.loading()) {
        // Fractions rescale layouts and end up as pixel positions: a file
        // that stores inf or NaN must not reach that arithmetic.
        if (!std::isfinite(axis.frac1))
            axis.frac1 = 0.0;
        if (!std::isfinite(axis.frac2))
            axis.frac2 = 0.0;
    }
}

} // namespace

bool isStyleSet(const StyleValue* value)
{
    // A text that does not read as a length ("abc", "1e999px") keeps an
    // older number (or 0): it counts as not set rather than as that number.
    return value && value->numeric && !value->text.empty() && std::isfinite(value->number);
}

const StyleValue* findSetStyle(const korr::gui::wx::StyleSheet& sheet,
                               const korr::gui::wx::StyleKey* key)
{
    for (const korr::gui::wx::StyleSheet* s = &sheet; s; s = s->parent())
        if (const StyleValue* value = s->findLocal(key); isStyleSet(value))
            return value;
    return nullptr;
}

DockComponent::DockComponent()
{
    styleSheet_.changed.connect(this, &DockComponent::onStyleChanged);
}

DockComponent::~DockComponent()
{
    if (IDockPropertiesHost* host = propertiesHost_)
        host->forgetPropertiesOf(this);
    propertyModel_.reset();
}

DockComponentRefs DockComponent::takeChildren()
{
    DockComponentRawList raw;
    collectChildren(raw);
    DockComponentRefs refs;
    refs.reserve(raw.size());
    for (DockComponent* child : raw)
        refs.emplace_back(child);
    for (const DockComponentPtr& child : refs)
        if (child)
            child->detach();
    return refs;
}

void DockComponent::setRect(double x, double y, double width, double height, DockLayoutMode mode)
{
    AxisGeometry& h = geometry_.horz;
    AxisGeometry& v = geometry_.vert;
    h.position = truncated(x);
    v.position = truncated(y);
    h.size = truncated(width);
    v.size = truncated(height);
    if (mode != DockLayoutMode::RecordFractions)
        return;
    IDockAreaHost* host = areaServices();
    if (!host)
        return;
    const DockRect client = host->areaClientRect();
    h.frac1 = axisFraction(double(h.position), client.width, h.frac1);
    h.frac2 = axisFraction(double(h.position) + double(h.size) - 1.0, client.width, h.frac2);
    v.frac1 = axisFraction(double(v.position), client.height, v.frac1);
    v.frac2 = axisFraction(double(v.position) + double(v.size) - 1.0, client.height, v.frac2);
}

DockComponent* DockComponent::hitTest(int x, int y, DockComponent* exclude)
{
    if (this == exclude || !contains(x, y))
        return nullptr;
    return this;
}

void DockComponent::select()
{
    korr::GuardedPtr<DockComponent>& selected = selectedSlot();
    DockComponent* previous = selected.get();
    if (previous == this)
        return;
    selected = this;
    if (previous)
        previous->onDeselected();
}

DockComponent* DockComponent::selectedComponent()
{
    return selectedSlot().get();
}

bool DockComponent::activateView(wxWindow* view)
{
    for (int i = 0, n = childCount(); i < n; ++i)
        if (DockComponent* child = childAt(i); child && child->activateView(view))
            return true;
    return false;
}

bool DockComponent::activateTab(DockedWindowInfo* tab)
{
    for (int i = 0, n = childCount(); i < n; ++i)
        if (DockComponent* child = childAt(i); child && child->activateTab(tab))
            return true;
    return false;
}

DockComponent* DockComponent::findWindowByTab(DockedWindowInfo* tab)
{
    for (int i = 0, n = childCount(); i < n; ++i)
        if (DockComponent* child = childAt(i))
            if (DockComponent* found = child->findWindowByTab(tab))
                return found;
    return nullptr;
}

DockComponent* DockComponent::findByWindow(wxWindow* window)
{
    for (int i = 0, n = childCount(); i < n; ++i)
        if (DockComponent* child = childAt(i))
            if (DockComponent* found = child->findByWindow(window))
                return found;
    return nullptr;
}

void DockComponent::setParent(DockComponent* parent)
{
    if (parent == this)
        throw korr::Exception(String("Can't set parent to self"));
    if (parent && isAncestorOf(parent))
        throw korr::Exception(String("Can't set parent to a child"));
    parent_ = parent;
}

DockedWindowInfo* DockComponent::findTabByTitle(const String& title)
{
    for (int i = 0, n = childCount(); i < n; ++i)
        if (DockComponent* child = childAt(i))
            if (DockedWindowInfo* tab = child->findTabByTitle(title))
                return tab;
    return nullptr;
}

DockedWindowInfo* DockComponent::findTabById(const String& id)
{
    for (int i = 0, n = childCount(); i < n; ++i)
        if (DockComponent* child = childAt(i))
            if (DockedWindowInfo* tab = child->findTabById(id))
                return tab;
    return nullptr;
}

korr::gui::wx::StyleContext DockComponent::unitContext()
{
    if (IDockAreaHost* host = areaServices())
        return korr::gui::wx::StyleContext(host->unitDelegate(window()));
    return korr::gui::wx::StyleContext(windowlessUnitDelegate(0, 0));
}

void DockComponent::defineProperties(korr::PropertyModel& model)
{
    korr::PropertyCategory* category =
        model.findOrAddCategory(String("layout"), korr::translate(String("Layout")));
    for (const LayoutProperty& p : kLayoutProperties)
        model.addProperty(new korr::gui::wx::StyleProperty(String(p.key), &styleSheet_,
                                                           korr::translate(String(p.label)),
                                                           korr::translate(String(p.help))),
                          category);
}

void DockComponent::requestLayout()
{
    if (IDockAreaHost* host = areaServices())
        host->updateLayoutLater();
}

std::shared_ptr<korr::PropertyModel> DockComponent::propertyModel()
{
    if (!propertyModel_) {
        propertyModel_ = std::make_shared<korr::PropertyModel>();
        defineProperties(*propertyModel_);
    }
    return propertyModel_;
}

void DockComponent::setState(DockState newState)
{
    if (newState == state_)
        return;
    const DockState old = state_;
    if (old != DockState::Dragging && old != DockState::Hidden)
        unhiddenState_ = old == DockState::AutoHide ? DockState::Docked : old;
    state_ = newState;
    // A kind may leave its last owner in its reaction (a window that floats
    // off); nothing of it may be touched afterwards.
    const korr::GuardedPtr<DockComponent> self(this);
    onStateChanged(newState, old);
    if (self.get() && state_ != DockState::Dragging)
        lastState_ = state_;
}

void DockComponent::hide()
{
    const korr::GuardedPtr<DockComponent> self(this);
    setState(DockState::Hidden);
    if (self.get())
        setVisible(false);
}

void DockComponent::setVisible(bool visible)
{
    visible_ = visible;
    const korr::GuardedPtr<DockComponent> self(this);
    onVisibilityChanged(visible);
    if (self.get() && visible && state_ == DockState::Hidden)
        setState(unhiddenState_);
}

void DockComponent::setDockArea(DockComponent* area)
{
    korr::GuardedPtr<DockComponent> previous = dockArea_;
    dockArea_ = area;
    if (IDockAreaHost* host = area ? area->areaHost() : nullptr)
        propertiesHost_ = host->dockHooks().propertiesHost;
    onDockAreaChanged(previous.get(), area);
}

IDockAreaHost* DockComponent::areaServices() const
{
    DockComponent* area = dockArea_.get();
    return area ? area->areaHost() : nullptr;
}

void DockComponent::detach()
{
    if (DockComponent* p = parent_.get())
        p->removeChild(this);
}

bool DockComponent::isAncestorOf(const DockComponent* component) const
{
    // The walk is bounded by the tree's depth; setParent refuses cycles.
    for (const DockComponent* c = component ? component->parent() : nullptr; c; c = c->parent())
        if (c == this)
            return true;
    return false;
}

bool DockComponent::contains(int x, int y) const
{
    const AxisGeometry& h = geometry_.horz;
    const AxisGeometry& v = geometry_.vert;
    return std::int64_t(x) >= h.position && std::int64_t(x) < std::int64_t(h.position) + h.size &&
           std::int64_t(y) >= v.position && std::int64_t(y) < std::int64_t(v.position) + v.size;
}

DockRect DockComponent::clampSize(const DockRect& rect) const
{
    auto clampAxis = [](std::int32_t extent, const AxisGeometry& axis) {
        const std::int32_t minimum = axis.min < 3 ? 2 : axis.min;
        std::int32_t result = std::max(extent, minimum);
        if (axis.max > 2 && axis.max < result)
            result = axis.max;
        return result;
    };
    DockRect out = rect;
    out.width = clampAxis(rect.width, geometry_.horz);
    out.height = clampAxis(rect.height, geometry_.vert);
    return out;
}

void DockComponent::collectDescendants(DockComponentRawList& list)
{
    DockComponentRawList own;
    collectChildren(own);
    list.insert(list.end(), own.begin(), own.end());
    for (DockComponent* child : own)
        if (child)
            child->collectDescendants(list);
}

int DockComponent::dockSide()
{
    IDockAreaHost* host = areaServices();
    DockComponent* central = host ? host->centralComponent() : nullptr;
    if (!central)
        return 0;
    std::vector<DockComponent*> ancestors;
    for (DockComponent* c = central->parent(); c; c = c->parent())
        ancestors.push_back(c);
    DockComponent* branch = this;
    for (DockComponent* c = parent(); c; branch = c, c = c->parent()) {
        if (std::find(ancestors.begin(), ancestors.end(), c) == ancestors.end())
            continue;
        const int orientation = c->splitOrientation();
        const int index = c->indexOf(branch);
        if (orientation == 2)
            return index == 0 ? 2 : index == 1 ? 3 : 0;
        if (orientation == 1)
            return index == 0 ? 1 : index == 1 ? 4 : 0;
        return 0;
    }
    return 0;
}

DockComponent* DockComponent::findDockedWindow(wxWindow* window)
{
    DockComponent* found = findByWindow(window);
    return found ? found->asDockedWindow() : nullptr;
}

void DockComponent::setStyle(std::string_view key, std::string_view value)
{
    styleSheet_.set(key, value);
}

double DockComponent::stylePixels(const StyleValue* value)
{
    if (!isStyleSet(value))
        return 0;
    const double pixels = value->number * unitContext().unitFactor(value->unit);
    return std::isfinite(pixels) ? pixels : 0;
}

double DockComponent::layoutSpacing()
{
    const korr::gui::wx::StyleKey* key = korr::gui::wx::findStyleKey("layout_spacing");
    std::vector<DockComponent*> chain;
    for (DockComponent* c = this; c; c = c->parent()) {
        const StyleValue* own = c->styleSheet_.findLocal(key);
        if (isStyleSet(own))
            return stylePixels(own);
        chain.push_back(c);
    }
    // Nobody sets it: the fallbacks, from just below the root down to here.
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        const StyleValue* found = findSetStyle(chain[i]->styleSheet_, key);
        if (isStyleSet(found))
            return stylePixels(found);
    }
    return 0;
}

double DockComponent::padding()
{
    const korr::gui::wx::StyleKey* key = korr::gui::wx::findStyleKey("padding");
    return stylePixels(findSetStyle(styleSheet_, key));
}

void DockComponent::notifyLayoutChanged()
{
    if (IDockAreaHost* host = areaServices())
        host->announceLayoutChanged();
}

DockRect DockComponent::rect() const
{
    return DockRect{geometry_.horz.position, geometry_.vert.position, geometry_.horz.size,
                    geometry_.vert.size};
}

void DockComponent::rememberAutoHideSize()
{
    geometry_.horz.autohide = geometry_.horz.size;
    geometry_.vert.autohide = geometry_.vert.size;
}

void DockComponent::serializeGeometry(korr::Archive& archive)
{
    transferDockAttribute(archive, L"priority", geometry_.priority);
    {
        DockArchiveElement horz(L"horz", archive);
        if (horz)
            transferAxis(archive, geometry_.horz);
    }
    DockArchiveElement vert(L"vert", archive);
    if (vert)
        transferAxis(archive, geometry_.vert);
}

void DockComponent::serializeBase(korr::Archive& archive)
{
    const bool loading = archive.loading();
    const bool named = archiveKeepsNames(archive);
    if (loading) {
        state_ = DockState::Docked;
        unhiddenState_ = DockState::Docked;
        lastState_ = DockState::Docked;
    }
    {
        DockArchiveElement size(L"size", archive);
        if (size)
            serializeGeometry(archive);
    }
    DockState readState = DockState::Docked;
    if (loading || !named || state_ != DockState::Docked) {
        DockState value = loading ? DockState::Docked : state_;
        transferState(archive, L"state", value);
        readState = value;
    }
    if (loading || !named || unhiddenState_ != DockState::Docked)
        transferState(archive, L"unhidden", unhiddenState_);

    bool hasStyle = styleSheet_.size() > 0;
    if (!named)
        korr::transfer(archive, hasStyle);
    if (named ? (loading || hasStyle) : hasStyle) {
        DockArchiveElement style(L"style", archive);
        if (style)
            styleSheet_.serialize(archive);
    }

    if (loading)
        fillParent_ = false;
    if (loading || !named || fillParent_)
        transferDockAttribute(archive, L"fill_parent", fillParent_);

    if (!loading)
        return;
    // The remembered state is never "Dragging", even when a file says so.
    lastState_ = readState == DockState::Dragging ? DockState::Docked : readState;
    if (readState != DockState::Docked) {
        state_ = readState;
        onStateChanged(readState, DockState::Docked);
        if (state_ != DockState::Dragging)
            lastState_ = state_;
    }
    if (state_ == DockState::Hidden)
        setVisible(false);
}

} // namespace txcore
