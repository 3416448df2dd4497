// The fuel map commands on a real main frame connected to the in-process
// simulator: on the map grid panel of the unit's map "fuel" (with the
// unit's scale factor, crank tables and secondary-injector ratio), the
// context menu's "Change Injectors/Pressure" carries the calibration over to
// injectors of twice the flow and "Rescale Fuel Map" brings the largest site
// to 240; each writes the unit's memory as one undo step, and Edit > Undo
// puts the unit's values back.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/session/Session.h"
#include "app/tools/EditingTools.h"
#include "app/tools/ResizeInjectorsDialog.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/Views.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/Menu.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/msgdlg.h>

namespace mainframefuelmaptest {

using korr::String;
using simtest::Bytes;
namespace gw = korr::gui::wx;

using walkframe::itemLabelled;
using walkframe::kMap;

// Places for the extra objects within the calibration area. The two options take one byte each,
// side by side; the tables take three bytes each, C0 to C2 and C8 to CA, so nothing overlaps.
constexpr std::uint32_t kMspb = simtest::kCalStart + 0xB0;
constexpr std::uint32_t kSecondary = simtest::kCalStart + 0xB1;
constexpr std::uint32_t kCrankFuel = simtest::kCalStart + 0xC0;
constexpr std::uint32_t kCrankPulse = simtest::kCalStart + 0xC8;

// Adds the objects that the two fuel commands change along with the map, and helpers that act as
// the user would: pick a context-menu item, choose Edit > Undo, then wait for the unit's memory to
// show the result.
class MainFrameFuelMapTest : public walkframe::SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        option("mspb", kMspb);
        option("secondary", kSecondary);
        table("crank fuel", kCrankFuel);
        table("crank pulse", kCrankPulse);
        // After the fixture's own bytes of the map.
        pokes.emplace_back(kMap, Bytes{12, 24, 36, 48, 60, 120});
        // The start values keep the expected results whole: 10 halves to 5, and every crank table
        // byte is even, so halving loses nothing to rounding.
        pokes.emplace_back(kMspb, Bytes{10});
        pokes.emplace_back(kSecondary, Bytes{30});
        pokes.emplace_back(kCrankFuel, Bytes{100, 50, 20});
        pokes.emplace_back(kCrankPulse, Bytes{200, 10, 4});
    }
    void option(const char* name, std::uint32_t address)
    {
        vellora::Option* o = unit->createOption();
        o->setName(String(name));
        o->setDataType(11);
        o->setAddress(address, 1);
    }
    // Three one-byte sites whose axis starts at 0 and steps by 1, giving 0, 1 and 2.
    void table(const char* name, std::uint32_t address)
    {
        vellora::Table* t = unit->createTable();
        t->setName(String(name));
        t->setDataType(11);
        t->setAddress(address, 1);
        t->xAxis().setCount(3);
        t->xAxis().setStartAndStep(0, 1);
    }
    // Runs the grid's context-menu item with that label.
    void runMenuItem(korr::MapGridPanel& panel, const std::string& label)
    {
        gw::MenuPopup menu;
        // The menu is filled but not shown; the command is sent to it directly below.
        panel.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        wxMenuItem* item = itemLabelled(menu, label);
        ASSERT_NE(item, nullptr) << label;
        ASSERT_TRUE(item->IsEnabled()) << label;
        // Sent to the menu that holds the item, which need not be the popup itself if the item
        // sits in a submenu.
        item->GetMenu()->SendEvent(item->GetId());
        korr::testing::pumpEvents();
    }
    // The action's enabled state is awaited with idle processing, since it need not change at the
    // moment the command is recorded. The wait's result is dropped; the ASSERT after it reports a
    // timeout.
    void undo()
    {
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return frame->actions()->find("actions/undo")->isEnabled();
        });
        gw::Action* action = frame->actions()->find("actions/undo");
        ASSERT_TRUE(action->isEnabled());
        frame->menus().edit->SendEvent(action->id());
    }
    // Writes reach the simulator some time after the command returns, so this polls for up to 30
    // seconds. It reads as many bytes as are expected and returns false if they never match.
    bool unitHolds(std::uint32_t address, const Bytes& bytes)
    {
        return korr::testing::pumpUntil([&] { return unitBytes(address, bytes.size()) == bytes; },
                                        std::chrono::seconds(30));
    }
};

TEST_F(MainFrameFuelMapTest, ResizeAndRescaleWriteTheUnitAndAreUndone)
{
    korr::registerCalibrationViews();
    // Adds the editing tools to the openers already installed. The scope is a local of the test,
    // so it covers both menu commands below.
    const korr::EditorToolOpenersHook::Scope tools(
        korr::withEditingTools(korr::EditorToolOpenersHook::get()));
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Fuel"));
    ASSERT_NE(page, nullptr);
    // The new page is selected before the grid view is opened on it.
    documents->selectPage(documents->findPage(korr::Variant(String("Fuel"))));
    auto* panel =
        dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, map, page));
    ASSERT_NE(panel, nullptr);
    korr::testing::pumpEvents();
    const Bytes original{12, 24, 36, 48, 60, 120};
    // Confirms the starting bytes, so that later matches show a real change and undo has a known
    // state to return to.
    ASSERT_TRUE(unitHolds(kMap, original));

    std::vector<std::string> messages;
    // Answers every dialog the commands raise: message boxes are recorded and accepted, the
    // injector dialog is filled in, and anything else is cancelled.
    const gw::ModalRunnerHook::Scope answers([&](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
            messages.push_back(box->GetMessage().utf8_string());
            return int(wxID_OK);
        }
        auto* resize = dynamic_cast<korr::ResizeInjectorsDialog*>(&dialog);
        if (!resize)
            return int(wxID_CANCEL);
        // The pressure stays at 3 on both sides, so only the flow counts: 220 to 440 is a ratio of
        // 2.
        for (auto [edit, text] :
             {std::pair{resize->oldFlowEdit(), "220"}, std::pair{resize->oldPressureEdit(), "3"},
              std::pair{resize->newFlowEdit(), "440"}, std::pair{resize->newPressureEdit(), "3"}}) {
            edit->SetValue(String(text));
            // Each edit is committed as soon as its text is set, so all four values are in place
            // before accept() runs.
            edit->commit();
        }
        resize->accept();
        // The dialog is not run modally here, so the code left by accept() is handed back as its
        // result.
        return resize->GetReturnCode();
    });

    // Twice the flow: the fuel and the crank tables halve, the secondary
    // ratio doubles.
    int before = history.position();
    // Worked through for one site: 12 x 220 / 440 = 6. The secondary ratio goes the other way, 30
    // x 440 / 220 = 60.
    runMenuItem(*panel, "Change Injectors/Pressure");
    // Four objects change, yet the history moves by one, so a single undo has to restore them
    // together.
    EXPECT_EQ(history.position(), before + 1);
    // Comparing the whole list also shows that no other message appeared.
    EXPECT_EQ(messages,
              std::vector<std::string>{
                  "You will now need to set up the battery offset curve for your injector."});
    EXPECT_TRUE(unitHolds(kMap, Bytes{6, 12, 18, 24, 30, 60}));
    EXPECT_TRUE(unitHolds(kCrankFuel, Bytes{50, 25, 10}));
    EXPECT_TRUE(unitHolds(kCrankPulse, Bytes{100, 5, 2}));
    EXPECT_TRUE(unitHolds(kSecondary, Bytes{60}));
    undo();
    EXPECT_TRUE(unitHolds(kMap, original));
    EXPECT_TRUE(unitHolds(kCrankFuel, Bytes{100, 50, 20}));
    EXPECT_TRUE(unitHolds(kSecondary, Bytes{30}));

    // 10 x 120 / 240: the factor halves, every site doubles.
    messages.clear();
    // Read again, because the undo above has moved the position since it was last taken.
    before = history.position();
    runMenuItem(*panel, "Rescale Fuel Map");
    EXPECT_EQ(history.position(), before + 1);
    EXPECT_EQ(messages, std::vector<std::string>{"The map was successfully rescaled."});
    // Site times factor is unchanged by the rescale: 12 x 10 and 24 x 5 are both 120, so the fuel
    // delivered by each site stays the same.
    EXPECT_TRUE(unitHolds(kMap, Bytes{24, 48, 72, 96, 120, 240}));
    EXPECT_TRUE(unitHolds(kMspb, Bytes{5}));
    undo();
    EXPECT_TRUE(unitHolds(kMap, original));
    // The sites and the factor must come back together; restoring only one of them would change
    // that product.
    EXPECT_TRUE(unitHolds(kMspb, Bytes{10}));
}

} // namespace mainframefuelmaptest
