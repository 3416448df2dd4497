// The ECU information panel against the simulated ECU in process (connect,
// the reads of the serial number and the strings, the page rendered after
// them, no second batch while one is out), and the two dialogs: titles,
// buttons, the shared geometry key.
#include "app/installation/windows/EcuInfoPanel.h"

#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/transactions/EcuConnect.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;
using simtest::Bytes;

// The simulator's host, counting the transactions handed to it.
class CountingHost : public simtest::SimEcuHost
{
public:
    bool runImmediately(vellora::EcuTransaction* transaction,
                        const vellora::TransactionSignals& signals) override
    {
        ++handed;
        signals.completed->connect([this](vellora::EcuError) { ++completions; });
        if (failReads) {
            // The connection went away before the read could start.
            (*signals.completed)(17);
            return false;
        }
        return SimEcuHost::runImmediately(transaction, signals);
    }
    int handed = 0;
    int completions = 0;
    bool failReads = false;
};

class EcuInfoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsAccessor.emplace([this] { return &settings; });
        vdf = simtest::makeHostDefinition();
        vdf->setIdentity(vellora::EcuIdentity::fromJson(R"({"Name":"SIM<1>","Version":"1"})"));
        sim.setup(korr::String("COM"), vdf.get());
        sim.setEndReadsWhenDeviceIdle(true);
        host.factory = std::make_shared<simtest::SimPortFactory>(sim);
        host.installed = vdf;
        host.password = korr::String(simtest::kPassword);
    }
    void TearDown() override
    {
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
        settingsAccessor.reset();
    }
    void start(const Bytes& serial)
    {
        sim.setHeader(simtest::makeHeader(0x90, 0));
        const std::string password = simtest::kPassword;
        simtest::pokeMemory(sim, simtest::kPasswordAddress,
                            Bytes(password.begin(), password.end()));
        simtest::pokeMemory(sim, simtest::kSerialAddress, serial);
        simtest::pokeMemory(sim, simtest::kCoProAddress, {'0', '3', 'X', '0', '5'});
        sim.start();
    }
    vellora::EcuError connect()
    {
        return simtest::completeTransaction(host, new vellora::EcuConnect(5));
    }

    korr::Settings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    gw::ProgramGraphicsScope graphics;
    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    CountingHost host;
};

TEST_F(EcuInfoFixture, WithoutConnectionTheSerialIsNotConnectedAndNothingIsRead)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "info");
    auto* panel = new EcuInfoPanel(frame);
    panel->refresh();
    EXPECT_NE(panel->html().find("No ECU definition file loaded"), korr::String::npos);
    EXPECT_EQ(panel->htmlView()->GetName(), "htmlWindow");

    host.ecu()->setDefinition(vdf.get());
    panel->setMediator(&host);
    EXPECT_EQ(panel->serialText(), korr::String("{Not Connected}"));
    EXPECT_EQ(host.handed, 0);
    EXPECT_FALSE(panel->reading());
    EXPECT_NE(panel->html().find("<td>ECU Serial Number:</td><td>{Not Connected}</td>"),
              korr::String::npos);
    EXPECT_NE(panel->html().find("SIM&lt;1&gt; 1"), korr::String::npos);
    frame->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(EcuInfoFixture, ReadsTheSerialNumberFromTheEcuAndRendersAfterTheReads)
{
    start({0x00, 0x00, 0x01, 0x02});
    ASSERT_EQ(connect(), 0u);
    ASSERT_TRUE(host.ecu()->vdf());
    // What the ECU holds now differs from what connecting read.
    simtest::pokeMemory(sim, simtest::kSerialAddress, {0x00, 0x00, 0x01, 0x03});
    const int before = host.handed;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "info");
    auto* panel = new EcuInfoPanel(frame);
    panel->setMediator(&host);
    EXPECT_TRUE(panel->reading());
    // One read of the serial number and one of the co-processor string.
    EXPECT_EQ(host.handed - before, 2);
    EXPECT_EQ(panel->serialText(), korr::String("258"));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return panel->pendingReads() == 0; },
                                         std::chrono::milliseconds(30000)));
    EXPECT_EQ(panel->serialText(), korr::String("259"));
    EXPECT_NE(panel->html().find("<td>ECU Serial Number:</td><td>259</td>"), korr::String::npos)
        << panel->html();
    EXPECT_NE(panel->html().find("<td>copro version:</td><td>03X05</td>"), korr::String::npos)
        << panel->html();

    // A status change with bit 2 while the batch counts as out starts
    // nothing; the ECU's change signal ends it and reads again.
    const int handed = host.handed;
    host.ecu()->commsStatusChanged(4);
    EXPECT_EQ(host.handed, handed);
    host.ecu()->ecuChanged();
    EXPECT_EQ(host.handed, handed + 2);
    host.ecu()->commsStatusChanged(4);
    EXPECT_EQ(host.handed, handed + 2);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return panel->pendingReads() == 0; },
                                         std::chrono::milliseconds(30000)));
    panel->setMediator(nullptr);
    host.ecu()->ecuChanged();
    EXPECT_EQ(host.handed, handed + 2);
    frame->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(EcuInfoFixture, ReadsTheProductIdAndTheCalibrationNameArea)
{
    simtest::addParameter(*vdf, "PRODUCT_ID", 0x6220, 2);
    vdf->productIdName = korr::String("PRODUCT_ID");
    vdf->calibrationNameAddress = 0x6230;
    vdf->calibrationNameSize = 8;
    start({0x00, 0x00, 0x01, 0x02});
    simtest::pokeMemory(sim, 0x6230, {'C', 'a', 'l', '<', '1', '>', 0, 'x'});
    ASSERT_EQ(connect(), 0u);
    const int before = host.handed;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "info");
    auto* panel = new EcuInfoPanel(frame);
    panel->setMediator(&host);
    // Serial number, product ID, the co-processor string, calibration name.
    EXPECT_EQ(host.handed - before, 4);
    EXPECT_NE(panel->html().find("<td>Calibration Name:</td><td></td>"), korr::String::npos)
        << panel->html();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return panel->pendingReads() == 0; },
                                         std::chrono::milliseconds(30000)));
    const korr::String html = panel->html();
    EXPECT_NE(html.find("<td>ECU Product ID:</td>"), korr::String::npos) << html;
    EXPECT_NE(html.find("<td>Calibration Name:</td><td>Cal&lt;1&gt;</td>"), korr::String::npos)
        << html;
    // The product ID comes after the serial number, the calibration name last.
    EXPECT_LT(html.find("ECU Serial Number:"), html.find("ECU Product ID:"));
    EXPECT_LT(html.find("copro version:"), html.find("Calibration Name:"));
    frame->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(EcuInfoFixture, PanelDestroyedWhileItsReadsAreOutAndFailedReadsKeepTheSerial)
{
    start({0x00, 0x00, 0x01, 0x02});
    ASSERT_EQ(connect(), 0u);
    {
        // The reads complete after the panel is gone.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "info");
        auto* panel = new EcuInfoPanel(frame);
        const int before = host.completions;
        panel->setMediator(&host);
        ASSERT_TRUE(panel->reading());
        const int handed = host.handed;
        delete frame;
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return host.completions - before == 2; },
                                             std::chrono::milliseconds(30000)));
        host.ecu()->ecuChanged();
        host.ecu()->commsStatusChanged(4);
        EXPECT_EQ(host.handed, handed);
    }
    // A serial read that fails leaves the number the ECU object holds, not
    // a number made of no bytes.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "info");
    auto* panel = new EcuInfoPanel(frame);
    host.failReads = true;
    panel->setMediator(&host);
    EXPECT_EQ(panel->pendingReads(), 0u);
    EXPECT_EQ(panel->serialText(), korr::String("258"));
    EXPECT_NE(panel->html().find("<td>ECU Serial Number:</td><td>258</td>"), korr::String::npos)
        << panel->html();
    host.failReads = false;

    // Without a number held, the page says it is being read until it is.
    host.ecu()->storeSerialNumber({});
    panel->refresh();
    EXPECT_EQ(panel->serialText(), korr::String("{Reading from ECU...}"));
    EXPECT_NE(panel->html().find("<td>ECU Serial Number:</td><td>{Reading from ECU...}</td>"),
              korr::String::npos);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return panel->pendingReads() == 0; },
                                         std::chrono::milliseconds(30000)));
    EXPECT_EQ(panel->serialText(), korr::String("258"));
    frame->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(EcuInfoFixture, DialogsShareTheirGeometryAndContinueAccepts)
{
    start({0x00, 0x00, 0x01, 0x02});
    ASSERT_EQ(connect(), 0u);
    {
        EcuInfoDialog dialog(nullptr);
        EXPECT_EQ(dialog.GetTitle(), "ECU Information");
        EXPECT_EQ(dialog.okButton()->GetLabel(), "&Ok");
        dialog.setMediator(&host);
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return dialog.panel()->pendingReads() == 0; },
                                             std::chrono::milliseconds(30000)));
        dialog.Show();
        dialog.SetSize(460, 560);
        dialog.Layout();
        korr::testing::pumpEvents();
        // The picture shows the new layout once the window system took the size.
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            return !gw::layoutPending(&dialog);
        }));
        wxBitmap shot;
        gw::renderWindowToBitmap(&dialog, shot, 24);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        EXPECT_TRUE(shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("ecu-information-dialog.png").string(),
            wxBITMAP_TYPE_PNG));
        dialog.Hide();
    }
    {
        // The geometry a closing dialog keeps: a window never shown takes
        // its size at once, while a shown one's new size and state reach it
        // from the window system in its own time (late on a busy display).
        EcuInfoDialog dialog(nullptr);
        dialog.SetSize(460, 560);
    }
    VerifyEcuInfoDialog verify(nullptr);
    EXPECT_EQ(verify.GetTitle(), "Verify ECU Information");
    EXPECT_EQ(verify.GetSize(), wxSize(460, 560));
    EXPECT_EQ(verify.continueButton()->GetId(), wxID_OK);
    EXPECT_EQ(verify.continueButton()->GetLabel(), "Continue");

    int result = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(verify.continueButton());
        verify.continueButton()->GetEventHandler()->ProcessEvent(click);
        return shown.GetReturnCode();
    });
    bool accepted = false;
    verify.accepted.connect([&] { accepted = true; });
    result = gw::runModalLoop(verify, [&] { return verify.ShowModal(); });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(result, wxID_OK);
}

// At 100 % and 150 %, in the size the dialog takes and once resized: the
// page fills each dialog down to the rows under it, one standard border
// from the dialog's edges, from the buttons' right edge and from the next
// row. The screen shows it so: the page's ground reaches its last pixel
// above the gap, and the gap is the dialog's face.
TEST_F(EcuInfoFixture, ThePageFillsTheDialogDownToItsButtons)
{
    for (const int mode : {0, 1})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(std::to_string(percent) + (mode ? " dark" : " light"));
            // The theme as the program applies it, on a display at the scale.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale scale(percent);
            struct Case
            {
                const char* name; // of the picture
                std::function<EcuInfoDialogBase*()> make;
                std::function<wxWindow*(EcuInfoDialogBase*)> below; // the row under the page
                std::function<wxWindow*(EcuInfoDialogBase*)> lastButton;
            };
            const Case cases[] = {
                {"ecu-information-dialog", [] { return new EcuInfoDialog(nullptr); },
                 [](EcuInfoDialogBase* d) { return static_cast<EcuInfoDialog*>(d)->okButton(); },
                 [](EcuInfoDialogBase* d) { return static_cast<EcuInfoDialog*>(d)->okButton(); }},
                {"verify-ecu-information-dialog", [] { return new VerifyEcuInfoDialog(nullptr); },
                 [](EcuInfoDialogBase* d) -> wxWindow* {
                     for (wxWindow* child : d->GetChildren())
                         if (child->GetLabel() == "Do you want to continue with programming?")
                             return child;
                     return nullptr;
                 },
                 [](EcuInfoDialogBase* d) -> wxWindow* {
                     auto* verify = static_cast<VerifyEcuInfoDialog*>(d);
                     for (wxWindow* child : d->GetChildren())
                         if (child->GetId() == wxID_CANCEL)
                             return child;
                     return verify->continueButton();
                 }},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                EcuInfoDialogBase* dialog = c.make();
                dialog->Move(10, 10);
                dialog->Show();
                for (const wxSize size : {wxSize(), wxSize(520, 640)}) {
                    SCOPED_TRACE(size.x);
                    if (size.x > 0) {
                        dialog->SetSize(size);
                        dialog->Layout();
                    }
                    wxWindow* page = dialog->panel()->htmlView();
                    // GTK allocates the new sizes when its frame clock next runs:
                    // until the dialog shows and the page has the height it was
                    // laid out with, a few turns running.
                    korr::testing::settleSteady([&] {
                        return dialog->IsShownOnScreen() && korr::testing::allocatedAsLaidOut(page);
                    });
                    const int border = korr::gui::wx::defaultBorder();
                    const wxSize client = dialog->GetClientSize();
                    // The window's outer rectangle (GTK gives the screen position
                    // of a bordered window's client area, one pixel in from the
                    // dark theme's simple border).
                    const auto inDialog = [&](wxWindow* w) {
                        return wxRect(dialog->ScreenToClient(
                                          w->GetParent()->ClientToScreen(w->GetPosition())),
                                      w->GetSize());
                    };
                    const wxRect view = inDialog(page);
                    wxWindow* below = c.below(dialog);
                    ASSERT_NE(below, nullptr);
                    const wxRect next = inDialog(below);
                    const wxRect button = inDialog(c.lastButton(dialog));
                    EXPECT_EQ(view.GetLeft(), border);
                    EXPECT_EQ(view.GetTop(), border);
                    EXPECT_EQ(view.GetRight(), client.x - 1 - border);
                    EXPECT_EQ(button.GetRight(), view.GetRight());
                    EXPECT_EQ(next.GetTop() - view.GetBottom() - 1, border);
                    EXPECT_EQ(button.GetBottom(), client.y - 1 - border);

                    const wxImage shot = korr::gui::wx::captureScreen(dialog->GetScreenRect());
                    if (size.x == 0 && (percent == 150 || c.name[0] == 'v')) {
                        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                            wxImage::AddHandler(new wxPNGHandler);
                        const std::string file = std::string(c.name) + (mode ? "-dark" : "") +
                                                 (percent == 150 ? "-150" : "") + ".png";
                        shot.SaveFile(korr::testing::screenshotPath(file).string(),
                                      wxBITMAP_TYPE_PNG);
                    }
                    // Every label of the dialog reads on its ground.
                    korr::testing::expectLabelsRead(shot, dialog);
                    const wxPoint origin =
                        dialog->ClientToScreen(wxPoint(0, 0)) - dialog->GetScreenPosition();
                    const auto pixel = [&](int x, int y) {
                        return wxColour(shot.GetRed(origin.x + x, origin.y + y),
                                        shot.GetGreen(origin.x + x, origin.y + y),
                                        shot.GetBlue(origin.x + x, origin.y + y));
                    };
                    const wxColour ground =
                        pixel(view.GetLeft() + 2, view.GetTop() + view.height / 2);
                    const wxColour face = pixel(1, client.y / 2);
                    ASSERT_FALSE(korr::testing::nearColour(ground, face));
                    // The dark theme's simple border draws its line on the page's
                    // last row: the ground reaches the row above it.
                    const int line = page->HasFlag(wxBORDER_SIMPLE) ? 1 : 0;
                    for (int x : {view.GetLeft() + 2, view.GetRight() - 2}) {
                        EXPECT_TRUE(
                            korr::testing::nearColour(pixel(x, view.GetBottom() - line), ground));
                        EXPECT_TRUE(
                            korr::testing::nearColour(pixel(x, view.GetBottom() + 1), face));
                    }
                }
                dialog->Destroy();
                wxTheApp->ProcessIdle();
            }
        }
}

} // namespace
} // namespace txcore
