#include "gui/widgets/WindowSnapshot.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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

// The toolkit's and the drawing library's calls the snapshot makes, asked of
// the libraries the GUI library has already loaded, on first use. They stay
// loaded for the life of the process. The types are the libraries' own, as
// they have been laid out for as long as these calls exist.
using Bool = int;
struct CairoSurface;
enum : int
{
    kCairoFormatArgb32 = 0,
};

// The toolkit's rectangle (its allocations).
struct NativeRect
{
    int x;
    int y;
    int width;
    int height;
};

struct NativeCalls
{
    // The drawing library.
    CairoSurface* (*imageSurfaceCreate)(int format, int width, int height) = nullptr;
    void (*surfaceSetDeviceScale)(CairoSurface*, double, double) = nullptr;
    void (*surfaceFlush)(CairoSurface*) = nullptr;
    void (*surfaceDestroy)(CairoSurface*) = nullptr;
    unsigned char* (*imageSurfaceData)(CairoSurface*) = nullptr;
    int (*imageSurfaceStride)(CairoSurface*) = nullptr;
    cairo_t* (*create)(CairoSurface*) = nullptr;
    void (*destroy)(cairo_t*) = nullptr;
    void (*setSourceRgb)(cairo_t*, double, double, double) = nullptr;
    void (*paint)(cairo_t*) = nullptr;
    void (*rectangle)(cairo_t*, double, double, double, double) = nullptr;
    void (*clip)(cairo_t*) = nullptr;
    void (*translate)(cairo_t*, double, double) = nullptr;
    void (*save)(cairo_t*) = nullptr;
    void (*restore)(cairo_t*) = nullptr;
    void* (*target)(void*) = nullptr;
    void (*surfaceMarkDirty)(void*) = nullptr;
    // The toolkit and its object library.
    void (*emitByName)(void* instance, const char* signal, ...) = nullptr;
    Bool (*widgetIsDrawable)(GtkWidget*) = nullptr;
    Bool (*widgetTranslate)(GtkWidget*, GtkWidget*, int, int, int*, int*) = nullptr;
    void (*containerCheckResize)(GtkWidget*) = nullptr;
    void (*widgetGetAllocation)(GtkWidget*, NativeRect*) = nullptr;
    GdkWindow* (*widgetWindow)(GtkWidget*) = nullptr;
    void* (*peekChildren)(GdkWindow*) = nullptr;

    bool drawing = false;  // every call that draws a tree is there
    bool stacking = false; // the stacking order can be read
    bool screen = false;   // earlier reads of the screen can be dropped
};

const NativeCalls& nativeCalls()
{
    static const NativeCalls calls = [] {
        NativeCalls c;
        using platform::bindSymbol;
        void* cairo = platform::loadLibrary("libcairo.so.2");
        void* gdk = platform::loadLibrary("libgdk-3.so.0");
        void* gtk = platform::loadLibrary("libgtk-3.so.0");
        void* gobject = platform::loadLibrary("libgobject-2.0.so.0");
        const bool cairoDrawing =
            cairo && bindSymbol(cairo, "cairo_image_surface_create", c.imageSurfaceCreate) &&
            bindSymbol(cairo, "cairo_surface_set_device_scale", c.surfaceSetDeviceScale) &&
            bindSymbol(cairo, "cairo_surface_flush", c.surfaceFlush) &&
            bindSymbol(cairo, "cairo_surface_destroy", c.surfaceDestroy) &&
            bindSymbol(cairo, "cairo_image_surface_get_data", c.imageSurfaceData) &&
            bindSymbol(cairo, "cairo_image_surface_get_stride", c.imageSurfaceStride) &&
            bindSymbol(cairo, "cairo_create", c.create) &&
            bindSymbol(cairo, "cairo_destroy", c.destroy) &&
            bindSymbol(cairo, "cairo_set_source_rgb", c.setSourceRgb) &&
            bindSymbol(cairo, "cairo_paint", c.paint) &&
            bindSymbol(cairo, "cairo_rectangle", c.rectangle) &&
            bindSymbol(cairo, "cairo_clip", c.clip) &&
            bindSymbol(cairo, "cairo_translate", c.translate) &&
            bindSymbol(cairo, "cairo_save", c.save) &&
            bindSymbol(cairo, "cairo_restore", c.restore);
        c.screen = cairo && bindSymbol(cairo, "cairo_get_target", c.target) &&
                   bindSymbol(cairo, "cairo_surface_mark_dirty", c.surfaceMarkDirty);
        c.drawing = cairoDrawing && gtk && gobject &&
                    bindSymbol(gobject, "g_signal_emit_by_name", c.emitByName) &&
                    bindSymbol(gtk, "gtk_widget_is_drawable", c.widgetIsDrawable) &&
                    bindSymbol(gtk, "gtk_widget_translate_coordinates", c.widgetTranslate) &&
                    bindSymbol(gtk, "gtk_container_check_resize", c.containerCheckResize) &&
                    bindSymbol(gtk, "gtk_widget_get_allocation", c.widgetGetAllocation);
        c.stacking = gdk && gtk && bindSymbol(gdk, "gdk_window_peek_children", c.peekChildren) &&
                     bindSymbol(gtk, "gtk_widget_get_window", c.widgetWindow);
        return c;
    }();
    return calls;
}

// The stacking order of native child windows: the drawing library's list
// node, laid out as it has always been.
struct NativeListNode
{
    void* data;
    NativeListNode* next;
    NativeListNode* prev;
};

// The toolkit keeps one drawing surface for the root window, and the drawing
// library keeps the first image it read from that surface attached to it as
// long as nobody draws there: every later copy from the screen would return
// the screen as it was at the first copy. Marking the surface changed drops
// that image, so the next copy reads the display again.
void forgetEarlierReads(wxScreenDC& screen)
{
    const NativeCalls& calls = nativeCalls();
    wxGraphicsContext* context = screen.GetGraphicsContext();
    void* native = context ? context->GetNativeContext() : nullptr;
    if (calls.screen && native)
        if (void* surface = calls.target(native))
            calls.surfaceMarkDirty(surface);
}

// The place of each child that has a native window of its own in the
// platform's stacking order (0 topmost); children without one have none.
std::map<wxWindow*, int> stackingRanks(wxWindow* parent, const std::vector<wxWindow*>& children)
{
    const NativeCalls& calls = nativeCalls();
    std::map<wxWindow*, int> rank;
    GdkWindow* drawing = parent->m_wxwindow ? parent->GTKGetDrawingWindow() : nullptr;
    if (calls.stacking && drawing) {
        std::map<const void*, int> position;
        int i = 0;
        for (auto* n = static_cast<NativeListNode*>(calls.peekChildren(drawing)); n; n = n->next)
            position.emplace(n->data, i++);
        for (wxWindow* child : children) {
            GdkWindow* own = child->m_widget ? calls.widgetWindow(child->m_widget) : nullptr;
            auto it = own && own != drawing ? position.find(own) : position.end();
            if (it != position.end())
                rank[child] = it->second;
        }
    }
    return rank;
}

// The position of each child in the platform's stacking order, topmost
// first. Children without a native window of their own draw in their
// parent's and so lie below every child that has one; they keep the order
// in which they were made.
std::vector<wxWindow*> byStacking(wxWindow* parent, std::vector<wxWindow*> children)
{
    const std::map<wxWindow*, int> rank = stackingRanks(parent, children);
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

// The size of what a snapshot shows: the client area of a top-level window,
// else the whole window.
wxSize snapshotSize(wxWindow* window)
{
    const wxSize size = window->IsTopLevel() ? window->GetClientSize() : window->GetSize();
    return wxSize(std::max(1, size.x), std::max(1, size.y));
}

void installOn(wxWindow* window, void* context, wxWindow* root,
               std::vector<std::unique_ptr<PaintOverride>>& installed)
{
    installed.push_back(std::make_unique<PaintOverride>(window, context, root));
    for (wxWindow* child : snapshotChildren(window))
        installOn(child, context, root, installed);
}

// The widget with everything inside it drawn into `cr`, its origin at the
// context's origin. The toolkit's public draw call refuses a widget whose
// layout is pending (a top-level window given a new size waits for the
// window system's answer before it lays its content out); the widget's draw
// signal draws it as it is laid out now, which is what the screen shows
// meanwhile.
void drawWidget(GtkWidget* widget, cairo_t* cr)
{
    Bool handled = 0;
    nativeCalls().emitByName(widget, "draw", cr, &handled);
}

// Where `widget` lies in the top-level window's widget, or false when the
// toolkit cannot tell (a widget not realised yet).
bool positionIn(GtkWidget* top, GtkWidget* widget, wxPoint& position)
{
    if (widget == top) {
        position = wxPoint(0, 0);
        return true;
    }
    return nativeCalls().widgetTranslate(widget, top, 0, 0, &position.x, &position.y) != 0;
}

// The toolkit's containers draw their children in the order they were added
// to them, not in the stacking order their windows have on the screen: a
// child raised over a sibling added after it would come out below it. Below
// `parent` (already drawn), from the first child whose place in the stacking
// order differs from its place in that order upwards, every child is drawn
// again, bottom-most first, clipped to `clip` (the parent's visible part, in
// the top-level window's coordinates); each child's own children are put in
// order right after it.
void restack(wxWindow* parent, GtkWidget* top, cairo_t* cr, const wxRect& clip)
{
    const NativeCalls& calls = nativeCalls();
    std::vector<wxWindow*> added;
    for (wxWindow* child : snapshotChildren(parent))
        if (child->m_widget && calls.widgetIsDrawable(child->m_widget))
            added.push_back(child);
    std::vector<wxWindow*> stacked = byStacking(parent, added);
    std::reverse(stacked.begin(), stacked.end());
    bool again = false;
    for (std::size_t i = 0; i < stacked.size(); ++i) {
        wxWindow* child = stacked[i];
        wxPoint at;
        if (!positionIn(top, child->m_widget, at))
            continue;
        const wxRect area = wxRect(at, child->GetSize()).Intersect(clip);
        if (area.IsEmpty())
            continue;
        again = again || child != added[i];
        if (again) {
            calls.save(cr);
            calls.rectangle(cr, area.x, area.y, area.width, area.height);
            calls.clip(cr);
            calls.translate(cr, at.x, at.y);
            drawWidget(child->m_widget, cr);
            calls.restore(cr);
        }
        // What the child's children may cover: its client area.
        GtkWidget* client = child->m_wxwindow ? child->m_wxwindow : child->m_widget;
        wxPoint clientAt;
        if (positionIn(top, client, clientAt)) {
            const wxSize size = child->m_wxwindow ? child->GetClientSize() : child->GetSize();
            restack(child, top, cr, wxRect(clientAt, size).Intersect(area));
        }
    }
}

// The toolkit draws the window's top-level window into `cr`, shifted so that
// the window's area lies at the origin and clipped to it: the window with
// everything the screen shows inside its area (its children, native or not,
// siblings laid over it, a border its parent draws), other top-level windows
// left out. Nothing is drawn for a window that is not shown on the screen.
void drawWindowArea(wxWindow* window, cairo_t* cr, const wxSize& size)
{
    const NativeCalls& calls = nativeCalls();
    wxWindow* top = wxGetTopLevelParent(window);
    GtkWidget* widget = window->m_widget;
    GtkWidget* topWidget = top ? top->m_widget : nullptr;
    if (!calls.drawing || !widget || !topWidget || !top->IsShown())
        return;
    // Sizes and places given since the toolkit last laid the window out take
    // effect first (a top-level window given a new size waits for the
    // window system's answer first: until then it is drawn as laid out).
    calls.containerCheckResize(topWidget);
    if (!window->IsShownOnScreen() || !calls.widgetIsDrawable(widget))
        return;
    // A top-level window's snapshot is its client area.
    GtkWidget* area = window->IsTopLevel() && window->m_wxwindow ? window->m_wxwindow : widget;
    wxPoint origin;
    if (!positionIn(topWidget, area, origin))
        return;
    std::vector<std::unique_ptr<PaintOverride>> installed;
    installOn(window, cr, window, installed);
    calls.rectangle(cr, 0, 0, size.x, size.y);
    calls.clip(cr);
    calls.translate(cr, -origin.x, -origin.y);
    drawWidget(topWidget, cr);
    wxPoint client;
    if (top->m_wxwindow && positionIn(topWidget, top->m_wxwindow, client))
        restack(top, topWidget, cr,
                wxRect(client, top->GetClientSize()).Intersect(wxRect(origin, size)));
    // The overrides go here: every window has its previous handler back.
}

// The drawing of the surface as an image: the surface holds premultiplied
// 32-bit pixels in the machine's byte order.
wxImage imageOf(CairoSurface* surface, int width, int height)
{
    const NativeCalls& calls = nativeCalls();
    calls.surfaceFlush(surface);
    const unsigned char* data = calls.imageSurfaceData(surface);
    const int stride = calls.imageSurfaceStride(surface);
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int row = 0; row < height; ++row) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(row) * stride);
        for (int column = 0; column < width; ++column, out += 3) {
            const std::uint32_t pixel = in[column];
            const unsigned alpha = pixel >> 24;
            const auto channel = [&](int shift) {
                const unsigned value = (pixel >> shift) & 0xFF;
                return static_cast<unsigned char>(
                    alpha == 0 ? 0 : std::min(255u, (value * 255 + alpha / 2) / alpha));
            };
            out[0] = channel(16);
            out[1] = channel(8);
            out[2] = channel(0);
        }
    }
    return image;
}

// The snapshot as an image of the window's size times `scale`.
wxImage snapshotImage(wxWindow* window, double scale)
{
    const wxSize size = snapshotSize(window);
    const int width = std::max(1, static_cast<int>(std::lround(size.x * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(size.y * scale)));
    const wxColour background = window->GetBackgroundColour();
    const NativeCalls& calls = nativeCalls();
    if (!calls.drawing) {
        wxImage plain(width, height, false);
        plain.SetRGB(wxRect(0, 0, width, height), background.Red(), background.Green(),
                     background.Blue());
        return plain;
    }
    CairoSurface* surface = calls.imageSurfaceCreate(kCairoFormatArgb32, width, height);
    calls.surfaceSetDeviceScale(surface, scale, scale);
    cairo_t* cr = calls.create(surface);
    // What nothing draws (all of a window that is not on the screen) shows
    // the window's background.
    calls.setSourceRgb(cr, background.Red() / 255.0, background.Green() / 255.0,
                       background.Blue() / 255.0);
    calls.paint(cr);
    drawWindowArea(window, cr, size);
    calls.destroy(cr);
    wxImage image = imageOf(surface, width, height);
    calls.surfaceDestroy(surface);
    return image;
}

} // namespace

PaintOverride::PaintOverride(wxWindow* window, void* context, wxWindow* root)
    : root_(root), window_(window), context_(context), previousProc_(window->GetEventHandler())
{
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
    bitmap = wxBitmap();
    if (!window)
        return;
    const double scale = window->GetContentScaleFactor();
    bitmap = wxBitmap(snapshotImage(window, scale), depth, scale);
}

void renderWindowToDc(wxWindow* window, wxDC& target, int depth)
{
    wxBitmap canvas;
    renderWindowToBitmap(window, canvas, depth);
    if (canvas.IsOk())
        target.DrawBitmap(canvas, 0, 0);
}

bool layoutPending(wxWindow* window)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    const NativeCalls& calls = nativeCalls();
    if (!top || !top->m_wxwindow || !calls.drawing || !top->IsShown())
        return false;
    // What the toolkit can lay out at once is laid out first.
    calls.containerCheckResize(top->m_widget);
    NativeRect clientArea{};
    calls.widgetGetAllocation(top->m_wxwindow, &clientArea);
    return top->GetClientSize() != wxSize(clientArea.width, clientArea.height);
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

void stackChildrenAsDrawn(wxWindow* parent)
{
    if (!parent)
        return;
    std::vector<wxWindow*> children;
    for (wxWindow* child : parent->GetChildren())
        if (!child->IsTopLevel() && !child->IsBeingDeleted())
            children.push_back(child);
    const std::map<wxWindow*, int> rank = stackingRanks(parent, children);
    // In order already: each ranked child lies above the ranked ones before
    // it in the list.
    int above = std::numeric_limits<int>::max();
    bool ordered = true;
    for (wxWindow* child : children)
        if (const auto it = rank.find(child); it != rank.end()) {
            ordered = ordered && it->second < above;
            above = it->second;
        }
    if (ordered)
        return;
    // Each raised in turn: the last of the list ends on top.
    for (wxWindow* child : children)
        if (rank.contains(child))
            child->Raise();
}

} // namespace korr::gui::wx
