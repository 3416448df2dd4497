/*
 * Supplies the behaviour shared by the nodes of a graph: position and size, hit testing, the
 * placing of junctions, and neutral answers for what a plain node lacks. Position and size are
 * kept in graph units and turned into pixels through the graph's z on each call, while the body
 * and content rectangles are pixels relative to the node's corner, as the last layout left them.
 * Changes only mark the layout or the bounds as dirty, and layout does the work later with a
 * render context. The node owns its junctions, but their edges are removed through the graph.
 */
#include "app/audit/AuditNode.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditRenderContext.h"

#include <algorithm>
#include <cmath>

namespace txcore {

AuditNode::AuditNode(AuditGraph* graph_) : graph(graph_)
{
    // The graph is used at once, so it must not be null, and its grid settings must already be in
    // place.
    graph->ceilToGrid(minWidth, minHeight);
}

AuditNode::~AuditNode()
{
    // Emitted first, while the junctions still exist. The derived part of the node is already
    // gone, so handlers get base behaviour from virtual calls.
    destroyed.emit(this);
    if (graph && graph->hoveredJunction && graph->hoveredJunction->node == this)
        graph->hoveredJunction = nullptr;
    // Edges are not unlinked here, unlike in removeJunction; they must have been taken away before
    // the node is deleted.
    for (AuditJunction* junction : junctions)
        delete junction;
}

void AuditNode::setObject(vellora::MetaObject*) {}
vellora::MetaObject* AuditNode::metaObject() const
{
    return nullptr;
}
AuditGraph* AuditNode::subgraph() const
{
    return nullptr;
}
AuditGraph* AuditNode::jumpTarget() const
{
    return nullptr;
}

void AuditNode::invalidate()
{
    layoutDirty = true;
    graph->emitChanged();
}

void AuditNode::setPixelPosition(int px, int py)
{
    // At a scale of 150 percent, pixel 30 is stored as 20 graph units.
    setPosition(px * graph->inverseZ(), py * graph->inverseZ());
}

void AuditNode::setPosition(double nx, double ny)
{
    x = nx;
    y = ny;
    layoutDirty = true;
    graph->boundsDirty = true;
    graph->emitChanged();
}

void AuditNode::hitTest(int px, int py, AuditHit& hit)
{
    // Junctions are centred on the border and stick out of the node, so the first test uses the
    // rectangle grown by their radius. On a miss the hit is left as the caller passed it.
    if (!hitRect().contains(px, py))
        return;
    const double r = graph->metrics.junctionRadius;
    for (AuditJunction* junction : junctions) {
        const double left = junction->pixelX() - r;
        const double top = junction->pixelY() - r;
        // Junctions are tested before the grip and the body, so they win where these overlap. The
        // area is a square, not a circle: radius 5 around pixel 100 takes 95 to 104.
        if (px >= left && py >= top && px < left + 2 * r && py < top + 2 * r) {
            hit.node = this;
            hit.junction = junction;
            graph->hoveredJunction = junction;
            return;
        }
    }
    // In the grown border only junctions count; beside them the point misses the node.
    if (!pixelRect().contains(px, py))
        return;
    hit.onResizeGrip = gripRect().contains(px, py);
    hit.node = this;
}

korr::ColourRgba AuditNode::fillColour(const AuditRenderContext& context) const
{
    return context.colours.nodeFill;
}

AuditJunction* AuditNode::addJunction(AuditJunction::Direction direction, const korr::String& text)
{
    // The position stays 0, 0 until the next layout. Equal names are not refused, and findJunction
    // returns the first match.
    auto* junction = new AuditJunction(this, direction, text);
    junctions.push_back(junction);
    layoutDirty = true;
    return junction;
}

void AuditNode::layout(AuditRenderContext& context)
{
    context.setNodeFonts(fontScale);
    const int M = context.metrics().margin;
    const double R = context.metrics().junctionRadius;
    const int w = pixelWidth();
    const int h = pixelHeight();
    const int t = context.digitHeight();
    const int T = untitled ? M : M + t;
    // With margin 3, radius 5 and a digit height of 14, the junctions and the body start at 25 in
    // a titled node and at 11 in an untitled one.
    const int top = int(M + R + T);

    struct SideLine
    {
        int fixed;
        int start;
        int length;
        bool vertical; // the junctions run down the side
    };
    const int sideLength = int((h - top) - (M + R));
    // The order must match the values of AuditJunction::Side, which index this table: left, right,
    // top, bottom.
    const SideLine sides[4] = {
        {0, top, sideLength, true},
        {w - 1, top, sideLength, true},
        {0, M, w - 2 * M, false},
        {h - 1, M, w - 2 * M, false},
    };
    int count[4] = {0, 0, 0, 0};
    for (const AuditJunction* junction : junctions)
        ++count[junction->side & 3];
    int placed[4] = {0, 0, 0, 0};
    const double inverse = graph->inverseZ();
    // Inputs are placed before outputs, so on a side that has both they come first; within each
    // direction the list order holds.
    for (const AuditJunction::Direction pass : {AuditJunction::in, AuditJunction::out})
        for (AuditJunction* junction : junctions) {
            if (junction->direction != pass)
                continue;
            const int s = junction->side & 3;
            const SideLine& line = sides[s];
            const int k = placed[s]++;
            // Each junction sits in the middle of an equal share of the side: three on a length of
            // 90 starting at 25 land on 40, 70 and 100. The count cannot be zero, as this junction
            // is part of it.
            const int along = line.start + ((2 * k + 1) * line.length) / (2 * count[s]);
            const int px = line.vertical ? line.fixed : along;
            const int py = line.vertical ? along : line.fixed;
            junction->x = px * inverse;
            junction->y = py * inverse;
        }
    const int band = int(2 * R);
    // A band of one junction diameter stays free at the left and right: width 100 and radius 5
    // leave a body 80 wide. A node narrower than both bands gets width 0.
    bodyRect = {band, top, std::max(0, w - 2 * band), int((h - top) - (R + M))};
    minWidth = 32;
    minHeight = M + top;
    contentRect = {0, 2 * M + t, w, h - (2 * M + t)};
    layoutDirty = false;
}

void AuditNode::activate()
{
    // In a locked graph activating a node opens it; in an unlocked one it configures the node,
    // with the graph's window passed along.
    if (graph->locked)
        open();
    else
        configure(graph->window);
}

bool AuditNode::canOpen() const
{
    return false;
}
void AuditNode::open() {}
void AuditNode::collectObjects(std::vector<vellora::MetaObject*>&) {}
bool AuditNode::isConfigurable() const
{
    return false;
}
void AuditNode::configure(wxWindow*) {}
void AuditNode::setDisplayMode(AuditNodeDisplayMode mode)
{
    displayMode = mode;
}
void AuditNode::displayModes(std::vector<AuditNodeDisplayMode>& list) const
{
    // The list is replaced, not extended, so entries from another node do not remain.
    list.clear();
}
void AuditNode::setLocked(bool) {}
void AuditNode::setSnapToGrid(bool) {}
void AuditNode::setSnapToNodes(bool) {}
void AuditNode::setVisible(bool) {}
void AuditNode::setSession(Session*) {}
void AuditNode::resolveReferences(korr::Archive&) {}

int AuditNode::pixelX() const
{
    return int(x * graph->z());
}
int AuditNode::pixelY() const
{
    return int(y * graph->z());
}
int AuditNode::pixelWidth() const
{
    return int(width * graph->z());
}
int AuditNode::pixelHeight() const
{
    return int(height * graph->z());
}

AuditRect AuditNode::pixelRect() const
{
    return {pixelX(), pixelY(), pixelWidth(), pixelHeight()};
}

AuditRect AuditNode::hitRect() const
{
    // Rounded up so that a radius of 4.5 grows the rectangle by 5 and no part of a junction falls
    // outside.
    const int grow = int(std::ceil(graph->metrics.junctionRadius));
    AuditRect r = pixelRect();
    return {r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
}

AuditRect AuditNode::gripRect() const
{
    const int g = graph->metrics.gripSize;
    const AuditRect r = pixelRect();
    // The grip keeps one pixel off the right and bottom edges: in a node 100 wide at 0, a grip of
    // 10 covers 89 to 98.
    return {r.x + r.width - g - 1, r.y + r.height - g - 1, g, g};
}

AuditRect AuditNode::absoluteBodyRect() const
{
    return {bodyRect.x + pixelX(), bodyRect.y + pixelY(), bodyRect.width, bodyRect.height};
}

AuditRect AuditNode::absoluteContentRect() const
{
    return {contentRect.x + pixelX(), contentRect.y + pixelY(), contentRect.width,
            contentRect.height};
}

void AuditNode::setPixelSize(int w, int h)
{
    // minWidth and minHeight are not applied here; a caller that wants them kept must limit the
    // size first.
    width = w * graph->inverseZ();
    height = h * graph->inverseZ();
    layoutDirty = true;
    graph->boundsDirty = true;
    graph->emitChanged();
}

AuditJunction* AuditNode::findJunction(const korr::String& id) const
{
    for (AuditJunction* junction : junctions)
        if (junction->idname == id)
            return junction;
    return nullptr;
}

void AuditNode::removeJunction(AuditJunction* junction)
{
    // A junction of another node is ignored and not deleted.
    const auto it = std::find(junctions.begin(), junctions.end(), junction);
    if (it == junctions.end())
        return;
    junctions.erase(it);
    while (!junction->edges.empty()) {
        const std::size_t before = junction->edges.size();
        graph->removeEdge(junction->edges.front());
        // Erasing the entry by hand guarantees progress: if removeEdge left the list unchanged,
        // the loop would never end.
        if (junction->edges.size() == before) // an edge the graph does not hold
            junction->edges.erase(junction->edges.begin());
    }
    // The graph's hover pointer does not own the junction and would dangle after the delete.
    if (graph->hoveredJunction == junction)
        graph->hoveredJunction = nullptr;
    delete junction;
    layoutDirty = true;
}

void AuditNode::removeAllJunctions()
{
    while (!junctions.empty())
        removeJunction(junctions.back());
}

} // namespace txcore
