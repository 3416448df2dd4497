#include "platform/tooltips/NativeToolTips.h"

#include <dlfcn.h>

namespace korr::platform {

namespace {

// gboolean is an int; opaque pointers stand for GtkWidget*.
using GetHasTooltip = int (*)(void* widget);
using SetHasTooltip = void (*)(void* widget, int hasTooltip);

struct GtkCalls
{
    GetHasTooltip getHasTooltip = nullptr;
    SetHasTooltip setHasTooltip = nullptr;

    bool ok() const { return getHasTooltip && setHasTooltip; }
};

const GtkCalls& gtkCalls()
{
    static const GtkCalls calls = [] {
        GtkCalls found;
        found.getHasTooltip =
            reinterpret_cast<GetHasTooltip>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_has_tooltip"));
        found.setHasTooltip =
            reinterpret_cast<SetHasTooltip>(::dlsym(RTLD_DEFAULT, "gtk_widget_set_has_tooltip"));
        return found;
    }();
    return calls;
}

} // namespace

bool suppressNativeToolTip(void* gtkWidget)
{
    const GtkCalls& gtk = gtkCalls();
    if (!gtkWidget || !gtk.ok())
        return false;
    // Setting the flag makes GTK notify its listeners: only when it is on.
    if (gtk.getHasTooltip(gtkWidget))
        gtk.setHasTooltip(gtkWidget, 0);
    return true;
}

bool hasNativeToolTip(void* gtkWidget)
{
    const GtkCalls& gtk = gtkCalls();
    return gtkWidget && gtk.ok() && gtk.getHasTooltip(gtkWidget) != 0;
}

} // namespace korr::platform
