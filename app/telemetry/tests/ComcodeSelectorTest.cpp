// The comcode selector over a definition and calibration held in memory:
// typed names and numbers, picked objects, the list of objects sharing the
// referred memory, the CAN slots' byte-order toggle and the objects'
// description text.
#include "app/telemetry/ComcodeSelector.h"

#include "app/calmodel/MetaObjectListModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/BitmapToggleButton.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace comcode_selector_test {

class ComcodeSelectorTest : public ::testing::Test
{
protected:
    ComcodeSelectorTest()
    {
        vdf.attachCalibration(&cal);
        frame = new wxFrame(nullptr, wxID_ANY, "comcodes", wxPoint(40, 40), wxSize(360, 120));
        frame->Show();
    }
    ~ComcodeSelectorTest() override
    {
        delete frame;
        korr::testing::runPendingCalls();
    }
    vellora::Parameter* parameter(const char* name, std::uint32_t address, std::uint32_t size,
                                  std::uint64_t mask = 0)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        p->setAddress(address, size);
        if (mask)
            p->setMask(mask);
        return p;
    }
    // A slot option holding a 32-bit comms code.
    vellora::Option* slot(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(29);
        o->setAddress(address, 4);
        o->setCommCode(true);
        return o;
    }
    vellora::Option* flag(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(address, 1);
        return o;
    }
    std::uint32_t code(std::uint32_t address)
    {
        const std::vector<std::uint8_t> b = cal.peek(address, 4);
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
    }
    static std::uint32_t codeOf(std::uint32_t address, std::uint32_t size)
    {
        vellora::EcuComCode c(address, 0);
        c.setSize(size);
        return c.value();
    }
    void poke32(std::uint32_t address, std::uint32_t value)
    {
        cal.poke(address, {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                           std::uint8_t(value >> 24)});
    }

    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    wxFrame* frame = nullptr;
};

TEST_F(ComcodeSelectorTest, TypedTextSetsTheCodeOrIsWrittenAsTheValueText)
{
    parameter("Engine Speed", 0x120, 2);
    parameter("Throttle", 0x130, 1);
    vellora::Option* option = slot("Tele1 Slot1", 0x10);
    ComcodeSelector selector(frame, &cal);
    selector.setOption(option);
    EXPECT_EQ(selector.textField()->text(), option->valueText({}));

    selector.applyText(String("engine speed"));
    EXPECT_EQ(code(0x10), codeOf(0x120, 2));
    EXPECT_EQ(selector.textField()->text(), String("Engine Speed"))
        << "the entry takes the name as the definition writes it";

    const String number(std::to_string(codeOf(0x130, 1)));
    selector.applyText(number);
    EXPECT_EQ(code(0x10), codeOf(0x130, 1)) << "a number that is no name is the value text";
    EXPECT_EQ(selector.textField()->text(), String("Throttle"));

    selector.applyText(String());
    EXPECT_EQ(code(0x10), 0u) << "an empty entry clears the slot";
    EXPECT_EQ(selector.textField()->text(), option->valueText({}));

    ComcodeSelector idle(frame, &cal);
    idle.applyText(String("Throttle"));
    EXPECT_EQ(code(0x10), 0u) << "nothing is written without an option";
}

TEST_F(ComcodeSelectorTest, TheListHoldsTheObjectsAtTheReferredMemoryItFirst)
{
    vellora::Parameter* low = parameter("Low", 0x200, 1);
    vellora::Parameter* high = parameter("High", 0x201, 1);
    vellora::Parameter* word = parameter("Word", 0x200, 2);
    parameter("Elsewhere", 0x300, 2);
    vellora::Option* option = slot("Tele1 Slot2", 0x20);
    poke32(0x20, codeOf(0x201, 1));

    ComcodeSelector selector(frame, &cal);
    selector.setOption(option);
    const std::vector<vellora::MetaObject*>& list = selector.objects()->objects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], high);
    EXPECT_EQ(list[1], word);
    EXPECT_EQ(selector.objects()->objectForRow(selector.currentIndex()), high);

    // Picking an object points the slot at its memory.
    selector.applyObject(low);
    EXPECT_EQ(code(0x20), codeOf(0x200, 1));
    EXPECT_EQ(selector.textField()->text(), String("Low"));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], low);
    selector.applyObject(nullptr);
    EXPECT_EQ(code(0x20), 0u);
    EXPECT_TRUE(selector.objects()->objects().empty());
    EXPECT_FALSE(selector.currentIndex().isValid());

    // A change of the calibration shows the new code.
    poke32(0x20, codeOf(0x300, 2));
    EXPECT_EQ(selector.textField()->text(), String("Empty")) << "not before it is told";
    cal.calChanged.emit({{0x20, 4, 0}});
    EXPECT_EQ(selector.textField()->text(), String("Elsewhere"));

    // Live values changing (an ECU on line reads them all the time) leave
    // what is being typed alone.
    selector.textField()->ChangeValue("Eng");
    cal.volatileChanged.emit({{0x900, 2, 0}});
    cal.changed.emit({{0x900, 2, 0}});
    EXPECT_EQ(selector.textField()->text(), String("Eng"));
}

TEST_F(ComcodeSelectorTest, TheByteOrderToggleFindsTheSlotsFlag)
{
    struct Case
    {
        const char* slot;
        const char* flag; // null: none found
    };
    const Case cases[] = {
        {"CTele1 M01W4", "CTele1 M01.7 bigend"},
        {"CTele1 M03B5", "CTele1 M03.5 bigend"},
        {"CTele1 M03W2", "CTele1 M03.3 bigend"},
        {"Serial S1", "Serial S1 bigend"},
        {"ctele1 m05w4", "ctele1 m05w4 bigend"},
        {"ctele1 m06w4", nullptr},
        {"Plain", nullptr},
    };
    flag("CTele1 M01.7 bigend", 0x400);
    flag("CTele1 M03.5 bigend", 0x401);
    flag("CTele1 M03.3 bigend", 0x402);
    flag("Serial S1 bigend", 0x403);
    flag("ctele1 m05w4 bigend", 0x404);
    flag("ctele1 m06.7 bigend", 0x405);
    std::uint32_t address = 0x40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ComcodeSelector selector(frame, &cal);
        selector.setOption(slot(c.slot, address));
        address += 4;
        vellora::ComType* found = selector.byteOrderOption();
        if (!c.flag) {
            EXPECT_EQ(found, nullptr);
            EXPECT_FALSE(selector.byteOrderButton()->IsShown());
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name(), String(c.flag));
        EXPECT_TRUE(selector.byteOrderButton()->IsShown());
        EXPECT_TRUE(selector.byteOrderButton()->IsEnabled());
    }

    ComcodeSelector selector(frame, &cal);
    selector.setOption(slot("CTele1 M01W4", 0x80));
    EXPECT_EQ(selector.byteOrderButton()->value(), 0);
    selector.toggleByteOrder();
    EXPECT_EQ(cal.peek(0x400, 1)[0], 1);
    EXPECT_EQ(selector.byteOrderButton()->value(), 1) << "pressed while the flag is set";
    selector.toggleByteOrder();
    EXPECT_EQ(cal.peek(0x400, 1)[0], 0);
    EXPECT_EQ(selector.byteOrderButton()->value(), 0);
}

TEST_F(ComcodeSelectorTest, TheDescriptionShowsTheMaskAndTheAliases)
{
    vellora::Parameter* nibble = parameter("Nibble", 0x500, 1, 0x0F);
    vellora::Parameter* wide = parameter("Wide", 0x510, 2, 0x00F0);
    vellora::Parameter* whole = parameter("Whole", 0x520, 2);
    parameter("Whole Low", 0x520, 1);
    parameter("Upper", 0x500, 1, 0xF0);
    EXPECT_EQ(ComcodeSelector::objectDescription(nibble), String("Mask: 0x0F\r\n"))
        << "disjoint masks are no aliases";
    EXPECT_EQ(ComcodeSelector::objectDescription(wide), String("Mask: 0x00F0\r\n"));
    EXPECT_EQ(ComcodeSelector::objectDescription(whole), String("Aliases:\r\nWhole Low\r\n"));
    EXPECT_EQ(ComcodeSelector::objectDescription(nullptr), String());

    vellora::Option* option = slot("Tele1 Slot3", 0x30);
    poke32(0x30, codeOf(0x500, 1));
    ComcodeSelector selector(frame, &cal);
    selector.setOption(option);
    EXPECT_EQ(String(selector.textField()->GetToolTipText()), String("Mask: 0x0F\r\n"));
}

} // namespace comcode_selector_test
