/*
 * Turns tables of default colours into live colours that are published under their names in the
 * preferences colour group. The constructor works in a fixed order: theme base colours, table
 * entries with their direct defaults, references between entries, then the native and code editor
 * colours. References are resolved by name, so they need every entry to exist first, and the last
 * step replaces some of the theme colours set by the first. The same tables are walked again in
 * each pass, and the passes rely on that order staying the same. The destructor withdraws the
 * published colours in reverse.
 */
#include "app/settings/windows/ColourSettings.h"

#include "analysis/logdata/PaletteDefaults.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/graphics/AppGraphics.h"

#include <cstring>
#include <cwchar>

namespace korr {

using gui::wx::ColourGroupPreferences;
using gui::wx::ColourGroupSystem;
using gui::wx::IColourSource;
using gui::wx::SmartColour;

namespace {

// A default: "S:Name" follows that System colour, "N:Name" that Named
// colour, "#RRGGBB" is fixed, "=Name" follows that entry or theme base
// colour; "light|dark" differs by theme; null keeps what the colour has.
struct ColourRow
{
    // The name under which the colour is published, and the one that "=Name" in another row refers
    // to. Renaming a row therefore means changing the rows that follow it, and entryColour's table
    // if it is listed there.
    const wchar_t* name;
    const wchar_t* key;
    const wchar_t* caption;
    // Null asks makeEntries for a generated sentence, unless the group has noHelp set.
    const wchar_t* help;
    // The text is read twice: makeEntries applies the "S:", "N:" and "#" forms, and
    // applyReferences later handles the "=" form.
    const wchar_t* fallback;
};

struct ColourRowGroup
{
    const wchar_t* key;
    const wchar_t* caption;
    // Null marks a group whose entries come from a member array; the passes over rows skip such a
    // group.
    const ColourRow* rows;
    std::size_t count;
    // Entries whose help is left empty.
    bool noHelp = false;
};

// These rows tie the theme base colours to the other groups, which follow a Base name rather than
// a Theme name. FrameBorder, for example, follows BaseBorder, which follows ThemeBorder, so
// changing BaseBorder alone reaches every row that names it.
const ColourRow kBase[] = {
    {L"BaseWorkspace", L"base_workspace", L"Workspace",
     L"Base workspace colour, inherited by other colours", L"=ThemeWorkspace"},
    {L"BaseBackground", L"base_bg", L"Background",
     L"Base background colour, inherited by other colours.", L"=ThemeBackground"},
    {L"BaseBackgroundAlt", L"base_bg_alt", L"Background Alt", L"Base alternation for grids.",
     L"=ThemeBackgroundAlt"},
    {L"BaseBorder", L"base_border", L"Border", L"Border.", L"=ThemeBorder"},
    {L"BaseBorderInactive", L"base_border_inactive", L"Border Inactive",
     L"Border for inactive frames.", L"=ThemeBorderInactive"},
    {L"BaseBorderLine", L"base_border_line", L"Border Line", L"Border Line.", L"=ThemeBorderLine"},
    {L"BaseBorderLineInner", L"base_border_line_inner", L"Border Line Inner", L"Border Line Inner.",
     L"=ThemeBorderLineInner"},
    {L"BaseOutline", L"base_outline", L"Border Outline", L"Outline colour.", L"=ThemeOutline"},
    {L"BaseText", L"base_text", L"Text", L"Base text colour, inherited by other colours.",
     L"=ThemeText"},
    {L"BaseLine", L"base_line", L"Line",
     L"Base line colour (e.g. for grids), inherited by other colours.", L"=ThemeLine"},
};

// With null help the texts are generated; the first row gives "Caption Background colour for the
// frame."
const ColourRow kFrame[] = {
    {L"FrameCaptionBackground", L"caption_bg", L"Caption Background", nullptr, L"N:GoldenYellow"},
    {L"FrameCaptionText", L"caption_text", L"Caption Text", nullptr, L"N:Black"},
    {L"FrameCaptionBackgroundInactive", L"caption_bg_inactive", L"Caption Background Inactive",
     nullptr, L"=BaseBackground"},
    {L"FrameCaptionTextInactive", L"caption_text_inactive", L"Caption Text Inactive", nullptr,
     L"=BaseText"},
    {L"FrameBorder", L"border", L"Border", nullptr, L"=BaseBorder"},
    {L"FrameBorderInactive", L"border_inactive", L"Border Inactive", nullptr,
     L"=BaseBorderInactive"},
};

// The rows whose names start with FrameMdiTabs set members of tabStrip, chosen by name in
// entryColour, while the others get colours of their own. FrameMdiTabsTextInactive has no
// fallback, so it keeps the colour that tabStrip already holds.
const ColourRow kMdiFrame[] = {
    {L"FrameMdiBorderOuter", L"border_outer", L"Outer Border", nullptr, L"=BaseBorderLine"},
    {L"FrameMdiBorderInner", L"border_inner", L"Inner Border", nullptr, L"=BaseBorderLineInner"},
    {L"FrameMdiBackground", L"background", L"Background", nullptr, L"=BaseBackground"},
    {L"FrameMdiWorkspace", L"workspace", L"Workspace", nullptr, L"=BaseWorkspace"},
    {L"FrameSidebar", L"sidebar", L"Sidebar", nullptr, L"=BaseBorderLineInner"},
    {L"FrameMdiTabsBackground", L"tab_bg", L"Tab Background", nullptr, L"=BaseBackground"},
    {L"FrameMdiTabsOutline", L"tab_outline", L"Tab Outline", nullptr, L"=BaseOutline"},
    {L"FrameMdiTabsText", L"tab_text", L"Tab Text", nullptr, L"=BaseText"},
    {L"FrameMdiTabsTextInactive", L"tab_text_inactive", L"Tab Text Inactive", nullptr, nullptr},
    {L"FrameMdiTabsTopLine", L"tab_top_line", L"Tab Top Line", nullptr, L"S:ButtonFace"},
    {L"FrameMdiTabsInactive1", L"tab_inactive1", L"Tab Inactive 1", nullptr, L"S:ButtonFace"},
    {L"FrameMdiTabsInactive2", L"tab_inactive2", L"Tab Inactive 2", nullptr, L"S:ButtonFace"},
    {L"FrameMdiTabsActive", L"tab_active", L"Tab Active", nullptr, L"S:Highlight"},
    {L"FrameMdiTabsActiveLine1", L"tab_active_line1", L"Tab Active Line 1", nullptr,
     L"S:Highlight"},
    {L"FrameMdiTabsActiveLine2", L"tab_active_line2", L"Tab Active Line 2", nullptr,
     L"S:Highlight"},
    {L"VerticalTabBackground", L"vertical_tab_bg", L"Vertical Tab Background", nullptr,
     L"=BaseBackground"},
};

// The axis text rows have a default for each theme. The prefix is repeated after the bar because
// the text is split before the prefix is read.
const ColourRow kMapGraph[] = {
    {L"MapGraphBackground", L"background", L"Background", nullptr, L"=BaseBackground"},
    {L"MapGraphFill", L"fill", L"Fill", nullptr, L"N:White"},
    {L"MapGraphWireframe", L"wireframe", L"Wireframe", nullptr, L"N:Black"},
    {L"MapGraphWireNoFill", L"wire_no_fill", L"Wire No Fill", nullptr, L"N:White"},
    {L"MapGraphText", L"text", L"Text", nullptr, L"#E6E6E6"},
    {L"MapGraphTextShadow", L"text_shadow", L"Text Shadow", nullptr, L"N:Black"},
    {L"MapGraphTextX", L"text_x", L"X Axis Text", nullptr, L"N:Red|N:Tomato"},
    {L"MapGraphTextY", L"text_y", L"Y Axis Text", nullptr, L"N:Blue|N:DodgerBlue"},
    {L"MapGraphTextZ", L"text_z", L"Z Axis Text", nullptr, L"N:Green|N:SpringGreen"},
    {L"MapGraphAxisLine", L"axis_line", L"Axis Line", nullptr, L"S:ButtonText"},
    {L"MapGraphWireframeSelected", L"selected_wire", L"Selected Wireframe", nullptr, L"N:White"},
    {L"MapGraphWireframeNoTexture", L"solid_fill_wire", L"Solid Fill Wireframe", nullptr,
     L"N:Black"},
    {L"MapGraphWireframeSelectedNoTexture", L"selected_solid_fill_wire",
     L"Selected Solid Fill Wireframe", nullptr, L"N:Red"},
    {L"MapGraphBoundingBoxLine", L"bounding_box_line", L"Bounding Box Line", nullptr,
     L"S:ButtonText"},
};

const ColourRow kMapTarget[] = {
    {L"TargetProgrammable", L"programmable", L"Programmable", nullptr, L"N:GoldenYellow"},
    {L"TargetNotProgrammable", L"not_programmable", L"Not Programmable", nullptr, L"N:Red"},
};

// Only the background and the text follow the Base group; the other rows name one colour for both
// themes.
const ColourRow kTableGraph[] = {
    {L"TableGraphBackground", L"background", L"Background", nullptr, L"=BaseBackground"},
    {L"TableGraphText", L"text", L"Text", nullptr, L"=BaseText"},
    {L"TableGraphAxis", L"axis", L"Axis", nullptr, L"N:DarkGray"},
    {L"TableGraphMinorAxis", L"minor_axis", L"Minor Axis", nullptr, L"N:Gray"},
    {L"TableGraphLine", L"line", L"Line", nullptr, L"N:GoldenYellow"},
    {L"TableGraphPreviewLine", L"preview_line", L"Preview Line", nullptr, L"N:Lime"},
    {L"TableGraphSelectedLine", L"selected_line", L"Selected Line", nullptr, L"N:Red"},
    {L"TableGraphSelectedBackground", L"selected_background", L"Selected Background", nullptr,
     L"N:Red"},
    {L"TableGraphHoverLine", L"hover_line", L"Hover Line", nullptr, L"N:White"},
    {L"TableGraphEcuPosition", L"ecu_position", L"ECU Position", nullptr, L"N:White"},
};

// GraphMinorGrid and GraphMajorGrid are tints, given after the references.
const ColourRow kGraphs[] = {
    {L"GraphBackground", L"background", L"Background", nullptr, L"=BaseBackground"},
    {L"GraphMarginBackground", L"margin_bg", L"Margin Bg", nullptr, L"=BaseBackground"},
    {L"GraphText", L"text", L"Text", nullptr, L"=BaseText"},
    {L"GraphMinorGrid", L"minor_grid", L"Minor Grid Line", nullptr, nullptr},
    {L"GraphMajorGrid", L"major_grid", L"Major Grid Line", nullptr, nullptr},
    {L"GraphZeroGrid", L"zero_grid", L"Grid Zero Line", nullptr, L"=BaseLine"},
    {L"GraphCursor", L"cursor", L"Cursor", nullptr, L"N:DodgerBlue"},
    {L"GraphLegend", L"legend", L"Legend", nullptr, L"=GraphBackground"},
    {L"GraphLegendText", L"legend_text", L"Legend Text", nullptr, L"=BaseText"},
    {L"GraphLaneHighlight", L"lane_highlight", L"Lane Highlight", nullptr, L"S:Highlight"},
    {L"GraphFlashChannel", L"flash_channel", L"Flash Channel Highlight", nullptr, L"N:White"},
    {L"GraphNonPrimaryHighlight", L"non_pri_hlight", L"Non Primary Highlight", nullptr,
     L"N:Gainsboro"},
    {L"GraphSeparatorLine", L"separator_line", L"Separator Line", nullptr, L"N:Gray"},
    {L"GraphMarginText", L"margin_text", L"Margin Text", nullptr, L"N:White"},
    {L"GraphAxis", L"axis", L"Axis", nullptr, L"=BaseLine"},
    {L"GraphSelection", L"selection", L"Selection", nullptr, L"#0053A6"},
    {L"GraphAlarm", L"alarm", L"Limits Alarm", nullptr, L"N:Red"},
    {L"GraphAlarmBounds", L"alarm_bounds", L"Limits Bounds", nullptr, L"N:IndianRed"},
    {L"GraphViewBox", L"view_box", L"View Box", nullptr, L"N:ForestGreen"},
    {L"GraphXYSolid", L"xy_solid", L"XY Point Colour", nullptr, L"N:GoldenYellow"},
    {L"GraphXYRegressionLine", L"xy_regression", L"XY Regression Line", nullptr, L"N:Red"},
    {L"Undefined", L"undefined", L"Undefined", nullptr, L"N:Magenta"},
};

const ColourRow kMarkers[] = {
    {L"MarkerLap", L"lap", L"Lap", nullptr, L"N:Red"},
};

// GaugeBackground and GaugeText also feed the tacho and audit tables, so a new default here shows
// there as well.
const ColourRow kGauge[] = {
    {L"GaugeBackground", L"background", L"Background", nullptr, L"=BaseBackground"},
    {L"GaugeAlarmBackground", L"alarm_background", L"Alarm Background", nullptr, L"N:Red"},
    {L"GaugeText", L"text", L"Text", nullptr, L"=BaseText"},
    {L"GaugeAlarmText", L"alarm_text", L"Alarm Text", nullptr, L"N:White"},
    {L"GaugeAxis", L"axis", L"Axis", nullptr, L"=BaseLine"},
    {L"GaugeMinorAxis", L"minor_axis", L"Minor Axis", nullptr, L"N:Gray"},
    {L"GaugeLine", L"line", L"Line", nullptr, L"N:GoldenYellow"},
    {L"GaugeLimitLine", L"limit_line", L"Limit Line", nullptr, L"N:Red"},
};

// Kept as a macro so that the compiler can join it to the prefix below: two rows use the same
// sentence, one of them with the prefix in front.
#define KORR_STATE_HELP_UNDONE                                                                     \
    L"Colour for undone items. Not set by TXv4, but this may be present in calibrations that "     \
    L"were edited with TXv3. Colour to display for items in the calibration that have been "       \
    L"undone."
#define KORR_STATE_TEXT L"[ColourStateText mode] "

// The second half repeats the states for text. Each pair shares its default except the unchanged
// one, which takes ButtonFace for the state and ButtonText for its text, since equal colours would
// make that text vanish on its background.
const ColourRow kCalState[] = {
    {L"StateUnchanged", L"unchanged", L"Unchanged", L"Colour for unchanged items.",
     L"S:ButtonFace"},
    {L"StateCalibrated", L"calibrated", L"Calibrated", L"Colour for calibrated items.",
     L"N:DarkCyan"},
    {L"StateChanged", L"changed", L"Changed", L"Colour for changed items.", L"N:Green"},
    {L"StateCalculated", L"calculated", L"Calculated", L"Colour for calculated items.",
     L"N:DodgerBlue"},
    {L"StatePasted", L"pasted", L"Pasted", L"Colour for pasted items.", L"N:SlateGray"},
    {L"StateOptimized", L"optimized", L"Optimized", L"Colour for optimized items.",
     L"N:MediumOrchid"},
    {L"StateUndone", L"undone", L"Undone", KORR_STATE_HELP_UNDONE, L"N:Orange"},
    {L"StateBad", L"bad", L"Bad", L"Colour for bad items.", L"N:Red"},
    {L"StateTextUnchanged", L"text_unchanged", L"Text Unchanged",
     KORR_STATE_TEXT L"Colour for unchanged items.", L"S:ButtonText"},
    {L"StateTextCalibrated", L"text_calibrated", L"Text Calibrated",
     KORR_STATE_TEXT L"Colour for calibrated items.", L"N:DarkCyan"},
    {L"StateTextChanged", L"text_changed", L"Text Changed",
     KORR_STATE_TEXT L"Colour for changed items.", L"N:Green"},
    {L"StateTextCalculated", L"text_calculated", L"Text Calculated",
     KORR_STATE_TEXT L"Colour for calculated items.", L"N:DodgerBlue"},
    {L"StateTextPasted", L"text_pasted", L"Text Pasted",
     KORR_STATE_TEXT L"Colour for pasted items.", L"N:SlateGray"},
    {L"StateTextOptimized", L"text_optimized", L"Text Optimized",
     KORR_STATE_TEXT L"Colour for optimized items.", L"N:MediumOrchid"},
    {L"StateTextUndone", L"text_undone", L"Text Undone", KORR_STATE_TEXT KORR_STATE_HELP_UNDONE,
     L"N:Orange"},
    {L"StateTextBad", L"text_bad", L"Text Bad", KORR_STATE_TEXT L"Colour for bad items.", L"N:Red"},
};

#undef KORR_STATE_HELP_UNDONE
#undef KORR_STATE_TEXT

const ColourRow kGrids[] = {
    {L"GridCursorColour", L"cursor_colour", L"Cursor Colour", nullptr, L"N:Green"},
    {L"GridCursorOutlineColour", L"cursor_outline", L"Cursor Outline Colour", nullptr, L"N:Black"},
    {L"GridLockColour", L"lock_colour", L"Lock Colour", nullptr, L"N:Red"},
    {L"GridLineColour", L"line_colour", L"Grid Line Colour", nullptr, L"N:Black"},
    {L"GridAxisBackground", L"axis_background", L"Axis Background", nullptr, L"=BaseBackground"},
    {L"GridAxisText", L"axis_text", L"Axis Text", nullptr, L"=BaseText"},
    {L"GridAxisGaugeBackground", L"axis_gauge_background", L"Axis Gauge Background", nullptr,
     L"N:Black"},
    {L"GridSolidBgColour", L"solid_bg", L"Solid Background Colour", nullptr, L"S:ButtonFace"},
};

// Several rows follow TachoLabel, which follows GaugeText, then BaseText, then ThemeText.
// References may point to rows of other groups, or further down, because they are resolved after
// all rows have been made.
const ColourRow kTacho[] = {
    {L"TachoBackground", L"bg", L"Background", nullptr, L"=GaugeBackground"},
    {L"TachoArmature", L"arm", L"Armature", nullptr, L"N:Red"},
    {L"TachoArmatureGlow", L"arm_glow", L"Armature Glow", nullptr, L"N:Black"},
    {L"TachoLabel", L"label", L"Label", nullptr, L"=GaugeText"},
    {L"TachoInnerLabel", L"inner_label", L"Inner Label", nullptr, L"=TachoLabel"},
    {L"TachoTick", L"tick", L"Tick", nullptr, L"=TachoLabel"},
    {L"TachoGloss", L"gloss", L"Gloss", nullptr, L"N:LightCyan"},
    {L"TachoValueText", L"vaue_text", L"Value Text", nullptr, L"=TachoLabel"},
};

// This group and the tacho group are listed with noHelp, so their null help stays empty instead of
// being generated.
const ColourRow kAudit[] = {
    {L"AuditBg", L"bg", L"Background", nullptr, L"S:ControlLight"},
    {L"AuditEdge", L"edge", L"Edge", nullptr, L"N:DimGray"},
    {L"AuditOutput", L"output", L"Output", nullptr, L"N:MediumSeaGreen"},
    {L"AuditInput", L"input", L"Input", nullptr, L"N:GoldenYellow"},
    {L"AuditInOutHover", L"inout_hover", L"In/Out Hover", nullptr, L"N:White"},
    {L"AuditShadow", L"shadow", L"Shadow", nullptr, L"N:Black"},
    {L"AuditTitleBg", L"title_bg", L"Title Bg", nullptr, L"S:AppWorkspace"},
    {L"AuditNodeFill", L"node_fill", L"Node Fill", nullptr, L"=GaugeBackground"},
    {L"AuditModuleFill", L"module_fill", L"Module Fill", nullptr, L"S:ButtonFace"},
    {L"AuditNodeOutline", L"node_outline", L"Node Outline", nullptr, L"N:Black"},
    {L"AuditNodeText", L"node_text", L"Node Text", nullptr, L"N:White"},
    {L"AuditInOutText", L"inout_text", L"In/Out Text", nullptr, L"N:White"},
    {L"AuditInOutTextBg", L"inout_text_bg", L"In/Out Text Bg", nullptr, L"N:DimGray"},
};

// The array length is deduced from the argument, so a row added to a table is counted without a
// number to keep in step.
template <std::size_t N>
constexpr ColourRowGroup group(const wchar_t* key, const wchar_t* caption,
                               const ColourRow (&rows)[N], bool noHelp = false)
{
    return ColourRowGroup{key, caption, rows, N, noHelp};
}

// The groups in table order; the layer and palette entries are made by
// loops at the places of their groups (null rows).
const ColourRowGroup kColourGroups[] = {
    group(L"base", L"Base", kBase),
    group(L"frame", L"Frame", kFrame),
    group(L"mdi_frame", L"MDI Frame", kMdiFrame),
    group(L"map_graph", L"Map Graph", kMapGraph),
    group(L"map_target", L"Map Target", kMapTarget),
    group(L"table_graph", L"Table Graph", kTableGraph),
    group(L"graphs", L"Graphs", kGraphs),
    group(L"markers", L"Markers", kMarkers),
    ColourRowGroup{L"layers", L"Layers", nullptr, 8},
    ColourRowGroup{L"palette", L"Palette", nullptr, 30},
    group(L"gauge", L"Gauge", kGauge),
    group(L"calstate", L"Calibration State", kCalState),
    group(L"grids", L"Grids", kGrids),
    group(L"tacho_base", L"Tacho", kTacho, true),
    group(L"audit", L"Audit", kAudit, true),
};

// The order must match ThemeIndex: makeEntries publishes theme_[i] under the name at position i,
// and themeColour maps a name back to the same position.
const wchar_t* const kThemeNames[ColourSettings::kThemeColourCount] = {
    L"ThemeBackground",     L"ThemeBackgroundAlt", L"ThemeWorkspace",       L"ThemeBorder",
    L"ThemeBorderInactive", L"ThemeBorderLine",    L"ThemeBorderLineInner", L"ThemeOutline",
    L"ThemeText",           L"ThemeLine",
};
// Positions in theme_. A new value needs its name at the same place in kThemeNames and a default
// in applyThemeColours.
enum ThemeIndex
{
    kThemeBackground,
    kThemeBackgroundAlt,
    kThemeWorkspace,
    kThemeBorder,
    kThemeBorderInactive,
    kThemeBorderLine,
    kThemeBorderLineInner,
    kThemeOutline,
    kThemeText,
    kThemeLine,
};

// The text of a theme-dependent default for the theme.
String fallbackFor(const wchar_t* text, bool dark)
{
    // "N:Red|N:Tomato" gives "N:Red" for the light theme and "N:Tomato" for the dark one. A text
    // without a bar serves both.
    const wchar_t* bar = std::wcschr(text, L'|');
    if (!bar)
        return String(text);
    return dark ? String(bar + 1) : String(std::wstring(text, bar));
}

// Fixed, named and system defaults; references wait for the publishing.
void applyDirectDefault(SmartColour& colour, const String& text)
{
    // A prefix of two characters is cut off, so "S:ButtonFace" passes on "ButtonFace", while a "#"
    // text is passed whole. A "=Name" text matches none of the three and leaves the colour as it
    // is.
    if (text.StartsWith(L"S:"))
        gui::wx::setDefaultSystemColour(colour, text.Mid(2));
    else if (text.StartsWith(L"N:"))
        gui::wx::setDefaultNamedColour(colour, text.Mid(2));
    else if (text.StartsWith(L"#"))
        gui::wx::setDefaultNamedColour(colour, text);
}

// A help text in the style of the quoted ones: "Fill colour for the map
// graph.".
String generatedHelp(const wchar_t* caption, const wchar_t* groupCaption)
{
    // The group caption is put in lower case to sit inside a sentence, except for "MDI Frame",
    // whose abbreviation would suffer. The sentence is built in English and translated as a whole
    // by the caller.
    String group(groupCaption);
    if (group != L"MDI Frame")
        group.MakeLower();
    return String(caption) + L" colour for the " + group + L".";
}

IColourSource* systemEntry(int index)
{
    return ColourGroupSystem::instance().entry(index);
}

// The code editor's colours by position: a Named colour, a fixed colour or,
// as "native:<n>", the native colour at that position of the natives.
const wchar_t* const kCodeEditorLight[gui::wx::kCodeEditorPaletteSize] = {
    L"White",  L"Black", L"Black",     L"DodgerBlue", L"Green", L"DarkSlateGray",
    L"Orchid", L"Red",   L"SlateGray", L"DarkGray",   L"Teal",  L"DarkGoldenRod",
    L"Orange", L"Red",   L"DarkGray",  L"Gray",
};
// Positions have the same meaning as in the light table, so the two must be changed together.
// "native:2" is the third colour of the natives array in applyNativeColours, nativeWindow.
const wchar_t* const kCodeEditorDark[gui::wx::kCodeEditorPaletteSize] = {
    L"native:2", L"native:0", L"native:3", L"MediumAquamarine", L"#D69D85", L"#9CDCFE", L"#B5CEA8",
    L"#F14C4C",  L"Gold",     L"#6A9955",  L"#DCDCAA",          L"#BEB7FF", L"#8CDCFE", L"#F14C4C",
    L"native:0", L"Gray",
};

} // namespace

// The theme colours need their defaults before makeEntries publishes them. applyReferences looks
// up the entries that makeEntries made. applyNativeColours comes last because it replaces the
// workspace and border colours set by applyThemeColours.
ColourSettings::ColourSettings()
{
    ++quiet_;
    const bool dark = gui::wx::isDarkTheme();
    applyThemeColours(dark);
    makeEntries(dark);
    applyReferences();
    applyNativeColours(dark);
    --quiet_;
}

ColourSettings::~ColourSettings()
{
    // Watching ends before the first colour is withdrawn, while all the colours are still in
    // place.
    stopWatching();
    auto& group = ColourGroupPreferences::instance();
    // Followers first: the entries that follow theme colours go before them.
    for (auto it = published_.rbegin(); it != published_.rend(); ++it)
        group.remove(*it);
    published_.clear();
}

void ColourSettings::applyThemeColours(bool dark)
{
    using gui::wx::setDefaultSystemColour;
    setDefaultSystemColour(theme_[kThemeBackground], L"ButtonFace");
    // The alternate background and the line below are tints made from the same two system entries,
    // with amounts of 0.05 and 0.5. They are given the sources themselves rather than colour
    // values.
    gui::wx::setDefaultTint(theme_[kThemeBackgroundAlt], 0.05f, systemEntry(15), systemEntry(18));
    setDefaultSystemColour(theme_[kThemeText], L"ButtonText");
    gui::wx::setDefaultTint(theme_[kThemeLine], 0.5f, systemEntry(15), systemEntry(18));
    // In the dark theme four colours share ControlLight, while the light theme tells inactive
    // border, border line and workspace apart. The workspace and border are set once more in
    // applyNativeColours.
    if (dark) {
        setDefaultSystemColour(theme_[kThemeBorder], L"ControlLight");
        setDefaultSystemColour(theme_[kThemeBorderInactive], L"ControlLight");
        setDefaultSystemColour(theme_[kThemeBorderLine], L"ControlLight");
        setDefaultSystemColour(theme_[kThemeWorkspace], L"ControlLight");
    } else {
        setDefaultSystemColour(theme_[kThemeBorder], L"ControlLight");
        setDefaultSystemColour(theme_[kThemeBorderInactive], L"ButtonFace");
        setDefaultSystemColour(theme_[kThemeBorderLine], L"ButtonShadow");
        setDefaultSystemColour(theme_[kThemeWorkspace], L"AppWorkspace");
    }
    setDefaultSystemColour(theme_[kThemeBorderLineInner], L"ButtonFace");
    setDefaultSystemColour(theme_[kThemeOutline], L"ButtonShadow");
}

// Finds the storage for a row: a tabStrip member when the name is in the table, otherwise a new
// colour in own_. A second call with a name outside the table would make a second colour, so
// makeEntries calls it once for each row and remembers the result.
SmartColour& ColourSettings::entryColour(const wchar_t* name)
{
    struct TabEntry
    {
        const wchar_t* name;
        SmartColour txcore::TabStripColours::*member;
    };
    using T = txcore::TabStripColours;
    // Pointers to members let one lookup serve any tabStrip field. A name here must be spelled as
    // in kMdiFrame; one that differs would get a colour in own_ and leave the tab strip's field
    // without its default.
    static const TabEntry kTabEntries[] = {
        {L"FrameMdiTabsBackground", &T::background},
        {L"FrameMdiTabsOutline", &T::outline},
        {L"FrameMdiTabsText", &T::text},
        {L"FrameMdiTabsTextInactive", &T::textInactive},
        {L"FrameMdiTabsTopLine", &T::topLine},
        {L"FrameMdiTabsInactive1", &T::inactive1},
        {L"FrameMdiTabsInactive2", &T::inactive2},
        {L"FrameMdiTabsActive", &T::active},
        {L"FrameMdiTabsActiveLine1", &T::activeLine1},
        {L"FrameMdiTabsActiveLine2", &T::activeLine2},
    };
    for (const TabEntry& e : kTabEntries) {
        if (std::wcscmp(e.name, name) == 0)
            return tabStrip.*e.member;
    }
    // The address of the new colour is kept in made and passed on to addItem, so own_ must be a
    // container that does not move its elements when it grows.
    return own_.emplace_back();
}

void ColourSettings::makeEntries(bool dark)
{
    // The fixed, named and system defaults first, then the theme colours are
    // published, then the entries are made in table order.
    struct Made
    {
        // Ties a row to the colour that entryColour chose for it, so that the second pass need not
        // ask again.
        SmartColour* colour;
        const ColourRow* row;
    };
    std::vector<Made> made;
    for (const ColourRowGroup& g : kColourGroups) {
        // Groups with null rows are skipped here and add nothing to made.
        for (std::size_t i = 0; g.rows && i < g.count; ++i) {
            const ColourRow& row = g.rows[i];
            SmartColour& colour = entryColour(row.name);
            if (row.fallback)
                applyDirectDefault(colour, fallbackFor(row.fallback, dark));
            made.push_back({&colour, &row});
        }
    }
    // The theme colours go into published_ ahead of all entries; the destructor relies on this
    // when it walks the list backwards.
    for (int i = 0; i < kThemeColourCount; ++i)
        published_.push_back(gui::wx::addPreferenceColour(theme_[i], String(kThemeNames[i])));

    // Runs through made in step with the rows. Groups without rows leave it alone, just as they
    // added nothing in the first pass. The base group has 10 rows, so the first frame row finds
    // its colour at made[10].
    std::size_t next = 0;
    for (const ColourRowGroup& g : kColourGroups) {
        const String groupKey = translate(String(g.key));
        const String groupCaption = translate(String(g.caption));
        // Both groups without rows are told apart by key: this one is the layers, and any other is
        // treated as the palette below.
        if (!g.rows && String(g.key) == L"layers") {
            for (int i = 0; i < int(layerDefaults.size()); ++i) {
                const String n = String::Format(L"%d", i);
                // The number is put in after the translation, so a translated text can place it
                // where its grammar wants it. Index 3 gives the name "LayerDefault3", the key
                // "layer_default3" and, in English, the caption "Layer 3 Default".
                String caption = translate(String(L"Layer %0 Default"));
                String help = translate(String(L"Default colour for layer %0."));
                caption.Replace(L"%0", n);
                help.Replace(L"%0", n);
                addItem(layerDefaults[i], L"LayerDefault" + n, L"layer_default" + n, caption, help,
                        groupKey, groupCaption);
            }
            continue;
        }
        if (!g.rows) {
            // The length comes from the palette array. Its numbers start at 1 and have two digits,
            // so k = 0 becomes "Palette01" with the key "palette01"; the layers above count from
            // 0.
            for (int k = 0; k < int(palette.size()); ++k) {
                palette[k].setColour(gui::wx::rgbaColour(lumo::paletteEntryDefault(k, dark)));
                // Setting a colour does not by itself make it the default. This turns the theme's
                // palette colour into the one that a reset goes back to.
                palette[k].makeCurrentDefault();
                const String n = String::Format(L"%02d", k + 1);
                addItem(palette[k], L"Palette" + n, L"palette" + n, L"Palette " + n,
                        translate(String(L"Default palette colour for graphs / charts.")), groupKey,
                        groupCaption);
            }
            continue;
        }
        for (std::size_t i = 0; i < g.count; ++i, ++next) {
            const ColourRow& row = g.rows[i];
            String help;
            // A row's own text comes first, then a generated one; with noHelp the text stays empty
            // and is passed on untranslated.
            if (!g.noHelp)
                help = row.help ? String(row.help) : generatedHelp(row.caption, g.caption);
            addItem(*made[next].colour, String(row.name), String(row.key),
                    translate(String(row.caption)), help.empty() ? help : translate(help), groupKey,
                    groupCaption);
        }
    }
    // Publishing waits until the list of items is complete and covers layers and palette too.
    // applyReferences needs it done, since it asks the group for the published sources of two
    // graph colours.
    for (const ItemEntry& entry : items_)
        published_.push_back(gui::wx::addPreferenceColour(*entry.item, entry.name));
}

void ColourSettings::applyReferences()
{
    // The rows in table order; "=Name" follows the published colour.
    for (const ColourRowGroup& g : kColourGroups) {
        for (std::size_t i = 0; g.rows && i < g.count; ++i) {
            const ColourRow& row = g.rows[i];
            // Direct defaults were applied in makeEntries, and a row without a fallback keeps what
            // it has, so only the "=" rows remain.
            if (!row.fallback || row.fallback[0] != L'=')
                continue;
            SmartColour* colour = find(String(row.name));
            // The "=" is skipped with + 1. For GraphText, "=BaseText" finds another entry; for
            // BaseText, "=ThemeText" is no entry and is found among the theme base colours
            // instead.
            SmartColour* target = find(String(row.fallback + 1));
            if (!target)
                target = themeColour(String(row.fallback + 1));
            // A name that matches neither an entry nor a theme colour makes no link, and the
            // colour stays as it was, without a message.
            if (colour && target)
                gui::wx::followPreference(*colour, target);
        }
    }
    auto& group = ColourGroupPreferences::instance();
    // The tints take colour sources, so the published source that wraps each colour is looked up,
    // not the colour itself. GraphBackground and GraphAxis have been linked to their Base colours
    // by the loop above.
    IColourSource* background = group.findWrapping(find(L"GraphBackground"));
    IColourSource* axis = group.findWrapping(find(L"GraphAxis"));
    // Both grid rows must stay in kGraphs under these names, because the result of find is
    // dereferenced directly. The major grid gets twice the amount of the minor one, 0.1 against
    // 0.05.
    gui::wx::setDefaultTint(*find(L"GraphMajorGrid"), 0.1f, background, axis);
    gui::wx::setDefaultTint(*find(L"GraphMinorGrid"), 0.05f, background, axis);
}

void ColourSettings::applyNativeColours(bool dark)
{
    // The order matters in three places: the values below, the system colour indices further down
    // and the digit in "native:<n>" all count by position in this array.
    SmartColour* natives[] = {&nativeFace, &nativeText, &nativeWindow, &nativeWindowText,
                              &nativeShadow};
    if (dark) {
        // In the order of natives: face, text, window, window text, shadow.
        const wchar_t* const values[] = {L"#2D2D2D", L"#F1F1F1", L"#252526", L"#F1F1F1",
                                         L"#3F3F46"};
        for (int i = 0; i < 5; ++i)
            gui::wx::setDefaultNamedColour(*natives[i], values[i]);
        // These replace the ControlLight defaults that applyThemeColours gave the dark theme, so a
        // reset comes back to the fixed colours. Entries that follow the two theme colours, such
        // as BaseWorkspace and BaseBorder, are linked to them already.
        gui::wx::setDefaultNamedColour(theme_[kThemeWorkspace], L"#1E1E1E");
        gui::wx::setDefaultNamedColour(theme_[kThemeBorder], L"#1E1E1E");
    }
    // This comes before the loop, since it assigns the whole object and would wipe out palette
    // colours set earlier. The loop then rewrites only the palette of the current theme; the other
    // one keeps its standard colours.
    codeEditorColours = gui::wx::CodeEditorColours::standard(dark);
    const wchar_t* const* column = dark ? kCodeEditorDark : kCodeEditorLight;
    gui::wx::CodeEditorPalette& palette = dark ? codeEditorColours.dark : codeEditorColours.light;
    for (int i = 0; i < gui::wx::kCodeEditorPaletteSize; ++i) {
        SmartColour& colour = palette[i];
        const String text(column[i]);
        if (text.StartsWith(L"native:")) {
            // The digit follows the seven characters of "native:", so "native:3" gives index 3,
            // nativeWindowText. A single digit is read and must be from 0 to 4. The palette colour
            // is linked to the member rather than given a copy of its value.
            colour.setSource(natives[text.Mid(7)[0] - L'0']);
            // setSource changes only the current source; this makes the link the default as well,
            // as setDefaultNamedColour does for the other entries.
            colour.makeCurrentDefault();
        } else {
            gui::wx::setDefaultNamedColour(colour, text);
        }
    }
    // Chosen after the loop, when the palette for this theme has its final colours.
    codeEditorColours.chooseActive(dark);
    if (!dark) {
        // Copies of the system colours as they are now, not the defaults.
        const int indices[] = {15, 18, 5, 8, 16};
        for (int i = 0; i < 5; ++i)
            natives[i]->setColour(ui::systemColour(indices[i]));
        // Only the current colours of workspace and border change here. The system colour defaults
        // from applyThemeColours remain behind them, unlike in the dark theme, where the defaults
        // themselves are replaced.
        theme_[kThemeWorkspace].setColour(ui::systemColour(12));
        theme_[kThemeBorder].setColour(ui::systemColour(22));
    }
}

// Gives the address of the element in theme_, valid as long as this object lives, or null for a
// name that is not a theme base colour. The comparison is exact, including case.
SmartColour* ColourSettings::themeColour(const String& name)
{
    for (int i = 0; i < kThemeColourCount; ++i) {
        if (name == kThemeNames[i])
            return &theme_[i];
    }
    return nullptr;
}

void ColourSettings::defineProperties(PropertyModel& model)
{
    // The choice made here is the property type, SmartColourProperty, through which each colour is
    // shown and edited in the model.
    defineItemProperties<SmartColourProperty>(model);
}

// A colour whose default source is the shared invalid source has no default to return to, so it is
// made unset again. The test compares addresses, which works because that source is a single
// instance.
void ColourSettings::resetItem(SmartColour& colour)
{
    IColourSource* unset = &gui::wx::InvalidColourSource::instance();
    if (colour.defaultSource() == unset)
        colour.setSource(unset);
    else
        colour.resetToDefault();
}

// The colour reads its own stored form from the archive, so the item's name is not needed and the
// parameter stays unnamed.
void ColourSettings::readItem(SmartColour& colour, const String&, Archive& archive)
{
    colour.serialize(archive);
}

} // namespace korr
