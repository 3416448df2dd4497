#include "gui/windows/tests/WindowTestSupport.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <cstdlib>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace korr::testing {
namespace {

// The toolkit keeps one drawing surface for the root window, and the drawing
// library keeps the first image it read from that surface attached to it as
// long as nobody draws there: every later copy from the screen would return
// the screen as it was at the first capture. Marking the surface changed
// drops that image, so the copy reads the display again.
void forgetEarlierReads(wxScreenDC& screen)
{
    using TargetCall = void* (*)(void*);
    using DirtyCall = void (*)(void*);
    static const auto calls = [] {
        std::pair<TargetCall, DirtyCall> c{nullptr, nullptr};
        void* cairo = platform::loadLibrary("libcairo.so.2");
        if (!cairo || !platform::bindSymbol(cairo, "cairo_get_target", c.first) ||
            !platform::bindSymbol(cairo, "cairo_surface_mark_dirty", c.second))
            c = {nullptr, nullptr};
        return c;
    }();
    wxGraphicsContext* context = screen.GetGraphicsContext();
    void* native = context ? context->GetNativeContext() : nullptr;
    if (calls.first && native)
        if (void* surface = calls.first(native))
            calls.second(surface);
}

} // namespace

void settleWindows()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

wxImage captureScreen(const wxRect& rect)
{
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    forgetEarlierReads(screen);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

wxImage captureWindow(wxWindow* window)
{
    return captureScreen(window->GetScreenRect());
}

wxColour pixelAt(const wxImage& shot, wxWindow* root, wxWindow* window, wxPoint inside)
{
    const wxPoint at = window->GetScreenPosition() - root->GetScreenPosition() + inside;
    return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y));
}

bool nearColour(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

} // namespace korr::testing
