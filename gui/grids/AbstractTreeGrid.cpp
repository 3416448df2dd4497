#include "gui/grids/AbstractTreeGrid.h"

#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxy.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellColours.h"
#include "gui/grids/GridCellLayout.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/NativeTheme.h"

#include <algorithm>
#include <array>
#include <vector>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/wupdlock.h>

namespace korr::gui::wx {

AbstractTreeGrid::AbstractTreeGrid(wxWindow* parent, long windowStyle)
    : AbstractModelGrid(parent, windowStyle), tree_(new ModelProxyTree)
{
    enableAutoRowHeight();
    updateRowHeightFromRenderer();
    applyExplorerTheme(this);
    measure();
}

AbstractTreeGrid::~AbstractTreeGrid()
{
    // An open editor goes while the models are all there to release it.
    closeEditor(CloseEditorAction::Cancel);
}

void AbstractTreeGrid::measure()
{
    indentWidth_ = scaleByDpiValue(this, kIndentWidth);
    expanderMargin_ = scaleByDpiValue(this, kExpanderMargin);
    expanderGap_ = scaleByDpiValue(this, kExpanderGap);
    expanderSize_ = treeExpanderSize(this);
}

Model* AbstractTreeGrid::viewModel() const
{
    Model* outer = outer_.get();
    return outer ? outer : tree_.get();
}

ModelIndex AbstractTreeGrid::toTree(const ModelIndex& index) const
{
    // Down the outer proxies to the tree.
    ModelIndex mapped = index;
    for (Model* m = viewModel(); m && m != tree_.get() && mapped.isValid(); m = m->sourceModel())
        mapped = m->mapToSource(mapped);
    return mapped;
}

ModelIndex AbstractTreeGrid::fromTree(const ModelIndex& treeIndex) const
{
    // Up from the tree through the outer proxies, nearest first.
    std::vector<Model*> chain;
    for (Model* m = viewModel(); m && m != tree_.get(); m = m->sourceModel())
        chain.push_back(m);
    ModelIndex mapped = treeIndex;
    for (auto it = chain.rbegin(); it != chain.rend() && mapped.isValid(); ++it)
        mapped = (*it)->mapFromSource(mapped);
    return mapped;
}

// -- binding

void AbstractTreeGrid::setModel(Model* model)
{
    if (model == tree_.get())
        return;
    tree_->setSourceModel(model);
    AbstractModelGrid::setModel(model ? viewModel() : nullptr);
    tree_->emitReset();
}

void AbstractTreeGrid::setViewModel(Model* proxy)
{
    Model* source = tree_->sourceModel();
    if (auto* outer = dynamic_cast<ModelProxy*>(proxy))
        outer->setSourceModel(tree_.get());
    outer_ = proxy;
    if (source)
        AbstractModelGrid::setModel(viewModel());
}

// -- expansion

bool AbstractTreeGrid::hasChildren(const ModelIndex& treeIndex) const
{
    Model* source = tree_->sourceModel();
    if (!source || !treeIndex.isValid())
        return false;
    return tree_->hasChildren(treeIndex);
}

bool AbstractTreeGrid::isExpanded(const ModelIndex& index)
{
    const ModelIndex treeIndex = toTree(index);
    return treeIndex.isValid() && tree_->isExpanded(treeIndex);
}

bool AbstractTreeGrid::isExpandedRoot(const ModelIndex& root)
{
    const ModelIndex treeIndex = tree_->mapFromRoot(root);
    return treeIndex.isValid() && tree_->isExpanded(treeIndex);
}

void AbstractTreeGrid::setExpandedRoot(const ModelIndex& root, bool expand)
{
    tree_->ensureVisible(root);
    setExpanded(tree_->mapFromRoot(root), expand);
}

void AbstractTreeGrid::setExpanded(const ModelIndex& treeIndex, bool expand)
{
    if (!treeIndex.isValid() || tree_->isExpanded(treeIndex) == expand)
        return;
    GuardedPtr<AbstractTreeGrid> self(this);
    tree_->setExpanded(treeIndex, expand);
    if (!self || tree_->isExpanded(treeIndex) != expand)
        return;
    if (expand)
        revealChildren(treeIndex);
    onExpandedChanged(treeIndex, expand);
}

void AbstractTreeGrid::toggle(const ModelIndex& treeIndex)
{
    if (!treeIndex.isValid())
        return;
    GuardedPtr<AbstractTreeGrid> self(this);
    tree_->toggle(treeIndex);
    if (!self)
        return;
    const bool expanded = tree_->isExpanded(treeIndex);
    if (expanded)
        revealChildren(treeIndex);
    onExpandedChanged(treeIndex, expanded);
}

void AbstractTreeGrid::revealChildren(const ModelIndex& treeIndex)
{
    Model* source = tree_->sourceModel();
    if (!source)
        return;
    const ModelIndex sourceIndex = tree_->mapToSource(treeIndex);
    const int children = source->rowCount(sourceIndex);
    if (children <= 0)
        return;
    const ModelIndex lastChild =
        fromTree(tree_->mapFromSource(source->index(children - 1, 0, sourceIndex)));
    const ModelIndex node = fromTree(treeIndex);
    wxWindowUpdateLocker frozen(viewport());
    relayout();
    if (lastChild.isValid())
        ensureCellVisible(lastChild.row(), 0);
    if (node.isValid())
        ensureCellVisible(node.row(), 0);
}

void AbstractTreeGrid::onExpandedChanged(const ModelIndex& treeIndex, bool expanded)
{
    if (expandedChanged.hasConnections())
        expandedChanged.emit(fromTree(treeIndex), expanded);
}

void AbstractTreeGrid::expandAll(bool expand)
{
    tree_->expandAll(expand);
}

void AbstractTreeGrid::expandByKey(const ModelIndex& index, bool forward)
{
    ModelIndex cell = index;
    if (cell.isValid() && cell.column() < 0)
        cell = makeCellIndex(cell.row(), 0);
    setExpanded(toTree(cell), forward);
}

void AbstractTreeGrid::scrollToRootIndex(const ModelIndex& index)
{
    tree_->ensureVisible(index);
    AbstractModelGrid::scrollToRootIndex(index);
}

void AbstractTreeGrid::scrollToRootSelection(const ModelSelection& selection)
{
    for (const ModelIndex& index : selection)
        tree_->ensureVisible(index);
    AbstractModelGrid::scrollToRootSelection(selection);
}

// -- geometry

int AbstractTreeGrid::depthOf(const ModelIndex& index)
{
    if (!index.isValid() || index.column() != 0)
        return 0;
    const ModelIndex treeIndex = toTree(index);
    return treeIndex.isValid() ? tree_->indentLevel(treeIndex) : 0;
}

wxRect AbstractTreeGrid::indented(const wxRect& rect, int row, int column)
{
    if (column != 0 || !model())
        return rect;
    const int shift = depthOf(makeCellIndex(row, 0)) * indentWidth_;
    wxRect out = rect;
    out.x += shift;
    out.width = std::max(0, out.width - shift);
    return out;
}

wxRect AbstractTreeGrid::expanderIn(const wxRect& indentedRect, const wxRect& cell) const
{
    const int top = cell.y + std::max(0, (cell.height - expanderSize_.y) / 2);
    return wxRect(indentedRect.x + expanderMargin_, top, expanderSize_.x, expanderSize_.y);
}

wxRect AbstractTreeGrid::contentIn(const wxRect& indentedRect, const wxRect& expander) const
{
    const int left = expander.x + expander.width + expanderGap_ - 1;
    const int shift = left - indentedRect.x;
    wxRect out = indentedRect;
    out.x = left;
    out.width = std::max(0, indentedRect.width - shift);
    return out;
}

wxRect AbstractTreeGrid::dropRectFor(const wxRect& rect, const ModelIndex& index)
{
    if (!index.isValid() || index.row() < 0)
        return rect;
    return indented(rect, index.row(), 0);
}

wxRect AbstractTreeGrid::expanderRect(int row, int column)
{
    const wxRect cell = AbstractModelGrid::cellRect(row, column);
    return expanderIn(indented(cell, row, column), cell);
}

wxRect AbstractTreeGrid::cellRect(int row, int column)
{
    const wxRect cell = AbstractModelGrid::cellRect(row, column);
    if (column != 0 || row < 0 || !model())
        return cell;
    const wxRect in = indented(cell, row, column);
    return contentIn(in, expanderIn(in, cell));
}

void AbstractTreeGrid::fillIndent(GridCellRenderInfo& info, const wxRect& rect)
{
    info.dc->SetBrush(wxBrush(info.background));
    info.dc->SetPen(*wxTRANSPARENT_PEN);
    info.dc->DrawRectangle(rect);
}

void AbstractTreeGrid::drawExpander(GridCellRenderInfo& info, const wxRect& rect, bool expanded)
{
    if (!isCustomTheme()) {
        drawTreeButton(viewport(), *info.dc, rect, expanded ? int(wxCONTROL_EXPANDED) : 0);
        return;
    }
    // The desktop's expander is drawn for its own (light or dark) theme,
    // not for the row: the custom themes draw one in the row's colours.
    const wxColour ink = toColour(expanderColour(toRgba(info.background), toRgba(info.textColour)));
    const std::array<wxPoint, 3> corners = expanderTriangle(rect, expanded);
    wxDC& dc = *info.dc;
    const wxDCPenChanger pen(dc, wxPen(ink));
    const wxDCBrushChanger brush(dc, wxBrush(ink));
    dc.DrawPolygon(int(corners.size()), corners.data());
}

void AbstractTreeGrid::drawCell(GridCellRenderInfo& info)
{
    if (!model() || info.column != 0 || info.row < 0) {
        AbstractModelGrid::drawCell(info);
        return;
    }
    const wxRect cell = AbstractModelGrid::cellRect(info.row, 0);
    const wxRect in = indented(cell, info.row, 0);
    const wxRect expander = expanderIn(in, cell);
    const wxRect content = contentIn(in, expander);
    cellColours(info, info.background, info.textColour);
    const ModelIndex treeIndex = toTree(makeCellIndex(info.row, 0));
    const bool children = hasChildren(treeIndex);
    const bool expanded = children && tree_->isExpanded(treeIndex);
    if (expanded)
        info.state |= kStateExpanded;
    if (in.width > 0) {
        // The indent and the expander lie outside the cell's own rectangle:
        // the clip covers the whole cell while they are drawn.
        wxRect clip;
        info.dc->GetClippingBox(clip);
        info.dc->DestroyClippingRegion();
        info.dc->SetClippingRegion(cell);
        fillIndent(info, wxRect(cell.x, cell.y, content.x - cell.x, cell.height));
        if (children)
            drawExpander(info, expander, expanded);
        info.dc->DestroyClippingRegion();
        if (!clip.IsEmpty())
            info.dc->SetClippingRegion(clip);
    }
    info.cellRect = content;
    info.contentRect = content;
    AbstractModelGrid::drawCell(info);
}

// -- mouse

void AbstractTreeGrid::onPress(GridCellEvent& event)
{
    GuardedPtr<AbstractTreeGrid> self(this);
    AbstractModelGrid::onPress(event);
    if (!self || !model())
        return;
    int row = -1;
    int column = -1;
    cellAt(event.x, event.y, &row, &column);
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    wxRect hit = expanderRect(row, column);
    hit.Inflate(3);
    if (!hit.Contains(event.x, event.y))
        return;
    const ModelIndex treeIndex = toTree(makeCellIndex(row, 0));
    if (hasChildren(treeIndex))
        toggle(treeIndex);
}

void AbstractTreeGrid::onDoubleClick(GridCellEvent& event)
{
    GuardedPtr<AbstractTreeGrid> self(this);
    GuardedPtr<Model> held(model());
    Model* before = model();
    AbstractModelGrid::onDoubleClick(event);
    if (!self || !held || model() != before || !toggleOnDoubleClick)
        return;
    int row = -1;
    int column = -1;
    cellAt(event.x, event.y, &row, &column);
    if (row < 0 || row >= rowCount())
        return;
    const ModelIndex treeIndex = toTree(makeCellIndex(row, 0));
    if (hasChildren(treeIndex))
        toggle(treeIndex);
}

} // namespace korr::gui::wx
