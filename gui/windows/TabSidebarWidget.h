#pragma once
// korr::gui::wx::TabSidebarWidget: a tab sidebar view with its own item
// model, which it destroys before the view goes. Main thread only.
#include "gui/windows/TabSidebarView.h"

#include <memory>

namespace korr::gui::wx {

class TabSidebarWidget : public TabSidebarView
{
public:
    explicit TabSidebarWidget(wxWindow* parent);
    ~TabSidebarWidget() override;

    TabSidebarItemModel& itemModel() { return *model_; }

private:
    TabSidebarWidget(wxWindow* parent, std::unique_ptr<TabSidebarItemModel> model);

    std::unique_ptr<TabSidebarItemModel> model_;
};

} // namespace korr::gui::wx
