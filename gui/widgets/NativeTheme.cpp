#include "gui/widgets/NativeTheme.h"

#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <cstdint>
#include <cstring>
#include <wx/gdicmn.h>
#include <wx/renderer.h>
#include <wx/window.h>

namespace korr::gui::wx {

bool nativeThemeActive()
{
    return !isCustomTheme();
}

void applyExplorerTheme(wxWindow*) {}

namespace {

// GtkSettings and the GObject calls on it, through the symbols the GUI
// library loaded; null members when GTK is not there or has no display.
struct ToolkitSettings
{
    using ObjectSet = void (*)(void*, const char*, ...);
    using ObjectGet = void (*)(void*, const char*, ...);
    using ObjectNotify = void (*)(void*, const char*);

    using TypeFromName = unsigned long (*)(const char*);
    using SignalLookup = unsigned (*)(const char*, unsigned long);
    using QuarkFromString = std::uint32_t (*)(const char*);
    using HandlerPending = int (*)(void*, unsigned, std::uint32_t, int);

    void* settings = nullptr;
    ObjectSet set = nullptr;
    ObjectGet get = nullptr;
    ObjectNotify notify = nullptr;
    TypeFromName typeFromName = nullptr;
    SignalLookup signalLookup = nullptr;
    QuarkFromString quark = nullptr;
    HandlerPending handlerPending = nullptr;

    static ToolkitSettings find()
    {
        using SettingsGetDefault = void* (*)();
        auto* getDefault = reinterpret_cast<SettingsGetDefault>(
            platform::processSymbol("gtk_settings_get_default"));
        ToolkitSettings found;
        found.set = reinterpret_cast<ObjectSet>(platform::processSymbol("g_object_set"));
        found.get = reinterpret_cast<ObjectGet>(platform::processSymbol("g_object_get"));
        found.notify = reinterpret_cast<ObjectNotify>(platform::processSymbol("g_object_notify"));
        found.typeFromName =
            reinterpret_cast<TypeFromName>(platform::processSymbol("g_type_from_name"));
        found.signalLookup =
            reinterpret_cast<SignalLookup>(platform::processSymbol("g_signal_lookup"));
        found.quark =
            reinterpret_cast<QuarkFromString>(platform::processSymbol("g_quark_from_string"));
        found.handlerPending = reinterpret_cast<HandlerPending>(
            platform::processSymbol("g_signal_has_handler_pending"));
        if (getDefault && found.set && found.get && found.notify)
            found.settings = getDefault();
        return found;
    }
    bool usable() const { return settings != nullptr; }
    // Whether anyone listens to changes of the property (connected to
    // "notify" for it, or for every property); true when that cannot be
    // told.
    bool listened(const char* property) const
    {
        if (!typeFromName || !signalLookup || !quark || !handlerPending)
            return true;
        const unsigned long objectType = typeFromName("GObject");
        const unsigned notifySignal = objectType ? signalLookup("notify", objectType) : 0;
        if (notifySignal == 0)
            return true;
        return handlerPending(settings, notifySignal, quark(property), 1) != 0;
    }
};

const char* const kPreferDark = "gtk-application-prefer-dark-theme";

// GLib's specification of a boolean property (GParamSpecBoolean): the part
// every property specification has, then the default value.
struct BooleanPropertySpec
{
    void* typeInstance;
    const char* name;
    int flags;
    unsigned long valueType;
    unsigned long ownerType;
    char* nick;
    char* blurb;
    void* qdata;
    unsigned refCount;
    unsigned paramId;
    int defaultValue; // a gboolean
};

// While it lives, GTK's settings start with the dark preference's default
// set to `dark`. GTK loads its theme as it makes its settings, from their
// first values: made under this, they load the wanted variant at once
// instead of the light one first and the dark one again at the change of the
// preference (each load parses the whole theme). Settings made already are
// left as they are. Does nothing when the property is not found as expected.
class PreferenceDefault
{
public:
    explicit PreferenceDefault(bool dark)
    {
        using GetType = unsigned long (*)();
        using ClassRef = void* (*)(unsigned long);
        using FindProperty = void* (*)(void*, const char*);
        using TypeFromName = unsigned long (*)(const char*);
        auto* settingsType =
            reinterpret_cast<GetType>(platform::processSymbol("gtk_settings_get_type"));
        auto* classRef = reinterpret_cast<ClassRef>(platform::processSymbol("g_type_class_ref"));
        unref_ = reinterpret_cast<ClassUnref>(platform::processSymbol("g_type_class_unref"));
        auto* findProperty =
            reinterpret_cast<FindProperty>(platform::processSymbol("g_object_class_find_property"));
        auto* typeFromName =
            reinterpret_cast<TypeFromName>(platform::processSymbol("g_type_from_name"));
        if (!settingsType || !classRef || !unref_ || !findProperty || !typeFromName)
            return;
        class_ = classRef(settingsType());
        if (!class_)
            return;
        auto* spec = static_cast<BooleanPropertySpec*>(findProperty(class_, kPreferDark));
        const unsigned long booleanType = typeFromName("gboolean");
        if (!spec || booleanType == 0 || spec->valueType != booleanType || !spec->name ||
            std::strcmp(spec->name, kPreferDark) != 0)
            return;
        spec_ = spec;
        before_ = spec->defaultValue;
        spec->defaultValue = dark ? 1 : 0;
    }
    ~PreferenceDefault()
    {
        if (spec_)
            spec_->defaultValue = before_;
        if (class_)
            unref_(class_);
    }
    PreferenceDefault(const PreferenceDefault&) = delete;
    PreferenceDefault& operator=(const PreferenceDefault&) = delete;

private:
    using ClassUnref = void (*)(void*);
    ClassUnref unref_ = nullptr;
    void* class_ = nullptr;
    BooleanPropertySpec* spec_ = nullptr;
    int before_ = 0;
};

struct DarkSystemColour
{
    int entry;
    RgbaColour colour;
};

constexpr RgbaColour rgb(std::uint32_t value)
{
    return RgbaColour{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                      255};
}

constexpr DarkSystemColour kDarkSystemColours[] = {
    {4, rgb(0x252526)},  {5, rgb(0x252526)},  {7, rgb(0xF1F1F1)},  {8, rgb(0xF1F1F1)},
    {9, rgb(0xFFFFFF)},  {12, rgb(0x1E1E1E)}, {15, rgb(0x2D2D30)}, {16, rgb(0x3F3F46)},
    {18, rgb(0xF1F1F1)}, {19, rgb(0xF1F1F1)}, {20, rgb(0x696972)}, {22, rgb(0x1E1E1E)},
};

} // namespace

bool toolkitDarkTheme()
{
    const ToolkitSettings gtk = ToolkitSettings::find();
    if (!gtk.usable())
        return false;
    int dark = 0; // a gboolean
    gtk.get(gtk.settings, kPreferDark, &dark, static_cast<const char*>(nullptr));
    return dark != 0;
}

bool setToolkitDarkTheme(bool dark)
{
    // The first use of the settings makes them: with the wanted preference.
    const ToolkitSettings gtk = [dark] {
        const PreferenceDefault preference(dark);
        return ToolkitSettings::find();
    }();
    if (!gtk.usable())
        return false;
    if (toolkitDarkTheme() == dark)
        return true;
    // gboolean is an int; the list of properties ends with a null name.
    gtk.set(gtk.settings, kPreferDark, int(dark ? 1 : 0), static_cast<const char*>(nullptr));
    // GTK loads the variant at once, but the GUI library keeps the system
    // colours it read until it hears of a new theme name: it is told so.
    // It listens only once it has read a colour; before then nobody needs
    // telling, and each notification has GTK load its whole theme again.
    if (gtk.listened("gtk-theme-name"))
        gtk.notify(gtk.settings, "gtk-theme-name");
    return true;
}

void applyDarkSystemColours()
{
    if (!isDarkTheme())
        return;
    for (const DarkSystemColour& c : kDarkSystemColours)
        ui::setSystemColourOverride(c.entry, c.colour);
}

bool applyThemeMode(int mode)
{
    setThemeMode(mode);
    ensureSystemColourSource();
    const bool reached = setToolkitDarkTheme(isDarkTheme());
    ui::clearSystemColourOverrides();
    applyDarkSystemColours();
    notifySystemColourChange();
    return reached;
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
