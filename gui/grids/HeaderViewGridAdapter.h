#pragma once
// korr::gui::wx::HeaderViewGridAdapter: a HeaderView as the column header of
// a model grid. The adapter keeps the header view in a panel of its own
// (HeaderViewGridAdapterPanel, a child of the grid), above a dividing line of
// 2 pixels at 96 DPI (dpiPercent x 2 / 100) in the system button-shadow
// colour; the panel is the window the grid lays out as its column header.
// The grid passes it the model, the column widths (truncated toward zero),
// the scroll offset and the column alignments; dragging a header divider
// resizes the grid column.
//
// attachHeaderView builds one for a grid, gives it the grid's model, makes
// it follow the grid's later models (modelChanged) and installs it as the
// grid's column header. bindSort makes clicks on the header sort a
// ModelProxySort: the proxy re-sorts first, then the grid's open cell editor
// closes.
//
// Held by the grid through a counted pointer; when the grid drops it (another
// column header installed), the panel with the header view is destroyed.
// Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/grids/GridHeader.h"
#include "gui/widgets/Panel.h"

#include <memory>

namespace korr {
class ModelProxySort;
}

namespace korr::gui::wx {

class AbstractModelGrid;
class HeaderView;

// The panel that holds the header view and the line below it.
class HeaderViewGridAdapterPanel : public Panel
{
public:
    explicit HeaderViewGridAdapterPanel(wxWindow* parent);
};

class HeaderViewGridAdapter : public GridHeader
{
public:
    // Reparents `headerView` into a new panel, a child of `grid`.
    HeaderViewGridAdapter(AbstractModelGrid* grid, HeaderView* headerView);
    ~HeaderViewGridAdapter() override;

    // GridHeader
    wxWindow* window() override;
    void setModel(Model* model) override;
    int side() const override;
    wxSize bestSize() override;
    int count() override;
    void setCellSize(int column, float width) override;
    void setSize(float width) override;
    void setRect(const wxRect& rect) override;
    void setScrollOffset(int pixels) override;
    // The grid's 0 left, 1 centre, 2 right: bit 0 centres, else bit 1
    // right-aligns, else left.
    void setAlignment(int column, int alignment) override;

    // Switches the header view to click sorting and sorts `proxy` by its
    // requests; shows the proxy's current sort column and order.
    void bindSort(ModelProxySort* proxy);

    HeaderView* headerView() const;
    HeaderViewGridAdapterPanel* panel() const;
    AbstractModelGrid* grid() const;

    // The header alignment (0 left, 1 right, 2 centre) of a grid alignment.
    static int headerAlignment(int gridAlignment);
    // The dividing line's height at a DPI percentage.
    static int spacerHeight(int dpiPercent) { return dpiPercent * 2 / 100; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes a header view for `grid`, installs it through an adapter as the
// grid's column header and returns the adapter (null for a null grid).
HeaderViewGridAdapter* attachHeaderView(AbstractModelGrid* grid);

} // namespace korr::gui::wx
