/*
 * Supplies the icon picker with its entries: the built-in name tables, the loading of an icon for
 * an entry, and the installing and checking of the user's own icon files. An item holds a kind, a
 * name and a size, and its icon() calls makeItemIcon() on first use, which picks a loader by kind.
 * User files go through loadIconFile(), which throws on failure; makeItemIcon() turns that into a
 * message to the shared reporter and an empty icon. The ".autotheme" ending of a file name carries
 * the theming choice from installation to later loads. The cached icons, the labels and the
 * reporter are changed without locking.
 */
#include "app/frame/IconDialog.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/IconSourceIco.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SvgDocument.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace txcore {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;

namespace {

// Names here carry no extension, because makeItemIcon() adds the ending for the size: "cog"
// becomes "cog.png". An entry written with its extension would be looked up with two.
const char* const kSmallStandard[] = {
    "add-lane",
    "adjust-vertical",
    "air",
    "alarms",
    "app-update",
    "arrow-back",
    "arrow-down",
    "arrow-forward",
    "arrow-up",
    "aspect",
    "audit-go",
    "audit",
    "barometer",
    "battery-car",
    "beacon",
    "binoculars",
    "box-checked",
    "box-unchecked",
    "brake",
    "brake-park",
    "brake-problem",
    "brightness",
    "button",
    "calculate",
    "cam-shaft",
    "cam",
    "camera",
    "can-bus",
    "can-message",
    "can-node",
    "can-signal-info",
    "can-signal",
    "catalytic-converter",
    "channels",
    "checkbox",
    "chevron-down",
    "chevron-left",
    "chevron-right-double",
    "chevron-right",
    "chevron-up",
    "clipboard",
    "close",
    "cloud-upload",
    "cog",
    "cogs",
    "coil-electric-2",
    "coil-electric",
    "coil-ignition",
    "collapse-left",
    "comms-monitor",
    "compare",
    "compasses",
    "connect",
    "convert",
    "cool",
    "copy",
    "corrections",
    "countdown",
    "crank-shaft",
    "cross",
    "cut",
    "database-save",
    "debug",
    "delete",
    "diagnostics",
    "disconnect",
    "display-all",
    "display",
    "dock_arrow_down",
    "dock_arrow_right",
    "dock_autohide",
    "dock_close",
    "dock_config",
    "dock_dotdotdot",
    "dock_locked",
    "dock_nosplit",
    "dock_pinned",
    "dock_split",
    "dock_unlocked",
    "download",
    "drop-down",
    "ecu",
    "engine",
    "engine-2",
    "engine-load",
    "error",
    "ev-charge",
    "exhaust",
    "expand-right",
    "fan",
    "fastforward",
    "fit-bounds",
    "flame",
    "folder-ecus",
    "folder-expanded",
    "folder-new",
    "folder-open-drop",
    "folder-open",
    "folder-places",
    "folder-tree",
    "folder-versions",
    "folder",
    "follow-hard",
    "follow-off",
    "follow-soft",
    "format-bold",
    "format-italic",
    "format-underlined",
    "freeze",
    "fuel",
    "fuel-temperature",
    "fullscreen",
    "fxmap-graph",
    "fxmap-grid",
    "gauge-bar",
    "gauge-graph",
    "gauge-group",
    "gauge-image",
    "gauge-needle",
    "gauge-text",
    "gauge-value",
    "gear",
    "generator",
    "glow-plug",
    "go",
    "graphic-multi",
    "graphic-single",
    "group",
    "txj",
    "help",
    "hexagon",
    "history",
    "home",
    "hourglass",
    "idle",
    "image",
    "info",
    "injector",
    "insert-row",
    "key",
    "keyboard",
    "keymode",
    "label",
    "lambda",
    "lap-timing",
    "layout-edit",
    "layout-lock-black",
    "layout-lock",
    "lock",
    "log-channel-add",
    "log-channel",
    "log-playback",
    "log-read",
    "logger",
    "logger-setup",
    "logmap-graph",
    "logmap-grid",
    "logmap-slice",
    "loop",
    "manifold",
    "map-graph",
    "map-grid",
    "map-slice",
    "map-target",
    "marker",
    "minus",
    "more-horiz",
    "more-horizontal",
    "more-vertical",
    "new",
    "night",
    "notes",
    "numberedit",
    "o2",
    "obdii-db",
    "obdii-scan",
    "obdii",
    "odometer",
    "oil-can",
    "option",
    "options-all",
    "outputs",
    "package-install",
    "package",
    "page",
    "palette",
    "paragraph-center",
    "paragraph-justify",
    "paragraph-left",
    "paragraph-right",
    "parameter-table",
    "parameter",
    "paste",
    "pause",
    "pedal",
    "play",
    "playback",
    "plug-electric",
    "plus",
    "pointer",
    "port-settings",
    "potbox",
    "pressure-wheel",
    "problem",
    "program-clock",
    "program-copro",
    "program-firmware",
    "properties",
    "pump-fuel-2",
    "pump-fuel",
    "pump",
    "pwm",
    "radiator",
    "radio-checked",
    "radio-unchecked",
    "record",
    "redo",
    "refresh",
    "rename",
    "reset-default",
    "reverse-endian",
    "rewind",
    "rotate",
    "rotate-3d",
    "save",
    "saveas",
    "savenew",
    "scope",
    "screen-clear",
    "screen-duplicate",
    "script",
    "search",
    "select-all",
    "select-column",
    "select-none",
    "select-row",
    "sensor",
    "sequencer",
    "serial",
    "settings",
    "shift-lights",
    "sizer-column",
    "sizer-form",
    "sizer-grid",
    "sizer-row",
    "skip",
    "skip_next",
    "skip_previous",
    "snap",
    "soft-select",
    "sort-asc",
    "sort-desc",
    "sort-none",
    "spark-plug",
    "split-cols",
    "split-rows",
    "star-border",
    "star-filled",
    "status",
    "steering",
    "stop",
    "store-flash",
    "swap-horiz",
    "tab",
    "table-graph",
    "table-grid",
    "tacho-round",
    "temperature",
    "temperature-liquid",
    "test-flask",
    "test",
    "theme",
    "throttle",
    "tick",
    "timer",
    "timing-wheel",
    "toggle-button",
    "toolbox",
    "tools",
    "traction-control",
    "trails",
    "turbo",
    "undo",
    "ungroup",
    "units-user",
    "units",
    "update",
    "upload-file",
    "upload-go",
    "upload",
    "usage-stats",
    "valve-engine",
    "valve",
    "vertical-expand",
    "vertical-tabs",
    "view-explorer",
    "view-sidebar",
    "vitals",
    "warning",
    "warningmsg",
    "water",
    "weather-cloudy-partial",
    "weather-cloudy",
    "weather-fog",
    "weather-ice",
    "weather-lightning",
    "weather-rain-heavy",
    "weather-rain-light",
    "weather-snow",
    "weather-sunny",
    "web",
    "windows",
    "wizard",
    "wrench",
    "z-lower",
    "z-raise",
    "z-to-back",
    "z-to-front",
    "zero",
    "zero-clear",
    "zoom-in",
    "zoom-out",
};

// Unlike the standard names these are complete file names, as makeItemIcon() passes them to
// FindPng() unchanged.
const char* const kSmallLegacy[] = {
    "icon_go.png",
    "icon_tick.png",
    "icon_cross.png",
    "icon_add.png",
    "icon_delete2.png",
    "icon_warning.png",
    "app_help.png",
    "app_preferences.png",
    "arrow_redo.png",
    "arrow_undo.png",
    "arrow_switch.png",
    "icon_image.png",
    "eye.png",
    "find.png",
    "icon_camera.png",
    "txv4_16.png",
    "information.png",
    "icon_help_question.png",
    "comments.png",
    "connect.png",
    "connecting.png",
    "conn_warning.png",
    "control_end.png",
    "control_fastforward.png",
    "control_play.png",
    "control_pause.png",
    "control_repeat.png",
    "control_rewind.png",
    "control_start.png",
    "control_stop.png",
    "disconnect.png",
    "icon_arrow_up.png",
    "icon_arrow_down.png",
    "icon_can_rx.png",
    "icon_bar.png",
    "icon_button.png",
    "icon_dash.png",
    "icon_ecu.png",
    "icon_error.png",
    "icon_file.png",
    "icon_flag_blue.png",
    "icon_flag_red.png",
    "icon_freeze.png",
    "icon_folder_closed.png",
    "icon_folder_open.png",
    "icon_formula.png",
    "icon_isp.png",
    "icon_key.png",
    "icon_keyboard.png",
    "icon_lightning.png",
    "icon_lightning_go.png",
    "icon_lock.png",
    "icon_log_file.png",
    "icon_map_trails.png",
    "icon_notes.png",
    "icon_fx_map_graph.png",
    "icon_fx_map_grid.png",
    "icon_fx_table_graph.png",
    "icon_fx_table_grid.png",
    "icon_log_map_graph.png",
    "icon_log_map_grid.png",
    "icon_log_table_graph.png",
    "icon_log_table_grid.png",
    "icon_map_graph.png",
    "icon_map_grid.png",
    "icon_map_site_target.png",
    "icon_map_slice.png",
    "icon_number_gauge.png",
    "icon_option.png",
    "icon_options.png",
    "icon_options_sel.png",
    "icon_package.png",
    "icon_page_text.png",
    "icon_parameter.png",
    "icon_parameters.png",
    "icon_pc_log.png",
    "icon_performance.png",
    "icon_potbox.png",
    "icon_scope.png",
    "icon_shock.png",
    "icon_sort_off.png",
    "icon_softselect.png",
    "icon_star.png",
    "icon_tab.png",
    "icon_tacho.png",
    "icon_transmit.png",
    "icon_transmit_blue.png",
    "icon_ungroup.png",
    "icon_units.png",
    "icon_units_user.png",
    "icon_windows.png",
    "icon_world_go.png",
    "icon_als.png",
    "icon_atrans.png",
    "icon_frontdiff.png",
    "icon_middiff.png",
    "icon_reardiff.png",
    "icon_gravel.png",
    "icon_gravel2.png",
    "icon_snow.png",
    "icon_valves.png",
    "icon_tarmac.png",
    "icon_fuel.png",
    "icon_injector.png",
    "icon_gear.png",
    "icon_cog.png",
    "icon_lightbulb.png",
    "icon_bomb.png",
    "icon_bug.png",
    "icon_car.png",
    "icon_contrast.png",
    "icon_hourglass.png",
    "icon_music.png",
    "icon_revlight.png",
    "icon_sound.png",
    "icon_tacho2.png",
    "icon_wand.png",
    "icon_weather_clouds.png",
    "icon_weather_cloudy.png",
    "icon_weather_lightning.png",
    "icon_weather_rain.png",
    "icon_weather_snow.png",
    "icon_weather_sun.png",
    "icon_clock.png",
};

// With the Dialog size these names get the ending ".48x48.png", so "cog" is looked up as
// "cog.48x48.png". The list is not a subset of the small one: "power" and "question" occur only
// here.
const char* const kDialogStandard[] = {
    "app-update", "cog",  "connect", "ecu",         "error",    "folder-open",
    "go",         "info", "lock",    "power",       "question", "search",
    "tab",        "tick", "units",   "usage-stats", "warning",
};

// Complete file names again, used as they stand at either size.
const char* const kDialogLegacy[] = {
    "icon_bigfolder.png",        "icon_big_checklist.png", "icon_big_connection_mgr.png",
    "icon_big_download.png",     "icon_big_error.png",     "icon_big_globe.png",
    "icon_big_globe_upload.png", "icon_big_info.png",      "icon_big_question.png",
    "icon_big_recycle.png",      "icon_big_success.png",   "icon_big_warning.png",
    "icon_chip_big.png",         "icon_chip_big_tick.png", "icon_chip_big_warn.png",
    "icon_colours.png",          "icon_general.png",       "icon_port.png",
    "icon_tab_48.png",           "icon_tacho_48.png",      "icon_padlock.png",
};

// Icon files are small; a larger file is refused before it is read.
constexpr std::uintmax_t kMaxIconFileBytes = 16u * 1024u * 1024u;

// Holds the one reporter shared by all items. Being a local static, it is created on first use, so
// it does not depend on the initialisation order of other globals. The reference lets
// setIconErrorReporter() replace the value in place.
IconErrorReporter& reporter()
{
    static IconErrorReporter instance;
    return instance;
}

fs::path iconPathOf(const String& text)
{
    return fs::path(text.toUtf8());
}

String iconTextOf(const fs::path& path)
{
    return String::fromUtf8(path.string());
}

// Only the text is lowered, so the tail has to be given in lower case. The size test comes first
// because the unsigned subtraction would wrap for a text shorter than the tail.
bool endsWithNoCase(const String& text, const char* tail)
{
    const std::string t = korr::toLower(text.toUtf8());
    const std::string e(tail);
    return t.size() >= e.size() && t.compare(t.size() - e.size(), e.size(), e) == 0;
}

// Expects a text of at least this many units; the callers make sure by testing the ending first.
// Dropping 10 from "gear.svg.autotheme", which has 18, leaves "gear.svg".
String dropTail(const String& text, std::size_t units)
{
    return text.mid(0, static_cast<std::ptrdiff_t>(text.size() - units));
}

// Reads a whole file into memory or throws korr::Exception with a translated message. An empty
// file is no error here and gives an empty vector, so a caller that needs content has to test for
// it.
std::vector<std::uint8_t> readBytes(const String& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(iconPathOf(path), error);
    // The limit itself is allowed: a file of exactly 16777216 bytes is read, one byte more is
    // refused.
    if (error || size > kMaxIconFileBytes)
        throw korr::Exception(
            String(korr::translate("Could not load %0: File is too large")).arg(path));
    std::ifstream in(iconPathOf(path), std::ios::binary);
    if (!in)
        throw korr::Exception(
            String(korr::translate("Could not load %0: File does not exist")).arg(path));
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

} // namespace

// The lists are built from the tables on the first call and live until the program ends, so
// callers may keep the reference. Kinds without a fixed list, such as Custom and Embedded, get the
// empty one. A size other than Dialog counts as small.
const std::vector<const char*>& iconCatalogue(IconDialogItem::Kind kind, IconDialog::Size size)
{
    static const std::vector<const char*> smallStandard(std::begin(kSmallStandard),
                                                        std::end(kSmallStandard));
    static const std::vector<const char*> smallLegacy(std::begin(kSmallLegacy),
                                                      std::end(kSmallLegacy));
    static const std::vector<const char*> dialogStandard(std::begin(kDialogStandard),
                                                         std::end(kDialogStandard));
    static const std::vector<const char*> dialogLegacy(std::begin(kDialogLegacy),
                                                       std::end(kDialogLegacy));
    static const std::vector<const char*> none;
    if (kind == IconDialogItem::Standard)
        return size == IconDialog::Dialog ? dialogStandard : smallStandard;
    if (kind == IconDialogItem::Legacy)
        return size == IconDialog::Dialog ? dialogLegacy : smallLegacy;
    return none;
}

// Decides whether a name can be appended to a folder and still name something directly inside it.
// Both kinds of slash are refused on every platform, as are control characters, so "sub/gear.png"
// and "sub\gear.png" fail alike.
bool isPlainIconFileName(const String& name)
{
    if (name.empty() || name == String(".") || name == String(".."))
        return false;
    const wchar_t* units = name.data();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = units[i];
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    // Two dots in a row are refused anywhere in the name, not just as a whole component, so a
    // harmless looking "gear..png" fails as well.
    return name.toUtf8().find("..") == std::string::npos;
}

// Tells whether a path leads to a file name directly inside one of the two custom icon folders.
// The file need not exist, since weakly_canonical() resolves the part that does and normalises the
// rest. An empty path or one that cannot be resolved gives false.
bool isInstalledIconPath(const String& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    // Links and dot components are resolved before anything is compared. A link inside the folder
    // that points elsewhere is therefore judged by its destination.
    const fs::path file = fs::weakly_canonical(iconPathOf(path), error);
    if (error || !isPlainIconFileName(iconTextOf(file.filename())))
        return false;
    for (const IconDialog::Size size : {IconDialog::Small, IconDialog::Dialog}) {
        // The folder is resolved in the same way as the file, otherwise a link in the user data
        // path would make equal places compare as different.
        const fs::path folder = fs::weakly_canonical(iconPathOf(customIconFolder(size)), error);
        // Only the immediate parent is compared, so a file in a subfolder does not count as
        // installed.
        if (!error && file.parent_path() == folder)
            return true;
    }
    return false;
}

// ---- IconDialogItem ----

IconDialogItem::IconDialogItem(Kind kind, String name, IconDialog::Size size)
    : kind_(kind), size_(size), name_(std::move(name))
{}

// The icon exists already, so the item starts as built and icon() never goes to a loader. The name
// comes from the icon's drawing source and stays empty when there is none.
IconDialogItem::IconDialogItem(const gw::Icon& icon, IconDialog::Size size)
    : kind_(Embedded), size_(size), built_(true), icon_(icon)
{
    if (const gw::IconSource* source = icon.drawingSource())
        name_ = source->name();
}

// Builds the icon on the first call and returns the cached one after that. The reference points
// into the item and is valid only as long as the item is.
const gw::Icon& IconDialogItem::icon() const
{
    if (!built_ && icon_.isEmpty())
        icon_ = makeItemIcon(*this, size_);
    // Set even when the result is empty, so that a file that fails to load is tried and reported
    // once, not on every repaint.
    built_ = true;
    return icon_;
}

// A separate flag records that the label was worked out, because an empty label is a valid result:
// an item without a name has one.
const String& IconDialogItem::label() const
{
    if (!labelled_) {
        label_ = iconDisplayName(name_);
        labelled_ = true;
    }
    return label_;
}

// Gives an empty string for other kinds and for names that are not plain, so a caller has to test
// for that before using the path. Whether the file exists is not checked.
String IconDialogItem::customFilePath() const
{
    if (kind_ != Custom || !isPlainIconFileName(name_))
        return {};
    return customIconFolder(size_) + String("/") + name_;
}

// Compares what identifies an entry and leaves the icons alone, so nothing is loaded by it. Two
// embedded items of one size whose sources share a name, or that both have none, count as the same
// entry even if their pictures differ.
bool IconDialogItem::sameEntry(const IconDialogItem& other) const
{
    return kind_ == other.kind_ && name_ == other.name_ && size_ == other.size_;
}

// ---- building icons ----

IconErrorReporter setIconErrorReporter(IconErrorReporter next)
{
    IconErrorReporter before = std::move(reporter());
    reporter() = std::move(next);
    return before;
}

// Chooses the loader by the item's kind. The size is the argument's, not the item's own, and it
// matters for Standard and Custom only. A korr::Exception from a custom file ends here, while one
// from the other loaders reaches the caller.
gw::Icon makeItemIcon(const IconDialogItem& item, IconDialog::Size size)
{
    switch (item.kind()) {
    case IconDialogItem::None:
        return {};
    case IconDialogItem::Legacy:
        return gw::FindPng(item.name());
    case IconDialogItem::Standard:
        return gw::loadIcon(
            (item.name() + String(size == IconDialog::Dialog ? ".48x48.png" : ".png")).toUtf8());
    case IconDialogItem::Embedded:
        // The test prevents endless recursion: icon() on an item not yet built calls this
        // function, which would call icon() again. Such an embedded item gets an empty icon
        // instead.
        return item.built() ? item.icon() : gw::Icon();
    case IconDialogItem::Custom: {
        // Checked before the name is joined to the folder, so a name with a path in it is never
        // looked up; it gives an empty icon without a report.
        if (!isPlainIconFileName(item.name()))
            return {};
        const bool autoTheme = item.name().endsWith(String(".autotheme"));
        try {
            return loadIconFile(customIconFolder(size) + String("/") + item.name(), autoTheme);
        } catch (const korr::Exception& error) {
            if (reporter())
                reporter()(error.message());
        }
        return {};
    }
    }
    return {};
}

// Each size has a folder of its own, so one file name can be installed for both without a clash.
String customIconFolder(IconDialog::Size size)
{
    return korr::userDataPath(
        String(size == IconDialog::Dialog ? "custom_dlg_icons" : "custom_icons"), true);
}

// Copies a file into the custom folder under its own name, with ".autotheme" added on request:
// "gear.svg" becomes "gear.svg.autotheme". The content is not examined, so true means only that
// the file is in place; whether it is a usable icon shows when loadIconFile() reads it. An
// installed file of the same name is replaced.
bool installCustomIconFile(const String& source, String& installedPath, IconDialog::Size size,
                           bool autoTheme)
{
    const String folder = customIconFolder(size);
    std::error_code error;
    // A failure is not tested here because the copy below then fails for want of the folder and
    // reports it.
    fs::create_directories(iconPathOf(folder), error);
    String name = iconTextOf(iconPathOf(source).filename());
    if (autoTheme)
        name += String(".autotheme");
    // Assigned before the checks, so the caller has the intended path even when the result is
    // false. Only a true result means that a new file is there.
    installedPath = folder + String("/") + name;
    if (!isPlainIconFileName(name))
        return false;
    const fs::path target = iconPathOf(installedPath);
    // The copy is made under a second name in the same folder, as in "gear.svg.part", so the
    // rename below stays within one directory. Until then an icon installed earlier keeps its old
    // content, and a failed copy does not damage it.
    fs::path temporary = target;
    temporary += ".part";
    error.clear();
    // Overwriting is allowed so that a partial file left by an interrupted run does not block the
    // next installation.
    if (!fs::copy_file(iconPathOf(source), temporary, fs::copy_options::overwrite_existing, error) ||
        error) {
        fs::remove(temporary, error);
        return false;
    }
    {
        // The copy reaches the disk before it takes the installed name.
        std::fstream flush(temporary, std::ios::in | std::ios::out | std::ios::binary);
        // Opening for both reading and writing keeps the copied content, where writing alone would
        // empty the file. The enclosing block closes the stream before the rename, which matters
        // on Windows, where an open file can usually not be renamed.
        if (!flush || !flush.flush()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        // A second error code keeps the result of the clean-up apart from the rename error, which
        // has already decided the outcome.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

// Loads an icon from any path, choosing the format by the file name and not by the content.
// Failures it detects are thrown as korr::Exception with a translated message, so direct callers
// have to catch it. A folder is refused in the same way as a missing file.
gw::Icon loadIconFile(const String& path, bool autoTheme)
{
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(iconPathOf(path), error))
        throw korr::Exception(
            String(korr::translate("Could not load %0: File does not exist")).arg(path));
    String name = iconTextOf(iconPathOf(path).filename());
    // The marker has to go before the extension is read, or "gear.svg.autotheme" would be taken
    // for an unknown type. It also switches theming on when the caller passed false. The number 10
    // is the length of the marker and has to change with it.
    if (endsWithNoCase(name, ".autotheme")) {
        name = dropTail(name, 10);
        autoTheme = true;
    }
    const std::string extension = korr::toLower(iconPathOf(name).extension().string());
    std::shared_ptr<gw::IconSource> source;
    if (extension == ".svg") {
        const std::vector<std::uint8_t> bytes = readBytes(path);
        // An empty file is turned away here, before the parser sees it.
        if (bytes.empty())
            throw korr::Exception(String(korr::translate("Could not read SVG %0")).arg(path));
        auto document = std::make_unique<gw::SvgDocument>();
        document->parse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        source = std::make_shared<gw::IconSourceSvg>(std::move(document), 16);
    } else if (extension == ".png") {
        const std::vector<std::uint8_t> bytes = readBytes(path);
        wxBitmap bitmap;
        if (!gw::loadPngBitmap(bytes.data(), bytes.size(), bitmap))
            throw korr::Exception(String(korr::translate("Failed to load PNG %0")).arg(path));
        // The limit applies to each side separately and includes 256, so 256 by 256 passes and 257
        // by 16 does not.
        if (bitmap.GetWidth() > 256 || bitmap.GetHeight() > 256)
            throw korr::Exception(
                String(korr::translate("Image is too large to use as an Icon: %0")).arg(path));
        auto bitmaps = std::make_shared<gw::IconSourceBitmaps>();
        // Treats the image as a 16 unit wide icon drawn at a higher scale, judged by the width
        // alone: 16 pixels give 100, 20 give 125 and 48 give 300. Multiplying before dividing
        // keeps the fraction, as 20 / 16 * 100 would give 100. The value has to be taken before
        // the bitmap is moved from.
        const int scale = bitmap.GetWidth() * 100 / 16;
        bitmap.SetScaleFactor(scale / 100.0);
        bitmaps->addBitmap(scale, std::move(bitmap));
        source = bitmaps;
    } else if (extension == ".ico") {
        source = std::make_shared<gw::IconSourceIco>(readBytes(path), 0);
    } else {
        throw korr::Exception(
            String(korr::translate("Could not load %0: File type not handled")).arg(path));
    }
    // Theming wraps the finished source, so it works the same for all three formats.
    if (autoTheme)
        return gw::Icon(std::make_shared<gw::IconSourceAutoTheme>(source));
    return gw::Icon(source);
}

// Strips the theming marker first and then at most one image extension, so "gear.svg.autotheme"
// becomes "gear" and "gear.png.ico" becomes "gear.png". A name with neither, as in the standard
// tables, comes back unchanged.
String iconDisplayName(const String& name)
{
    String text = name;
    if (text.endsWith(String(".autotheme")))
        text = dropTail(text, 10);
    // Each ending in this list is four units long, which the fixed 4 below relies on; a longer one
    // such as ".jpeg" would need its own length.
    for (const char* tail : {".png", ".ico", ".svg"})
        if (text.endsWith(String(tail)))
            return dropTail(text, 4);
    return text;
}

// Applies the same shortening to the icon's own name, so that an icon outside the picker is
// labelled like an entry in it.
String iconLabel(const gw::Icon& icon)
{
    return iconDisplayName(icon.name());
}

} // namespace txcore
