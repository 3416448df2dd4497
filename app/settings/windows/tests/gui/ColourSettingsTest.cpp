// The colour and gradient tables: their names, defaults in both themes, how
// they follow each other and the system colours, and what they save.
#include "app/settings/windows/ColourSettings.h"
#include "app/settings/AppSettings.h"
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/EngineHistoryLogColours.h"
#include "app/settings/windows/GradientSettings.h"
#include "app/settings/windows/TabStripColours.h"
#include "app/settings/windows/ThemeMode.h"
#include "app/settings/windows/UserSettingsWindows.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/widgets/NativeTheme.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <utility>

using korr::ColourSettings;
using korr::GradientSettings;
using korr::RgbaColour;
using korr::String;
namespace ui = korr::ui;
namespace wx = korr::gui::wx;

namespace {

constexpr RgbaColour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return RgbaColour{r, g, b, 255};
}

// The platform's colours as the test gives them: entry n is (n, n, n) until
// the test changes it.
struct PlatformColours
{
    std::array<RgbaColour, ui::kSystemColourCount> colours{};
    PlatformColours()
    {
        // Each entry gets a grey equal to its index, so an expected value shows which entry it
        // came from: (22, 22, 22) is entry 22 untouched.
        for (int i = 0; i < ui::kSystemColourCount; ++i)
            colours[i] = rgb(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
    }
};

// A theme (dark unless told otherwise) with the test's platform colours;
// the user settings get their tables as start-up hands them in.
class ColourTables : public ::testing::Test
{
protected:
    // The order matters: useTheme comes last because the theme reads light while no graphics state
    // is attached, and the dark overrides would then not be applied. The tables hook goes in
    // before a test can create a UserSettings.
    void SetUp() override
    {
        userSettingsWindows_.emplace();
        platform_ = std::make_shared<PlatformColours>();
        auto platform = platform_;
        systemColours_.emplace(
            [platform](int entry) { return platform->colours.at(std::size_t(entry)); });
        attachedGraphics_.emplace(&graphics_);
        useTheme(true);
    }
    // Overrides and hooks go before the notification: the colour group is a shared instance that
    // outlives the test, and whatever still follows it should then read the real platform colours
    // instead of the test's.
    void TearDown() override
    {
        ui::clearSystemColourOverrides();
        systemColours_.reset();
        attachedGraphics_.reset();
        wx::ColourGroupSystem::instance().notifyChanged();
        userSettingsWindows_.reset();
    }
    // Clearing comes first so that a switch from dark to light leaves no override behind; the mode
    // is set before applyDarkSystemColours, which sets overrides in the dark mode only. A
    // ColourSettings built before the switch keeps the theme colours it copied, so tests build
    // theirs after it.
    void useTheme(bool dark)
    {
        ui::clearSystemColourOverrides();
        graphics_.themeMode = dark ? 1 : 0;
        korr::gui::wx::applyDarkSystemColours();
        wx::ColourGroupSystem::instance().notifyChanged();
    }
    // In the dark theme an overridden entry hides this value: entry 15 stays (0x2D, 0x2D, 0x30)
    // whatever is written here. An index outside the array throws.
    void changePlatformColour(int entry, RgbaColour colour)
    {
        platform_->colours.at(std::size_t(entry)) = colour;
        wx::ColourGroupSystem::instance().notifyChanged();
    }

    std::shared_ptr<PlatformColours> platform_;
    wx::AppGraphics graphics_;
    std::optional<wx::AppGraphicsHook::Scope> attachedGraphics_;
    std::optional<korr::UserSettingsWindows> userSettingsWindows_;
    std::optional<ui::SystemColourHook::Scope> systemColours_;
};

template <class Table>
String save(Table& table, const wchar_t* element)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The root element ends with this block; the text must not be taken while it is still
        // open.
        korr::ArchiveElement root(element, archive);
        table.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    // Without the declaration and the indentation.
    const int end = text.Find(L"?>");
    // With a declaration of 21 characters the mark is found at 19, and Mid(21) starts at what
    // follows it. Text without a declaration is left whole.
    if (text.StartsWith(L"<?xml") && end != wxNOT_FOUND)
        text = text.Mid(std::size_t(end) + 2);
    text.Replace(L"\t", L"");
    text.Replace(L"\n", L"");
    text.Replace(L"\r", L"");
    return text;
}

// The root name must be the document's own, else the assertion fails. ASSERT_TRUE needs a function
// returning void and leaves only this function, so the calling test carries on. An exception from
// serialize passes through to the caller, which the circular reference tests rely on.
template <class Table>
void load(Table& table, const wchar_t* element, const String& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    korr::ArchiveElement root(element, archive);
    ASSERT_TRUE(root);
    table.serialize(archive);
}

String saveColours(ColourSettings& colours)
{
    return save(colours, L"colours");
}

void loadColours(ColourSettings& colours, const String& xml)
{
    load(colours, L"colours", xml);
}

// EXPECT does not stop the test, so a missing name is reported here and a default-made colour is
// answered instead of following a null pointer.
RgbaColour colourOf(const ColourSettings& colours, const wchar_t* name)
{
    const wx::SmartColour* colour = colours.find(String(name));
    EXPECT_NE(colour, nullptr) << String(name).ToStdString();
    return colour ? colour->colour() : RgbaColour{};
}

// Answers the reference text, not the resolved colour: an entry that follows another gives that
// entry's name. A missing entry gives a question mark, which makes the comparison fail instead of
// crashing.
String textOf(const ColourSettings& colours, const wchar_t* name)
{
    const wx::SmartColour* colour = colours.find(String(name));
    return colour ? colour->qualifiedName() : String(L"?");
}

} // namespace

TEST_F(ColourTables, TheColourTableHoldsItsEntriesVerbatimInTableOrder)
{
    ColourSettings colours;
    const auto& items = colours.items();
    ASSERT_EQ(int(items.size()), ColourSettings::kEntryCount);

    std::set<String> names;
    std::set<std::pair<String, String>> keys;
    std::vector<String> groups;
    for (const auto& entry : items) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name.ToStdString();
        EXPECT_TRUE(keys.insert({entry.groupKey, entry.key}).second) << entry.name.ToStdString();
        // A group is added only when it differs from the one before. Entries of one group split by
        // another, say frame, graphs, frame, would give three items and fail the comparison with
        // the expected list.
        if (groups.empty() || groups.back() != entry.groupKey)
            groups.push_back(entry.groupKey);
    }
    const std::vector<String> expectedGroups = {
        L"base",        L"frame",    L"mdi_frame", L"map_graph",  L"map_target",
        L"table_graph", L"graphs",   L"markers",   L"layers",     L"palette",
        L"gauge",       L"calstate", L"grids",     L"tacho_base", L"audit"};
    EXPECT_EQ(groups, expectedGroups);
    EXPECT_EQ(items.front().name, L"BaseWorkspace");
    EXPECT_EQ(items.back().name, L"AuditInOutTextBg");

    struct Case
    {
        const wchar_t* name;
        const wchar_t* key;
        const wchar_t* caption;
        // Null asks only that there is some help text; an empty string asks that there is none.
        const wchar_t* help;
        const wchar_t* groupCaption;
    };
    const Case cases[] = {
        {L"BaseWorkspace", L"base_workspace", L"Workspace",
         L"Base workspace colour, inherited by other colours", L"Base"},
        {L"FrameMdiTabsInactive1", L"tab_inactive1", L"Tab Inactive 1", nullptr, L"MDI Frame"},
        {L"TachoValueText", L"vaue_text", L"Value Text", L"", L"Tacho"},
        {L"AuditBg", L"bg", L"Background", L"", L"Audit"},
        {L"LayerDefault0", L"layer_default0", L"Layer 0 Default", L"Default colour for layer 0.",
         L"Layers"},
        {L"LayerDefault7", L"layer_default7", L"Layer 7 Default", L"Default colour for layer 7.",
         L"Layers"},
        {L"Palette01", L"palette01", L"Palette 01", L"Default palette colour for graphs / charts.",
         L"Palette"},
        {L"Palette30", L"palette30", L"Palette 30", nullptr, L"Palette"},
        {L"StateUndone", L"undone", L"Undone",
         L"Colour for undone items. Not set by TXv4, but this may be present in calibrations that "
         L"were edited with TXv3. Colour to display for items in the calibration that have been "
         L"undone.",
         L"Calibration State"},
        {L"StateTextUndone", L"text_undone", L"Text Undone",
         L"[ColourStateText mode] Colour for undone items. Not set by TXv4, but this may be "
         L"present in calibrations that were edited with TXv3. Colour to display for items in the "
         L"calibration that have been undone.",
         L"Calibration State"},
        {L"GraphNonPrimaryHighlight", L"non_pri_hlight", L"Non Primary Highlight", nullptr,
         L"Graphs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).ToStdString());
        const auto* entry = colours.findItem(String(c.name));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, c.key);
        EXPECT_EQ(entry->caption, c.caption);
        if (c.help)
            EXPECT_EQ(entry->help, c.help);
        else
            EXPECT_FALSE(entry->help.empty());
        EXPECT_EQ(entry->groupCaption, c.groupCaption);
    }
    // Every entry and theme base colour is reachable by its published name.
    for (const auto& entry : items) {
        // Parsing succeeds for unset entries too, such as the layer defaults: the name exists even
        // when no colour stands behind it. That is why a caller that wants a colour has to ask
        // isSet as well.
        wx::SmartColour follower;
        ASSERT_TRUE(follower.parse(L"Preferences/" + entry.name)) << entry.name.ToStdString();
        EXPECT_EQ(follower.colour(), entry.item->colour()) << entry.name.ToStdString();
    }
    for (const wchar_t* name : {L"ThemeBackground", L"ThemeWorkspace", L"ThemeLine"}) {
        wx::SmartColour follower;
        EXPECT_TRUE(follower.parse(String(L"Preferences/") + name));
        EXPECT_EQ(follower.colour(), colours.themeColour(String(name))->colour());
    }
}

TEST_F(ColourTables, DefaultsFollowTheThemeAndEachOther)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* light;
        const wchar_t* dark;
    };
    const Case cases[] = {
        {L"BaseBackground", L"Preferences/ThemeBackground", L"Preferences/ThemeBackground"},
        {L"GraphBackground", L"Preferences/BaseBackground", L"Preferences/BaseBackground"},
        {L"TachoBackground", L"Preferences/GaugeBackground", L"Preferences/GaugeBackground"},
        {L"TachoValueText", L"Preferences/TachoLabel", L"Preferences/TachoLabel"},
        {L"FrameCaptionBackground", L"Named/GoldenYellow", L"Named/GoldenYellow"},
        {L"FrameMdiTabsTextInactive", L"System/ButtonText", L"System/ButtonText"},
        {L"FrameMdiTabsActive", L"System/Highlight", L"System/Highlight"},
        {L"MapGraphText", L"#E6E6E6", L"#E6E6E6"},
        {L"GraphSelection", L"#0053A6", L"#0053A6"},
        {L"MapGraphTextX", L"Named/Red", L"Named/Tomato"},
        {L"MapGraphTextY", L"Named/Blue", L"Named/DodgerBlue"},
        {L"MapGraphTextZ", L"Named/Green", L"Named/SpringGreen"},
        {L"GraphMajorGrid", L"tint(Preferences/GraphBackground, Preferences/GraphAxis, 0.10)",
         L"tint(Preferences/GraphBackground, Preferences/GraphAxis, 0.10)"},
        {L"AuditTitleBg", L"System/AppWorkspace", L"System/AppWorkspace"},
    };
    for (bool dark : {false, true}) {
        // The theme is set before the table is built, because some defaults depend on it:
        // MapGraphTextX is Tomato in the dark theme and Red in the light one.
        useTheme(dark);
        ColourSettings colours;
        for (const Case& c : cases) {
            SCOPED_TRACE(String(c.name).ToStdString() + (dark ? " dark" : " light"));
            EXPECT_EQ(textOf(colours, c.name), dark ? c.dark : c.light);
            EXPECT_TRUE(colours.find(String(c.name))->isDefault());
        }
        // The layer defaults start unset.
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(colours.layerDefaults[std::size_t(i)].isSet());
        EXPECT_TRUE(colours.palette[0].isDefault());
    }
}

TEST_F(ColourTables, TheDarkThemeGivesItsBaseAndNativeColours)
{
    ColourSettings colours;
    EXPECT_EQ(colours.themeColour(L"ThemeWorkspace")->colour(), rgb(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(colours.themeColour(L"ThemeBorder")->colour(), rgb(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(colours.themeColour(L"ThemeBackground")->colour(), rgb(0x2D, 0x2D, 0x30));
    EXPECT_EQ(colourOf(colours, L"BaseBackground"), rgb(0x2D, 0x2D, 0x30));
    // Blue is 0x2D here but 0x30 in ThemeBackground: the native face has a dark value of its own
    // and does not take the dark button face.
    EXPECT_EQ(colours.nativeFace.colour(), rgb(0x2D, 0x2D, 0x2D));
    EXPECT_EQ(colours.nativeWindow.colour(), rgb(0x25, 0x25, 0x26));
    EXPECT_EQ(colours.nativeShadow.colour(), rgb(0x3F, 0x3F, 0x46));
    // The code editor's dark background follows the native window colour.
    EXPECT_EQ(colours.codeEditorColours.active[0].colour(), rgb(0x25, 0x25, 0x26));
    EXPECT_EQ(colours.codeEditorColours.active[7].colour(), rgb(0xF1, 0x4C, 0x4C));
}

TEST_F(ColourTables, InTheLightThemeSystemChangesReachFollowersNotTheCopies)
{
    // The dark theme overrides entries 12, 15 and 22, which would hide the platform changes made
    // below.
    useTheme(false);
    ColourSettings colours;
    const RgbaColour workspace = colours.themeColour(L"ThemeWorkspace")->colour();
    const RgbaColour border = colours.themeColour(L"ThemeBorder")->colour();
    const RgbaColour face = colours.nativeFace.colour();
    EXPECT_EQ(workspace, rgb(12, 12, 12));
    EXPECT_EQ(border, rgb(22, 22, 22));
    EXPECT_EQ(face, rgb(15, 15, 15));

    // Blue carries the entry number, so (200, 100, 15) below shows that the colour came from entry
    // 15.
    for (int entry : {12, 15, 22})
        changePlatformColour(entry, rgb(200, 100, std::uint8_t(entry)));

    EXPECT_EQ(colourOf(colours, L"BaseBackground"), rgb(200, 100, 15));
    EXPECT_EQ(colourOf(colours, L"TachoBackground"), rgb(200, 100, 15));
    EXPECT_EQ(colourOf(colours, L"AuditTitleBg"), rgb(200, 100, 12));
    EXPECT_EQ(colours.themeColour(L"ThemeWorkspace")->colour(), workspace);
    EXPECT_EQ(colours.themeColour(L"ThemeBorder")->colour(), border);
    // BaseWorkspace keeps (12, 12, 12), the copy taken when the table was made, while
    // AuditTitleBg, which names the system entry itself, has moved to (200, 100, 12).
    EXPECT_EQ(colourOf(colours, L"BaseWorkspace"), workspace);
    EXPECT_EQ(colours.nativeFace.colour(), face);
}

TEST_F(ColourTables, SavesHoldOnlyTheUsersChanges)
{
    ColourSettings colours;
    EXPECT_EQ(saveColours(colours), L"<colours/>");

    // The three entries below get their colour from this one, directly or in a chain:
    // TachoBackground follows GaugeBackground, which follows on from here. They change without
    // being set and so stay out of the saved text.
    colours.find(L"BaseBackground")->setColour(rgb(0xFF, 0, 0));
    for (const wchar_t* name : {L"GraphBackground", L"GaugeBackground", L"TachoBackground"})
        EXPECT_EQ(colourOf(colours, name), rgb(0xFF, 0, 0)) << String(name).ToStdString();

    // The grid tints follow the axis and stay defaults.
    colours.find(L"GraphAxis")->setColour(rgb(0, 0, 200));
    // Per channel a + (b - a) * f, truncated: 255 - 25.5 gives 229.
    EXPECT_EQ(colourOf(colours, L"GraphMajorGrid"), rgb(0xE5, 0, 20));
    // The numbers fit a factor of 0.05: red is 255 - 12.75 = 242.25, cut to 242 (0xF2), and blue
    // is 200 * 0.05 = 10.
    EXPECT_EQ(colourOf(colours, L"GraphMinorGrid"), rgb(0xF2, 0, 10));
    // An entry counts as default by its reference, not by its colour: the tint still names the
    // same two entries although its result has changed.
    EXPECT_TRUE(colours.find(L"GraphMajorGrid")->isDefault());

    colours.find(L"LayerDefault3")->setColour(rgb(1, 2, 3));
    // Elements come in table order: base, graphs, layers. Entries that merely follow, such as
    // GraphBackground and the grid tints, are missing.
    EXPECT_EQ(saveColours(colours), L"<colours><BaseBackground value=\"#FF0000\"/>"
                                    L"<GraphAxis value=\"#0000C8\"/>"
                                    L"<LayerDefault3 value=\"#010203\"/></colours>");

    colours.resetToDefaults();
    EXPECT_FALSE(colours.layerDefaults[3].isSet());
    EXPECT_EQ(colourOf(colours, L"GraphBackground"), rgb(0x2D, 0x2D, 0x30));
}

TEST_F(ColourTables, ReadingResetsFirstAndIgnoresUnknownElements)
{
    ColourSettings colours;
    // This change is not in the document read next; it must be gone afterwards, which shows that
    // reading starts from the defaults instead of laying values over the current ones.
    colours.find(L"GaugeLine")->setColour(rgb(9, 9, 9));
    loadColours(colours, L"<colours><NoSuchColour value=\"#123456\"/>"
                         L"<BaseText value=\"Named/Red\"/>"
                         L"<LayerDefault0 value=\"#ABCDEF\"/>"
                         L"<GaugeAxis value=\"Preferences/NoSuchEntry\"/></colours>");
    EXPECT_TRUE(colours.find(L"GaugeLine")->isDefault());
    EXPECT_EQ(textOf(colours, L"BaseText"), L"Named/Red");
    EXPECT_EQ(colourOf(colours, L"GaugeText"), rgb(0xFF, 0, 0));
    EXPECT_EQ(colourOf(colours, L"LayerDefault0"), rgb(0xAB, 0xCD, 0xEF));
    // A text that does not resolve leaves the entry unset, no longer a default.
    EXPECT_FALSE(colours.find(L"GaugeAxis")->isSet());
    EXPECT_FALSE(colours.find(L"GaugeAxis")->isDefault());

    // What was read comes back out, and an empty element resets everything.
    ColourSettings::SmartColour* text = colours.find(L"BaseText");
    const String saved = saveColours(colours);
    // The pointer taken above is used again after this read, which relies on entries being reset
    // in place and not rebuilt.
    loadColours(colours, L"<colours/>");
    EXPECT_TRUE(text->isDefault());
    loadColours(colours, saved);
    EXPECT_EQ(saveColours(colours), saved);
}

TEST_F(ColourTables, ACircularReferenceKeepsItsDefaultAndTheRestIsRead)
{
    ColourSettings colours;
    // GraphText follows BaseText by default: BaseText may not follow it.
    try {
        // The error comes out only after the whole element has been read: GaugeLine stands behind
        // the looping entry and still gets its value.
        loadColours(colours, L"<colours><BaseText value=\"Preferences/GraphText\"/>"
                             L"<GaugeLine value=\"#123456\"/></colours>");
        ADD_FAILURE() << "no error";
    } catch (const wx::CircularReferenceError& e) {
        EXPECT_EQ(String(e.what()), L"SmartColour: Circular reference detected.");
    }
    EXPECT_TRUE(colours.find(L"BaseText")->isDefault());
    EXPECT_EQ(colourOf(colours, L"GaugeLine"), rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(saveColours(colours), L"<colours><GaugeLine value=\"#123456\"/></colours>");
}

TEST_F(ColourTables, ChangesAreAnnouncedOnceAndNotWhileBuilding)
{
    int told = 0;
    // Declared after the counter it refers to and before the tables, so the tables go first, then
    // the hook, then the counter.
    const korr::UserSettings::SettingsChangedNotifierHook::Scope notifier([&told] { ++told; });
    {
        ColourSettings colours;
        GradientSettings gradients;
        EXPECT_EQ(told, 0);
        colours.find(L"BaseLine")->setColour(rgb(1, 1, 1));
        // At least one: the test leaves open how often the edit of a single entry is announced,
        // while the reset of the whole table below must be announced exactly once, not once per
        // entry.
        EXPECT_GE(told, 1);
        told = 0;
        colours.resetToDefaults();
        EXPECT_EQ(told, 1);
        told = 0;
        gradients.find(L"GaugeFill")->parse(L"Predefined/ButtonFace");
        EXPECT_GE(told, 1);
    }
}

TEST_F(ColourTables, PropertiesAreMadePerEntryUnderTheirGroups)
{
    ColourSettings colours;
    GradientSettings gradients;
    korr::PropertyModel model;
    colours.defineProperties(model);
    gradients.defineProperties(model);
    // One category per group caption: 15 colour groups; the gradients add
    // "Map Grid" and "Table Grid".
    EXPECT_EQ(model.rowCount(), 17);
}

TEST_F(ColourTables, TheTabStripSetFollowsTheSystemOrTheTable)
{
    ColourSettings colours;
    EXPECT_EQ(colours.tabStrip.textInactive.qualifiedName(), L"System/ButtonText");
    // The table gives its entries defaults of its own: topLine is the button face here, while a
    // Plain set starts it from the window colour.
    EXPECT_EQ(colours.tabStrip.topLine.qualifiedName(), L"System/ButtonFace");
    EXPECT_EQ(colours.tabStrip.background.qualifiedName(), L"Preferences/BaseBackground");

    const txcore::TabStripColours plain(txcore::TabStripColours::Kind::Plain);
    // The themed set finds its names in the table made above; a name that did not resolve would
    // leave the system default in place.
    const txcore::TabStripColours themed(txcore::TabStripColours::Kind::Themed);
    EXPECT_EQ(plain.background.qualifiedName(), L"System/ButtonFace");
    EXPECT_EQ(themed.background.qualifiedName(), L"Preferences/FrameMdiTabsBackground");
    EXPECT_EQ(themed.textInactive.qualifiedName(), L"Preferences/FrameMdiTabsTextInactive");

    // The themed set follows the entry after construction too, whereas the plain set stays with
    // the system: (0x2D, 0x2D, 0x30) is the dark button face.
    colours.find(L"FrameMdiTabsActive")->setColour(rgb(7, 8, 9));
    EXPECT_EQ(themed.active.colour(), rgb(7, 8, 9));
    EXPECT_EQ(plain.active.colour(), rgb(0x2D, 0x2D, 0x30));
}

TEST_F(ColourTables, TheEngineHistoryLogKeepsItsColoursInEitherTheme)
{
    for (bool dark : {false, true}) {
        // The system colours really change between the rounds, so equal results show fixed
        // colours: the background stays white although the dark window colour is (0x25, 0x25,
        // 0x26).
        useTheme(dark);
        const txcore::EngineHistoryLogColours c = txcore::engineHistoryLogColours();
        EXPECT_EQ(c.windowBackground, wxColour(255, 255, 255));
        EXPECT_EQ(c.windowText, wxColour(0, 0, 0));
        EXPECT_EQ(c.pagesBackground, wxColour(255, 255, 255));
        EXPECT_EQ(c.barPen().GetColour(), wxColour(30, 144, 255));
        EXPECT_EQ(c.barPen().GetWidth(), 1);
        EXPECT_EQ(c.barPen().GetStyle(), wxPENSTYLE_SOLID);
        EXPECT_EQ(c.barBrush().GetColour(), wxColour(109, 184, 255));
        EXPECT_EQ(c.barBrush().GetStyle(), wxBRUSHSTYLE_SOLID);
    }
}

// ---------------------------------------------------------------------------
// Gradients
// ---------------------------------------------------------------------------

TEST_F(ColourTables, GradientDefaultsAreTheSameInBothThemes)
{
    std::vector<String> texts[2];
    for (bool dark : {false, true}) {
        useTheme(dark);
        ColourSettings colours;
        GradientSettings gradients;
        ASSERT_EQ(int(gradients.items().size()), GradientSettings::kEntryCount);
        for (const auto& entry : gradients.items()) {
            entry.item->resetToDefault();
            String text = entry.item->qualifiedName();
            // A gradient without a name to refer to is represented by its saved form; otherwise
            // two different ones would compare equal as empty texts.
            if (text.empty())
                text = save(*entry.item, L"g");
            texts[dark ? 1 : 0].push_back(entry.name + L"=" + text);
        }
        EXPECT_EQ(gradients.findItem(L"TachoFace")->help, L"");
        EXPECT_EQ(gradients.findItem(L"GaugeFill")->help,
                  L"Fill gradient for gauges such as the Bar Gauge.");
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0].at(4), L"TableGrid=Preferences/MapGrid");
    EXPECT_EQ(texts[0].at(0), L"MapGraph=Predefined/LightHueShift");
}

TEST_F(ColourTables, TheGridsFollowTheMapGraphGradient)
{
    ColourSettings colours;
    GradientSettings gradients;
    EXPECT_EQ(gradients.find(L"TableGrid")->gradient(), gradients.find(L"MapGraph")->gradient());
    EXPECT_EQ(save(gradients, L"gradients"), L"<gradients/>");

    const wx::Gradient own(wx::GradientNode(wx::SmartColour(rgb(1, 2, 3))),
                           wx::GradientNode(wx::SmartColour(rgb(4, 5, 6))));
    // Only the head of the chain is set; the three names below must pick it up through their
    // default references.
    gradients.find(L"MapGraph")->setGradient(own);
    for (const wchar_t* name : {L"MapGrid", L"TableGraph", L"TableGrid"})
        EXPECT_EQ(gradients.find(String(name))->gradient(), own) << String(name).ToStdString();

    const String saved = save(gradients, L"gradients");
    EXPECT_TRUE(saved.StartsWith(L"<gradients><MapGraph>")) << saved.ToStdString();
    EXPECT_EQ(saved.Find(L"MapGrid"), wxNOT_FOUND);

    load(gradients, L"gradients", L"<gradients/>");
    EXPECT_TRUE(gradients.find(L"MapGraph")->isDefault());
    load(gradients, L"gradients", saved);
    EXPECT_EQ(gradients.find(L"TableGrid")->gradient(), own);
}

TEST_F(ColourTables, ABadGradientIsRefusedAndTheRestIsRead)
{
    ColourSettings colours;
    GradientSettings gradients;
    try {
        // MapGraph closes a loop, because TableGrid follows it through MapGrid by default.
        // TachoBezel has a stop at a position that is no number, GaugeFill is good, and TachoFace
        // names a gradient that does not exist.
        load(gradients, L"gradients",
             L"<gradients><MapGraph value=\"Preferences/TableGrid\"/>"
             L"<TachoBezel><node x=\"left\" colour=\"#FF0000\"/>"
             L"<node x=\"1\" colour=\"#00FF00\"/></TachoBezel>"
             L"<GaugeFill value=\"Predefined/ButtonFace\"/>"
             L"<TachoFace value=\"Predefined/NoSuchGradient\"/></gradients>");
        ADD_FAILURE() << "no error";
    } catch (const wx::CircularReferenceError& e) {
        EXPECT_EQ(String(e.what()), L"SmartGradient: Circular reference detected.");
    }
    EXPECT_TRUE(gradients.find(L"MapGraph")->isDefault());
    // A stop whose position is no number: the entry keeps its default.
    EXPECT_TRUE(gradients.find(L"TachoBezel")->isDefault());
    EXPECT_EQ(gradients.find(L"GaugeFill")->qualifiedName(), L"Predefined/ButtonFace");
    // An unknown name ends differently from a loop or a bad stop: the entry is left unset instead
    // of at its default.
    EXPECT_FALSE(gradients.find(L"TachoFace")->isSet());
}

// ---------------------------------------------------------------------------
// In the user settings
// ---------------------------------------------------------------------------

TEST_F(ColourTables, TheUserSettingsCarryBothTables)
{
    korr::UserSettings settings;
    const String fresh = settings.toXml();
    EXPECT_NE(fresh.Find(L"<colours/>"), wxNOT_FOUND) << fresh.ToStdString();
    EXPECT_NE(fresh.Find(L"<gradients/>"), wxNOT_FOUND);
    EXPECT_LT(fresh.Find(L"<colours/>"), fresh.Find(L"<gradients/>"));
    EXPECT_LT(fresh.Find(L"</options>"), fresh.Find(L"<colours/>"));

    // A loop in the colours neither loses the gradients nor what follows.
    const String document = L"<user_settings><colours><BaseText value=\"Preferences/GraphText\"/>"
                            L"<GaugeLine value=\"#123456\"/></colours>"
                            L"<gradients><GaugeFill value=\"Predefined/ButtonFace\"/></gradients>"
                            L"<script include=\"A;B\"/></user_settings>";
    EXPECT_THROW(settings.fromXml(document), wx::CircularReferenceError);
    // colourSettings finds the real table because the fixture installed the factory before this
    // object was made; with no such tables in the store it would throw.
    EXPECT_EQ(korr::colourSettings(settings).find(L"GaugeLine")->colour(), rgb(0x12, 0x34, 0x56));
    EXPECT_TRUE(korr::colourSettings(settings).find(L"BaseText")->isDefault());
    EXPECT_EQ(korr::gradientSettings(settings).find(L"GaugeFill")->qualifiedName(),
              L"Predefined/ButtonFace");
    EXPECT_EQ(settings.scriptIncludes(), (std::vector<String>{L"A", L"B"}));

    // A document without the tables keeps them as they are.
    settings.fromXml(L"<user_settings/>");
    // An absent element and an empty one differ: an empty colours element resets the table, an
    // absent one leaves GaugeLine from the earlier document.
    EXPECT_EQ(korr::colourSettings(settings).find(L"GaugeLine")->colour(), rgb(0x12, 0x34, 0x56));
}

// A scheme file carries both real tables; the one saved at the defaults
// takes every change back, and one without gradients keeps them.
TEST_F(ColourTables, ColourSchemesCarryBothTables)
{
    korr::testing::TempDir dir;
    korr::UserSettings settings;
    ColourSettings& colours = korr::colourSettings(settings);
    GradientSettings& gradients = korr::gradientSettings(settings);
    const String defaults((dir.path() / "defaults.qcm").wstring());
    const String mine((dir.path() / "mine.qcm").wstring());
    settings.saveColourScheme(defaults);

    colours.find(L"GaugeLine")->setColour(rgb(0x12, 0x34, 0x56));
    // BaseText stands before GaugeLine in the table, so its reference is read back before the
    // colour it names. The check after loading shows that the follower still ends at (0x12, 0x34,
    // 0x56).
    colours.find(L"BaseText")->parse(L"Preferences/GaugeLine");
    gradients.find(L"GaugeFill")->parse(L"Predefined/ButtonFace");
    settings.saveColourScheme(mine);

    settings.loadColourScheme(defaults);
    for (const auto& entry : colours.items())
        EXPECT_TRUE(entry.item->isDefault()) << entry.name.ToStdString();
    for (const auto& entry : gradients.items())
        EXPECT_TRUE(entry.item->isDefault()) << entry.name.ToStdString();

    settings.loadColourScheme(mine);
    EXPECT_EQ(colours.find(L"BaseText")->colour(), rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(gradients.find(L"GaugeFill")->qualifiedName(), L"Predefined/ButtonFace");

    // Without "gradients" only the colours change.
    const auto coloursOnly = dir.path() / "colours-only.qcm";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(coloursOnly) << "<user_colours><colours><GaugeText value=\"#010203\"/>"
                                  "</colours></user_colours>";
    settings.loadColourScheme(String(coloursOnly.wstring()));
    // GaugeLine came from the scheme loaded before and is not in this one: the colours are reset
    // before they are read, while the gradients, whose element is absent, are left alone.
    EXPECT_TRUE(colours.find(L"GaugeLine")->isDefault());
    EXPECT_EQ(colours.find(L"GaugeText")->colour(), rgb(1, 2, 3));
    EXPECT_EQ(gradients.find(L"GaugeFill")->qualifiedName(), L"Predefined/ButtonFace");
}

TEST_F(ColourTables, TheThemeCommandStoresTheOtherThemeAndDropsTheChanges)
{
    korr::testing::TempDir dir;
    // The theme file is written under this folder, so the test does not change the user's own
    // theme. The temporary folder is declared first and so outlives the override.
    const korr::RoamingDataOverrideScope roaming(String((dir.path() / "roaming").wstring()));
    const auto file = dir.path() / "user_settings.xml";
    const String path(file.wstring());
    {
        korr::UserSettings settings(path);
        korr::colourSettings(settings).find(L"BaseText")->setColour(rgb(1, 2, 3));
        korr::gradientSettings(settings).find(L"GaugeFill")->parse(L"Predefined/ButtonFace");
        korr::changeThemeForNextStart(settings);
        EXPECT_TRUE(korr::colourSettings(settings).find(L"BaseText")->isDefault());
        EXPECT_TRUE(korr::gradientSettings(settings).find(L"GaugeFill")->isDefault());
    }
    // The fixture runs dark, so the other theme is light. A new ThemeSettings reads what was
    // stored, while isDarkTheme below answers for the running program.
    EXPECT_FALSE(korr::ThemeSettings().dark());
    // This run keeps its theme.
    EXPECT_TRUE(wx::isDarkTheme());
    const std::string saved = korr::testing::readFile(file);
    // Empty elements in the file show that the save came after the reset; the other way round the
    // changed BaseText and GaugeFill would be in it.
    EXPECT_NE(saved.find("<colours/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<gradients/>"), std::string::npos);
}
