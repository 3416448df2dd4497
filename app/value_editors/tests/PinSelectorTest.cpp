// The pin selectors over a definition and calibration held in memory: the
// factory's choice among the four kinds, the bound pin shown, a chosen or
// typed pin written (inverted after "!"), and calibration changes of the
// object shown again.
#include "app/value_editors/PinSelector.h"

#include "app/value_editors/ComTypeEditor.h"
#include "ecu/pins/testsupport/PinTestFixture.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace pin_selector_test {

class PinSelectorTest : public ::testing::Test
{
protected:
    PinSelectorTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pins", wxPoint(40, 40), wxSize(320, 120));
        frame->Show();
    }
    ~PinSelectorTest() override
    {
        delete frame;
        korr::testing::runPendingCalls();
    }
    wxWindow* edit(vellora::ComType* object, const String& text = String())
    {
        return CreateComTypeEditor(object, frame, {}, nullptr, 0, text, 0, &pins.cal);
    }
    std::int8_t value(std::uint32_t address) { return std::int8_t(pins.cal.peek(address, 1)[0]); }
    // A pin name typed and committed, as the field's Enter does.
    static void type(PinSelector& selector, const char* text)
    {
        selector.textField()->ChangeValue(text);
        selector.selectByText(String(text));
    }

    gw::ProgramGraphicsScope graphics;
    vellora::testing::PinFixture pins;
    wxFrame* frame = nullptr;
};

TEST_F(PinSelectorTest, ThePinKindChoosesTheSelectorSwitchFirst)
{
    pins.channel("Out PWM1", 0x200);
    struct Case
    {
        const char* kinds[2];
        bool (*is)(wxWindow*);
    };
    const Case cases[] = {
        {{"out_pin", ""}, [](wxWindow* w) { return dynamic_cast<OutPinSelector*>(w) != nullptr; }},
        {{"a2d_in", ""}, [](wxWindow* w) { return dynamic_cast<A2DPinSelector*>(w) != nullptr; }},
        {{"pwm_sel", ""}, [](wxWindow* w) { return dynamic_cast<PwmPinSelector*>(w) != nullptr; }},
        {{"swt_in", ""}, [](wxWindow* w) { return dynamic_cast<SwitchSelector*>(w) != nullptr; }},
        {{"out_pin", "swt_in"},
         [](wxWindow* w) { return dynamic_cast<SwitchSelector*>(w) != nullptr; }},
        {{"a2d_in", "pwm_sel"},
         [](wxWindow* w) { return dynamic_cast<PwmPinSelector*>(w) != nullptr; }},
        {{"out_pin", "a2d_in"},
         [](wxWindow* w) { return dynamic_cast<A2DPinSelector*>(w) != nullptr; }},
    };
    std::uint32_t address = 0x10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kinds[0]) + " " + c.kinds[1]);
        vellora::Option* o = pins.option("Pin", address++, 1, c.kinds[0]);
        if (*c.kinds[1])
            o->setAttribute(c.kinds[1], "1");
        EXPECT_TRUE(c.is(edit(o)));
    }
    // Not a pin: the knob.
    EXPECT_EQ(dynamic_cast<PinSelector*>(edit(pins.option("Plain", 0x30, 4))), nullptr);
}

TEST_F(PinSelectorTest, ShowsTheBoundPinAndWritesTheChosenRow)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 5, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan));
    ASSERT_NE(selector, nullptr);
    vellora::PinModel& model = *selector->pinModel();
    EXPECT_EQ(selector->title(), String("Select ") + model.columnTitle(0));
    EXPECT_EQ(selector->textField()->GetValue(), "O5");
    EXPECT_EQ(selector->GetToolTipText(), "O5");
    EXPECT_EQ(selector->currentIndex().row(), model.indexOfId(5));

    EXPECT_TRUE(selector->select(model.index(model.indexOfId(9), 0)));
    EXPECT_EQ(value(0x40), 9);
    EXPECT_EQ(selector->textField()->GetValue(), "O9");

    // A change of the object's memory is shown, one elsewhere is not.
    pins.setValue(0x40, 12);
    pins.cal.changed.emit({{0x80, 1, 0}});
    EXPECT_EQ(selector->textField()->GetValue(), "O9");
    pins.cal.changed.emit({{0x40, 1, 0}});
    EXPECT_EQ(selector->textField()->GetValue(), "O12");
    EXPECT_EQ(selector->currentIndex().row(), model.indexOfId(12));
}

TEST_F(PinSelectorTest, ATypedNameAfterAnExclamationMarkWritesTheInvertedCode)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 0, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan));
    ASSERT_NE(selector, nullptr);
    type(*selector, "!O12");
    EXPECT_EQ(value(0x40), -12);
    EXPECT_EQ(selector->textField()->GetValue(), "!O12 (Inverted)");
    type(*selector, "O12");
    EXPECT_EQ(value(0x40), 12);
    type(*selector, "O3");
    EXPECT_EQ(value(0x40), 3);

    // The A/D inputs have no inverted codes (no row is selectable).
    pins.channel("A00: %1", 0x100);
    pins.channel("A01: %1", 0x101);
    vellora::Option* sensor = pins.option("Sensor", 0x41, 0, "a2d_in");
    auto* analogue = dynamic_cast<A2DPinSelector*>(edit(sensor));
    ASSERT_NE(analogue, nullptr);
    EXPECT_TRUE(analogue->select(analogue->pinModel()->index(1, 0)));
    EXPECT_EQ(value(0x41), 1);
}

TEST_F(PinSelectorTest, TheInitialTextIsInTheFieldAndAnUnboundSelectorWritesNothing)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 5, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan, String("O")));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->textField()->GetValue(), "O");

    selector->setObject(nullptr);
    EXPECT_EQ(selector->textField()->GetValue(), "");
    vellora::PinModel& model = *selector->pinModel();
    selector->select(model.index(model.indexOfId(7), 0));
    EXPECT_EQ(value(0x40), 5);
}

} // namespace pin_selector_test
