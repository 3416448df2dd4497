// Unit preferences on a real main frame connected to the in-process
// simulator: a unit preference view added through a work page's add-view
// menu switches the display unit of a user scalar, which the objects it
// scales (the map's grid among them) and the units dialog (opened by its
// frame command) show at once, and the choice is written to the user's
// "units.qxu". The units dialog
// keeps the sort a header click gave it when it is opened again, and its
// Help button asks the frame for the units page.
#include "app/calibration_tools/UserScalarConfigDialog.h"
#include "app/dashboard/UnitViews.h"
#include "app/dashboard/UserScalarSelector.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/session/Session.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/Views.h"
#include "app/workspace/WorkPage.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitPreferences.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/menu.h>

namespace mainframeunitstest {

using korr::String;
using korr::units::UnitRef;
namespace gw = korr::gui::wx;

class MainFrameUnitsTest : public walkframe::SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        vellora::UserScalar* boost = unit->createUserScalar();
        boost->setName(String("Boost"));
        boost->setUnits(UnitRef::fromScriptId(L"pressure:kPa"));
        boost->setScaled(true);
        vellora::Parameter* gauge = simtest::addParameter(*unit, "boost", 0x6304, 2);
        gauge->setUserScalarIndex(boost->vdfIndex());
        // The map's values are boost pressures too, large enough to show
        // in psi.
        unit->findMap(String("fuel"))->setUserScalarIndex(boost->vdfIndex());
        for (auto& [address, bytes] : pokes)
            if (address == walkframe::kMap)
                bytes = {100, 150, 200, 250, 30, 60};
        vellora::UserScalar* zeta = unit->createUserScalar();
        zeta->setName(String("Zeta"));
        zeta->setUnits(UnitRef::fromScriptId(L"temperature:C"));
    }

    // The frame's units command, through its menu item.
    txcore::UserScalarConfigDialog* openUnitsDialog()
    {
        gw::Action* command = frame->actions()->find("actions/units");
        if (!command || !command->isEnabled())
            return nullptr;
        wxMenu* holder = nullptr;
        if (!frame->GetMenuBar()->FindItem(command->id(), &holder))
            return nullptr;
        holder->SendEvent(command->id());
        korr::testing::pumpEvents();
        return frame->unitsDialog();
    }
};

TEST_F(MainFrameUnitsTest, APreferenceViewSwitchesAUserScalarsUnit)
{
    // As start-up registers the dashboard's and the calibration's views.
    txcore::registerUnitViews();
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::Vdf* definition = session->vdf();
    vellora::MetaObject* gauge = definition->findItem(String("boost"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->units(), String("kPa"));

    txcore::MainDocumentPanel* documents = frame->documentPanel();
    auto* page = dynamic_cast<txcore::WorkPage*>(documents->addWorkPage(String("Units")));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Units"))));

    // Maps > fuel > Grid: the map's grid on the page, its values in kPa.
    vellora::MetaObject* map = definition->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return walkframe::itemLabelled(*frame->menus().maps, "fuel") != nullptr;
    });
    wxMenuItem* mapItem = walkframe::itemLabelled(*frame->menus().maps, "fuel");
    ASSERT_NE(mapItem, nullptr);
    ASSERT_NE(mapItem->GetSubMenu(), nullptr);
    wxMenuItem* gridItem = walkframe::itemLabelled(*mapItem->GetSubMenu(), "Grid");
    ASSERT_NE(gridItem, nullptr);
    mapItem->GetSubMenu()->SendEvent(gridItem->GetId());
    korr::testing::pumpEvents();
    auto* grid = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(grid, nullptr);
    grid->grid()->Refresh();
    grid->grid()->Update();
    korr::testing::pumpEvents();
    const auto cell = [&](int row, int column) {
        return grid->grid()->cellText(korr::MetaGrid2::Values, row, column, nullptr);
    };
    EXPECT_EQ(cell(0, 0), String("150"));
    const double kPa =
        grid->objectModel()->getScaled(grid->objectModel()->makeIndex(0, 0), nullptr).toDouble();
    ASSERT_GT(kPa, 0);
    EXPECT_EQ(map->units(), String("kPa"));
    gw::MenuPopup menu;
    txcore::addAddViewMenuItems(*page, menu);
    wxMenuItem* item = walkframe::itemLabelled(menu, "Unit Preference");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsEnabled());
    item->GetMenu()->SendEvent(item->GetId());
    korr::testing::pumpEvents();
    auto* view = dynamic_cast<txcore::UnitPreferenceView*>(
        wxWindow::FindWindowByName("UnitPreferenceView", page));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->preferences(), session->unitPreferences());

    view->setUserScalarName(String("Boost"));
    txcore::UserScalarSelector& selector = view->selector();
    ASSERT_NE(selector.scalar(), nullptr);
    selector.chooseRow(selector.displayUnits().indexOfUnit(String("psi")));
    EXPECT_EQ(gauge->units(), String("psi"));
    // The grid shows the map's values in psi at once.
    EXPECT_EQ(map->units(), String("psi"));
    const double psi =
        grid->objectModel()->getScaled(grid->objectModel()->makeIndex(0, 0), nullptr).toDouble();
    EXPECT_NEAR(psi, kPa * 0.1450377, 0.5) << "shown to the map's whole units";
    // The cell drawn first: 150 kPa, about 21.8 psi.
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            grid->grid()->Refresh();
            grid->grid()->Update();
            return cell(0, 0) == String("22");
        },
        std::chrono::seconds(5)))
        << cell(0, 0);
    EXPECT_TRUE(korr::pathExists(korr::units::UnitPreferences::userFile()));

    // The units dialog, from the frame's command, lists the choice.
    txcore::UserScalarConfigDialog* dialog = openUnitsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->session(), session);
    txcore::UserScalarListModel& rows = dialog->model();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(rows.index(0, 0), korr::DisplayRole), String("Boost"));
    EXPECT_EQ(rows.unitText(0), String("Pounds per square inch [psi]"));
    // As the program shows it, its pictures and all.
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        korr::testing::settle();
        wxBitmap shot;
        gw::renderWindowToBitmap(dialog, shot, 24);
        ASSERT_TRUE(shot.IsOk());
        EXPECT_TRUE(shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("walk-units-dialog.png").string(), wxBITMAP_TYPE_PNG));
    }
    dialog->Close();
    korr::testing::pumpEvents();
}

TEST_F(MainFrameUnitsTest, TheUnitsDialogKeepsItsSortAndOpensItsHelp)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::UserScalarConfigDialog* dialog = openUnitsDialog();
    ASSERT_NE(dialog, nullptr);
    auto names = [](txcore::UserScalarConfigDialog& shown) {
        std::vector<String> texts;
        for (int row = 0; row < shown.sorted().rowCount(); ++row)
            texts.push_back(shown.scalarAtRow(row)->name());
        return texts;
    };
    EXPECT_EQ(names(*dialog), (std::vector<String>{String("Boost"), String("Zeta")}));

    // A click on the name's header: from ascending to descending.
    gw::HeaderView* header = dialog->grid().headerView();
    gw::KorrWxHeaderEvent event(gw::KORR_EVT_HEADER_CLICK, header->GetId());
    event.setItem(0);
    header->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(header->sortOrder(0), 2);
    EXPECT_EQ(names(*dialog), (std::vector<String>{String("Zeta"), String("Boost")}));
    dialog->Close();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        korr::testing::runPendingCalls(1);
        return frame->unitsDialog() == nullptr;
    }));

    dialog = openUnitsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(names(*dialog), (std::vector<String>{String("Zeta"), String("Boost")}));
    EXPECT_EQ(dialog->grid().headerView()->sortOrder(0), 2);

    // No help folder beside the test program: the frame says so.
    {
        gw::SilentModeScope silent;
        korr::clearLastMessage();
        wxCommandEvent click(wxEVT_BUTTON, dialog->helpButton().GetId());
        click.SetEventObject(&dialog->helpButton());
        dialog->helpButton().ProcessWindowEvent(click);
        EXPECT_EQ(korr::lastMessage(), String("Help file not found."));
    }
    dialog->Close();
    korr::testing::pumpEvents();
}

} // namespace mainframeunitstest
