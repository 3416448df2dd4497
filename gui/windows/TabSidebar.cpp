#include "gui/windows/TabSidebar.h"

#include "gui/grids/ModelGridCellRenderer.h"
#include "gui/grids/ModelGridTable.h"
#include "gui/windows/TabSidebarItemRenderer.h"

#include <wx/grid.h>
#include <wx/sizer.h>

#include <algorithm>

namespace korr::gui::wx {

TabSidebar::TabSidebar(wxWindow* parent, TabSidebarItemModel* model)
    : Panel(parent, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    grid_ =
        new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE);
    table_ = new ModelGridTable();
    grid_->SetTable(table_, true, wxGrid::wxGridSelectRows);
    grid_->HideRowLabels();
    grid_->HideColLabels();
    grid_->EnableGridLines(false);
    grid_->EnableEditing(false);
    grid_->EnableDragRowSize(false);
    grid_->EnableDragColSize(false);
    grid_->SetCellHighlightPenWidth(0);
    grid_->SetCellHighlightROPenWidth(0);
    grid_->SetDefaultRowSize(rowHeight(), true);
    grid_->Bind(wxEVT_GRID_SELECT_CELL, &TabSidebar::onCellChosen, this);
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
    table_->setModel(model);
    if (model) {
        grid_->SetDefaultRenderer(new ModelGridCellRenderer(model->createRenderer()));
        modelConnection_ = model->changed.connect(this, [this] { updateLayout(); });
    }
    updateLayout();
}

void TabSidebar::updateLayout()
{
    const int height = rowHeight();
    grid_->SetDefaultRowSize(height, true);
    int width = GetTextExtent("Tab Sidebar Item").x;
    if (TabSidebarItemModel* model = model_.get())
        for (int row = 0; row < model->count(); ++row)
            width = std::max(width, GetTextExtent(model->at(row).info.caption).x);
    width += height * 3 / 2;
    SetMinSize(wxSize(width + 1, -1));
    if (grid_->GetNumberCols() > 0)
        grid_->SetColSize(0, std::max(GetClientSize().x, width));
    if (TabSidebarItemModel* model = model_.get()) {
        const int row = model->indexOf(current_);
        if (row >= 0 && !grid_->IsInSelection(row, 0))
            grid_->SelectRow(row);
    }
    grid_->Refresh();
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
    if (grid_->GetGridCursorRow() != row)
        grid_->SetGridCursor(row, 0);
    grid_->SelectRow(row);
    return true;
}

TabPage TabSidebar::currentPage() const
{
    return indexOf(current_) >= 0 ? current_ : TabPage();
}

void TabSidebar::onCellChosen(wxGridEvent& event)
{
    TabSidebarItemModel* model = model_.get();
    const int row = event.GetRow();
    if (!model || !model->isValidRow(row)) {
        event.Skip();
        return;
    }
    TabSidebarItem& item = model->at(row);
    if (!item.enabled) {
        event.Veto();
        return;
    }
    event.Skip();
    if (item.page == current_)
        return;
    current_ = item.page;
    itemActivated(&item);
}

void TabSidebar::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (grid_->GetNumberCols() > 0)
        grid_->SetColSize(0, std::max(1, GetClientSize().x));
}

} // namespace korr::gui::wx
