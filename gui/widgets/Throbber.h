#pragma once
// korr::gui::wx::Throbber: the small busy indicator. While work runs an arc
// chases itself round a circle (both ends travel the circle once per second
// with slow starts and stops, 0.7 s apart, while the figure turns once every
// 2.2 s); when the work is finished it shows a full ring; stopped, it shows
// only its background. Running, it repaints on the ticks of the shared
// 60-per-second animation timer; until the application has gone idle once it
// repaints at most every 250 ms, so a busy start-up is not slowed by it.
//
// The colour is the foreground colour once one was given; otherwise black or
// white, whichever contrasts with the background, mixed half-way towards the
// background. Times come from the 32-bit millisecond clock. The animation
// phase is read from the clock itself (throbberPhase), so every throbber
// shows the same phase at the same instant, however long it has run; the
// throttle measures distances, so it goes on when the clock wraps.
//
// Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <cstdint>
#include <wx/colour.h>

class wxIdleEvent;
class wxImage;

namespace korr::gui::wx {

// Extends readings of a 32-bit millisecond clock that wraps to a 64-bit time
// that does not: each reading adds its wrap-safe distance from the one before.
// The first reading is taken as it is.
class WrapSafeMilliseconds
{
public:
    std::uint64_t read(std::uint32_t reading);

private:
    bool started_ = false;
    std::uint32_t last_ = 0;
    std::uint64_t extended_ = 0;
};

// The figure in a W × H picture: m = min(W, H), stroke = max(1.5, m / 10),
// radius = (m − stroke) / 2 around (W / 2, H / 2).
struct ThrobberGeometry
{
    double side = 0;
    double stroke = 0;
    double radius = 0;
    double centreX = 0;
    double centreY = 0;
};
ThrobberGeometry throbberGeometry(int width, int height);

// The colour on `background` without a foreground colour: the contrast
// colour (black when 255 − the truncated luminance is below 128, else white)
// mixed half-way towards the background.
wxColour throbberColour(const wxColour& background);

// The running arc at time t (milliseconds), in radians from the positive x
// axis towards the positive y axis; it is drawn from `from` to `to` in the
// direction of decreasing angle.
struct ThrobberArc
{
    double from = 0;
    double to = 0;
};
ThrobberArc throbberArc(double timeMs, double spinPeriod = 1000, double turnPeriod = 2200);

// The fractional part of clock / period, the clock a 32-bit millisecond
// reading: in [0, 1) for any reading, the wrap included.
double throbberPhase(std::uint32_t clock, double period);

// One picture of the throbber, anti-aliased: the background, then the ring
// (done) or the arc at timeMs (running); nothing more when neither is set.
enum class ThrobberState
{
    Stopped,
    Running,
    Done
};
wxImage paintThrobberImage(int width, int height, const wxColour& background,
                           const wxColour& colour, ThrobberState state, double timeMs);

class Throbber : public Panel
{
public:
    // Side 16 pixels at 96 DPI, scaled by the window's DPI.
    explicit Throbber(wxWindow* parent);
    ~Throbber() override;

    // Minimum, maximum and current size become pixels × pixels.
    void setSide(int pixels);
    // Starts (connected to the animation timer) or stops the animation;
    // nothing when already in that state. Repaints.
    void setRunning(bool on);
    // Shows the full ring and leaves the timer; nothing when already done.
    void finish();
    void stop() { finish(); }
    // The new frame at once: canvas and window invalidated, parent updated.
    void redrawNow();

    bool SetForegroundColour(const wxColour& colour) override;

    virtual bool isBusyIndicator() const { return true; }
    // One tick of the animation timer.
    virtual void tick();
    virtual void onIdle(wxIdleEvent& event);

    bool isRunning() const { return running_; }
    bool isDone() const { return done_; }
    bool idleSeen() const { return idleSeen_; }
    bool isConnectedToTimer() const;
    Canvas& canvas() { return canvas_; }
    // The colour the figure is drawn in now.
    wxColour figureColour() const;

private:
    void paintFrame(wxBitmap& bitmap);

    SignalConnectionTemporary tickConnection_;
    bool running_ = false;
    bool done_ = false;
    double spinPeriod_ = 1000;
    double turnPeriod_ = 2200;
    std::uint32_t lastTick_ = 0;
    Canvas canvas_;
    bool foregroundSet_ = false;
    bool idleSeen_ = false;
};

} // namespace korr::gui::wx
