#include "gui/widgets/NativeTheme.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"

#include <dlfcn.h>
#include <wx/gdicmn.h>
#include <wx/renderer.h>
#include <wx/window.h>

namespace korr::gui::wx {

bool nativeThemeActive()
{
    return !isCustomTheme();
}

void applyExplorerTheme(wxWindow*) {}

bool setToolkitDarkTheme(bool dark)
{
    using SettingsGetDefault = void* (*)();
    using ObjectSet = void (*)(void*, const char*, ...);
    auto* getDefault =
        reinterpret_cast<SettingsGetDefault>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto* objectSet = reinterpret_cast<ObjectSet>(dlsym(RTLD_DEFAULT, "g_object_set"));
    void* settings = getDefault ? getDefault() : nullptr;
    if (!settings || !objectSet)
        return false;
    // gboolean is an int; the list of properties ends with a null name.
    objectSet(settings, "gtk-application-prefer-dark-theme", int(dark ? 1 : 0),
              static_cast<const char*>(nullptr));
    return true;
}

wxSize treeExpanderSize(wxWindow* window)
{
    if (nativeThemeActive() && window) {
        const wxSize native = wxRendererNative::Get().GetExpanderSize(window);
        if (native.x > 0)
            return native;
    }
    const int side = dpiPercent(window) * 10 / 100;
    return wxSize(side, side);
}

void drawTreeButton(wxWindow* window, wxDC& dc, const wxRect& rect, int flags)
{
    if (window)
        wxRendererNative::Get().DrawTreeItemButton(window, dc, rect, flags);
}

void refreshFrame(wxWindow* window)
{
    if (window)
        window->Refresh();
}

} // namespace korr::gui::wx
