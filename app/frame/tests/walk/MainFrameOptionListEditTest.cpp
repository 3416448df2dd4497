// An option list on a real main frame connected to the in-process simulator:
// a value typed over the list's two options (the "Set value(s)" pop-up)
// reaches the unit as one undo step, the step key moves one option's value
// there, and "Original State" in Edit > History puts the unit's first values
// back.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/session/Session.h"
#include "app/workspace/UndoHistoryPanel.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/app.h>

namespace mainframeoptionlistedittest {

using korr::String;
using simtest::Bytes;
namespace gw = korr::gui::wx;

constexpr std::uint32_t kOptions = simtest::kCalStart + 0xC0;

using walkframe::findWindow;

class MainFrameOptionListEditTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        std::uint32_t address = kOptions;
        for (const char* name : {"IdleMode", "FanMode"}) {
            vellora::Option* option = unit->createOption();
            option->setName(String(name));
            option->setAddress(address++, 1);
        }
        pokes.emplace_back(kOptions, Bytes{2, 3});
    }
    bool unitHolds(const Bytes& bytes)
    {
        return korr::testing::pumpUntil([&] { return unitBytes(kOptions, 2) == bytes; },
                                        std::chrono::seconds(30));
    }
    txcore::UndoHistoryPanel* openHistory()
    {
        gw::Action* action = frame->actions()->find("actions/undoHistory");
        if (!action)
            return nullptr;
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return action->isEnabled();
        });
        if (!action->isEnabled())
            return nullptr;
        frame->menus().edit->SendEvent(action->id());
        korr::testing::pumpEvents();
        return dynamic_cast<txcore::UndoHistoryPanel*>(frame->toolPanel("actions/undoHistory"));
    }
};

TEST_F(MainFrameOptionListEditTest, TypedValueReachesTheUnitAndOriginalStateRestoresIt)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_TRUE(unitHolds(Bytes{2, 3}));
    txcore::Session* session = frame->session();
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents->addWorkPage(String("Options")), nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Options"))));

    // View > Options > Add Option List, with both options.
    frame->menus().options->SendEvent(frame->actions()->find("actions/addOptions")->id());
    korr::testing::pumpEvents();
    auto* list = findWindow<txcore::OptionSelectGridPanel>(frame);
    ASSERT_NE(list, nullptr) << "the option list opened no view";
    list->setOptions({session->vdf()->findItem(String("IdleMode")),
                      session->vdf()->findItem(String("FanMode"))});
    korr::testing::pumpEvents();

    // Both Value cells selected, a digit typed: the pop-up sets both.
    korr::ModelSelection cells;
    cells.select(korr::ModelIndex(0, 1));
    cells.select(korr::ModelIndex(1, 1));
    list->grid()->setSelection(cells);
    const int before = history.position();
    wxWindow* opened = nullptr;
    ASSERT_TRUE(list->grid()->beginTyping(String("7"), &opened));
    auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(opened);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(String(popup->GetTitle()), String("Set value(s)"));
    popup->edit()->ChangeValue("17");
    popup->apply();
    EXPECT_TRUE(unitHolds(Bytes{17, 17})) << "the typed value reaches the unit";
    EXPECT_EQ(history.position(), before + 1) << "one undo step";

    // The step key on the first row only.
    list->grid()->selectRow(0);
    wxKeyEvent plus(wxEVT_KEY_DOWN);
    plus.m_keyCode = '+';
    list->grid()->onKeyDown(plus);
    EXPECT_TRUE(unitHolds(Bytes{18, 17}));

    // Edit > History, "Original State".
    txcore::UndoHistoryPanel* panel = openHistory();
    ASSERT_NE(panel, nullptr) << "Edit > History docked no undo history panel";
    panel->grid()->setSelection(korr::ModelSelection(korr::ModelIndex(0, 0)));
    EXPECT_EQ(history.position(), 0);
    EXPECT_TRUE(unitHolds(Bytes{2, 3})) << "the unit gets the first values back";
    list->refreshIfDirty();
    EXPECT_EQ(list->model()->text(list->model()->index(0, 1), korr::DisplayRole), String("2"));
}

} // namespace mainframeoptionlistedittest
