/*
 * Shows an editable graph of nodes and edges in a scrolled panel, backed by an off-screen canvas.
 * Mouse and key events are converted to graph coordinates, hit-tested on the shown graph and
 * turned into selection, moving, resizing or connecting; the result marks the canvas dirty, and
 * the next paint redraws it. The view owns the root graph, while a second pointer names the graph
 * on screen, which can also be a submodule. Session changes move the data listeners and the
 * value-change subscription to the new ECU, so a value change repaints only when it touches a
 * displayed object. Context menu actions add, configure, switch and delete nodes, and a
 * registration function makes the view available by name.
 */
#include "app/audit/AuditView.h"

#include "app/audit/AuditClipboard.h"
#include "app/audit/AuditModuleBar.h"
#include "app/audit/AuditNodeConfigDialog.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeMetaObject.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditServices.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModifierParameterModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

// The position in this table is the colour's identity: bindColours pairs it with the fallback at
// the same index, and drawGraph reads it by number. Index 3, for example, is the input colour,
// falls back to #FFDF00 and ends up in the context's input field. Inserting or reordering a key
// means changing all three places together.
constexpr const char* kColourKeys[13] = {
    "Preferences/AuditBg",        "Preferences/AuditEdge",        "Preferences/AuditOutput",
    "Preferences/AuditInput",     "Preferences/AuditInOutHover",  "Preferences/AuditShadow",
    "Preferences/AuditTitleBg",   "Preferences/AuditNodeFill",    "Preferences/AuditModuleFill",
    "Preferences/AuditNodeOutline", "Preferences/AuditNodeText",  "Preferences/AuditInOutText",
    "Preferences/AuditInOutTextBg"};

// Works on its own copy, so the bound colour keeps its alpha. drawGraph passes 51 for the shadow,
// which is 51/255 or 20 percent, and 127 for outlines, about half.
korr::ColourRgba withAlpha(korr::ColourRgba colour, std::uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

// The viewport: a plain panel whose handlers are the view's.
class AuditViewViewport : public wxWindow
{
public:
    explicit AuditViewViewport(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxBORDER_NONE | wxWANTS_CHARS, "AuditViewViewport")
    {
        // Tells wxWidgets that the paint handler covers the whole area, so the background is not
        // erased first and redraws do not flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
    }
};

} // namespace

AuditView::AuditView(wxWindow* parent, const AuditServices* services)
    : AppViewPanel(parent, "AuditView", wxBORDER_NONE | wxWANTS_CHARS), services_(services)
{
    setBestSize(gw::scaleByDpi(this, 400, 300));
    bindColours();
    moduleBar_ = new AuditModuleBar(this, this);
    panel_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxVSCROLL | wxHSCROLL | wxWANTS_CHARS, "panel");
    viewport_ = new AuditViewViewport(panel_);
    // The panel owns the scrollbars and the scroll position, but the viewport is the window being
    // scrolled. That is why scroll and size events are bound on the panel, and paint and mouse
    // events on the viewport.
    panel_->SetTargetWindow(viewport_);
    panel_->SetScrollRate(10, 10);

    // The graph is handed the viewport, so this must follow the viewport's creation. root_ owns
    // the graph; current_ only points to whichever graph is shown and starts out at the root.
    root_ = std::make_unique<AuditGraph>(viewport_, services_);
    root_->view = this;
    root_->setVisible(true);
    current_ = root_.get();
    // A change signalled by the root may alter which objects are shown, so it takes the full
    // refresh that also registers the data listeners again.
    changedConnection_ = root_->changed.connect([this] { refreshGraph(); });
    titleConnection_ =
        titleChanged().connect([this](const String&) { root_->rename(title()); });
    moduleBar_->setGraph(root_.get());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(moduleBar_, 0, wxEXPAND);
    sizer->Add(panel_, 1, wxEXPAND);
    SetSizer(sizer);

    // The empty handler swallows the erase event; the default one would fill the background before
    // each paint.
    viewport_->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    viewport_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    // Mouse positions are relative to the visible window while nodes live in graph coordinates.
    // With the view scrolled by (30, 50), a click at (100, 40) means graph point (130, 90).
    const auto graphPoint = [this](const wxMouseEvent& e) {
        const wxPoint offset = scrollOffset();
        return wxPoint(e.GetX() + offset.x, e.GetY() + offset.y);
    };
    viewport_->Bind(wxEVT_LEFT_DOWN, [this, graphPoint](wxMouseEvent& e) {
        viewport_->SetFocus();
        const wxPoint p = graphPoint(e);
        press(p.x, p.y, e.ControlDown());
        // Capturing keeps motion and button-up events coming when the pointer leaves the window
        // during a drag. The check is needed because a window must not capture the mouse twice.
        if (!viewport_->HasCapture())
            viewport_->CaptureMouse();
    });
    viewport_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
        if (viewport_->HasCapture())
            viewport_->ReleaseMouse();
        release();
    });
    // The system has already taken the capture away here, so only the drag is ended. Without this
    // handler the view would stay in its dragging state with no button-up to finish it.
    viewport_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { release(); });
    viewport_->Bind(wxEVT_LEFT_DCLICK, [this, graphPoint](wxMouseEvent& e) {
        const wxPoint p = graphPoint(e);
        doubleClick(p.x, p.y);
    });
    viewport_->Bind(wxEVT_MOTION, [this, graphPoint](wxMouseEvent& e) {
        const wxPoint p = graphPoint(e);
        // A press in a locked layout leaves dragging_ false, so moving with the button down then
        // falls through to hover, which also ignores a locked graph.
        if (e.LeftIsDown() && dragging_)
            dragTo(p.x, p.y);
        else
            hover(p.x, p.y);
    });
    // Remembers where new nodes should go, and skips the event so that the normal context menu
    // processing still follows.
    viewport_->Bind(wxEVT_RIGHT_DOWN, [this, graphPoint](wxMouseEvent& e) {
        const wxPoint p = graphPoint(e);
        setMenuPosition(p.x, p.y);
        e.Skip();
    });
    // Keys that arrowKey does not use are passed on, so arrows can still reach the default
    // handling when nothing is selected.
    const auto keys = [this](wxKeyEvent& e) {
        if (!arrowKey(e.GetKeyCode(), e.ControlDown()))
            e.Skip();
    };
    viewport_->Bind(wxEVT_KEY_DOWN, keys);
    panel_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        onSize();
        e.Skip();
    });
    // The canvas holds only the visible part, drawn at the current offset, so each scroll step
    // needs a full redraw. Skipping lets the scrolled window handle the event too; Refresh merely
    // queues a paint, which reads the offset later.
    panel_->Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& e) {
        e.Skip();
        dirty_ = true;
        viewport_->Refresh(false);
    });
    for (const wxEventTypeTag<wxScrollWinEvent> type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM,
                                   wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                                   wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                                   wxEVT_SCROLLWIN_THUMBRELEASE})
        panel_->Bind(type, [this](wxScrollWinEvent& e) {
            e.Skip();
            dirty_ = true;
            viewport_->Refresh(false);
        });
}

AuditView::~AuditView()
{
    // The order matters. The connections go first so that tearing down the graph cannot call back
    // into the view, and the listeners go while the session can still be asked for its ECU. The
    // module bar lets go of the graph before root_ is destroyed, and the null current_ turns any
    // late call into an early return.
    changedConnection_.disconnect();
    titleConnection_.disconnect();
    valuesConnection_.disconnect();
    clearDataListeners();
    current_ = nullptr;
    moduleBar_->disconnectAll();
    root_.reset();
    if (korr::VdfObjectSelectDialog* dialog = picker_.get())
        dialog->Destroy();
}

void AuditView::bindColours()
{
    // The preferences' own defaults, for a program (or test) whose colour
    // table does not hold the keys.
    static const char* const fallbacks[13] = {
        "System/ControlLight", "#696969", "#3CB371", "#FFDF00", "#FFFFFF", "#000000", "#5A5A5A",
        "#1E1E1E",             "#3C3C3C", "#000000", "#FFFFFF", "#FFFFFF", "#696969"};
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        // A key that does not parse is replaced by the fallback at the same index, so each entry
        // ends up with a colour to draw with.
        if (!colours_[i].parse(String(kColourKeys[i])))
            colours_[i].parse(String(fallbacks[i]));
        colours_[i].makeCurrentDefault();
    }
}

// GetViewStart counts in scroll units, not pixels. With the rate of 10 set in the constructor, a
// start of (3, 5) gives an offset of (30, 50).
wxPoint AuditView::scrollOffset() const
{
    int ux = 0;
    int uy = 0;
    panel_->GetScrollPixelsPerUnit(&ux, &uy);
    const wxPoint start = panel_->GetViewStart();
    return {start.x * ux, start.y * uy};
}

IWorkPage* AuditView::hostPage()
{
    return dynamic_cast<IWorkPage*>(workPage());
}

// ---- drawing -----------------------------------------------------------------------

void AuditView::drawGraph(gw::AggCanvas& canvas)
{
    // The numbers passed to this helper are positions in kColourKeys.
    auto colour = [this](int i) { return colours_[std::size_t(i)].value(); };
    canvas.clear(gw::aggColour(colour(0)));
    if (!current_)
        return;
    AuditRenderContext context(canvas, current_->metrics, gw::dpiPercent(viewport_));
    AuditColours& c = context.colours;
    c.background = colour(0);
    c.edge = colour(1);
    c.output = colour(2);
    c.input = colour(3);
    c.hover = colour(4);
    c.shadow = withAlpha(colour(5), 51);
    c.titleBg = colour(6);
    c.nodeFill = colour(7);
    c.moduleFill = colour(8);
    c.nodeOutline = withAlpha(colour(9), 127);
    c.nodeText = colour(10);
    c.inOutText = colour(11);
    c.inOutTextBg = colour(12);
    c.highlight = gw::toRgba(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    const wxPoint offset = scrollOffset();
    // Scrolling right moves the content left, hence the minus sign. This mirrors the mouse
    // handlers, which add the same offset, so drawing and hit testing agree.
    context.scrollX = -offset.x;
    context.scrollY = -offset.y;
    current_->draw(context);
    // The band is stored in graph coordinates and shifted to the window here. The right and bottom
    // edges are inclusive: x 200 and width 50 at offset 30 cover 170 to 219. A band with no width
    // or height is not drawn, so a plain click shows nothing.
    if (rubberBand_ && band_.width > 0 && band_.height > 0) {
        const double x1 = band_.x - offset.x;
        const double y1 = band_.y - offset.y;
        context.fillRoundedRect(x1, y1, x1 + band_.width - 1, y1 + band_.height - 1, 0.0,
                                withAlpha(c.highlight, 127));
    }
}

void AuditView::onPaint()
{
    // Guards against a nested paint while one is in progress. Each later way out of this method
    // has to clear the flag, or the view would stop painting for good.
    if (painting_)
        return;
    painting_ = true;
    wxPaintDC dc(viewport_);
    // The canvas is created by the first size event. A paint that comes earlier just fills the
    // window with the background colour.
    if (!buffer_) {
        dc.SetBackground(wxBrush(gw::toColour(colours_[0].value())));
        dc.Clear();
        painting_ = false;
        return;
    }
    // The graph is drawn again only when marked dirty; a window that is merely uncovered gets the
    // existing canvas copied back.
    redrawIfDirty();
    wxBitmap bitmap;
    if (buffer_->copyTo(bitmap))
        dc.DrawBitmap(bitmap, 0, 0, false);
    painting_ = false;
}

// Returns true only if it drew. Without a canvas the dirty flag stays set, so the pending redraw
// is done once one exists.
bool AuditView::redrawIfDirty()
{
    if (!dirty_ || !buffer_)
        return false;
    drawGraph(*buffer_);
    dirty_ = false;
    return true;
}

void AuditView::onSize()
{
    const wxSize size = panel_->GetClientSize();
    if (!buffer_)
        buffer_ = std::make_unique<gw::AggCanvas>();
    // The canvas matches the client area, not the whole graph, which keeps its memory independent
    // of graph size. A collapsed panel can report 0, so each side is kept at 1 or more.
    buffer_->resize(std::max(1, size.x), std::max(1, size.y));
    dirty_ = true;
    viewport_->SetSize(size);
    updateVirtualSize();
    viewport_->Refresh(false);
}

void AuditView::updateVirtualSize()
{
    if (!current_)
        return;
    current_->updateBounds();
    const AuditRect b = current_->bounds;
    // The scrollable area runs from the origin to the far edge of the bounds, not just across
    // their width: x 50 and width 300 need 350 pixels.
    int w = std::max(1, b.x + b.width);
    int h = std::max(1, b.y + b.height);
    // During a drag the area may grow but not shrink below its size at the press. Otherwise moving
    // the outermost node inward would change the scroll range, and with it the view, under the
    // pointer.
    if (holdSize_) {
        w = std::max(w, heldSize_.x);
        h = std::max(h, heldSize_.y);
    }
    viewport_->SetVirtualSize(w, h);
    panel_->SetVirtualSize(w, h);
}

// The common path after an edit that leaves the set of shown objects alone: repaint, tell the host
// that the layout changed and fit the scroll area. Use refreshGraph when objects come or go.
void AuditView::graphChanged()
{
    dirty_ = true;
    viewport_->Refresh(false);
    if (IViewHost* host = viewHost())
        host->setLayoutModified();
    updateVirtualSize();
}

void AuditView::refreshGraph()
{
    graphChanged();
    rebuildDataListeners();
}

// Switches the display without transferring ownership. A null or already shown graph is ignored,
// so callers need not check. The old graph is hidden before the new one is shown, and the viewport
// is frozen so that the steps in between are not seen.
void AuditView::showGraph(AuditGraph* graph)
{
    if (!graph || graph == current_)
        return;
    viewport_->Freeze();
    if (current_)
        current_->setVisible(false);
    current_ = graph;
    current_->setVisible(true);
    // The hit still points to a node or junction of the graph just left.
    hover_ = AuditHit{};
    updateVirtualSize();
    dirty_ = true;
    viewport_->Refresh(false);
    moduleBar_->setGraph(graph);
    rebuildDataListeners();
    viewport_->Thaw();
    ++queuedRedraws_;
    // A second pass runs from the event loop, once the current event is done. The view may be
    // destroyed before then, so the callback holds a weak reference and does nothing if it has
    // gone.
    CallAfter([weak = wxWeakRef<wxWindow>(this)] {
        if (auto* view = dynamic_cast<AuditView*>(weak.get())) {
            view->graphChanged();
            view->Refresh();
            view->viewport_->Update();
        }
    });
}

// ---- live data ----------------------------------------------------------------------

void AuditView::onListenerData(const vellora::DataListenerRecord&, std::uint32_t, std::uint32_t)
{
    // The embedded views follow their own models; the registration is what
    // makes the comms engine read the data.
}

// Listeners are removed only while the session still has the ECU they were registered with.
// Otherwise the stored pointer is compared but not used, since that ECU may no longer exist, and
// the records are simply dropped.
void AuditView::clearDataListeners()
{
    if (listenerEcu_) {
        auto* session = dynamic_cast<Session*>(this->session());
        if (session && session->ecu() == listenerEcu_)
            for (const vellora::DataListener& listener : listeners_)
                listenerEcu_->removeDataListener(listener);
    }
    listeners_.clear();
    listenerEcu_ = nullptr;
}

// Replaces all registrations instead of working out the difference. The live object list is
// collected first, because both this loop and onValuesChanged read it. Without an ECU the method
// ends with no listeners, and setSession runs it again when a session arrives.
void AuditView::rebuildDataListeners()
{
    if (!current_)
        return;
    current_->collectObjects();
    clearDataListeners();
    auto* session = dynamic_cast<Session*>(this->session());
    vellora::Ecu* ecu = session ? session->ecu() : nullptr;
    if (!ecu)
        return;
    listenerEcu_ = ecu;
    std::uint32_t serial = 0;
    for (vellora::MetaObject* object : current_->liveObjects) {
        const vellora::EcuDataRef range = object->wholeDataRef();
        vellora::DataListener listener;
        listener.callback =
            vellora::DataListenerCallback::of<AuditView, &AuditView::onListenerData>(this);
        listener.address = range.address;
        listener.size = range.size;
        listener.page = range.page;
        listener.serial = serial++;
        // Only accepted registrations are kept, so clearDataListeners later removes exactly those.
        // The serial advances even for a refused one, so it is the object's position in the live
        // list, not in listeners_.
        if (ecu->addDataListener(listener))
            listeners_.push_back(listener);
    }
}

// ---- mouse and keys -------------------------------------------------------------------

void AuditView::publishSelection()
{
    if (!current_)
        return;
    if (vellora::MetaObject* object = current_->selectedObject())
        if (auto* session = dynamic_cast<Session*>(this->session()))
            session->setCurrentObject(object);
}

// Decides what the following drag will do, from what lies under the pointer: empty space starts a
// rubber band, a junction starts an edge, and a node is moved, or resized if its grip was hit. All
// state of an earlier drag is cleared first, so at most one of these modes is active.
void AuditView::press(int x, int y, bool ctrl)
{
    dragSource_ = nullptr;
    rubberBand_ = false;
    pressed_ = nullptr;
    pressOnGrip_ = false;
    dragging_ = false;
    if (!current_)
        return;
    hover_ = current_->hitTest(x, y);
    // A locked layout still allows selecting. Returning before dragging_ is set makes dragTo and
    // release do nothing for this press.
    if (root_->locked) {
        if (hover_.node && !hover_.node->selected) {
            current_->selectOnly(hover_.node);
            current_->bringToFront(hover_.node);
            graphChanged();
            publishSelection();
        } else if (!hover_.node) {
            current_->clearSelection();
            graphChanged();
        }
        return;
    }
    if (!hover_.node && !hover_.junction) {
        rubberBand_ = true;
        bandX_ = x;
        bandY_ = y;
        band_ = {x, y, 0, 0};
        current_->selectInRect(band_);
    } else if (hover_.junction) {
        dragSource_ = hover_.junction;
        startX_ = dragSource_->pixelX();
        startY_ = dragSource_->pixelY();
        // The loose edge is a real one, tied to a hidden helper node that follows the pointer. An
        // output is joined to the helper's junction 0 as target, an input to its junction 1 as
        // source, so the edge always runs from output to input. release removes it again.
        AuditNodeMouse& mouse = *current_->mouseNode;
        if (dragSource_->direction == AuditJunction::out)
            current_->connect(dragSource_, mouse.junctions[0]);
        else
            current_->connect(mouse.junctions[1], dragSource_);
        mouse.setPixelPosition(x, y);
        dirty_ = true;
        viewport_->Refresh(false);
    } else {
        pressed_ = hover_.node;
        pressOnGrip_ = hover_.onResizeGrip;
        startX_ = x;
        startY_ = y;
        startW_ = pressed_->pixelWidth();
        startH_ = pressed_->pixelHeight();
        // A node that is already selected keeps the whole selection, which lets a group be dragged
        // by any member. On an unselected node, Ctrl adds it to the selection, while a plain press
        // replaces the selection.
        if (!pressed_->selected) {
            if (ctrl)
                pressed_->selected = true;
            else
                current_->selectOnly(pressed_);
            current_->bringToFront(pressed_);
            graphChanged();
            publishSelection();
        }
        current_->beginDrag();
    }
    dragging_ = true;
    // updateVirtualSize uses this size as its lower limit until release clears the hold.
    heldSize_ = panel_->GetVirtualSize();
    holdSize_ = true;
    if (!rubberBand_ && !dragSource_) {
        startX_ = x;
        startY_ = y;
    }
}

void AuditView::dragTo(int x, int y)
{
    if (!current_ || !dragging_)
        return;
    if (rubberBand_) {
        // The pointer may move up or left of the press point, so the corner is the minimum and the
        // size the absolute difference. Pressing at (120, 80) and moving to (90, 100) gives x 90,
        // y 80, width 30, height 20.
        band_ = {std::min(bandX_, x), std::min(bandY_, y), std::abs(x - bandX_),
                 std::abs(y - bandY_)};
        current_->selectInRect(band_);
        graphChanged();
        return;
    }
    if (dragSource_) {
        hover_ = current_->hitTest(x, y);
        AuditJunction* target = hover_.junction;
        AuditNodeMouse& mouse = *current_->mouseNode;
        // Over a junction of the opposite direction the loose end jumps onto it, showing that a
        // release there would connect. Elsewhere it follows the pointer.
        if (target && target != dragSource_ && target->direction != dragSource_->direction)
            mouse.setPixelPosition(target->pixelX(), target->pixelY());
        else
            mouse.setPixelPosition(x, y);
        dirty_ = true;
        viewport_->Refresh(false);
        updateVirtualSize();
        return;
    }
    // Offsets are measured from the press point, not from the previous event. Pressing at x 100
    // and moving to 110 and then 125 passes 10 and then 25, so dragSelected and resizeNode need
    // totals, not steps.
    const int dx = x - startX_;
    const int dy = y - startY_;
    if (pressed_ && !pressOnGrip_) {
        current_->dragSelected(dx, dy);
    } else if (pressed_) {
        current_->resizeNode(pressed_, startW_ + dx, startH_ + dy);
    }
    updateVirtualSize();
    dirty_ = true;
    viewport_->Refresh(false);
}

void AuditView::release()
{
    // Button-up and capture loss both lead here, so a second call, or one without a drag, must
    // have no effect.
    if (!dragging_)
        return;
    dragging_ = false;
    if (current_ && dragSource_) {
        // Uses the hit stored by the last dragTo. A click without movement still has the source
        // itself as its hit, so no edge is made. The helper node is excluded, because its edges
        // are about to be removed.
        AuditJunction* target = hover_.junction;
        if (target && target != dragSource_ && target->direction != dragSource_->direction &&
            target->node != current_->mouseNode.get()) {
            if (dragSource_->direction == AuditJunction::out)
                current_->connect(dragSource_, target);
            else
                current_->connect(target, dragSource_);
        }
    }
    holdSize_ = false;
    rubberBand_ = false;
    // Must come before hover_ is cleared, since the cursor depends on whether the pointer is still
    // on a grip.
    viewport_->SetCursor(hover_.onResizeGrip ? wxCursor(wxCURSOR_SIZENWSE) : wxNullCursor);
    hover_ = AuditHit{};
    dragSource_ = nullptr;
    pressed_ = nullptr;
    if (current_) {
        AuditNodeMouse& mouse = *current_->mouseNode;
        // Drops the temporary edge whether or not a real one was made. Taking the front each time
        // avoids iterating over a list that is being changed, and relies on removeEdge taking the
        // edge out of it.
        for (AuditJunction* junction : mouse.junctions)
            while (!junction->edges.empty())
                current_->removeEdge(junction->edges.front());
    }
    // With the hold lifted above, the scroll area can now shrink to fit the result.
    updateVirtualSize();
    graphChanged();
}

void AuditView::hover(int x, int y)
{
    if (!current_ || root_->locked)
        return;
    const AuditHit hit = current_->hitTest(x, y);
    // Repaints only when the hit differs from the stored one, so moving within the same node does
    // not redraw the graph for each motion event.
    if (hit.node != hover_.node || hit.junction != hover_.junction ||
        hit.onResizeGrip != hover_.onResizeGrip) {
        hover_ = hit;
        dirty_ = true;
        viewport_->Refresh(false);
    }
    wxCursor cursor = wxNullCursor;
    if (hit.onResizeGrip)
        cursor = wxCursor(wxCURSOR_SIZENWSE);
    else if (hit.junction)
        cursor = wxCursor(wxCURSOR_HAND);
    viewport_->SetCursor(cursor);
}

void AuditView::doubleClick(int x, int y)
{
    if (!current_)
        return;
    const AuditHit hit = current_->hitTest(x, y);
    if (hit.junction) {
        // A double click on a junction disconnects it from everything. This is tested before the
        // node, so such a click does not also activate the node.
        while (!hit.junction->edges.empty())
            current_->removeEdge(hit.junction->edges.front());
        graphChanged();
        return;
    }
    if (hit.node)
        hit.node->activate();
}

// The result tells the key handler whether the key was used up. With nothing selected it is false
// even for arrows. Each press passes one step of -1 or 1 on a single axis, and Ctrl resizes
// instead of moving.
bool AuditView::arrowKey(int keyCode, bool ctrl)
{
    if (!current_ || current_->selectedCount() == 0)
        return false;
    int dx = 0;
    int dy = 0;
    switch (keyCode) {
    case WXK_LEFT:
        dx = -1;
        break;
    case WXK_RIGHT:
        dx = 1;
        break;
    case WXK_UP:
        dy = -1;
        break;
    case WXK_DOWN:
        dy = 1;
        break;
    default:
        return false;
    }
    if (ctrl)
        current_->nudgeResizeSelected(dx, dy);
    else
        current_->nudgeSelected(dx, dy);
    return true;
}

// ---- adding nodes ---------------------------------------------------------------------------

void AuditView::addNodeAtMenu(AuditNode* node)
{
    node->setPixelPosition(menuX_, menuY_);
    current_->addNode(node);
    if (current_->visible)
        node->setVisible(true);
    graphChanged();
}

void AuditView::addObjects(const std::vector<vellora::MetaObject*>& objects)
{
    if (!current_ || objects.empty())
        return;
    const int grid = root_->gridSize;
    // Keeps the first node at least one grid step from the top and left. Integer division then
    // rounds down to the grid: with a step of 10, a menu position of (37, 4) becomes (37, 10) and
    // then (30, 10).
    int x = std::max(menuX_, grid);
    int y = std::max(menuY_, grid);
    if (root_->snapToGrid) {
        x = x / grid * grid;
        y = y / grid * grid;
    }
    for (vellora::MetaObject* object : objects) {
        auto* node = new AuditNodeMetaObject(current_);
        node->setObject(object);
        node->setPixelPosition(x, y);
        current_->addNode(node);
        node->setVisible(current_->visible);
        // Each further object is placed 10 pixels lower, so several added at once do not hide each
        // other completely.
        y += 10;
    }
    refreshGraph();
    viewport_->Update();
}

// One dialog serves both adding and switching objects, and is kept between uses. It is tied to the
// definition it was filled from and is replaced when the session has another one. Returns null
// when there is no definition to choose from.
korr::VdfObjectSelectDialog* AuditView::picker(const String& title)
{
    auto* session = dynamic_cast<Session*>(this->session());
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    if (!definition)
        return nullptr;
    if (picker_.get() && pickerDefinition_ != definition) {
        picker_->Destroy();
        picker_ = nullptr;
    }
    if (!picker_.get()) {
        auto* dialog = new korr::VdfObjectSelectDialog(this, title, definition);
        std::vector<korr::AbstractMetaObjectListModel*> lists;
        if (korr::ModelManager* models = session->modelManager()) {
            // Modifiers are listed first, and only if there are any, so no empty list is offered
            // for them.
            if (korr::ModifierParameterModel* modifiers = models->modifierModel())
                if (modifiers->rowCount() > 0)
                    lists.push_back(modifiers);
            lists.push_back(models->parameterModel());
            lists.push_back(models->optionModel());
            lists.push_back(models->tableModel());
            lists.push_back(models->mapModel());
            lists.push_back(models->logMapModel());
            lists.push_back(models->parameterTableModel());
        }
        dialog->setLists(lists);
        picker_ = dialog;
        pickerDefinition_ = definition;
    }
    // A kept dialog may still carry the title of its previous use.
    picker_->SetTitle(title);
    return picker_.get();
}

// A cancelled dialog gives an empty result, which addObjects ignores, so the menu action needs no
// check of its own.
std::vector<vellora::MetaObject*> AuditView::pickObjects()
{
    std::vector<vellora::MetaObject*> chosen;
    korr::VdfObjectSelectDialog* dialog = picker(translate("Add Object..."));
    if (!dialog)
        return chosen;
    dialog->setMultipleSelection(true);
    if (gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); }) != wxID_OK)
        return chosen;
    dialog->selectedObjects(chosen);
    return chosen;
}

// Cancelling, or confirming with nothing picked, returns the object passed in. Callers can
// therefore detect a real change by comparing the result with it.
vellora::MetaObject* AuditView::chooseObject(vellora::MetaObject* currentObject)
{
    korr::VdfObjectSelectDialog* dialog = picker(translate("Switch Object..."));
    if (!dialog)
        return currentObject;
    dialog->setMultipleSelection(false);
    dialog->selectObject(currentObject);
    if (gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); }) != wxID_OK)
        return currentObject;
    vellora::MetaObject* picked = dialog->selectedObject();
    return picked ? picked : currentObject;
}

void AuditView::addConfiguredNode(AuditNode* node)
{
    // Holds the new node until it is accepted. If no dialog can be made or the user cancels, it is
    // deleted on return; on OK, release passes it to the graph.
    std::unique_ptr<AuditNode> owned(node);
    AuditNodeConfigDialog* dialog = makeAuditNodeConfigDialog(*node, this, true, this);
    if (!dialog)
        return;
    const int answer = gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    if (answer == wxID_OK && dialog->node())
        addNodeAtMenu(owned.release());
    dialog->Destroy();
}

void AuditView::deleteSelectedNodes()
{
    if (!current_)
        return;
    current_->removeSelected();
    refreshGraph();
    // The stored hit may point to a node that has just been deleted.
    hover_ = AuditHit{};
}

// ---- AppView ------------------------------------------------------------------------------------

void AuditView::setLockedLayout(bool locked)
{
    if (root_->locked == locked)
        return;
    root_->setLocked(locked);
    layoutModified();
}

void AuditView::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* layout =
        model.findOrAddCategory(String("layout"), translate("Layout"));
    // The property callbacks can be called after the view is gone, so they look it up through a
    // weak reference. The getters then report false and the setters do nothing.
    wxWeakRef<wxWindow> self(this);
    const auto view = [self]() { return dynamic_cast<AuditView*>(self.get()); };
    auto locked = korr::makeProperty(
        korr::BoolPropertyPolicy(),
        korr::describeProperty(String("locked"), translate("Locked Layout"),
                               translate("Locks the layout from being modified with the mouse.")),
        [view] { return view() && view()->root_->locked; },
        [view](bool on) {
            if (AuditView* v = view())
                v->setLockedLayout(on);
        });
    model.addProperty(locked.get(), layout);
    auto grid = korr::makeProperty(
        korr::BoolPropertyPolicy(),
        korr::describeProperty(String("snap_to_grid"), translate("Snap To Grid"),
                               translate("Snap positions to grid.")),
        [view] { return view() && view()->root_->snapToGrid; },
        [view](bool on) {
            if (AuditView* v = view())
                v->root_->setSnapToGrid(on);
        });
    model.addProperty(grid.get(), layout);
    auto objects = korr::makeProperty(
        korr::BoolPropertyPolicy(),
        korr::describeProperty(String("snap_to_objects"), translate("Snap To Objects"),
                               translate("Snap egdes to objects.")),
        [view] { return view() && view()->root_->snapToNodes; },
        [view](bool on) {
            if (AuditView* v = view())
                v->root_->setSnapToNodes(on);
        });
    model.addProperty(objects.get(), layout);
}

void AuditView::setSession(IViewSession* session)
{
    // Must run before the base class switches sessions. clearDataListeners asks the current
    // session for its ECU, and after the switch the comparison would fail and leave the listeners
    // on the old one.
    clearDataListeners();
    valuesConnection_.disconnect();
    AppViewPanel::setSession(session);
    auto* own = dynamic_cast<Session*>(session);
    root_->setSession(own);
    if (vellora::Ecu* ecu = own ? own->ecu() : nullptr)
        valuesConnection_ = ecu->changed.connect(
            [this](const std::vector<vellora::ChangeDetail>& changes) { onValuesChanged(changes); });
    rebuildDataListeners();
}

void AuditView::onValuesChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    if (!current_ || current_->liveObjects.empty())
        return;
    // With no change records the loop below cannot find an overlap, so the repaint is decided
    // here.
    bool touched = changes.empty(); // a change of unknown extent
    for (vellora::MetaObject* object : current_->liveObjects) {
        const vellora::EcuDataRef range = object->wholeDataRef();
        for (const vellora::ChangeDetail& change : changes)
            if (range.hasAddress() && change.address < range.address + range.size &&
                range.address < change.address + change.size)
                touched = true;
    }
    if (touched) {
        dirty_ = true;
        viewport_->Refresh(false);
    }
}

void AuditView::serialize(korr::Archive& archive)
{
    // The session has to be in place before the graph is read, so that the root already has it
    // when its nodes are loaded.
    if (archive.loading())
        if (IViewSession* loading = IViewSession::fromContext(archive))
            if (loading != session())
                setSession(loading);
    AppViewPanel::serialize(archive);
    {
        korr::ArchiveElement element(L"graph", archive);
        if (element) {
            if (archive.loading()) {
                // A submodule on screen belongs to the content about to be read over, so the
                // display returns to the root first.
                showGraph(root_.get());
                current_ = root_.get();
            }
            root_->serialize(archive);
        }
    }
    if (archive.loading()) {
        // Hiding and showing the root applies visibility again, now that its content has been
        // read. The layout then starts out locked, whatever its state was before.
        root_->setVisible(false);
        root_->setVisible(true);
        root_->setLocked(true);
        refreshGraph();
    }
}

// Reports the objects of the graph on screen, not of the whole tree, and appends to whatever the
// list already holds.
void AuditView::collectObjects(ViewObjectList& list)
{
    if (!current_)
        return;
    std::vector<vellora::MetaObject*> objects;
    current_->objects(objects);
    for (vellora::MetaObject* object : objects)
        list.push_back(object);
}

void AuditView::copy()
{
    if (current_)
        auditCopyToClipboard(*current_);
}

void AuditView::paste()
{
    if (!current_)
        return;
    const String error = auditPasteFromClipboard(*current_);
    // Pasted nodes have to take on the graph's visibility; setting it on every node saves tracking
    // which ones are new.
    for (AuditNode* node : current_->nodes)
        node->setVisible(current_->visible);
    // A failed paste shows its message in the status bar when the top-level window is a frame. The
    // refresh below runs either way.
    if (!error.empty())
        if (auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)))
            frame->SetStatusText(error);
    refreshGraph();
}

bool AuditView::deleteSelection()
{
    deleteSelectedNodes();
    return true;
}

void AuditView::onSettingsChanged(wxEvent& event)
{
    AppViewPanel::onSettingsChanged(event);
    // Colours are bound again before the repaint is requested, so the next drawing uses the new
    // preferences.
    bindColours();
    dirty_ = true;
    Refresh(true);
    viewport_->Refresh(false);
    event.Skip();
}

void AuditView::refresh()
{
    dirty_ = true;
    viewport_->Refresh(false);
}

void AuditView::updateTitle()
{
    AppViewPanel::updateTitle();
    root_->rename(title());
}

gw::Icon AuditView::icon()
{
    return gw::loadIconOrNone("audit.png");
}

String AuditView::defaultTitle()
{
    return translate("Audit");
}

// Passes visibility on to the shown graph, so that what its nodes display follows the panel.
bool AuditView::Show(bool show)
{
    if (current_)
        current_->setVisible(show);
    return AppViewPanel::Show(show);
}

void AuditView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style, wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    if (!current_)
        return;
    if (event) {
        const wxPoint screen = event->GetPosition();
        // A menu opened from the keyboard carries no position. The last remembered one is then
        // kept, both for the hit test and for placing new nodes.
        if (screen != wxDefaultPosition) {
            const wxPoint client = viewport_->ScreenToClient(screen);
            const wxPoint offset = scrollOffset();
            setMenuPosition(client.x + offset.x, client.y + offset.y);
        }
    }
    hover_ = current_->hitTest(menuX_, menuY_);
    AuditNode* node = hover_.node;
    wxWeakRef<wxWindow> self(this);
    const auto view = [self]() { return dynamic_cast<AuditView*>(self.get()); };

    menu.appendSeparator();
    menu.appendItemWithIcon(root_->locked ? translate("Unlock Layout") : translate("Lock Layout"),
                            gw::loadIconOrNone("layout-lock.png"), [view] {
                                if (AuditView* v = view())
                                    v->setLockedLayout(!v->root_->locked);
                            });
    if (node) {
        // Must happen before the items are built, since the delete label depends on the number of
        // selected nodes. A node that is already selected leaves a multiple selection intact, so
        // the delete item still covers all of it.
        if (!node->selected) {
            current_->selectOnly(node);
            graphChanged();
        }
        if (current_->bringToFront(node)) {
            graphChanged();
            publishSelection();
        }
    }
    // Editing items exist only in an unlocked layout. The lock toggle above and the open item at
    // the end are offered in both states.
    if (!root_->locked) {
        menu.appendCheckItem(translate("Snap to Grid"), root_->snapToGrid, [view] {
            if (AuditView* v = view())
                v->root_->setSnapToGrid(!v->root_->snapToGrid);
        });
        menu.appendCheckItem(translate("Snap to Objects"), root_->snapToNodes, [view] {
            if (AuditView* v = view())
                v->root_->setSnapToNodes(!v->root_->snapToNodes);
        });
        menu.appendSeparator();
        menu.appendItemWithIcon(translate("Copy Selected"), gw::loadIconOrNone("copy.png"), [view] {
            if (AuditView* v = view())
                v->copy();
        });
        menu.appendItemWithIcon(translate("Paste"), gw::loadIconOrNone("paste.png"), [view] {
            if (AuditView* v = view())
                v->paste();
        });
        menu.appendSeparator();
        menu.appendItemWithIcon(translate("Add Object..."), gw::loadIconOrNone("plus.png"), [view] {
            if (AuditView* v = view())
                v->addObjects(v->pickObjects());
        });
        menu.appendItemWithIcon(translate("Add Operator..."), gw::loadIconOrNone("plus.png"),
                                [view] {
                                    if (AuditView* v = view())
                                        v->addConfiguredNode(new AuditNodeOperator(v->current_));
                                });
        menu.appendItemWithIcon(translate("Add Submodule..."), gw::loadIconOrNone("audit.png"),
                                [view] {
                                    if (AuditView* v = view())
                                        v->addConfiguredNode(new AuditNodeSubmodule(v->current_));
                                });
        menu.appendItemWithIcon(translate("Add Jump Module (Shortcut)..."),
                                gw::loadIconOrNone("audit-go.png"), [view] {
                                    if (AuditView* v = view())
                                        v->addConfiguredNode(new AuditNodeJumpModule(v->current_));
                                });
        menu.appendItemWithIcon(translate("Add Notes"), gw::loadIconOrNone("notes.png"), [view] {
            if (AuditView* v = view())
                v->addNodeAtMenu(new AuditNodeNotes(v->current_));
        });
        if (node) {
            menu.appendSeparator();
            if (node->metaObject()) {
                menu.appendItemWithIcon(
                    translate("Switch Object..."), gw::loadIconOrNone("swap-horiz.png"),
                    [view, node] {
                        AuditView* v = view();
                        // The node was captured as a bare pointer when the menu was built and may
                        // have gone since. Searching the current nodes compares addresses only, so
                        // it is valid even for a deleted node, and the pointer is used only if
                        // found.
                        if (!v || !v->current_ ||
                            std::find(v->current_->nodes.begin(), v->current_->nodes.end(),
                                      node) == v->current_->nodes.end())
                            return;
                        vellora::MetaObject* picked = v->chooseObject(node->metaObject());
                        if (picked != node->metaObject()) {
                            node->setObject(picked);
                            v->refreshGraph();
                        }
                    });
            }
            menu.appendItemWithIcon(current_->selectedCount() < 2 ? translate("Delete Node")
                                                                  : translate("Delete Nodes"),
                                    gw::loadIconOrNone("cross.png"), [view] {
                                        if (AuditView* v = view())
                                            v->deleteSelectedNodes();
                                    });
            if (node->isConfigurable()) {
                menu.appendSeparator();
                menu.appendItemWithIcon(translate("Configure Node..."),
                                        gw::loadIconOrNone("dock_config.png"), [view, node] {
                                            AuditView* v = view();
                                            if (v && v->current_ &&
                                                std::find(v->current_->nodes.begin(),
                                                          v->current_->nodes.end(),
                                                          node) != v->current_->nodes.end())
                                                node->configure(v);
                                        });
            }
        }
    }
    if (node && node->canOpen()) {
        menu.appendSeparator();
        // Nodes that lead to another graph, their own or a jump target, are labelled as modules;
        // other nodes that can be opened are labelled as views.
        const bool module = node->subgraph() || node->jumpTarget();
        menu.appendItemWithIcon(module ? translate("Open Module") : translate("Display View"),
                                gw::loadIconOrNone(module ? "audit.png" : "map-graph.png"),
                                [view, node] {
                                    AuditView* v = view();
                                    if (v && v->current_ &&
                                        std::find(v->current_->nodes.begin(),
                                                  v->current_->nodes.end(),
                                                  node) != v->current_->nodes.end())
                                        node->open();
                                });
    }
}

// Can be called repeatedly: kinds and a dialog factory that are already set are kept, and the view
// is registered once. The registry holds a pointer to the services of the first registration, so
// that object must live as long as views can be created.
void registerAuditViews(AuditServices& services)
{
    if (services.kinds.empty())
        registerAuditNodeKinds(services.kinds);
    // Only the default is filled in, so a caller can supply its own factory first. This one passes
    // false where addConfiguredNode passes true for a node not yet in the graph.
    if (!services.makeConfigDialog)
        services.makeConfigDialog = [](AuditNode& node, wxWindow* parent) -> wxDialog* {
            auto* view = node.graph->view ? dynamic_cast<AuditView*>(node.graph->view) : nullptr;
            return makeAuditNodeConfigDialog(node, parent, false, view);
        };
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (registry.isRegistered(String("AuditView")))
        return;
    AuditServices* shared = &services;
    registry.registerView(typeid(AuditView), String("AuditView"),
                          [shared](wxWindow* parent) -> wxWindow* {
                              return new AuditView(parent, shared);
                          });
}

} // namespace txcore
