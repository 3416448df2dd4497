#include "gui/widgets/WindowSnapshot.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace korr::gui::wx {
namespace {

// Every installed override by the native handle of its window.
std::map<const void*, PaintOverride*>& overrides()
{
    static std::map<const void*, PaintOverride*> map;
    return map;
}

// The stacking order of native child windows, asked of the platform's
// drawing library (already loaded by the GUI library) on first use. The
// list node is the library's own, laid out as it has always been.
struct NativeListNode
{
    void* data;
    NativeListNode* next;
    NativeListNode* prev;
};

struct StackingCalls
{
    NativeListNode* (*peekChildren)(GdkWindow*) = nullptr;
    GdkWindow* (*widgetWindow)(GtkWidget*) = nullptr;
};

const StackingCalls& stackingCalls()
{
    static const StackingCalls calls = [] {
        StackingCalls c;
        void* gdk = platform::loadLibrary("libgdk-3.so.0");
        void* gtk = platform::loadLibrary("libgtk-3.so.0");
        if (!gdk || !gtk ||
            !platform::bindSymbol(gdk, "gdk_window_peek_children", c.peekChildren) ||
            !platform::bindSymbol(gtk, "gtk_widget_get_window", c.widgetWindow))
            c = StackingCalls{};
        // The libraries stay loaded for the life of the process (the GUI
        // library uses them anyway).
        return c;
    }();
    return calls;
}

// The toolkit keeps one drawing surface for the root window, and the drawing
// library keeps the first image it read from that surface attached to it as
// long as nobody draws there: every later copy from the screen would return
// the screen as it was at the first copy. Marking the surface changed drops
// that image, so the next copy reads the display again.
void forgetEarlierReads(wxScreenDC& screen)
{
    using TargetCall = void* (*)(void*);
    using DirtyCall = void (*)(void*);
    struct DrawingCalls
    {
        TargetCall target = nullptr;
        DirtyCall markDirty = nullptr;
    };
    static const DrawingCalls calls = [] {
        DrawingCalls c;
        void* cairo = platform::loadLibrary("libcairo.so.2");
        if (!cairo || !platform::bindSymbol(cairo, "cairo_get_target", c.target) ||
            !platform::bindSymbol(cairo, "cairo_surface_mark_dirty", c.markDirty))
            c = DrawingCalls{};
        return c;
    }();
    wxGraphicsContext* context = screen.GetGraphicsContext();
    void* native = context ? context->GetNativeContext() : nullptr;
    if (calls.target && native)
        if (void* surface = calls.target(native))
            calls.markDirty(surface);
}

// The position of each child in the platform's stacking order, topmost
// first. Children without a native window of their own draw in their
// parent's and so lie below every child that has one; they keep the order
// in which they were made.
std::vector<wxWindow*> byStacking(wxWindow* parent, std::vector<wxWindow*> children)
{
    const StackingCalls& calls = stackingCalls();
    std::map<wxWindow*, int> rank;
    GdkWindow* drawing = parent->m_wxwindow ? parent->GTKGetDrawingWindow() : nullptr;
    if (calls.peekChildren && drawing) {
        std::map<const void*, int> position;
        int i = 0;
        for (NativeListNode* n = calls.peekChildren(drawing); n; n = n->next)
            position.emplace(n->data, i++);
        for (wxWindow* child : children) {
            GdkWindow* own = child->m_widget ? calls.widgetWindow(child->m_widget) : nullptr;
            auto it = own && own != drawing ? position.find(own) : position.end();
            if (it != position.end())
                rank[child] = it->second;
        }
    }
    // Without a rank: below the ranked ones, the one made last topmost.
    std::vector<wxWindow*> result = children;
    std::stable_sort(result.begin(), result.end(), [&](wxWindow* a, wxWindow* b) {
        const auto ra = rank.find(a);
        const auto rb = rank.find(b);
        if (ra != rank.end() && rb != rank.end())
            return ra->second < rb->second;
        if (ra != rank.end() || rb != rank.end())
            return ra != rank.end();
        return false;
    });
    // The unranked ones: the one made last is topmost, so reverse them.
    auto firstUnranked = std::find_if(result.begin(), result.end(),
                                      [&](wxWindow* w) { return rank.find(w) == rank.end(); });
    std::reverse(firstUnranked, result.end());
    return result;
}

std::vector<wxWindow*> snapshotChildren(wxWindow* window)
{
    std::vector<wxWindow*> result;
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            result.push_back(child);
    return result;
}

// The screen position of the root's origin, and its size: the client area
// of a top-level window, else the whole window.
wxRect rootScreenRect(wxWindow* root)
{
    if (root->IsTopLevel())
        return wxRect(root->ClientToScreen(wxPoint(0, 0)), root->GetClientSize());
    return wxRect(root->GetScreenPosition(), root->GetSize());
}

// The window's client area in the root's coordinates.
wxRect clientRectIn(wxWindow* window, const wxPoint& rootOrigin)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)) - rootOrigin, window->GetClientSize());
}

// The window's rectangle in the root's coordinates, clipped by the client
// area of every ancestor up to the root.
wxRect clippedRect(wxWindow* window, wxWindow* root, const wxRect& rootRect)
{
    const wxPoint origin = rootRect.GetPosition();
    wxRect rect = window == root ? wxRect(wxPoint(0, 0), rootRect.GetSize())
                                 : wxRect(window->GetScreenPosition() - origin, window->GetSize());
    for (wxWindow* w = window->GetParent(); w && window != root; w = w->GetParent()) {
        rect.Intersect(w == root ? wxRect(wxPoint(0, 0), rootRect.GetSize())
                                 : clientRectIn(w, origin));
        if (w == root)
            break;
    }
    return rect.Intersect(wxRect(wxPoint(0, 0), rootRect.GetSize()));
}

void installOn(wxWindow* window, wxMemoryDC& dc, wxWindow* root,
               std::vector<std::unique_ptr<PaintOverride>>& installed)
{
    installed.push_back(std::make_unique<PaintOverride>(window, dc, root));
    for (wxWindow* child : snapshotChildren(window))
        installOn(child, dc, root, installed);
}

} // namespace

PaintOverride::PaintOverride(wxWindow* window, wxMemoryDC& dc, wxWindow* root)
    : root_(root), window_(window), dc_(&dc), hdc_(nullptr),
      previousProc_(window->GetEventHandler())
{
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        hdc_ = gc->GetNativeContext();
    window_->PushEventHandler(this);
    Bind(wxEVT_DESTROY, &PaintOverride::onDestroy, this);
    overrides()[window_->GetHandle()] = this;
}

PaintOverride::~PaintOverride()
{
    uninstall();
}

void PaintOverride::uninstall()
{
    if (!window_)
        return;
    auto& map = overrides();
    if (auto it = map.find(window_->GetHandle()); it != map.end() && it->second == this)
        map.erase(it);
    window_->RemoveEventHandler(this);
    window_ = nullptr;
}

void PaintOverride::onDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == window_)
        uninstall();
}

PaintOverride* PaintOverride::find(const wxWindow* window)
{
    if (!window)
        return nullptr;
    auto& map = overrides();
    const auto it = map.find(window->GetHandle());
    return it == map.end() ? nullptr : it->second;
}

void PaintOverride::print(const wxPoint& origin, const wxRect& clip)
{
    if (!window_ || !window_->IsShown() || clip.IsEmpty())
        return;
    wxGraphicsContext* gc = dc_->GetGraphicsContext();
    if (gc && hdc_ && window_->m_wxwindow && window_->GTKGetDrawingWindow() &&
        window_->IsShownOnScreen()) {
        // The window's own paint handler draws into the snapshot: the paint
        // target of its paint events is the memory context.
        gc->PushState();
        gc->Clip(clip.x, clip.y, clip.width, clip.height);
        gc->Translate(origin.x, origin.y);
        window_->GTKSendPaintEvents(static_cast<cairo_t*>(hdc_));
        gc->PopState();
        return;
    }
    // A native control: its pixels as the screen shows them.
    const wxRect rootRect = rootScreenRect(root_);
    copyFromScreen(*dc_, clip.GetPosition(),
                   wxRect(rootRect.GetPosition() + clip.GetPosition(), clip.GetSize()));
}

void copyFromScreen(wxDC& target, const wxPoint& to, const wxRect& source)
{
    wxScreenDC screen;
    forgetEarlierReads(screen);
    target.Blit(to.x, to.y, source.width, source.height, &screen, source.x, source.y);
}

wxImage captureScreen(const wxRect& rect)
{
    wxBitmap bitmap(std::max(1, rect.width), std::max(1, rect.height), 24);
    {
        wxMemoryDC memory(bitmap);
        copyFromScreen(memory, wxPoint(0, 0), rect);
    }
    return bitmap.ConvertToImage();
}

void renderWindowToBitmap(wxWindow* window, wxBitmap& bitmap, int depth)
{
    const wxSize size = rootScreenRect(window).GetSize();
    bitmap = wxBitmap();
    bitmap.CreateWithDIPSize(wxSize(std::max(1, size.x), std::max(1, size.y)),
                             window->GetContentScaleFactor(), depth);
    wxMemoryDC dc(bitmap);
    renderWindowToDc(window, dc, depth);
    dc.SelectObject(wxNullBitmap);
}

void renderWindowToDc(wxWindow* window, wxDC& target, int depth)
{
    if (!window)
        return;
    const wxRect rootRect = rootScreenRect(window);
    // Window sizes are logical pixels here: the bitmap takes the content
    // scale factor as it is.
    wxBitmap canvas;
    canvas.CreateWithDIPSize(wxSize(std::max(1, rootRect.width), std::max(1, rootRect.height)),
                             window->GetContentScaleFactor(), depth);
    {
        wxMemoryDC dc(canvas);
        // What no window paints (a border of the root, drawn by its parent
        // on this platform) shows the root's background.
        dc.SetBackground(wxBrush(window->GetBackgroundColour()));
        dc.Clear();
        std::vector<std::unique_ptr<PaintOverride>> installed;
        installOn(window, dc, window, installed);
        // Pending paints go to the screen first, so that what native controls
        // show is current.
        window->Update();
        std::vector<wxWindow*> stack{window};
        while (!stack.empty()) {
            wxWindow* w = stack.back();
            stack.pop_back();
            if (PaintOverride* override = PaintOverride::find(w)) {
                const wxPoint origin = w->ClientToScreen(wxPoint(0, 0)) - rootRect.GetPosition();
                override->print(origin, clippedRect(w, window, rootRect));
            }
            // Topmost first onto the stack: the bottom-most is taken first.
            for (wxWindow* child : byStacking(w, snapshotChildren(w)))
                stack.push_back(child);
        }
        // The overrides go (each window gets its previous handler back)
        // before the context is flushed into the canvas.
        installed.clear();
        dc.SelectObject(wxNullBitmap);
    }
    target.DrawBitmap(canvas, 0, 0);
}

std::vector<wxWindow*> childrenInStackingOrder(wxWindow* parent)
{
    if (!parent)
        return {};
    std::vector<wxWindow*> children;
    for (wxWindow* child : parent->GetChildren())
        if (!child->IsTopLevel())
            children.push_back(child);
    return byStacking(parent, std::move(children));
}

} // namespace korr::gui::wx
