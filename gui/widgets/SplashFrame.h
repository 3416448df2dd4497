#pragma once
// korr::gui::wx::SplashFrame: the start-up splash, a borderless top-level
// window that shows a prepared picture (32-bit, with alpha) and fades in and
// out; korr::gui::wx::SplashCanvas prepares that picture (texts such as the
// version drawn on a copy of it, without a box behind them).
//
// A splash lives at least two seconds: Destroy before then only records the
// request and returns false, and the animation timer's tick carries it out
// once the two seconds are over. fadeOutAndClose() ends it whatever the time
// (the message boxes use it through App::hideSplash). Either way the window
// fades out, emits `closed` and is destroyed; closeAtOnce() does the same
// without the fade.
//
// Opacity goes through the GUI library's window transparency. A display
// without a compositor cannot show it: the window then stays opaque and the
// opacity value is still kept. A fade takes 0.2 s and never blocks: a timer
// steps it every 10 ms on the main thread while the program goes on, each
// step setting the opacity from the time since the fade began
// (platform::timeGetTime, which tests pin). While
// no event loop runs (before the main loop, after it) no step can come: a
// fade-in then shows the splash at once, a fade-out ends at once. Main
// thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/time/Clocks.h"

#include <array>
#include <functional>
#include <vector>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/timer.h>

class wxPaintEvent;

namespace korr::gui::wx {

class SplashFrame : public wxFrame, public GuardedObject
{
public:
    static constexpr double kMinimumTime = 2.0;
    static constexpr double kFadeTime = 0.2;
    static constexpr int kFadeStepMs = 10;

    // Centred in `area` (the display area), shown with opacity 0, ticking
    // from the animation timer; the stopwatch starts last.
    SplashFrame(const wxBitmap& picture, const wxRect& area, const String& title = {});
    ~SplashFrame() override;

    // Records the request; before the minimum time it returns false and the
    // splash stays. Afterwards it fades out and destroys the window.
    bool Destroy() override;

    // Emitted once, after the fade-out and before the window is destroyed.
    Signal0 closed;

    void fadeIn() { fade(true); }
    // Fades out, then emits `closed` and destroys the window, whatever the
    // minimum time.
    void fadeOutAndClose();

    // Emits `closed` and destroys the window without a fade, whatever the
    // minimum time: the program ends with its main frame.
    void closeAtOnce();

    // Starts a fade and returns: opacity from 0 (in) or 1 (out) over 0.2 s,
    // then 1 or 0. A fade-out ends with `closed` and the destruction.
    void fade(bool in);
    // One step of the running fade (the fade timer's): the opacity of the
    // time since the fade began; at 0.2 s the end value, and the fade is over.
    void fadeStep();
    bool fading() const { return fading_; }
    // 0 to 1; the window gets a x 255, truncated.
    void setOpacity(double a);
    double opacity() const { return opacity_; }
    int alpha() const { return alpha_; }

    // Each tick of the animation timer: once the minimum time has passed the
    // tick is let go, and a destruction asked for meanwhile is carried out.
    void onTick();

    bool closeRequested() const { return closeRequested_; }
    bool minimumTimeReached() const { return minimumTimeReached_; }
    bool ticking() const { return tickConnection_.isConnected(); }
    // Seconds since the splash was shown.
    double elapsed() const { return shownAt_.elapsed(); }
    const wxBitmap& picture() const { return picture_; }

private:
    void onPaint(wxPaintEvent& event);
    void fadeOutAndDestroy();
    void finishClose();

    wxBitmap picture_;
    wxWindow* canvas_ = nullptr;
    wxMemoryDC pictureDc_;
    bool closeRequested_ = false;
    bool minimumTimeReached_ = false;
    bool destroying_ = false;
    bool closeDone_ = false;
    bool fading_ = false;
    bool fadingIn_ = false;
    double opacity_ = 0.0;
    int alpha_ = 0;
    MicroStopWatch shownAt_;
    MicroStopWatch fadeWatch_;
    wxTimer fadeTimer_;
    SignalConnectionTemporary tickConnection_;
};

// Draws texts on a copy of a picture before it becomes the splash picture.
// Starts with the system's default GUI font and white text. Each text is laid
// over the picture by its glyphs' own coverage: a glyph's core is the text
// colour, fully opaque, its anti-aliased edge blends with the picture, and
// between the glyphs the picture keeps its colour and alpha, so a text on a
// transparent picture floats without a box behind it. (Making the whole text
// rectangle opaque, as a 32-bit surface that loses alpha under text needs,
// drew an opaque box of the transparent pixels' colour.) A picture without
// alpha counts as opaque.
class SplashCanvas
{
public:
    explicit SplashCanvas(const wxBitmap& picture);
    ~SplashCanvas();
    SplashCanvas(const SplashCanvas&) = delete;
    SplashCanvas& operator=(const SplashCanvas&) = delete;

    void setTextColour(const wxColour& colour);
    void setFont(const wxFont& font);
    // Centred in both directions in `rect`; the text's own rectangle is
    // recorded.
    void drawText(const wxRect& rect, const String& text);
    // The running program's version as versionText gives it.
    void drawVersion(const wxRect& rect);
    // "%1.%2.%3 build %4" of major, minor, patch and build, in decimal.
    static String versionText(const std::array<unsigned, 4>& version);

    // The picture with its texts, 32 bits with alpha. The canvas is spent.
    wxBitmap finish();

    const std::vector<wxRect>& textRects() const { return textRects_; }

private:
    wxImage image_;
    wxFont font_;
    wxColour colour_;
    std::vector<wxRect> textRects_;
};

} // namespace korr::gui::wx
