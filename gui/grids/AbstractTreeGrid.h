#pragma once
// korr::gui::wx::AbstractTreeGrid: the model grid that shows a tree. The
// user's model is the source of an owned tree proxy (korr::ModelProxyTree)
// that flattens the expanded nodes into rows; the grid is bound to the view
// model: the tree proxy itself, or an outer proxy over it (setViewModel, for
// example a sorting proxy).
//
// Column 0 is indented by the node's depth (10 pixels a level) and carries
// an expander button 3 pixels from the indented edge, the text 3 pixels
// after it; the sizes scale with the window's resolution. In the native
// look the expander is the GUI library's native tree button, of the
// desktop's expander size; in the application's own themes it is the
// toolkit's triangle (GridCellLayout.h), 10 × scale pixels square, in a
// colour taken from the row it is on (GridCellColours.h), since the desktop
// draws its button for its own theme, not for the row. A press within 3
// pixels of the expander toggles
// the node; a double click toggles it too (toggleOnDoubleClick); in a grid
// of one column Right expands and Left collapses the selected node.
// Expanding a node scrolls its last child into view and then the node, so
// that as many children show as fit without the node leaving the window.
// expandedChanged reports every change in the bound model's indexes.
//
// cellRect of column 0 is the content rectangle (editors, text); the
// drawing fills the indent and expander area itself. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/grids/AbstractModelGrid.h"

#include <wx/gdicmn.h>

namespace korr {
class ModelProxyTree;
}

namespace korr::gui::wx {

class AbstractTreeGrid : public AbstractModelGrid
{
public:
    // The unscaled geometry of the tree column.
    static constexpr int kIndentWidth = 10;
    static constexpr int kExpanderMargin = 3;
    static constexpr int kExpanderGap = 3;
    static constexpr int kExpanderSize = 10;
    // Render state bit of an expanded node.
    static constexpr int kStateExpanded = 0x01;

    AbstractTreeGrid(wxWindow* parent, long windowStyle);
    ~AbstractTreeGrid() override;

    // -- virtual operations added to the model grid's, in slot order
    // Expands the path to a root-model index, then the node itself.
    virtual void setExpandedRoot(const ModelIndex& root, bool expand);
    // For an index of the bound model.
    virtual bool isExpanded(const ModelIndex& index);
    virtual bool isExpandedRoot(const ModelIndex& root);
    // The depth of the row of a column-0 index (0 at the top); 0 otherwise.
    virtual int depthOf(const ModelIndex& index);
    virtual void fillIndent(GridCellRenderInfo& info, const wxRect& rect);
    virtual void drawExpander(GridCellRenderInfo& info, const wxRect& rect, bool expanded);
    // Emits expandedChanged with the index mapped into the bound model.
    virtual void onExpandedChanged(const ModelIndex& treeIndex, bool expanded);

    // Indexes of the tree proxy.
    void setExpanded(const ModelIndex& treeIndex, bool expand);
    void toggle(const ModelIndex& treeIndex);
    void revealChildren(const ModelIndex& treeIndex);
    // An outer proxy over the tree (it takes the tree as its source), or
    // null for the tree itself.
    void setViewModel(Model* proxy);

    ModelProxyTree& tree() { return *tree_; }
    Model* viewModel() const;
    // The tree index of a bound-model index and back.
    ModelIndex toTree(const ModelIndex& index) const;
    ModelIndex fromTree(const ModelIndex& treeIndex) const;
    int indentWidth() const { return indentWidth_; }
    int expanderMargin() const { return expanderMargin_; }
    int expanderGap() const { return expanderGap_; }
    wxSize expanderSize() const { return expanderSize_; }
    // The expander's rectangle of a cell, in content coordinates.
    wxRect expanderRect(int row, int column);

    bool toggleOnDoubleClick = true;
    Signal<const ModelIndex&, bool> expandedChanged;

    // -- model grid
    void setModel(Model* model) override;
    void expandAll(bool expand) override;
    void expandByKey(const ModelIndex& index, bool forward) override;
    void scrollToRootIndex(const ModelIndex& index) override;
    void scrollToRootSelection(const ModelSelection& selection) override;
    wxRect dropRectFor(const wxRect& rect, const ModelIndex& index) override;
    wxRect cellRect(int row, int column) override;
    void drawCell(GridCellRenderInfo& info) override;

protected:
    void onPress(GridCellEvent& event) override;
    void onDoubleClick(GridCellEvent& event) override;

private:
    // The rectangle moved right by the row's depth (column 0 only).
    wxRect indented(const wxRect& rect, int row, int column);
    wxRect expanderIn(const wxRect& indentedRect, const wxRect& cell) const;
    wxRect contentIn(const wxRect& indentedRect, const wxRect& expander) const;
    bool hasChildren(const ModelIndex& treeIndex) const;
    void measure();

    RCPtr<ModelProxyTree> tree_;
    GuardedPtr<Model> outer_;
    int indentWidth_ = kIndentWidth;
    int expanderMargin_ = kExpanderMargin;
    int expanderGap_ = kExpanderGap;
    wxSize expanderSize_{kExpanderSize, kExpanderSize};
};

} // namespace korr::gui::wx
