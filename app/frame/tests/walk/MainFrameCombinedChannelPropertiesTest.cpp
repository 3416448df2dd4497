// Two channel lists selected together on a work page of the real main frame
// connected to the in-process simulator: the properties panel shows what
// they share, and an update rate or a number of decimal places chosen there
// reaches the selected rows of both lists; selecting one list again shows
// that list's own properties, and so does closing one of the two while
// their shared set is shown.
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/Session.h"
#include "app/views/IViewHost.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/PropertyForm.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace mainframecombinedchannelpropertiestest {

using korr::String;

class MainFrameCombinedChannelPropertiesTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    std::vector<txcore::ParameterGridPanel*> lists()
    {
        std::vector<txcore::ParameterGridPanel*> found;
        std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
            if (auto* list = dynamic_cast<txcore::ParameterGridPanel*>(window))
                found.push_back(list);
            for (wxWindow* child : window->GetChildren())
                walk(child);
        };
        walk(frame);
        return found;
    }
    txcore::ParameterGridPanel* addList(vellora::MetaObject* channel)
    {
        const std::vector<txcore::ParameterGridPanel*> before = lists();
        frame->menus().channels->SendEvent(frame->actions()->find("actions/addChannelList")->id());
        korr::testing::pumpEvents();
        for (txcore::ParameterGridPanel* list : lists())
            if (std::find(before.begin(), before.end(), list) == before.end()) {
                list->addObject(channel);
                korr::ModelSelection row;
                row.selectRange(korr::ModelIndex(0, 0), korr::ModelIndex(0, 0));
                list->grid()->setSelection(row);
                return list;
            }
        return nullptr;
    }
    // Both windows selected on the page (as a rubber band selects them).
    void selectBoth(txcore::WorkPage& page, txcore::ParameterGridPanel& a,
                    txcore::ParameterGridPanel& b)
    {
        page.placedArea()->selectComponents({a.dockedWindow(), b.dockedWindow()});
        korr::testing::pumpEvents();
        // The page holds the focus after a rubber band: the panel shows it.
        frame->viewServices().host->showProperties(&page, false);
        korr::testing::pumpEvents();
    }
    korr::Property* shown(const char* name)
    {
        txcore::PropertiesPanel* panel = txcore::PropertiesPanel::instance();
        auto* model = panel ? dynamic_cast<korr::PropertyModel*>(panel->form()->model()) : nullptr;
        korr::PropertyNode* node = model ? model->findNode(String(name)) : nullptr;
        return node ? node->property.get() : nullptr;
    }
};

TEST_F(MainFrameCombinedChannelPropertiesTest, TwoSelectedListsShareTheirRateInTheProperties)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_TRUE(documents->addWorkPage(String("Combined walk")));
    documents->selectPage(documents->findPage(korr::Variant(String("Combined walk"))));
    txcore::ParameterGridPanel* first = addList(rpm);
    txcore::ParameterGridPanel* second = addList(rpm);
    ASSERT_TRUE(first && second);
    first->setUpdateRateAt(0, 1);
    second->setUpdateRateAt(0, 5);
    first->setDecimalPlaces(2);
    txcore::WorkPage* page = txcore::WorkPage::fromWindow(first);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(txcore::WorkPage::fromWindow(second), page);
    ASSERT_TRUE(first->dockedWindow() && second->dockedWindow());

    selectBoth(*page, *first, *second);
    ASSERT_NE(page->combinedProperties(), nullptr);
    korr::Property* rate = shown("Update Rate");
    ASSERT_NE(rate, nullptr) << "the panel shows what both lists share";
    EXPECT_TRUE(rate->isMulti());
    EXPECT_FALSE(rate->isUniform()) << "rates 1 and 5";
    EXPECT_EQ(shown("Channel"), nullptr) << "each list's own channel is not shared";
    EXPECT_NE(shown("Value Bars"), nullptr);
    rate->setValueText(String("7 (Slowest)"));
    EXPECT_EQ(first->updateRateAt(0), 7);
    EXPECT_EQ(second->updateRateAt(0), 7);

    korr::Property* places = shown("Decimal Places");
    ASSERT_NE(places, nullptr);
    EXPECT_TRUE(places->isMulti());
    EXPECT_FALSE(places->isUniform()) << "2 and Auto";
    places->setValueText(String("3"));
    EXPECT_EQ(first->commonDecimalPlaces(), 3);
    EXPECT_EQ(second->commonDecimalPlaces(), 3);
    korr::Property* limits = shown("Limits");
    ASSERT_NE(limits, nullptr);
    EXPECT_TRUE(limits->isMulti());
    EXPECT_EQ(limits->valueText(), String("{limits}"));

    // One list selected again: the panel follows with that list's own set.
    page->placedArea()->deselectAll();
    page->placedArea()->selectComponents({first->dockedWindow()});
    korr::testing::pumpEvents();
    EXPECT_EQ(page->combinedProperties(), nullptr);
    korr::Property* own = shown("Channel");
    ASSERT_NE(own, nullptr) << "one list: its channel again";
    EXPECT_FALSE(own->isMulti());

    // Both again, then one of them closed while their set is shown: the
    // panel lets the set go and shows what is left.
    page->placedArea()->deselectAll();
    selectBoth(*page, *first, *second);
    ASSERT_NE(page->combinedProperties(), nullptr);
    ASSERT_NE(shown("Update Rate"), nullptr);
    ASSERT_TRUE(shown("Update Rate")->isMulti());
    txcore::DockedWindow* closing = second->dockedWindow();
    ASSERT_TRUE(closing->closeTabOfView(second));
    // The window goes on a later turn of the loop, once idle.
    korr::testing::runPendingCalls(4);
    EXPECT_EQ(lists(), std::vector<txcore::ParameterGridPanel*>{first})
        << "the closed list is gone";
    EXPECT_EQ(page->combinedProperties(), nullptr) << "no set of a closed list";
    for (const char* name : {"Update Rate", "Decimal Places", "Limits"}) {
        korr::Property* left = shown(name);
        ASSERT_NE(left, nullptr) << "the list left selected shows its own " << name;
        EXPECT_FALSE(left->isMulti()) << name;
    }
    txcore::PropertiesPanel::instance()->form()->Refresh();
    txcore::PropertiesPanel::instance()->form()->Update();
    korr::testing::pumpEvents();
    first->setUpdateRateAt(0, 2);
    EXPECT_EQ(shown("Update Rate")->valueText(), String("2 (Quarter Speed)"));
}

} // namespace mainframecombinedchannelpropertiestest
