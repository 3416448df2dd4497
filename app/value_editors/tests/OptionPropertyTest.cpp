// The option property of the setup pages: the text it shows (value, then
// units after one blank), typed text written to the option, the option's own
// value editor, and an option that went.
#include "app/value_editors/OptionProperty.h"
#include "app/telemetry/ComcodeSelector.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace option_property_test {

class OptionPropertyTest : public ::testing::Test
{
protected:
    OptionPropertyTest()
    {
        vdf.attachCalibration(&cal);
        frame = new wxFrame(nullptr, wxID_ANY, "options", wxPoint(40, 40), wxSize(320, 120));
        frame->Show();
    }
    ~OptionPropertyTest() override
    {
        // Deletes the editors before the definition and calibration they work on, as those members
        // go only after this body.
        delete frame;
        korr::testing::runPendingCalls();
    }
    // Makes a two-byte option and stores its starting value in memory without going through the
    // option's own writing.
    vellora::Option* option(const char* name, std::uint32_t address, std::uint16_t value)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(7);
        o->setAddress(address, 2);
        // The low byte comes first: 9600 is 0x2580, stored as 0x80 and then 0x25.
        cal.poke(address, {std::uint8_t(value), std::uint8_t(value >> 8)});
        return o;
    }

    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    wxFrame* frame = nullptr;
};

TEST_F(OptionPropertyTest, ShowsTheValueWithItsUnitsAndWritesTypedText)
{
    vellora::Option* baud = option("tele1 baud", 0x10, 9600);
    vellora::Option* period = option("tele1 period", 0x20, 25);
    period->setUnits(vellora::UnitsRecord("ms", "time"));

    struct Case
    {
        vellora::Option* option;
        const char* shown;
    };
    // The first option has no units, so its text must end with the number and have no blank after
    // it.
    const Case cases[] = {{baud, "9600"}, {period, "25 ms"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RCPtr<OptionProperty> property =
            makeOptionProperty("Baud", "tele1 baud", "The baud rate.", c.option);
        EXPECT_EQ(property->valueText(), String(c.shown));
        EXPECT_EQ(property->id(), String("tele1 baud"));
        EXPECT_EQ(property->name(), String("Baud"));
        EXPECT_EQ(property->hint(), String("The baud rate."));
    }

    RCPtr<OptionProperty> property = makeOptionProperty("Baud", "baud", "", baud);
    property->setValueText("19200");
    // Typed text goes through to memory: 19200 is 0x4B00, low byte first 0x00 and 0x4B.
    EXPECT_EQ(cal.peek(0x10, 2), (std::vector<std::uint8_t>{0x00, 0x4B}));
    // Read back from the option, so the property does not show an old copy of the text.
    EXPECT_EQ(property->valueText(), String("19200"));
}

TEST_F(OptionPropertyTest, EditsWithTheOptionsOwnEditor)
{
    vellora::Option* slot = option("tele1 data01", 0x30, 0);
    // This mark alone makes the option's editor a code selector, which shows that the property
    // asks for the option's own editor and not a general one.
    slot->setCommCode(true);
    RCPtr<OptionProperty> property = makeOptionProperty("Slot 1", "slot1", "", slot);
    wxWindow* editor = property->createEditorWith(frame);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<ComcodeSelector*>(editor), nullptr);
    editor->Destroy();

    // A removed option shows nothing, takes nothing and has no editor.
    vellora::Option* gone = option("gone", 0x40, 5);
    // The property is made while the option still exists. It has to notice the later removal by
    // itself, as nobody tells it.
    RCPtr<OptionProperty> orphan = makeOptionProperty("Gone", "gone", "", gone);
    vdf.removeOption(gone->vdfIndex());
    EXPECT_EQ(orphan->valueText(), String());
    // Must do nothing: there is no option left to take the value.
    orphan->setValueText("7");
    EXPECT_EQ(orphan->createEditorWith(frame), nullptr);
}

} // namespace option_property_test
