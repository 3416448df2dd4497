/*
 * Holds the nodes and edges of one audit graph, owns both, and does the geometry of selecting,
 * dragging, resizing and snapping. The order of the node list is the stacking order: drawing runs
 * from front to back of the list, so the last node lies on top, and hit tests run the other way.
 * Graphs form a tree through the nodes' subgraphs and the parent pointer. Positions here are in
 * pixels, and the grid step and snap distance follow the display scale. Changes to nodes set dirty
 * flags, and updateBounds and collectObjects clear them.
 */
#include "app/audit/AuditGraph.h"

#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditRenderContext.h"
#include "gui/graphics/DcDpi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace txcore {

namespace {

// Whole-number division rounding toward minus infinity, so that a snap
// never moves a point to the other side of zero.
int floorToGrid(int value, int grid)
{
    // C++ division rounds toward zero: -7 / 5 is -1, which would give -5. The remainder shows that
    // something was cut off, so the quotient drops to -2 and the result is -10.
    int q = value / grid;
    if (value % grid != 0 && value < 0)
        --q;
    return q * grid;
}

} // namespace

AuditGraph::AuditGraph(wxWindow* window_, const AuditServices* services_, int scalePercent)
    : window(window_), services(services_), uuid(korr::Uuid::CreateNew)
{
    // A positive argument wins, then the window's resolution, then 100 percent for a graph without
    // a window.
    setScalePercent(scalePercent > 0 ? scalePercent
                                     : (window ? korr::gui::wx::dpiPercent(window) : 100));
    mouseNode = std::make_unique<AuditNodeMouse>(this);
}

AuditGraph::~AuditGraph()
{
    // Listeners are told first, while nodes and edges still exist and can be looked at.
    destroyed.emit(this);
    mouseNode.reset();
    hoveredJunction = nullptr;
    for (AuditEdge* edge : edges)
        delete edge;
    edges.clear();
    std::vector<AuditNode*> doomed;
    // The list is emptied before the first node is deleted, so code running in a node's destructor
    // finds no half-deleted neighbours in it.
    doomed.swap(nodes);
    for (AuditNode* node : doomed)
        delete node;
}

void AuditGraph::setScalePercent(int percent)
{
    // A display that reports no sensible resolution still gets a usable
    // grid: a step of 0 would divide by zero in every snap.
    scalePercent_ = std::max(1, percent);
    z_ = scalePercent_ / 100.0;
    // Whole-number arithmetic rounds down: 150 percent gives 750 / 100 = 7 pixels, and 10 percent
    // gives 0, which is raised to 1.
    gridSize = std::max(1, 5 * scalePercent_ / 100);
    snapDistance = std::max(1, 5 * scalePercent_ / 100);
}

AuditGraph* AuditGraph::root()
{
    AuditGraph* graph = this;
    while (graph->parent)
        graph = graph->parent;
    return graph;
}

AuditGraph* AuditGraph::findByUuid(const korr::Uuid& id)
{
    // Searches depth first, this graph before its subgraphs. Called on root() it covers the whole
    // tree; null means no graph has the id.
    if (uuid == id)
        return this;
    for (AuditNode* node : nodes)
        if (AuditGraph* child = node->subgraph())
            if (AuditGraph* found = child->findByUuid(id))
                return found;
    return nullptr;
}

void AuditGraph::setSession(Session* value)
{
    session = value;
    for (AuditNode* node : nodes)
        node->setSession(value);
}

void AuditGraph::setLocked(bool value)
{
    locked = value;
    for (AuditNode* node : nodes)
        node->setLocked(value);
}

void AuditGraph::setSnapToGrid(bool value)
{
    snapToGrid = value;
    for (AuditNode* node : nodes)
        node->setSnapToGrid(value);
}

void AuditGraph::setSnapToNodes(bool value)
{
    snapToNodes = value;
    for (AuditNode* node : nodes)
        node->setSnapToNodes(value);
}

void AuditGraph::setVisible(bool value)
{
    // Unlike the setters above, an unchanged value is not passed on to the nodes.
    if (visible == value)
        return;
    visible = value;
    for (AuditNode* node : nodes)
        node->setVisible(value);
}

void AuditGraph::rename(const korr::String& text)
{
    if (name == text)
        return;
    name = text;
    renamed.emit(this, text);
}

void AuditGraph::emitChanged()
{
    // Each graph up to the root; a slot may delete nothing of the chain.
    for (AuditGraph* graph = this; graph; graph = graph->parent)
        graph->changed.emit();
}

void AuditGraph::addNode(AuditNode* node)
{
    // The graph owns the node from here on and deletes it in removeNode, clear or the destructor.
    // The new node lies on top. Session, lock and snap flags are not handed to it here.
    nodes.push_back(node);
    boundsDirty = true;
}

bool AuditGraph::bringToFront(AuditNode* node)
{
    // True means that the order really changed: in A, B, C, bringing A forward gives B, C, A,
    // while asking for C or for an unknown node answers false.
    if (nodes.empty() || nodes.back() == node)
        return false;
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end())
        return false;
    nodes.erase(it);
    nodes.push_back(node);
    return true;
}

void AuditGraph::selectOnly(AuditNode* node)
{
    for (AuditNode* each : nodes)
        each->selected = each == node;
}

void AuditGraph::clearSelection()
{
    selectOnly(nullptr);
}

int AuditGraph::selectedCount() const
{
    return int(std::count_if(nodes.begin(), nodes.end(), [](AuditNode* n) { return n->selected; }));
}

void AuditGraph::selectInRect(const AuditRect& rect)
{
    for (AuditNode* node : nodes)
        node->selected = node->hitRect().intersects(rect);
}

AuditHit AuditGraph::hitTest(int px, int py)
{
    hoveredJunction = nullptr;
    AuditHit hit;
    // Starts at the topmost node, so of overlapping nodes the visible one is hit. A junction alone
    // also ends the search.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        (*it)->hitTest(px, py, hit);
        if (hit.node || hit.junction)
            break;
    }
    return hit;
}

void AuditGraph::removeNode(AuditNode* node)
{
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end())
        return;
    node->removeAllJunctions();
    // Looked up again, because an iterator taken before removeAllJunctions would be stale if that
    // call changed the list.
    nodes.erase(std::find(nodes.begin(), nodes.end(), node));
    boundsDirty = true;
    objectsDirty = true;
    delete node;
}

void AuditGraph::removeSelected()
{
    // Collected first, since removeNode erases from the list that a direct loop would be walking.
    std::vector<AuditNode*> doomed;
    for (AuditNode* node : nodes)
        if (node->selected)
            doomed.push_back(node);
    for (AuditNode* node : doomed)
        removeNode(node);
}

void AuditGraph::clear()
{
    hoveredJunction = nullptr;
    for (AuditEdge* edge : edges) {
        // Edges are taken out of their junctions while the nodes still exist, so no junction keeps
        // a pointer to a deleted edge. Either end may be null.
        for (AuditJunction* end : {edge->from, edge->to})
            if (end)
                std::erase(end->edges, edge);
        delete edge;
    }
    edges.clear();
    std::vector<AuditNode*> doomed;
    doomed.swap(nodes);
    for (AuditNode* node : doomed)
        delete node;
    boundsDirty = true;
    objectsDirty = true;
}

vellora::MetaObject* AuditGraph::selectedObject() const
{
    // The topmost selected node that has an object decides; selected nodes without one are passed
    // over.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if ((*it)->selected)
            if (vellora::MetaObject* object = (*it)->metaObject())
                return object;
    return nullptr;
}

void AuditGraph::objects(std::vector<vellora::MetaObject*>& list) const
{
    for (AuditNode* node : nodes)
        if (vellora::MetaObject* object = node->metaObject())
            list.push_back(object);
}

std::vector<AuditGraph*> AuditGraph::submoduleGraphs() const
{
    std::vector<AuditGraph*> children;
    for (AuditNode* node : nodes)
        if (AuditGraph* child = node->subgraph())
            children.push_back(child);
    // Case is ignored, and the stable sort keeps graphs with equal names in node order. Only
    // direct children are listed.
    std::stable_sort(children.begin(), children.end(), [](AuditGraph* a, AuditGraph* b) {
        return a->name.CmpNoCase(b->name) < 0;
    });
    return children;
}

void AuditGraph::collectObjects()
{
    objectsDirty = false;
    liveObjects.clear();
    for (AuditNode* node : nodes)
        node->collectObjects(liveObjects);
}

void AuditGraph::connect(AuditJunction* from, AuditJunction* to)
{
    if (!from || !to)
        return;
    // An input holds at most one edge, an output any number. Connecting B to an input already fed
    // by A removes A's edge first; connecting the same pair again changes nothing.
    if (!to->edges.empty()) {
        AuditEdge* first = to->edges.front();
        if (std::find(from->edges.begin(), from->edges.end(), first) != from->edges.end())
            return; // already connected
        removeEdge(first);
    }
    auto* edge = new AuditEdge(from, to);
    edges.push_back(edge);
    from->edges.push_back(edge);
    to->edges.push_back(edge);
}

void AuditGraph::removeEdge(AuditEdge* edge)
{
    // The pointer is only compared until it is found in the list, so an edge that is already gone
    // does no harm.
    const auto it = std::find(edges.begin(), edges.end(), edge);
    if (it == edges.end())
        return;
    for (AuditJunction* end : {edge->from, edge->to})
        if (end)
            std::erase(end->edges, edge);
    edges.erase(it);
    delete edge;
}

void AuditGraph::ceilToGrid(int& w, int& h) const
{
    // With a grid of 5, 12 becomes 15 and 15 stays.
    const auto up = [this](int v) {
        const int r = v % gridSize;
        return r == 0 ? v : v + (gridSize - r);
    };
    w = up(w);
    h = up(h);
}

void AuditGraph::snapToNodePoint(int& x, int& y) const
{
    bool xDone = false;
    bool yDone = false;
    for (auto it = nodes.rbegin(); it != nodes.rend() && !(xDone && yDone); ++it) {
        const AuditNode* node = *it;
        // Selected nodes are skipped, otherwise a dragged node would snap to itself. Each axis
        // takes the first match from the top node down, so x and y may come from different nodes.
        // The distance must be below the limit: with 5, a gap of 4 snaps and a gap of 5 does not.
        if (node->selected)
            continue;
        const int nx = node->pixelX();
        const int ny = node->pixelY();
        const int nw = node->pixelWidth();
        const int nh = node->pixelHeight();
        if (!xDone) {
            if (std::abs(x - nx) < snapDistance) {
                x = nx;
                xDone = true;
            } else if (std::abs(x - (nx + nw)) < snapDistance) {
                x = nx + nw;
                xDone = true;
            }
        }
        if (!yDone) {
            if (std::abs(y - ny) < snapDistance) {
                y = ny;
                yDone = true;
            } else if (std::abs(y - (ny + nh)) < snapDistance) {
                y = ny + nh;
                yDone = true;
            }
        }
    }
}

void AuditGraph::snapPoint(int& x, int& y) const
{
    if (snapToGrid) {
        x = (x / gridSize) * gridSize;
        y = (y / gridSize) * gridSize;
    }
    // Runs after the grid, so a nearby node edge wins over the grid line.
    if (snapToNodes)
        snapToNodePoint(x, y);
}

void AuditGraph::beginDrag()
{
    // dragSelected works from these origins, so this must run once before a drag. Its dx and dy
    // are then the whole way since the start, not the last step.
    for (AuditNode* node : nodes)
        if (node->selected) {
            node->dragOriginX = node->pixelX();
            node->dragOriginY = node->pixelY();
        }
}

void AuditGraph::dragSelected(int dx, int dy)
{
    AuditNode* first = nullptr;
    int mx = INT_MAX;
    int my = INT_MAX;
    for (AuditNode* node : nodes)
        if (node->selected) {
            if (!first)
                first = node;
            mx = std::min(mx, node->dragOriginX);
            my = std::min(my, node->dragOriginY);
        }
    if (!first)
        return;
    // Keeps the leftmost and topmost selected nodes one grid step inside the graph: with a grid of
    // 5 and an origin of 20, a dx of -30 becomes -15.
    dx = std::max(dx, gridSize - mx);
    dy = std::max(dy, gridSize - my);

    // Only the first selected node is snapped, and the others take the same shift, which keeps
    // their distances. From 20 with dx 8 it aims at 28, snaps to 25, and all move by 5.
    const int tx = first->dragOriginX + dx;
    const int ty = first->dragOriginY + dy;
    int cx = tx;
    int cy = ty;
    if (snapToGrid) {
        cx = tx - (tx % gridSize);
        cy = gridSize * (ty / gridSize);
    }
    if (snapToNodes) {
        const int beforeX = cx;
        const int beforeY = cy;
        snapToNodePoint(cx, cy);
        const int w = first->pixelWidth();
        const int h = first->pixelHeight();
        int ex = tx + w;
        int ey = ty + h;
        const int cornerX = ex;
        const int cornerY = ey;
        snapToNodePoint(ex, ey);
        // The lower right corner counts only on an axis where the upper left one was not moved by
        // a node.
        if (cx == beforeX && ex != cornerX)
            cx = ex - w;
        if (cy == beforeY && ey != cornerY)
            cy = ey - h;
    }
    cx = std::max(cx, gridSize);
    cy = std::max(cy, gridSize);
    dx += cx - tx;
    dy += cy - ty;
    for (AuditNode* node : nodes)
        if (node->selected)
            node->setPixelPosition(node->dragOriginX + dx, node->dragOriginY + dy);
}

void AuditGraph::resizeNode(AuditNode* node, int w, int h)
{
    if (snapToGrid || snapToNodes) {
        // The corner is snapped, not the size: at x 12 a width of 20 ends at 32, snaps to 30 and
        // becomes 18. The minimum size is applied last and may leave the grid.
        int ex = node->pixelX() + w;
        int ey = node->pixelY() + h;
        snapPoint(ex, ey);
        w = ex - node->pixelX();
        h = ey - node->pixelY();
    }
    node->setPixelSize(std::max(w, node->minWidth), std::max(h, node->minHeight));
}

void AuditGraph::nudgeSelected(int dx, int dy)
{
    if (snapToGrid) {
        dx *= gridSize;
        dy *= gridSize;
    }
    for (AuditNode* node : nodes) {
        if (!node->selected)
            continue;
        // Nodes are limited and snapped one by one, so at the edge the distances within a
        // selection can change, unlike in dragSelected. With a grid of 5, one step from 12 gives
        // 17, then 15.
        int nx = std::max(node->pixelX() + dx, gridSize);
        int ny = std::max(node->pixelY() + dy, gridSize);
        if (snapToGrid) {
            nx = nx - nx % gridSize;
            ny = gridSize * (ny / gridSize);
        }
        node->setPixelPosition(nx, ny);
    }
}

void AuditGraph::nudgeResizeSelected(int dx, int dy)
{
    if (snapToGrid) {
        dx *= gridSize;
        dy *= gridSize;
    }
    for (AuditNode* node : nodes) {
        if (!node->selected)
            continue;
        int w = node->pixelWidth() + dx;
        int h = node->pixelHeight() + dy;
        if (snapToGrid) {
            // Shrinking can bring this edge below zero, where plain division would round the wrong
            // way.
            const int right = floorToGrid(node->pixelX() + w, gridSize);
            const int bottom = floorToGrid(node->pixelY() + h, gridSize);
            w = right - node->pixelX();
            h = bottom - node->pixelY();
        }
        node->setPixelSize(std::max(w, node->minWidth), std::max(h, node->minHeight));
    }
}

void AuditGraph::updateBounds()
{
    bounds = AuditRect{};
    bool first = true;
    for (AuditNode* node : nodes) {
        const AuditRect r = node->hitRect();
        if (first) {
            bounds = r;
            first = false;
            continue;
        }
        // The far edges are worked out before x and y move, because they depend on the old
        // position.
        const int x2 = std::max(bounds.x + bounds.width, r.x + r.width);
        const int y2 = std::max(bounds.y + bounds.height, r.y + r.height);
        bounds.x = std::min(bounds.x, r.x);
        bounds.y = std::min(bounds.y, r.y);
        bounds.width = x2 - bounds.x;
        bounds.height = y2 - bounds.y;
    }
    boundsDirty = false;
}

void AuditGraph::draw(AuditRenderContext& context)
{
    // All layouts are finished before the first edge is drawn, and the nodes come last so that
    // they cover the edges.
    for (AuditNode* node : nodes)
        if (node->layoutDirty)
            node->layout(context);
    for (AuditEdge* edge : edges)
        edge->draw(context);
    for (AuditNode* node : nodes)
        node->draw(context);
}

} // namespace txcore
