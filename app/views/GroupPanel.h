#pragma once
// GroupPanel ("GroupPanel"): a view whose content is a nested work page, a
// group of views with its own caption and border inside the dock area of an
// outer work page. The outer page puts windows into it (addWindow); the
// user can ungroup it again, which puts its windows back into the outer
// page at the places where they were shown, selected, and closes the group.
//
// The inner page comes from the page factory of the view services the panel
// finds among its parent windows (ViewServices.h; none: a plain placed page
// without services) and keeps those services. It fills the panel, shows
// neither borders nor title bars on its windows and does not stretch them
// with the group. Every change of the inner page is announced as a layout
// change of the nearest work page among the panel's parents, so that the
// outer page's layout model follows.
//
// Archive form: the view's own, then "panel" holding the inner page's
// layout (a layout without it leaves the inner page empty). The group
// counts one level towards the layout's nesting limit.
//
// Its context menu: the inner page's items, a separator, "Ungroup", a
// separator and the inner page's items again. Main thread only.
#include "app/views/AppViewPanel.h"

namespace txcore {

class DockComponent;
class IWorkPage;

class GroupPanel : public AppViewPanel
{
public:
    explicit GroupPanel(wxWindow* parent);
    ~GroupPanel() override;

    bool Show(bool show = true) override;

    void serialize(korr::Archive& archive) override;
    // Both channel listings go on to the views of the nested page.
    void collectReferencedObjects(ViewObjectList& list) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour& colour) override;
    void paste() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    void setToolTip(const korr::String& text) override;

    void setShowBorders(bool on);
    void setShowTitles(bool on);
    // A docked window goes into the inner page at the rectangle; false for
    // any other component.
    bool addWindow(DockComponent* component, int x, int y, int width, int height);
    // The top-level components of the inner page's area.
    int windowCount();
    void ungroup();

    IWorkPage* innerPage() const { return page_; }

private:
    void onInnerPageModified();

    IWorkPage* page_ = nullptr;
};

} // namespace txcore
