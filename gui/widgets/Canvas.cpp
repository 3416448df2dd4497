/*
 * Paints a window through up to two bitmaps, so that an exposed area costs a copy instead of a
 * redraw. The invalidate methods and size events only set dirty flags and rectangles and ask for a
 * refresh; the work waits for paint(). There fit() sizes the buffers, redraw() runs the background
 * routine, the dirty part of that bitmap is copied under the top layer, the top routine draws over
 * it, and present() copies the result to the window. The dirty and restored rectangles gather
 * between paints and are emptied at the end of a completed one.
 */
#include "gui/widgets/Canvas.h"

#include <optional>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace korr::gui::wx {

Canvas::Canvas() = default;

Canvas::~Canvas()
{
    // The handlers leave the window while the fields they use still exist.
    unbind();
}

void Canvas::attach(wxWindow* window, void* backgroundContext, DrawRoutine background,
                    void* topContext, DrawRoutine top)
{
    attach(window, Painter{backgroundContext, background}, Painter{topContext, top});
}

void Canvas::attach(wxWindow* window, Painter main, Painter overlay)
{
    // This must run before window_ changes, because unbind() finds the previous window through it.
    unbind();
    window_ = window;
    background_.painter = main;
    top_.painter = overlay;
    background_.buffer.setOwner(window);
    top_.buffer.setOwner(window);
    if (!window)
        return;
    // With wxBG_STYLE_PAINT set the window gets no erase events, so in erase-first mode onErase()
    // switches the style itself after the first one.
    if (!eraseFirst_)
        window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->Bind(wxEVT_SIZE, &Canvas::onSize, this);
    window->Bind(wxEVT_PAINT, &Canvas::onPaint, this);
    window->Bind(wxEVT_ERASE_BACKGROUND, &Canvas::onErase, this);
    bound_ = true;
    invalidate(true);
}

void Canvas::unbind()
{
    if (!bound_)
        return;
    bound_ = false;
    // The weak reference reads null once the window is destroyed, and then there is nothing left
    // to unbind.
    if (wxWindow* window = window_.get()) {
        window->Unbind(wxEVT_SIZE, &Canvas::onSize, this);
        window->Unbind(wxEVT_PAINT, &Canvas::onPaint, this);
        window->Unbind(wxEVT_ERASE_BACKGROUND, &Canvas::onErase, this);
    }
}

wxRect Canvas::clientRect() const
{
    return window_ ? wxRect(window_->GetClientSize()) : wxRect();
}

void Canvas::invalidate(bool refresh)
{
    background_.dirty = true;
    // The top bitmap contains a copy of the background, so a stale background makes it stale too.
    invalidateTop(refresh);
}

void Canvas::invalidateTop(bool refresh)
{
    top_.dirty = true;
    topDirtyRect_ = clientRect();
    if (refresh && window_)
        window_->Refresh(true);
}

void Canvas::invalidateRect(const wxRect& rect)
{
    top_.dirty = true;
    // The union is one bounding box: (0, 0, 10, 10) and (20, 0, 10, 10) give (0, 0, 30, 10), gap
    // included. An empty rectangle adds nothing, but the top layer is still marked dirty.
    if (!rect.IsEmpty())
        topDirtyRect_ = topDirtyRect_.IsEmpty() ? rect : topDirtyRect_.Union(rect);
    if (!window_)
        return;
    if (rect.IsEmpty())
        window_->Refresh(false);
    else
        window_->Refresh(false, &rect);
}

void Canvas::restoreBackground(const wxRect& rect, wxDC& dc)
{
    const wxBitmap& bitmap = background_.buffer.bitmap();
    if (!bitmap.IsOk() || rect.IsEmpty())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    dc.Blit(rect.x, rect.y, rect.width, rect.height, &source, rect.x, rect.y);
    // Remembered because these pixels now lack the top layer; present() refreshes them if its own
    // copy does not cover them.
    restoredRect_ = restoredRect_.IsEmpty() ? rect : restoredRect_.Union(rect);
}

wxBitmap& Canvas::shownBitmap()
{
    return top_.painter ? top_.buffer.bitmap() : background_.buffer.bitmap();
}

void Canvas::restoreStrip(wxDC& dc, int x, int y, int height)
{
    const wxBitmap& bitmap = shownBitmap();
    if (!bitmap.IsOk() || height <= 0)
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    dc.Blit(x, y, 3, height, &source, x, y);
}

void Canvas::blitTo(wxDC& dc, int x, int y, const wxSize& size, wxRasterOperationMode op)
{
    const wxBitmap& bitmap = shownBitmap();
    if (!bitmap.IsOk())
        return;
    const wxSize whole = bitmap.GetSize();
    // Each dimension defaults separately: for an 800 x 600 bitmap, a size of (100, -1) copies 100
    // x 600.
    const int width = size.x < 0 ? whole.x : size.x;
    const int height = size.y < 0 ? whole.y : size.y;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    dc.Blit(x, y, width, height, &source, 0, 0, op);
}

bool Canvas::fit(const wxSize& client)
{
    bool topResized = false;
    // The top layer comes last, so the result tells of its bitmap even when the background was
    // resized as well.
    for (Layer* layer : {&background_, &top_}) {
        if (!layer->painter) {
            layer->buffer.reset();
            continue;
        }
        if (layer->buffer.reserve(client.x, client.y, 24)) {
            layer->dirty = true;
            topResized = layer == &top_;
        }
    }
    return topResized;
}

bool Canvas::redraw(Layer& layer)
{
    if (!layer.dirty || !layer.painter)
        return false;
    layer.painter.draw(layer.painter.context, layer.buffer.bitmap());
    layer.dirty = false;
    return true;
}

void Canvas::paint(wxDC& dc, bool onlyUpdateRegion)
{
    if (!window_)
        return;
    const wxSize client = window_->GetClientSize();
    // A top bitmap that was just sized holds nothing of the background yet:
    // rebuild it whole, whatever rectangle was asked for before.
    if (fit(client))
        topDirtyRect_ = wxRect(client);
    if (client.x < 1 || client.y < 1)
        return;
    // This return leaves the dirty flags and rectangles as they are, so a later paint still sees
    // the pending work.
    if (background_.painter && !background_.buffer.bitmap().IsOk()) {
        dc.Clear();
        return;
    }
    bool fullCopy = false;
    if (top_.painter) {
        if (background_.painter) {
            if (redraw(background_)) {
                fullCopy = true;
                // The top layer shows the old background everywhere.
                top_.dirty = true;
                topDirtyRect_ = wxRect(client);
            }
            wxBitmap& topBitmap = top_.buffer.bitmap();
            if (top_.dirty && topBitmap.IsOk()) {
                // With an empty rectangle no background is copied and the top routine draws over
                // what its bitmap already holds. In an 800 x 600 client area, a rectangle of (10,
                // 10, 50, 20) copies just that part and leaves fullCopy unset.
                if (topDirtyRect_ == wxRect(client) || !topDirtyRect_.IsEmpty()) {
                    const bool whole = topDirtyRect_ == wxRect(client);
                    const wxRect copy = whole ? wxRect(client) : topDirtyRect_;
                    wxMemoryDC source;
                    source.SelectObjectAsSource(background_.buffer.bitmap());
                    wxMemoryDC target(topBitmap);
                    target.Blit(copy.x, copy.y, copy.width, copy.height, &source, copy.x, copy.y);
                    fullCopy = fullCopy || whole;
                }
                // Both memory contexts are gone by now, so the routine can select the top bitmap
                // into a context of its own.
                redraw(top_);
            }
        } else if (redraw(top_)) {
            fullCopy = true;
        }
    } else if (redraw(background_)) {
        fullCopy = true;
    }
    // A full copy overrides the caller's wish for the update region alone, since pixels outside
    // that region may have changed too.
    present(dc, shownBitmap(), onlyUpdateRegion && !fullCopy, client);
    // Cleared after present(), which still reads restoredRect_; if it stayed set, each refresh
    // made there could lead to another one.
    restoredRect_ = wxRect();
    topDirtyRect_ = wxRect();
}

void Canvas::present(wxDC& dc, const wxBitmap& bitmap, bool updateRegionOnly, const wxSize& client)
{
    if (!bitmap.IsOk()) {
        dc.Clear();
        return;
    }
    {
        wxMemoryDC source;
        source.SelectObjectAsSource(bitmap);
        if (updateRegionOnly) {
            const wxRect box = window_->GetUpdateRegion().GetBox();
            if (box.IsEmpty()) {
                // Nothing is exposed, so the directly drawn area gets a paint event of its own.
                if (!restoredRect_.IsEmpty())
                    window_->Refresh(true, &restoredRect_);
            } else {
                dc.Blit(box.x, box.y, box.width, box.height, &source, box.x, box.y);
                if (!restoredRect_.IsEmpty() && restoredRect_ != box)
                    window_->Refresh(true, &restoredRect_);
            }
        } else {
            dc.Blit(0, 0, bitmap.GetWidth(), bitmap.GetHeight(), &source, 0, 0, wxCOPY, false);
        }
    }
    fillUncovered(dc, bitmap.GetSize(), client, window_->GetBackgroundColour());
}

void Canvas::blitToDC(const wxBitmap& bitmap, wxDC& dc, const wxRect& rect)
{
    if (!bitmap.IsOk() || rect.IsEmpty())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    dc.Blit(rect.x, rect.y, rect.width, rect.height, &source, rect.x, rect.y, wxCOPY, false);
}

void Canvas::copyRect(const wxBitmap& source, wxBitmap& target, const wxRect& rect)
{
    if (!target.IsOk())
        return;
    wxMemoryDC dc(target);
    blitToDC(source, dc, rect);
}

void Canvas::drawInto(wxBitmap& target, const wxBitmap& image)
{
    if (!target.IsOk() || !image.IsOk())
        return;
    wxMemoryDC dc(target);
    wxMemoryDC source;
    source.SelectObjectAsSource(image);
    dc.Blit(0, 0, image.GetWidth(), image.GetHeight(), &source, 0, 0, wxCOPY, false);
}

// The strips do not overlap; the corner belongs to the right one. A 300 x 200 bitmap in a 400 x
// 250 client area leaves (0, 200, 300, 50) below and (300, 0, 100, 250) to the right.
void fillUncovered(wxDC& dc, const wxSize& bitmapSize, const wxSize& clientSize,
                   const wxColour& colour)
{
    const int w = bitmapSize.x;
    const int h = bitmapSize.y;
    if (w >= clientSize.x && h >= clientSize.y)
        return;
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (clientSize.y > h && w > 0)
        dc.DrawRectangle(0, h, w, clientSize.y - h);
    if (clientSize.x > w)
        dc.DrawRectangle(w, 0, clientSize.x - w, clientSize.y);
}

void Canvas::onSize(wxSizeEvent& event)
{
    // Skipping lets the window's other size handlers, such as its layout, run as well.
    event.Skip();
    invalidate(true);
}

void Canvas::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(window_.get());
    paint(dc, true);
}

void Canvas::onErase(wxEraseEvent& event)
{
    if (!eraseFirst_ || !window_)
        return;
    wxDC* dc = event.GetDC();
    // Lives to the end of the function, because dc points into it when the event brings no
    // context.
    std::optional<wxClientDC> fallback;
    if (!dc)
        dc = &fallback.emplace(window_.get());
    dc->SetBackground(wxBrush(window_->GetBackgroundColour()));
    dc->Clear();
    window_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Outside a paint event there is no update region to rely on, so the whole bitmap is copied.
    paint(*dc, false);
    eraseFirst_ = false;
}

} // namespace korr::gui::wx
