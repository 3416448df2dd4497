#pragma once
// AuditNode: the common base of every box in an audit graph. A node has a
// position and size in graph units (1/96 inch; pixels are units times the
// graph's display scale, truncated), a list of owned junctions, a selected
// flag, a display mode and the virtual operations through which the graph,
// the view and the dialogs reach the kinds.
//
// Layout places the junctions: inputs first, then outputs, spread evenly
// along each side below the title band. Hit testing finds a junction within
// the junction radius (also in the margin outside the box), else the box
// itself and whether the point is on the resize grip.
//
// Main thread only.
#include "app/audit/AuditJunction.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourText.h"

#include <vector>

class wxWindow;

namespace korr {
class Archive;
}
namespace vellora {
class MetaObject;
}

namespace txcore {

class AuditGraph;
class AuditRenderContext;
class Session;
struct AuditHit;

enum class AuditNodeDisplayMode
{
    Default = 0,
    Icon = 1,
    Number = 2,
    Bar = 3,
    Scope = 4,
    Tacho = 5,
    Control = 6,
    Pot = 7,
    Grid = 8,
    Graph = 9
};

struct AuditRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool intersects(const AuditRect& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
    bool operator==(const AuditRect& other) const = default;
};

class AuditNode
{
public:
    explicit AuditNode(AuditGraph* graph);
    virtual ~AuditNode();
    AuditNode(const AuditNode&) = delete;
    AuditNode& operator=(const AuditNode&) = delete;

    // ---- virtual operations, in slot order -------------------------------
    virtual void serialize(korr::Archive& archive) = 0;
    virtual void draw(AuditRenderContext& context) = 0;
    virtual void setObject(vellora::MetaObject* object);
    virtual vellora::MetaObject* metaObject() const;
    virtual AuditGraph* subgraph() const;
    virtual AuditGraph* jumpTarget() const;
    virtual void invalidate();
    virtual void setPixelPosition(int x, int y);
    virtual void setPosition(double x, double y);
    virtual void hitTest(int px, int py, AuditHit& hit);
    virtual korr::ColourRgba fillColour(const AuditRenderContext& context) const;
    virtual AuditJunction* addJunction(AuditJunction::Direction direction, const korr::String& name);
    virtual void layout(AuditRenderContext& context);
    virtual void activate();
    virtual bool canOpen() const;
    virtual void open();
    virtual void collectObjects(std::vector<vellora::MetaObject*>& list);
    virtual bool isConfigurable() const;
    virtual void configure(wxWindow* parent);
    virtual korr::String name() const = 0;
    virtual korr::String caption() const = 0;
    virtual void setDisplayMode(AuditNodeDisplayMode mode);
    virtual void displayModes(std::vector<AuditNodeDisplayMode>& list) const;
    virtual void setLocked(bool locked);
    virtual void setSnapToGrid(bool on);
    virtual void setSnapToNodes(bool on);
    virtual void setVisible(bool visible);
    virtual void setSession(Session* session);
    virtual void resolveReferences(korr::Archive& archive);

    // ---- geometry in pixels of the unscrolled graph ----------------------
    int pixelX() const;
    int pixelY() const;
    int pixelWidth() const;
    int pixelHeight() const;
    AuditRect pixelRect() const;
    // The pixel rectangle grown by the junction radius, rounded up.
    AuditRect hitRect() const;
    AuditRect gripRect() const;
    AuditRect absoluteBodyRect() const;
    AuditRect absoluteContentRect() const;
    void setPixelSize(int w, int h);

    AuditJunction* findJunction(const korr::String& idname) const;
    // Takes the junction's edges out of the graph, then destroys it.
    void removeJunction(AuditJunction* junction);
    void removeAllJunctions();

    // The parts every kind archives (see AuditNodeRegistry.h).
    void serializeCommon(korr::Archive& archive);
    void serializeJunctions(korr::Archive& archive);

    // The common frame drawing: title in bold, the second text in the normal
    // font, junctions on top.
    void drawFrame(AuditRenderContext& context, const korr::String& title, const korr::String& text);

    AuditGraph* graph;
    std::vector<AuditJunction*> junctions;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    int dragOriginX = 0;
    int dragOriginY = 0;
    bool selected = false;
    bool layoutDirty = true;
    int minWidth = 32;
    int minHeight = 32;
    AuditRect bodyRect;
    AuditRect contentRect;
    double fontScale = 1.0;
    korr::Signal<AuditNode*> destroyed;
    bool untitled = false;
    AuditNodeDisplayMode displayMode = AuditNodeDisplayMode::Default;
};

} // namespace txcore
