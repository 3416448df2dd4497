/*
 * Makes a model grid work as a combo's drop-down. When the list opens, GetAdjustedSize measures
 * the columns and derives the popup's size from them. Pointer moves go to selectAt, which selects
 * the cell and remembers it in hover_; releasing the button goes to commit, which closes the list,
 * selects hover_ and emits chosen. Text passes both ways through SetStringValue and
 * GetStringValue. Searching, hover_ and commit use the root model's indexes, whereas cell texts
 * and hit tests use those of the grid's own model.
 */
#include "gui/controls/ModelGridComboPopup.h"

#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelSelection.h"
#include "gui/controls/ComboSearch.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/axes/GridAxisAutoVariable.h"
#include "gui/widgets/ScreenMetrics.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// Rows measured when fitting the columns: what the user sees first, without
// walking a long model each time the popup opens.
constexpr int kMeasuredRows = 1000;

} // namespace

void ModelGridComboPopupBase::Init()
{
    value_ = ModelIndex();
    hover_ = ModelIndex();
}

bool ModelGridComboPopupBase::Create(wxWindow* parent)
{
    // The control already exists as a child of the combo, so it is moved into the popup window
    // instead of being created, and shown because its constructor hid it.
    control_->Reparent(parent);
    control_->Show();
    return true;
}

void ModelGridComboPopupBase::SetStringValue(const wxString& text)
{
    // Keeps the selected item when several share a text: if rows 2 and 5 both read "A" and row 5
    // is selected, setting "A" stays on row 5 instead of jumping to row 2.
    if (!grid_ || String(text).lower() == String(GetStringValue()).lower())
        return;
    Model* model = grid_->model();
    Model* root = model ? model->rootModel() : nullptr;
    if (!root)
        return;
    const ModelIndex found = root->findText(String(text), DisplayRole, false);
    // The index belongs to the root model, hence setRootSelection. A text that is not found leaves
    // the selection alone.
    if (found.isValid())
        grid_->setRootSelection(ModelSelection(found));
}

wxString ModelGridComboPopupBase::GetStringValue() const
{
    if (!grid_)
        return wxString();
    const ModelSelection& selection = grid_->selection();
    if (selection.isEmpty())
        return wxString();
    const ModelIndex first = selection.first();
    return grid_->cellText(first.row(),
                           first.column() >= 0 ? first.column() : std::max(displayColumn_, 0));
}

void ModelGridComboPopupBase::PaintComboControl(wxDC& dc, const wxRect& rect)
{
    wxComboCtrl* combo = GetComboCtrl();
    if (paintValue_ && combo && (combo->GetWindowStyle() & kReadOnlyStyle) != 0) {
        // The background comes first, as the callback draws over it.
        combo->PrepareBackground(dc, rect, 0);
        paintValue_(dc, rect);
        return;
    }
    wxComboPopup::PaintComboControl(dc, rect);
}

int comboPopupWidth(int minWidth, int contentWidth, int chrome, int maxWidth)
{
    // With a minimum of 100, content 180, chrome 20 and a maximum of 150, the wanted 200 is cut to
    // 150. A maximum of 80 is not above the minimum and is ignored, which gives 200.
    const int wanted = std::max(minWidth, contentWidth + chrome);
    return maxWidth > minWidth ? std::min(wanted, maxWidth) : wanted;
}

wxSize ModelGridComboPopupBase::GetAdjustedSize(int minWidth, int prefHeight, int maxHeight)
{
    // Measured first, because it lays the grid out again before its best size is read.
    const int content = fitColumnsToContent();
    const wxSize best = grid_ ? grid_->GetBestSize() : wxSize(0, 0);
    // 16 pixels at 100 percent, 24 at 150.
    const int gridHeight = best.y + 16 * dpiPercent(control_) / 100;
    // A preferred height below 16, such as -1, counts as none given and leaves maxHeight as the
    // limit.
    const int allowed = prefHeight >= 16 && prefHeight < maxHeight ? prefHeight : maxHeight;
    const int height = std::min(gridHeight, allowed);
    // The grid's frame and two pixels of the popup's, and the vertical bar
    // the grid shows when its rows are taller than the popup.
    int chrome = 2 + (grid_ ? grid_->GetWindowBorderSize().x : 0);
    // Rows 300 high in a popup of 200 with a 1 pixel border exceed 199, so the bar's width is
    // added; otherwise it would cover part of the content.
    if (grid_ && best.y > height - (grid_->GetWindowBorderSize().y))
        chrome += scrollbarWidth();
    const int display = wxDisplay::GetFromWindow(control_);
    const int maxWidth =
        wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea().width;
    return wxSize(comboPopupWidth(minWidth, content, chrome, maxWidth), height);
}

int ModelGridComboPopupBase::fitColumnsToContent()
{
    // Cleared before the early return, so no widths of an earlier model remain.
    contentWidths_.clear();
    Model* shown = grid_ ? grid_->model() : nullptr;
    if (!shown || grid_->columnCount() <= 0)
        return 0;
    wxClientDC dc(grid_);
    dc.SetFont(grid_->GetFont());
    IGridCellRenderer& renderer = grid_->cellRenderer();
    const int rows = std::min(grid_->rowCount(), kMeasuredRows);
    for (int column = 0; column < grid_->columnCount(); ++column) {
        int width = 0;
        if (grid_->hasHeaderView())
            width =
                dc.GetTextExtent(wxString(shown->columnTitle(column))).x + 2 * dc.GetCharHeight();
        for (int row = 0; row < rows; ++row) {
            GridCellRenderInfo info(grid_, &dc, grid_->cellRect(row, column), row, column,
                                    grid_->cellState(row, column));
            renderer.prepare(info);
            width = std::max(width, renderer.bestWidth(info));
        }
        // An empty column still counts as 1, so no column gets a weight of zero.
        contentWidths_.push_back(std::max(width, 1));
    }
    // The widths become the columns' weights: the popup's width is shared in
    // their proportion.
    grid_->columnAxis().setSizes(contentWidths_.data(), unsigned(contentWidths_.size()));
    grid_->relayout();
    int total = 0;
    for (const int width : contentWidths_)
        total += width;
    return total;
}

void ModelGridComboPopupBase::setGrid(ModelGrid* grid)
{
    grid_ = grid;
    if (!grid)
        return;
    grid->setStyle(grid->style() | kPopupGridStyle);
    // The combo handles the keys while the list is open, so the selection has to stay fully
    // visible in a grid without the focus.
    grid->setDimSelectionWhenUnfocused(false);
    grid->invalidateLayout();
}

void ModelGridComboPopupBase::selectAt(const wxPoint& point)
{
    if (!grid_)
        return;
    ModelIndex index;
    // Off the cells both the selection and hover_ stay, so a commit after that takes the cell
    // hovered last.
    if (!grid_->cellAtClientPoint(index, point.x, point.y) || !index.isValid())
        return;
    grid_->setSelection(ModelSelection(index));
    // Read back as a root index, the form commit hands to setRootSelection.
    const ModelSelection& root = grid_->rootSelection();
    hover_ = root.isEmpty() ? ModelIndex() : root.first();
}

void ModelGridComboPopupBase::commit()
{
    if (wxComboCtrl* combo = GetComboCtrl()) {
        // Dismiss closes the list before it returns, and the combo's HidePopup reads this flag to
        // keep the hovered item instead of restoring the one it opened on.
        committing_ = true;
        combo->Dismiss();
        committing_ = false;
    }
    if (grid_)
        grid_->setRootSelection(ModelSelection(hover_));
    value_ = hover_;
    // Emitted last, so that the combo's syncCurrent finds the list closed and the final selection
    // in place.
    chosen.emit();
}

void ModelGridComboPopupBase::scrollByWheel(int rotation, int delta)
{
    const int steps = wheelSteps(wheelRemainder(), rotation, delta);
    // ScrollLines counts downwards, so positive steps scroll up.
    if (steps != 0 && grid_)
        grid_->ScrollLines(-steps);
}

int& ModelGridComboPopupBase::wheelRemainder()
{
    // Separate from the combo's own remainder: scrolling the list does not add to the stepping of
    // a closed combo.
    static int remainder = 0;
    return remainder;
}

ModelGridComboPopup::ModelGridComboPopup(wxWindow* combo)
    : Panel(combo, wxTAB_TRAVERSAL), ModelGridComboPopupBase(this)
{
    // Keeps the panel from showing on the combo until Create moves it into the popup.
    Hide();
    auto* grid = new ModelGrid(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid->setColumnAxis(new GridAxisAutoVariable());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    SetSizer(sizer);
    setGrid(grid);

    grid->Bind(wxEVT_MOTION, &ModelGridComboPopup::onMotion, this);
    grid->Bind(wxEVT_LEFT_UP, &ModelGridComboPopup::onLeftUp, this);
    grid->Bind(wxEVT_KEY_UP, &ModelGridComboPopup::onKeyUp, this);
    // Mouse events do not travel up to the parent window, so the viewport needs its own bindings.
    if (wxWindow* viewport = grid->viewport()) {
        viewport->Bind(wxEVT_MOTION, &ModelGridComboPopup::onViewportMotion, this);
        viewport->Bind(wxEVT_LEFT_UP, &ModelGridComboPopup::onLeftUp, this);
        viewport->Bind(wxEVT_KEY_UP, &ModelGridComboPopup::onKeyUp, this);
        viewport->Bind(wxEVT_MOUSEWHEEL, &ModelGridComboPopup::onWheel, this);
    }
}

ModelGridComboPopup::~ModelGridComboPopup() = default;

bool ModelGridComboPopup::SetFont(const wxFont& font)
{
    const bool changed = Panel::SetFont(font);
    if (grid_) {
        grid_->SetFont(font);
        // The row height depends on the font, so it follows the font change.
        grid_->updateRowHeightFromRenderer();
    }
    return changed;
}

void ModelGridComboPopup::onMotion(wxMouseEvent& event)
{
    selectAt(event.GetPosition());
    event.Skip();
}

void ModelGridComboPopup::onViewportMotion(wxMouseEvent& event)
{
    wxWindow* viewport = grid_->viewport();
    // selectAt expects the grid's coordinates: if the viewport starts 20 pixels below the grid's
    // top, its y of 5 becomes 25.
    selectAt(grid_->ScreenToClient(viewport->ClientToScreen(event.GetPosition())));
    event.Skip();
}

void ModelGridComboPopup::onLeftUp(wxMouseEvent& event)
{
    // Skipped before commit, whose slots may destroy the combo and this popup with it; nothing may
    // be touched afterwards.
    event.Skip();
    commit();
}

void ModelGridComboPopup::onKeyUp(wxKeyEvent& event)
{
    event.Skip();
}

void ModelGridComboPopup::onWheel(wxMouseEvent& event)
{
    // Not skipped, so the grid does not scroll a second time for the same turn.
    scrollByWheel(event.GetWheelRotation(), event.GetWheelDelta());
}

} // namespace korr::gui::wx
