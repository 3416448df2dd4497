#include "gui/windows/FileAddressBarDropWindow.h"

#include "core/models/model/Model.h"
#include "core/models/model/ModelSelection.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"

#include <algorithm>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

FileAddressBarDropWindow::FileAddressBarDropWindow(wxWindow* parent)
    : TransientFrame(parent, wxBORDER_SIMPLE | kToolStyle)
{
    grid_ = new ModelGrid(this, wxVSCROLL | wxBORDER_THEME);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    rowHeight_ = dc.GetCharHeight() + 8;
}

void FileAddressBarDropWindow::setModel(Model* model, ui::IGridCellRenderer* renderer)
{
    grid_->setModel(model);
    if (renderer)
        grid_->setCellRenderer(renderer);
    grid_->setUniformRowHeight(static_cast<float>(rowHeight_));
}

int FileAddressBarDropWindow::preferredHeight() const
{
    const int rows = std::clamp(grid_->rowCount(), 1, kMaxVisibleRows);
    return rows * rowHeight_ + 4;
}

int FileAddressBarDropWindow::currentRow() const
{
    return current_.isValid() ? current_.row() : -1;
}

void FileAddressBarDropWindow::moveCurrent(int delta)
{
    const int rows = grid_->rowCount();
    if (rows <= 0)
        return;
    const ModelSelection& selection = grid_->selection();
    int row;
    if (!selection.isEmpty()) {
        const std::vector<int> selected = selection.sortedRows();
        row = std::clamp(selected.front() + delta, 0, rows - 1);
    } else {
        row = delta < 0 ? rows - 1 : 0;
    }
    grid_->selectRow(row);
    current_ = grid_->currentIndex();
    if (!current_.isValid())
        current_ = ModelIndex(row, 0);
    grid_->ensureCellVisible(row, 0);
}

void FileAddressBarDropWindow::accept()
{
    ModelIndex index = current_;
    if (!index.isValid() && hoveredRow_ >= 0)
        index = ModelIndex(hoveredRow_, 0);
    GuardedPtr<FileAddressBarDropWindow> self(this);
    if (index.isValid())
        activated(index);
    if (self)
        dismiss();
}

int FileAddressBarDropWindow::onFilteredMouse(wxMouseEvent& event)
{
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        return -1;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL)
        return -1;
    const wxPoint screen = window->ClientToScreen(event.GetPosition());
    if (!GetScreenRect().Contains(screen))
        return -1;
    ModelIndex index;
    const wxPoint client = grid_->viewport()->ScreenToClient(screen);
    if (grid_->cellAtClientPoint(index, client.x, client.y) && index.row() != hoveredRow_) {
        hoveredRow_ = index.row();
        grid_->selectRow(hoveredRow_);
        current_ = ModelIndex(hoveredRow_, 0);
    }
    if (type == wxEVT_LEFT_UP && hoveredRow_ >= 0) {
        current_ = ModelIndex(hoveredRow_, 0);
        accept();
    }
    return 1;
}

int FileAddressBarDropWindow::onFilteredKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_TAB) {
        dismiss();
        return -1;
    }
    if (!IsShown())
        return 1;
    switch (key) {
    case WXK_UP:
        moveCurrent(-1);
        break;
    case WXK_DOWN:
        moveCurrent(1);
        break;
    case WXK_PAGEUP:
        moveCurrent(-kPageRows);
        break;
    case WXK_PAGEDOWN:
        moveCurrent(kPageRows);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        accept();
        break;
    case WXK_ESCAPE:
    case WXK_CANCEL:
        dismiss();
        break;
    default:
        break;
    }
    return 1;
}

} // namespace korr::gui::wx
