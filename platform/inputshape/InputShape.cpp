/*
 * Shapes the area of a GTK widget that is drawn and takes the mouse, and reads the input shape
 * back from the X server. GTK, GDK, cairo and Xlib functions are found by name with dlsym in the
 * running process and kept in two tables, each filled on first use. The public functions check the
 * widget and the table before they call anything, and report failure by false or -1. Regions made
 * here are destroyed here once they have been handed to GTK.
 */
#include "platform/inputshape/InputShape.h"

#include <dlfcn.h>

namespace korr::platform {

namespace {

// The C signatures of the functions looked up: opaque pointers stand for
// GtkWidget* and cairo_region_t*.
using RegionCreate = void* (*)();
using RegionDestroy = void (*)(void*);
using InputShapeCombine = void (*)(void* widget, void* region);

// cairo_rectangle_int_t.
struct CairoRect
{
    // Passed to cairo by address, so the order and type of the four fields must stay as they are.
    int x;
    int y;
    int width;
    int height;
};
using RegionUnion = int (*)(void* region, const CairoRect* rect);

struct GtkCalls
{
    RegionCreate regionCreate = nullptr;
    RegionDestroy regionDestroy = nullptr;
    InputShapeCombine inputShape = nullptr;
    InputShapeCombine shape = nullptr;
    RegionUnion regionUnion = nullptr;

    // Covers only what the pass-through functions need; setWindowShape tests shape and regionUnion
    // itself.
    bool ok() const { return regionCreate && regionDestroy && inputShape; }
};

const GtkCalls& gtkCalls()
{
    // The lookups run once and their results stay, nulls included, so GTK has to be loaded before
    // the first call.
    static const GtkCalls calls = [] {
        GtkCalls found;
        found.regionCreate =
            reinterpret_cast<RegionCreate>(::dlsym(RTLD_DEFAULT, "cairo_region_create"));
        found.regionDestroy =
            reinterpret_cast<RegionDestroy>(::dlsym(RTLD_DEFAULT, "cairo_region_destroy"));
        found.inputShape = reinterpret_cast<InputShapeCombine>(
            ::dlsym(RTLD_DEFAULT, "gtk_widget_input_shape_combine_region"));
        found.shape = reinterpret_cast<InputShapeCombine>(
            ::dlsym(RTLD_DEFAULT, "gtk_widget_shape_combine_region"));
        found.regionUnion =
            reinterpret_cast<RegionUnion>(::dlsym(RTLD_DEFAULT, "cairo_region_union_rectangle"));
        return found;
    }();
    return calls;
}

// The X side of a realised widget, for reading its input shape back.
struct XCalls
{
    using WidgetWindow = void* (*)(void*);
    using WindowDisplay = void* (*)(void*);
    using XDisplay = void* (*)(void*);
    using Xid = unsigned long (*)(void*);
    using Sync = int (*)(void*, int);
    using ShapeRectangles = void* (*)(void*, unsigned long, int, int*, int*);
    using Free = int (*)(void*);

    WidgetWindow widgetWindow = nullptr;
    WindowDisplay windowDisplay = nullptr;
    XDisplay xDisplay = nullptr;
    Xid xid = nullptr;
    Sync sync = nullptr;
    ShapeRectangles shapeRectangles = nullptr;
    Free free = nullptr;

    // Reading the shape back is a chain from widget to X window in which one null function would
    // be called, so the table counts only as a whole.
    bool ok() const
    {
        return widgetWindow && windowDisplay && xDisplay && xid && sync && shapeRectangles && free;
    }
};

// F must be the function pointer type that matches the C signature, as nothing checks the cast.
// The result is null when the name is not found.
template <class F>
F lookUp(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

const XCalls& xCalls()
{
    static const XCalls calls = [] {
        XCalls found;
        found.widgetWindow = lookUp<XCalls::WidgetWindow>("gtk_widget_get_window");
        found.windowDisplay = lookUp<XCalls::WindowDisplay>("gdk_window_get_display");
        found.xDisplay = lookUp<XCalls::XDisplay>("gdk_x11_display_get_xdisplay");
        found.xid = lookUp<XCalls::Xid>("gdk_x11_window_get_xid");
        found.sync = lookUp<XCalls::Sync>("XSync");
        found.shapeRectangles = lookUp<XCalls::ShapeRectangles>("XShapeGetRectangles");
        found.free = lookUp<XCalls::Free>("XFree");
        return found;
    }();
    return calls;
}

} // namespace

int inputShapeRectangles(void* gtkWidget)
{
    const XCalls& x = xCalls();
    if (!gtkWidget || !x.ok())
        return -1;
    // Null until the widget is realised.
    void* window = x.widgetWindow(gtkWidget);
    if (!window)
        return -1;
    // Only a window of the X11 backend has an X window to ask.
    const auto x11WindowType = lookUp<unsigned long (*)()>("gdk_x11_window_get_type");
    // The type check comes before the gdk_x11 calls, which are valid only for objects of the X11
    // backend; under Wayland the answer is -1.
    const auto isA = lookUp<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    if (!x11WindowType || !isA || !isA(window, x11WindowType()))
        return -1;
    void* display = x.xDisplay(x.windowDisplay(window));
    if (!display)
        return -1;
    // Waits until the server has handled the requests already sent, so a shape set just before is
    // counted. The 0 keeps queued events instead of discarding them.
    x.sync(display, 0);
    constexpr int kShapeInput = 2;
    int count = 0;
    int ordering = 0;
    void* rectangles = x.shapeRectangles(display, x.xid(window), kShapeInput, &count, &ordering);
    // Only the count is wanted, but Xlib allocated the list and it must be released with XFree. An
    // empty shape gives 0, not -1.
    if (rectangles)
        x.free(rectangles);
    return count;
}

bool setInputPassThrough(void* gtkWidget)
{
    const GtkCalls& gtk = gtkCalls();
    if (!gtkWidget || !gtk.ok())
        return false;
    // cairo_region_create gives an empty region: no pixel takes input.
    void* empty = gtk.regionCreate();
    if (!empty)
        return false;
    gtk.inputShape(gtkWidget, empty);
    gtk.regionDestroy(empty);
    return true;
}

// Null and empty regions are opposites here: with an empty one no pixel takes input, with null the
// whole widget does again.
bool clearInputPassThrough(void* gtkWidget)
{
    const GtkCalls& gtk = gtkCalls();
    if (!gtkWidget || !gtk.ok())
        return false;
    // A null region removes the input shape.
    gtk.inputShape(gtkWidget, nullptr);
    return true;
}

// Sets the drawn shape and the input shape together, so it replaces a pass-through set earlier.
// With null rects, a count of 0 or only empty rectangles the region stays empty: nothing is drawn
// or clickable, and the result is still true.
bool setWindowShape(void* gtkWidget, const ShapeRect* rects, int count)
{
    const GtkCalls& gtk = gtkCalls();
    if (!gtkWidget || !gtk.ok() || !gtk.shape || !gtk.regionUnion)
        return false;
    void* region = gtk.regionCreate();
    if (!region)
        return false;
    for (int i = 0; rects && i < count; ++i) {
        const CairoRect rect{rects[i].x, rects[i].y, rects[i].width, rects[i].height};
        // A rectangle without area is left out, for example one of width 10 and height 0.
        if (rect.width > 0 && rect.height > 0)
            gtk.regionUnion(region, &rect);
    }
    // A child widget's window is drawn by its top-level window, which does
    // not clip to a shape: the realised window is made an X window of its
    // own first, whose shape the X server applies to drawing and input.
    using WidgetWindow = void* (*)(void*);
    using EnsureNative = int (*)(void*);
    static const auto widgetWindow = lookUp<WidgetWindow>("gtk_widget_get_window");
    static const auto ensureNative = lookUp<EnsureNative>("gdk_window_ensure_native");
    // This step is optional: without the functions, or before the widget has a window, the shape
    // is still handed to GTK.
    if (widgetWindow && ensureNative)
        if (void* window = widgetWindow(gtkWidget))
            ensureNative(window);
    gtk.shape(gtkWidget, region);
    // The same region serves both calls, so clicks pass through exactly where nothing is drawn; it
    // is destroyed only after the second.
    gtk.inputShape(gtkWidget, region);
    gtk.regionDestroy(region);
    return true;
}

} // namespace korr::platform
