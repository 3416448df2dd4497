// Pictures for a reviewer: the serial data logger with a setup, a port and
// values over their bars, and the radio export's report, in the light and
// the dark theme at 100 % and 150 %.
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry_windows/RadioTelExport.h"
#include "app/telemetry_windows/SdlmFrame.h"

#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace sdlm_pictures_test {

// A fatal assertion in this helper leaves the helper and not the test, so a window that cannot be
// rendered costs one picture and the others are still made.
void save(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    gui::wx::renderWindowToBitmap(window, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
}

struct Channel : vellora::test::LogCodeDefinition
{
    vellora::Option* add(const std::string& name, std::uint32_t size, std::uint32_t value)
    {
        return option(name.c_str(), size == 1 ? 11 : size == 2 ? 7 : 3, size, value);
    }
    // The slot must repeat the address and size of a parameter for the logger to show that
    // parameter's name against the byte.
    void slot(int number, std::uint32_t address, std::uint32_t size)
    {
        vellora::Option* o = add("tele1 data0" + std::to_string(number), 2, 0);
        o->setCommCode(true);
        vellora::EcuComCode code(address, 0);
        code.setSize(size);
        o->writeRaw(comCodeRaw(*o, code), {}, 2);
    }
};

TEST(SdlmPicturesTest, TheLoggerAndTheRadioReport)
{
    // Saving as PNG needs this handler. It is added if none is registered yet, since another test
    // in the same program may have done so; the toolkit takes ownership.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    Channel d;
    d.parameter("Gear", 0x110, 1);
    d.parameter("Throttle Position", 0x120, 1);
    d.parameter("Coolant Temperature", 0x130, 1);
    d.slot(1, 0x110, 1);
    d.slot(2, 0x120, 1);
    d.slot(3, 0x130, 1);
    d.add("tele1 header", 1, 0xA5);
    d.add("tele1 count", 1, 3);
    d.add("tele1 baud", 2, 19200);
    const String setup = korr::testing::pathText(dir / "logger.sts");
    // Exported once; every shot loads the same file into a new window.
    SerialTeleChannel(1, d.vdf).exportSetup(setup);

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the windows are created and stay in force until both have
        // been destroyed.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(100, 60));
        auto* logger = new SdlmFrame(main);
        ASSERT_TRUE(logger->loadSetup(setup));
        logger->Show();
        sdlm::Frame frame;
        // Header, three data bytes and the checksum without the header: 3 + 160 + 60 = 223. The
        // frame goes straight to the dispatcher, so the picture needs no port and no running
        // capture.
        frame.bytes = {0xA5, 3, 160, 60, 223};
        logger->logger().dispatcher().dispatch(frame);
        // Makes the grid read its rows again, so the new values are in the picture.
        logger->parameters().emitReset();
        korr::testing::settle();
        save(logger, std::string("serial-logger-") + shot.name);

        auto* report = new RadioTelExportedDialog(main);
        report->panel()->setFiles(String("/home/user/Packages/receiver radio.vdf"),
                                  String("/home/user/Packages/receiver radio.aspectx"));
        report->Show();
        korr::testing::settle();
        save(report, std::string("radio-export-report-") + shot.name);
        // Both windows go before their parent, and the events are pumped so that deferred
        // destruction is over before the next shot changes theme and scale.
        report->Destroy();
        logger->Destroy();
        delete main;
        korr::testing::pumpEvents();
    }
}

} // namespace sdlm_pictures_test
