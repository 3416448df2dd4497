#pragma once
// DockedWindowPanel: the window of a docked window, which holds its caption,
// its views and its tab strip, and FloatFrame, the tool frame that holds the
// panel while the docked window floats. installDockedWindowChrome puts
// their factories and those of the dock caption, the dock tab strip and
// the drag frame into the chrome table of a dock area's hooks.
//
// In a placed area the panel draws the frame border: five one-pixel rings,
// outer ring, three border rings (the active colour while the docked window
// has the focus) and inner ring, so that the views sit 5 pixels inside
// (borderInset 10); elsewhere they sit 1 pixel inside. Dragging that
// border resizes the docked window (not while it floats: the frame is then
// sized by the window manager), Ctrl+left-click selects it for the layout
// editor. With the border off the outermost pixel ring is cut away
// and the focused window gets the resize-handle window around it, made on a
// later turn of the main loop so that a burst of updates makes one.
// Context menus go to the active tab's target, once.
//
// GTK gives child windows no window region: the cut ring is kept as state
// (windowRegion) and painted in the area window's background, which is
// what would show through it.
//
// The panel tells its owner when it is destroyed (the owner callback runs
// once, from the destructor); a border drag under way then ends without
// calling the owner, and the mouse capture goes with the panel. Main thread
// only.
#include "app/docking/ResizeHandle.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/IDragResizable.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <functional>
#include <vector>

class wxContextMenuEvent;
class wxDC;
class wxMouseCaptureLostEvent;

namespace txcore {

class ResizeHandleWin;
struct DockHooks;

// The five process-wide colours of the frame border, made on first use
// (which installs the platform's system colours when no source is in
// effect, as the first window does). Until bound to a colour scheme they
// keep their defaults: active border highlight (13), inactive border button
// shadow (16), outer ring button shadow, inner ring button face (15),
// background button face.
struct DockFrameColours
{
    static DockFrameColours& instance();
    // Binds each colour to the scheme's entry of its key, in the order
    // inactive border, active border, outer ring, inner ring, background;
    // an entry the scheme lacks (or a missing key) leaves that colour.
    void bind(const std::vector<korr::String>& schemeKeys);

    korr::gui::wx::SmartColour activeBorder;
    korr::gui::wx::SmartColour inactiveBorder;
    korr::gui::wx::SmartColour outerRing;
    korr::gui::wx::SmartColour innerRing;
    korr::gui::wx::SmartColour background;

private:
    DockFrameColours();
};

// What a panel paints: rings from the outside in, then the filled rest.
struct DockFramePaint
{
    struct Ring
    {
        wxRect rect;
        wxColour colour;
    };
    std::vector<Ring> rings;
    wxRect fillRect;
    wxColour fill;
};

struct DockFrameState
{
    bool inPlacedArea = false;
    bool borderShown = true;
    bool active = false;
    // The fill colour of the panel and, when the owner has an area, the
    // background of the area's window (the fill of a borderless panel).
    wxColour fillColour;
    bool hasAreaBackground = false;
    wxColour areaBackground;
    wxColour activeBorder;
    wxColour inactiveBorder;
    wxColour outerRing;
    wxColour innerRing;
};

// The painting of a panel of that size and state.
DockFramePaint dockFramePaint(const wxSize& client, const DockFrameState& state);
void paintDockFrame(wxDC& dc, const DockFramePaint& paint);

class DockedWindowPanel : public korr::gui::wx::Panel,
                          public IDockedWindowPanel,
                          public IDragResizable
{
public:
    DockedWindowPanel(wxWindow* parent, DockedWindow* owner);
    ~DockedWindowPanel() override;

    wxWindow* panelWindow() override { return this; }
    void setOwnerCallback(std::function<void()> callback) override;
    void setFrameSizer(wxSizer* sizer) override { frameSizer_ = sizer; }
    void setArea(DockArea* area) override;
    void setBorderShown(bool on) override;
    int borderInset() override;
    void updateResizeHandles() override;
    void bindColours(const std::vector<korr::String>& schemeKeys) override;

    bool isInPlacedArea() const { return inPlacedArea_; }
    bool borderShown() const { return borderShown_; }
    // 4 in a placed area with the border shown, else 0.
    int borderWidth() const;
    wxSizer* frameSizer() const { return frameSizer_; }
    DockedWindow* owner() const { return owner_; }
    const std::vector<korr::String>& colourKeys() const { return colourKeys_; }
    const korr::gui::wx::SmartColour& fillColour() const { return fillColour_; }

    // The part of the panel that is shown: its client rectangle, less the
    // outermost pixel ring while the border is off (empty: all of it).
    const wxRect& windowRegion() const { return windowRegion_; }
    // What the panel paints now.
    DockFrameState frameState() const;

    bool showsResizeHandles() const;
    void removeResizeHandles();
    ResizeHandleWin* resizeHandles() const;
    bool handleUpdatePending() const { return handleUpdatePending_; }
    const ResizeHandle& borderResizer() const { return borderResizer_; }

    // The automation server's sizing: the floating frame while floating,
    // else the docked window's rectangle, its edge fractions and layout.
    void setWindowSize(const wxSize& size);
    void setWindowPosition(const wxPoint& point);

    // IDragResizable: the docked window's own operations.
    void resizeTo(int edges, const wxRect& rect) override;
    wxRect screenRect() override;
    void endResize() override;
    bool startMove(int button, const wxPoint& point) override;

protected:
    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;

private:
    void updateBorder();
    void applyRegion();
    void createResizeHandles();
    void followHandles();
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    DockArea* area() const;

    std::function<void()> ownerCallback_;
    DockedWindow* owner_;
    ResizeHandle borderResizer_;
    bool inPlacedArea_ = false;
    bool borderShown_ = true;
    bool handleUpdatePending_ = false;
    korr::gui::wx::SmartColour fillColour_;
    wxSizer* frameSizer_ = nullptr;
    korr::GuardedPtr<korr::GuardedObject> resizeHandles_;
    bool inContextMenu_ = false;
    wxRect windowRegion_;
    std::vector<korr::String> colourKeys_;
    wxBitmap paintBuffer_;
};

// A tool frame that floats on its parent. It is registered with the action
// handler while it lives, so that its keys run the program's commands and
// it shares the main frame's shortcuts.
class FloatFrame : public korr::gui::wx::Frame
{
public:
    FloatFrame(wxWindow* parent, const korr::String& title);
    ~FloatFrame() override;
};

// Puts every factory of the docked window's chrome into the hooks.
void installDockedWindowChrome(DockHooks& hooks);

} // namespace txcore
