#pragma once
// DPI scaling. Every window of the toolkit gives its borders, gaps, fonts and
// fixed pictures in pixels at 96 DPI and scales them by these functions to the
// resolution of the window or device context it draws on.
//
// A DPI percentage is the horizontal pixels per inch times 100 divided by 96
// in integer arithmetic (96 DPI gives 100, 120 gives 125, 144 gives 150, 95
// gives 98). A resolution of 0 or less (a context that reports none) counts
// as 96 DPI. A negative width or height is the GUI library's marker for a
// default size and passes the scaling unchanged.
//
// Main thread only, like every window and device context; defaultBorder()
// may be asked from any thread.
#include "platform/hooks/GlobalHook.h"

class wxDC;
class wxSize;
class wxWindow;

namespace korr::gui::wx {

// Where the functions read pixels per inch: the GUI library, unless another
// source is installed (tests, and displays of several resolutions).
class DpiSource
{
public:
    virtual ~DpiSource() = default;
    virtual int screenDpi() = 0;
    virtual int windowDpi(const wxWindow& window) = 0;
    // Horizontal (x) and vertical (y) pixels per inch of a context.
    virtual wxSize dcDpi(const wxDC& dc) = 0;
};

// The source (not owned) while a guard of the hook holds one; null for the
// GUI library's.
struct DpiSourceTag;
using DpiSourceHook = korr::GlobalHook<DpiSourceTag, DpiSource*>;

// One axis: `ppi` as a percentage of 96 DPI; 100 for 0 or less.
int dpiPercent(int ppi);

// Horizontal pixels per inch of the screen.
int screenDpi();
// Horizontal pixels per inch of the window; the screen's for a null window.
int windowDpi(const wxWindow* window);
// windowDpi as a percentage.
int dpiPercent(const wxWindow* window);
// screenDpi as a percentage.
int screenDpiPercent();
// The context's horizontal (x) and vertical (y) DPI as percentages.
wxSize dcDpiPercent(const wxDC& dc);

// Width and height each times dpiPercent(window) / 100; negative values stay.
wxSize scaleByDpi(const wxWindow* window, int width, int height);
// The same with the context's horizontal percentage.
wxSize scaleByDcDpi(const wxDC& dc, int width, int height);
// n × percentage / 100.
int scaleByDpiValue(const wxWindow* window, int n);
int scaleByDcDpiValue(const wxDC& dc, int n);
// percentage × x / 100, as a real.
double scaleByDpiReal(const wxWindow* window, double x);
double scaleByDcDpiReal(const wxDC& dc, double x);
// x × 100 / percent; a percentage of 0 counts as 100.
double unscaleByPercent(int percent, double x);

// The standard spacing: 5 pixels scaled by the DPI of the application's top
// window, worked out on first use and kept for the life of the process (it
// does not follow the window to a display of another resolution).
int defaultBorder();

} // namespace korr::gui::wx
