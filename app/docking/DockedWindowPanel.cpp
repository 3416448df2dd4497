/*
 * Paints the frame of a docked window, turns mouse input on that frame into selection and
 * resizing, and supplies the adapters that link the docked window to its caption and tab strip.
 * Painting takes three steps: frameState gathers the flags and colours, dockFramePaint turns them
 * into rectangles without touching a device context, and paintDockFrame draws those. Whether the
 * area is a placed one and whether the border is shown decide the paint, the sizer border and the
 * resize handles, so the setters of both flags finish in updateBorder. Moves and sizes are not
 * carried out here but handed to the owner. The caption and tab strip adapters reach the docked
 * window through a guarded pointer and do nothing once it is gone.
 */
#include "app/docking/DockedWindowPanel.h"

#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"
#include "app/docking/DockTabStrip.h"
#include "app/docking/DragFrame.h"
#include "app/docking/IDockCaptionOwner.h"
#include "app/docking/ResizeHandleGeometry.h"
#include "app/docking/ResizeHandleWin.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockedWindow.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/settings.h>

#include <wx/sizer.h>

#include <memory>

namespace txcore {

using korr::String;
using korr::gui::wx::SmartColour;

// ---- the frame colours ----------------------------------------------------------------

DockFrameColours::DockFrameColours()
    : activeBorder(wxSYS_COLOUR_HIGHLIGHT), inactiveBorder(wxSYS_COLOUR_BTNSHADOW),
      outerRing(wxSYS_COLOUR_BTNSHADOW), innerRing(wxSYS_COLOUR_BTNFACE),
      background(wxSYS_COLOUR_BTNFACE)
{}

DockFrameColours& DockFrameColours::instance()
{
    // The colours follow System entries: taken before any window made the
    // platform's colours their source, they would start as black.
    korr::gui::wx::ensureSystemColourSource();
    // Constructed on the first call only, which is why the colour source has to be in place before
    // this line is reached.
    static DockFrameColours colours;
    return colours;
}

void DockFrameColours::bind(const std::vector<String>& schemeKeys)
{
    // The order here is the order of the keys, not that of the members in the struct; changing it
    // would silently give colours to the wrong parts of the frame.
    SmartColour* const targets[] = {&inactiveBorder, &activeBorder, &outerRing, &innerRing,
                                    &background};
    // Stops at the shorter of the two lists: with two keys only the inactive and the active border
    // are looked up, and surplus keys are ignored.
    for (std::size_t i = 0; i < std::size(targets) && i < schemeKeys.size(); ++i) {
        // Parsed into a temporary, so a key that fails to parse or has no colour set leaves the
        // present colour untouched.
        SmartColour entry;
        if (entry.parse(schemeKeys[i]) && entry.isSet())
            *targets[i] = entry;
    }
}

// ---- painting ------------------------------------------------------------------------

DockFramePaint dockFramePaint(const wxSize& client, const DockFrameState& state)
{
    // For a client of 100 x 60 with the border shown, the rings start at (0,0) 100 x 60 and shrink
    // by one pixel a side to (4,4) 92 x 52, and the fill is (5,5) 90 x 50. Outside a placed area
    // there are no rings and the fill is the whole client.
    DockFramePaint paint;
    wxRect r(wxPoint(0, 0), client);
    paint.fill = state.fillColour;
    if (state.inPlacedArea) {
        if (state.borderShown) {
            const wxColour border = state.active ? state.activeBorder : state.inactiveBorder;
            const wxColour colours[] = {state.outerRing, border, border, border, state.innerRing};
            for (const wxColour& colour : colours) {
                paint.rings.push_back({r, colour});
                r.Deflate(1);
            }
        } else if (state.hasAreaBackground) {
            // Without a border the panel takes on the colour of the area behind it, so the
            // cut-away outer ring cannot be told from the area. With no area window the panel's
            // own fill colour stays.
            paint.fill = state.areaBackground;
        }
    }
    paint.fillRect = r;
    return paint;
}

void paintDockFrame(wxDC& dc, const DockFramePaint& paint)
{
    // Each ring as a filled rectangle under the next: exact pixels, where
    // outlined rectangles get blended corners from the platform's painter.
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The order matters: each rectangle covers all but the outermost pixel of the one before, so
    // drawing from the inside out would leave only the first ring's colour.
    for (const DockFramePaint::Ring& ring : paint.rings) {
        dc.SetBrush(wxBrush(ring.colour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(ring.rect);
    }
    // A client too small for five rings leaves nothing to fill.
    if (paint.fillRect.IsEmpty())
        return;
    dc.SetBrush(wxBrush(paint.fill, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(paint.fillRect);
}

// ---- the panel -----------------------------------------------------------------------

DockedWindowPanel::DockedWindowPanel(wxWindow* parent, DockedWindow* owner)
    : korr::gui::wx::Panel(parent, wxString("DockedWindowPanel"), wxBORDER_NONE | wxCLIP_SIBLINGS),
      owner_(owner), borderResizer_(owner, this), fillColour_(wxSYS_COLOUR_BTNSHADOW)
{
    // Tells wxWidgets that the paint handler draws the whole background, which double-buffered
    // painting relies on.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setBackgroundSmartColour(DockFrameColours::instance().background);
    static const wxEventTypeTag<wxMouseEvent> mouseEvents[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY};
    for (const auto& type : mouseEvents)
        Bind(type, &DockedWindowPanel::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DockedWindowPanel::onCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &DockedWindowPanel::onContextMenu, this);
    // The resize handles are a window of their own and do not move with the panel by themselves.
    // Skipping the event keeps wxWidgets' own handling.
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        event.Skip();
        followHandles();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // The shown region is derived from the client size, so it is worked out again at each
        // resize.
        applyRegion();
        followHandles();
    });
}

DockedWindowPanel::~DockedWindowPanel()
{
    // Taken down first, while the panel is still whole, because the handle window has the panel as
    // its target.
    removeResizeHandles();
    // A border drag under way ends with the panel. The owner may be the one
    // that is going, so it is not called; the capture must not outlive the
    // window that holds it (the GUI library would later restore it to a
    // dead window).
    borderResizer_.setTarget(nullptr);
    borderResizer_.cancel();
    if (HasCapture())
        ReleaseMouse();
    // Runs last, when the handles, the border drag and the capture are already gone. The callback
    // is moved into a local, so it no longer depends on the member while it runs.
    if (std::function<void()> callback = std::move(ownerCallback_))
        callback();
}

void DockedWindowPanel::setOwnerCallback(std::function<void()> callback)
{
    ownerCallback_ = std::move(callback);
}

// Null when there is no owner, when the owner is in no area, or when its area is not a DockArea.
// It is looked up at each call, whereas inPlacedArea_ keeps what the last setArea call found.
DockArea* DockedWindowPanel::area() const
{
    return owner_ ? dynamic_cast<DockArea*>(owner_->dockArea()) : nullptr;
}

void DockedWindowPanel::setArea(DockArea* area)
{
    // The area itself is not stored, only whether it is of kind 1; a null area counts as not
    // placed.
    inPlacedArea_ = area && area->areaKind() == 1;
    updateBorder();
}

void DockedWindowPanel::setBorderShown(bool on)
{
    // Set before anything else, because applyRegion, showsResizeHandles and borderWidth all read
    // it.
    borderShown_ = on;
    if (on) {
        windowRegion_ = wxRect();
        removeResizeHandles();
    } else {
        applyRegion();
        updateResizeHandles();
    }
    updateBorder();
}

void DockedWindowPanel::applyRegion()
{
    if (borderShown_)
        return;
    // A client of 200 x 100 gives the region (1,1) 198 x 98.
    windowRegion_ = wxRect(GetClientSize()).Deflate(1);
    Refresh();
}

int DockedWindowPanel::borderWidth() const
{
    return inPlacedArea_ && borderShown_ ? 4 : 0;
}

int DockedWindowPanel::borderInset()
{
    const int width = borderWidth();
    // Both sides together: twice the width of 4 plus one more pixel a side makes 10, the room that
    // five rings take on the left and right.
    return width == 0 ? 0 : 2 * width + 2;
}

void DockedWindowPanel::updateBorder()
{
    // The frame sizer sits inside the border.
    if (wxSizer* outer = GetSizer())
        if (wxSizerItem* item = outer->GetItem(std::size_t(0)))
            item->SetBorder(borderWidth());
    setBackgroundSmartColour(
        SmartColour(inPlacedArea_ ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_BTNSHADOW));
    // A changed sizer border moves nothing until the panel is laid out again.
    Layout();
    Refresh();
}

void DockedWindowPanel::bindColours(const std::vector<String>& schemeKeys)
{
    colourKeys_ = schemeKeys;
    // The colours are shared by the whole process, so binding them through one panel changes what
    // the others show at their next paint.
    DockFrameColours::instance().bind(schemeKeys);
    Refresh();
}

DockFrameState DockedWindowPanel::frameState() const
{
    // Read afresh for each paint, so a colour that has changed in the meantime shows without being
    // passed to the panel.
    const DockFrameColours& colours = DockFrameColours::instance();
    DockFrameState state;
    state.inPlacedArea = inPlacedArea_;
    state.borderShown = borderShown_;
    state.active = owner_ && owner_->isActive();
    state.fillColour = fillColour_.toWxColour();
    if (DockArea* a = area())
        if (wxWindow* w = a->areaWindow()) {
            // areaBackground holds a colour only when this flag is set, so readers have to check
            // the flag first.
            state.hasAreaBackground = true;
            state.areaBackground = w->GetBackgroundColour();
        }
    state.activeBorder = colours.activeBorder.toWxColour();
    state.inactiveBorder = colours.inactiveBorder.toWxColour();
    state.outerRing = colours.outerRing.toWxColour();
    state.innerRing = colours.innerRing.toWxColour();
    return state;
}

void DockedWindowPanel::onPaint(wxPaintEvent&)
{
    korr::gui::wx::BufferedPaintDC dc(paintBuffer_, this);
    paintDockFrame(dc, dockFramePaint(GetClientSize(), frameState()));
}

// Left empty on purpose: the rings and the fill together cover the whole client, and erasing
// beforehand would only flicker.
void DockedWindowPanel::onEraseBackground(wxEraseEvent&) {}

// ---- mouse and context menu ----------------------------------------------------------

void DockedWindowPanel::onMouse(wxMouseEvent& event)
{
    // Skipped before any early return, so default processing goes on whatever the panel does with
    // the event.
    event.Skip();
    if (!inPlacedArea_ || !owner_)
        return;
    // Ctrl with the left button never reaches the border resizer, even when there is no area to
    // select in; otherwise a selecting click on the border could also start a resize.
    if (event.LeftDown() && event.ControlDown()) {
        if (DockArea* a = area()) {
            owner_->setSelected(true);
            a->updateSelection();
        }
        return;
    }
    // A floating panel's edge is not the docked window's border: the
    // docked rectangle stays as it was while the frame floats.
    if (owner_->canMove() && owner_->state() != DockState::Floating)
        borderResizer_.onMouse(event);
}

void DockedWindowPanel::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // Matches onMouse, which feeds the resizer only in a placed area. wxWidgets expects a window
    // that captures the mouse to handle this event.
    if (inPlacedArea_)
        borderResizer_.cancel();
}

void DockedWindowPanel::onContextMenu(wxContextMenuEvent& event)
{
    // Held for the call: the view's menu may close its own tab, which lets
    // go of the tab and its target while they still handle the event.
    const DockedWindowInfoPtr tab(owner_ ? owner_->tabs().activeTab() : nullptr);
    // The active tab's handling can send the same event up to the panel again. That second arrival
    // finds the flag set and passes on to the parent instead of starting over.
    if (inContextMenu_ || !tab) {
        event.Skip();
        return;
    }
    const korr::GuardedPtr<korr::GuardedObject> self(this);
    inContextMenu_ = true;
    tab->handleContextMenu(event);
    // The menu's command may have destroyed the panel, in which case not even the flag may be
    // touched any more.
    if (!self.get())
        return;
    inContextMenu_ = false;
    // Handled here, whatever the view's handlers left in the event: it
    // has gone up from the view once already.
    event.Skip(false);
}

// ---- resize handles ------------------------------------------------------------------

ResizeHandleWin* DockedWindowPanel::resizeHandles() const
{
    // The cast holds because createResizeHandles is the only place that stores a window here. One
    // that is already being deleted counts as none.
    auto* handles = static_cast<ResizeHandleWin*>(resizeHandles_.get());
    return handles && !handles->IsBeingDeleted() ? handles : nullptr;
}

bool DockedWindowPanel::showsResizeHandles() const
{
    if (borderShown_ || !owner_ || !owner_->isActive())
        return false;
    wxWindow* w = owner_->window();
    if (!w || !w->IsShownOnScreen())
        return false;
    // A selection in the area, or an area that forbids resizing, hides the handles even for the
    // active window.
    if (DockArea* a = area())
        if (a->hasSelection() || !a->allowResize())
            return false;
    return inPlacedArea_ && owner_->state() != DockState::Floating;
}

void DockedWindowPanel::updateResizeHandles()
{
    // Removal happens at once, only creation waits. Clearing the flag lets a later update queue a
    // new call while an old one is still waiting; createResizeHandles copes with running twice,
    // since the second run finds the handles there.
    if (!showsResizeHandles()) {
        removeResizeHandles();
        handleUpdatePending_ = false;
        return;
    }
    if (handleUpdatePending_)
        return;
    // Three updates in one turn of the main loop queue a single call.
    handleUpdatePending_ = true;
    CallAfter(&DockedWindowPanel::createResizeHandles);
}

void DockedWindowPanel::createResizeHandles()
{
    handleUpdatePending_ = false;
    // Asked again because the answer may have changed since the call was queued, for instance when
    // the docked window lost the focus or its border came back.
    if (!showsResizeHandles()) {
        removeResizeHandles();
        return;
    }
    if (resizeHandles())
        return;
    // The handles are a child of the active tab's view when it has a window, otherwise of the
    // panel; in both cases the panel is what they resize.
    wxWindow* parent = this;
    if (DockedWindowInfo* tab = owner_->tabs().activeTab())
        if (wxWindow* view = tab->window())
            parent = view;
    auto* handles = new ResizeHandleWin(parent, kResizeHandlesLarge | kResizeHandlesMove);
    handles->attach(this);
    handles->Show();
    // Guarded, because the handles' delete request may come when the docked window no longer
    // exists. The cast back holds since owner_ is a DockedWindow.
    const korr::GuardedPtr<DockComponent> owner(owner_);
    handles->deleteRequested.connect([owner] {
        if (auto* w = static_cast<DockedWindow*>(owner.get()))
            w->closeActiveTab();
    });
    resizeHandles_ = handles;
}

void DockedWindowPanel::removeResizeHandles()
{
    if (ResizeHandleWin* handles = resizeHandles()) {
        // Detached before it is destroyed, so that the dying window no longer has the panel as its
        // target.
        handles->attach(nullptr);
        handles->Destroy();
    }
    resizeHandles_ = nullptr;
}

void DockedWindowPanel::followHandles()
{
    if (ResizeHandleWin* handles = resizeHandles())
        handles->followTarget();
}

// ---- sizing --------------------------------------------------------------------------

void DockedWindowPanel::setWindowSize(const wxSize& size)
{
    if (!owner_)
        return;
    if (owner_->state() == DockState::Floating) {
        // While floating only the frame changes size; the docked rectangle is kept for the return
        // to the area.
        if (wxTopLevelWindow* frame = owner_->floatFrame())
            frame->SetSize(size);
        return;
    }
    const ComponentGeometry& g = owner_->geometry();
    // Mode 3: the rectangle and the edges as fractions of the area.
    owner_->setRect(g.horz.position, g.vert.position, size.x, size.y,
                    DockLayoutMode::RecordFractions);
    // setRect records the new rectangle, and the layout that follows applies it.
    owner_->layout();
}

void DockedWindowPanel::setWindowPosition(const wxPoint& point)
{
    if (!owner_)
        return;
    // The recorded size is passed back unchanged, so only the position is new.
    const ComponentGeometry& g = owner_->geometry();
    owner_->setRect(point.x, point.y, g.horz.size, g.vert.size, DockLayoutMode::RecordFractions);
    owner_->layout();
}

// The border resizer and the handle window are both given the panel as their target; these
// forwards lead their requests to the owner and do nothing without one.
void DockedWindowPanel::resizeTo(int edges, const wxRect& rect)
{
    if (owner_)
        owner_->resizeTo(edges, rect);
}

wxRect DockedWindowPanel::screenRect()
{
    // With no owner the panel's own rectangle on the screen stands in.
    return owner_ ? owner_->screenRect() : GetScreenRect();
}

void DockedWindowPanel::endResize()
{
    if (owner_)
        owner_->endResize();
}

bool DockedWindowPanel::startMove(int button, const wxPoint& point)
{
    if (owner_)
        owner_->startDrag(button, point);
    // Answers true whether or not a drag was started.
    return true;
}

// ---- the floating frame --------------------------------------------------------------

FloatFrame::FloatFrame(wxWindow* parent, const String& title)
    : korr::gui::wx::Frame(parent, wxString(title),
                           wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW,
                           wxID_ANY)
{
    korr::gui::wx::ActionHandler& handler = korr::gui::wx::ActionHandler::instance();
    handler.shareAccelerators(this);
    handler.addWindow(this);
}

FloatFrame::~FloatFrame()
{
    // Pairs with addWindow in the constructor, so the action handler is not left with a pointer to
    // a dead frame.
    korr::gui::wx::ActionHandler::instance().removeWindow(this);
}

namespace {

// The dock caption as the docked window uses it; it passes the caption's
// presses on to the docked window.
// An icon of the program's images; the empty icon where there are none
// (a program without its image collection still gets working buttons).
korr::gui::wx::Icon buttonIcon(const korr::String& name)
{
    try {
        return korr::gui::wx::loadIcon(name.toUtf8());
    } catch (const korr::Exception&) {
        // Only the library's own exception is turned into an empty icon; other exceptions pass
        // through to the caller.
        return korr::gui::wx::Icon();
    }
}

// A handle through which the docked window drives one caption button. It shares ownership of the
// button but holds the caption as a plain pointer, which is sound because the caption owns the
// handle. The setters go to the button alone; announceChange asks for the caption's repaint.
class ChromeButton : public IDockCaptionButton
{
public:
    ChromeButton(DockCaption* caption, korr::RCPtr<DockButton> button)
        : caption_(caption), button_(std::move(button))
    {}
    void setVisible(bool on) override { button_->setVisible(on); }
    void setToggled(bool on) override { button_->setToggled(on); }
    bool isToggled() override { return button_->isToggled(); }
    void announceChange() override { caption_->Refresh(); }

private:
    DockCaption* caption_;
    korr::RCPtr<DockButton> button_;
};

// Passes the caption's presses to the docked window. It looks the window up through the guard at
// each call, so a press that arrives after the docked window has gone has no effect.
class ChromeCaptionOwner : public IDockCaptionOwner
{
public:
    explicit ChromeCaptionOwner(DockedWindow* owner) : owner_(owner) {}
    void selectForLayoutEditor() override
    {
        if (DockedWindow* w = owner())
            if (auto* area = dynamic_cast<DockArea*>(w->dockArea())) {
                w->setSelected(true);
                area->updateSelection();
            }
    }
    void select() override
    {
        if (DockedWindow* w = owner())
            w->select();
    }
    void startDrag(int mouseButton, const wxPoint& screenPoint) override
    {
        if (DockedWindow* w = owner())
            w->startDrag(mouseButton, screenPoint);
    }

protected:
    // Protected and not virtual: the object exists only as a base of the caption and cannot be
    // deleted through this type.
    ~ChromeCaptionOwner() = default;

private:
    DockedWindow* owner() const { return static_cast<DockedWindow*>(owner_.get()); }
    korr::GuardedPtr<DockComponent> owner_;
};

// The base order matters: ChromeCaptionOwner is constructed before DockCaption, which receives
// this object as its owner, and is destroyed after it. Swapping them would hand DockCaption an
// owner that is not yet constructed.
class ChromeCaption final : public ChromeCaptionOwner, public DockCaption, public IDockCaption
{
public:
    ChromeCaption(wxWindow* parent, const korr::String& title, DockedWindow* owner)
        : ChromeCaptionOwner(owner), DockCaption(parent, title, this)
    {}

    wxWindow* captionWindow() override { return this; }
    IDockCaptionButton* addButton(const DockCaptionButtonSpec& spec) override
    {
        const korr::gui::wx::Icon icon = buttonIcon(spec.icon);
        korr::RCPtr<DockButton> button;
        if (spec.toggle)
            button =
                addToggleButton(icon, buttonIcon(spec.toggledIcon), spec.callback, spec.tooltip);
        else
            button = DockCaption::addButton(
                icon,
                [callback = spec.callback] {
                    // A plain button has no toggled state, so its callback gets false each time;
                    // an empty callback is allowed. A toggle button is given the callback as it
                    // is.
                    if (callback)
                        callback(false);
                },
                spec.tooltip);
        // Held by unique_ptr so that the pointer returned here stays valid when the vector grows.
        // Handles are not removed singly; they last as long as the caption.
        handles_.push_back(std::make_unique<ChromeButton>(this, std::move(button)));
        return handles_.back().get();
    }
    void setTitle(const korr::String& title) override { DockCaption::setTitle(title); }
    void setExtraButtons(const std::vector<korr::RCPtr<korr::RCObject>>& buttons) override
    {
        std::vector<korr::RCPtr<DockButton>> extra;
        // Entries that are null or not a DockButton are dropped, and the rest keep their order.
        for (const korr::RCPtr<korr::RCObject>& b : buttons)
            if (auto* button = dynamic_cast<DockButton*>(b.get()))
                extra.emplace_back(button);
        DockCaption::setExtraButtons(extra);
    }
    void updateButtons() override { rebuildVisibleButtons(); }
    void refreshActive() override { refreshActiveFromFocus(); }
    // A minimum height of 18 is answered as 18 whatever the present height; when no minimum is
    // set, wxWidgets reports -1 and the present height is used.
    int minHeight() override { return GetMinSize().y > 0 ? GetMinSize().y : GetSize().y; }

private:
    std::vector<std::unique_ptr<ChromeButton>> handles_;
};

// The tab strip's owner: the docked window.
class ChromeStripOwner : public IDockTabStripOwner
{
public:
    explicit ChromeStripOwner(DockedWindow* owner) : owner_(owner) {}
    DockArea* tabStripArea() override
    {
        DockedWindow* w = owner();
        return w ? dynamic_cast<DockArea*>(w->dockArea()) : nullptr;
    }
    void activateTabFromStrip(DockedWindowInfo* tab) override
    {
        if (DockedWindow* w = owner())
            w->activateTab(tab);
    }
    // A null tab gives a null pointer rather than an empty docked window.
    DockComponentPtr makeWindowForTab(DockedWindowInfo* tab) override
    {
        // Without windows until it is docked: the view stays with the
        // owner while the drag may still be refused.
        return tab ? DockComponentPtr(new DockedWindow(DockedWindowInfoPtr(tab).get(), false))
                   : DockComponentPtr();
    }
    void removeDraggedTab(DockedWindowInfo* tab) override
    {
        // Reached when a drag ends with the tab taken elsewhere; by then the docked window may be
        // gone too, and then there is nothing to release.
        if (DockedWindow* w = owner())
            w->releaseTab(tab);
    }

private:
    DockedWindow* owner() const { return static_cast<DockedWindow*>(owner_.get()); }
    korr::GuardedPtr<DockComponent> owner_;
};

// As with the caption, the owner part comes first among the bases because DockTabStrip is given
// this object as its owner during construction.
class ChromeTabStrip final : public ChromeStripOwner, public DockTabStrip, public IDockTabStrip
{
public:
    ChromeTabStrip(wxWindow* parent, DockedWindowTabList& tabs, DockedWindow* owner)
        : ChromeStripOwner(owner), DockTabStrip(parent, tabs, this)
    {}
    wxWindow* stripWindow() override { return this; }
    void forgetTabDrag() override { resetDrag(); }
    void repaintNow() override
    {
        Refresh();
        // Refresh only marks the strip for painting; Update makes the paint happen before this
        // returns.
        Update();
    }
};

} // namespace

void installDockedWindowChrome(DockHooks& hooks)
{
    // Each factory captures nothing and answers a newly made window as a plain pointer. Such
    // windows belong to their wxWidgets parent or end through Destroy, so a caller must not put
    // them into a smart pointer that deletes them.
    DockedWindowChromeFactories& chrome = hooks.chrome;
    chrome.panel = [](wxWindow* parent, DockedWindow* owner) -> IDockedWindowPanel* {
        return new DockedWindowPanel(parent, owner);
    };
    chrome.floatFrame = [](wxWindow* parent, const korr::String& title) -> wxTopLevelWindow* {
        return new FloatFrame(parent, title);
    };
    chrome.caption = [](wxWindow* panel, const korr::String& title,
                        DockedWindow* owner) -> IDockCaption* {
        return new ChromeCaption(panel, title, owner);
    };
    chrome.dragFrame = [](wxWindow* areaWindow, const korr::String& title,
                          const korr::gui::wx::Icon& icon) -> wxWindow* {
        return createDragFrame(areaWindow, title, icon);
    };
    chrome.tabStrip = [](wxWindow* panel, DockedWindowTabList& tabs,
                         DockedWindow* owner) -> IDockTabStrip* {
        return new ChromeTabStrip(panel, tabs, owner);
    };
}

} // namespace txcore
