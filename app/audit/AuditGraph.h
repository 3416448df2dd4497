#pragma once
// AuditGraph: one level of an audit diagram. It owns its nodes (in drawing
// order: the last is on top) and its edges, knows its parent graph and the
// submodule node that owns it, carries the layout switches of the view
// (locked, snap to grid, snap to nodes, visible) and passes them down to its
// nodes (submodules pass them on to their child graphs), and offers the
// selection, move, resize, snap, connect and delete operations the view's
// input handling calls.
//
// Positions are stored in graph units (1/96 inch). The display scale s (in
// percent) comes from the drawing window's pixels per inch (dpiPercent; 100
// without a window) unless the view sets it; z = s / 100. Grid step and snap
// distance are 5 × s / 100, never below 1 pixel: a display reporting a tiny
// scale must not make the snapping divide by zero.
//
// Nothing here reports errors: a missing node, object or parent answers null
// or false. Reading and writing the graph: AuditNodeRegistry.h.
//
// Main thread only.
#include "app/audit/AuditNode.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Uuid.h"

#include <memory>
#include <vector>

class wxWindow;

namespace korr {
class Archive;
}

namespace txcore {

class AuditNodeMouse;
class AuditNodeSubmodule;
class AuditViewHost;
struct AuditServices;

// The graph's drawing metrics at 96 dpi; the render context scales the
// radius, margin and grip for the paint device.
struct AuditGraphMetrics
{
    double edgeWidth = 2.0;
    double junctionRadius = 5.0;
    double junctionLineWidth = 1.0;
    double outlineWidth = 1.0;
    int margin = 3;
    int gripSize = 10;
    // The normal font: fontconfig's face of that name at that point size;
    // the bold one is the same face at weight 700.
    korr::String fontFace = L"Sans";
    double fontPointSize = 9.0;
};

struct AuditHit
{
    AuditNode* node = nullptr;
    AuditJunction* junction = nullptr;
    bool onResizeGrip = false;
};

class AuditGraph : public korr::GuardedObject
{
public:
    // `scalePercent` 0 reads the window's display scale. `services` (not
    // owned) outlives the graph; without it no node kind can be read.
    AuditGraph(wxWindow* window, const AuditServices* services, int scalePercent = 0);
    ~AuditGraph() override;
    AuditGraph(const AuditGraph&) = delete;
    AuditGraph& operator=(const AuditGraph&) = delete;

    // ---- hierarchy and settings -------------------------------------------
    AuditGraph* root();
    AuditGraph* findByUuid(const korr::Uuid& id);
    void setSession(Session* session);
    void setLocked(bool locked);
    void setSnapToGrid(bool on);
    void setSnapToNodes(bool on);
    void setVisible(bool visible);
    void rename(const korr::String& name);
    void setName(const korr::String& name) { rename(name); }
    void emitChanged();
    // The display scale in percent (grid and snap distance follow it).
    void setScalePercent(int percent);
    int scalePercent() const { return scalePercent_; }
    double z() const { return z_; }
    double inverseZ() const { return 1.0 / z_; }

    // ---- nodes ------------------------------------------------------------------
    void addNode(AuditNode* node);
    bool bringToFront(AuditNode* node);
    void selectOnly(AuditNode* node);
    void clearSelection();
    int selectedCount() const;
    void selectInRect(const AuditRect& rect);
    AuditHit hitTest(int px, int py);
    void removeNode(AuditNode* node);
    void removeSelected();
    void clear();
    vellora::MetaObject* selectedObject() const;
    void objects(std::vector<vellora::MetaObject*>& list) const;
    // The child graphs of the submodule nodes, by name without regard to case.
    std::vector<AuditGraph*> submoduleGraphs() const;
    void collectObjects();

    // ---- edges ----------------------------------------------------------------
    void connect(AuditJunction* from, AuditJunction* to);
    void removeEdge(AuditEdge* edge);

    // ---- geometry and snapping (pixels) -----------------------------------------
    void ceilToGrid(int& w, int& h) const;
    void snapToNodePoint(int& x, int& y) const;
    void snapPoint(int& x, int& y) const;
    void beginDrag();
    void dragSelected(int dx, int dy);
    void resizeNode(AuditNode* node, int w, int h);
    void nudgeSelected(int dx, int dy);
    void nudgeResizeSelected(int dx, int dy);
    void updateBounds();

    // Lays out and draws nodes and edges (AuditRenderContext.h).
    void draw(AuditRenderContext& context);

    // ---- archive (AuditNodeRegistry.h) -----------------------------------------------
    void serialize(korr::Archive& archive);
    void serializeNodes(korr::Archive& archive, bool selectionOnly);
    void serializeGraphTable(korr::Archive& archive, AuditGraph* exclude);
    void writeGraphRefs(korr::Archive& archive, AuditGraph* exclude)
    {
        serializeGraphTable(archive, exclude);
    }
    void writeNodesAndEdges(korr::Archive& archive, bool selectionOnly)
    {
        serializeNodes(archive, selectionOnly);
    }
    AuditGraph* rootGraph() { return root(); }

    wxWindow* window;
    const AuditServices* services;
    Session* session = nullptr;
    std::vector<AuditNode*> nodes;
    std::vector<AuditEdge*> edges;
    bool boundsDirty = true;
    AuditRect bounds;
    AuditGraphMetrics metrics;
    AuditJunction* hoveredJunction = nullptr;
    std::unique_ptr<AuditNodeMouse> mouseNode;
    bool objectsDirty = true;
    std::vector<vellora::MetaObject*> liveObjects;
    korr::Signal<> changed;
    int gridSize = 5;
    int snapDistance = 5;
    bool snapToGrid = true;
    bool snapToNodes = true;
    bool locked = false;
    bool visible = false;
    AuditGraph* parent = nullptr;
    AuditViewHost* view = nullptr;
    AuditNodeSubmodule* ownerNode = nullptr;
    korr::String name;
    korr::Signal<AuditGraph*, korr::String> renamed;
    korr::Signal<AuditGraph*> destroyed;
    korr::Uuid uuid;

private:
    int scalePercent_ = 100;
    double z_ = 1.0;
};

} // namespace txcore
