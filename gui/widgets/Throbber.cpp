/*
 * Draws a busy indicator from the current clock time and repaints it while it runs. setRunning
 * connects tick to the shared animation timer; tick limits the rate and calls redrawNow, which
 * invalidates the canvas and updates the parent. paintFrame, given to the canvas as its painter,
 * turns the flags into a ThrobberState and copies the picture from paintThrobberImage into the
 * bitmap. Geometry, colour and arc come from free functions that take all their input as
 * arguments. running_ and done_ are never both true.
 */
#include "gui/widgets/Throbber.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "platform/clock/Clock.h"

#include <agg2/agg_arc.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_ellipse.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace korr::gui::wx {

namespace {

// Until the application has gone idle, ticks repaint at most this often.
constexpr std::uint32_t kBusyStartRepaintMs = 250;

double fraction(double x)
{
    return x - std::floor(x);
}

// Maps 0..1 onto one full circle, 0 to 2π, with zero speed at both ends: 0.5 gives π. Since 1
// lands where 0 starts, a new period begins without a jump.
double ease(double f)
{
    return std::numbers::pi * (1 - std::cos(std::numbers::pi * f));
}

agg::rgba8 throbberAggColour(const wxColour& colour)
{
    return agg::rgba8(colour.Red(), colour.Green(), colour.Blue(), 255);
}

// A template because the ring and the arc are separate AGG path types. The stroke refers to `path`
// without copying it, so the path must live until rendering is done.
template <class Path>
void strokeThrobberPath(agg::renderer_base<agg::pixfmt_rgb24>& base, Path& path, double width,
                        const wxColour& colour)
{
    agg::conv_stroke<Path> stroke(path);
    stroke.width(width);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    rasterizer.add_path(stroke);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, throbberAggColour(colour));
}

} // namespace

std::uint64_t WrapSafeMilliseconds::read(std::uint32_t reading)
{
    if (!started_) {
        started_ = true;
        extended_ = reading;
    } else {
        // Unsigned subtraction works across the wrap: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
        // Readings must be less than one full wrap apart, or whole wraps go uncounted.
        extended_ += std::uint32_t(reading - last_);
    }
    last_ = reading;
    return extended_;
}

ThrobberGeometry throbberGeometry(int width, int height)
{
    ThrobberGeometry g;
    g.side = std::min(width, height);
    g.stroke = std::max(1.5, 0.1 * g.side);
    // The radius runs to the middle of the line, so the outer edge just touches the picture's
    // border: a side of 16 gives stroke 1.6, radius 7.2, and 7.2 + 0.8 = 8.
    g.radius = (g.side - g.stroke) / 2;
    g.centreX = width / 2.0;
    g.centreY = height / 2.0;
    return g;
}

wxColour throbberColour(const wxColour& background)
{
    const int luminance =
        int(0.299 * background.Red() + 0.587 * background.Green() + 0.114 * background.Blue());
    // The switch lies between 127 and 128: luminance 127 leaves 128 and gives white, 128 leaves
    // 127 and gives black.
    const wxColour contrast = 255 - luminance < 128 ? *wxBLACK : *wxWHITE;
    return mixColours(contrast, background, 0.5);
}

// A 32-bit reading converts to double exactly; 2500 with a period of 1000 gives 0.5.
double throbberPhase(std::uint32_t clock, double period)
{
    return fraction(double(clock) / period);
}

// `to` runs 0.7 of a spin period ahead of `from`. At time 0 the angles are 0 and about 4.99; drawn
// towards decreasing angles, that is an arc of about 1.29 radians, or 74 degrees.
ThrobberArc throbberArc(double timeMs, double spinPeriod, double turnPeriod)
{
    const double f1 = fraction(timeMs / spinPeriod);
    const double f2 = fraction(f1 + 0.7);
    const double turn = 2 * std::numbers::pi * fraction(timeMs / turnPeriod);
    return {turn + ease(f1), turn + ease(f2)};
}

wxImage paintThrobberImage(int width, int height, const wxColour& background,
                           const wxColour& colour, ThrobberState state, double timeMs)
{
    if (width <= 0 || height <= 0)
        return wxImage();
    // The pixels start uninitialised (false), which base.clear below makes good by filling the
    // whole picture.
    wxImage image(width, height, false);
    // AGG draws straight into the image's own memory: three bytes per pixel in RGB order, rows
    // without padding. The image must therefore outlive these objects.
    agg::rendering_buffer rows(image.GetData(), width, height, width * 3);
    agg::pixfmt_rgb24 pixels(rows);
    agg::renderer_base<agg::pixfmt_rgb24> base(pixels);
    base.clear(throbberAggColour(background));
    const ThrobberGeometry g = throbberGeometry(width, height);
    if (state == ThrobberState::Done) {
        agg::ellipse ring(g.centreX, g.centreY, g.radius, g.radius, 64);
        strokeThrobberPath(base, ring, g.stroke, colour);
    } else if (state == ThrobberState::Running) {
        const ThrobberArc a = throbberArc(timeMs);
        agg::arc arc(g.centreX, g.centreY, g.radius, g.radius, a.from, a.to, false);
        strokeThrobberPath(base, arc, g.stroke, colour);
    }
    return image;
}

Throbber::Throbber(wxWindow* parent) : Panel(parent, 0)
{
    canvas_.attach(this, Canvas::painter<&Throbber::paintFrame>(this));
    Bind(wxEVT_IDLE, &Throbber::onIdle, this);
    // Needed where the application sends idle events only to windows that ask for them; without
    // one, the start-up throttle would never end.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    // At 150 percent this is a side of 24 pixels.
    setSide(dpiPercent(this) * 16 / 100);
}

Throbber::~Throbber()
{
    tickConnection_.disconnect();
}

void Throbber::setSide(int pixels)
{
    const wxSize size(pixels, pixels);
    SetMinSize(size);
    SetMaxSize(size);
    SetSize(size);
}

bool Throbber::isConnectedToTimer() const
{
    return AnimTimer::shared60()->tick.isConnected(tickConnection_);
}

void Throbber::setRunning(bool on)
{
    // Stopping a finished throbber ends here too, as running_ is already false, so its full ring
    // stays.
    if (on == running_)
        return;
    running_ = on;
    if (on) {
        done_ = false;
        if (!isConnectedToTimer())
            tickConnection_ = AnimTimer::shared60()->tick.connect(this, &Throbber::tick);
    } else {
        tickConnection_.disconnect();
    }
    // Comes last, because the parent's Update may paint before it returns and paintFrame reads the
    // flags set above.
    redrawNow();
}

void Throbber::finish()
{
    if (done_)
        return;
    running_ = false;
    done_ = true;
    tickConnection_.disconnect();
    redrawNow();
}

void Throbber::redrawNow()
{
    canvas_.invalidate(true);
    Refresh(true, nullptr);
    if (wxWindow* parent = GetParent())
        parent->Update();
}

bool Throbber::SetForegroundColour(const wxColour& colour)
{
    // Nothing clears this flag again: from here on the figure uses the foreground colour as given,
    // not mixed with the background.
    foregroundSet_ = true;
    return Panel::SetForegroundColour(colour);
}

void Throbber::tick()
{
    if (!running_)
        return;
    const std::uint32_t now = platform::timeGetTime();
    // A distance, not a comparison of readings: the clock wraps every 49.7
    // days, and a throttle that compared readings would stop for good.
    if (!idleSeen_ && std::uint32_t(now - lastTick_) < kBusyStartRepaintMs)
        return;
    // Holds the time of the last repaint, not of the last tick; skipped ticks leave it alone, so
    // the distance can grow to 250 ms.
    lastTick_ = now;
    redrawNow();
}

void Throbber::onIdle(wxIdleEvent& event)
{
    idleSeen_ = true;
    event.Skip();
}

wxColour Throbber::figureColour() const
{
    return foregroundSet_ ? GetForegroundColour() : throbberColour(backgroundColour());
}

void Throbber::paintFrame(wxBitmap& bitmap)
{
    const ThrobberState state = running_ ? ThrobberState::Running
                                : done_  ? ThrobberState::Done
                                         : ThrobberState::Stopped;
    // The clock itself, not a time this throbber extended past a wrap: two
    // throbbers started on either side of one must not turn apart.
    const double now = double(platform::timeGetTime());
    // The bitmap's size decides the picture's size; an empty bitmap yields an invalid image,
    // caught below.
    const wxImage image = paintThrobberImage(bitmap.GetWidth(), bitmap.GetHeight(),
                                             backgroundColour(), figureColour(), state, now);
    if (!image.IsOk())
        return;
    wxMemoryDC dc(bitmap);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

} // namespace korr::gui::wx
