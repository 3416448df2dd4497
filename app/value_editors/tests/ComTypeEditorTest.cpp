// The value editor factory: which editor each kind of ECU value gets, what
// the on/off drop-down and the CAN id edit hold and write, and the CAN id of
// an out-of-range real value.
#include "app/value_editors/ComTypeEditor.h"

#include "app/telemetry/ComcodeSelector.h"
#include "app/value_editors/EnumerationCombo.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ComboBoxNative.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/CanIdEdit.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/KnobEdit.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <wx/frame.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace comtype_editor_test {

// Gives a test a definition tied to an in-memory calibration, one enumeration and a shown frame
// that is the parent of the editors. Editors are children of the frame, so tests do not delete
// them.
class ComTypeEditorTest : public ::testing::Test
{
protected:
    ComTypeEditorTest()
    {
        vdf.attachCalibration(&cal);
        // The definition's first enumeration, which the tests refer to as index 0.
        vellora::Enumeration* mode = vdf.createEnumeration();
        mode->setName("Mode");
        mode->addEntry("off", vellora::Var::ofInt32(0));
        mode->addEntry("on", vellora::Var::ofInt32(1));
        frame = new wxFrame(nullptr, wxID_ANY, "factory", wxPoint(40, 40), wxSize(320, 120));
        frame->Show();
    }
    ~ComTypeEditorTest() override
    {
        // Deleting the frame also deletes its child editors, while the calibration and the
        // definition, being members, still exist. Calls left pending by the editors run here too,
        // before those members go.
        delete frame;
        korr::testing::runPendingCalls();
    }
    // Makes a one-byte option and puts its value into the calibration. A caller that needs another
    // type or width sets both again afterwards, as codeOption does below.
    vellora::Option* option(std::uint32_t address, std::uint8_t value)
    {
        vellora::Option* o = vdf.createOption();
        o->setName("Option");
        o->setDataType(11);
        o->setAddress(address, 1);
        cal.poke(address, {value});
        return o;
    }
    // Runs the factory with no change listener and no typed text. The result is null when the
    // factory offers no editor, which some tests expect.
    wxWindow* edit(vellora::ComType* o, unsigned flags = 0)
    {
        return CreateComTypeEditor(o, frame, {}, nullptr, flags, String(), 0);
    }

    // The CAN id edit's frame-type button loads its look.
    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    wxFrame* frame = nullptr;
};

// Walks through the factory's choices on options that differ in one trait at a time, plus one that
// has both a mask and an enumeration to show which of them decides.
TEST_F(ComTypeEditorTest, TheTypeChoosesTheEditor)
{
    vellora::Option* plain = option(0x10, 12);
    vellora::Option* locked = option(0x11, 3);
    locked->setFlag(vellora::EcuObject::kReadOnly, true);
    vellora::Option* enumerated = option(0x12, 1);
    enumerated->setEnumerationIndex(0);
    vellora::Option* bit = option(0x13, 0);
    bit->setMask(0x01);
    vellora::Option* both = option(0x14, 1);
    both->setMask(0x01);
    both->setEnumerationIndex(0);
    vellora::Option* canId = option(0x15, 0x7E);
    canId->setAttribute(String("can_id"), String("1"));

    EXPECT_NE(dynamic_cast<gw::SpinKnobEdit*>(edit(plain)), nullptr);
    EXPECT_NE(dynamic_cast<gw::KnobEdit*>(edit(plain, kKnobWithoutSpinFlag)), nullptr);
    // A read-only option gets no editor unless the caller asks for one with kEditReadOnly.
    EXPECT_EQ(edit(locked), nullptr);
    EXPECT_NE(edit(locked, kEditReadOnly), nullptr);
    EXPECT_NE(dynamic_cast<gw::EnumerationCombo*>(edit(enumerated)), nullptr);
    EXPECT_NE(dynamic_cast<gw::EnumerationComboNative*>(edit(enumerated, kNativeCombos)), nullptr);
    EXPECT_NE(dynamic_cast<gw::EnumerationCombo*>(edit(both)), nullptr)
        << "an enumeration wins over on/off";
    EXPECT_NE(dynamic_cast<gw::ComboBoxNative*>(edit(bit, kNativeCombos)), nullptr);
    auto* ids = dynamic_cast<gw::CanIdEdit*>(edit(canId));
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->id(), 0x7Eu);

    // Built directly instead of through vdf.createOption, so it belongs to no definition.
    vellora::Option orphan;
    EXPECT_EQ(edit(&orphan), nullptr) << "no definition, no editor";
    EXPECT_EQ(edit(nullptr), nullptr);
}

// Checks precedence among traits: the comms code decides over a raw range of 0 to 1 and over the
// out_pin attribute, but an enumeration decides over the comms code.
TEST_F(ComTypeEditorTest, ACommsCodeGetsTheComcodeSelectorBeforeOnOffAndPins)
{
    vellora::Parameter* target = vdf.createParameter();
    target->setName("Boost");
    target->setDataType(7);
    target->setAddress(0x80, 2);
    // option() sets up a one-byte field, so type and width are replaced here by a two-byte one at
    // the same address.
    const auto codeOption = [this](std::uint32_t address) {
        vellora::Option* o = option(address, 0);
        o->setDataType(27);
        o->setAddress(address, 2);
        o->setCommCode(true);
        return o;
    };
    vellora::Option* plain = codeOption(0x30);
    vellora::Option* bit = codeOption(0x32);
    bit->setRawRange(0, 1);
    vellora::Option* pin = codeOption(0x34);
    pin->setAttribute(String("out_pin"), String("1"));
    vellora::Option* enumerated = codeOption(0x36);
    enumerated->setEnumerationIndex(0);
    for (vellora::Option* o : {plain, bit, pin}) {
        SCOPED_TRACE(o->baseAddress());
        auto* selector = dynamic_cast<ComcodeSelector*>(edit(o));
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->option(), o);
        EXPECT_TRUE(selector->isPopupShown()) << "without a typed text the list opens";
        // Closed here so that the next option's selector opens its list with no earlier one still
        // open.
        selector->closePopup();
    }
    EXPECT_NE(dynamic_cast<gw::EnumerationCombo*>(edit(enumerated)), nullptr);

    // A typed character goes into the field and its search runs once shown;
    // a typed name is written and the owner told the edit was accepted.
    struct Notify : IEditorChangeNotify
    {
        void editorFinished(bool cancelled) override { finished.push_back(cancelled); }
        std::vector<bool> finished;
    } notify;
    // The same option again, now with a typed character and a listener. The popup stays closed,
    // and the character must still be in the field after the pending calls have run.
    auto* selector = dynamic_cast<ComcodeSelector*>(
        CreateComTypeEditor(plain, frame, {}, &notify, 0, String("B"), 0));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->textField()->text(), String("B"));
    EXPECT_FALSE(selector->isPopupShown());
    korr::testing::runPendingCalls();
    EXPECT_EQ(selector->textField()->text(), String("B"));
    selector->closeCompletions();
    // The parameter is named "Boost", so the lower-case text also shows that the name is matched
    // regardless of case.
    selector->applyText(String("boost"));
    korr::testing::runPendingCalls();
    EXPECT_EQ(cal.peek(0x30, 2), (std::vector<std::uint8_t>{0x80, 0x20}));
    // Exactly one notification, with cancelled false: neither the typed character nor closing the
    // completions reported an end of the edit.
    EXPECT_EQ(notify.finished, std::vector<bool>{false});
}

// Compares both rows with the option's own text for raw 0 and for the raw value of the set bit,
// then picks the second row and reads the byte back.
TEST_F(ComTypeEditorTest, TheOnOffDropDownHoldsRawZeroThenOneAndWritesTheChoice)
{
    // One-bit fields at bit 0 and at bit 3 (not moved down: its values are
    // 0 and 8): "on" is the bit either way, so that the choice is written.
    vellora::Option* bit = option(0x20, 0);
    bit->setMask(0x01);
    vellora::Option* high = option(0x21, 0);
    high->setMask(0x08);
    const std::pair<vellora::Option*, std::uint8_t> fields[] = {{bit, 0x01}, {high, 0x08}};
    for (const auto& [o, mask] : fields) {
        SCOPED_TRACE(o->baseAddress());
        auto* combo = dynamic_cast<gw::ComboBox*>(edit(o));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), o->rawToText(vellora::Var(0, o->rawType())));
        EXPECT_EQ(combo->itemText(1), o->rawToText(vellora::Var(mask, o->rawType())));
        EXPECT_EQ(combo->selection(), 0);
        // One row down from row 0. For the field at bit 3 the byte must go from 0 to 8; a raw 1
        // would lie outside its mask 0x08.
        combo->moveSelection(1);
        EXPECT_EQ(cal.peek(o->baseAddress(), 1)[0], mask);
    }
}

// The factory's flags reach the knob: bit 1 drops the spin buttons, bit 2
// leaves only the text.
TEST_F(ComTypeEditorTest, TheKnobFlagsChooseItsParts)
{
    vellora::Option* plain = option(0x10, 12);
    auto* spin = dynamic_cast<gw::SpinKnobEdit*>(edit(plain));
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->knob()->IsShown());
    auto* textOnly =
        dynamic_cast<gw::KnobEdit*>(edit(plain, kKnobWithoutSpinFlag | kKnobTextOnlyFlag));
    ASSERT_NE(textOnly, nullptr);
    // The knob window still exists in the text-only form, so knob() can be called; it is just
    // hidden.
    EXPECT_FALSE(textOnly->knob()->IsShown());
    EXPECT_TRUE(textOnly->field()->IsShown());
}

// A CAN identifier held as a double is edited as that value made an
// integer, and an identifier chosen goes back as a double.
TEST_F(ComTypeEditorTest, ADoubleCanIdIsEditedAsAnInteger)
{
    vellora::Option* id = vdf.createOption();
    id->setName("Tx id");
    // This type code goes with eight bytes here, which the two lambdas below fill and read as a
    // double in the machine's own byte order.
    id->setDataType(0);
    id->setAddress(0x40, 8);
    id->setAttribute(String("can_id"), String("1"));
    const auto store = [this](double value) {
        std::vector<std::uint8_t> bytes(8);
        std::memcpy(bytes.data(), &value, 8);
        cal.poke(0x40, bytes);
    };
    const auto stored = [this] {
        double value = 0;
        const std::vector<std::uint8_t> bytes = cal.peek(0x40, 8);
        std::memcpy(&value, bytes.data(), 8);
        return value;
    };
    store(291.7);
    auto* ids = dynamic_cast<gw::CanIdEdit*>(edit(id));
    ASSERT_NE(ids, nullptr);
    // The fraction is cut off, not rounded: 291.7 gives 291, where rounding would give 292.
    EXPECT_EQ(ids->id(), 291u);
    ids->setIdAndNotify(0x7E8);
    EXPECT_EQ(stored(), double(0x7E8));
}

// The edit does not follow the calibration: an identifier typed that the
// calibration already holds writes nothing; another one is written whole.
TEST_F(ComTypeEditorTest, AnEqualCanIdWritesNothing)
{
    vellora::Option* id = vdf.createOption();
    id->setName("Rx id");
    id->setDataType(3);
    id->setAddress(0x48, 4);
    id->setAttribute(String("can_id"), String("1"));
    cal.poke(0x48, {0x7E, 0, 0, 0});
    auto* ids = dynamic_cast<gw::CanIdEdit*>(edit(id));
    ASSERT_NE(ids, nullptr);
    // Changes the calibration behind the open edit, which goes on holding 0x7E. Setting 0x80 next
    // is therefore a change for the edit but not for the calibration, and the write is skipped
    // because of the latter.
    cal.poke(0x48, {0x80, 0, 0, 0});
    // Taken after the poke, so that the poke itself cannot show up in the comparison.
    const std::uint32_t before = cal.changeCount();
    ids->setIdAndNotify(0x80);
    EXPECT_EQ(cal.changeCount(), before);
    ids->setIdAndNotify(0x20000123);
    // The four bytes are stored lowest first. Bit 29 lies above the 29 bits of an extended CAN
    // identifier and must survive, which is what the last byte, 0x20, shows.
    EXPECT_EQ(cal.peek(0x48, 4), (std::vector<std::uint8_t>{0x23, 0x01, 0x00, 0x20}));
}

// Covers the ends of the conversion. Casting a NaN, a value of -1 or less, or one of 2^32 or more
// to a 32-bit unsigned integer is undefined in C++, so such values need an explicit answer: NaN
// and negatives give 0, while 1e12 and infinity give the largest word. The largest 29-bit
// identifier passes unchanged.
TEST(ComTypeCanIdTest, RealValuesAreHeldWithinTheIdentifierWord)
{
    struct Case
    {
        double value;
        std::uint32_t id;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0u},
        {-5.0, 0u},
        {291.7, 291u},
        {0x1FFFFFFF, 0x1FFFFFFFu},
        {1e12, 0xFFFFFFFFu},
        {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canIdOfValue(c.value), c.id) << c.value;
}

} // namespace comtype_editor_test
