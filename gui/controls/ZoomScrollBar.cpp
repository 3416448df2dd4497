/*
 * Draws two kinds of zoomable scroll bar and turns mouse input into scrolling or stretching. In
 * both, onMouse hit-tests the pointer: a press on the thumb starts a drag whose moves arrive in
 * onDragMove, while a press beside it steps once and then repeats from a timer. Thumb geometry is
 * not cached but worked out from the current values and client length whenever it is needed.
 * Changes are announced through signals that run synchronously, so state is stored before
 * emitting, and code that touches the bar afterwards first tests a guarded pointer taken
 * beforehand.
 */
#include "gui/controls/ZoomScrollBar.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/App.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

namespace korr::gui::wx {

namespace {

// A slot of a signal emitted while a bar handles a mouse event may destroy
// the bar. The event is then no longer skipped: the toolkit would go on
// searching the handlers of the window that is gone.
class UnskipWhenGone
{
public:
    UnskipWhenGone(const GuardedPtr<GuardedObject>& alive, wxEvent& event)
        : alive_(alive), event_(event)
    {
    }
    ~UnskipWhenGone()
    {
        // Runs on every way out of onMouse, early returns included, so no branch has to remember
        // it.
        if (!alive_)
            event_.Skip(false);
    }
    UnskipWhenGone(const UnskipWhenGone&) = delete;
    UnskipWhenGone& operator=(const UnskipWhenGone&) = delete;

private:
    // Held by reference, so the guarded pointer must be declared before this object and outlive
    // it.
    const GuardedPtr<GuardedObject>& alive_;
    wxEvent& event_;
};

// Fills the client area and the three thumb parts, and marks the handle
// boundaries when the handles are long enough to show them.
void paintBar(wxDC& dc, wxSize client, bool vertical, ThumbSpan thumb, wxRect across,
              const ZoomBarMetrics& metrics, bool handles, int hotPart, int bodyPart,
              bool pressed, bool mouseInside, const ScrollBarColours& colours)
{
    const wxColour& background = colours[kScrollBarTrack];
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxPoint(0, 0), client);

    // Maps bar coordinates to a rectangle for either orientation. `across` is read only through x
    // and width, whatever the orientation: with x 0, width 16 and an inset of 2, the part starts 2
    // pixels in and is 12 wide.
    auto rectOf = [&](std::int64_t start, std::int64_t length, int inset) {
        const int a = across.x + inset;
        const int w = across.width - 2 * inset;
        return vertical ? wxRect(a, int(start), w, int(length))
                        : wxRect(int(start), a, int(length), w);
    };
    auto fill = [&](std::int64_t start, std::int64_t length, int part) {
        const wxRect r = rectOf(start, length, metrics.inset);
        // The body's length goes negative when the thumb is shorter than two handles, e.g. 10 - 2
        // * 6 = -2; such a part is left out.
        if (r.width <= 0 || r.height <= 0)
            return;
        int role = kScrollBarThumb;
        // Pressed is tested before hover and does not need mouseInside, so a dragged part keeps
        // its pressed colour when the pointer leaves the bar.
        if (part == hotPart && pressed)
            role = kScrollBarThumbPressed;
        else if (part == hotPart && mouseInside)
            role = kScrollBarThumbHover;
        dc.SetBrush(wxBrush(colours[role]));
        dc.DrawRectangle(r);
    };
    // Without handles k is 0 and the body covers the whole thumb. With start 20, length 50 and k
    // 8, the body starts at 28 and is 34 long, between two handles of 8.
    const int k = handles ? metrics.handle : 0;
    fill(thumb.start + k, thumb.length - 2 * k, bodyPart);
    if (handles) {
        // The offsets 1 and 2 rely on both hot part enums listing body, start handle and end
        // handle in that order with consecutive values.
        fill(thumb.start, k, bodyPart + 1);
        fill(thumb.end() - k, k, bodyPart + 2);
        if (k > 2) {
            dc.SetPen(wxPen(background, 1));
            // The two lines lie on the first and last pixel of the body, not on the handles.
            for (std::int64_t at : {thumb.start + k, thumb.end() - k - 1}) {
                const wxRect r = rectOf(at, 1, 0);
                // DrawLine leaves out its end point, hence the extra pixel to reach the far edge.
                if (vertical)
                    dc.DrawLine(r.x, r.y, r.GetRight() + 1, r.y);
                else
                    dc.DrawLine(r.x, r.y, r.x, r.GetBottom() + 1);
            }
        }
    }
}

void setPartCursor(wxWindow* window, ThumbPart part, bool vertical)
{
    switch (part) {
    case ThumbPart::Body:
        window->SetCursor(wxCursor(wxCURSOR_HAND));
        break;
    case ThumbPart::StartHandle:
    case ThumbPart::EndHandle:
        window->SetCursor(wxCursor(vertical ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
        break;
    case ThumbPart::None:
        // The null cursor gives the window its default cursor back.
        window->SetCursor(wxNullCursor);
        break;
    }
}

// Sizes are in device-independent pixels and scaled for the window's display: 16 across the bar
// and 18 along it.
wxSize minimumSize(wxWindow* window, bool vertical)
{
    return window->FromDIP(vertical ? wxSize(16, 18) : wxSize(18, 16));
}

} // namespace

// ---------------------------------------------------------------------------

class ZoomScrollBarTimer::Impl : public wxTimer
{
public:
    explicit Impl(ZoomScrollBarTimer* owner) : owner_(owner) {}
    void Notify() override { owner_->tick(); }

private:
    // A plain pointer is enough, because the owner holds this timer in timer_ and so outlives it.
    ZoomScrollBarTimer* owner_;
};

// Without an application object there is no exit signal to connect to, and the timer then lasts as
// long as its owner.
ZoomScrollBarTimer::ZoomScrollBarTimer()
    : ZoomScrollBarTimer(App::instance() ? &App::instance()->exiting : nullptr)
{
}

ZoomScrollBarTimer::ZoomScrollBarTimer(Signal<>* exiting) : timer_(std::make_unique<Impl>(this))
{
    if (exiting)
        exiting->connect(this, &ZoomScrollBarTimer::onAppExit);
}

ZoomScrollBarTimer::~ZoomScrollBarTimer() = default;

ZoomScrollBarTimer& ZoomScrollBarTimer::shared()
{
    static ZoomScrollBarTimer* instance = new ZoomScrollBarTimer; // lives for the run
    return *instance;
}

void ZoomScrollBarTimer::onAppExit()
{
    // The null timer_ is what makes the stop final: add and remove test it, so bars can still be
    // listed and removed but nothing ticks.
    timer_.reset();
}

void ZoomScrollBarTimer::dropDead()
{
    std::erase_if(bars_, [](const GuardedPtr<ZoomScrollBar>& bar) { return !bar; });
}

void ZoomScrollBarTimer::add(ZoomScrollBar* bar)
{
    dropDead();
    if (std::find(bars_.begin(), bars_.end(), GuardedPtr<ZoomScrollBar>(bar)) == bars_.end())
        bars_.emplace_back(bar);
    // Starting a running timer begins its interval anew, so the first repeat comes a full interval
    // after the press. As the timer is shared, this also puts off the next tick of other bars.
    if (timer_)
        timer_->Start(kIntervalMs, wxTIMER_CONTINUOUS);
}

void ZoomScrollBarTimer::remove(ZoomScrollBar* bar)
{
    // Dead entries go too, so that the emptiness test below counts live bars only.
    std::erase_if(bars_, [bar](const GuardedPtr<ZoomScrollBar>& p) { return !p || p.get() == bar; });
    if (bars_.empty() && timer_)
        timer_->Stop();
}

void ZoomScrollBarTimer::tick()
{
    dropDead();
    const auto bars = bars_; // a bar may leave while it scrolls
    // Scrolling emits `changed`, whose slot may destroy a bar later in the list; its guarded
    // pointer in the copy then tests false. A live bar that is merely removed during the tick
    // still gets this one step.
    for (const auto& bar : bars)
        if (bar)
            bar->scrollBy(bar->step());
}

// ---------------------------------------------------------------------------

ZoomScrollBar::ZoomScrollBar(wxWindow* parent, int orientation)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      orientation_(orientation == wxHORIZONTAL ? wxHORIZONTAL : wxVERTICAL),
      colours_(scrollBarColourTable(isDarkTheme())),
      metrics_(ZoomBarMetrics::forScale(dpiPercent(this)))
{
    SetMinSize(minimumSize(this, isVertical()));
    // Painting goes through the canvas, which calls paint with a bitmap to fill, so no paint event
    // is bound here.
    canvas_.attach(this, Canvas::painter<&ZoomScrollBar::paint>(this));
    for (auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
                      wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
        Bind(type, &ZoomScrollBar::onMouse, this);
}

ZoomScrollBar::~ZoomScrollBar()
{
    // This makes the shared timer if no bar has needed it yet; removing a bar that is not listed
    // is harmless.
    ZoomScrollBarTimer::shared().remove(this);
    // A running drag is ended here, while the bar's members still exist.
    if (isDragging())
        DragEventHandler::instance().end(true);
}

double ZoomScrollBar::clampZoom(double zoom) const
{
    // With the initial minimum, 0.00001 becomes 0.0001, and 2.5 becomes 1.0 below.
    if (!(zoom >= minZoom_)) // NaN too
        return minZoom_;
    return std::min(zoom, 1.0);
}

void ZoomScrollBar::setZoom(double zoom)
{
    setZoomAndPosition(zoom, position_);
}

void ZoomScrollBar::setPosition(double position)
{
    setZoomAndPosition(zoom_, position);
}

void ZoomScrollBar::setZoomAndPosition(double zoom, double position)
{
    zoom = clampZoom(zoom);
    // Written so that NaN fails the comparison and becomes 0, as negative values do.
    position = position > 0 ? std::min(position, 1.0) : 0.0;
    // Compared after limiting, so asking for position 1.5 when the bar is already at 1.0 neither
    // repaints nor emits.
    if (zoom == zoom_ && position == position_)
        return;
    // Stored before the signal, so a slot that reads the bar or calls a setter again sees the new
    // values.
    zoom_ = zoom;
    position_ = position;
    // Repaint first: a slot of `changed` may destroy the bar.
    repaint();
    changed.emit(zoom_, position_);
}

int ZoomScrollBar::barLength() const
{
    const wxSize size = GetClientSize();
    return isVertical() ? size.y : size.x;
}

void ZoomScrollBar::scrollBy(int pixels)
{
    const int length = barLength();
    const ThumbSpan thumb = fractionThumb(length, metrics_.minThumb, zoom_, minZoom_, position_);
    // The pixels the thumb can travel, matching positions 0 to 1. On a 200 pixel bar with a 50
    // pixel thumb, a step of 5 moves the position by 5 / 150, about 0.033; setPosition stops it at
    // the ends.
    const std::int64_t free = length - thumb.length;
    // Also keeps the division below from dividing by zero.
    if (free <= 0)
        return;
    setPosition(position_ + double(pixels) / double(free));
}

bool ZoomScrollBar::SetBackgroundColour(const wxColour& colour)
{
    // Only this bar's own table entry changes, the one paintBar fills the client area with; the
    // base class is not called.
    colours_[kScrollBarTrack] = colour;
    repaint();
    return true;
}

wxRect ZoomScrollBar::thumbRect() const
{
    const wxSize size = GetClientSize();
    const ThumbSpan t = fractionThumb(barLength(), metrics_.minThumb, zoom_, minZoom_, position_);
    // Spans the full width of the bar. The inset is applied only when painting, so the area that
    // takes the mouse may be larger than what is drawn.
    return isVertical() ? wxRect(0, int(t.start), size.x, int(t.length))
                        : wxRect(int(t.start), 0, int(t.length), size.y);
}

int ZoomScrollBar::hitTest(const wxPoint& point) const
{
    const wxRect r = thumbRect();
    if (!r.Contains(point))
        return kZoomBarNone;
    const ThumbSpan t = isVertical() ? ThumbSpan{r.y, r.height} : ThumbSpan{r.x, r.width};
    // The cast relies on ThumbPart having the same numbers as ZoomBarHotPart; onMouse and
    // onDragMove cast back the same way.
    return static_cast<int>(thumbPartAt(t, along(point), metrics_.handle));
}

void ZoomScrollBar::paint(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    const ThumbSpan t = fractionThumb(barLength(), metrics_.minThumb, zoom_, minZoom_, position_);
    const wxSize size = GetClientSize();
    paintBar(dc, size, isVertical(), t, wxRect(0, 0, isVertical() ? size.x : size.y, 0),
             metrics_, true, hotPart_, kZoomBarBody, isDragging(), mouseInside_, colours_);
}

void ZoomScrollBar::repaint()
{
    canvas_.invalidate(true);
}

void ZoomScrollBar::pressAt(const wxPoint& point)
{
    const int part = hitTest(point);
    if (part != kZoomBarNone) {
        const wxRect r = thumbRect();
        // The thumb as it lies at the press. onDragMove passes it on with the whole offset since
        // then, not with the offset since the last move.
        dragStart_ = isVertical() ? ThumbSpan{r.y, r.height} : ThumbSpan{r.x, r.width};
        dragPart_ = part;
        // Set here too because a press need not follow a motion event, and motion is ignored
        // during the drag; the pressed colour depends on it.
        hotPart_ = part;
        beginDrag(this, 1, ClientToScreen(point));
        return;
    }
    const wxRect r = thumbRect();
    // With the thumb starting at 40, a press at 10 steps by -5 and one at 120 by +5. The timer
    // reads the same value through step(), so the direction stays fixed until the next press.
    step_ = along(point) < (isVertical() ? r.y : r.x) ? -kStepPixels : kStepPixels;
    const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // The first step is taken at once; the timer supplies the following ones.
    scrollBy(step_);
    if (alive) // a slot of `changed` may have destroyed the bar
        ZoomScrollBarTimer::shared().add(this);
}

void ZoomScrollBar::stopRepeat()
{
    ZoomScrollBarTimer::shared().remove(this);
}

void ZoomScrollBar::onMouse(wxMouseEvent& event)
{
    // Marked as skipped up front, so the toolkit's own handling goes on after this handler.
    event.Skip();
    const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // Declared after `alive` so that it is destroyed first and can still read it.
    const UnskipWhenGone unskip(alive, event);
    const wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        // The hot part and cursor stay those of the part being dragged, even when the pointer
        // moves off it.
        if (isDragging())
            return;
        const int part = hitTest(point);
        if (part != hotPart_) {
            hotPart_ = part;
            repaint();
        }
        setPartCursor(this, static_cast<ThumbPart>(part), isVertical());
    } else if (type == wxEVT_LEFT_DOWN) {
        pressAt(point);
    } else if (type == wxEVT_LEFT_DCLICK) {
        // Emitted wherever the double click falls, before the part is looked at.
        doubleClicked.emit(point);
        if (!alive)
            return;
        // The second press of a quick pair arrives as a double click instead of a button-down.
        // Beside the thumb it must therefore step like a press, or fast clicking would lose every
        // other step.
        const int part = hitTest(point);
        if (part == kZoomBarBody)
            thumbDoubleClicked.emit(point);
        else if (part == kZoomBarNone)
            pressAt(point);
    } else if (type == wxEVT_LEFT_UP) {
        stopRepeat();
    } else if (type == wxEVT_ENTER_WINDOW) {
        mouseInside_ = true;
        repaint();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        // The button may be released outside the window, where no button-up would reach the bar to
        // end the repeat.
        stopRepeat();
        // hotPart_ is kept, but without mouseInside_ it no longer shows as hovered.
        mouseInside_ = false;
        repaint();
    }
}

void ZoomScrollBar::onDragMove(const DragInfo* info)
{
    const int delta = along(info->position) - along(info->startPosition);
    const FractionState next =
        dragFraction(static_cast<ThumbPart>(dragPart_), {zoom_, position_}, dragStart_, delta,
                     barLength(), metrics_.minThumb, minZoom_);
    // Moves that leave the values as they are, such as those purely across the bar, cause no
    // signal and no painting.
    if (next.zoom == zoom_ && next.position == position_)
        return;
    zoom_ = next.zoom;
    position_ = next.position;
    const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    changed.emit(zoom_, position_);
    if (!alive) // a slot destroyed the bar
        return;
    repaint();
    // Paints immediately instead of waiting for the event queue, so the thumb keeps up with the
    // pointer.
    Update();
}

void ZoomScrollBar::onDragFinished(bool, const DragInfo*)
{
    dragPart_ = kZoomBarNone;
    // Redrawn because the pressed colour depends on the drag state.
    repaint();
}

// ---------------------------------------------------------------------------

ZoomScrollBar2::ZoomScrollBar2(wxWindow* parent, int orientation)
    : Panel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
            wxTAB_TRAVERSAL | wxWANTS_CHARS | wxBORDER_NONE, "korrpanel"),
      orientation_(orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL),
      colours_(scrollBarColourTable(isDarkTheme())),
      metrics_(ZoomBarMetrics::forScale(dpiPercent(this)))
{
    // Tells the toolkit that the paint handler draws everything, which buffered painting needs to
    // avoid flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(minimumSize(this, isVertical()));
    // `this` comes back to the static paint function as its untyped `self` argument.
    setPaintCallback(&ZoomScrollBar2::paint, this);
    // Paint and erase-background come through the panel's virtual handlers.
    Bind(wxEVT_SIZE, &ZoomScrollBar2::onSize, this);
    // The list holds bare event types; the tag adds the event class that Bind needs to accept
    // onMouse.
    for (const wxEventType type : mouseEventTypes())
        Bind(wxEventTypeTag<wxMouseEvent>(type), &ZoomScrollBar2::onMouse, this);
}

// onMouse acts on six of these types and merely lets the others pass. They are bound all the same,
// so an override of this virtual handler receives them.
const std::vector<wxEventType>& ZoomScrollBar2::mouseEventTypes()
{
    static const std::vector<wxEventType> types = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
    };
    return types;
}

ZoomScrollBar2::~ZoomScrollBar2()
{
    // The timer's handler holds a plain `this`, so the timer goes first.
    stopScrollTimer();
    if (isDragging())
        DragEventHandler::instance().end(true);
}

bool ZoomScrollBar2::setRange(std::int64_t position, std::int64_t visible, std::int64_t total)
{
    // Limited before comparing, so a request that differs only beyond the limits counts as no
    // change. Position and total are stored as given.
    visible = limitVisible(visible, minVisible_, maxVisible_);
    if (position == state_.position && visible == state_.visible && total == state_.total)
        return false;
    state_ = {position, visible, total};
    Refresh();
    // Emits the arguments, and nothing of the bar is read afterwards, so a slot may destroy it
    // here.
    changed.emit(position, visible, total);
    return true;
}

bool ZoomScrollBar2::setPosition(std::int64_t position)
{
    return setRange(position, state_.visible, state_.total);
}

// The present visible length is not adjusted; the new limits take effect with the next setRange or
// drag.
void ZoomScrollBar2::setVisibleLimits(std::int64_t minVisible, std::int64_t maxVisible)
{
    minVisible_ = minVisible;
    maxVisible_ = maxVisible;
}

void ZoomScrollBar2::setZoomable(bool zoomable)
{
    zoomable_ = zoomable;
    Refresh();
}

void ZoomScrollBar2::setMargin(int margin)
{
    margin_ = margin;
    Refresh();
}

double ZoomScrollBar2::zoom() const
{
    // Showing 250 of 1000 gives 0.25.
    return state_.total == 0 ? 1.0 : double(state_.visible) / double(state_.total);
}

double ZoomScrollBar2::positionFraction() const
{
    const std::int64_t free = state_.total - state_.visible;
    // With 250 of 1000 visible, the position can run to 750, so position 375 gives 0.5.
    return free == 0 ? 0.0 : double(state_.position) / double(free);
}

int ZoomScrollBar2::barLength() const
{
    const wxSize size = GetClientSize();
    return isVertical() ? size.y : size.x;
}

void ZoomScrollBar2::scrollByPixels(int pixels)
{
    // Goes through setPosition, so timer steps and presses emit `changed` only when the position
    // really moves.
    setPosition(scrollRangeByPixels(state_, pixels, barLength()));
}

void ZoomScrollBar2::startScrollTimer()
{
    if (!timer_) {
        timer_ = std::make_unique<wxTimer>();
        // Copied into the handler, so the test stays valid even if the bar is gone when a tick is
        // delivered.
        GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
        timer_->Bind(wxEVT_TIMER, [this, alive](wxTimerEvent&) {
            if (alive)
                scrollTick();
        });
    }
    // Also restarts a timer that is already running, so a full interval passes before the next
    // step.
    timer_->Start(kIntervalMs, wxTIMER_CONTINUOUS);
}

void ZoomScrollBar2::stopScrollTimer()
{
    if (timer_)
        timer_->Stop();
    // The timer is discarded, not just stopped; startScrollTimer makes a new one for the next
    // press.
    timer_.reset();
}

wxRect ZoomScrollBar2::thumbRect() const
{
    const wxSize size = GetClientSize();
    const ThumbSpan t = rangeThumb(barLength(), metrics_.minThumb, state_);
    // The margin is taken off both sides across the bar. On a horizontal bar 16 high with margin
    // 2, this gives 12 pixels from y 2, and deflating below leaves 10 from y 3. The extent along
    // the bar is untouched.
    const int acrossSize = (isVertical() ? size.x : size.y) - 2 * margin_;
    wxRect r = isVertical() ? wxRect(margin_, int(t.start), acrossSize, int(t.length))
                            : wxRect(int(t.start), margin_, int(t.length), acrossSize);
    return isVertical() ? r.Deflate(1, 0) : r.Deflate(0, 1);
}

int ZoomScrollBar2::hitTest(const wxPoint& point) const
{
    const wxRect r = thumbRect();
    if (!r.Contains(point))
        return kZoomBar2Background;
    const ThumbSpan t = isVertical() ? ThumbSpan{r.y, r.height} : ThumbSpan{r.x, r.width};
    // ZoomBar2HotPart counts from 1 where ThumbPart counts from 0, hence the added 1; onMouse and
    // onDragMove subtract it again.
    return static_cast<int>(thumbPartAt(t, along(point), metrics_.handle, zoomable_)) + 1;
}

namespace {
wxBitmap& sharedBuffer(bool vertical)
{
    // Reachable until the process ends; never destroyed after the GUI
    // library has gone.
    static wxBitmap* buffers[2] = {new wxBitmap, new wxBitmap};
    return *buffers[vertical ? 1 : 0];
}
} // namespace

const wxBitmap& ZoomScrollBar2::paintBuffer(int orientation)
{
    return sharedBuffer(orientation == wxVERTICAL);
}

void ZoomScrollBar2::onPaint(wxPaintEvent&)
{
    wxBitmap& buffer = sharedBuffer(isVertical());
    const wxSize size = GetClientSize();
    const wxSize have = buffer.IsOk() ? buffer.GetSize() : wxSize(0, 0);
    // The buffer only ever grows, each dimension on its own: 300 x 16 asked to serve 200 x 20
    // becomes 300 x 20. This spares a new bitmap whenever bars of different sizes paint in turn.
    // The floor of 1 avoids a zero dimension, which a bitmap cannot have.
    if (have.x < size.x || have.y < size.y)
        buffer.Create(std::max({have.x, size.x, 1}), std::max({have.y, size.y, 1}), 24);
    // The buffer is copied to the window when this object goes out of scope, after render has
    // drawn into it.
    wxBufferedPaintDC dc(this, buffer);
    render(dc);
}

void ZoomScrollBar2::paint(void* self, wxDC& dc)
{
    auto* bar = static_cast<ZoomScrollBar2*>(self);
    // Painting starts from the same rectangle as hitTest, so margins and handles match what the
    // mouse finds.
    const wxRect r = bar->thumbRect();
    const bool vertical = bar->isVertical();
    const ThumbSpan t = vertical ? ThumbSpan{r.y, r.height} : ThumbSpan{r.x, r.width};
    // Across the bar: x is the start and width the size.
    const wxRect acrossRect = vertical ? wxRect(r.x, 0, r.width, 0) : wxRect(r.y, 0, r.height, 0);
    paintBar(dc, bar->GetClientSize(), vertical, t, acrossRect, bar->metrics_, bar->zoomable_,
             bar->hotPart_, kZoomBar2Body, bar->isDragging(), bar->mouseInside_, bar->colours_);
}

void ZoomScrollBar2::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The thumb's place depends on the length: all of the bar is redrawn.
    Refresh(true, nullptr);
}

void ZoomScrollBar2::pressAt(const wxPoint& point)
{
    const int part = hitTest(point);
    if (part != kZoomBar2Background) {
        // The drag's reference is kept as range values, not pixels: position 200 with 50 visible
        // is stored as 200 and 250, the two edges that the handles move.
        dragStartPosition_ = state_.position;
        dragStartEnd_ = state_.position + state_.visible;
        dragPart_ = part;
        hotPart_ = part;
        beginDrag(this, 1, ClientToScreen(point));
        return;
    }
    const wxRect r = thumbRect();
    step_ = along(point) < (isVertical() ? r.y : r.x) ? -kStepPixels : kStepPixels;
    const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    scrollByPixels(step_);
    if (alive) // a slot of `changed` may have destroyed the bar
        startScrollTimer();
}

void ZoomScrollBar2::onMouse(wxMouseEvent& event)
{
    event.Skip();
    const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const UnskipWhenGone unskip(alive, event);
    const wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        if (isDragging())
            return;
        const int part = hitTest(point);
        if (part != hotPart_) {
            hotPart_ = part;
            Refresh();
        }
        // Turns the part back into a ThumbPart, so that Background becomes None and gets the
        // default cursor.
        setPartCursor(this, static_cast<ThumbPart>(part - 1), isVertical());
    } else if (type == wxEVT_LEFT_DOWN) {
        pressAt(point);
    } else if (type == wxEVT_LEFT_DCLICK) {
        doubleClicked.emit(point);
        if (!alive)
            return;
        // Tested after the signal, as its slot may have changed the range and so moved the thumb.
        const int part = hitTest(point);
        if (part == kZoomBar2Body)
            thumbDoubleClicked.emit(point);
        else if (part == kZoomBar2Background)
            pressAt(point);
    } else if (type == wxEVT_LEFT_UP) {
        stopScrollTimer();
    } else if (type == wxEVT_ENTER_WINDOW) {
        mouseInside_ = true;
        Refresh();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        stopScrollTimer();
        mouseInside_ = false;
        Refresh();
    }
}

void ZoomScrollBar2::onDragMove(const DragInfo* info)
{
    const int delta = along(info->position) - along(info->startPosition);
    // Kept in a local, so a slot that ends the drag and thereby resets dragPart_ does not change
    // which signal follows.
    const auto part = static_cast<ThumbPart>(dragPart_ - 1);
    const RangeState next = dragRange(part, state_, dragStartPosition_, dragStartEnd_, delta,
                                      barLength(), metrics_.minThumb, minVisible_, maxVisible_);
    if (next.position == state_.position && next.visible == state_.visible)
        return;
    state_ = next;
    // A slot may destroy the bar: nothing of it is touched after that.
    const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    changed.emit(state_.position, state_.visible, state_.total);
    if (!alive)
        return;
    const RangeSignal* specific = part == ThumbPart::Body          ? &thumbDragged
                                  : part == ThumbPart::StartHandle ? &startHandleDragged
                                                                   : &endHandleDragged;
    // The values are read from state_ again, so if a slot of `changed` set another range, this
    // signal reports that one.
    specific->emit(state_.position, state_.visible, state_.total);
    // The second signal can destroy the bar just as the first can, so the test is repeated before
    // redrawing.
    if (!alive)
        return;
    Refresh();
    Update();
}

void ZoomScrollBar2::onDragFinished(bool, const DragInfo*)
{
    // Background stands for no part being dragged, as it did at the start.
    dragPart_ = kZoomBar2Background;
    Refresh();
}

} // namespace korr::gui::wx
