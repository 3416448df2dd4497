#include "app/workspace/panels/A2LMessagesPanel.h"

#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/windows/ParserScriptDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <wx/frame.h>
#include <wx/stc/stc.h>

namespace {

using txcore::A2LMessage;
using txcore::A2LMessageModel;
using txcore::A2LMessagesPanel;
namespace gw = korr::gui::wx;

A2LMessage message(int code, const korr::String& file, int line, int column, const char* text)
{
    A2LMessage m;
    m.code = code;
    m.file = file;
    m.line = line;
    m.column = column;
    m.text = text;
    return m;
}

TEST(A2LMessageModelTest, IconDescriptionFileAndLineOfEachMessage)
{
    const gw::ProgramGraphicsScope graphics;
    const struct
    {
        int code;
        const char* icon;
        const char* description;
    } cases[] = {
        {3005, "error.png", "Expected tag: MEASUREMENT"},
        {3999, "error.png", "Error: MEASUREMENT"},
        {4000, "warning.png", "Warning: MEASUREMENT"},
        {4001, "warning.png", "Ignored unexpected node: MEASUREMENT"},
        {5, "error.png", "Error: MEASUREMENT"},
    };
    auto model = korr::makeRC<A2LMessageModel>();
    for (const auto& c : cases)
        model->append(message(c.code, "/data/units/engine.a2l", 12, 3, "MEASUREMENT"));
    model->append(message(1001, "", 1, 1, "x"));
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->columnTitle(0), "Description");
    EXPECT_EQ(model->columnTitle(1), "File");
    EXPECT_EQ(model->columnTitle(2), "Line");
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].code);
        EXPECT_EQ(txcore::a2lMessageIcon(cases[row].code), cases[row].icon);
        korr::ui::Icon image;
        EXPECT_TRUE(model->data(model->index(row, 0), korr::ImageRole).tryGetIcon(image) &&
                    korr::gui::wx::Icon(image).bitmap(100).IsOk());
        EXPECT_EQ(model->text(model->index(row, 0), korr::DisplayRole), cases[row].description);
        EXPECT_EQ(model->text(model->index(row, 1), korr::DisplayRole), "engine.a2l");
        EXPECT_EQ(model->text(model->index(row, 2), korr::DisplayRole), "12");
    }
    EXPECT_EQ(model->text(model->index(5, 1), korr::DisplayRole), "");
}

TEST(A2LMessageModelTest, TheReporterAppendsInOrderAnnouncingEachRow)
{
    A2LMessageModel model;
    std::vector<std::string> events;
    model.rowsInserted.connect([&](const korr::ModelIndex&, int first, int last) {
        events.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
    });
    model.changed.connect([&](const korr::ModelSelection& selection, const korr::Model*) {
        events.push_back(selection.isEmpty() ? "reset" : "change");
    });
    txcore::A2LMessageReporter reporter(model);
    reporter.report(A2L::Report("first", 3005, {"a.a2l", 4, 2}));
    reporter.report(A2L::Report("second", 4001, {"b.a2l", 9, 1}));
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.at(0).text, "first");
    EXPECT_EQ(model.at(1).file, "b.a2l");
    EXPECT_EQ(model.at(1).line, 9);
    EXPECT_EQ(events, (std::vector<std::string>{"insert 0-0", "reset", "insert 1-1", "reset"}));
}

// Two A2L files; the panel under a frame; user settings in memory.
class A2LMessagesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsAccessor.emplace([this] { return &settings; });
        first = korr::testing::pathText(dir / "first.a2l");
        korr::testing::writeFile(first.toUtf8(), "/begin PROJECT p\n  one\n  two three\n/end\n");
        second = korr::testing::pathText(dir / "second.a2l");
        korr::testing::writeFile(second.toUtf8(), "x\ny\n");
        window = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(600, 400));
        window->Show();
        wxTheApp->SetTopWindow(window);
        panel = new A2LMessagesPanel(window);
        window->SendSizeEvent();
    }
    void TearDown() override
    {
        for (const korr::String& path : {first, second})
            if (gw::ParserScriptDialog* viewer = gw::ParserScriptDialog::viewerFor(path))
                viewer->Destroy();
        delete window;
        korr::testing::pumpEvents();
        settingsAccessor.reset();
    }

    std::vector<A2LMessage> load() const
    {
        return {message(3005, first, 3, 5, "tag"), message(4001, first, 1, 1, "node"),
                message(2005, second, 2, 1, "id")};
    }

    // The messages' pictures come from the program's icons.
    const gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::MemorySettings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    korr::String first;
    korr::String second;
    wxFrame* window = nullptr;
    A2LMessagesPanel* panel = nullptr;
};

TEST_F(A2LMessagesPanelTest, AMessageOpensItsFilesOneViewerAtItsPlace)
{
    txcore::showA2LLoadMessages(load(), panel);
    ASSERT_EQ(panel->messages()->count(), 3);

    panel->openMessage(0);
    gw::ParserScriptDialog* viewer = gw::ParserScriptDialog::viewerFor(first);
    ASSERT_NE(viewer, nullptr);
    wxStyledTextCtrl* stc = viewer->editor();
    EXPECT_EQ(stc->GetCurrentLine(), 2);
    EXPECT_EQ(stc->GetColumn(stc->GetCurrentPos()), 4);

    // Line 1, column 1: the file's start, in the same viewer.
    panel->openMessage(1);
    EXPECT_EQ(gw::ParserScriptDialog::viewerFor(first), viewer);
    EXPECT_EQ(stc->GetCurrentPos(), 0);

    panel->openMessage(2);
    EXPECT_NE(gw::ParserScriptDialog::viewerFor(second), nullptr);
    EXPECT_NE(gw::ParserScriptDialog::viewerFor(second), viewer);

    // Rows outside the model open nothing.
    viewer->Destroy();
    for (int row : {-1, 3, 100})
        panel->openMessage(row);
    EXPECT_EQ(gw::ParserScriptDialog::viewerFor(first), nullptr);

    // A window that is no messages panel, or no messages: nothing changes.
    txcore::showA2LLoadMessages(load(), window);
    txcore::showA2LLoadMessages({}, panel);
    EXPECT_EQ(panel->messages()->count(), 3);
}

TEST_F(A2LMessagesPanelTest, TheLineColumnIsNarrowAndStoredWidthsWin)
{
    txcore::showA2LLoadMessages(load(), panel);
    korr::gui::GridAxis& columns = panel->grid().grid()->columnAxis();
    ASSERT_EQ(columns.count(), 3);
    EXPECT_EQ(int(columns.cellSize(2) + 0.5f), 80) << columns.extent();

    // The user's widths are written before another model replaces the
    // shown one and read back after it.
    const int widths[] = {300, 120, 55};
    columns.setSizes(widths, 3);
    const auto sizes = [&] {
        std::vector<int> all;
        for (int c = 0; c < columns.count(); ++c)
            all.push_back(int(columns.cellSize(c) + 0.5f));
        return all;
    };
    const std::vector<int> chosen = sizes();
    ASSERT_NE(chosen[2], 80);
    txcore::showA2LLoadMessages(load(), panel);
    EXPECT_TRUE(settings.values.count(A2LMessagesPanel::kGridKey));
    EXPECT_EQ(sizes(), chosen);
}

TEST_F(A2LMessagesPanelTest, TheRegistryHandsOutTheOnePanel)
{
    txcore::registerWorkspacePanels();
    auto& views = korr::ViewRegistry::instance();
    wxWindow* kept = views.makeView("A2LMESSAGESPANEL", window);
    ASSERT_NE(dynamic_cast<A2LMessagesPanel*>(kept), nullptr);
    EXPECT_NE(kept, panel);
    EXPECT_EQ(views.makeView("A2LMessagesPanel", window), kept);
}

} // namespace
