/*
 * Shows a source model in a grid through an optional chain of proxies, sorter first and folder on
 * top. The switch setters, tool commands and setModel all end in setViewState, which rebuilds the
 * chain, hands its top to the grid and tells changed switches. The switches live in two fields
 * that hold even without a model, so without a tool bar a later setModel applies them.
 */
#include "gui/controls/FoldingListView.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace korr::gui::wx {

FoldingListView::FoldingListView(wxWindow* parent, long style)
    : Panel(parent, "korrpanel", style),
      sorter_(new ModelProxySort),
      folder_(new ModelProxyFold)
{
    grid_ = new TreeGrid(this, kGridStyle);
    grid_->setStretchLastColumn();
    grid_->enableAutoRowHeight();
    sorter_->setSort(0, ModelSortMode::Ascending);
    // Tool commands are menu commands (wxEVT_TOOL is wxEVT_MENU).
    Bind(wxEVT_MENU, &FoldingListView::onCommand, this);
    Bind(wxEVT_SET_FOCUS, &FoldingListView::onFocus, this);
    buildLayout();
}

FoldingListView::~FoldingListView()
{
    // The grid goes with the panel; it must not show the proxies meanwhile.
    grid_->setModel(nullptr);
}

// Handed out by reference: a caller may write it, but a view takes the new order only when
// useSharedSortOrder runs.
int& FoldingListView::sharedSortOrder()
{
    static int order = 1;
    return order;
}

void FoldingListView::buildLayout()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (toolBar_) {
        sizer->Add(toolBar_, 0, wxEXPAND | wxBOTTOM, 5);
        if (isCustomTheme()) {
            toolBar_->SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
            toolBar_->SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));
        }
    }
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Fit();
}

void FoldingListView::setModel(Model* model)
{
    sourceModel_ = model;
    shownModel_ = model;
    syncFromToolBar();
}

void FoldingListView::setFolded(bool folded)
{
    setViewState(sortOrder_, folded);
}

void FoldingListView::useSharedSortOrder()
{
    setViewState(sharedSortOrder(), folded_);
}

void FoldingListView::syncFromToolBar()
{
    int order = sortOrder_;
    bool folded = folded_;
    if (toolBar_) {
        // Asking the bar for a tool it lacks is an assertion of the GUI
        // library; such a tool counts as off.
        const auto toggled = [this](int id) {
            return toolBar_->FindById(id) && toolBar_->GetToolState(id);
        };
        // The tool knows just on and off, so a sort order of 2 set through setViewState becomes 1
        // at the next command if the tool is on.
        order = toggled(ToolSort) ? 1 : 0;
        folded = toggled(ToolFold);
    }
    setViewState(order, folded);
}

void FoldingListView::setViewState(int order, bool folded)
{
    Model* source = sourceModel_.get();
    if (!source) {
        sortOrder_ = order;
        folded_ = folded;
        return;
    }
    // Taken in terms of the source model and before the grid changes models, so it still fits
    // whichever proxies are shown next.
    const ModelSelection remembered = grid_->rootSelection();

    Model* shown = source;
    if (order != 0) {
        sorter_->setSourceModel(source);
        sorter_->setSort(0, ModelSortMode(order));
        if (folded) {
            folder_->setSourceModel(sorter_.get());
            shown = folder_.get();
        } else {
            folder_->setSourceModel(nullptr);
            shown = sorter_.get();
        }
    } else {
        if (folded) {
            // The folder leaves the sorter first, so that the sorter is never
            // a source while it has none itself.
            folder_->setSourceModel(source);
            sorter_->setSourceModel(nullptr);
            shown = folder_.get();
        } else {
            folder_->setSourceModel(nullptr);
            sorter_->setSourceModel(nullptr);
        }
    }
    shownModel_ = shown;
    grid_->setModel(shown);

    // With both switches unchanged, as a setModel may leave them, the old selection is not put
    // back and no signal goes out.
    if (order == sortOrder_ && folded == folded_)
        return;
    restoreSelection(remembered);
    // A listener may destroy the view, so alive is asked before folded_ is touched. During the
    // sort signal isFolded() still answers the old state.
    GuardedPtr<FoldingListView> alive(this);
    if (order != sortOrder_) {
        sortOrder_ = order;
        optionChanged.emit(ToolSort, order != 0);
        if (!alive)
            return;
    }
    if (folded != folded_) {
        folded_ = folded;
        optionChanged.emit(ToolFold, folded);
    }
}

const ModelSelection& FoldingListView::rootSelection()
{
    return grid_->rootSelection();
}

void FoldingListView::setSelection(const ModelSelection& selection)
{
    grid_->setSelection(selection);
}

void FoldingListView::ensureCurrentVisible()
{
    grid_->ensureCurrentVisible();
}

void FoldingListView::restoreSelection(const ModelSelection& selection)
{
    if (shownModel_) {
        grid_->scrollToRootSelection(selection);
        grid_->setRootSelection(selection);
    } else {
        grid_->clearSelection();
    }
}

// The grid follows only when the panel took the font; the answer is the panel's alone.
bool FoldingListView::SetFont(const wxFont& font)
{
    const bool changed = Panel::SetFont(font);
    if (changed && grid_)
        grid_->SetFont(font);
    return changed;
}

// Skip passes the command on, so handlers further up can still receive it.
void FoldingListView::onCommand(wxCommandEvent& event)
{
    syncFromToolBar();
    event.Skip();
}

// Passes the focus on, so that keys typed after the panel was focused reach the grid.
void FoldingListView::onFocus(wxFocusEvent&)
{
    grid_->SetFocus();
}

} // namespace korr::gui::wx
