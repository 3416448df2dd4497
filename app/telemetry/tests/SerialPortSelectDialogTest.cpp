// The serial port pick over a given list of ports: the current row by device
// or by name, the empty answer without one, ports of one name told apart by
// their devices, and a double click or Enter on a row as OK.
#include "app/telemetry/SerialPortSelectDialog.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace serial_port_select_test {

class SerialPortSelectDialogTest : public ::testing::Test
{
protected:
    SerialPortSelectDialogTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "ports", wxPoint(40, 40), wxSize(200, 100));
        frame->Show();
    }
    ~SerialPortSelectDialogTest() override
    {
        delete frame;
        korr::testing::runPendingCalls();
    }
    const std::vector<ComPortEntry> ports = {
        {String("/dev/ttyS0"), String("ttyS0")},
        {String("/dev/ttyUSB0"), String("USB Serial")},
        {String("/dev/ttyUSB1"), String("USB Serial")},
    };
    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(SerialPortSelectDialogTest, TheCurrentRowGivesTheNameAndDevice)
{
    SerialPortSelectDialog dialog(frame, ports);
    EXPECT_EQ(dialog.GetTitle(), "Select Serial Port");
    ASSERT_EQ(dialog.ports().rowCount(), 3);
    EXPECT_EQ(dialog.ports().columnTitle(0), String("Name"));
    EXPECT_EQ(dialog.ports().columnTitle(1), String("Device"));
    // Nothing current: OK gives empty texts, which the caller reports.
    EXPECT_EQ(dialog.selectedName(), String());
    EXPECT_EQ(dialog.selectedDevice(), String());

    struct Case
    {
        bool byDevice;
        const char* wanted;
        const char* name;
        const char* device;
    };
    const Case cases[] = {
        {true, "/dev/ttyUSB1", "USB Serial", "/dev/ttyUSB1"},
        // Not listed: the current row stays.
        {true, "/dev/ttyACM0", "USB Serial", "/dev/ttyUSB1"},
        {true, "/dev/ttys0", "USB Serial", "/dev/ttyUSB1"},
        {false, "ttyS0", "ttyS0", "/dev/ttyS0"},
        // Of two ports of one name, the first.
        {false, "USB Serial", "USB Serial", "/dev/ttyUSB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        if (c.byDevice)
            dialog.select(String(c.wanted));
        else
            dialog.selectPort(String(c.wanted));
        EXPECT_EQ(dialog.selectedName(), String(c.name));
        EXPECT_EQ(dialog.selectedDevice(), String(c.device));
        EXPECT_EQ(dialog.selectedPort(), String(c.name));
    }
}

TEST_F(SerialPortSelectDialogTest, ActivatingARowIsOk)
{
    SerialPortSelectDialog dialog(frame, ports);
    dialog.select(String("/dev/ttyUSB0"));
    bool accepted = false;
    dialog.accepted.connect([&] { accepted = true; });
    const int answer = gw::runModalLoop(dialog, [&] {
        dialog.grid()->activated.emit(dialog.ports().index(1, 0));
        return dialog.GetReturnCode();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.selectedDevice(), String("/dev/ttyUSB0"));
}

} // namespace serial_port_select_test
