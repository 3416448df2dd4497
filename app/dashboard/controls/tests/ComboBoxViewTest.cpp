// The combo box view: silent until a script gives it items, one "change"
// for a write of another row and none for the selected one, one for the
// user's choice; the entries are not saved.
#include "app/dashboard/controls/ComboBoxView.h"
#include "app/dashboard/controls/DashboardControls.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/ViewPickers.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/controls/ModelComboBox.h"

namespace editviewstest {
namespace {

using txcore::ComboBoxView;

// Builds combo box views on the fixture's frame and records their "change" events, so that the
// rows reported can be compared with the rows written or chosen. One recorder serves each view
// makeCombo makes, so a test clears it before a step whose events it wants to see alone. The first
// test drives one view through script calls and through its list. The second sends a view through
// XML into another one, and the last, which needs no fixture, asks for the add commands after
// registration.
class ComboBoxViewTest : public EditViewsTest
{
protected:
    ComboBoxView* makeCombo()
    {
        auto* view = new ComboBoxView(frame);
        view->setSession(session.get());
        view->addScriptListener(String("change"), &changes);
        return view;
    }
    std::vector<int> rowsSeen() const
    {
        // An event without arguments gives -99, a row no test writes, so it shows as a mismatch;
        // the EXPECT above it does not stop the loop.
        std::vector<int> rows;
        for (const auto& event : changes.events) {
            EXPECT_EQ(event.size(), 2u) << "the row and its element";
            rows.push_back(event.empty() ? -99 : event[0].toInt());
        }
        return rows;
    }
    EventRecorder changes;
};

TEST_F(ComboBoxViewTest, OneChangePerRowWrittenAndNoneBeforeTheItems)
{
    ComboBoxView* view = makeCombo();
    view->setCurrentRow(0);
    EXPECT_TRUE(changes.events.empty()) << "no items given yet";

    view->setItems({String("a"), String("c")});
    // The row 0 written before the items is not kept for later: the view still has no row
    // selected.
    EXPECT_EQ(view->currentRow(), -1);
    EXPECT_EQ(view->itemText(1), String("c"));
    EXPECT_EQ(view->itemText(2), String());
    EXPECT_TRUE(changes.events.empty()) << "new items raise nothing";

    // The order of the writes matters, as each starts from the row the one before it left. From
    // -1, writing 1 reports 1, writing 1 again reports nothing, and 0 and then -1 each report
    // themselves.
    const struct
    {
        int row;
        std::vector<int> seen;
    } writes[] = {{1, {1}}, {1, {}}, {0, {0}}, {-1, {-1}}};
    for (const auto& write : writes) {
        SCOPED_TRACE(write.row);
        changes.events.clear();
        view->setCurrentRow(write.row);
        EXPECT_EQ(rowsSeen(), write.seen);
        EXPECT_EQ(view->currentRow(), write.row);
    }

    // The user's choice, as the list reports it.
    changes.events.clear();
    // Row 1 differs from the -1 the last write left; choosing the selected row again would be no
    // change.
    view->comboBox()->setCurrentIndex(view->model().index(1, 0));
    EXPECT_EQ(rowsSeen(), std::vector<int>{1});
}

TEST_F(ComboBoxViewTest, ALoadedViewIsEmptyAndSilentUntilAScriptFillsIt)
{
    ComboBoxView* view = makeCombo();
    view->setTitle(String("Gear"));
    view->setItems({String("first"), String("second")});
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The block closes the root element before the text is taken from the archive.
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_FALSE(xml.Contains("second")) << xml;

    ComboBoxView* copy = makeCombo();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    korr::ArchiveElement root(L"view", in);
    copy->serialize(in);
    EXPECT_EQ(copy->model().rowCount(), 0);
    changes.events.clear();
    copy->comboBox()->setCurrentIndex(korr::ModelIndex());
    copy->setCurrentRow(0);
    EXPECT_TRUE(changes.events.empty());
    EXPECT_EQ(String(view->comboBox()->GetToolTipText()), String("Gear"));
}

// The View > Other commands of the three views are on once the dashboard's
// registration has run.
TEST(EditViewsRegistration, TheirCommandsAreAvailableOnceRegistered)
{
    txcore::registerDashboardControls();
    const txcore::ViewPickers pickers;
    for (const char* command : {"addNumberEdit", "addOptionEditor", "addComboBox"})
        EXPECT_TRUE(txcore::isAddViewAvailable(command, pickers)) << command;
}

} // namespace
} // namespace editviewstest
