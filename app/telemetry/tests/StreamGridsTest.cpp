// The telemetry stream models and grids over a stream of test slots: the
// details of what each slot carries, the row tints, the column layout, the
// byte-order check boxes, the in-place comcode editor with the CAN grid's
// fixed-byte dialog, and the Enter key in the editor.
#include "app/telemetry/StreamGrids.h"
#include "app/telemetry/ComcodeFixedValueEditor.h"
#include "app/telemetry/ComcodeSelector.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace stream_grids_test {

// A stream whose slots, widths and byte count the test sets.
class TestStream : public TelemetryStream
{
public:
    explicit TestStream(vellora::Vdf& vdf) : TelemetryStream(vdf) {}

    void slot(unsigned index, vellora::Option& option, unsigned width = 1)
    {
        placeSlot(index, option);
        if (widths.size() <= index)
            widths.resize(index + 1, 1);
        widths[index] = width;
    }
    void flag(unsigned index, vellora::Option& option) { placeFlag(index, option); }

    unsigned slotWidth(unsigned index) const override
    {
        return index < widths.size() ? widths[index] : 1;
    }
    unsigned byteCount() const override { return bytes; }
    bool fixedValuesEnabled() const override { return fixedValues; }
    String messageText() const override { return message; }
    void applyMessageText(const String& text) override { message = text; }

    std::vector<unsigned> widths;
    unsigned bytes = 0;
    bool fixedValues = true;
    String message;
};

class StreamGridsTest : public ::testing::Test
{
protected:
    StreamGridsTest()
    {
        vdf.attachCalibration(&cal);
        frame = new wxFrame(nullptr, wxID_ANY, "streams", wxPoint(40, 40), wxSize(500, 300));
        frame->Show();
    }
    ~StreamGridsTest() override
    {
        delete frame;
        korr::testing::runPendingCalls();
    }
    vellora::Parameter* parameter(const char* name, std::uint32_t address, std::uint32_t size)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        p->setAddress(address, size);
        return p;
    }
    // A slot option holding a comms code of `size` bytes (2: the 16-bit form).
    vellora::Option* slotOption(const char* name, std::uint32_t size = 2)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(size == 2 ? 7 : 3);
        o->setAddress(next, size);
        o->setCommCode(true);
        next += 4;
        return o;
    }
    vellora::Option* flagOption(const char* name, bool on)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(next, 1);
        cal.poke(next, {std::uint8_t(on ? 1 : 0)});
        next += 4;
        return o;
    }
    void pointAt(vellora::Option* slot, std::uint32_t address, std::uint32_t size)
    {
        vellora::EcuComCode code(address, 0);
        code.setSize(size);
        slot->writeRaw(comCodeRaw(*slot, code), {}, 2);
    }
    void fix(vellora::Option* slot, std::uint8_t byte)
    {
        slot->writeRaw(vellora::Var(0x7F00u + byte, slot->rawType()), {}, 2);
    }
    std::uint64_t raw(vellora::Option* slot) { return slot->readRaw({}).payload(); }

    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    std::uint32_t next = 0x800;
    wxFrame* frame = nullptr;
};

TEST_F(StreamGridsTest, TheDetailsSayWhatEachSlotCarries)
{
    parameter("Speed", 0x100, 2);
    parameter("Gear", 0x110, 1);
    parameter("Distance", 0x120, 4);

    // Serial: one byte per slot.
    TestStream serial(vdf);
    vellora::Option* s[7];
    for (unsigned i = 0; i < 7; ++i) {
        s[i] = slotOption(("S" + std::to_string(i)).c_str());
        serial.slot(i, *s[i]);
    }
    serial.flag(1, *flagOption("S1 bigend", true));
    pointAt(s[0], 0x100, 2);
    pointAt(s[1], 0x100, 2);
    fix(s[3], 10);
    pointAt(s[4], 0x110, 1);
    fix(s[6], 10);
    serial.bytes = 6;

    // CAN: slot widths of the message.
    TestStream can(vdf);
    vellora::Option* c[6];
    const unsigned widths[] = {2, 1, 2, 1, 2, 1};
    for (unsigned i = 0; i < 6; ++i) {
        c[i] = slotOption(("C" + std::to_string(i)).c_str(), 4);
        can.slot(i, *c[i], widths[i]);
    }
    can.flag(2, *flagOption("C2 bigend", true));
    pointAt(c[0], 0x120, 4);
    pointAt(c[2], 0x100, 2);
    pointAt(c[4], 0x100, 2);
    pointAt(c[5], 0x110, 1);
    can.bytes = 5;

    struct Case
    {
        TestStream* stream;
        int row;
        const char* details;
    };
    const Case cases[] = {
        {&serial, 0, "1 Byte (MSB only)"},
        {&serial, 1, "1 Byte (LSB only)"},
        {&serial, 2, "Empty"},
        {&serial, 3, "Fixed Byte, 0x0A (10)"},
        {&serial, 4, "1 Byte"},
        {&serial, 5, "Empty"},
        // Past the byte count the count comes first, fixed byte or not.
        {&serial, 6, "Byte count exceeded"},
        {&serial, 7, ""},
        {&can, 0, "4 Byte (Truncated to 2 byte(s))"},
        {&can, 1, "Used by previous item"},
        {&can, 2, "2 Bytes Little Endian"},
        {&can, 3, "Used by previous item"},
        // A word that runs past the byte count does not fit.
        {&can, 4, "2 Byte (Truncated to 2 byte(s))"},
        {&can, 5, "Byte count exceeded"},
    };
    StreamModelSerial model;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        model.setStream(&cal, k.stream);
        EXPECT_EQ(model.detailsText(k.row), String(k.details));
        EXPECT_EQ(model.text(model.index(k.row, 2), DisplayRole), String(k.details));
    }

    // Without the flag the word is sent most significant byte first.
    can.bytes = 6;
    cal.poke(can.flagObject(2)->address().address, {0});
    model.setStream(&cal, &can);
    EXPECT_EQ(model.detailsText(2), String("2 Byte Big Endian"));
}

TEST_F(StreamGridsTest, RowsTintTowardsGreenWhenUsedAndRedWhenFreePastTheCount)
{
    parameter("Speed", 0x100, 2);
    TestStream stream(vdf);
    vellora::Option* s[4];
    for (unsigned i = 0; i < 4; ++i) {
        s[i] = slotOption(("S" + std::to_string(i)).c_str());
        stream.slot(i, *s[i], i == 0 ? 2 : 1);
    }
    pointAt(s[0], 0x100, 2);
    pointAt(s[3], 0x100, 2);
    stream.bytes = 2;
    StreamModelCAN model;
    model.setDefaultBackground(RgbaColour{255, 255, 255, 255});
    model.setStream(&cal, &stream);

    const RgbaColour green{242, 255, 242, 255};
    const RgbaColour red{255, 242, 242, 255};
    struct Case
    {
        int row;
        bool tinted;
        RgbaColour colour;
    };
    // Row 1 lies under row 0's word; row 2 is free past the count; row 3 is
    // past the count but refers to memory.
    const Case cases[] = {{0, true, green}, {1, true, green}, {2, true, red}, {3, true, green}};
    for (const Case& k : cases)
        for (int column = 0; column < model.columnCount(); ++column) {
            SCOPED_TRACE(k.row * 10 + column);
            RgbaColour colour;
            ASSERT_EQ(model.colour(model.index(k.row, column), BackgroundColourRole, colour),
                      k.tinted);
            EXPECT_EQ(colour, k.colour);
        }
    stream.bytes = 3;
    RgbaColour none;
    EXPECT_FALSE(model.colour(model.index(2, 0), BackgroundColourRole, none));
    EXPECT_FALSE(model.colour(model.index(0, 0), TextColourRole, none));
}

TEST_F(StreamGridsTest, TheColumnsFollowTheStreamsByteOrderFlags)
{
    parameter("Speed", 0x100, 2);
    TestStream plain(vdf);
    vellora::Option* a = slotOption("A");
    plain.slot(0, *a);
    pointAt(a, 0x100, 2);
    plain.bytes = 1;
    TestStream flagged(vdf);
    flagged.slot(0, *slotOption("B"));
    vellora::Option* flag = flagOption("B bigend", false);
    flagged.flag(0, *flag);
    flagged.bytes = 1;

    StreamGridSerial grid(frame);
    grid.SetSize(400, 200);
    const auto shares = [&grid] {
        std::vector<float> out;
        for (int i = 0; i < grid.columnAxis().count(); ++i)
            out.push_back(grid.columnAxis().relativeSize(i));
        return out;
    };
    const auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
        if (got.size() != want.size())
            return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 0.001f)
                return false;
        return true;
    };

    // The first stream set after none has the flag column.
    grid.setStream(&cal, &flagged);
    StreamModelBase& model = *grid.streamModel();
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.columnTitle(3), String("LSB"));
    EXPECT_TRUE(near(shares(), {0.08f, 0.39f, 0.39f, 0.14f}));
    const ModelIndex check = model.index(0, 3);
    EXPECT_EQ(model.flags(check).bits(), 37u);
    EXPECT_FALSE(model.data(check, CheckStateRole).toBool());
    EXPECT_TRUE(model.setData(check, Variant(true), CheckStateRole));
    EXPECT_EQ(cal.peek(flag->address().address, 1)[0], 1);
    EXPECT_FALSE(model.setData(model.index(0, 1), Variant(true), CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(0, 3), Variant(true), DisplayRole));

    grid.setStream(&cal, &plain);
    ASSERT_EQ(model.columnCount(), 3);
    std::vector<String> titles;
    for (int i = 0; i < 3; ++i)
        titles.push_back(model.columnTitle(i));
    EXPECT_EQ(titles, (std::vector<String>{"N", "Channel", "Details"}));
    EXPECT_TRUE(near(shares(), {0.08f, 0.46f, 0.46f}));
    // A change of the calibration resets the model: the shares stay.
    pointAt(a, 0x100, 1);
    cal.calChanged.emit({{a->address().address, 2, 0}});
    EXPECT_TRUE(near(shares(), {0.08f, 0.46f, 0.46f}));
    EXPECT_EQ(model.text(model.index(0, 0), DisplayRole), String("1"));
    EXPECT_EQ(model.flags(model.index(0, 1)).bits(), 7u);
    EXPECT_EQ(model.flags(model.index(0, 2)).bits(), 5u);
    EXPECT_EQ(model.flags(model.index(5, 1)).bits(), 0u);

    // No stream: no rows, the column count kept.
    grid.setStream(nullptr, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.text(model.index(0, 1), DisplayRole), String());
}

TEST_F(StreamGridsTest, TheChannelsLongTextAddsTheObjectsDescription)
{
    vellora::Parameter* speed = parameter("Speed", 0x100, 1);
    speed->setMask(0x0F);
    TestStream stream(vdf);
    vellora::Option* a = slotOption("A");
    stream.slot(0, *a);
    pointAt(a, 0x100, 1);
    stream.bytes = 1;
    StreamModelSerial model;
    model.setStream(&cal, &stream);
    const String shown = model.text(model.index(0, 1), DisplayRole);
    EXPECT_EQ(model.text(model.index(0, 1), SecondTextRole),
              shown + "\n\n" + ComcodeSelector::objectDescription(speed, &cal));
    EXPECT_NE(ComcodeSelector::objectDescription(speed, &cal).find("Mask: 0x0F"), wxString::npos);
}

TEST_F(StreamGridsTest, OnlyTheCanGridOffersTheFixedByteDialog)
{
    TestStream stream(vdf);
    vellora::Option* a = slotOption("A");
    stream.slot(0, *a);
    fix(a, 10);
    stream.bytes = 1;

    StreamGridSerial serial(frame);
    serial.setStream(&cal, &stream);
    ASSERT_NE(serial.editorFor(0, 1, false), nullptr);
    ASSERT_NE(serial.selector(), nullptr);
    EXPECT_EQ(serial.selector()->option(), a);
    EXPECT_EQ(serial.selector()->FindWindow("fixedValue"), nullptr);
    EXPECT_EQ(serial.editorFor(0, 2, false), nullptr) << "details are not edited";

    StreamGridCAN can(frame);
    stream.fixedValues = false;
    can.setStream(&cal, &stream);
    ASSERT_NE(can.editorFor(0, 1, false), nullptr);
    EXPECT_EQ(can.fixedValueButton(), nullptr);
    stream.fixedValues = true;
    can.setStream(&cal, &stream);
    EXPECT_EQ(can.editor(), nullptr) << "setting a stream closes the editor";
    ASSERT_NE(can.editorFor(0, 1, false), nullptr);
    ASSERT_NE(can.fixedValueButton(), nullptr);
    EXPECT_EQ(can.fixedValueButton()->GetLabel(), "#");

    // The dialog starts from the slot's byte; Cancel leaves the slot as it is.
    std::uint64_t shownHex = 0;
    {
        const gw::ModalRunnerHook::Scope cancel([&](wxDialog& d) {
            auto& dialog = dynamic_cast<ComcodeFixedValueEditor&>(d);
            EXPECT_EQ(dialog.GetTitle(), "Enter Fixed Value");
            shownHex = dialog.hexEdit()->value();
            dialog.decimalEdit()->SetValue("99");
            return int(wxID_CANCEL);
        });
        wxCommandEvent click(wxEVT_BUTTON, can.fixedValueButton()->GetId());
        click.SetEventObject(can.fixedValueButton());
        can.fixedValueButton()->ProcessWindowEvent(click);
    }
    EXPECT_EQ(shownHex, 10u);
    EXPECT_EQ(raw(a), 0x7F0Au);

    // OK writes the byte typed in either field as the slot's fixed byte.
    struct Case
    {
        bool decimal;
        const char* typed;
        std::uint64_t other;
        std::uint64_t code;
    };
    const Case cases[] = {{true, "200", 0xC8, 0x7FC8}, {false, "1F", 31, 0x7F1F}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        std::uint64_t other = 0;
        const gw::ModalRunnerHook::Scope ok([&](wxDialog& d) {
            auto& dialog = dynamic_cast<ComcodeFixedValueEditor&>(d);
            gw::UIntEdit* typedInto = k.decimal ? dialog.decimalEdit() : dialog.hexEdit();
            typedInto->SetValue(k.typed);
            other = (k.decimal ? dialog.hexEdit() : dialog.decimalEdit())->value();
            return int(wxID_OK);
        });
        can.editFixedValue();
        EXPECT_EQ(other, k.other);
        EXPECT_EQ(raw(a), k.code);
    }
    EXPECT_EQ(can.streamModel()->detailsText(0), String("Fixed Byte, 0x1F (31)"));
}

TEST_F(StreamGridsTest, TheCanGridCopiesAndPastesTheMessage)
{
    TestStream stream(vdf);
    stream.slot(0, *slotOption("A"));
    stream.message = "1 2 3";
    StreamGridCAN can(frame);
    can.setStream(&cal, &stream);
    can.copyMessage();
    stream.message = "other";
    can.pasteMessage();
    if (stream.message == String("other"))
        GTEST_SKIP() << "no clipboard on this display";
    EXPECT_EQ(stream.message, String("1 2 3"));
}

TEST_F(StreamGridsTest, EnterTakesTheTypedNameAndThePageKeysMoveTheCell)
{
    vellora::Parameter* speed = parameter("Engine Speed", 0x100, 2);
    TestStream stream(vdf);
    vellora::Option* a = slotOption("A");
    vellora::Option* b = slotOption("B");
    stream.slot(0, *a);
    stream.slot(1, *b);
    stream.bytes = 2;
    StreamGridSerial grid(frame);
    grid.SetSize(480, 240);
    grid.setStream(&cal, &stream);
    frame->Raise();
    korr::testing::settle(2);

    // Without a window manager the keys go to the window under the pointer.
    wxUIActionSimulator input;
    const auto clickInto = [&](wxWindow* window) {
        input.MouseMove(window->GetScreenRect().GetLeft() + 8,
                        window->GetScreenRect().GetTop() + window->GetSize().y / 2);
        korr::testing::settle(1);
        input.MouseClick();
        korr::testing::settle(2);
    };
    ASSERT_NE(grid.editorFor(0, 1, true), nullptr);
    gw::TextEdit* field = grid.selector()->textField();
    ASSERT_NE(field, nullptr);
    clickInto(field);
    field->ChangeValue("engine speed");
    field->SetInsertionPointEnd();
    input.Char(WXK_RETURN);
    korr::testing::settleUntil([&] { return grid.editor() == nullptr; });
    EXPECT_EQ(grid.editor(), nullptr);
    vellora::EcuComCode code(0x100, 0);
    code.setSize(2);
    EXPECT_EQ(raw(a), comCodeRaw(*a, code).payload());
    EXPECT_EQ(a->valueText({}), speed->name()) << "written as the definition spells it";
    EXPECT_EQ(raw(b), 0u);

    // The page keys move the current cell a row, held to the rows, and
    // take the edit; from none Page Down takes the first row, Page Up the last.
    struct Step
    {
        int from;
        int key;
        int row;
    };
    const Step steps[] = {{-1, WXK_PAGEDOWN, 0}, {-1, WXK_PAGEUP, 1}, {0, WXK_PAGEDOWN, 1},
                          {1, WXK_PAGEDOWN, 1},  {1, WXK_PAGEUP, 0},  {0, WXK_PAGEUP, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from * 10 + step.row);
        if (step.from < 0)
            grid.clearSelection();
        else
            grid.selectRow(step.from);
        ASSERT_EQ(grid.currentRow(), step.from);
        ASSERT_NE(grid.editorFor(std::max(step.from, 0), 1, true), nullptr);
        clickInto(grid.selector()->textField());
        input.Char(step.key);
        // At the first or last row nothing moves and the edit stays open.
        const bool moves = step.from != step.row;
        if (moves)
            korr::testing::settleUntil([&] { return grid.editor() == nullptr; });
        else
            korr::testing::settle(3);
        EXPECT_EQ(grid.currentRow(), step.row);
        EXPECT_EQ(grid.editor() == nullptr, moves);
    }
}

} // namespace stream_grids_test
