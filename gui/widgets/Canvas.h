#pragma once
// korr::gui::wx::Canvas: flicker-free painting of a window in two layers.
//
// The background (main) layer is expensive to draw (the traces of a log
// view, a chart) and is drawn only when invalidated or resized. The optional
// top (overlay) layer holds what changes fast (cursors, selections, drag
// outlines): it starts from a copy of the background bitmap and its routine
// draws over it. A change of the top layer alone costs one copy of its dirty
// rectangle from the background plus the top routine. Each layer draws the
// whole of its bitmap (a BitmapBuffer of the client size, which only grows)
// in a routine called with a context and the bitmap; a layer without a
// routine holds no bitmap.
//
// The canvas is an event handler, not a window: attach() binds it to the
// window's size, paint and erase-background events (the window's paint
// style becomes wxBG_STYLE_PAINT), and paint events copy only the bounding
// box of the update region when nothing was redrawn.
//
// Both vocabularies in use name the same operations: background/top and
// main/overlay, invalidateRect/invalidateOverlay, restoreBackground/
// drawDirect. invalidate() always redraws both layers; invalidateTop()
// rebuilds only the top one.
//
// Main thread only, like the window it paints.
#include "gui/widgets/BitmapBuffer.h"

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxEraseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace korr::gui::wx {

// A layer's draw routine with its context; empty when the routine is null.
struct CanvasPainter
{
    using DrawRoutine = void (*)(void* context, wxBitmap& bitmap);
    void* context = nullptr;
    DrawRoutine draw = nullptr;
    explicit operator bool() const { return draw != nullptr; }
};

class Canvas : public wxEvtHandler
{
public:
    using DrawRoutine = CanvasPainter::DrawRoutine;
    using Painter = CanvasPainter;

    // The painter that calls `object->*Member(bitmap)`.
    template <auto Member, class T>
    static Painter painter(T* object)
    {
        return {object, [](void* context, wxBitmap& bitmap) {
                    (static_cast<T*>(context)->*Member)(bitmap);
                }};
    }

    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Stores the window and the routines (the top pair may be empty) and
    // makes the window the owner of both buffers; with a window, binds its
    // events and invalidates everything with a refresh.
    void attach(wxWindow* window, void* backgroundContext, DrawRoutine background,
                void* topContext = nullptr, DrawRoutine top = nullptr);
    void attach(wxWindow* window, Painter main, Painter overlay = {});

    // Before attach: the window's first erase-background event fills it with
    // its background colour and paints it once; later ones do nothing.
    void setEraseFirst() { eraseFirst_ = true; }
    void setErasePending() { setEraseFirst(); }

    // Both layers dirty, the top one in the whole client area; with refresh
    // the whole window is refreshed (erase requested).
    void invalidate(bool refresh = true);
    void invalidateBackground(bool refresh = true) { invalidate(refresh); }
    // Only the top layer, rebuilt from the background in the whole client
    // area.
    void invalidateTop(bool refresh = true);
    // The top layer dirty in `rect` as well; the window is refreshed without
    // erase in `rect`, or entirely when `rect` has no area.
    void invalidateRect(const wxRect& rect);
    void invalidateOverlay(const wxRect& rect) { invalidateRect(rect); }

    // Copies `rect` of the background bitmap straight to `dc` (when there is
    // one); the next paint puts the top layer back there.
    void restoreBackground(const wxRect& rect, wxDC& dc);
    void drawDirect(const wxRect& rect, wxDC& dc) { restoreBackground(rect, dc); }
    // Copies a strip 3 pixels wide and `height` high at (x, y) of the shown
    // bitmap to `dc` at the same place.
    void restoreStrip(wxDC& dc, int x, int y, int height);
    // Copies the shown bitmap (the top layer's when there is a top routine)
    // to `dc` at (x, y): `size` of it from its origin (the whole bitmap by
    // default) with the raster operation `op`.
    void blitTo(wxDC& dc, int x, int y, const wxSize& size = wxDefaultSize,
                wxRasterOperationMode op = wxCOPY);

    // Brings the layers up to date and shows them on `dc`; with
    // onlyUpdateRegion and nothing redrawn, only the update region's bounding
    // box is copied.
    void paint(wxDC& dc, bool onlyUpdateRegion);

    // Copies through memory contexts made for the call, each a plain wxCOPY
    // without mask: `rect` of `bitmap` to the same place in `dc`; `rect` of
    // `source` to the same place in `target`; `image` at (0, 0) into
    // `target`. An invalid bitmap or an empty rectangle copies nothing.
    static void blitToDC(const wxBitmap& bitmap, wxDC& dc, const wxRect& rect);
    static void copyRect(const wxBitmap& source, wxBitmap& target, const wxRect& rect);
    static void drawInto(wxBitmap& target, const wxBitmap& image);

    wxWindow* window() const { return window_.get(); }
    bool isBackgroundDirty() const { return background_.dirty; }
    bool isTopDirty() const { return top_.dirty; }
    const wxRect& topDirtyRect() const { return topDirtyRect_; }
    const wxRect& restoredRect() const { return restoredRect_; }
    const BitmapBuffer& backgroundBuffer() const { return background_.buffer; }
    const BitmapBuffer& topBuffer() const { return top_.buffer; }

private:
    struct Layer
    {
        bool dirty = true;
        Painter painter;
        BitmapBuffer buffer;
    };

    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onErase(wxEraseEvent& event);
    void unbind();
    wxRect clientRect() const;
    // True when the top layer's bitmap changed its size.
    bool fit(const wxSize& client);
    static bool redraw(Layer& layer);
    wxBitmap& shownBitmap();
    void present(wxDC& dc, const wxBitmap& bitmap, bool updateRegionOnly, const wxSize& client);

    wxWeakRef<wxWindow> window_;
    Layer background_;
    Layer top_;
    wxRect topDirtyRect_;
    wxRect restoredRect_;
    bool eraseFirst_ = false;
    bool bound_ = false;
};

// Fills what a bitmap of `bitmapSize` at (0, 0) leaves uncovered of a client
// area of `clientSize` (the strip below it and the strip to its right) with
// `colour`, without an outline.
void fillUncovered(wxDC& dc, const wxSize& bitmapSize, const wxSize& clientSize,
                   const wxColour& colour);

} // namespace korr::gui::wx
