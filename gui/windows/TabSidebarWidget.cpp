#include "gui/windows/TabSidebarWidget.h"

#include "gui/windows/TabSidebar.h"
#include "gui/windows/TabSidebarItemModel.h"

namespace korr::gui::wx {

TabSidebarWidget::TabSidebarWidget(wxWindow* parent)
    : TabSidebarWidget(parent, std::make_unique<TabSidebarItemModel>())
{}

TabSidebarWidget::TabSidebarWidget(wxWindow* parent, std::unique_ptr<TabSidebarItemModel> model)
    : TabSidebarView(parent, model.get()), model_(std::move(model))
{}

TabSidebarWidget::~TabSidebarWidget()
{
    // The model goes first; the sidebar holds it through a guarded pointer.
    model_.reset();
}

} // namespace korr::gui::wx
