/*
 * Passes the view's selection, redraw and read-back calls on to the table graph, which does the
 * work. Control also flows back: the graph's layout signal and key presses call into the view.
 */
#include "app/graphs/GraphObjectView.h"

#include "app/graphs/TableGraphPanel.h"
#include "gui/widgets/Menu.h"

namespace korr {

GraphObjectView::GraphObjectView(wxWindow* parent)
    : MetaObjectView(parent, "MetaModelView", wxTAB_TRAVERSAL | wxWANTS_CHARS)
{
    graphPanel_ = new TableGraphPanelScrolled(this);
    TableGraphPanel* g = graph();
    layoutConnection_ = g->layoutChanged.connect(this, [this] { layoutModified(); });
    // The event is not skipped here, so onKeyDown decides whether other handlers still get the
    // key.
    g->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { onKeyDown(event); });
    g->Bind(wxEVT_KEY_UP, [](wxKeyEvent& event) { event.Skip(); });
}

TableGraphPanel* GraphObjectView::graph() const
{
    // Null while there is no panel. The forwarding methods below use the result unchecked, so they
    // need the panel that the constructor makes.
    return graphPanel_ ? graphPanel_->graph : nullptr;
}

bool GraphObjectView::moveSelectionBy(int dx, int dy)
{
    return graph()->moveSelection(dx, dy);
}

bool GraphObjectView::expandSelectionBy(int dx, int dy)
{
    return graph()->extendSelection(dx, dy);
}

void GraphObjectView::collapseSelection()
{
    graph()->collapseSelection();
}

bool GraphObjectView::selectToEdge(int dx, int dy)
{
    return graph()->jumpSelectionToEdge(dx, dy);
}

bool GraphObjectView::expandSelectionToEdge(int dx, int dy)
{
    return graph()->extendSelectionToEdge(dx, dy);
}

void GraphObjectView::selectAll()
{
    graph()->selectAll();
}

void GraphObjectView::selectNone()
{
    graph()->clearSelection();
}

double GraphObjectView::softSelectionRange() const
{
    return graph()->softSelectionRange();
}

FollowMode GraphObjectView::followMode() const
{
    return graph()->followMode();
}

void GraphObjectView::redraw()
{
    graph()->redraw();
}

void GraphObjectView::setToolTip(const String& text)
{
    MetaModelView::setToolTip(text);
    // The graph is a window of its own inside the view, so it needs the text as well.
    graph()->SetToolTip(text);
}

void GraphObjectView::selectSiteAtCursor()
{
    graph()->jumpToEcuSite();
}

void GraphObjectView::addFollowMenuItems(gui::wx::MenuPopup& menu)
{
    addFollowModeMenu(menu);
    menu.appendSeparator();
    addFollowCommandItems(menu);
}

} // namespace korr
