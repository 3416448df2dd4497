// The properties of the General and Folders pages of the preferences: each
// reads and writes its value where it lives (a member of the store, a key of
// its map, a value another subsystem holds), so an edit takes effect as soon
// as the editor commits it.
#include "app/settings/PreferenceTypes.h"
#include "app/settings/UserSettings.h"

#include "core/foundation/base/String.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace korr {
namespace {

// Every preference's editor has no border of its own: the page draws the
// grid lines.
constexpr int kNoBorder = ui::kEditorStyleInCell;

template <class Policy>
Policy withCode(Policy policy, int code)
{
    policy.saveMode = code;
    policy.editorStyle = kNoBorder;
    return policy;
}

BoolPropertyPolicy checkBox()
{
    return withCode(BoolPropertyPolicy(), SaveAlways);
}

YesNoPolicy yesNo(bool defaultValue)
{
    YesNoPolicy policy = withCode(YesNoPolicy(), SaveIfChanged);
    policy.setDefault(defaultValue);
    return policy;
}

template <class E>
using DefaultedEnum = PropertyPolicyWithDefault<E, EnumPolicy<E>>;

template <class E>
DefaultedEnum<E> enumeration(E defaultValue)
{
    return withCode(DefaultedEnum<E>(defaultValue), SaveIfChanged);
}

UnsignedIntPolicy count()
{
    UnsignedIntPolicy policy = withCode(UnsignedIntPolicy(), SaveIfChanged);
    policy.radix = 10;
    return policy;
}

// A real whose range is only the knob's: a value given as text or as a
// Variant is taken as it is (brought to the decimals), not held to the range.
struct KnobRangePolicy : RealPropertyPolicy
{
    bool fromText(const String& text, double& out) const
    {
        if (emptyIsNaN && text.empty()) {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        bool ok = true;
        const double value = text.toDouble(&ok);
        if (!ok)
            return false;
        out = round(value);
        return true;
    }
    bool fromVariant(const Variant& v, double& out) const
    {
        bool ok = false;
        const double value = v.toDouble(&ok);
        if (!ok)
            return false;
        out = round(value);
        return true;
    }
};

DirPolicy folder(const char* prompt)
{
    DirPolicy policy = withCode(DirPolicy(), SaveIfChanged);
    policy.title = translate(String(prompt));
    policy.flags = 0;
    return policy;
}

// The properties made for one page, each kept by the store as well, which
// expires them when it goes.
class Rows
{
public:
    Rows(PropertyModel& model, std::vector<GuardedPtr<Property>>& made) : model_(model), made_(made)
    {
        made_.erase(std::remove_if(made_.begin(), made_.end(),
                                   [](const GuardedPtr<Property>& p) { return !p.get(); }),
                    made_.end());
    }
    template <class Policy, class Getter, class Setter>
    void add(Policy policy, PropertyDescriptionPtr description, Getter getter, Setter setter)
    {
        auto property = makeProperty(std::move(policy), std::move(description), std::move(getter),
                                     std::move(setter));
        model_.addProperty(property.get());
        made_.emplace_back(property.get());
    }

private:
    PropertyModel& model_;
    std::vector<GuardedPtr<Property>>& made_;
};

template <class Policy, class Getter, class Setter>
void append(Rows& rows, Policy policy, PropertyDescriptionPtr description, Getter getter,
            Setter setter)
{
    rows.add(std::move(policy), std::move(description), std::move(getter), std::move(setter));
}

// A member of the store that tells the windows after every write.
template <class Policy, class T>
void appendMember(Rows& model, Policy policy, PropertyDescriptionPtr description, T& member)
{
    append(
        model, std::move(policy), std::move(description), [&member] { return member; },
        [&member](const T& value) {
            member = value;
            UserSettings::notifySettingsChanged();
        });
}

// An enumeration member kept as its integer.
template <class E, class Policy>
void appendIntMember(Rows& model, Policy policy, PropertyDescriptionPtr description, int& member)
{
    append(
        model, std::move(policy), std::move(description),
        [&member] { return static_cast<E>(member); },
        [&member](const E& value) {
            member = static_cast<int>(value);
            UserSettings::notifySettingsChanged();
        });
}

PropertyDescriptionPtr described(const char* key, String caption, const char* help)
{
    return describeProperty(String(key), std::move(caption), translate(String(help)), 0);
}

PropertyDescriptionPtr described(const char* key, const char* caption, const char* help)
{
    return described(key, translate(String(caption)), help);
}

} // namespace

void UserSettings::defineGeneralProperties(PropertyModel& page)
{
    Rows model(page, preferenceProperties_);
    UserOptions& o = options_;
    appendMember(model, checkBox(),
                 described("balloon_tips_enabled", "Balloon Tips Enabled",
                           "Enables the display of balloon hints within the user interface."),
                 o.balloonTipsEnabled);
    appendMember(model, checkBox(),
                 described("safety_warning", "Safety Warning",
                           "Display Safety warning when connecting to ECU."),
                 o.safetyWarning);
    appendMember(model, checkBox(),
                 described("auto_text_contrast", "Auto Text Contrast",
                           "Automatically select the highest contrast text colour based upon the "
                           "background colour in grid views."),
                 o.textContrastAuto);
    appendMember(model, checkBox(),
                 described("loading_overlay_enabled", "Loading Overlay",
                           "Display loading overlay when loading tabs"),
                 o.loadingOverlayEnabled);
    append(
        model, count(),
        described("ui_update_rate", "User Interface Update Rate (FPS)",
                  "Rate at which the user interface responds to updates from channel reads "
                  "etc.  In Frames Per Second (FPS)"),
        [this] { return uiFps(); }, [this](unsigned rate) { setUiFps(rate); });
    append(
        model, count(),
        described("autohide_anim_frames", "Docking Autohide Animation Frames",
                  "Number of frames used in autohide animation. To disable animation, set "
                  "this to 0."),
        [this] { return autoHideFrames(); },
        [this](unsigned frames) { setAutoHideFrames(frames); });
    append(
        model, withCode(RealPropertyPolicy(), SaveNever),
        described("font_min_pt_size", "Minimum Font Size", "Minimum font size for UI."),
        [this] { return fontMinPtSize(); }, [this](double size) { setFontMinPtSize(size); });
    appendMember(model, checkBox(),
                 described("grid_trails", "Grid Trails",
                           "Default setting for display trails on grids when online."),
                 o.enableGridTrails);
    appendIntMember<txcore::ColourMode>(
        model, enumeration(txcore::ColourMode::Default),
        described("grid_colour_mode", "Grid Colour Mode",
                  "Global colour mode setting for grids (gradient/state display)"),
        o.gridColourMode);
    // Shown as it is written, untranslated.
    appendMember(model, yesNo(true),
                 described("display_modified_bold", String("Bold Modified Sites"),
                           "Displays modified options, and table/map sites with bold text"),
                 o.displayModifiedBold);
    {
        KnobRangePolicy opacity = withCode(KnobRangePolicy(), SaveIfChanged);
        opacity.setDefault(0.75);
        opacity.minimum = 0.1;
        opacity.span = 0.9;
        opacity.decimals = 2;
        appendMember(model, opacity,
                     described("grid_selection_opacity", "Grid Selection Opacity",
                               "Change the opacity/transparency of grid selections.  Number "
                               "between 0.1 and 1.0"),
                     o.gridSelectionOpacity);
    }
    appendMember(model, enumeration(YesNoDefault::yes),
                 described("auto_size_grids", "Auto Font Size on Grids",
                           "Global setting for auto font size for map grids and table grids."),
                 o.autoSizeGrids);
    appendMember(model, enumeration(YesNoDefault::yes),
                 described("auto_stretch_grid_axes", "Stretch Grid Axes",
                           "Global setting for auto axis sretch for map grids and table grids."),
                 o.autoStretchGridAxes);
    appendMember(model, checkBox(),
                 described("link_selection", "Link Selections",
                           "Link the selection between different views of the same object (e.g. "
                           "map grid and map graph display the same selection)."),
                 o.enableLinkSelection);
    appendMember(
        model, enumeration(RangeMode::defaultMode),
        described("range_mode", "Range Mode", "Default range mode for views such as table graphs."),
        o.rangeMode);
    append(
        model, yesNo(false),
        described("default_show_border", "Show Border Default",
                  "Defines the default for the 'Show Border' setting on new Tabs."),
        [this] { return fontDefaultShowBorder(); },
        [this](bool on) { setFontDefaultShowBorder(on); });
    append(
        model, yesNo(false),
        described("default_show_title", "Show Title Default",
                  "Defines the default for the 'Show Title' setting on new Tabs."),
        [this] { return fontDefaultShowTitle(); },
        [this](bool on) { setFontDefaultShowTitle(on); });
    appendMember(model, enumeration(YesNoDefault::no),
                 described("auto_size_param_lists", "Auto Font Size on Lists",
                           "Global setting for auto font size for enumerations and channel lists."),
                 o.autoSizeParamLists);
    appendMember(model, checkBox(),
                 described("show_start_page", "Show \"Quick Start\" at Startup",
                           "Automatically display \"Quick Start\" at startup."),
                 o.showStartPage);
    appendMember(model, checkBox(),
                 described("open_last_file_at_startup", "Open Last Calibration at Startup",
                           "Automatically open the calibration you had in the previous session "
                           "at startup."),
                 o.openLastFileAtStartup);
    // Shown as it is written, untranslated.
    append(
        model, checkBox(),
        described("vdf_install_absolute_path",
                  String("Install ECU Definitions with Absolute Paths"),
                  "ADVANCED: When installing ECU definition files, use the original path to "
                  "the file rather than copying to the application managed folder."),
        [this] { return vdfInstallAbsolutePath(); },
        [this](bool on) { setVdfInstallAbsolutePath(on); });
    appendMember(model, checkBox(),
                 described("lazy_tab_loading", "Lazy Tab Loading",
                           "Only load the contents of tabs when they are displayed."),
                 o.lazyTabLoading);
    appendMember(model, checkBox(),
                 described("allow_tab_unloading", "Allow Tab Un-loading",
                           "Allow un-loading of hidden tabs to reduce resource usage."),
                 o.allowTabUnloading);
    appendMember(model, checkBox(),
                 described("suppress_status_popup", "Suppress ECU status popup",
                           "Don't pop up the ECU status window when connecting etc."),
                 o.suppressStatusPopup);
    appendMember(model, checkBox(),
                 described("show_status_in_default_workspace",
                           "Show ECU status in default workspace",
                           "When resetting the workspace to default, controls whether the ECU "
                           "status window is included."),
                 o.showStatusInDefaultWorkspace);
    appendMember(model, checkBox(),
                 described("enable_ask_ecu_store_changes", "Ask to store changes in ECU",
                           "Control whether or not the 'store changes in ecu' question is asked "
                           "when disconnecting."),
                 o.enableAskEcuStoreChanges);
    appendMember(
        model, enumeration(TabsSaveMode::alwaysAsk),
        described("tabs_save_mode", "Tabs Save Mode", "Control how default tabs are saved."),
        o.tabsSaveMode);
    appendMember(model, checkBox(),
                 described("aero_flicker_workaround", "Aero Flicker Workaround",
                           "Systems with Windows Aero enabled can experience flicker issues with "
                           "3D maps.  This implements a workaround.  Disable it if you are seeing "
                           "any corruption of 3D views.  You can also try disabling it if you "
                           "have performance problems."),
                 o.aeroFlickerWorkaround);
    appendMember(model, enumeration(EthernetToasterMode::allIpAddresses),
                 described("ethernet_toaster_mode", "Ethernet ECU Notification",
                           "Control which IP address types can cause the ethernet ECU "
                           "notification to pop up."),
                 o.ethernetToasterMode);
    append(
        model, yesNo(false),
        described("ethernet_error_firewall", "Ethernet Firewall Warnings",
                  "Enable notifications about potential ethernet firewall issues."),
        [this] { return ethernetFirewallWarnings(); },
        [this](bool on) { setEthernetFirewallWarnings(on); });
    appendMember(model, yesNo(true),
                 described("check_for_vdf_updates",
                           "Check for original ECU definition file updates",
                           "When opening ECU definition files, check if the originally installed "
                           "file is newer than the installed one and prompt to upgrade."),
                 o.checkOriginalVdfUpdates);
}

void UserSettings::defineFolderProperties(PropertyModel& page)
{
    Rows model(page, preferenceProperties_);
    struct Item
    {
        const char* caption;
        const char* prompt;
        const char* key;
        String UserFolders::*member;
    };
    static const Item items[] = {
        {"Base Calibration", "Base cal folder", "base_cal", &UserFolders::baseCal},
        {"Calibration", "Last cal folder", "cal", &UserFolders::lastCal},
        {"Base Aspects", "Base Aspects folder", "base_aspects", &UserFolders::baseAspects},
        {"Calibration Aspects", "Last Aspect folder", "aspect", &UserFolders::lastAspect},
        {"Base Layouts", "Base Layouts folder", "base_tabs", &UserFolders::baseTabs},
        {"Layouts", "Last Layouts folder", ".qxt", &UserFolders::lastTabs},
        {"Logs", "Last LOG folder", "log", &UserFolders::lastLog},
        {"Logging Setup", "Last LSF folder", "lsf", &UserFolders::lastLsf},
        {"Serial Telemetry Setup", "Last STS folder", "sts", &UserFolders::lastSts},
        {"CAN Telemetry Setup", "Last CTS folder", "cts", &UserFolders::lastCts},
        {"DBC Signal Database", "Last DBC folder", "dbc", &UserFolders::lastDbc},
        {"ECU Definition", "Last ECU definition folder", "vdf", &UserFolders::lastVdf},
        {"Firmware", "Last firmware folder", "fin", &UserFolders::lastFin},
        {"Colour Settings", "Last Colour Settings folder", "settings", &UserFolders::lastSettings},
        {"Export", "Last Export folder", "export", &UserFolders::lastExport},
        {"Raw Log", "Last Raw Log folder", "raw_log", &UserFolders::lastRawLog},
        {"Comms Trace", "Last Comms Trace folder", "last_comms_trace",
         &UserFolders::lastCommsTraceFolder},
    };
    for (const Item& item : items) {
        String& member = folders_.*item.member;
        // Folder edits tell nobody: the page is refreshed by the broadcast
        // of Apply.
        append(
            model, folder(item.prompt),
            describeProperty(String(item.key), translate(String(item.caption)), String(), 0),
            [&member] { return member; }, [&member](const String& text) { member = text; });
    }
}

} // namespace korr
