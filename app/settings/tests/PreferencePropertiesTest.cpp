// The General and Folders pages' properties: their order and texts, where
// each writes, which writes tell the windows, what counts as modified, and the
// limits of the values held elsewhere.
#include "app/settings/ColourMode.h"
#include "app/settings/UserSettings.h"

#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/files/Files.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace fs = std::filesystem;
using korr::Property;
using korr::PropertyModel;
using korr::String;
using korr::UserSettings;
using korr::Variant;

namespace {

// The pointers are borrowed from the nodes of the model, so the model must outlive the returned
// list. Just the direct children of the root are visited, in their stored order, which is what
// lets the tests compare positions; properties nested below another node would not be listed.
std::vector<Property*> rows(const PropertyModel& model)
{
    std::vector<Property*> listed;
    for (const auto& node : model.root()->children)
        listed.push_back(node->property.get());
    return listed;
}

// The store's broadcasts counted; the folders the store makes go below a
// fresh folder.
class PreferencesTest : public ::testing::Test
{
protected:
    // Just the General page is filled here. A test that needs folder rows calls
    // defineFolderProperties(folders) itself, and until then row("base_cal") finds nothing and
    // throws.
    PreferencesTest() { settings.defineGeneralProperties(general); }

    // The general rows are searched before the folder rows, so a key present in both would give
    // the general one. An unknown key throws instead of returning null, which fails the calling
    // test with the missing key in the message.
    Property& row(const char* key)
    {
        for (Property* p : rows(general))
            if (p->id() == String(key))
                return *p;
        for (Property* p : rows(folders))
            if (p->id() == String(key))
                return *p;
        throw std::runtime_error(std::string("no row ") + key);
    }

    // The order of these members matters. The two override scopes build their paths from dir, and
    // both must be in force before settings is constructed. Destruction runs the other way, so the
    // models and the store go first, then the scopes, and the temporary folder last.
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming{String((dir / "roaming").wstring())};
    const korr::DocumentsOverrideScope documents{String((dir / "documents").wstring())};
    int broadcasts = 0;
    // The hook is not tied to one store: a write to a second UserSettings made inside a test
    // raises the same counter. Tests that make several writes therefore compare the counter before
    // and after, while those checking the total rely on it starting at 0 for each test.
    const UserSettings::SettingsChangedNotifierHook::Scope notifier{[this] { ++broadcasts; }};
    UserSettings settings;
    PropertyModel general;
    PropertyModel folders;
};

} // namespace

// The table is the contract for the page: key, caption and help text must match character for
// character, and so must the position. A property added to the page needs its entry here at the
// same place.
TEST_F(PreferencesTest, TheGeneralPageListsItsPropertiesInOrderWithTheirTexts)
{
    struct Row
    {
        const char* key;
        const char* caption;
        const char* help;
    };
    const Row expected[] = {
        {"balloon_tips_enabled", "Balloon Tips Enabled",
         "Enables the display of balloon hints within the user interface."},
        {"safety_warning", "Safety Warning", "Display Safety warning when connecting to ECU."},
        {"auto_text_contrast", "Auto Text Contrast",
         "Automatically select the highest contrast text colour based upon the background colour "
         "in grid views."},
        {"loading_overlay_enabled", "Loading Overlay", "Display loading overlay when loading tabs"},
        {"ui_update_rate", "User Interface Update Rate (FPS)",
         "Rate at which the user interface responds to updates from channel reads etc.  In Frames "
         "Per Second (FPS)"},
        {"autohide_anim_frames", "Docking Autohide Animation Frames",
         "Number of frames used in autohide animation. To disable animation, set this to 0."},
        {"font_min_pt_size", "Minimum Font Size", "Minimum font size for UI."},
        {"grid_trails", "Grid Trails", "Default setting for display trails on grids when online."},
        {"grid_colour_mode", "Grid Colour Mode",
         "Global colour mode setting for grids (gradient/state display)"},
        {"display_modified_bold", "Bold Modified Sites",
         "Displays modified options, and table/map sites with bold text"},
        {"grid_selection_opacity", "Grid Selection Opacity",
         "Change the opacity/transparency of grid selections.  Number between 0.1 and 1.0"},
        {"auto_size_grids", "Auto Font Size on Grids",
         "Global setting for auto font size for map grids and table grids."},
        {"auto_stretch_grid_axes", "Stretch Grid Axes",
         "Global setting for auto axis sretch for map grids and table grids."},
        {"link_selection", "Link Selections",
         "Link the selection between different views of the same object (e.g. map grid and map "
         "graph display the same selection)."},
        {"range_mode", "Range Mode", "Default range mode for views such as table graphs."},
        {"default_show_border", "Show Border Default",
         "Defines the default for the 'Show Border' setting on new Tabs."},
        {"default_show_title", "Show Title Default",
         "Defines the default for the 'Show Title' setting on new Tabs."},
        {"auto_size_param_lists", "Auto Font Size on Lists",
         "Global setting for auto font size for enumerations and channel lists."},
        {"show_start_page", "Show \"Quick Start\" at Startup",
         "Automatically display \"Quick Start\" at startup."},
        {"open_last_file_at_startup", "Open Last Calibration at Startup",
         "Automatically open the calibration you had in the previous session at startup."},
        {"vdf_install_absolute_path", "Install ECU Definitions with Absolute Paths",
         "ADVANCED: When installing ECU definition files, use the original path to the file "
         "rather than copying to the application managed folder."},
        {"lazy_tab_loading", "Lazy Tab Loading",
         "Only load the contents of tabs when they are displayed."},
        {"allow_tab_unloading", "Allow Tab Un-loading",
         "Allow un-loading of hidden tabs to reduce resource usage."},
        {"suppress_status_popup", "Suppress ECU status popup",
         "Don't pop up the ECU status window when connecting etc."},
        {"show_status_in_default_workspace", "Show ECU status in default workspace",
         "When resetting the workspace to default, controls whether the ECU status window is "
         "included."},
        {"enable_ask_ecu_store_changes", "Ask to store changes in ECU",
         "Control whether or not the 'store changes in ecu' question is asked when "
         "disconnecting."},
        {"tabs_save_mode", "Tabs Save Mode", "Control how default tabs are saved."},
        {"aero_flicker_workaround", "Aero Flicker Workaround",
         "Systems with Windows Aero enabled can experience flicker issues with 3D maps.  This "
         "implements a workaround.  Disable it if you are seeing any corruption of 3D views.  You "
         "can also try disabling it if you have performance problems."},
        {"ethernet_toaster_mode", "Ethernet ECU Notification",
         "Control which IP address types can cause the ethernet ECU notification to pop up."},
        {"ethernet_error_firewall", "Ethernet Firewall Warnings",
         "Enable notifications about potential ethernet firewall issues."},
        {"check_for_vdf_updates", "Check for original ECU definition file updates",
         "When opening ECU definition files, check if the originally installed file is newer "
         "than the installed one and prompt to upgrade."},
    };
    const std::vector<Property*> listed = rows(general);
    // This has to stop the test rather than just record a failure, because the loop below indexes
    // expected by the position in listed and would run past the array if the page had more rows.
    ASSERT_EQ(listed.size(), std::size(expected));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Positions are reported from 1, the same counting that the translation test uses for its
        // two exceptions.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(listed[i]->id().toStdString(), expected[i].key);
        EXPECT_EQ(listed[i]->name().toStdString(), expected[i].caption);
        EXPECT_EQ(listed[i]->hint().toStdString(), expected[i].help);
        EXPECT_FALSE(listed[i]->isCategory());
    }
    // Every call makes new properties.
    PropertyModel again;
    settings.defineGeneralProperties(again);
    // Both models are alive at this point, so different addresses prove different objects; a
    // property shared between the two pages would compare equal.
    EXPECT_NE(rows(again).front(), listed.front());
    EXPECT_EQ(rows(again).size(), listed.size());
}

// A write through each row reaches its own target, tells the windows when
// the row is a member of the store, and each row counts as modified (and is
// archived) by its own rule: check boxes always, the rest when away from the
// policy's default, which is not always the store's initial value.
TEST_F(PreferencesTest, EachRowWritesItsTargetAndCountsAsModifiedByItsPolicy)
{
    // A reference, not a copy: the lambdas below capture it and so see the options as they stand
    // after each write. Values that are not read from the options are checked through the getters
    // of the store passed to the lambda.
    const korr::UserOptions& o = settings.options();
    struct Case
    {
        const char* key;
        const char* initialText;
        // The expected answer of shouldSave() before any write to the row. Equal texts can differ
        // here: display_modified_bold and default_show_border both start as "Yes", but the first
        // counts as unmodified and the second as modified, since their policies judge by different
        // rules.
        bool modifiedAtStart;
        const char* text;
        // Looks at the target behind the property rather than at the property, so a row wired to
        // the wrong member fails even if it reads back its own text.
        std::function<bool(const UserSettings&)> written;
        // False for the rows whose value is not a plain member of the options: the update rate,
        // the autohide frames, the two Show defaults, the absolute path flag and the firewall
        // warnings.
        bool broadcasts;
    };
    const Case cases[] = {
        {"balloon_tips_enabled", "1", true, "0", [&](auto&) { return !o.balloonTipsEnabled; },
         true},
        {"safety_warning", "1", true, "0", [&](auto&) { return !o.safetyWarning; }, true},
        {"auto_text_contrast", "1", true, "0", [&](auto&) { return !o.textContrastAuto; }, true},
        {"loading_overlay_enabled", "1", true, "0", [&](auto&) { return !o.loadingOverlayEnabled; },
         true},
        {"ui_update_rate", "24", true, "50", [](auto& s) { return s.uiFps() == 50u; }, false},
        {"autohide_anim_frames", "1", true, "9", [](auto& s) { return s.autoHideFrames() == 9u; },
         false},
        {"font_min_pt_size", "0", false, "7.5",
         [](auto& s) { return s.fontMinPtSize() == 7.5 && s.clampFontSize(6.0) == 7.5; }, true},
        {"grid_trails", "0", true, "1", [&](auto&) { return o.enableGridTrails; }, true},
        {"grid_colour_mode", "Gradient", true, "State",
         [&](auto&) { return o.gridColourMode == int(txcore::ColourMode::State); }, true},
        {"display_modified_bold", "Yes", false, "No", [&](auto&) { return !o.displayModifiedBold; },
         true},
        {"grid_selection_opacity", "0.75", false, "0.3",
         [&](auto&) { return o.gridSelectionOpacity == 0.3; }, true},
        {"auto_size_grids", "Yes", false, "Default",
         [&](auto&) { return o.autoSizeGrids == korr::YesNoDefault::defaultChoice; }, true},
        {"auto_stretch_grid_axes", "Yes", false, "No",
         [&](auto&) { return o.autoStretchGridAxes == korr::YesNoDefault::no; }, true},
        {"link_selection", "1", true, "0", [&](auto&) { return !o.enableLinkSelection; }, true},
        {"range_mode", "Default", false, "Fixed",
         [&](auto&) { return o.rangeMode == korr::RangeMode::fixed; }, true},
        {"default_show_border", "Yes", true, "No",
         [](auto& s) { return !s.fontDefaultShowBorder(); }, false},
        {"default_show_title", "Yes", true, "No", [](auto& s) { return !s.fontDefaultShowTitle(); },
         false},
        {"auto_size_param_lists", "No", false, "Yes",
         [&](auto&) { return o.autoSizeParamLists == korr::YesNoDefault::yes; }, true},
        {"show_start_page", "1", true, "0", [&](auto&) { return !o.showStartPage; }, true},
        {"open_last_file_at_startup", "1", true, "0",
         [&](auto&) { return !o.openLastFileAtStartup; }, true},
        {"vdf_install_absolute_path", "0", true, "1",
         [](auto& s) { return s.vdfInstallAbsolutePath(); }, false},
        {"lazy_tab_loading", "1", true, "0", [&](auto&) { return !o.lazyTabLoading; }, true},
        {"allow_tab_unloading", "1", true, "0", [&](auto&) { return !o.allowTabUnloading; }, true},
        {"suppress_status_popup", "0", true, "1", [&](auto&) { return o.suppressStatusPopup; },
         true},
        {"show_status_in_default_workspace", "1", true, "0",
         [&](auto&) { return !o.showStatusInDefaultWorkspace; }, true},
        {"enable_ask_ecu_store_changes", "1", true, "0",
         [&](auto&) { return !o.enableAskEcuStoreChanges; }, true},
        {"tabs_save_mode", "Always Save", true, "Always Ask",
         [&](auto&) { return o.tabsSaveMode == korr::TabsSaveMode::alwaysAsk; }, true},
        {"aero_flicker_workaround", "1", true, "0", [&](auto&) { return !o.aeroFlickerWorkaround; },
         true},
        {"ethernet_toaster_mode", "Link Local Only", true, "All IP Addresses",
         [&](auto&) { return o.ethernetToasterMode == korr::EthernetToasterMode::allIpAddresses; },
         true},
        {"ethernet_error_firewall", "Yes", true, "No",
         [](auto& s) { return !s.ethernetFirewallWarnings(); }, false},
        {"check_for_vdf_updates", "Yes", false, "No",
         [&](auto&) { return !o.checkOriginalVdfUpdates; }, true},
    };
    // Equal counts mean that a row added to the page without a case here fails the test, and row()
    // throws for a case whose key is not on the page.
    ASSERT_EQ(rows(general).size(), std::size(cases));
    // All cases share one store and run in page order, so each row starts with the earlier writes
    // still in place. Its initial text being intact therefore also shows that none of those writes
    // spilled over into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Property& p = row(c.key);
        EXPECT_EQ(p.valueText().toStdString(), c.initialText);
        EXPECT_EQ(p.shouldSave(), c.modifiedAtStart);
        // The counter keeps growing through the loop, so just the difference belongs to this row.
        const int before = broadcasts;
        p.setValueText(String(c.text));
        EXPECT_TRUE(c.written(settings));
        EXPECT_EQ(p.valueText().toStdString(), c.text) << "read back from the target";
        EXPECT_EQ(broadcasts - before, c.broadcasts ? 1 : 0);
        // The same text again changes nothing and tells nobody.
        p.setValueText(String(c.text));
        // Still measured from before the first write: a repeated write that told the windows would
        // make the difference 2, or 1 for a row that should stay silent.
        EXPECT_EQ(broadcasts - before, c.broadcasts ? 1 : 0);
    }
    // By now the loop has left this row at 7.5, away from its initial 0, and it still does not ask
    // to be saved. The opacity row went from 0.75 to 0.3 and from unmodified to modified, which is
    // the usual rule.
    EXPECT_FALSE(row("font_min_pt_size").shouldSave()) << "never archived";
    EXPECT_TRUE(row("grid_selection_opacity").shouldSave());
}

TEST_F(PreferencesTest, RatesAndFrameCountsAreLimitedAsTheirHoldersLimitThem)
{
    // The toolkit's rate: 0 leaves it, more than 1000 is 1000, and its
    // holder (which re-times the running timer) is handed each new rate.
    std::vector<unsigned> handed;
    // Stands in for the rate the toolkit holds. The getter below reads it on demand, so what the
    // row shows is this variable and not a copy in the store.
    unsigned held = 24;
    // Declared after the two variables its lambdas refer to, so it is taken down before they go
    // out of scope.
    const UserSettings::UiRateAccessHook::Scope rateHolder(
        korr::HeldValue<unsigned>{[&] { return held; },
                                  [&](unsigned rate) {
                                      handed.push_back(rate);
                                      held = rate;
                                  }});
    struct Case
    {
        const char* key;
        unsigned value;
        unsigned expected;
    };
    // The order is part of the test, since each row keeps its value from case to case. For the
    // rate, 30 is stored, 0 leaves the 30, 5000 becomes 1000, and 1000 is then no change. For the
    // frames 0 is a real value that switches the animation off, and 100 is cut to 64.
    const Case cases[] = {
        {"ui_update_rate", 30, 30},        {"ui_update_rate", 0, 30},
        {"ui_update_rate", 5000, 1000},    {"ui_update_rate", 1000, 1000},
        {"autohide_anim_frames", 100, 64}, {"autohide_anim_frames", 0, 0},
        {"autohide_anim_frames", 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        Property& p = row(c.key);
        p.setValue(Variant(c.value));
        EXPECT_EQ(p.value().toUInt(), c.expected);
    }
    // Four rate writes give two calls: the 0 is dropped before the holder, and the second 1000
    // equals the rate already held, so it is not handed over again.
    EXPECT_EQ(handed, (std::vector<unsigned>{30, 1000})) << "0 never reaches the timer";
    EXPECT_EQ(held, 1000u);
    EXPECT_EQ(broadcasts, 0);
}

// A minimum size is kept as a keyed value, and NaN is the way to take it out again. Removal
// differs from storing 0: the key itself must be gone.
TEST_F(PreferencesTest, NotANumberRemovesTheMinimumFontSize)
{
    Property& p = row("font_min_pt_size");
    p.setValue(Variant(9.0));
    EXPECT_TRUE(settings.values().count(String("font/min_pt_size")));
    // With a minimum of 9.0 a requested 8.0 is raised to 9.0; once the key is removed below, the
    // same request comes back as 8.0.
    EXPECT_EQ(settings.clampFontSize(8.0), 9.0);
    p.setValue(Variant(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(settings.values().count(String("font/min_pt_size")));
    // With no key the row reads 0.0, the same value a new store shows, and not the NaN that was
    // written.
    EXPECT_EQ(p.value().toDouble(), 0.0);
    EXPECT_EQ(settings.clampFontSize(8.0), 8.0);
    // One for setting the size and one for removing it: the removal counts as a change too.
    EXPECT_EQ(broadcasts, 2);
}

TEST_F(PreferencesTest, TheOpacityKeepsItsDecimalsButOnlyItsKnobHoldsItsRange)
{
    struct Case
    {
        // Text and numeric variants are both tried, because a value may arrive either way and must
        // be rounded alike.
        Variant given;
        double held;
    };
    // Values are rounded to two decimals, so 0.456 becomes 0.46 and 0.123 becomes 0.12. Nothing is
    // clamped to the 0.1 to 1.0 named in the help text: 1.5 and 0.04 stay as given. The last case
    // depends on the one before it, since text that is no number leaves the earlier 0.12.
    const Case cases[] = {
        {Variant(String("0.456")), 0.46},
        {Variant(String("1.5")), 1.5},
        {Variant(0.04), 0.04},
        {Variant(0.123), 0.12},
        {Variant(String("not a number")), 0.12},
    };
    Property& p = row("grid_selection_opacity");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toString().toStdString());
        p.setValue(c.given);
        // The comparison allows the tiny error of decimal rounding in binary, which exact equality
        // with the literal might not survive.
        EXPECT_DOUBLE_EQ(settings.options().gridSelectionOpacity, c.held);
    }
}

// These three are looked up by key, and a missing key must read as true. Storing false then has to
// be told apart from having nothing stored, or the row would spring back to true.
TEST_F(PreferencesTest, KeyedDefaultsReadTrueUntilStored)
{
    for (const char* key :
         {"default_show_border", "default_show_title", "ethernet_error_firewall"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(row(key).value().toBool(), true);
        row(key).setValue(Variant(false));
        EXPECT_EQ(row(key).value().toBool(), false);
    }
    EXPECT_FALSE(settings.fontDefaultShowBorder());
    // The row and the notification share one stored value, so switching the row off also silences
    // the notification asked for by the name "Firewall".
    EXPECT_FALSE(settings.showEthernetError(String("Firewall"))) << "the notification's own key";
    EXPECT_EQ(broadcasts, 0);
}

namespace {

// Tables whose read writes a preference, as any code that runs while the
// store reads its document might.
class WritingTables : public korr::IColourTables
{
public:
    // The callback is kept for as long as the tables live, so whatever it captures by reference
    // must outlive the store that owns them.
    explicit WritingTables(std::function<void()> during) : during_(std::move(during)) {}
    // This is the one call that matters: it comes while the store is working through its document,
    // and it ignores the archive and runs the callback. The remaining overrides are empty because
    // the interface demands them.
    void serializeColours(korr::Archive&) override { during_(); }
    void serializeGradients(korr::Archive&) override {}
    void defineProperties(PropertyModel&) override {}
    void resetToDefaults() override {}
    void resetTable(korr::ColourTable) override {}

private:
    std::function<void()> during_;
};

} // namespace

TEST_F(PreferencesTest, NothingIsToldWhileTheStoreReadsItsDocument)
{
    // Starts at -1 so that a callback that never ran cannot pass for a read that told nobody; the
    // check below wants exactly 0.
    int duringRead = -1;
    // Points at the fixture's row at first, so it is valid from the start, and is moved to the row
    // of the second store further down. The callback captures the pointer by reference and
    // therefore writes through whichever row it names at that moment.
    Property* mode = &row("grid_colour_mode");
    // Opened before the second store is made, so that store can get its tables from this factory;
    // the fixture's store was built earlier, without it.
    const UserSettings::ColourTablesFactoryHook::Scope tables([&] {
        return std::make_unique<WritingTables>([&] {
            const int before = broadcasts;
            mode->setValueText(String("Solid"));
            duringRead = broadcasts - before;
        });
    });
    UserSettings read;
    PropertyModel model;
    read.defineGeneralProperties(model);
    for (Property* p : rows(model))
        if (p->id() == String("grid_colour_mode"))
            mode = p;
    // The colours element is there to lead the store into its tables, and with that into the
    // callback. No options are given, so the document itself asks for no grid colour mode.
    read.fromXml(String("<?xml version=\"1.0\"?><user_settings><colours/></user_settings>"));
    EXPECT_EQ(duringRead, 0);
    // A new store shows Gradient, so finding None here means the write made during the read was
    // carried out. It was silent, not refused.
    EXPECT_EQ(read.options().gridColourMode, int(txcore::ColourMode::None));
    const int before = broadcasts;
    mode->setValueText(String("State"));
    EXPECT_EQ(broadcasts - before, 1) << "told again once the read is over";
}

// ---- Folders ----

TEST_F(PreferencesTest, TheFoldersPageListsOneFolderPerRememberedKind)
{
    // The test fills the folders page itself, and the store's folders are still empty at this
    // point, which the comparison in the loop depends on.
    settings.defineFolderProperties(folders);
    using Folder = korr::PropertyBase2<korr::IntToType<1>, String, korr::DirPolicy>;
    // Not const, because the loop clears the members directly, past the properties. The member
    // pointers in the table point into this same live object.
    korr::UserFolders& f = settings.folders();
    struct Row
    {
        const char* key;
        const char* caption;
        const char* prompt;
        String* member;
    };
    const Row expected[] = {
        {"base_cal", "Base Calibration", "Base cal folder", &f.baseCal},
        {"cal", "Calibration", "Last cal folder", &f.lastCal},
        {"base_aspects", "Base Aspects", "Base Aspects folder", &f.baseAspects},
        {"aspect", "Calibration Aspects", "Last Aspect folder", &f.lastAspect},
        {"base_tabs", "Base Layouts", "Base Layouts folder", &f.baseTabs},
        {".qxt", "Layouts", "Last Layouts folder", &f.lastTabs},
        {"log", "Logs", "Last LOG folder", &f.lastLog},
        {"lsf", "Logging Setup", "Last LSF folder", &f.lastLsf},
        {"sts", "Serial Telemetry Setup", "Last STS folder", &f.lastSts},
        {"cts", "CAN Telemetry Setup", "Last CTS folder", &f.lastCts},
        {"dbc", "DBC Signal Database", "Last DBC folder", &f.lastDbc},
        {"vdf", "ECU Definition", "Last ECU definition folder", &f.lastVdf},
        {"fin", "Firmware", "Last firmware folder", &f.lastFin},
        {"settings", "Colour Settings", "Last Colour Settings folder", &f.lastSettings},
        {"export", "Export", "Last Export folder", &f.lastExport},
        {"raw_log", "Raw Log", "Last Raw Log folder", &f.lastRawLog},
        {"last_comms_trace", "Comms Trace", "Last Comms Trace folder", &f.lastCommsTraceFolder},
    };
    const std::vector<Property*> listed = rows(folders);
    ASSERT_EQ(listed.size(), std::size(expected));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        // The cast checks the exact kind of property and also gives access to its policy, which
        // holds the prompt. The assertion after it must stop the test, as the pointer is used
        // straight away.
        auto* p = dynamic_cast<Folder*>(listed[i]);
        ASSERT_NE(p, nullptr) << "a folder property";
        EXPECT_EQ(p->id().toStdString(), expected[i].key);
        EXPECT_EQ(p->name().toStdString(), expected[i].caption);
        EXPECT_TRUE(p->hint().empty());
        EXPECT_EQ(p->policy().title.toStdString(), expected[i].prompt);
        // Each row writes its own member, and only that one, unchanged.
        const korr::UserFolders before = f;
        // Awkward on purpose: for the cal row it is "  /no/such/cal/", with leading blanks, a
        // trailing slash and a folder that is not expected to exist. Trimming, tidying the path or
        // checking for the folder would each make the comparison fail.
        const String typed = String("  /no/such/") + String(expected[i].key) + String("/");
        p->setValueText(typed);
        EXPECT_EQ(*expected[i].member, typed);
        *expected[i].member = String();
        // Clearing the row's member should bring the whole structure back to the copy taken before
        // the write. This holds because each member started empty; any difference left means the
        // write reached a second folder.
        EXPECT_EQ(f, before) << "no other folder changed";
        // Asked after the member was cleared, so a folder row wants to be saved even when it is
        // empty.
        EXPECT_TRUE(p->shouldSave());
    }
    EXPECT_EQ(broadcasts, 0) << "folder edits tell nobody";
}

TEST_F(PreferencesTest, AnEmptiedBaseCalibrationFolderIsFoundAgain)
{
    settings.defineFolderProperties(folders);
    // The test does not create this folder, so a remembered calibration folder is taken as the
    // answer without having to exist.
    const String last = String((dir / "cals").wstring());
    struct Case
    {
        const char* name;
        String lastCal;
        String expected;
    };
    const Case cases[] = {
        {"the last calibration folder", last, last},
        {"the made Calibrations folder", String(),
         String((dir / "documents" / "KORR" / "TXv4" / "Calibrations").wstring())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A different folder goes in first, so that emptying the row is a real change in both
        // cases. The last calibration folder must be set before the emptying, as it is the first
        // fallback.
        row("base_cal").setValueText(String("/somewhere/else"));
        row("cal").setValueText(c.lastCal);
        row("base_cal").setValueText(String());
        EXPECT_EQ(settings.calibrationsFolder(), c.expected);
        // Read after the lookup: the row shows the folder that was found instead of the empty text
        // written to it.
        EXPECT_EQ(row("base_cal").valueText(), c.expected) << "stored again";
    }
    // The second case has no last calibration folder, so the default one is created on disk. The
    // documents override of the fixture puts it below the temporary folder and not among the
    // user's own documents.
    EXPECT_TRUE(fs::is_directory(dir / "documents" / "KORR" / "TXv4" / "Calibrations"));
}

TEST_F(PreferencesTest, TheFrameCountAndTheAbsolutePathFlagLiveWithTheirHolders)
{
    // Read without the old port elements' carry-over, which would save.
    settings.fromXml(String("<?xml version=\"1.0\"?><user_settings>"
                            "<kvp><![CDATA[{\"port/migrated_legacy\":true}]]></kvp>"
                            "<options autohide_frames=\"100\" vdf_install_absolute_path=\"1\"/>"
                            "</user_settings>"));
    // The document says 100, so the limit of 64 applies to values read from a file as well as to
    // those written through the row.
    EXPECT_EQ(settings.autoHideFrames(), 64u);
    // Both variables start away from what the store has just read (64 and true), so the checks
    // after the scope opens can pass only if the values were handed over.
    unsigned frames = 1;
    bool absolute = false;
    {
        // Each pair is a getter and a setter. While the scope is open the store goes through them
        // for both values; it pushes its own values out on opening and takes the holders' values
        // back on closing.
        const UserSettings::HolderScope holders(
            settings, {{[&] { return frames; }, [&](unsigned f) { frames = f; }},
                       {[&] { return absolute; }, [&](bool on) { absolute = on; }}});
        EXPECT_EQ(frames, 64u) << "the holder is handed what the store read";
        EXPECT_TRUE(absolute);
        // The row is held to 64 before the holder sees it, so the holder's variable never becomes
        // 100.
        row("autohide_anim_frames").setValueText(String("100"));
        row("vdf_install_absolute_path").setValueText(String("0"));
        EXPECT_EQ(frames, 64u);
        EXPECT_FALSE(absolute);
        frames = 12; // the docking framework's own change
        // Nothing told the store about the 12. The row shows it because each read asks the holder,
        // and writing the document just below does the same.
        EXPECT_EQ(row("autohide_anim_frames").valueText(), String("12"));
        const std::string written = settings.toXml().toStdString();
        EXPECT_NE(written.find("autohide_frames=\"12\""), std::string::npos) << written;
    }
    // The store keeps the holders' last values.
    frames = 30;
    // The 12 was taken over when the scope closed. The 30 assigned afterwards goes unnoticed, as
    // the getter is no longer connected.
    EXPECT_EQ(settings.autoHideFrames(), 12u);
    EXPECT_FALSE(settings.vdfInstallAbsolutePath());
    EXPECT_EQ(broadcasts, 1) << "only the read told the windows";
}

TEST_F(PreferencesTest, ThePropertiesOfAStoreThatWentAreExpired)
{
    // Declared outside the inner block so that it outlives the store, as a properties window might
    // when its store is destroyed first.
    PropertyModel model;
    {
        UserSettings gone;
        gone.defineGeneralProperties(model);
        gone.defineFolderProperties(model);
    }
    const std::vector<Property*> listed = rows(model);
    // 31 general rows and 17 folder rows; a property added to either page changes this number,
    // here and in the translation test.
    ASSERT_EQ(listed.size(), 48u);
    for (Property* p : listed) {
        SCOPED_TRACE(p->id().toStdString());
        EXPECT_TRUE(p->isExpired());
        // Reading and writing differ once the store is gone: a read has no value to give and
        // throws, while a write is dropped without an error. The id is still available, as the
        // trace line above relies on.
        EXPECT_THROW((void)p->valueText(), korr::ObjectExpiredException);
        EXPECT_NO_THROW(p->setValueText(String("1")));
    }
    EXPECT_EQ(broadcasts, 0);
}

// Captions, help texts and prompts pass through the translation, but for the
// two General captions that are shown as they are written.
TEST_F(PreferencesTest, TextsAreTranslatedButForTwoCaptions)
{
    // Installed after the fixture has built its general page, so those rows keep the plain texts
    // and serve as the reference. The mark put in front shows exactly which texts went through the
    // translation.
    const korr::TranslationDelegateHook::Scope translation(
        [](const String& text) { return String("~") + text; });
    PropertyModel translated;
    settings.defineGeneralProperties(translated);
    // Both pages go into one model, general first, so the first 31 positions line up with the
    // plain list and the folder rows follow from there.
    settings.defineFolderProperties(translated);
    const std::vector<Property*> plain = rows(general);
    const std::vector<Property*> listed = rows(translated);
    ASSERT_EQ(listed.size(), 48u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Counted from 1, these are display_modified_bold and vdf_install_absolute_path. A row
        // inserted above either of them shifts the numbers. Just the caption is exempt: the help
        // text of both is still translated.
        const bool asWritten = i + 1 == 10 || i + 1 == 21;
        EXPECT_EQ(listed[i]->name(), asWritten ? plain[i]->name() : "~" + plain[i]->name());
        EXPECT_EQ(listed[i]->hint(), "~" + plain[i]->hint());
    }
    using Folder = korr::PropertyBase2<korr::IntToType<1>, String, korr::DirPolicy>;
    for (std::size_t i = plain.size(); i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i]->id().toStdString());
        EXPECT_TRUE(listed[i]->name().StartsWith("~"));
        // The translation used here would turn even an empty text into "~", so an empty hint shows
        // that it was never passed through.
        EXPECT_TRUE(listed[i]->hint().empty());
        auto* folder = dynamic_cast<Folder*>(listed[i]);
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->policy().title.StartsWith("~"));
    }
}
