#pragma once
// DockSizer: the base of the containers of the component tree (box sizers,
// the splitter). It owns its children in layout order through strong
// references, has a title ("Sizer" when none is set) and, while it is the
// selected component of the layout editor, an outline window made by the
// outline hook of its area (none: no outline).
//
// Its style sheet falls back on a sheet of its own that holds the default
// "layout_spacing" of "5dp" and the constraints a box sizer publishes.
//
// insertChild refuses the sizer itself and its ancestors (false, nothing
// changes); a child that is already here only moves. Containers announce a
// layout change after insertChild, replaceChild and setTitle when in an area.
//
// Subclasses place the children in arrange (mode), which setRect and layout
// call, and compute their constraints in updateConstraints.
//
// Main thread only.
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockHooks.h"

namespace txcore {

class DockSizer : public DockComponent
{
public:
    DockSizer();
    // Destroys the outline window and releases the children.
    ~DockSizer() override;

    void collectChildren(DockComponentRawList& list) override;
    DockComponentRefs takeChildren() override;
    int childCount() override { return static_cast<int>(children_.size()); }
    DockComponent* childAt(int index) override;
    // serializeBase, "title", then the children in "components".
    void serialize(korr::Archive& archive) override;
    void notifyArea(wxEvent& event) override;
    void layout() override;
    void setRect(double x, double y, double width, double height, DockLayoutMode mode) override;
    void onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea) override;
    void updateFlags() override;
    void setContent(DockComponent*) override {}
    // Every slot holding oldChild gets newChild, which then names this sizer
    // as its parent and shares its area; a newChild that setParent refuses
    // (the sizer or an ancestor) throws before anything changes. A null
    // newChild removes the slots.
    void replaceChild(DockComponent* oldChild, DockComponent* newChild) override;
    bool queryDrop(int, const korr::gui::wx::DragInfo*, DockRect*) override { return false; }
    bool drop(IDragDockSource* source, int position) override;
    bool insertChild(DockComponent* child, int index) override;
    bool canInsert(DockComponent* child, int index) override;
    void dispose() override;
    void gatherTabs(DockTabList& list) override;
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    korr::String title() override;
    void onVisibilityChanged(bool visible) override;
    void select() override;
    bool setTitle(const korr::String& text) override;
    DockComponent* findByWindow(wxWindow* window) override;
    int indexOf(DockComponent* child) override;
    void setShowTitleBar(bool on) override;
    void setShowBorder(bool on) override;
    bool showTitleBar() override;
    bool showBorder() override;
    // "Appearance" (the title), then "Layout".
    void defineProperties(korr::PropertyModel& model) override;
    void onDeselected() override;

    // Places the children inside the sizer's rectangle; mode goes on to each
    // child's setRect.
    virtual void arrange(DockLayoutMode mode) = 0;

    const DockComponentRefs& children() const { return children_; }
    const korr::String& sizerTitle() const { return sizerTitle_; }
    korr::gui::wx::StyleSheet& fallbackSheet() { return fallbackSheet_; }
    IDockSizerOutline* outline() const { return outline_.get(); }

protected:
    DockComponentRefs& childList() { return children_; }

private:
    // Deselection lets the outline go later; the sizer's end destroys it now.
    void dropOutline(bool now = false);

    DockComponentRefs children_;
    korr::String sizerTitle_;
    korr::GuardedPtr<IDockSizerOutline> outline_;
    korr::gui::wx::StyleSheet fallbackSheet_;
};

} // namespace txcore
