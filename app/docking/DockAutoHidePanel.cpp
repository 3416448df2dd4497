/*
 * Slides an auto-hidden docked window out from one side of the workspace and back, borrowing the
 * window's panel for as long as the flyout exists. A timer moves step_ up while opening and down
 * while closing; place() turns the step into a rectangle, and the resulting resize lays out sash
 * and content. The wanted extents live in the docked window's geometry, which sash drags and the
 * still layout write. Closing ends in the workspace's hideFlyout, which destroys the flyout, so no
 * member may be touched after it.
 */
#include "app/docking/DockAutoHidePanel.h"

#include "app/docking/DockSash.h"
#include "app/docking/IDockAutoHideHost.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "gui/widgets/LayoutHelpers.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdint>

namespace txcore {

namespace {

// Shared by all flyouts. With 1, the flyout is shown at step 0 and the first timer tick already
// completes the opening.
int g_autohideFrames = 1;

} // namespace

// ---- the process-wide number of steps ------------------------------------------------

int DockAutoHidePanel::autohideFrames()
{
    return g_autohideFrames;
}

int DockAutoHidePanel::setAutohideFrames(int frames)
{
    // Seen as unsigned, a negative number is huge: -1 turns into kMaxFrames, not into 0, which
    // would switch the sliding off.
    g_autohideFrames = unsigned(frames) > unsigned(kMaxFrames) ? kMaxFrames : frames;
    return g_autohideFrames;
}

const korr::String& DockAutoHidePanel::autohideFramesKey()
{
    static const korr::String key("autohide_frames");
    return key;
}

void DockAutoHidePanel::loadAutohideFrames(const korr::ISettings& settings)
{
    // A value that is not a number, or none at all, falls to the default branch and leaves the
    // current setting alone.
    const korr::Variant value = settings.value(autohideFramesKey());
    switch (value.kind()) {
    case korr::Variant::Kind::Int32:
    case korr::Variant::Kind::UInt32:
    case korr::Variant::Kind::Int64:
    case korr::Variant::Kind::UInt64:
    case korr::Variant::Kind::Double:
    case korr::Variant::Kind::Float: {
        // Compared without sign: anything outside 0 to 64, however large,
        // becomes 64.
        const std::int64_t v = value.toInt64();
        // Limited while still 64 bits wide: 4294967297 cut down to int first would typically pass
        // as 1, but here it becomes kMaxFrames.
        setAutohideFrames(v < 0 || v > kMaxFrames ? kMaxFrames : int(v));
        break;
    }
    default:
        break;
    }
}

void DockAutoHidePanel::saveAutohideFrames(korr::ISettings& settings)
{
    settings.setValue(autohideFramesKey(), korr::Variant(g_autohideFrames));
}

// ---- the flyout ------------------------------------------------------------------------

DockAutoHidePanel::DockAutoHidePanel(wxWindow* parent, IDockAutoHideHost* workspace, int side,
                                     DockedWindow* window)
    : Panel(parent, "panel", 0), workspace_(workspace), side_(side), dockedWindow_(window),
      animationTimer_(this)
{
    setBackgroundSmartColour(korr::gui::wx::SmartColour(wxSYS_COLOUR_BTNSHADOW));
    // Counts as moving during construction, so that layouts run on half-built sizes do not write
    // those sizes into the window's geometry.
    animation_ = Opening;
    Bind(wxEVT_SIZE, &DockAutoHidePanel::onSize, this);
    sash_ = new DockSash(this, this, kSashThickness,
                         side == 1 || side == 4 ? wxHORIZONTAL : wxVERTICAL);
    sash_->SetSize(kSashThickness, kSashThickness);
    host_ = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    if (window) {
        if (IDockedWindowPanel* panel = window->panel()) {
            wxWindow* p = panel->panelWindow();
            korr::gui::wx::reparentWindow(p, host_);
            const ComponentGeometry& g = window->geometry();
            host_->SetMinSize(wxSize(g.horz.min, g.vert.min));
            auto* box = new wxBoxSizer(wxVERTICAL);
            box->Add(p, 1, wxEXPAND);
            host_->SetSizer(box);
        }
        window->setVisible(true);
    }
    Layout();
    place();
    animation_ = Still;
    Bind(wxEVT_TIMER, &DockAutoHidePanel::onTimer, this, animationTimer_.GetId());
}

DockAutoHidePanel::~DockAutoHidePanel()
{
    animationTimer_.Stop();
    // The sash is a child window and is destroyed by the base class, after this object's own part
    // is gone; until then it must have no handler to call.
    if (sash_)
        sash_->setHandler(nullptr);
    if (DockedWindow* w = dockedWindow()) {
        IDockedWindowPanel* panel = w->panel();
        wxWindow* p = panel ? panel->panelWindow() : nullptr;
        // A window whose new state took its panel elsewhere (docked again,
        // floating) keeps it there, shown.
        if (!p || p->GetParent() == host_) {
            // Without a panel the window is still marked hidden. A panel is then handed back to
            // its dock area, because as a child of host_ it would be destroyed with the flyout.
            w->setVisible(false);
            auto* area = dynamic_cast<DockArea*>(w->dockArea());
            wxWindow* home = area ? area->areaWindow() : nullptr;
            if (p && home)
                korr::gui::wx::reparentWindow(p, home);
        }
    }
}

DockedWindow* DockAutoHidePanel::dockedWindow() const
{
    return dockedWindow_.get();
}

DockRect DockAutoHidePanel::contentRect() const
{
    return workspace_ ? workspace_->areaScreenRect() : DockRect{};
}

void DockAutoHidePanel::open()
{
    step_ = 0;
    if (autohideFrames() == 0) {
        // Nothing to slide: the flyout is at its full extent at once.
        animation_ = Still;
    } else {
        animation_ = Opening;
        animationTimer_.Start(kStepMs, wxTIMER_CONTINUOUS);
    }
    place();
    Show();
}

void DockAutoHidePanel::close()
{
    if (autohideFrames() == 0) {
        animationTimer_.Stop();
        animation_ = Still;
        if (workspace_)
            workspace_->hideFlyout(false);
        return;
    }
    // Starts from the full count. With 4 frames the ticks place steps 3, 2 and 1, and the fourth
    // reaches 0 and hides the flyout.
    step_ = autohideFrames();
    animation_ = Closing;
    animationTimer_.Start(kStepMs, wxTIMER_CONTINUOUS);
}

void DockAutoHidePanel::onTimer(wxTimerEvent&)
{
    animationTick();
}

void DockAutoHidePanel::animationTick()
{
    if (animation_ == Opening) {
        ++step_;
        // The frame count is read at each tick, so lowering it during a slide still ends the
        // slide. The state becomes Still before place(), which then uses the full extent and the
        // still layout.
        if (step_ >= autohideFrames()) {
            animationTimer_.Stop();
            animation_ = Still;
        }
        place();
        if (workspace_)
            workspace_->updateVisibleRegion();
    } else if (animation_ == Closing) {
        --step_;
        if (step_ >= 1) {
            place();
            return;
        }
        animationTimer_.Stop();
        // The workspace destroys this flyout.
        if (workspace_)
            workspace_->hideFlyout(false);
    }
}

void DockAutoHidePanel::place()
{
    DockedWindow* w = dockedWindow();
    if (!w)
        return;
    const ComponentGeometry& g = w->geometry();
    const DockRect r = autoHideFlyoutRect(side_, contentRect(), g.horz.autohide, g.vert.autohide,
                                          sash_->GetSize(), animation_, step_, autohideFrames());
    wxPoint position(r.x, r.y);
    // The rectangle is in screen coordinates, while SetSize on a child expects those of the
    // parent's client area.
    if (wxWindow* parent = GetParent())
        position = parent->ScreenToClient(position);
    const wxSize before = GetSize();
    SetSize(position.x, position.y, r.width, r.height);
    // Still at a size it had while sliding (or while being made): no size
    // event comes, yet the content must take its still layout.
    if (animation_ == Still && GetSize() == before)
        layoutContent();
    Refresh();
}

void DockAutoHidePanel::onSize(wxSizeEvent& event)
{
    if (GetAutoLayout())
        Layout();
    event.Skip();
    layoutContent();
}

void DockAutoHidePanel::layoutContent()
{
    DockedWindow* w = dockedWindow();
    if (!w || !w->panel() || !sash_ || !host_)
        return;
    const wxSize client = GetClientSize();
    const int W = client.x;
    const int H = client.y;
    const wxSize sashSize = sash_->GetSize();
    const int sw = sashSize.x;
    const int sh = sashSize.y;
    ComponentGeometry& g = w->geometry();
    int a = g.horz.autohide;
    int b = g.vert.autohide;
    wxPoint hostPosition(0, 0);
    const bool still = animation_ == Still;
    // a and b are the content's width and height. On sides 1 and 2 a sliding content keeps its
    // full extent and is shifted to move with the sash: on side 1 with H 50, sh 4 and b 200 its
    // top is at -155, so its last 45 rows show above the sash. On the other sides the content
    // starts behind the sash and its far end is cut off.
    switch (side_) {
    case 1:
        sash_->SetSize(0, H - sh - 1, W, sh);
        a = W;
        if (still)
            b = H - sh - 1;
        else
            hostPosition.y = H - sh - 1 - b;
        break;
    case 2:
        sash_->SetSize(W - sw - 1, 0, sw, H);
        b = H;
        if (still)
            a = W - sw - 1;
        else
            hostPosition.x = W - sw - 1 - a;
        break;
    case 3:
        sash_->SetSize(1, 0, sw, H);
        hostPosition.x = sw + 1;
        b = H;
        if (still)
            a = std::max(1, W - sw - 1);
        break;
    default:
        sash_->SetSize(0, 1, W, sh);
        hostPosition.y = sh + 1;
        a = W;
        if (still)
            b = std::max(1, H - sh - 1);
        break;
    }
    // Written back only at rest; the partial sizes of a slide would otherwise replace the extent
    // the user chose.
    if (still) {
        g.horz.autohide = std::max(a, int(kMinExtent));
        g.vert.autohide = std::max(b, int(kMinExtent));
    }
    // A client area smaller than the sash gives negative sizes, and wxWidgets reads -1 as
    // "default", hence the floor of 0.
    host_->SetSize(hostPosition.x, hostPosition.y, std::max(0, a), std::max(0, b));
    host_->Layout();
    w->layout();
    Refresh();
}

wxPoint DockAutoHidePanel::constrainSash(const wxPoint& corner)
{
    return constrainAutoHideSash(side_, contentRect(), corner);
}

void DockAutoHidePanel::sashMoved(const wxPoint& corner)
{
    // During a slide the frame has a partial extent, from which no meaningful new one could be
    // worked out.
    if (animation_ != Still)
        return;
    DockedWindow* w = dockedWindow();
    if (!w)
        return;
    const wxPoint c = constrainSash(corner);
    const wxRect f = GetScreenRect();
    const wxSize sashSize = sash_->GetSize();
    ComponentGeometry& g = w->geometry();
    // Sides 1 and 2 measure from the flyout's near edge to the sash: on side 2 with f.x 100 and
    // c.x 350 the width is 249. The others measure from the sash to the far edge: on side 3 with
    // f.x 500, f.width 300, c.x 450 and a sash of 4 it is 344. place() then applies the new
    // extent.
    switch (side_) {
    case 1:
        g.vert.autohide = c.y - f.y - 1;
        break;
    case 2:
        g.horz.autohide = c.x - f.x - 1;
        break;
    case 3:
        g.horz.autohide = f.x + f.width - c.x - sashSize.x - 2;
        break;
    default:
        g.vert.autohide = f.y + f.height - sashSize.y - c.y - 2;
        break;
    }
    place();
}

} // namespace txcore
