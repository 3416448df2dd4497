// Pictures of the serial telemetry setup for a reviewer: a channel with used,
// covered, free and past-the-count slots and its settings, and the fixed-byte
// dialog, in the light and the dark theme at 100 % and 150 %.
#include "app/telemetry/ComcodeFixedValueEditor.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "app/telemetry_windows/SerialTelemetrySetupDialog.h"

#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace serial_telemetry_pictures_test {

// The bitmap check ends this helper alone when it fails, so the remaining pictures are still
// attempted.
void save(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    gui::wx::renderWindowToBitmap(window, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
}

TEST(SerialTelemetryPicturesTest, TheSetupAndTheFixedByteDialog)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gui::wx::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vdf.attachCalibration(&cal);
    // Sizes other than 1 get type 7, so this helper is meant for one and two bytes.
    const auto parameter = [&](const char* name, std::uint32_t address, std::uint32_t size) {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(size == 1 ? 11 : 7);
        p->setAddress(address, size);
    };
    parameter("Engine Speed", 0x120, 2);
    parameter("Throttle", 0x130, 1);
    parameter("Coolant Temperature", 0x131, 1);
    // Option values are laid out from 0x10 in steps of 4. The eight options end at 0x2C, well
    // below the parameters at 0x120.
    std::uint32_t next = 0x10;
    const auto option = [&](const std::string& name, std::uint32_t size, std::uint32_t value) {
        vellora::Option* o = vdf.createOption();
        o->setName(String::fromUtf8(name));
        o->setDataType(size == 1 ? 11 : 7);
        o->setAddress(next, size);
        // Low byte first: 19200 is 0x4B00 and is stored as 00 4B. Two bytes are written even for a
        // one-byte option, which the step of 4 leaves room for.
        cal.poke(next, {std::uint8_t(value), std::uint8_t(value >> 8)});
        next += 4;
        return o;
    };
    // Three kinds of slot: with a size it holds the code of an address, with a number alone that
    // number is written raw, and with neither it stays 0 and free.
    const auto slot = [&](int number, std::uint32_t address, std::uint32_t size) {
        vellora::Option* o = option("tele1 data0" + std::to_string(number), 2, 0);
        o->setCommCode(true);
        if (size) {
            vellora::EcuComCode code(address, 0);
            code.setSize(size);
            o->writeRaw(comCodeRaw(*o, code), {}, 2);
        } else if (address) {
            o->writeRaw(vellora::Var(address, o->rawType()), {}, 2);
        }
    };
    // Slot 2 starts the two-byte engine speed, which also covers slot 3, left at 0. The count of 4
    // below puts slot 5 past the end although it is assigned.
    slot(1, 0x7F5A, 0);
    slot(2, 0x120, 2);
    slot(3, 0, 0);
    slot(4, 0x130, 1);
    slot(5, 0x131, 1);
    option("tele1 count", 1, 4);
    option("tele1 baud", 2, 19200);
    option("tele1 header", 1, 0xA5);

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(100, 60));
        auto* setup = new SerialTelemetrySetupDialog(main);
        // Switched off before the calibration is set, so that the stored count of 4 stands; an
        // automatic count would follow the slots, and slot 5 might no longer lie past the end.
        setup->setAutoByteCount(false);
        setup->setCalibration(&cal);
        setup->Show();
        korr::testing::settle();
        ASSERT_EQ(setup->pageCount(), 1);
        save(setup, std::string("serial-telemetry-setup-") + shot.name);

        // The value is the low byte of 0x7F5A, the number written into slot 1.
        auto* fixed = new ComcodeFixedValueEditor(setup, 0x5A);
        fixed->Show();
        korr::testing::settle();
        save(fixed, std::string("fixed-value-") + shot.name);
        // The editor is a child of the setup window, so it goes first, then the setup window and
        // then the main frame.
        fixed->Destroy();
        setup->Destroy();
        delete main;
        korr::testing::pumpEvents();
    }
}

} // namespace serial_telemetry_pictures_test
