// The serial data logger's live values: the texts of decoded parameters
// (decimal places, rounding, masks, tables, values that are no finite
// number) and the raw values a source hands its parameters.
#include "app/telemetry_logger/LoggerSetup.h"
#include "app/telemetry_logger/Source.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

using korr::String;
using korr::sdlm::Param;
using korr::sdlm::ParamSetup;
using vellora::Var;

namespace {

// The four coefficients stand for (a * raw + b) / (c * raw + d). With c = 0 and d = 1 this is a
// straight line: linear(25, 0) turns raw 3 into 75.
vellora::RationalFunction linear(double a, double b)
{
    return {Var::ofDouble(a), Var::ofDouble(b), Var::ofDouble(0.0), Var::ofDouble(1.0)};
}

// Typed as one byte, to match the width of 1 passed to receive() below.
Var u8(unsigned v)
{
    return Var(v, vellora::VarType::UInt8);
}

} // namespace

TEST(LoggerParam, TextsOfDecodedValues)
{
    // A mask of 0 leaves the raw value whole, and decimals of -1 has the places worked out from
    // the scaling. shownDecimals is what Param::decimals() then reports, where -1 means that no
    // fixed number was found.
    struct Case
    {
        const char* what;
        vellora::RationalFunction scaling;
        bool realValued;
        bool isSigned;
        int decimals;
        std::uint64_t mask;
        unsigned raw;
        const char* text;
        int shownDecimals;
    };
    // Some rows traced: 0xFB as a signed byte is -5, halved -2.5, shown "-3"; 0xA7 under the mask
    // 0x0F is 7; a step of 0.1 needs one decimal, so raw 5 is "0.5". The scaling 1, 0, 1, 0 is raw
    // / raw: 0/0 at raw 0, which gives no step, but 1 at raw 2.
    const Case cases[] = {
        {"stored decimals", linear(0.5, 0), true, false, 2, 0, 3, "1.50", 2},
        {"decimals from the step of raws 0 and 1", linear(0.1, 0), true, false, -1, 0, 5, "0.5", 1},
        {"a step of 1 or more shows none", linear(25, 0), true, false, -1, 0, 3, "75", 0},
        {"no step: up to 10 decimals, zeros dropped", linear(0, 2.5), true, false, -1, 0, 9,
         "2.5", -1},
        {"signed of its width", linear(1, 0), false, true, 0, 0, 0xFF, "-1", 0},
        {"halves away from zero", linear(0.5, 0), false, true, 0, 0, 0xFB, "-3", 0},
        {"halves away from zero, upwards", linear(0.5, 0), false, false, 0, 0, 5, "3", 0},
        {"the mask keeps its bits", linear(1, 0), false, false, 0, 0x0F, 0xA7, "7", 0},
        // A scaling that divides by zero: the value is no number, and is
        // shown as what it is rather than read as an integer.
        {"infinite, whole", {Var::ofDouble(1), Var::ofDouble(0), Var::ofDouble(0),
                             Var::ofDouble(0)},
         false, false, 0, 0, 3, "inf", 0},
        {"infinite, real", {Var::ofDouble(1), Var::ofDouble(0), Var::ofDouble(0),
                            Var::ofDouble(0)},
         true, false, 1, 0, 3, "inf", 1},
        {"no number at raw 0: no step either", {Var::ofDouble(1), Var::ofDouble(0),
                                                Var::ofDouble(1), Var::ofDouble(0)},
         true, false, -1, 0, 2, "1", -1},
        {"beyond 64 bits", linear(1e30, 0), false, true, 0, 0, 1, "1e+30", 0},
        {"an unsigned value below zero", linear(-1, 0), false, false, 0, 0, 3, "-3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto setup = std::make_shared<ParamSetup>();
        setup->scaling = c.scaling;
        setup->realValued = c.realValued;
        setup->isSigned = c.isSigned;
        setup->decimalPlaces = c.decimals;
        setup->bitmask = c.mask;
        Param p(setup);
        // Checked before any data arrives: the decimals follow from the setup alone.
        EXPECT_EQ(p.decimals(), c.shownDecimals);
        EXPECT_EQ(p.text(), String()) << "no value before the first frame";
        p.receive(u8(c.raw), 1);
        EXPECT_EQ(p.text(), String(c.text));
    }
}

TEST(LoggerParam, AFunctionTableTakesThePlaceOfTheScaling)
{
    // The mask turns 0xF1 into 1, halfway between the table's entries 0 and 2, so interpolation
    // gives 20 between 10 and 30. The scaling would have given 100, which shows that it is not
    // applied as well.
    auto setup = std::make_shared<ParamSetup>();
    setup->scaling = linear(100, 0);
    setup->realValued = true;
    setup->decimalPlaces = 1;
    setup->bitmask = 0x03;
    auto table = std::make_shared<vellora::FunctionTable>();
    table->append(u8(0), Var::ofDouble(10.0));
    table->append(u8(2), Var::ofDouble(30.0));
    table->setInterpolates(true);
    setup->functionTable = table;
    Param p(setup);
    p.receive(u8(0xF1), 1);
    EXPECT_EQ(p.text(), String("20.0"));
}

TEST(LoggerSource, HandsItsBytesToItsParametersInTheirByteOrder)
{
    auto little = std::make_shared<ParamSetup>();
    little->realValued = false;
    // A copy that differs only in the flag set next, so any difference in the results comes from
    // the byte order.
    auto big = std::make_shared<ParamSetup>(*little);
    big->bigEndian = true;
    auto source = std::make_shared<korr::sdlm::SourceSetup>();
    source->size = 2;
    source->params = {little, big};
    korr::sdlm::Source s(source);

    const std::uint8_t bytes[] = {0x12, 0x34};
    vellora::DataListenerRecord record;
    record.size = 2;
    record.data = bytes;
    s.onData(record, 0, 0);
    // Frames carry words most significant byte first; the swap flag says
    // the unit sent this one the other way round.
    EXPECT_EQ(s.raw().payload(), 0x1234u);
    // The source's own raw value stays in frame order and each parameter swaps for itself, so one
    // source can serve both orders. Swapped, 0x1234 is 0x3412 = 13330, still typed as 16 bits.
    EXPECT_EQ(s.params()[0]->raw().payload(), 0x1234u);
    EXPECT_EQ(s.params()[1]->raw().payload(), 0x3412u);
    EXPECT_EQ(s.params()[1]->raw().type(), vellora::VarType::UInt16);
    EXPECT_EQ(s.params()[1]->text(), String("13330"));

    // The size is still 2 here; a record that claims bytes but has no data pointer is refused with
    // an exception.
    record.data = nullptr;
    EXPECT_THROW(s.onData(record, 0, 0), korr::InternalException);
}

TEST(LoggerSource, SwapsWithinTheSampleWidth)
{
    // Five bytes sit in a 64-bit raw; the swap reverses the five.
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    // The width has to be passed along because the 64-bit raw does not tell it: reversing all
    // eight bytes would give 0x0504030201000000 instead.
    const Var raw = korr::sdlm::rawOfBytes(bytes, 5);
    EXPECT_EQ(raw.payload(), 0x0102030405u);
    EXPECT_EQ(korr::sdlm::swappedRaw(raw, 5).payload(), 0x0504030201u);
}
