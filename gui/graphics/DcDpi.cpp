#include "gui/graphics/DcDpi.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/window.h>

namespace korr::gui::wx {
namespace {

int scaled(int n, int percent)
{
    return n * percent / 100;
}

int dcPercent(const wxDC& dc)
{
    return dcDpiPercent(dc).x;
}

} // namespace

int dpiPercent(int ppi)
{
    if (ppi <= 0)
        return 100;
    return int(unsigned(ppi) * 100u / 96u);
}

int screenDpi()
{
    if (DpiSource* source = DpiSourceHook::get())
        return source->screenDpi();
    wxScreenDC dc;
    return dc.GetPPI().x;
}

int windowDpi(const wxWindow* window)
{
    if (!window)
        return screenDpi();
    if (DpiSource* source = DpiSourceHook::get())
        return source->windowDpi(*window);
    // With one display every window is on it: its resolution needs no
    // look-up of where the window is, a round trip to the display server
    // that start-up made thousands of times.
    if (wxDisplay::GetCount() == 1) {
        if (const int dpi = wxDisplay(0u).GetPPI().x; dpi > 0)
            return dpi;
    }
    // The resolution of the display the window is on; the screen's while the
    // GUI library knows none for it (a window not yet shown).
    const int dpi = window->GetDPI().x;
    return dpi > 0 ? dpi : screenDpi();
}

int dpiPercent(const wxWindow* window)
{
    return dpiPercent(windowDpi(window));
}

int screenDpiPercent()
{
    return dpiPercent(screenDpi());
}

wxSize dcDpiPercent(const wxDC& dc)
{
    DpiSource* source = DpiSourceHook::get();
    const wxSize ppi = source ? source->dcDpi(dc) : dc.GetPPI();
    return wxSize(dpiPercent(ppi.x), dpiPercent(ppi.y));
}

wxSize scaleByDpi(const wxWindow* window, int width, int height)
{
    const int percent = dpiPercent(window);
    return wxSize(width < 0 ? width : scaled(width, percent),
                  height < 0 ? height : scaled(height, percent));
}

wxSize scaleByDcDpi(const wxDC& dc, int width, int height)
{
    const int percent = dcPercent(dc);
    return wxSize(width < 0 ? width : scaled(width, percent),
                  height < 0 ? height : scaled(height, percent));
}

int scaleByDpiValue(const wxWindow* window, int n)
{
    return scaled(n, dpiPercent(window));
}

int scaleByDcDpiValue(const wxDC& dc, int n)
{
    return scaled(n, dcPercent(dc));
}

double scaleByDpiReal(const wxWindow* window, double x)
{
    return dpiPercent(window) * x / 100.0;
}

double scaleByDcDpiReal(const wxDC& dc, double x)
{
    return dcPercent(dc) * x / 100.0;
}

double unscaleByPercent(int percent, double x)
{
    return x * 100.0 / (percent == 0 ? 100 : percent);
}

int defaultBorder()
{
    // A function-local static: worked out once, also with callers on
    // several threads.
    static const int border = scaled(5, dpiPercent(wxTheApp ? wxTheApp->GetTopWindow() : nullptr));
    return border;
}

} // namespace korr::gui::wx
