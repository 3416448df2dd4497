#include "gui/windows/TabSidebar.h"

#include "gui/grids/ModelGrid.h"
#include "gui/windows/TabSidebarItemRenderer.h"

#include <wx/sizer.h>

#include <algorithm>

namespace korr::gui::wx {

TabSidebar::TabSidebar(wxWindow* parent, TabSidebarItemModel* model)
    : Panel(parent, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    grid_ = new ModelGrid(this, wxWANTS_CHARS | wxBORDER_NONE);
    grid_->setCellSpacing(0);
    grid_->setStretchLastColumn();
    grid_->setUniformRowHeight(static_cast<float>(rowHeight()));
    grid_->selectionChanged.connect(
        this, [this](const ModelSelection& selection) { onRowChosen(selection); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_SIZE, &TabSidebar::onSize, this);
    setModel(model);
}

TabSidebar::~TabSidebar()
{
    modelConnection_.disconnect();
}

int TabSidebar::rowHeight() const
{
    return TabSidebarItemRenderer::rowHeight(*this);
}

void TabSidebar::setModel(TabSidebarItemModel* model)
{
    modelConnection_.disconnect();
    model_ = model;
    if (model)
        grid_->setCellRenderer(model->createRenderer());
    grid_->setModel(model);
    if (model)
        modelConnection_ = model->changed.connect(this, [this] { updateLayout(); });
    updateLayout();
}

void TabSidebar::updateLayout()
{
    const int height = rowHeight();
    grid_->setUniformRowHeight(static_cast<float>(height));
    int width = GetTextExtent("Tab Sidebar Item").x;
    if (TabSidebarItemModel* model = model_.get())
        for (int row = 0; row < model->count(); ++row)
            width = std::max(width, GetTextExtent(model->at(row).info.caption).x);
    width += height * 3 / 2;
    SetMinSize(wxSize(width + 1, -1));
    if (grid_->columnCount() > 0)
        grid_->setColWidth(0, std::max(GetClientSize().x, width));
    if (TabSidebarItemModel* model = model_.get()) {
        const int row = model->indexOf(current_);
        if (row >= 0 && grid_->currentRow() != row)
            grid_->selectRow(row);
    }
    grid_->refresh();
}

int TabSidebar::indexOf(const TabPage& page) const
{
    TabSidebarItemModel* model = model_.get();
    return model ? model->indexOf(page) : -1;
}

bool TabSidebar::selectPage(const TabPage& page)
{
    const int row = indexOf(page);
    if (row < 0)
        return false;
    current_ = page;
    if (grid_->currentRow() != row)
        grid_->selectRow(row);
    return true;
}

TabPage TabSidebar::currentPage() const
{
    return indexOf(current_) >= 0 ? current_ : TabPage();
}

void TabSidebar::onRowChosen(const ModelSelection& selection)
{
    TabSidebarItemModel* model = model_.get();
    const int row = selection.current().isValid() ? selection.current().row() : -1;
    if (!model || !model->isValidRow(row))
        return;
    TabSidebarItem& item = model->at(row);
    if (!item.enabled) {
        // A disabled row is never current: the current page's row stays.
        grid_->selectRow(model->indexOf(current_));
        return;
    }
    if (item.page == current_)
        return;
    current_ = item.page;
    itemActivated(&item);
}

void TabSidebar::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (grid_->columnCount() > 0)
        grid_->setColWidth(0, std::max(1, GetClientSize().x));
}

} // namespace korr::gui::wx
