// The CAN telemetry setup view over a definition in memory: tabs and
// properties, the CAN ID in either base, the problem line, the exports and
// the Auto Byte Count they switch off (a DBC file that cannot be written
// says so), the import's missing names and the tool window.
#include "app/telemetry_windows/CanTelemetrySetup.h"

#include "app/settings/UserSettings.h"
#include "app/telemetry/StreamGrids.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry_windows/CanRxSetup.h"
#include "app/telemetry_windows/tests/CanSetupFixture.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "gui/controls/ComboBoxNative.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/windows/TabControl.h"
#include "testing/PathText.h"

#include <filesystem>

namespace can_setup_test {

using txcore::CanTelemetrySetupDialog;
using txcore::CanTelemetrySetupPage;
using txcore::CanTelemetrySetupView;

// Two channels that differ in what they define: message 1 of ctele1 has options for all its
// settings, message 2 has an identifier and one slot, and ctele2 has a single slot option. The
// tests keep pointers to the options they write or read back, and call open() when they want the
// view over the plain calibration.
class CanTelemetrySetupTest : public CanSetupFixture
{
protected:
    CanTelemetrySetupTest()
    {
        d.parameter("Engine Speed", 0x100, 2);
        d.parameter("Throttle", 0x110, 1);
        add("ctele1 speed", 0, 1);
        bitRate = add("ctele1 bit rate", 0xC149, 4);
        add("ctele1 rate", 50);
        add("ctele1 enable", 1, 1);
        // Stored shifted left by five, so 0x100 is written as 0x2000; the view shows it as 0x100
        // again.
        id1 = add("ctele1 id01", 0x100 << 5);
        add("ctele1 id01 ext", 0, 1);
        // Starts at 8 although the slots below fill three bytes, so that switching Auto Byte Count
        // on has a visible effect.
        bytes1 = add("ctele1 m01 bytes", 8, 1);
        add("ctele1 m01 rate", 20);
        disable1 = add("ctele1 m01 disable", 0, 1);
        slot("ctele1 m01w1", 0x100, 2);
        slot("ctele1 m01b3", 0x110, 1);
        // Differs from message 1 at first, so the problem line starts empty; a test makes the two
        // equal later.
        id2 = add("ctele1 id02", 0x101 << 5);
        slot("ctele1 m02b1", 0x110, 1);
        add("ctele2 m01b1");
        // Names channel 2, whose tab then reads "Chassis". Channel 1 has no such constant and
        // falls back to "CAN 1".
        d.vdf.addSystemConstant({String("CAN_CHANNEL_NAME"), String("2"), String("Chassis")});
        // The user settings are one instance for the process. The expected texts are in hex, so
        // the base is set here and again in the destructor, after a test may have switched it.
        korr::UserSettings::instance().setCanHexIds(true);
    }
    ~CanTelemetrySetupTest() override
    {
        // Runs before the base class's destructor puts the settings path back, so a save caused by
        // this still goes to the test's own file.
        korr::UserSettings::instance().setCanHexIds(true);
        // The overload with an error code does not throw, which a destructor must not do; a folder
        // that no test made is no error either.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Places a new view in the frame, which owns it as its parent, and then gives it the session.
    // Pages exist from setSession() on, so callers can ask for page 0 straight away.
    CanTelemetrySetupView& open()
    {
        view = place(new CanTelemetrySetupView(frame));
        view->setSession(&session);
        return *view;
    }
    // Flattens the property tree to "Category:Name" in the order of the model, so that one
    // comparison checks grouping, order and absent rows together.
    static std::vector<String> propertyNames(CanTelemetrySetupPage& page)
    {
        std::vector<String> names;
        for (const auto& category : page.properties().root()->children)
            for (const auto& row : category->children)
                names.push_back(category->property->name() + String(":") + row->property->name());
        return names;
    }

    vellora::Option* bitRate = nullptr;
    vellora::Option* id1 = nullptr;
    vellora::Option* id2 = nullptr;
    vellora::Option* bytes1 = nullptr;
    vellora::Option* disable1 = nullptr;
    // d is a member of the base class and therefore already built when its address is taken here.
    CalibrationSession session{&d.calibration};
    CanTelemetrySetupView* view = nullptr;
    // The process id keeps test processes that run at the same time apart. The folder is not made
    // here: the tests that write files create it.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cts-view-" + std::to_string(::getpid()));
};

TEST_F(CanTelemetrySetupTest, OneTabPerChannelWithTheSettingsItsOptionsHave)
{
    CanTelemetrySetupView& v = open();
    ASSERT_EQ(v.pageCount(), 2);
    EXPECT_EQ(v.tabs()->pageInfo(v.tabs()->pageAt(0)).caption, String("CAN 1"));
    EXPECT_EQ(v.tabs()->pageInfo(v.tabs()->pageAt(1)).caption, String("Chassis"));
    EXPECT_FALSE(v.closeButton()->IsShown()) << "only in the tool window";
    EXPECT_FALSE(v.autoByteCount());

    CanTelemetrySetupPage& page = *v.page(0);
    EXPECT_EQ(page.messageChooser()->count(), 2);
    EXPECT_EQ(page.messageChooser()->selection(), 0);
    EXPECT_EQ(
        propertyNames(page),
        (std::vector<String>{"Channel:Speed", "Channel:Bit Rate", "Channel:Rate", "Channel:Enable",
                             "Message:CAN ID", "Message:Byte Count", "Message:Auto Byte Count",
                             "Message:Rate", "Message:Disable", "Message:Extended"}));
    EXPECT_EQ(page.grid()->streamModel()->rowCount(), 3);

    // Message 2 has no options for byte count, rate, disable or extended, so those rows go, while
    // the channel's own rows stay.
    page.selectMessage(1);
    EXPECT_EQ(propertyNames(page),
              (std::vector<String>{"Channel:Speed", "Channel:Bit Rate", "Channel:Rate",
                                   "Channel:Enable", "Message:CAN ID"}));
    EXPECT_EQ(propertyNames(*v.page(1)), (std::vector<String>{"Message:CAN ID"}));
    EXPECT_EQ(v.page(1)->canIdText(), String("0x000")) << "no identifier options: 0";

    // A session without a calibration is a valid state: the view drops its tabs.
    CalibrationSession none{nullptr};
    v.setSession(&none);
    EXPECT_EQ(v.pageCount(), 0);
}

TEST_F(CanTelemetrySetupTest, TheChannelsFollowTheEcusNextDefinition)
{
    // Held by pointer so that the definition can be destroyed in the middle of the test while the
    // view lives on.
    auto first = std::make_unique<vellora::test::LogCodeDefinition>();
    first->option("ctele1 m01b1", 7, 2, 0);
    ecu.setDefinition(&first->vdf);
    // This session hands out the ECU instead of the calibration, so the definition can change
    // beneath a session that stays the same.
    CalibrationSession onEcu{&ecu};
    view = place(new CanTelemetrySetupView(frame));
    view->setSession(&onEcu);
    ASSERT_EQ(view->pageCount(), 1);

    // The pages go with the definition they point into, and come back over
    // the next one.
    ecu.setDefinition(&d.vdf);
    // The old definition dies before any pending call has run. The pages must therefore be gone
    // within setDefinition() itself, which the count of 0 confirms; the new ones are built by the
    // pending call, hence 2 afterwards.
    first.reset();
    EXPECT_EQ(view->pageCount(), 0);
    korr::testing::runPendingCalls();
    ASSERT_EQ(view->pageCount(), 2);
    EXPECT_EQ(view->page(0)->canIdText(), String("0x100"));
}

TEST_F(CanTelemetrySetupTest, TheCanIdReadsAndTakesTheBaseOfHexIds)
{
    CanTelemetrySetupView& v = open();
    CanTelemetrySetupPage& page = *v.page(0);
    EXPECT_EQ(page.canIdText(), String("0x100"));
    page.setCanIdText(String("0x123"));
    // Typed text goes back through the same shift: 0x123 is stored as 0x2460.
    EXPECT_EQ(raw(id1), std::uint64_t(0x123) << 5);
    page.setCanIdText(String("zz"));
    EXPECT_EQ(raw(id1), std::uint64_t(0x123) << 5) << "a text that does not read changes nothing";

    // The setting reaches every CAN view, this one and a receive view.
    auto* rx = place(new txcore::CANRxSetupView(frame));
    // The fixture's notifier turns this change into a broadcast from the top window, and the
    // pending calls are run before the views are checked.
    korr::UserSettings::instance().setCanHexIds(false);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(v.hexIdsCheck()->GetValue());
    EXPECT_FALSE(rx->hexIdsCheck()->GetValue());
    // The stored value has not changed, just its base: 0x123 is 291. In the same way the text 256
    // below is stored as 0x100 shifted by five.
    EXPECT_EQ(page.canIdText(), String("291"));
    page.setCanIdText(String("256"));
    EXPECT_EQ(raw(id1), std::uint64_t(0x100) << 5);
}

TEST_F(CanTelemetrySetupTest, TheProblemLineFollowsTheMessages)
{
    CanTelemetrySetupView& v = open();
    CanTelemetrySetupPage& page = *v.page(0);
    EXPECT_TRUE(page.problemText().empty());
    EXPECT_FALSE(page.problemLabel()->IsShown());

    set(id2, 0x100 << 5);
    // No pending calls are run before the checks, so the view has to update its problem line while
    // the signal is being emitted.
    changed();
    EXPECT_EQ(page.problemText(), String("Message 1 uses the same CAN ID as Message 2."));
    EXPECT_TRUE(page.problemLabel()->IsShown());

    set(disable1, 1);
    changed();
    EXPECT_EQ(page.problemText(), String("Current message is not enabled."))
        << "a disabled duplicate is silent";
    // Message 2 still has the shared identifier, but its twin is disabled and it has no disable
    // option of its own, so there is nothing to report.
    page.selectMessage(1);
    EXPECT_TRUE(page.problemText().empty());
    EXPECT_FALSE(page.problemLabel()->IsShown());
}

TEST_F(CanTelemetrySetupTest, ExportsSwitchAutoByteCountOffAndFailuresPutItBack)
{
    CanTelemetrySetupView& v = open();
    std::filesystem::create_directories(folder);
    std::vector<std::string> boxes;
    // While this scope lives, modal boxes are answered with OK instead of waiting for a user, and
    // their texts are collected.
    const korr::gui::wx::ModalRunnerHook::Scope answer([&](wxDialog& box) {
        boxes.push_back(dialogText(box));
        return int(wxID_OK);
    });
    String chosen;
    std::vector<String> titles;
    // Captures chosen by reference, so each step below sets the prompt's next answer by assigning
    // to it. An empty string stands for Cancel.
    v.chooseFile = [&](const String& title, const String&, bool save) {
        EXPECT_TRUE(save);
        titles.push_back(title);
        return chosen;
    };
    // Both exports keep the same rules, so a member pointer runs them through one set of checks.
    struct Case
    {
        const char* name;
        void (CanTelemetrySetupView::*command)();
        const char* file;
    };
    const Case cases[] = {
        {"setup", &CanTelemetrySetupView::exportSetup, "one.cts"},
        {"DBC", &CanTelemetrySetupView::exportDbc, "one.dbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // In the first pass this brings the stored count from 8 down to 3. The failing export
        // needs it on, to show that it is still on afterwards.
        v.setAutoByteCount(true);
        // A byte count that follows the slots: two bytes of the word, the
        // third byte.
        EXPECT_EQ(raw(bytes1), 3u);
        // The "missing" folder is never created, so the file cannot be opened for writing.
        const std::string missing = (folder / "missing" / c.file).string();
        chosen = String(missing);
        (v.*c.command)();
        EXPECT_TRUE(v.autoByteCount()) << "a failed export leaves it as it was";
        ASSERT_EQ(boxes.size(), 1u) << "the error is shown";
        // The label may wrap a long path, so line breaks are made spaces before the search.
        EXPECT_NE(flat(boxes[0]).find(missing), std::string::npos) << boxes[0];

        chosen = String((folder / c.file).string());
        (v.*c.command)();
        EXPECT_FALSE(v.autoByteCount());
        // Still the one box from the failure: a successful export shows none.
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(folder / c.file));

        // Cancel in the prompt does nothing.
        v.setAutoByteCount(true);
        chosen = String();
        (v.*c.command)();
        EXPECT_TRUE(v.autoByteCount());
    }
    EXPECT_EQ(titles.front(), String("Export CAN Telemetry Setup"));
    EXPECT_EQ(titles.back(), String("Export DBC"));
    // The remembered folder is that of the file written last. The cancelled prompt that followed
    // has not cleared it.
    EXPECT_EQ(korr::UserSettings::instance().folders().lastCts, String(folder.string()));
    EXPECT_EQ(korr::UserSettings::instance().folders().lastDbc, String(folder.string()));
}

TEST_F(CanTelemetrySetupTest, AnImportNamesTheChannelsTheDefinitionLacks)
{
    CanTelemetrySetupView& v = open();
    std::filesystem::create_directories(folder);
    const String file((folder / "two.cts").string());
    v.chooseFile = [&](const String&, const String&, bool) { return file; };
    v.exportSetup();
    ASSERT_TRUE(std::filesystem::exists(file.toStdString()));

    // The same setup in a definition that has none of its values.
    for (const char* name : {"Engine Speed", "Throttle"})
        for (std::int32_t i = 0; i < std::int32_t(d.vdf.parameterCount()); ++i)
            if (d.vdf.parameterAt(i)->name() == String(name)) {
                // Removing shifts the indexes behind it, so the inner loop stops at once and the
                // search for the next name starts again from 0. The slots in the calibration keep
                // their addresses; what the import can no longer find is the names.
                d.vdf.removeParameter(i);
                break;
            }
    std::vector<std::string> boxes;
    const korr::gui::wx::ModalRunnerHook::Scope answer([&](wxDialog& box) {
        boxes.push_back(dialogText(box));
        return int(wxID_OK);
    });
    v.importSetup();
    ASSERT_EQ(boxes.size(), 1u) << "one warning for all the names";
    EXPECT_NE(
        flat(boxes[0]).find("The following channels could not be found when loading the setup:"),
        std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("Engine Speed\nThrottle\n"), std::string::npos)
        << "one a line: " << boxes[0];
}

TEST_F(CanTelemetrySetupTest, TheSetupPromptsStartInTheLastFolderElseTheProgramsSetups)
{
    korr::UserSettings& settings = korr::UserSettings::instance();
    const String lastCts = settings.folders().lastCts;
    const String lastSts = settings.folders().lastSts;
    CanTelemetrySetupView& v = open();
    std::vector<String> folders;
    // Records the folder each prompt would open in and cancels it, so no setup is loaded.
    v.chooseFile = [&](const String&, const String& start, bool) {
        folders.push_back(start);
        return String();
    };
    std::filesystem::create_directories(folder);
    // The fallbacks are reached by clearing one folder at a time: first the CAN folder is empty
    // and the serial one set, then both are empty.
    settings.folders().lastCts = String();
    settings.folders().lastSts = String(folder.string());
    v.importSetup();
    settings.folders().lastSts = String();
    v.importSetup();
    // Put back before the assertions, since a failed ASSERT would leave the test and skip it.
    settings.folders().lastCts = lastCts;
    settings.folders().lastSts = lastSts;
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], String(folder.string())) << "the serial setups' folder";
    EXPECT_TRUE(folders[1].EndsWith("Telemetry Setups")) << folders[1].ToStdString();
    EXPECT_TRUE(std::filesystem::is_directory(folders[1].ToStdString())) << "made";
}

TEST_F(CanTelemetrySetupTest, ShowInfoOpensTheChannelsReport)
{
    CanTelemetrySetupView& v = open();
    // The second tab is the channel with a single slot option, so the report is made for a channel
    // without rate, enable or identifier options.
    v.tabs()->setSelection(1);
    wxWeakRef<korr::gui::wx::HtmlPrintFrame> info(v.showInfo());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->GetTitle().StartsWith("CAN Telemetry Info - "));
    info->Destroy();
}

TEST_F(CanTelemetrySetupTest, TheToolWindowKeepsItsGeometryAndClosesWithItsButton)
{
    korr::testing::TempDir dir;
    korr::Settings settings{korr::testing::pathText(dir / "settings.xml")};
    // Directs the stored settings to an object of this test, so that the geometry is kept apart
    // from real settings.
    const korr::UserSettingsAccessorHook::Scope accessor([&] { return &settings; });
    {
        CanTelemetrySetupDialog first(frame);
        EXPECT_EQ(first.GetTitle(), "CAN Telemetry Setup");
        EXPECT_EQ(first.GetSize(), korr::gui::wx::scaleByDpi(&first, 600, 500));
        EXPECT_TRUE(first.view()->closeButton()->IsShown());
        first.SetSize(wxRect(60, 70, 640, 520));
    }
    EXPECT_FALSE(
        settings.value(String("cts/geometry"), korr::Variant(String())).toString().empty());
    // On the heap because closing deletes it; the weak reference turns null when that happens. Its
    // size must be the 640 by 520 left by the first window, not the default 600 by 500.
    wxWeakRef<CanTelemetrySetupDialog> second(new CanTelemetrySetupDialog(frame));
    EXPECT_EQ(second->GetSize(), wxSize(640, 520));
    second->Show();
    second->view()->closeButton()->clicked.emit();
    // Deleting a top-level window is deferred, so the pending calls have to run before the
    // reference is checked.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(second) << "closing destroys the window";
}

} // namespace can_setup_test
