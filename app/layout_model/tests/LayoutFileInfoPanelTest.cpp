// The preview of a layout file: its three fields, its notes and its
// contents tree (entries that hold others first, hidden ones left out), and
// the clear state; pictures in the light and the dark theme at 100 % and
// 150 %.
#include "app/layout_model/LayoutFileInfoPanel.h"

#include "core/runtime/time/DateTime.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace layoutfileinfopaneltest {

using korr::String;
using txcore::LayoutContentItem;
using txcore::LayoutFileInfoPanel;

// Builds one entry of the contents tree. A leaf stands for a window and the others for holders
// such as tabs; the icon follows from that.
LayoutContentItem entry(const char* title, bool leaf, std::vector<LayoutContentItem> children = {},
                        bool hidden = false)
{
    LayoutContentItem item;
    item.title = String(title);
    item.leaf = leaf;
    item.hidden = hidden;
    item.iconName = leaf ? "windows.png" : "tab.png";
    item.children = std::move(children);
    return item;
}

// The rows depth first, each indented by two blanks a level.
std::string rows(LayoutFileInfoPanel::ContentsModel& model,
                 const korr::ModelIndex& parent = korr::ModelIndex::root(), int depth = 0)
{
    std::string out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const korr::ModelIndex index = model.index(r, 0, parent);
        out += std::string(std::size_t(depth) * 2, ' ') +
               model.text(index, korr::DisplayRole).toUtf8() + "\n";
        // The entry's own index becomes the parent of the next level, so its children come out
        // directly below it.
        out += rows(model, index, depth + 1);
    }
    return out;
}

TEST(LayoutFileInfoPanel, CutsVersionsOfMoreThanThreePartsAndShowsNoDateForTimeZero)
{
    const std::pair<const char*, const char*> versions[] = {
        {"", ""},           {"4", "4"},           {"1.2", "1.2"},
        {"1.2.3", "1.2.3"}, {"1.2.3.4", "1.2.3"}, {"1.2.3.4.5", "1.2.3.4"},
    };
    for (const auto& [version, shown] : versions)
        EXPECT_EQ(LayoutFileInfoPanel::versionText(String(version)), String(shown)) << version;

    EXPECT_TRUE(LayoutFileInfoPanel::dateText(0).empty());
    // Before 1970 the calendar of the local conversion has no date.
    EXPECT_TRUE(LayoutFileInfoPanel::dateText(1).empty());
    // 2022-06-10 and some hours, in the core default form.
    const String date = LayoutFileInfoPanel::dateText(133000000000000000ull);
    // Only year and month are checked. The instant lies well inside June, so the time zone of the
    // machine cannot change either.
    EXPECT_NE(date.toUtf8().find("2022"), std::string::npos) << date.toUtf8();
    EXPECT_NE(date.toUtf8().find("Jun"), std::string::npos) << date.toUtf8();
}

TEST(LayoutFileInfoPanel, ListsHoldersBeforeWindowsInStoredOrderAndLeavesOutHiddenEntries)
{
    // Made before the frame and its panel, and released after them, since the frame is destroyed
    // at the end of the test.
    korr::gui::wx::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(10, 10), wxSize(420, 460));
    auto* panel = new LayoutFileInfoPanel(frame);

    txcore::LayoutFileInfo info(String("/layouts/Fuel.M1.V2r00.qxt"));
    info.version = String("4.0.1.7");
    info.timestamp = 0;
    info.notes = String("Idle and cruise fuel work");
    // A window comes first and a holder last, so an unsorted listing would fail. Hidden entries
    // appear on both levels, one with a child that must vanish along with it.
    info.contents = {
        entry("Loose window", true),
        entry("Fuel", false,
              {entry("Fuel Base grid", true),
               entry("Hidden tab", false, {entry("Inside hidden", true)}, true),
               entry("Side bar", false, {entry("Trim", true)}), entry("Fuel Base graph", true)}),
        entry("Hidden window", true, {}, true),
        // A window holds nothing it could show.
        entry("Window with rows", true, {entry("Never shown", true)}),
        entry("Ignition", false),
    };
    panel->setLayoutFileInfo(info);
    EXPECT_EQ(panel->ecuText(), info.ecuDisplayName());
    // Keeps the comparison above from passing with two empty texts.
    EXPECT_FALSE(panel->ecuText().empty());
    EXPECT_TRUE(panel->dateText().empty());
    EXPECT_EQ(panel->versionText(), "4.0.1");
    EXPECT_EQ(panel->notesText()->text(), "Idle and cruise fuel work");
    // On each level holders move ahead of windows and otherwise keep their stored order: Side bar
    // passes Fuel Base grid, and Fuel and Ignition pass Loose window. Ignition has no children but
    // still counts as a holder, because it is not a leaf.
    EXPECT_EQ(rows(panel->contents()), "Fuel\n"
                                       "  Side bar\n"
                                       "    Trim\n"
                                       "  Fuel Base grid\n"
                                       "  Fuel Base graph\n"
                                       "Ignition\n"
                                       "Loose window\n"
                                       "Window with rows\n");
    // The grid shows the model again once it is built, every level open.
    ASSERT_NE(panel->contentsGrid()->model(), nullptr);
    // The grid's model counts rows of all levels together, so 8 matches the eight lines above and
    // shows that no level is closed.
    EXPECT_EQ(panel->contentsGrid()->model()->rowCount(), 8);

    // Showing another file replaces every row.
    txcore::LayoutFileInfo other;
    other.contents = {entry("Only", true)};
    panel->setLayoutFileInfo(other);
    EXPECT_EQ(rows(panel->contents()), "Only\n");

    // Replaces the notes alone; the next full setting of a file overwrites them again.
    panel->setNotesText(String("Reading File..."));
    EXPECT_EQ(panel->notesText()->text(), "Reading File...");
    // Filled again so that clear has an ECU, a version, notes and rows to remove. The date is
    // empty either way, since the timestamp is 0.
    panel->setLayoutFileInfo(info);
    panel->clear();
    EXPECT_TRUE(panel->ecuText().empty());
    EXPECT_TRUE(panel->dateText().empty());
    EXPECT_TRUE(panel->versionText().empty());
    EXPECT_TRUE(panel->notesText()->text().empty());
    EXPECT_EQ(panel->contents().rowCount(), 0);
    // clear also resets the stored file info, not only what is shown.
    EXPECT_TRUE(panel->info().path.empty());
    // Destroy defers the deletion of the frame and its panel until idle processing, which has to
    // run before the graphics scope ends.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(LayoutFileInfoPanel, ScreenshotsInBothThemesAtTwoScales)
{
    // Saving a PNG needs its handler. The check avoids registering a second one when another test
    // has done so, and wxImage owns the handler it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const auto& [dark, percent] : {std::pair(false, 100), std::pair(true, 100),
                                        std::pair(false, 150), std::pair(true, 150)}) {
        SCOPED_TRACE(std::to_string(percent) + (dark ? " dark" : " light"));
        // Scale and theme are set before the window exists, so it is built with them. They end in
        // reverse order with each round, after the frame has been deleted.
        korr::gui::wx::ProgramGraphicsScope graphics;
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        // The window grows with the scale: 360 by 480 at 100 and 540 by 720 at 150. Multiplying
        // before dividing keeps the integer result exact.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Layout File", wxPoint(0, 0),
                                  wxSize(percent * 36 / 10, percent * 48 / 10));
        auto* panel = new LayoutFileInfoPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Proportion 1 with wxEXPAND makes the panel fill the frame in both directions.
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        txcore::LayoutFileInfo info(String("/layouts/Fuel.M1.V2r00.qxt"));
        // Parses the layout from memory, so the path serves as a name only. The text covers a tab
        // with a sidebar, a second tab and a wizard, to fill the tree in the picture.
        info.readText(
            "<template txversion=\"4.0.1.7\" timestamp=\"133000000000000000\">"
            "<identity><![CDATA[{\"Name\":\"M1\",\"Version\":\"V2r00\"}]]></identity>"
            "<notes>Idle and cruise fuel work.\nBase map from the dyno day.</notes><tabs>"
            "<tab name=\"Fuel\" current_tab=\"current_tab\"><workpage><component>"
            "<info title=\"Fuel Base grid\"/></component><component><info title=\"Fuel Base "
            "graph\"/></component></workpage><sidebar-right><component><info "
            "title=\"Lambda trim\"/></component></sidebar-right></tab>"
            "<tab name=\"Ignition\"><workpage><component><info title=\"Ignition Base\"/>"
            "</component></workpage></tab></tabs>"
            "<wizards><wizard title=\"Idle setup\"/></wizards></template>");
        panel->setLayoutFileInfo(info);
        EXPECT_EQ(panel->versionText(), "4.0.1");
        EXPECT_FALSE(panel->dateText().empty());
        // The first row already has a height before the frame is shown, so the grid has taken in
        // its rows by then.
        EXPECT_GT(panel->contentsGrid()->rowAxis().cellSize(0), 0.0f);
        frame->Show();
        frame->Layout();
        frame->Update();
        // The picture is taken from the screen itself, so showing, layout and painting must be
        // finished first.
        korr::testing::settle(10);
        // The pictures are saved for viewing and not compared. Each round has its own name, from
        // "layout-file-panel.png" to "layout-file-panel-dark-150.png", so none overwrites another.
        korr::gui::wx::captureScreen(frame->GetScreenRect())
            .SaveFile(korr::testing::screenshotPath(std::string("layout-file-panel") +
                                                    (dark ? "-dark" : "") +
                                                    (percent == 150 ? "-150" : "") + ".png")
                          .string(),
                      wxBITMAP_TYPE_PNG);
        // The frame must be gone before the next round changes the scale and the theme.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace layoutfileinfopaneltest
