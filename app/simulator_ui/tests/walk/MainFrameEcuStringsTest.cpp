// The ECU strings on a real main frame connected to the in-process
// simulator: the ECU menu's "ECU Simulator" shows the simulator window, whose
// "ECU Strings" opens the dialog with the running unit's texts; what
// is typed into a "Value" cell goes into the simulator's memory keystroke by
// keystroke, and the frame's next calibration read from the ECU holds it.
// Its pictures over the connected frame, light and dark at 100 and 150 %.
#include "app/frame/AppMainFrame.h"
#include "app/frame/commands/PlainCommands.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/simulator_ui/EcuSimStringsDialog.h"
#include "ecu/objects/EcuString.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/menu.h>

namespace mainframeecustringstest {

namespace gw = korr::gui::wx;
using korr::String;

// In the calibration region, so that a calibration read brings it.
constexpr std::uint32_t kTitle = simtest::kCalStart + 0xC0;

class MainFrameEcuStringsTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        // As start-up: before the frame makes its commands. The fixture's
        // front, installed after, runs the unit the walk connects to.
        txcore::EcuSimPanelServices simulator;
        simulator.settings = &user;
        simulator.folder = korr::testing::pathText(dir.path());
        simulator.lookup = [this](const vellora::EcuIdentityList& identities) {
            return store ? store->definitionLookup()(identities) : nullptr;
        };
        windows = txcore::registerEcuSimulatorWindows(std::move(simulator));
        services.registerCommands = [this](txcore::CommandRegistry& commands) {
            txcore::registerPlainCommands(commands, &user);
        };
        SimulatedFrameTest::SetUp();
        topBefore = wxTheApp->GetTopWindow();
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(topBefore);
        if (frame)
            if (vellora::Ecu* ecu = frame->ecu())
                ecu->commsApi().destroyProtocol();
        windows.reset();
        korr::testing::pumpEvents();
        SimulatedFrameTest::TearDown();
    }
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        vellora::EcuString* title = unit->createEcuString();
        title->setName(String("ECU title"));
        title->setAddress(kTitle, 1);
        title->setLength(8);
        pokes.emplace_back(kTitle, simtest::Bytes{'D', 'E', 'M', 'O', 0, 0, 0, 0});
    }

    // "ECU Simulator" chosen in its menu as a click does, then the
    // simulator window's "ECU Strings"; the dialog it shows.
    txcore::EcuSimStringsDialog* chooseEcuSimulator()
    {
        gw::Action* action = frame->actions()->find("actions/ecuSimulator");
        if (!action || !action->isEnabled())
            return nullptr;
        wxMenu* menu = nullptr;
        wxMenuItem* item = frame->GetMenuBar()->FindItem(action->id(), &menu);
        if (!item || !menu || !item->IsEnabled())
            return nullptr;
        menu->SendEvent(action->id());
        korr::testing::pumpEvents();
        txcore::EcuSimFrame* window = txcore::showEcuSimulator();
        if (!window || !window->IsShown())
            return nullptr;
        auto* strings = find<gw::Button>(
            window, [](gw::Button& button) { return button.GetLabel() == "ECU Strings"; });
        if (!strings)
            return nullptr;
        strings->clicked.emit();
        korr::testing::pumpEvents();
        return find<txcore::EcuSimStringsDialog>(
            window, [](txcore::EcuSimStringsDialog& dialog) { return dialog.IsShown(); });
    }
    template <class T, class Match>
    static T* find(wxWindow* under, const Match& match)
    {
        for (wxWindow* child : under->GetChildren()) {
            if (auto* found = dynamic_cast<T*>(child); found && match(*found))
                return found;
            if (T* inner = find<T>(child, match))
                return inner;
        }
        return nullptr;
    }
    // The row of a name, -1 without one.
    static int rowOf(txcore::EcuSimStringsDialog& dialog, const std::string& name)
    {
        for (int row = 0; row < dialog.model().count(); ++row)
            if (dialog.grid()->cellText(row, 0).utf8_string() == name)
                return row;
        return -1;
    }

    std::shared_ptr<void> windows;
    wxWindow* topBefore = nullptr;
};

TEST_F(MainFrameEcuStringsTest, TypedTextsReachTheSimulatorAndTheNextRead)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::EcuSimStringsDialog* dialog = chooseEcuSimulator();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "ECU Strings");
    EXPECT_FALSE(dialog->IsModal());
    const int row = rowOf(*dialog, "ECU title");
    ASSERT_GE(row, 0);
    EXPECT_EQ(dialog->grid()->cellText(row, 1), "DEMO");
    EXPECT_GE(rowOf(*dialog, "copro version"), 0);

    gw::ModelGridAuto* grid = dialog->grid();
    grid->selectRow(row);
    grid->moveCursor(1, 0);
    grid->editCurrent(false);
    auto* edit = dynamic_cast<gw::TextEdit*>(grid->editor());
    ASSERT_NE(edit, nullptr);
    std::string typed;
    for (const char* key : {"Z", "o", "\xC3\xAB", "!"}) {
        typed += key;
        edit->ChangeValue(wxString::FromUTF8(typed));
        wxCommandEvent changed(wxEVT_TEXT, edit->GetId());
        changed.SetEventObject(edit);
        edit->ProcessWindowEvent(changed);
    }
    // Stored at once, padded to the field, no commit.
    const simtest::Bytes stored{'Z', 'o', 0xC3, 0xAB, '!', ' ', ' ', ' '};
    EXPECT_EQ(unitBytes(kTitle, 8), stored);
    EXPECT_EQ(grid->cellText(row, 1).utf8_string(), "Zo\xC3\xAB!   ");

    // The command again: the same dialog, still with the unit's texts.
    EXPECT_EQ(chooseEcuSimulator(), dialog);
    EXPECT_EQ(rowOf(*dialog, "ECU title"), row);

    // The connected program's next read of the calibration holds the text.
    vellora::Vdf* definition = frame->ecu()->vdf();
    vellora::EcuString* title = nullptr;
    for (int i = 0; i < definition->ecuStringCount(); ++i)
        if (definition->ecuStringAt(i)->name() == "ECU title")
            title = definition->ecuStringAt(i);
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(frame->mediator()->readCalibration());
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            vellora::ICalibration* cal = frame->ecu()->calibration();
            return cal && title->value(cal) == String::fromUtf8("Zo\xC3\xAB!   ");
        },
        std::chrono::seconds(60)));
    dialog->Close();
}

TEST_F(MainFrameEcuStringsTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::DisplayScale display(scale);
            korr::testing::ThemeScope theme(mode);
            txcore::EcuSimStringsDialog* dialog = chooseEcuSimulator();
            ASSERT_NE(dialog, nullptr);
            dialog->Move(20, 20);
            dialog->Layout();
            dialog->SendSizeEvent();
            // The grid and its header take their metrics from their first
            // paints; the header's strip paints after them.
            for (int round = 0; round < 6; ++round) {
                korr::testing::settle(5);
                dialog->Refresh();
            }
            wxMilliSleep(300);
            korr::testing::settle(20);
            gw::captureScreen(dialog->GetScreenRect())
                .SaveFile(
                    korr::testing::screenshotPath("ecu-strings-frame-" + look + ".png").string(),
                    wxBITMAP_TYPE_PNG);
            dialog->Close();
            korr::testing::pumpEvents();
            wxTheApp->ProcessIdle();
        }
}

} // namespace mainframeecustringstest
