// Pictures of the CAN setups for a reviewer: the telemetry setup with its
// problem line, tool bar and settings, and the receive setup with a selected
// row and received words, in the light and the dark theme at 100 % and
// 150 %.
#include "app/telemetry_windows/CanRxSetup.h"
#include "app/telemetry_windows/CanTelemetrySetup.h"
#include "app/telemetry_windows/tests/CanSetupFixture.h"

#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <wx/image.h>

namespace can_setup_test {

namespace {

// Renders the window into a bitmap and writes it as a PNG at the test support's screenshot path. A
// failed ASSERT returns from this helper alone, so the calling test goes on to its next picture.
void save(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    korr::gui::wx::renderWindowToBitmap(window, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
}

} // namespace

class CanSetupPicturesTest : public CanSetupFixture
{};

TEST_F(CanSetupPicturesTest, TheTelemetryAndTheReceiveSetups)
{
    // The handler list of wxImage is shared by the whole process and takes ownership of the
    // pointer, so a second handler is not added when one is there.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    d.parameter("Engine Speed", 0x100, 2);
    d.parameter("Coolant Temperature", 0x110, 1);
    add("ctele1 speed", 0, 1);
    add("ctele1 bit rate", 0xC149, 4);
    add("ctele1 rate", 50);
    add("ctele1 enable", 1, 1);
    // The identifier is stored shifted left by five bits: 0x100 becomes 0x2000, which still fits
    // the two-byte option.
    add("ctele1 id01", 0x100 << 5);
    add("ctele1 id01 ext", 0, 1);
    add("ctele1 m01 bytes", 3, 1);
    add("ctele1 m01 disable", 0, 1);
    slot("ctele1 m01w1", 0x100, 2);
    slot("ctele1 m01b3", 0x110, 1);
    // The same identifier as message 1, and neither message is disabled: this duplicate gives the
    // picture its problem line.
    add("ctele1 id02", 0x100 << 5);
    slot("ctele1 m02b1", 0x110, 1);
    d.vdf.addSystemConstant({String("CAN_CHANNEL_NAME"), String("1"), String("Powertrain")});
    add("can1 rxid01", 0x200 << 5);
    add("CAN1 RXID Extended01", 0, 1);
    d.parameter("CAN1 RX1 W1", 0x9000, 2);
    d.parameter("CAN1 RX1 W2", 0x9002, 2);
    d.parameter("CAN1 RX1 W3", 0x9004, 1);
    add("can1 rxid02", 0x201 << 5);
    d.parameter("CAN1 RX2 W1", 0x9006, 2);
    // Read low byte first, the words at 0x9000 and 0x9002 are 0x1234 and 0xABCD, the byte at
    // 0x9004 is 0x5A, and the word at 0x9006 is 1. The byte at 0x9005 belongs to no parameter.
    d.calibration.poke(0x9000, {0x34, 0x12, 0xCD, 0xAB, 0x5A, 0x00, 0x01, 0x00});
    CalibrationSession telemetry{&d.calibration};
    CalibrationSession receive{&ecu};

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the windows are made, so that these are built under them,
        // and both last for one pass of the loop.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(100, 60));
        auto* setup = new txcore::CanTelemetrySetupDialog(main);
        setup->view()->setSession(&telemetry);
        setup->Show();
        korr::testing::settle();
        ASSERT_EQ(setup->view()->pageCount(), 1);
        save(setup, std::string("can-telemetry-setup-") + shot.name);

        auto* rx = new txcore::CANRxSetupDialog(main);
        rx->view()->setSession(&receive);
        rx->Show();
        korr::testing::settle();
        ASSERT_EQ(rx->view()->pageCount(), 1);
        rx->view()->page(0)->row(0)->setSelected(true);
        // The value labels are refreshed by hand, and the windows settle afterwards, so the
        // picture shows the poked words.
        rx->view()->page(0)->row(0)->updateValueLabel();
        rx->view()->page(0)->row(1)->updateValueLabel();
        korr::testing::settle();
        save(rx, std::string("can-rx-setup-") + shot.name);
        // Destroy() on a top-level window queues its deletion; the events are pumped at the end so
        // that nothing queued is left for the next theme and scale.
        rx->Destroy();
        setup->Destroy();
        delete main;
        korr::testing::pumpEvents();
    }
}

} // namespace can_setup_test
