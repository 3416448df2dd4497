// The port steps' editors on a frame: the CAN adapter combo box opens on the
// step's adapter and sets the one chosen; the serial device name's "..."
// takes the device of the port chosen in "Select Serial Port" on OK only.
#include "app/sequencer/windows/SeqPortEditors.h"

#include "app/sequencer/SeqItemCan.h"
#include "app/sequencer/SeqItemSerial.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/telemetry/SerialPortSelectDialog.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

using korr::CanPortID;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

// Drives both tests from a step to its editor widget: the step writes its properties into a
// PropertyModel, byKey finds "port_name" in that tree, createEditorWith builds the widget on the
// fixture's frame, and the test works the widget and reads the step back. The search goes depth
// first and compares a child's own property before that child's subtree, so the first match in
// that order wins. Nodes without a property are still searched below. The result is null when no
// id fits.
korr::Property* byKey(const korr::PropertyNode& from, const char* key)
{
    for (const auto& child : from.children) {
        if (korr::Property* p = child->property.get(); p && p->id() == String(key))
            return p;
        if (korr::Property* p = byKey(*child, key))
            return p;
    }
    return nullptr;
}

// Answers with the list a test has put into `ports`, so the combo's rows do not depend on the
// adapters of the machine.
struct Listed : txcore::SeqWindowPortServices
{
    std::vector<CanPortID> canPorts() override { return ports; }
    std::vector<CanPortID> ports;
};

class SeqPortEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "ports", wxPoint(10, 10), wxSize(400, 200));
        frame->Show();
        env.setPortServices(&services);
    }
    void TearDown() override
    {
        env.setPortServices(nullptr);
        frame->Destroy();
        // A destroyed top-level frame is deleted later from the event loop, so pumping here ends
        // it before the next test.
        korr::testing::pumpEvents();
    }

    wxFrame* frame = nullptr;
    Listed services;
    // The model takes this object's address, so it is declared after it and destroyed before it.
    txcore::SequencerEnv env;
    txcore::SequencerModel model{&env};
};

} // namespace

TEST_F(SeqPortEditorsTest, TheCanComboOpensOnTheStepsAdapterAndSetsTheChosenOne)
{
    services.ports = {{String("PCAN-USB 1"), korr::PortPCAN, 0x51},
                      {String("Kvaser Leaf"), korr::PortKvaserCAN, 0},
                      {String("CAN over UDP"), korr::PortZCanUdp, 0}};
    txcore::SeqItemCanOpen open(&model);
    // The name differs from the listed "Kvaser Leaf" while the type and the last value agree, so
    // opening on row 1 shows that the name takes no part in the match.
    open.setPort({String("renamed"), korr::PortKvaserCAN, 0});
    korr::PropertyModel page;
    open.defineProperties(page);
    korr::Property* port = byKey(*page.root(), "port_name");
    ASSERT_NE(port, nullptr);
    auto* combo = dynamic_cast<txcore::CanPortComboBox*>(port->createEditorWith(frame));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex().row(), 1);
    // Opening the editor must not write the listed name into the step.
    EXPECT_EQ(open.port().name, String("renamed"));

    combo->setCurrentIndex(combo->ports().index(2, 0));
    EXPECT_EQ(open.port().type, korr::PortZCanUdp);
    EXPECT_EQ(open.port().name, String("CAN over UDP"));

    // A blank identity opens on no row.
    txcore::SeqItemCanOpen blank(&model);
    korr::PropertyModel blankPage;
    blank.defineProperties(blankPage);
    auto* none = dynamic_cast<txcore::CanPortComboBox*>(
        byKey(*blankPage.root(), "port_name")->createEditorWith(frame));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->currentIndex().isValid());
    // The editors go while the steps and pages, locals of this test, still exist; left to TearDown
    // they would outlive them.
    combo->Destroy();
    none->Destroy();
}

TEST_F(SeqPortEditorsTest, TheSerialBrowseTakesTheChosenDeviceOnOkOnly)
{
    services.setSerialPortList([] {
        return std::vector<korr::ComPortEntry>{{String("/dev/ttyS0"), String("ttyS0")},
                                               {String("/dev/ttyUSB0"), String("ttyUSB0 (FT232)")}};
    });
    txcore::SeqItemSerialOpen open(&model);
    open.setPortName(String("/dev/ttyS0"));
    korr::PropertyModel page;
    open.defineProperties(page);
    auto* edit =
        dynamic_cast<gw::ButtonEdit*>(byKey(*page.root(), "port_name")->createEditorWith(frame));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->button()->GetLabel(), "...");

    String preselected;
    int answer = wxID_CANCEL;
    // Takes the place of the modal loop, so a click returns without a user. `answer` is captured
    // by reference, which lets one runner serve both clicks.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto& ports = dynamic_cast<korr::SerialPortSelectDialog&>(dialog);
        preselected = ports.selectedDevice();
        // The other port is chosen on both clicks, so Cancel and OK differ in the answer alone.
        ports.select(String("/dev/ttyUSB0"));
        return answer;
    });
    edit->button()->clicked.emit();
    EXPECT_EQ(preselected, String("/dev/ttyS0"));
    EXPECT_EQ(open.portName(), String("/dev/ttyS0"));

    answer = wxID_OK;
    edit->button()->clicked.emit();
    EXPECT_EQ(open.portName(), String("/dev/ttyUSB0"));
    EXPECT_EQ(edit->text(), String("/dev/ttyUSB0"));
    edit->Destroy();
}
