#include "platform/inputshape/InputShape.h"

#include <dlfcn.h>

namespace korr::platform {

namespace {

// The C signatures of the functions looked up: opaque pointers stand for
// GtkWidget* and cairo_region_t*.
using RegionCreate = void* (*)();
using RegionDestroy = void (*)(void*);
using InputShapeCombine = void (*)(void* widget, void* region);

struct GtkCalls
{
    RegionCreate regionCreate = nullptr;
    RegionDestroy regionDestroy = nullptr;
    InputShapeCombine inputShape = nullptr;

    bool ok() const { return regionCreate && regionDestroy && inputShape; }
};

const GtkCalls& gtkCalls()
{
    static const GtkCalls calls = [] {
        GtkCalls found;
        found.regionCreate =
            reinterpret_cast<RegionCreate>(::dlsym(RTLD_DEFAULT, "cairo_region_create"));
        found.regionDestroy =
            reinterpret_cast<RegionDestroy>(::dlsym(RTLD_DEFAULT, "cairo_region_destroy"));
        found.inputShape = reinterpret_cast<InputShapeCombine>(
            ::dlsym(RTLD_DEFAULT, "gtk_widget_input_shape_combine_region"));
        return found;
    }();
    return calls;
}

} // namespace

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

bool clearInputPassThrough(void* gtkWidget)
{
    const GtkCalls& gtk = gtkCalls();
    if (!gtkWidget || !gtk.ok())
        return false;
    // A null region removes the input shape.
    gtk.inputShape(gtkWidget, nullptr);
    return true;
}

} // namespace korr::platform
