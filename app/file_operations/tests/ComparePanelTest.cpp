// The compare panel over two calibrations held in memory: the refresh
// cycle, the groups and their order, the shown group, copying, and the
// saved comparison's profiles.
#include "app/file_operations/ComparePanel.h"

#include "app/file_operations/ColumnConfigFrame.h"
#include "app/scripting/JSPlatform.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

namespace txcore {
namespace compare_panel_test {

using vellora::Var;

// One side: "CMP" 1 with two options, a table, a map and a data region.
struct Side
{
    // The options take 0x10 and 0x11, the table starts at 0x100 and the map at 0x200, all inside
    // the region that begins at 0. A value that differs between two sides therefore changes the
    // region's checksum as well, which is why "Region Checksums" turns up next to the other groups
    // in the tests.
    Side()
    {
        vdf.setName("CMP");
        vdf.setVersion("1");
        for (int i = 0; i < 2; ++i) {
            vellora::Option* o = vdf.createOption();
            o->setName(korr::String("opt") + korr::String(std::to_string(i)));
            o->setDataType(11);
            o->setAddress(0x10 + std::uint32_t(i), 1);
            options.push_back(o);
        }
        table = vdf.createTable();
        table->setName("tab");
        table->setDataType(11);
        table->setAddress(0x100, 1);
        table->xAxis().setCount(4);
        map = vdf.createMap();
        map->setName("map");
        map->setDataType(11);
        map->setAddress(0x200, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(1).setCount(2);
        vellora::Region* region = vdf.createRegion();
        region->setRange(0x000, 0x400);
        region->setKind(0);
        vdf.attachCalibration(&cal);
    }
    vellora::Vdf vdf;
    // Built with the address of the definition above it, so the order of these two members
    // matters.
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    std::vector<vellora::Option*> options;
    vellora::Table* table = nullptr;
    vellora::Map* map = nullptr;
};

// Two like sides and a panel in a shown frame. Both calibrations are filled with the same bytes
// until a test pokes one of them, so the groups that appear come from the pokes alone.
class ComparePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "compare", wxDefaultPosition, wxSize(900, 600));
        panel = new ComparePanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // The frame has to be shown: a hidden panel puts its comparison off until it becomes
        // visible.
        frame->Show();
        frame->Layout();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        // The panel goes with its frame here, before the sides are destroyed as members of the
        // fixture, so it does not outlive the calibrations it was given.
        delete frame;
        korr::testing::pumpEvents();
    }
    // setSources() merely asks for a refresh; the comparison itself runs in the pending call.
    // Without runPendingCalls() the groups would still be those from before.
    void compare()
    {
        vellora::ProfileSelection none;
        panel->setSources(none, none, &source.cal, &destination.cal);
        korr::testing::runPendingCalls();
    }
    std::vector<std::string> groupTitles() { return groupTitlesOf(*panel); }
    // Static and given its panel, because the picture test reads the groups of panels other than
    // the fixture's. A null model becomes an empty title, so that it shows up in a comparison of
    // the lists instead of crashing the test.
    static std::vector<std::string> groupTitlesOf(ComparePanel& shown)
    {
        std::vector<std::string> out;
        for (const DifferencesModelPtr& model : shown.groups().items())
            out.push_back(model ? model->title().toStdString() : "");
        return out;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    Side source;
    Side destination;
    wxFrame* frame = nullptr;
    ComparePanel* panel = nullptr;
};

TEST_F(ComparePanelTest, RequestsBeforeTheRefreshGiveOneComparison)
{
    vellora::ProfileSelection none;
    panel->setSources(none, none, &source.cal, &destination.cal);
    // Together with setSources() this makes three requests, all before the pending call has run;
    // they fold into a single comparison.
    panel->requestRefresh();
    panel->requestRefresh();
    EXPECT_TRUE(panel->refreshPending());
    korr::testing::runPendingCalls();
    EXPECT_EQ(panel->comparisons(), 1);
    EXPECT_FALSE(panel->isDirty());
    EXPECT_EQ(panel->titleText().toStdString(), "Comparing Source with Current ECU");
}

TEST_F(ComparePanelTest, AHiddenPanelComparesOnceWhenShown)
{
    compare();
    ASSERT_EQ(panel->comparisons(), 1);
    panel->Hide();
    // The temporary vector lives until the end of the whole statement, so the pointer from data()
    // is valid during the call.
    destination.cal.writeBytes(vellora::EcuDataRef{0x10, 1}, std::vector<std::uint8_t>{5}.data(),
                               2, 0);
    // Announces the write with an empty list of details. The hidden panel takes note by becoming
    // dirty, but the count stays at 1 until Show().
    destination.cal.calChanged(std::vector<vellora::ChangeDetail>{});
    korr::testing::runPendingCalls();
    EXPECT_TRUE(panel->isDirty());
    EXPECT_EQ(panel->comparisons(), 1);
    // Showing the panel is enough to schedule the comparison it owes; no new request is made.
    panel->Show();
    korr::testing::runPendingCalls();
    EXPECT_EQ(panel->comparisons(), 2);
}

TEST_F(ComparePanelTest, InvalidSides)
{
    vellora::ProfileSelection none;
    panel->setSources(none, none, nullptr, &destination.cal);
    korr::testing::runPendingCalls();
    EXPECT_EQ(panel->titleText().toStdString(), "Invalid source or destination");
    // The pending call has run, but with one side missing it does not count as a comparison and
    // just sets the title.
    EXPECT_EQ(panel->comparisons(), 0);
}

// Single values by kind, "Region Checksums", then tables and maps by
// title; the pages retitled.
TEST_F(ComparePanelTest, GroupsInTheirOrder)
{
    // One byte each in the second option, the table's first entry and the map's first cell. That
    // gives one group per kind, and the checksum group because all three lie in the region.
    source.cal.poke(0x11, {3});
    source.cal.poke(0x100, {1});
    source.cal.poke(0x200, {2});
    compare();
    EXPECT_EQ(groupTitles(),
              (std::vector<std::string>{"Options", "Region Checksums", "map Map", "tab Table"}));
    ASSERT_NE(panel->shownModel(), nullptr);
    // With no selection made, the first group is the one shown.
    EXPECT_EQ(panel->shownModel()->title().toStdString(), "Options");
    EXPECT_EQ(panel->notebook()->GetPageText(1).ToStdString(), "Only in Current ECU");
    EXPECT_EQ(panel->notebook()->GetPageText(2).ToStdString(), "Not in Current ECU");
    EXPECT_EQ(panel->ignoredTitle(0).toStdString(), "Ignored in Source");
    EXPECT_EQ(panel->ignoredTitle(1).toStdString(), "Ignored in Current ECU");

    // The checksum group is made anew by each refresh: shown, it gives way
    // to its successor.
    panel->selectGroups({1});
    ASSERT_EQ(panel->shownModel()->title().toStdString(), "Region Checksums");
    // Called directly, refresh() compares at once, without a pending call to run.
    panel->refresh();
    ASSERT_NE(panel->shownModel(), nullptr);
    EXPECT_EQ(panel->shownModel()->title().toStdString(), "Region Checksums");
    // Compares pointers: the shown model has to be the one now in the list, not the one from
    // before the refresh with the same title.
    EXPECT_EQ(panel->shownModel(), panel->groups().at(1).get());
}

// The destination's user scalars reach a source on a definition of its
// own, so that equal raw values compare equal through them; a source that
// shares the destination's definition leaves it as it is.
TEST_F(ComparePanelTest, TheSourceTakesTheDestinationsUserScalars)
{
    // Creates a user scalar on one side and ties the side's first option to it. The tie is an
    // index into that side's own definition, so the scalar must be created in the same definition
    // as the option.
    const auto scalar = [](Side& side, const char* name, double m) {
        vellora::UserScalar* s = side.vdf.createUserScalar();
        s->setName(name);
        s->setM(Var::ofDouble(m));
        s->setScaled(true);
        side.options[0]->setUserScalarIndex(s->vdfIndex());
        return s;
    };
    // Equal raw values under different scalars, 0.5 and 2.0. They count as equal if the source
    // takes over the destination's scalar before the values are compared, and the checksums agree
    // because the bytes do.
    source.cal.poke(0x10, {4});
    destination.cal.poke(0x10, {4});
    vellora::UserScalar* scaled = scalar(destination, "Scaled", 0.5);
    scalar(source, "Own", 2.0);
    panel->setCompareUserScaled(true);
    compare();
    EXPECT_EQ(groupTitles(), std::vector<std::string>{});
    // An assertion, because the next line goes through the pointer.
    ASSERT_NE(source.options[0]->scalingSource(), nullptr);
    EXPECT_EQ(source.options[0]->scalingSource()->name().toStdString(), "Scaled");

    // A second calibration on the destination's own definition, so source and destination share
    // their objects and scalars.
    vellora::test::MemoryCalibration twin(0, 0x10000, &destination.vdf);
    twin.poke(0x10, {4});
    vellora::ProfileSelection none;
    panel->setSources(none, none, &twin, &destination.cal);
    korr::testing::runPendingCalls();
    EXPECT_EQ(panel->comparisons(), 2);
    EXPECT_EQ(destination.vdf.userScalarCount(), 1);
    // The same pointer as before the comparison: the scalar was neither replaced nor copied, and
    // the count above is still 1.
    EXPECT_EQ(destination.options[0]->scalingSource(), scaled);
    // The twin is a local and ends with this body, while the panel lives until TearDown(). The
    // panel has to let go of it first.
    panel->setSources(none, none, nullptr, nullptr);
}

TEST_F(ComparePanelTest, ObjectsOnOneSideAreListed)
{
    // Both additions are the third option of their definition, yet they are not paired with each
    // other: each lands in the list of its own side. The added list holds the destination's
    // object, the removed list the source's.
    vellora::Option* extra = destination.vdf.createOption();
    extra->setName("only here");
    vellora::Option* other = source.vdf.createOption();
    other->setName("only there");
    compare();
    ASSERT_EQ(panel->added().count(), 1);
    EXPECT_EQ(panel->added().at(0), extra);
    ASSERT_EQ(panel->removed().count(), 1);
    EXPECT_EQ(panel->removed().at(0), other);
}

// Two groups: "Multiple Selection" keeps the columns, only "Copy &All"
// works, and it converts both groups.
TEST_F(ComparePanelTest, CopyAllConvertsEverySelectedGroup)
{
    source.cal.poke(0x10, {7});
    source.cal.poke(0x200, {1, 2, 3, 4, 5, 6});
    compare();
    // No "tab Table" here, since the table's bytes are equal on both sides.
    ASSERT_EQ(groupTitles(), (std::vector<std::string>{"Options", "Region Checksums", "map Map"}));
    panel->selectGroups({2});
    // Taken from the map's group alone, to be held against the column count of the placeholder
    // that stands in for several groups.
    const int columns = panel->shownModel()->columnCount();
    panel->selectGroups({0, 2});
    ASSERT_NE(panel->shownModel(), nullptr);
    // With two groups chosen the grid shows a model with a message in place of their rows. There
    // are no rows to pick from, hence the disabled "Copy Selection" below.
    EXPECT_EQ(panel->shownModel()->text(korr::ModelIndex(0, 0), korr::DisplayRole).toStdString(),
              "Multiple Selection");
    EXPECT_EQ(panel->shownModel()->columnCount(), columns);
    EXPECT_FALSE(panel->copySelectionButton()->IsEnabled());
    EXPECT_TRUE(panel->copyAllButton()->IsEnabled());
    // A click made by hand: it carries the button's id and the button as its source, and
    // ProcessWindowEvent() runs the handlers before it returns, so the copied bytes can be checked
    // right after.
    wxCommandEvent click(wxEVT_BUTTON, panel->copyAllButton()->GetId());
    click.SetEventObject(panel->copyAllButton());
    panel->copyAllButton()->ProcessWindowEvent(click);
    EXPECT_EQ(destination.cal.byteAt(0x10), 7);
    EXPECT_EQ(destination.cal.peek(0x200, 6), source.cal.peek(0x200, 6));
    // The destination announces its change; the panel compares again.
    destination.cal.calChanged(std::vector<vellora::ChangeDetail>{});
    korr::testing::runPendingCalls();
    // The checksum group was not among the selected ones, but it goes as well: with 0x10 and the
    // six map bytes copied, the region's contents are equal again.
    EXPECT_EQ(groupTitles(), std::vector<std::string>{});
}

TEST_F(ComparePanelTest, CopySelectionConvertsTheSelectedRows)
{
    // Sets both options, 0x10 to 7 and 0x11 to 8, which makes two rows.
    source.cal.poke(0x10, {7, 8});
    compare();
    ASSERT_EQ(panel->shownModel()->rowCount(), 2);
    panel->itemGrid()->setSelection(korr::ModelSelection(korr::ModelIndex(1, 0)));
    // Brings the buttons in line with the selection just set. Row 1 is the second option, so the
    // copy below writes 8 to 0x11 and leaves 0x10 at 0.
    panel->updateButtons();
    EXPECT_TRUE(panel->copySelectionButton()->IsEnabled());
    panel->copySelection();
    EXPECT_EQ(destination.cal.byteAt(0x10), 0);
    EXPECT_EQ(destination.cal.byteAt(0x11), 8);
}

TEST_F(ComparePanelTest, ConfiguredColumnsReachEveryModel)
{
    source.cal.poke(0x10, {9});
    compare();
    panel->configureColumns();
    ColumnConfigFrame* columns = panel->columnFrame();
    ASSERT_NE(columns, nullptr);
    columns->setColumns({{"Diff", "Difference", "(src.real - dst.real)"}});
    // Fires the button's signal directly, which applies the columns as a click would; the events
    // it leaves behind are then run.
    columns->okButton()->clicked();
    korr::testing::pumpEvents();
    ASSERT_EQ(panel->context().columnCount(), 1);
    // Three fixed columns, for the name and the two values, plus the one script column. It has
    // index 3 and shows 9 - 0 = 9.
    EXPECT_EQ(panel->shownModel()->columnCount(), 4);
    EXPECT_EQ(panel->shownModel()->text(korr::ModelIndex(0, 3), korr::DisplayRole).toStdString(),
              "9");
}

// The panel's five pages and its column window, in both themes at 100 and
// 150 percent, for a reviewer to look at: a group with a script column, the
// objects on one side only.
TEST_F(ComparePanelTest, Pictures)
{
    // Saving as PNG fails without a handler for it. The lookup keeps a second one from being
    // added, and wxImage owns the handler it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The fixture's own window is not part of the pictures; each shot makes its own.
    frame->Hide();
    source.cal.poke(0x11, {3});
    source.cal.poke(0x200, {2});
    destination.vdf.createOption()->setName("only here");
    source.vdf.createOption()->setName("only there");
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    // Four shots with six pictures each, five pages and the column window. At 150 percent the
    // window is 1350 x 780, so that it has the same room for its content as 900 x 520 at 100
    // percent.
    for (const Shot& shot : {Shot{"light_100", 0, 100}, Shot{"dark_100", 1, 100},
                             Shot{"light_150", 0, 150}, Shot{"dark_150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the window is made, and the window is deleted before they
        // end with the loop's body, so it is built, drawn and taken down under the same settings.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* window = new wxFrame(nullptr, wxID_ANY, "compare", wxPoint(0, 0),
                                   wxSize(900 * shot.scale / 100, 520 * shot.scale / 100));
        auto* shown = new ComparePanel(window);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(shown, 1, wxEXPAND);
        window->SetSizer(sizer);
        window->Show();
        window->Layout();
        // The script column is in the context before the sides are set, so the first comparison
        // already has it.
        assignColumnScripts(shown->context().columns(),
                            {{"Difference", "Difference", "(src.real - dst.real)"}});
        vellora::ProfileSelection none;
        shown->setSources(none, none, &source.cal, &destination.cal);
        korr::testing::runPendingCalls();
        ASSERT_EQ(groupTitlesOf(*shown), (std::vector<std::string>{"Options", "Region Checksums",
                                                                   "map Map"}));
        // Group 2 is the map, the group with the most columns: two axes, two values and the
        // script.
        shown->selectGroups({2});
        for (int page = 0; page < 5; ++page) {
            shown->notebook()->SetSelection(std::size_t(page));
            EXPECT_TRUE(korr::testing::settledCapture(window).SaveFile(
                korr::testing::screenshotPath("compare_panel_" + std::string(shot.name) + "_" +
                                              std::to_string(page + 1) + ".png")
                    .string(),
                wxBITMAP_TYPE_PNG));
        }
        shown->configureColumns();
        ASSERT_NE(shown->columnFrame(), nullptr);
        EXPECT_TRUE(korr::testing::settledCapture(shown->columnFrame())
                        .SaveFile(korr::testing::screenshotPath("compare_columns_" +
                                                                std::string(shot.name) + ".png")
                                      .string(),
                                  wxBITMAP_TYPE_PNG));
        // The panel lets go of both calibrations before its window is deleted; the next shot hands
        // the same two to a new panel.
        shown->setSources(none, none, nullptr, nullptr);
        delete window;
        korr::testing::pumpEvents();
    }
}

// The comparison saved with the layout comes back with its columns and
// options; a source without a file on disk is reported, not raised.
TEST_F(ComparePanelTest, SavedStateRoundTrip)
{
    compare();
    assignColumnScripts(panel->context().columns(),
                        {{"Diff", "Difference", "(src.real - dst.real)"}});
    panel->setAutoClose(false);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The braces end the root element before the text is taken from the archive, so that the
        // element is complete by then.
        korr::ArchiveElement root(L"view", out);
        panel->serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    std::vector<std::string> reports;
    // Connected before serialize(), since the missing source is reported while the panel reads its
    // state.
    in.reportSignal().connect(
        [&](const korr::String& report) { reports.push_back(report.toStdString()); });
    // A child of the fixture's frame, which deletes it in TearDown().
    auto* restored = new ComparePanel(frame);
    {
        korr::ArchiveElement root(L"view", in);
        restored->serialize(in);
    }
    EXPECT_FALSE(restored->autoClose());
    ASSERT_EQ(restored->context().columnCount(), 1);
    EXPECT_EQ(restored->context().columns().at(0).script, korr::String("(src.real - dst.real)"));
    ASSERT_FALSE(reports.empty());
    // rfind() with position 0 tests for a prefix. The rest of the report is left open and printed
    // if the check fails.
    EXPECT_EQ(reports[0].rfind("Comparison Panel: Source file not found: ", 0), 0u) << reports[0];
    // The columns and options are restored even though the comparison has no source to run on.
    EXPECT_EQ(restored->titleText().toStdString(), "Invalid source or destination");
}

TEST(CompareProfilesTest, ReadingNames)
{
    vellora::Vdf vdf;
    // The profiles get the indices 0 and 1 in this order, which the cases below expect; -1 stands
    // for the global profile.
    vdf.createProfile()->setName("Track");
    vdf.createProfile()->setName("Road");
    struct Case
    {
        const char* names;
        std::vector<std::int32_t> profiles;
        std::vector<std::string> reports;
    };
    // Names are matched with their case, so "road" does not find "Road": it is reported and left
    // out, while the names around it are kept. Empty parts, as between or after semicolons, are
    // skipped without a report.
    const Case cases[] = {
        {"__GLOBAL_PROFILE__;Road", {-1, 1}, {}},
        {"__GLOBAL_PROFILE__;road", {-1}, {"Missing profile: \"road\""}},
        {"Track;;Road;", {0, 1}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reports;
        EXPECT_EQ(readProfileNames(korr::String(c.names), &vdf,
                                   [&](const korr::String& text) {
                                       reports.push_back(text.toStdString());
                                   }),
                  c.profiles)
            << c.names;
        EXPECT_EQ(reports, c.reports) << c.names;
    }
    vellora::ProfileSelection selection;
    selection.vdf = &vdf;
    // The way back: -1 and 1 have names and are written, -3 has none and is dropped from the text.
    selection.entries = {-1, 1, -3};
    EXPECT_EQ(profileNamesText(selection).toStdString(), "__GLOBAL_PROFILE__;Road");
}

TEST(CompareProfilesTest, ReadingIsBounded)
{
    std::string names;
    // Five names more than are taken, followed by one that is too long.
    for (std::size_t i = 0; i < kMaxProfileNames + 5; ++i)
        names += "__GLOBAL_PROFILE__;";
    names += std::string(kMaxProfileNameLength + 1, 'x');
    int reports = 0;
    const std::vector<std::int32_t> read =
        readProfileNames(korr::String::fromUtf8(names), nullptr,
                         [&](const korr::String&) { ++reports; });
    EXPECT_EQ(read.size(), kMaxProfileNames);
    // One report for the whole text, not one for each name that was dropped.
    EXPECT_EQ(reports, 1);
}

} // namespace compare_panel_test
} // namespace txcore
