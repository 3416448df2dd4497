#pragma once
// korr::gui::wx::TabSidebar: the vertical alternative to the tab bar, a list
// of pages shown as rows (icon and caption, TabSidebarItemRenderer) in a grid
// without labels or lines. Choosing an enabled row emits itemActivated;
// selectPage marks a page's row. The strip is as wide as its widest caption
// plus the icon square. There is no slide-out, lock or drag yet.
//
// The model is not owned (TabSidebarWidget owns one); the sidebar follows its
// changes and shows nothing once it is gone. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/TabSidebarItemModel.h"

namespace korr::gui::wx {

class ModelGrid;

class TabSidebar : public Panel, public IDragSource, public IDragHandler
{
public:
    TabSidebar(wxWindow* parent, TabSidebarItemModel* model);
    ~TabSidebar() override;

    void setModel(TabSidebarItemModel* model);
    TabSidebarItemModel* model() const { return model_.get(); }
    ModelGrid* grid() const { return grid_; }

    int indexOf(const TabPage& page) const;
    // Marks the page's row as the current one; false for an unknown page.
    bool selectPage(const TabPage& page);
    TabPage currentPage() const;
    int rowHeight() const;
    // Recomputes the strip's width and the grid's rows.
    void updateLayout();

    // An enabled row was chosen.
    Signal<TabSidebarItem*> itemActivated;

private:
    void onRowChosen(const ModelSelection& selection);
    void onSize(wxSizeEvent& event);

    GuardedPtr<TabSidebarItemModel> model_;
    ModelGrid* grid_ = nullptr;
    TabPage current_;
    SignalConnectionTemporary modelConnection_;
};

} // namespace korr::gui::wx
