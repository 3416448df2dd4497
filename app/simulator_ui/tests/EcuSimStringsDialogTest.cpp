// "ECU Strings" over a real simulator: the list of the simulated
// definition's text objects, the in-place editing that goes through each
// object's setter into the simulator's memory, the panel's one dialog and
// the "ECU Simulator" command's dialog; its pictures, light and dark at 100
// and 150 %.
#include "app/simulator_ui/EcuSimStringsDialog.h"

#include "app/simulator/EcuSimulation.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuString.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

namespace gw = korr::gui::wx;
using korr::String;
using txcore::EcuSimStringsDialog;
using vellora::EcuString;
using vellora::Vdf;

constexpr std::uint32_t kTitle = 0x6100;
constexpr std::uint32_t kOwner = 0x6110;

// The simulator's test definition with two texts of its own after its six
// (which have no length and so no text): "Title", 8 bytes, and "Owner", 4.
std::shared_ptr<Vdf> stringsDefinition()
{
    auto vdf = simtest::makeDefinition();
    const struct
    {
        const char* name;
        std::uint32_t address;
        std::uint16_t length;
    } strings[] = {{"Title", kTitle, 8}, {"Owner", kOwner, 4}};
    for (const auto& s : strings) {
        EcuString* string = vdf->createEcuString();
        string->setName(String(s.name));
        string->setAddress(s.address, 1);
        string->setLength(s.length);
    }
    return vdf;
}

class EcuSimStringsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "simulator");
        frame->Show();
        vdf = stringsDefinition();
        sim.setup(String("COM"), vdf.get());
        simtest::pokeMemory(sim, kTitle, {'T', 'X', '4', 0, 'z', 'z', 'z', 'z'});
        simtest::pokeMemory(sim, kOwner, {'a', 'b', 'c', 'd'});
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        sim.setup(String("COM"), nullptr);
    }

    // The rows' texts, "name=value".
    static std::vector<std::string> rows(EcuSimStringsDialog& dialog)
    {
        std::vector<std::string> out;
        gw::ModelGridAuto* grid = dialog.grid();
        for (int row = 0; row < dialog.model().count(); ++row)
            out.push_back(grid->cellText(row, 0).utf8_string() + "=" +
                          grid->cellText(row, 1).utf8_string());
        return out;
    }

    // Opens the "Value" editor of a row.
    static gw::TextEdit* editValue(EcuSimStringsDialog& dialog, int row)
    {
        gw::ModelGridAuto* grid = dialog.grid();
        grid->selectRow(row);
        grid->moveCursor(1, 0);
        grid->editCurrent(false);
        return dynamic_cast<gw::TextEdit*>(grid->editor());
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    std::shared_ptr<Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
};

TEST_F(EcuSimStringsDialogTest, TheListFollowsTheDefinition)
{
    auto* dialog = new EcuSimStringsDialog(frame);
    EXPECT_EQ(dialog->GetTitle(), "ECU Strings");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->model().count(), 0);
    EXPECT_EQ(dialog->model().columnTitle(0), "Name");
    EXPECT_EQ(dialog->model().columnTitle(1), "Value");

    dialog->setDefinition(vdf.get());
    const std::vector<std::string> shown = rows(*dialog);
    ASSERT_EQ(shown.size(), 8u);
    // Texts without a length are empty; a text ends at its first zero byte
    // or at its length.
    EXPECT_EQ(shown[0], "String0=");
    EXPECT_EQ(shown[6], "Title=TX4");
    EXPECT_EQ(shown[7], "Owner=abcd");

    // A definition without texts: an empty list.
    Vdf bare;
    dialog->setDefinition(&bare);
    EXPECT_EQ(dialog->model().count(), 0);
    dialog->setDefinition(vdf.get());
    EXPECT_EQ(dialog->model().count(), 8);
    // No definition (no ECU chosen): empty.
    dialog->setDefinition(nullptr);
    EXPECT_EQ(dialog->model().count(), 0);
    EXPECT_EQ(dialog->definition(), nullptr);

    // A definition that dies under the open list leaves empty rows.
    {
        auto gone = stringsDefinition();
        dialog->setDefinition(gone.get());
    }
    EXPECT_EQ(dialog->definition(), nullptr);
    EXPECT_EQ(rows(*dialog).at(6), "=");
    EXPECT_FALSE(dialog->model().setValueText(6, String("x")));
    dialog->Destroy();
}

// Every keystroke reaches the object's setter; the row shows what it stored
// (the field's length, cut between characters, padded with spaces).
TEST_F(EcuSimStringsDialogTest, EachKeystrokeGoesThroughTheSetter)
{
    auto* dialog = new EcuSimStringsDialog(frame);
    dialog->Show();
    dialog->setDefinition(vdf.get());
    gw::TextEdit* edit = editValue(*dialog, 7);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "abcd");
    // The names are not edited.
    gw::ModelGridAuto* grid = dialog->grid();
    grid->endEdit();
    grid->moveCursor(-1, 0);
    grid->editCurrent(false);
    EXPECT_EQ(grid->editor(), nullptr);
    edit = editValue(*dialog, 7);
    ASSERT_NE(edit, nullptr);

    const struct
    {
        const char* typed;
        simtest::Bytes stored;
        const char* shown;
    } steps[] = {
        {"", {' ', ' ', ' ', ' '}, "    "},
        {"x", {'x', ' ', ' ', ' '}, "x   "},
        {"xy", {'x', 'y', ' ', ' '}, "xy  "},
        {"xy\xC3\xA9", {'x', 'y', 0xC3, 0xA9}, "xy\xC3\xA9"},
        // Past the length: the setter keeps what fits.
        {"xy\xC3\xA9q", {'x', 'y', 0xC3, 0xA9}, "xy\xC3\xA9"},
        // "é" after three bytes does not fit whole: left out.
        {"xyz\xC3\xA9", {'x', 'y', 'z', ' '}, "xyz "},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        // A keystroke: the native text change it makes.
        edit->ChangeValue(wxString::FromUTF8(step.typed));
        wxCommandEvent changed(wxEVT_TEXT, edit->GetId());
        changed.SetEventObject(edit);
        edit->ProcessWindowEvent(changed);
        EXPECT_EQ(simtest::peekMemory(sim, kOwner, 4), step.stored);
        EXPECT_EQ(dialog->grid()->cellText(7, 1).utf8_string(), step.shown);
    }
    // No commit step: closing the editor keeps what was stored.
    dialog->grid()->endEdit();
    EXPECT_EQ(simtest::peekMemory(sim, kOwner, 4), (simtest::Bytes{'x', 'y', 'z', ' '}));
    dialog->Destroy();
}

// The panel's "ECU Strings": one dialog while it lives, a new one once the
// user closed it, the panel's definition handed in each time.
TEST_F(EcuSimStringsDialogTest, ThePanelKeepsOneDialog)
{
    wxWeakRef<EcuSimStringsDialog> held;
    EcuSimStringsDialog* first = txcore::showEcuStringsDialog(held, frame, vdf.get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(first->IsModal());
    EXPECT_EQ(first->GetParent(), frame);
    EXPECT_EQ(first->model().count(), 8);
    EXPECT_EQ(txcore::showEcuStringsDialog(held, frame, nullptr), first);
    EXPECT_EQ(first->model().count(), 0);
    // Over the simulation: the frame's dialog again, with its definition.
    EXPECT_EQ(txcore::showEcuStringsDialog(frame, sim), first);
    EXPECT_EQ(first->model().count(), 8);

    first->Close();
    EcuSimStringsDialog* second = txcore::showEcuStringsDialog(held, frame, vdf.get());
    EXPECT_NE(second, first);
    EXPECT_EQ(held.get(), second);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(txcore::showEcuStringsDialog(frame, sim), second);
    second->Destroy();
}

// The simulator's strings over a window: one dialog for the window, which
// follows the definition the simulator runs each time it is shown.
TEST_F(EcuSimStringsDialogTest, TheSimulatorsStringsFollowItsDefinition)
{
    EcuSimulation* serial = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    ASSERT_NE(serial, nullptr);
    EcuSimStringsDialog* dialog = txcore::showEcuStringsDialog(frame, *serial);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_EQ(dialog->model().count(), 0);

    serial->setup(String("COM"), vdf.get());
    simtest::pokeMemory(*serial, kTitle, {'T', 'X', '4', 0});
    EXPECT_EQ(txcore::showEcuStringsDialog(frame, *serial), dialog);
    EXPECT_EQ(rows(*dialog).at(6), "Title=TX4");
    serial->setup(String("COM"), nullptr);
    dialog->Close();
    wxTheApp->ProcessIdle();
}

TEST_F(EcuSimStringsDialogTest, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    simtest::pokeMemory(sim, kOwner, {'Z', 'o', 0xC3, 0xAB});
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::DisplayScale display(scale);
            korr::testing::ThemeScope theme(mode);
            auto* dialog = new EcuSimStringsDialog(frame);
            dialog->setDefinition(vdf.get());
            dialog->Move(20, 20);
            dialog->Show();
            dialog->Layout();
            dialog->SendSizeEvent();
            // The grid and its header take their metrics from their first
            // paints: a few rounds until the picture holds still.
            for (int round = 0; round < 6; ++round) {
                korr::testing::settle(5);
                dialog->Refresh();
            }
            // The header's strip paints after the first rounds.
            wxMilliSleep(300);
            korr::testing::settle(20);
            korr::testing::settle(5);
            gw::captureScreen(dialog->GetScreenRect())
                .SaveFile(
                    korr::testing::screenshotPath("ecu-strings-dialog-" + look + ".png").string(),
                    wxBITMAP_TYPE_PNG);
            dialog->Destroy();
            wxTheApp->ProcessIdle();
        }
}

} // namespace
