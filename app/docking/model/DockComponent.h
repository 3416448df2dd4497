#pragma once
// DockComponent: one element of a docking layout (a docked window, a dock
// area, a sizer, a splitter, a document). Components form a tree: a
// container owns its children through strong references; the `parent` and
// `dockArea` links are weak and keep nothing alive. A component is deleted
// when its last strong reference goes.
//
// The virtual operations carry the defaults of a leaf; containers (DockSizer)
// override them. Operations that reach the area (layout requests, drops,
// fractions, the layout-changed announcement) do nothing without an area.
//
// setParent throws korr::Exception "Can't set parent to self" or "Can't set
// parent to a child" and changes nothing then. Every change of a style of
// the component's sheet requests a layout.
//
// The layout styles ("best_width" ... "padding") are lengths of the style
// sheet; a key the sheet does not hold, a text that does not read as a
// length, or one whose number is not finite, counts as not set.
//
// Main thread only; only the reference count is atomic.
#include "app/docking/model/DockGeometry.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/IPropertyProvider.h"
#include "gui/graphics/StyleContext.h"
#include "gui/graphics/StyleSheet.h"

#include <memory>
#include <string_view>
#include <vector>

class wxEvent;
class wxWindow;

namespace korr {
class Archive;
class PropertyModel;
} // namespace korr

namespace korr::gui::wx {
struct DragInfo;
}

namespace txcore {

class DockComponent;
class DockedWindowInfo;
class IDockAreaHost;
class IDockPropertiesHost;
class IDragDockSource;

using DockComponentPtr = korr::RefCountedGuardedPtr<DockComponent>;
using DockComponentRefs = std::vector<DockComponentPtr>;
using DockComponentRawList = std::vector<DockComponent*>;
using DockTabList = std::vector<DockedWindowInfo*>;

class DockComponent : public korr::RefCountedGuardedObject, public korr::IPropertyProvider
{
public:
    DockComponent();
    DockComponent(const DockComponent&) = delete;
    DockComponent& operator=(const DockComponent&) = delete;

    // ---- virtual operations, in slot order -----------------------------------
    // Makes the properties panel forget this component first.
    ~DockComponent() override;

    virtual void collectChildren(DockComponentRawList& list) = 0;
    // Strong references to the children, each detached from this component.
    virtual DockComponentRefs takeChildren();
    virtual int childCount() = 0;
    // Null when the index is out of range.
    virtual DockComponent* childAt(int index) = 0;
    // Every kind starts with serializeBase.
    virtual void serialize(korr::Archive& archive) = 0;
    virtual void notifyArea(wxEvent& event) = 0;
    virtual void updateConstraints() = 0;
    virtual void layout() = 0;
    // Truncates each value toward zero; RecordFractions also records the
    // edges as fractions of the area's client size (kept on an axis under 2
    // pixels).
    virtual void setRect(double x, double y, double width, double height, DockLayoutMode mode);
    virtual DockComponent* asDockedWindow() { return nullptr; }
    virtual void onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea) = 0;
    virtual void updateFlags() = 0;
    virtual void setContent(DockComponent* component) = 0;
    virtual void replaceChild(DockComponent* oldChild, DockComponent* newChild) = 0;
    virtual bool queryDrop(int position, const korr::gui::wx::DragInfo* drag, DockRect* rect) = 0;
    virtual bool drop(IDragDockSource* source, int position) = 0;
    virtual void onStateChanged(DockState /*newState*/, DockState /*oldState*/) {}
    virtual void addChild(DockComponent* child) { insertChild(child, childCount()); }
    virtual bool insertChild(DockComponent* /*child*/, int /*index*/) { return false; }
    virtual bool canInsert(DockComponent* /*child*/, int /*index*/) { return false; }
    virtual void dispose() {}
    virtual void gatherTabs(DockTabList& list) = 0;
    virtual DockComponent* hitTest(int x, int y, DockComponent* exclude);
    virtual korr::String title() { return korr::String(); }
    // The icon's resource name; empty for none.
    virtual korr::String icon() { return korr::String(); }
    virtual void onVisibilityChanged(bool visible) = 0;
    virtual void select();
    virtual bool activateView(wxWindow* view);
    virtual bool activateTab(DockedWindowInfo* tab);
    virtual bool isEmpty() { return false; }
    virtual void setTabTitle(DockedWindowInfo* /*tab*/, const korr::String& /*text*/) {}
    virtual bool setTitle(const korr::String& /*text*/) { return false; }
    virtual void setTabId(DockedWindowInfo* /*tab*/, const korr::String& /*id*/) {}
    virtual DockedWindowInfo* tabForView(wxWindow* /*view*/) { return nullptr; }
    virtual DockComponent* findWindowByTab(DockedWindowInfo* tab);
    virtual DockComponent* findByWindow(wxWindow* window);
    virtual void setParent(DockComponent* parent);
    virtual int splitOrientation() { return 0; }
    virtual int indexOf(DockComponent* /*child*/) { return -1; }
    virtual void setShowTitleBar(bool /*on*/) {}
    virtual void setShowBorder(bool /*on*/) {}
    virtual bool showTitleBar() { return false; }
    virtual bool showBorder() { return false; }
    virtual void raise() {}
    virtual wxWindow* window() { return nullptr; }
    virtual void setSelected(bool on) { selected_ = on; }
    virtual bool isSelected() { return selected_; }
    virtual DockedWindowInfo* findTabByTitle(const korr::String& title);
    virtual DockedWindowInfo* findTabById(const korr::String& id);
    virtual void setSecondMarker(bool on) { secondMarker_ = on; }
    // Lengths of this component in pixels: the area's units for the
    // component's window, or 96 DPI without an area.
    virtual korr::gui::wx::StyleContext unitContext();
    // The "Layout" category.
    virtual void defineProperties(korr::PropertyModel& model);
    // Width and height of caption, border and tab strip.
    virtual DockRect decorationSize() { return DockRect(); }
    // Asks the area for a layout on a later turn of the event loop.
    virtual void requestLayout();
    virtual void onDeselected() {}
    // The area services when this component is a dock area; null otherwise.
    virtual IDockAreaHost* areaHost() { return nullptr; }

    // ---- IPropertyProvider -----------------------------------------------------
    bool hasProperties() override { return true; }
    // Created on first call, with defineProperties run on it once.
    std::shared_ptr<korr::PropertyModel> propertyModel() override;

    // ---- non-virtual operations -----------------------------------------------
    // The common start of every kind's serialize: "size", "state", "unhidden",
    // "style" and "fill_parent".
    void serializeBase(korr::Archive& archive);
    // The "size" element's content.
    void serializeGeometry(korr::Archive& archive);

    void setState(DockState newState);
    DockState state() const { return state_; }
    DockState unhiddenState() const { return unhiddenState_; }
    DockState lastState() const { return lastState_; }
    void hide();
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Also takes the properties host of the area's hooks (when given one):
    // the destructor makes the host of the last area joined forget the
    // component.
    void setDockArea(DockComponent* area);
    DockComponent* dockArea() const { return dockArea_.get(); }
    DockComponent* parent() const { return parent_.get(); }
    // The area's services, or null without an area.
    IDockAreaHost* areaServices() const;
    // Removes this component from its parent; the parent's reference goes
    // with it, so a caller that keeps the component holds its own first.
    void detach();
    void removeChild(DockComponent* child) { replaceChild(child, nullptr); }
    // Whether this component lies on the parent chain above `component`.
    bool isAncestorOf(const DockComponent* component) const;
    bool contains(int x, int y) const;
    // Width and height raised to the minimum (at least 2) and lowered to a
    // maximum above 2.
    DockRect clampSize(const DockRect& rect) const;
    // The children, then each child's descendants in order.
    void collectDescendants(DockComponentRawList& list);
    // 0 none, 1 and 4 above and below, 2 and 3 left and right of the central
    // component.
    int dockSide();
    DockComponent* findDockedWindow(wxWindow* window);
    void setStyle(std::string_view key, std::string_view value);
    double layoutSpacing();
    double padding();
    void notifyLayoutChanged();
    DockRect rect() const;
    void rememberAutoHideSize();

    ComponentGeometry& geometry() { return geometry_; }
    const ComponentGeometry& geometry() const { return geometry_; }
    korr::gui::wx::StyleSheet& styleSheet() { return styleSheet_; }
    bool fillParent() const { return fillParent_; }
    void setFillParent(bool on) { fillParent_ = on; }
    bool secondMarker() const { return secondMarker_; }

    // The component selected in the layout editor, or null.
    static DockComponent* selectedComponent();

protected:
    // A found style length in pixels; 0 when it is not set or overflows.
    double stylePixels(const korr::gui::wx::StyleValue* value);
    // An area that is given new hooks takes their properties host itself.
    void setPropertiesHost(IDockPropertiesHost* host) { propertiesHost_ = host; }

private:
    void onStyleChanged() { requestLayout(); }

    korr::GuardedPtr<DockComponent> parent_;
    korr::GuardedPtr<DockComponent> dockArea_;
    IDockPropertiesHost* propertiesHost_ = nullptr;
    ComponentGeometry geometry_;
    DockState state_ = DockState::Docked;
    DockState unhiddenState_ = DockState::Docked;
    DockState lastState_ = DockState::Docked;
    bool selected_ = false;
    bool secondMarker_ = false;
    bool fillParent_ = false;
    bool visible_ = true;
    korr::gui::wx::StyleSheet styleSheet_;
    std::shared_ptr<korr::PropertyModel> propertyModel_;
};

// Whether a found style entry counts as set: a text that reads as a length
// or factor, with a finite number.
bool isStyleSet(const korr::gui::wx::StyleValue* value);
// The first entry for `key` that counts as set, in the sheet or along its
// parents: one that does not read leaves the key to the sheets behind it.
const korr::gui::wx::StyleValue* findSetStyle(const korr::gui::wx::StyleSheet& sheet,
                                              const korr::gui::wx::StyleKey* key);

} // namespace txcore
