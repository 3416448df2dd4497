/*
 * Checks the table models that list a calibration's analogue inputs, output pins, PWM channels and
 * switches: which rows they have, how ids and texts convert, what the columns show and when
 * computed usage is dropped. A typical test puts channels and options into a PinFixture, describes
 * connector pins as JSON with extend(), builds a model on f.cal and reads cells back by row,
 * column and role. The order matters, because rows are taken from the definition as the model is
 * built. A test that alters a value or the definition afterwards therefore sends changed or
 * constantsChanged() before it looks again.
 */
#include "ecu/pins/PinModel.h"

#include "ecu/pins/testsupport/PinTestFixture.h"

#include <gtest/gtest.h>

using namespace vellora;
using vellora::testing::PinFixture;

namespace {

// The index is made from bare numbers, so a test can also ask for rows and columns that the model
// does not have.
korr::String cell(const PinModel& model, int row, int column, int role = korr::DisplayRole)
{
    return model.text(korr::ModelIndex(row, column), role);
}

// Reads column 0 as a view would. For analogue rows this differs from PinRow::text: the cell shows
// "A01: %1" while the row's text is "A01: Throttle".
std::vector<korr::String> names(const PinModel& model)
{
    std::vector<korr::String> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.push_back(cell(model, i, 0));
    return out;
}

TEST(PinModelTest, RowsOfEachKind)
{
    PinFixture f;
    f.channel("A00: %1", 0x100);
    // The lower-case name is still found, and its row is shown with a capital A, so the row name
    // is not a copy of the channel's spelling.
    f.channel("a01: %1", 0x101)->setAttribute("input_name", "Throttle");
    f.channel("A02: %1", 0x102);
    f.channel("A03: %1", 0x103);
    f.channel("A05: %1", 0x105); // after the gap: not reached
    f.channel("Out PWM1", 0x200);
    f.channel("PWM 2", 0x201);
    // There is no PWM 3 before this one, so the PWM list ends at PWM2.
    f.channel("PWM 4", 0x202);

    A2DPinModel a2d(&f.cal);
    EXPECT_EQ(names(a2d), (std::vector<korr::String>{"A00: %1", "A01: %1", "A02: %1", "A03: %1"}));
    // In the row text %1 is replaced by the input_name attribute, or by the input's number when
    // there is none, as in "A03: 3" below.
    EXPECT_EQ(a2d.row(1)->text, "A01: Throttle");
    EXPECT_EQ(a2d.row(3)->text, "A03: 3");
    EXPECT_NE(a2d.row(3)->object, nullptr);
    EXPECT_FALSE(a2d.isSelectable(3));
    // Analogue ids have no inverted form, unlike output ids, where -5 is the inverted O5.
    EXPECT_FALSE(a2d.isInverted(-3));
    EXPECT_EQ(a2d.columnTitle(0), "Analog Channel");

    OutPinModel out(&f.cal);
    // "Unassigned" and O1 to O126 make 127 rows. The id range checked below is wider, so id 127 is
    // within it and yet has no row.
    ASSERT_EQ(out.rowCount(), 127);
    EXPECT_EQ(cell(out, 0, 0), "Unassigned");
    EXPECT_EQ(cell(out, 126, 0), "O126");
    EXPECT_EQ(out.lowestId(), -128);
    EXPECT_EQ(out.highestId(), 127);
    EXPECT_EQ(out.columnTitle(0), "Output Pin");

    PwmPinModel pwm(&f.cal);
    EXPECT_EQ(names(pwm), (std::vector<korr::String>{"Unassigned", "PWM1", "PWM2"}));
    // The row made from "PWM 2" keeps the parameter whose value selects its output pin; the row
    // made from "Out PWM1" has none.
    EXPECT_EQ(pwm.row(2)->outputPinObject, f.vdf.findParameter("PWM 2"));
    EXPECT_EQ(pwm.row(1)->outputPinObject, nullptr);
    // The range follows the channels found: two channels give -2 to 2, the negative half being the
    // inverted ones.
    EXPECT_EQ(pwm.lowestId(), -2);
    EXPECT_EQ(pwm.highestId(), 2);
    EXPECT_EQ(pwm.columnTitle(0), "PWM Channel");

    SwitchModel switches(&f.cal);
    // Two fixed rows come before S1 to S127, hence 2 + 127 = 129. From S1 on the row is the id
    // plus one, so S127 is in row 128.
    ASSERT_EQ(switches.rowCount(), 129);
    EXPECT_EQ(cell(switches, 0, 0), "Always OFF");
    EXPECT_EQ(switches.row(0)->text, "OFF");
    EXPECT_EQ(cell(switches, 1, 0), "Always ON");
    EXPECT_EQ(switches.row(1)->id, -128);
    EXPECT_EQ(cell(switches, 128, 0), "S127");
    EXPECT_EQ(switches.columnTitle(0), "Switch");

    // Just outside the table, at row -1, row rowCount(), column 4 or an unhandled role, the
    // answers are null, 0 or an empty text.
    for (const PinModel* model :
         {static_cast<const PinModel*>(&a2d), static_cast<const PinModel*>(&out)}) {
        EXPECT_EQ(model->columnCount(), 4);
        EXPECT_EQ(model->columnTitle(1), "Routing");
        EXPECT_EQ(model->columnTitle(2), "PU / PD");
        EXPECT_EQ(model->columnTitle(3), "Connector Pin");
        EXPECT_EQ(model->row(-1), nullptr);
        EXPECT_EQ(model->row(model->rowCount()), nullptr);
        EXPECT_EQ(model->idAt(model->rowCount()), 0);
        EXPECT_TRUE(cell(*model, model->rowCount(), 0).empty());
        EXPECT_TRUE(cell(*model, 0, 4).empty());
        EXPECT_TRUE(cell(*model, 0, 0, 7).empty());
    }
}

TEST(PinModelTest, TextsAndIds)
{
    PinFixture f;
    OutPinModel out(&f.cal);
    SwitchModel switches(&f.cal);
    struct Case
    {
        const PinModel* model;
        std::int32_t id;
        const char* text;
    };
    const Case cases[] = {
        {&out, 5, "O5"},
        {&out, -5, "!O5 (Inverted)"},
        {&out, 0, "Unassigned"},
        {&switches, 0, "Always OFF"},
        {&switches, -128, "Always ON"},
        {&switches, -3, "!S3 (Inverted)"},
        {&switches, 127, "S127"},
    };
    // Each text is converted both ways, so the form shown to the user, with "!" and " (Inverted)",
    // must lead back to the same id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.model->textOf(c.id), c.text);
        EXPECT_EQ(c.model->idOf(c.text), c.id);
    }
    // Ids without a row show as numbers; texts without a row give 0.
    EXPECT_EQ(out.textOf(500), "500");
    EXPECT_EQ(out.textOf(-500), "-500");
    EXPECT_EQ(out.idOf("O500"), 0);
    EXPECT_EQ(out.idOf("!O500"), 0);
    // The "!" alone makes the id negative; the " (Inverted)" suffix may be left out when reading.
    EXPECT_EQ(out.idOf("!O7"), -7);
    EXPECT_EQ(switches.idOf("nothing"), 0);

    // Rows are found by magnitude: 5 and -5 share row 5, because inversion belongs to the
    // selection and has no row of its own.
    EXPECT_EQ(out.indexOfId(5), 5);
    EXPECT_EQ(out.indexOfId(-5), 5);
    EXPECT_EQ(out.indexOfId(300), -1);
    EXPECT_EQ(out.idAt(5), 5);
    // -128 is matched as it stands. It is the id of "Always ON" in row 1, not the inverse of a
    // switch 128.
    EXPECT_EQ(switches.indexOfId(-128), 1);
}

// Options of the four input kinds show the pin names of the calibration's
// model of their kind and read them back; a text no model knows is read as
// a number.
TEST(PinModelTest, InputKindOptionsShowAndReadPinNames)
{
    PinFixture f;
    f.channel("A00: %1", 0x100);
    f.channel("A01: %1", 0x101);
    f.channel("Out PWM1", 0x200);
    struct Case
    {
        const char* kind;
        // The option stores the id in one signed byte, which is just wide enough for the lowest
        // id, -128.
        std::int8_t raw;
        const char* text;
    };
    const Case cases[] = {
        {"out_pin", 5, "O5"},
        {"out_pin", -5, "!O5 (Inverted)"},
        {"out_pin", 0, "Unassigned"},
        {"swt_in", -128, "Always ON"},
        {"swt_in", -3, "!S3 (Inverted)"},
        {"pwm_sel", 1, "PWM1"},
        {"pwm_sel", -1, "!PWM1 (Inverted)"},
        {"a2d_in", 1, "A01: %1"},
        // Ids without a row are numbers.
        {"out_pin", 127, "127"},
        {"pwm_sel", 3, "3"},
    };
    std::uint32_t address = 0x10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        Option* o = f.option(c.text, address++, c.raw, c.kind);
        EXPECT_EQ(o->getText(0).toUtf8(), c.text);
        bool ok = false;
        const Var raw = o->textToRaw(c.text, ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(raw.isIdentical(Var::ofInt32(c.raw)));
        // Puts another value into the byte first. Otherwise a setText() that wrote nothing would
        // still pass the check below.
        f.setValue(o->baseAddress(), 9);
        EXPECT_TRUE(o->setText(c.text, 0));
        // A negative id is stored in two's complement, so -5 must come back as the byte 0xFB.
        EXPECT_EQ(f.cal.peek(o->baseAddress(), 1)[0], std::uint8_t(c.raw));
    }

    Option* out = f.option("Fan", 0x40, 0, "out_pin");
    struct Read
    {
        const char* text;
        std::int32_t id;
    };
    // A plain number is taken with its sign. A name without a row, such as "O500", reads as 0 with
    // ok still true, so ok does not tell whether the name was recognised.
    for (const Read& r :
         {Read{"!O7", -7}, Read{"12", 12}, Read{"-7", -7}, Read{"O500", 0}, Read{"nothing", 0}}) {
        bool ok = false;
        EXPECT_TRUE(out->textToRaw(r.text, ok).isIdentical(Var::ofInt32(r.id))) << r.text;
        EXPECT_TRUE(ok);
    }
    // An option of no input kind keeps its numbers.
    Option* plain = f.option("Plain", 0x41, -5);
    EXPECT_EQ(plain->getText(0), "-5");
}

TEST(PinModelTest, SwitchWordsNameTheSwitches)
{
    PinFixture f;
    // The last argument is the word's size in bytes: two bytes supply S1 to S16, and the single
    // byte of the next word supplies S17 to S24.
    f.channel("Switches#1", 0x200, 2);
    f.channel("Switches#2", 0x300, 1);
    // Bits of the first word.
    f.option("Launch", 0x200, 0)->setMask(0x0001);
    f.option("Switch spare", 0x200, 0)->setMask(0x0002);
    f.option("Clutch", 0x200, 0)->setMask(0x0002);     // ranks above "Switch..."
    f.option("Switches x", 0x200, 0)->setMask(0x0002); // ranks below "Clutch"
    f.option("Wide bits", 0x201, 0)->setMask(0x0003);  // no single bit
    // A whole byte of the second word, without a mask.
    f.option("Brake", 0x300, 0);
    SwitchModel model(&f.cal);

    ASSERT_EQ(model.rowCount(), 129);
    // The switch number is the bit position plus one: mask 0x0001 is S1 and mask 0x0002 is S2.
    const PinRow* s1 = model.row(model.indexOfId(1));
    EXPECT_EQ(s1->name, "Launch");
    EXPECT_EQ(s1->text, "S1: Launch");
    EXPECT_EQ(s1->mask, 0x0001u);
    EXPECT_EQ(model.row(model.indexOfId(2))->name, "Clutch");
    // A bit that no option names keeps its plain number as its name, and so do the switches after
    // the last word, such as S25.
    EXPECT_EQ(model.row(model.indexOfId(3))->name, "S3");
    EXPECT_EQ(model.row(model.indexOfId(16))->name, "S16");
    // The second word continues at 17.
    const PinRow* s17 = model.row(model.indexOfId(17));
    EXPECT_EQ(s17->name, "Brake, Bit 0");
    EXPECT_EQ(s17->text, "S17: Brake, Bit 0");
    EXPECT_EQ(model.row(model.indexOfId(24))->name, "Brake, Bit 7");
    EXPECT_EQ(model.row(model.indexOfId(25))->name, "S25");
    // The bare name is enough to find the id, and textOf() gives the name back without the "S2: "
    // prefix that PinRow::text carries.
    EXPECT_EQ(model.idOf("Clutch"), 2);
    EXPECT_EQ(model.textOf(-17), "!Brake, Bit 0 (Inverted)");
}

TEST(PinModelTest, SwitchWordsBeyondTheRows)
{
    PinFixture f;
    // Sixteen 8-byte words: 1024 bits, more than the 127 plain rows.
    for (int k = 1; k <= 16; ++k) {
        const std::string word = "Switches#" + std::to_string(k);
        const std::string bits = "Word " + std::to_string(k);
        // The words lie end to end, at 0x208, 0x210 and so on, so no two of them share a byte.
        // Each is created with one byte and then widened to eight.
        f.channel(word.c_str(), 0x200 + 8 * k, 1)->setAddress(0x200 + 8 * k, 8);
        f.option(bits.c_str(), 0x200 + 8 * k, 0);
    }
    // The channels were widened after they had been added, so the change is announced before the
    // model reads the definition.
    f.vdf.objectsChanged();
    SwitchModel model(&f.cal);
    EXPECT_EQ(model.rowCount(), 2 + 16 * 64);
    // The highest id grows with the words: 16 * 64 = 1024 replaces the usual limit of 127.
    EXPECT_EQ(model.highestId(), 16 * 64);
    EXPECT_EQ(model.row(model.indexOfId(1024))->name, "Word 16, Bit 63");
    // The last bit of an 8-byte word needs the full 64-bit mask; shifting a plain int by 63 would
    // be undefined.
    EXPECT_EQ(model.row(model.indexOfId(1024))->mask, std::uint64_t(1) << 63);
}

TEST(PinModelTest, RowsShowTheirPinsAndUsers)
{
    PinFixture f;
    f.option("Fan", 0x10, 3, "out_pin");
    // -3 is the inverted O3, so Pump uses the same output as Fan and the two conflict.
    f.option("Pump", 0x20, -3, "out_pin");
    f.option("Horn", 0x30, 4, "out_pin");
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "J1-4", "out_pin": 3, "pullup": 4700},
        {"id": "J1-5", "out_pin": 5, "swt": 2}
    ]}}})");
    OutPinModel model(&f.cal);

    EXPECT_EQ(cell(model, 3, 1), "Fan, Pump");
    EXPECT_EQ(cell(model, 3, 2), korr::String(L"4k7\u03A9 \u2191PU"));
    EXPECT_EQ(cell(model, 3, 3), "Pin J1-4 [O3]");
    // The second text is the longer form: it names the kind of resource in the pin column and
    // lists the users in column 0.
    EXPECT_EQ(cell(model, 3, 3, korr::SecondTextRole), "Pin J1-4 [Out Pin O3]");
    EXPECT_EQ(cell(model, 3, 0, korr::SecondTextRole), "Fan, Pump");
    EXPECT_EQ(cell(model, 5, 3), "Pin J1-5 [O5, S2]");
    // A resource without a pin still lists its users.
    EXPECT_EQ(cell(model, 4, 1), "Horn");
    EXPECT_TRUE(cell(model, 4, 3).empty());
    // "Unassigned" has no usage.
    EXPECT_TRUE(model.row(0)->usage.computed);
    EXPECT_TRUE(cell(model, 0, 1).empty());

    korr::RgbaColour colour;
    ASSERT_TRUE(model.colour(korr::ModelIndex(3, 0), korr::BackgroundColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{0xFF, 0x7F, 0x00, 0xFF}));
    // data() packs the colour with red in the lowest byte: alpha FF, blue 00, green 7F and red FF
    // give 0xFF007FFF.
    EXPECT_EQ(model.data(korr::ModelIndex(3, 0), korr::BackgroundColourRole).toUInt(), 0xFF007FFFu);
    // O4 has a single user and so no conflict. colour() then returns false, and data() gives an
    // empty variant.
    EXPECT_FALSE(model.colour(korr::ModelIndex(4, 0), korr::BackgroundColourRole, colour));
    EXPECT_TRUE(model.data(korr::ModelIndex(4, 0), korr::BackgroundColourRole).isEmpty());
}

TEST(PinModelTest, PwmRowsFollowTheirOutputPin)
{
    PinFixture f;
    f.channel("Out PWM1", 0x200);
    f.channel("Out PWM2", 0x201);
    f.channel("Out PWM3", 0x202);
    f.channel("PWM 2", 0x210);
    f.channel("PWM 3", 0x211);
    // The value of "PWM 2" is an output number, so row 2 follows O4 to pin K2. Row 1 is found
    // directly through the pin's "pwm" entry.
    f.setValue(0x210, 4);
    f.setValue(0x211, 9);
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "K1", "pwm": 1, "out_pin": 6},
        {"id": "K2", "out_pin": 4}
    ]}}})");
    PwmPinModel model(&f.cal);
    EXPECT_EQ(model.row(1)->pinId, "K1 (O6)");
    EXPECT_EQ(model.row(1)->shortFunction, "P1, O6");
    EXPECT_EQ(model.row(2)->pinId, "K2 (O4)");
    EXPECT_EQ(model.row(2)->shortFunction, "O4");
    // No pin carries O9, so only the output number is left, in brackets, and there is no short
    // function.
    EXPECT_EQ(model.row(3)->pinId, "(O9)");
    EXPECT_TRUE(model.row(3)->shortFunction.empty());
    f.setValue(0x211, 0);
    // The signal makes the model drop its computed usage, so that row 3 is worked out again with
    // the value 0, which selects no output.
    f.cal.changed(std::vector<ChangeDetail>{});
    EXPECT_TRUE(model.row(3)->pinId.empty());
}

// An output-pin model whose rows can be looked at without filling them.
class PeekedOutPins : public OutPinModel
{
public:
    using OutPinModel::OutPinModel;
    // Looks at rows_ directly, because reading a cell computes its row and would change the count.
    int computedRows() const
    {
        int count = 0;
        for (const PinRow& r : rows_)
            count += r.usage.computed ? 1 : 0;
        return count;
    }
};

TEST(PinModelTest, OneResetPerBurstOneRowPerRead)
{
    PinFixture f;
    f.option("Fan", 0x10, 3, "out_pin");
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A",
        "pins": {"id": "J1-4", "out_pin": 3}}}})");
    PeekedOutPins model(&f.cal);
    // Construction has already filled every row, so the count of 0 further down can only come from
    // the reset.
    EXPECT_EQ(model.computedRows(), 127);
    int resets = 0;
    model.changed.connect([&](const korr::ModelSelection&, const korr::Model*) { ++resets; });

    f.setValue(0x10, 4);
    for (int i = 0; i < 20; ++i)
        f.cal.changed(std::vector<ChangeDetail>{});
    // The first signal drops the usage and is passed on; the nineteen after it find a reset
    // pending and add nothing.
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(model.isResetPending());
    EXPECT_EQ(model.computedRows(), 0);

    // Reading one row computes that row only, and ends the burst.
    EXPECT_EQ(cell(model, 4, 1), "Fan");
    EXPECT_EQ(model.computedRows(), 1);
    EXPECT_FALSE(model.isResetPending());
    // Fan has moved to O4, so O3 has no users. Reading it still counts as computing the row, which
    // brings the count to 2.
    EXPECT_TRUE(cell(model, 3, 1).empty());
    EXPECT_EQ(model.computedRows(), 2);
    // The reads above ended the pending state, so this signal is announced again.
    f.cal.changed(std::vector<ChangeDetail>{});
    EXPECT_EQ(resets, 2);
}

TEST(PinModelTest, DefinitionChangeRebuilds)
{
    PinFixture f;
    f.channel("Out PWM1", 0x200);
    PwmPinModel model(&f.cal);
    int structureResets = 0;
    // This signal reports that the set of rows is new, whereas changed, counted in the test above,
    // reports new contents in the same rows.
    model.reset.connect([&] { ++structureResets; });
    EXPECT_EQ(model.rowCount(), 2);
    f.channel("Out PWM2", 0x201);
    f.cal.constantsChanged();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(structureResets, 1);
}

} // namespace

namespace {

TEST(PinModelTest, WithoutExtensionNothingIsFilled)
{
    PinFixture f;
    f.option("Fan", 0x10, 3, "out_pin");
    OutPinModel model(&f.cal);
    ASSERT_EQ(model.rowCount(), 127);
    // Rows and names need only the definition. Without the extension the usage stays uncomputed,
    // so the user column is empty although Fan selects O3.
    EXPECT_FALSE(model.row(3)->usage.computed);
    EXPECT_TRUE(cell(model, 3, 1).empty());
    EXPECT_TRUE(cell(model, 3, 3).empty());
    EXPECT_EQ(cell(model, 3, 0), "O3");
}

TEST(PinModelTest, AnalogueAndSwitchRowsFindTheirPins)
{
    PinFixture f;
    f.channel("A00: %1", 0x100);
    f.channel("A01: %1", 0x101);
    // For analogue inputs 0 is a real selection, A00, and does not mean "unassigned" as it does
    // for outputs.
    f.option("Sensor", 0x10, 0, "a2d_in");
    f.option("Button", 0x20, -2, "swt_in");
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "J1-1", "a2d": 0, "pullup": -1500},
        {"id": "J1-2", "swt": 2}
    ]}}})");
    A2DPinModel a2d(&f.cal);
    // Input 0 has a usage of its own.
    EXPECT_EQ(cell(a2d, 0, 1), "Sensor");
    EXPECT_EQ(cell(a2d, 0, 2), korr::String(L"1k5\u03A9 \u2193PD"));
    EXPECT_EQ(cell(a2d, 0, 3), "Pin J1-1 [A00]");
    EXPECT_EQ(cell(a2d, 0, 3, korr::SecondTextRole), "Pin J1-1 [A2D A00]");
    EXPECT_TRUE(cell(a2d, 1, 3).empty());

    SwitchModel switches(&f.cal);
    const int s2 = switches.indexOfId(2);
    EXPECT_EQ(cell(switches, s2, 1), "Button");
    EXPECT_EQ(cell(switches, s2, 3), "Pin J1-2 [S2]");
    // "Always OFF" gets no usage; "Always ON" is computed like any other.
    EXPECT_TRUE(switches.row(0)->usage.computed);
    EXPECT_TRUE(cell(switches, 0, 1).empty());
    EXPECT_TRUE(switches.row(1)->usage.computed);
}

TEST(PinModelTest, ConflictColourRoles)
{
    PinFixture f;
    f.option("Sensor A", 0x10, 1, "a2d_in");
    f.option("Sensor B", 0x20, 1, "a2d_in");
    f.channel("A00: %1", 0x100);
    f.channel("A01: %1", 0x101);
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A",
        "pins": {"id": "J1-1", "a2d": 1}}}})");
    A2DPinModel model(&f.cal);
    korr::RgbaColour colour;
    // Two selectors on A01 make an input conflict, shown in yellow. The colour belongs to the row:
    // column 2 is asked here and column 0 below.
    ASSERT_TRUE(model.colour(korr::ModelIndex(1, 2), korr::TextColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{0xFF, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(model.data(korr::ModelIndex(1, 0), korr::BackgroundColourRole).toUInt(),
              PinUsage::kInputConflictColour);
    EXPECT_EQ(model.data(korr::ModelIndex(1, 0), korr::TextColourRole),
              korr::Variant::fromRgba(PinUsage::kInputConflictColour));
    // data() answers for the colours only here; display texts are read through text().
    EXPECT_TRUE(model.data(korr::ModelIndex(1, 0), korr::DisplayRole).isEmpty());
    EXPECT_FALSE(model.colour(korr::ModelIndex(0, 0), korr::TextColourRole, colour));
}

} // namespace

namespace {

TEST(PinModelTest, TheCalibrationMakesEachModelOnce)
{
    // Declared outside the inner scope so that it outlives the fixture and the calibration in it.
    korr::RefCountedGuardedPtr<OutPinModel> kept;
    {
        PinFixture f;
        f.option("Fan", 0x10, 3, "out_pin");
        f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A",
            "pins": {"id": "J1-4", "out_pin": 3}}}})");
        OutPinModel& out = outPinModel(f.cal);
        EXPECT_EQ(&out, &outPinModel(f.cal));
        EXPECT_EQ(out.calibration(), &f.cal);
        // Without channels there are no analogue rows, while the PWM model still has its
        // "Unassigned" row.
        EXPECT_EQ(a2dPinModel(f.cal).rowCount(), 0);
        EXPECT_EQ(pwmPinModel(f.cal).rowCount(), 1);
        EXPECT_EQ(switchModel(f.cal).rowCount(), 129);
        EXPECT_EQ(cell(out, 3, 1), "Fan");
        kept = &out;
        // Leaves row 3 uncomputed when the calibration goes, so the read after the scope would
        // need a calibration and has to give an empty text instead.
        f.setValue(0x10, 4);
        f.cal.changed(std::vector<ChangeDetail>{});
    }
    // A view may hold a model beyond its calibration: it computes nothing.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->calibration(), nullptr);
    EXPECT_EQ(kept->rowCount(), 127);
    EXPECT_TRUE(cell(*kept, 3, 1).empty());
}

} // namespace
