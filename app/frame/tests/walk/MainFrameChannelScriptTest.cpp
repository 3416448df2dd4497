// A channel script on a real main frame connected to the in-process
// simulator, with the program's script engine: the row's calculateRaw goes
// into the unit's channel on the simulator's tick, the list shows it, and a
// new text takes over on the next tick. (The engine is started once for the
// program by the script walk's environment.)
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/Session.h"
#include "core/foundation/values/Variant.h"
#include "ecu/definition/Vdf.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>

namespace mainframechannelscripttest {

using korr::String;

using walkframe::findWindow;

class MainFrameChannelScriptTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    txcore::ParameterGridPanel* openList()
    {
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        if (!documents->addWorkPage(String("Channel scripts")))
            return nullptr;
        documents->selectPage(documents->findPage(korr::Variant(String("Channel scripts"))));
        frame->menus().channels->SendEvent(frame->actions()->find("actions/addChannelList")->id());
        korr::testing::pumpEvents();
        return findWindow<txcore::ParameterGridPanel>(frame);
    }
    std::uint16_t unitWord(std::uint32_t address)
    {
        const simtest::Bytes bytes = unitBytes(address, 2);
        return std::uint16_t(bytes.at(0) | bytes.at(1) << 8);
    }
};

TEST_F(MainFrameChannelScriptTest, CalculateRawDrivesTheUnitsChannel)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* load = frame->session()->vdf()->findItem(String("LOAD"));
    ASSERT_NE(load, nullptr);
    txcore::ParameterGridPanel* list = openList();
    ASSERT_NE(list, nullptr);
    list->addObject(load);
    korr::ParamEntry* entry = list->parameterModel()->entry(0);
    ASSERT_NE(entry, nullptr);
    // The script keeps its state in its globals between ticks.
    entry->setScript(String("var n = 320; function calculateRaw() { n = 321; return n; }"));
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitWord(walkframe::kLoad) == 321; },
                                         std::chrono::seconds(30)));
    txcore::ParameterGridModel* model = list->parameterModel();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            list->refreshIfDirty();
            return model->text(model->index(0, 1), korr::DisplayRole) == String("321");
        },
        std::chrono::seconds(30)));

    entry->setScript(String("function calculateRaw() { return 1234; }"));
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitWord(walkframe::kLoad) == 1234; },
                                         std::chrono::seconds(30)));
}

} // namespace mainframechannelscripttest
