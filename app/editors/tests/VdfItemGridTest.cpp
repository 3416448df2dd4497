// The grid of a definition-item list over a real session: its lock and the
// empty add row, the Tab walk through its key handling, the column weights
// kept across column changes, the state a layout stores with the view, and
// one layout per animation tick however many values changed.
#include "app/editors/OptionGridModel.h"
#include "app/editors/OptionGridPanels.h"
#include "app/graphs/CalibrationViews.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/AnimTimer.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

using namespace korr;

namespace vdf_item_grid_test {

namespace gw = korr::gui::wx;
using txcore::OptionSelectGridPanel;

class VdfItemGridTest : public sessiontest::SessionTest
{
protected:
    // The options go into the definition before the base set-up and before the session is made.
    // The view types are registered here because writeView and readView go through the registry.
    void SetUp() override
    {
        for (const char* name : {"IdleMode", "FanMode", "BoostMode"}) {
            vellora::Option* option = vdf->createOption();
            option->setName(String(name));
            // The size is taken before the option is added, so the three options lie at offsets
            // 0x20, 0x21 and 0x22.
            option->setAddress(sessiontest::kCalStart + 0x20 + std::uint32_t(options.size()), 1);
            options.push_back(option);
        }
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "item grid", wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        registerCalibrationViews();
        panel = new OptionSelectGridPanel(frame);
        panel->setSession(session.get());
        panel->SetSize(frame->GetClientSize());
        panel->appendItemsByName({"IdleMode", "FanMode", "BoostMode"});
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        // The panel goes with its frame, and the events left over are handled, before the base
        // class tears down what the panel was using.
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    txcore::AbstractVdfItemGrid& grid() { return *panel->grid(); }
    // Asks the grid's key handling directly; true means the grid used the key itself.
    bool press(int key, bool shift)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        return grid().onNavigationKey(event);
    }
    String writeView(wxWindow* view)
    {
        ArchiveXml out(ArchiveWrite);
        {
            // The scope gives the archive the session for as long as the view is written. The
            // block closes the root element before the text is taken below; otherwise the element
            // would still be open.
            txcore::ViewSessionArchiveScope scope(out, session.get());
            ArchiveElement root(L"window", out);
            ViewRegistry::instance().archiveWindow(out, view, frame);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    wxWindow* readView(const String& text)
    {
        ArchiveXml in(ArchiveRead);
        in.readFromString(text);
        txcore::ViewSessionArchiveScope scope(in, session.get());
        ArchiveElement root(L"window", in);
        wxWindow* view = nullptr;
        // The same call as for writing: the archive's mode decides the direction. The pointer
        // stays null if no view comes out of the text.
        ViewRegistry::instance().archiveWindow(in, view, frame);
        return view;
    }

    gw::ProgramGraphicsScope graphics;
    std::vector<vellora::Option*> options;
    wxFrame* frame = nullptr;
    OptionSelectGridPanel* panel = nullptr;
};

TEST_F(VdfItemGridTest, AddRowOnlyWhileUnlockedAndLockChangesSignalled)
{
    std::vector<bool> signalled;
    // Only real changes of the lock are signalled. The first unlock changes nothing, locking gives
    // true, the page lock and the unlock under it change nothing as the grid stays locked, and
    // releasing the page gives false: two signals in five calls.
    grid().lockChanged.connect([&](bool locked) { signalled.push_back(locked); });
    txcore::VdfItemGridModel& model = *panel->model();
    grid().setLocked(false);
    // Three options and the empty row for adding another; under a lock only the three remain.
    EXPECT_EQ(model.rowCount(), 4) << "unlocked and unsorted: the add row";
    grid().setLocked(true);
    EXPECT_EQ(model.rowCount(), 3);
    grid().setPageLocked(true);
    grid().setLocked(false);
    EXPECT_TRUE(grid().isLocked()) << "the page still locks it";
    EXPECT_EQ(model.rowCount(), 3);
    grid().setPageLocked(false);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));

    grid().setEditable(false);
    grid().setLocked(false);
    EXPECT_TRUE(grid().isLocked()) << "a list that may not be edited stays locked";
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(VdfItemGridTest, TabWalksTheCellsAndShiftTabOnTheFirstNameGoesRight)
{
    grid().selectRow(0);
    ASSERT_EQ(grid().currentColumn(), 0);
    // There is no cell before the first name, so Shift+Tab goes right to column 1 instead. Tab
    // from there goes on to the name in the next row, and Shift+Tab returns from that name to
    // column 1 of the row above.
    EXPECT_TRUE(press(WXK_TAB, true));
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(grid().currentColumn(), 1);
    EXPECT_TRUE(press(WXK_TAB, false));
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(grid().currentColumn(), 0);
    EXPECT_TRUE(press(WXK_TAB, true));
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(grid().currentColumn(), 1);
    EXPECT_FALSE(press('A', false)) << "other keys are left to the dispatcher";
}

TEST_F(VdfItemGridTest, HiddenColumnKeepsItsShareAndResetGivesDefaults)
{
    // These are column ids, while the axis counts positions: column 13 is cell 3 of the axis.
    grid().setColumns({0, 1, 2, 13});
    gui::GridAxis& axis = grid().columnAxis();
    ASSERT_EQ(axis.count(), 4);
    const float mine[] = {3.0f, 1.0f, 1.0f, 0.5f};
    axis.setRelativeSizes(mine, 4);
    // Column 13 leaves the axis but its 0.5 has to be remembered under its id, to be given back
    // when the column returns.
    grid().setColumns({0, 1, 2});
    EXPECT_EQ(axis.count(), 3);
    grid().setColumns({0, 1, 2, 13});
    EXPECT_FLOAT_EQ(axis.cellValue(3), 0.5f);
    EXPECT_FLOAT_EQ(axis.cellValue(0), 3.0f);
    grid().resetColumnWeights();
    EXPECT_FLOAT_EQ(axis.cellValue(0), 2.0f);
    EXPECT_FLOAT_EQ(axis.cellValue(1), 1.8f);
    EXPECT_FLOAT_EQ(axis.cellValue(3), 1.0f);
}

TEST_F(VdfItemGridTest, LayoutRestoresCurrentCellWeightsAndLock)
{
    grid().setColumns({0, 1, 2, 13});
    // 0.25 is exact in binary, so it comes through the eight decimals of the text without
    // rounding.
    const float mine[] = {3.0f, 1.0f, 1.0f, 0.25f};
    grid().columnAxis().setRelativeSizes(mine, 4);
    grid().setLocked(true);
    grid().selectRow(2);
    // One column to the right, so the current cell is row 2, column 1, which differs from where
    // selecting a row leaves it.
    grid().moveCursor(1, 0);
    const String text = writeView(panel);
    const std::string xml = text.toUtf8();
    EXPECT_NE(xml.find("<selection row=\"2\" col=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("v=\"0.25000000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<locked>"), std::string::npos) << xml;

    // Null if the registry made no view or one of another type; the test has to stop there, as
    // each check below uses the pointer.
    auto* again = dynamic_cast<OptionSelectGridPanel*>(readView(text));
    ASSERT_NE(again, nullptr);
    again->SetSize(frame->GetClientSize());
    EXPECT_EQ(again->model()->itemCount(), 3);
    EXPECT_TRUE(again->grid()->isLocked());
    EXPECT_EQ(again->grid()->currentRow(), 2);
    EXPECT_EQ(again->grid()->currentColumn(), 1);
    // Asked by column id here, not by position on the axis.
    EXPECT_DOUBLE_EQ(again->grid()->columnWeight(13), 0.25);
    EXPECT_DOUBLE_EQ(again->grid()->columnWeight(0), 3.0);
}

TEST_F(VdfItemGridTest, OneLayoutPerTickWhileShown)
{
    txcore::VdfItemGridModel& model = *panel->model();
    // Two changes before one tick: a single tick has to settle both and leave nothing for a later
    // layout.
    model.markDirty();
    model.markDirty();
    // The tick is sent by hand, so the test neither waits for the timer nor depends on its speed.
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_FALSE(model.needsRepaint());
    EXPECT_FALSE(grid().relayoutIfDirty()) << "nothing changed since the tick";

    panel->Hide();
    model.markDirty();
    gw::AnimTimer::shared()->tick.emit();
    // The tick must leave the mark on a hidden list, or the change would be lost when the list is
    // shown again.
    EXPECT_TRUE(model.needsRepaint()) << "a hidden list waits until it is shown";
}

} // namespace vdf_item_grid_test
