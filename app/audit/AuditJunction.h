#pragma once
// AuditJunction: one connection point on the border of an audit node, and
// AuditEdge: one arrow from an output junction to an input junction.
//
// A junction belongs to its node (which owns it); it lists the edges that end
// on it without owning them (the graph owns every edge). Its centre is kept in
// graph units relative to the node's top-left corner and written by the
// node's layout. An edge links itself into its junctions' lists only through
// AuditGraph::connect or while it is read; before a junction dies, the graph
// takes its edges away, so no edge outlives an end.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

class AuditEdge;
class AuditGraph;
class AuditNode;
class AuditRenderContext;

class AuditJunction
{
public:
    enum Direction
    {
        in = 0,
        out = 1
    };
    enum Side
    {
        left = 0,
        right = 1,
        top = 2,
        bottom = 3
    };

    // An input gets the left side, an output the right one; the idname is
    // the name.
    AuditJunction(AuditNode* node, Direction direction, const korr::String& name);

    // The pixel centre in the unscrolled graph, truncated per coordinate.
    int pixelX() const;
    int pixelY() const;

    // The "j" element's attributes; the id is tracked for the edges.
    void serialize(korr::Archive& archive);
    void draw(AuditRenderContext& context) const;

    AuditNode* node;
    Direction direction;
    Side side;
    korr::String name;
    korr::String idname;
    std::vector<AuditEdge*> edges;
    double x = 0.0;
    double y = 0.0;
};

class AuditEdge : public korr::RCObject
{
public:
    AuditEdge(AuditJunction* from = nullptr, AuditJunction* to = nullptr) : from(from), to(to) {}

    // The "e" element's attributes: the tracked ids of both ends; an id the
    // archive does not know reads as a null end.
    void serialize(korr::Archive& archive);
    void draw(AuditRenderContext& context) const;

    AuditJunction* from;
    AuditJunction* to;
};

} // namespace txcore
