// Sensor information of logger setups: raw sample decoding, sensor items read
// from a scratch store, and the conversions between raw and physical values.
#include "analysis/logs/LogSensorInfo.h"

#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/SensorConvertReference.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace logsensorinfotest {

using lumo::LogSensorInfo;
using lumo::LogSensorInfoMixin;
using vellora::Var;
namespace T = vellora::VarType;

// Comparing flags under both bits at once tells three states apart: 0 for no order given,
// kByteOrderGiven alone for little-endian, and both bits for big-endian. Testing kBigEndian alone
// would mix up the first two.
constexpr std::uint32_t kBothOrderBits =
    LogSensorInfoMixin::kByteOrderGiven | LogSensorInfoMixin::kBigEndian;

// ---- Raw sample decoding ----

struct DecodeCase
{
    // Printed with a failing comparison, so one row of the table can be found without a debugger.
    const char* what;
    bool isSigned;
    int byteOrder; // 0 not given, 1 given little-endian, 2 given big-endian
    // Codes 1 to 9 select the byte that starts at bit lane - 1 of a 2-byte sample; 0 and 10 select
    // no byte.
    unsigned lane;
    // 0 stands for no mask, not for a mask that clears everything: the rows with 0 here keep their
    // bits.
    std::uint64_t mask;
    // The sample as an integer loaded with its least significant byte first, so the stored bytes
    // 12 34 appear as 0x3412. Bits above the size may be set and have to be ignored.
    std::uint64_t raw;
    unsigned size;
    // The signed 64-bit result as an unsigned bit pattern, so that negative results and results
    // with bit 63 set fit in one column.
    std::uint64_t expected;
};

// The rows fix the order of the decoding steps: cut to the size, byte order, lane, mask, sign.
// With big-endian, lane 9 and raw 0x12AB, the swap gives 0xAB12 and the lane then 0xAB; the other
// order would give 0x12. With lane 9, mask 0x00F0 and raw 0x8512, the lane gives 0x85, the mask
// 0x80, and bit 7, now the mask's top bit, extends it to -128.
const DecodeCase kDecodeCases[] = {
    {"bytes 12 34 big-endian", false, 2, 10, 0, 0x3412, 2, 0x1234},
    {"bytes 12 34, order given little-endian", false, 1, 10, 0, 0x3412, 2, 0x3412},
    {"bytes 12 34, no order", false, 0, 10, 0, 0x3412, 2, 0x3412},
    {"3 bytes big-endian", false, 2, 10, 0, 0x112233, 3, 0x332211},
    {"4 bytes big-endian", false, 2, 10, 0, 0x11223344, 4, 0x44332211},
    {"8 bytes big-endian", false, 2, 10, 0, 0x0102030405060708, 8, 0x0807060504030201},
    {"5 bytes are never reversed", false, 2, 10, 0, 0x1122334455, 5, 0x1122334455},
    {"lane 9, high byte", false, 0, 9, 0, 0xAB12, 2, 0xAB},
    {"lane 9, high byte signed", true, 0, 9, 0, 0xAB12, 2, std::uint64_t(-85)},
    {"lane 1, low byte", false, 0, 1, 0, 0xAB12, 2, 0x12},
    {"lane 2, the byte from bit 1", false, 0, 2, 0, 0x01FE, 2, 0xFF},
    {"lane 0 keeps 16 bits", false, 0, 0, 0, 0x12345678, 2, 0x5678},
    {"lane 0 signed", true, 0, 0, 0, 0x8001, 2, std::uint64_t(-32767)},
    {"lane applies to 2-byte samples only", false, 0, 9, 0, 0xAB, 1, 0xAB},
    {"lane after the byte order", false, 2, 9, 0, 0x12AB, 2, 0xAB},
    {"signed 1 byte", true, 0, 10, 0, 0x80, 1, std::uint64_t(-128)},
    {"signed 3 bytes from bit 23", true, 0, 10, 0, 0x800000, 3, std::uint64_t(-8388608)},
    {"signed 5 bytes from bit 39", true, 0, 10, 0, 0xFF8000000000, 5, 0xFFFFFF8000000000},
    {"signed 6 bytes from bit 47", true, 0, 10, 0, 0x800000000000, 6, 0xFFFF800000000000},
    {"signed 7 bytes from bit 55", true, 0, 10, 0, 0x80000000000000, 7, 0xFF80000000000000},
    {"unsigned 3 bytes zero-extended", false, 0, 10, 0, 0xFF800000, 3, 0x800000},
    {"size 9 gives 0", false, 0, 10, 0, 0x1234, 9, 0},
    {"size 0 gives 0", true, 0, 10, 0xFF, 0x1234, 0, 0},
    {"mask, signed, top bit 11 set", true, 0, 10, 0x0FF0, 0x0F80, 2, 0xFFFFFFFFFFFFFF80},
    {"mask, signed, top bit clear", true, 0, 10, 0x0FF0, 0x0780, 2, 0x0780},
    {"mask, unsigned", false, 0, 10, 0x0FF0, 0xFF8F, 2, 0x0F80},
    {"mask beyond the size", true, 0, 10, 0xFF0000, 0xFF1234, 2, 0x0000},
    {"mask of bit 63", true, 0, 10, 0x8000000000000000, 0x8000000000000001, 8, 0x8000000000000000},
    {"mask of every bit", true, 0, 10, ~std::uint64_t(0), 0xFFFFFFFFFFFFFFFE, 8,
     0xFFFFFFFFFFFFFFFE},
    {"mask after the lane", true, 0, 9, 0x00F0, 0x8512, 2, 0xFFFFFFFFFFFFFF80},
};

// A new sensor is built for each row, so no setting carries over from the row before. The result
// is cast to unsigned because the expected column holds bit patterns.
TEST(LogSensorInfoDecode, DecodesSamplesOfTheTable)
{
    for (const DecodeCase& c : kDecodeCases) {
        LogSensorInfo sensor;
        sensor.setSigned(c.isSigned);
        // The three-way column becomes two flags: 0 gives (false, false), 1 gives (true, false)
        // and 2 gives (true, true).
        sensor.setByteOrder(c.byteOrder != 0, c.byteOrder == 2);
        sensor.setLaneCode(c.lane);
        sensor.setMask(c.mask);
        EXPECT_EQ(std::uint64_t(sensor.decodeRaw(c.raw, c.size)), c.expected) << c.what;
    }
}

// The block conversion gives what decodeRaw and toPhysicalDouble give one
// sample at a time, for every set-up of the table and sizes 1 to 9.
TEST(LogSensorInfoDecode, BlockConversionAgreesWithOneSampleAtATime)
{
    // The fixed seed repeats the same samples on every run, so a reported raw value can be
    // reproduced.
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> raws(512);
    // Every third sample fits in 16 bits; the others use all 64 bits, so at small sizes the block
    // conversion must drop the same upper bytes that decodeRaw drops.
    for (std::size_t i = 0; i < raws.size(); ++i)
        raws[i] = i % 3 == 0 ? random() & 0xFFFF : random();
    // With rational set, the scaling is (0.25 x - 3) / (x + 1), whose denominator depends on the
    // sample and is zero at x = -1. Without it the denominator is the constant 1, and the scaling
    // is linear.
    for (const bool rational : {false, true})
        for (const DecodeCase& c : kDecodeCases) {
            LogSensorInfo sensor;
            sensor.setSigned(c.isSigned);
            sensor.setByteOrder(c.byteOrder != 0, c.byteOrder == 2);
            sensor.setLaneCode(c.lane);
            sensor.setMask(c.mask);
            sensor.setScaling(vellora::RationalFunction(Var::ofDouble(0.25), Var::ofDouble(-3.0),
                                                        Var::ofDouble(rational ? 1.0 : 0.0),
                                                        Var::ofDouble(1.0)));
            // Puts the row's own edge value among the random ones. Slot 0 is rewritten for each
            // row, while the other samples stay the same.
            raws[0] = c.raw;
            // Size 9 is beyond the widest sample and decodes to 0. The block must then hold the
            // scaling of 0 in every place, which is -3 in both forms, rather than leave the output
            // alone.
            for (unsigned size = 1; size <= 9; ++size) {
                std::vector<double> out(raws.size());
                sensor.toPhysicalBlock(raws.data(), raws.size(), size, out.data());
                for (std::size_t i = 0; i < raws.size(); ++i) {
                    const double expected =
                        sensor.toPhysicalDouble(double(sensor.decodeRaw(raws[i], size)));
                    // NaN compares unequal to itself, so it needs its own branch. The assertions
                    // are fatal in both branches: the first difference ends the test instead of
                    // repeating for hundreds of samples.
                    if (std::isnan(expected))
                        ASSERT_TRUE(std::isnan(out[i])) << c.what;
                    else
                        ASSERT_EQ(out[i], expected)
                            << c.what << ", size " << size << ", raw " << std::hex << raws[i];
                }
            }
        }
}

TEST(LogSensorInfoDecode, LaneCodesBeyondTenAreTheWholeValue)
{
    LogSensorInfo sensor;
    // Codes above 10 are stored as 10, so a sensor set to 200 reads back as 10 and decodes the
    // whole 0xAB12.
    sensor.setLaneCode(200);
    EXPECT_EQ(sensor.laneCode(), 10);
    EXPECT_FALSE(sensor.hasByteLane());
    EXPECT_EQ(sensor.laneScale(), 1.0);
    EXPECT_EQ(sensor.decodeRaw(0xAB12, 2), 0xAB12);
}

TEST(LogSensorInfoDecode, LaneScaleIsTheWeightOfTheByte)
{
    LogSensorInfo sensor;
    // Indexed by lane code. A byte taken from bit lane - 1 counts 2^(lane - 1) in the whole value,
    // so lane 9, the high byte, weighs 256. Codes 0 and 10 take the whole value and weigh 1.
    const double expected[] = {1.0, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0, 256.0, 1.0};
    for (unsigned lane = 0; lane <= 10; ++lane) {
        sensor.setLaneCode(lane);
        EXPECT_EQ(sensor.laneScale(), expected[lane]) << lane;
        EXPECT_EQ(sensor.hasByteLane(), lane >= 1 && lane <= 9) << lane;
    }
}

// The steps build on one sensor, and their order matters: first no type code, then an integer code
// that setSigned switches between its signed and unsigned form, last a floating code that
// overrules the flag.
TEST(LogSensorInfoDecode, SignedFlagAndRawTypeCode)
{
    LogSensorInfo sensor;
    sensor.setSigned(true);
    EXPECT_TRUE(sensor.isSigned()) << "no raw type code: the flag alone";
    sensor.setRawTypeCode(T::UInt16);
    sensor.setSigned(true);
    EXPECT_EQ(sensor.rawTypeCode(), T::Int16) << "an integer code takes the flag";
    sensor.setSigned(false);
    EXPECT_EQ(sensor.rawTypeCode(), T::UInt16);
    sensor.setRawTypeCode(T::Float);
    // On a floating code this call changes neither the code nor the sign, so isSigned stays false
    // although true was passed.
    sensor.setSigned(true);
    EXPECT_FALSE(sensor.isSigned()) << "the flag follows a floating code";
    EXPECT_EQ(sensor.rawTypeCode(), T::Float);
}

// ---- Raw to physical and back ----

LogSensorInfo linearSensor(double gain, double offset)
{
    LogSensorInfo sensor;
    // The arguments are the two numerator terms and then the two denominator terms: (gain x +
    // offset) / (0 x + 1). The last two make the function linear.
    sensor.setScaling(vellora::RationalFunction(Var::ofDouble(gain), Var::ofDouble(offset),
                                                Var::ofDouble(0.0), Var::ofDouble(1.0)));
    return sensor;
}

// One physical value with the settings that choose its raw type. The sensors of this table get no
// scaling, so the results show only the sign, lane, mask and size steps of toRaw.
struct ToRawCase
{
    const char* what;
    bool isSigned;
    unsigned lane;
    std::uint64_t mask;
    unsigned size;
    korr::TypedNumber physical;
    std::uint32_t type;
    // The 64 bits of the typed number. A negative integer is sign-extended to 64 bits even when
    // the type is narrower, so Int8 -1 is all ones; a double holds its IEEE bits.
    std::uint64_t payload;
};

// A lane in a 2-byte sample shifts the value to its byte: 3 on lane 9 becomes 3 << 8 = 768. A mask
// cuts the integer instead: -1 under 0xFF leaves 0xFF, with type Int64. At lane 10 without a mask
// nothing calls for an integer, so 2.5 stays a double.
const ToRawCase kToRawCases[] = {
    {"signed, lane 0", true, 0, 0, 2, korr::TypedNumber::fromDouble(-2.0), T::Int16,
     std::uint64_t(-2)},
    {"signed, lane 9, size 2", true, 9, 0, 2, korr::TypedNumber::fromDouble(3.0), T::Int64,
     3u << 8},
    {"unsigned, lane 9, size 2", false, 9, 0, 2, korr::TypedNumber::fromDouble(3.0), T::UInt64,
     3u << 8},
    {"signed, size 1", true, 1, 0, 1, korr::TypedNumber::fromDouble(-1.0), T::Int8,
     std::uint64_t(-1)},
    {"unsigned, size 1", false, 1, 0, 1, korr::TypedNumber::fromDouble(7.0), T::UInt8, 7},
    {"signed, lane 10, mask", true, 10, 0xFF, 4, korr::TypedNumber::fromDouble(-1.0), T::Int64,
     0xFF},
    {"unsigned, lane 10, mask", false, 10, 0x0FF0, 4, korr::TypedNumber::fromDouble(4095.0),
     T::UInt64, 0x0FF0},
    {"lane 10 without mask stays as it is", false, 10, 0, 4, korr::TypedNumber::fromDouble(2.5),
     T::Double, 0x4004000000000000},
};

// Type and payload are compared separately: two typed numbers may hold the same number under
// different types, and both parts matter here.
TEST(LogSensorInfoConversion, ToRawTypes)
{
    for (const ToRawCase& c : kToRawCases) {
        LogSensorInfo sensor;
        sensor.setSigned(c.isSigned);
        sensor.setLaneCode(c.lane);
        sensor.setMask(c.mask);
        const korr::TypedNumber raw = sensor.toRaw(c.physical, c.size);
        EXPECT_EQ(raw.type, c.type) << c.what;
        EXPECT_EQ(raw.value, c.payload) << c.what;
    }
}

// The way back solves 10 = 0.5 x - 40 for x, which gives raw 100; toPhysical then returns to 10.
// Lane code 0 is what makes the raw value an integer here.
TEST(LogSensorInfoConversion, ToRawUndoesTheScaling)
{
    LogSensorInfo sensor = linearSensor(0.5, -40.0);
    sensor.setLaneCode(0);
    const korr::TypedNumber raw = sensor.toRaw(korr::TypedNumber::fromDouble(10.0), 2);
    EXPECT_EQ(raw.type, T::UInt64);
    EXPECT_EQ(raw.value, 100u);
    EXPECT_EQ(sensor.toPhysical(raw).toDouble(), 10.0);
}

// Both typed inputs reach the same masked bits, 0x0F80. The sign then comes from bit 11, the
// highest bit of the mask, not from bit 15 of the 16-bit type.
TEST(LogSensorInfoConversion, ToPhysicalMasksAndExtendsFromTheMaskTopBit)
{
    LogSensorInfo sensor = linearSensor(2.0, 1.0);
    sensor.setSigned(true);
    sensor.setMask(0x0FF0);
    // 0x0F80 has the mask's top bit (11) set: -128.
    EXPECT_EQ(sensor.toPhysical({0xFF80, T::UInt16}).toDouble(), -255.0);
    // A floating raw value is truncated first: 3968.9 is 0x0F80.
    EXPECT_EQ(sensor.toPhysical(korr::TypedNumber::fromDouble(3968.9)).toDouble(), -255.0);
    // Unsigned, the same masked bits count as 3968, so the physical value is 2 * 3968 + 1 = 7937
    // instead of -255.
    sensor.setSigned(false);
    EXPECT_EQ(sensor.toPhysical({0xFF80, T::UInt16}).toDouble(), 2.0 * 0x0F80 + 1.0);
}

TEST(LogSensorInfoConversion, LookupTableAfterTheScaling)
{
    // Declared before the items so that it is destroyed after them: they work on handles of its
    // store.
    Zephrin5::Session session;
    Zephrin5::Item root(ZP5_getRoot(session.handle()));
    vellora::FunctionTable table;
    table.append(Var::ofDouble(0.0), Var::ofDouble(100.0));
    table.append(Var::ofDouble(10.0), Var::ofDouble(200.0));
    Zephrin5::Item item = vellora::writeFunctionTableItem(root, "map", table);
    // The raw call takes a pointer and a byte count, so the gain needs a variable of exactly eight
    // bytes. No offset is written, which leaves the scaling at 2 x.
    const double gain = 2.0;
    ZP5_setValue(item.handle(), 1011, &gain, 8);

    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    EXPECT_TRUE(sensor.hasLookupTable());
    // 2.5 scales to 5, which the table maps to 150.
    EXPECT_EQ(sensor.toPhysical(korr::TypedNumber::fromDouble(2.5)).toDouble(), 150.0);
    // The typed and the plain double path must both apply the table after the scaling. In the
    // other order 2.5 would first map to 125 and then scale to 250.
    EXPECT_EQ(sensor.toPhysicalDouble(2.5), 150.0);
    // And back: 160 is 6 before the table, raw 3 (lane code 0: a raw integer).
    const korr::TypedNumber raw = sensor.toRaw(korr::TypedNumber::fromDouble(160.0), 2);
    EXPECT_EQ(raw.type, T::UInt64);
    EXPECT_EQ(raw.value, 3u);
}

// The plain double form of the scaling answers as the Var arithmetic does,
// for the values that arithmetic treats apart too.
TEST(LogSensorInfoConversion, DoubleConversionAgreesWithTheScaling)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Both zeros, a very large and a very small magnitude, both infinities and NaN are here
    // because a shortcut in plain doubles could treat them differently from the Var arithmetic.
    const double raws[] = {0.0,        -0.0,  1.0,
                           -12345.678, 1e300, -1e-300,
                           inf,        -inf,  std::numeric_limits<double>::quiet_NaN()};
    // Four forms: the default function, a linear one in doubles, a linear one with integer
    // coefficients and a truly rational one, x / (0.5 x + 2), which gives 0.4 at 1.
    const std::vector<vellora::RationalFunction> scalings = {
        vellora::RationalFunction(),
        vellora::RationalFunction(Var::ofDouble(0.1), Var::ofDouble(-40.0), Var::ofDouble(0.0),
                                  Var::ofDouble(1.0)),
        vellora::RationalFunction(Var::ofInt32(3), Var::ofInt32(1), Var::ofInt32(0),
                                  Var::ofInt32(1)),
        vellora::RationalFunction(Var::ofDouble(1.0), Var::ofDouble(0.0), Var::ofDouble(0.5),
                                  Var::ofDouble(2.0)),
    };
    for (const vellora::RationalFunction& scaling : scalings) {
        LogSensorInfo sensor;
        sensor.setScaling(scaling);
        for (double raw : raws) {
            // The expected value comes from the function itself, not from a written number, so
            // this checks agreement of the two paths, special values included.
            const double expected = scaling.evaluate(Var::ofDouble(raw)).toDouble();
            const double got = sensor.toPhysicalDouble(raw);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << scaling.text().toUtf8() << " of " << raw;
            else
                EXPECT_EQ(got, expected) << scaling.text().toUtf8() << " of " << raw;
        }
    }
}

// ---- Sensor items ----

// A scratch store with one item under the root per test.
class SensorItemTest : public ::testing::Test
{
protected:
    // Appends under the root. Items made in a loop stay in the store beside the earlier ones, so a
    // test that depends on an item's position must count those too.
    Zephrin5::Item add(std::uint16_t tid) { return add(root(), tid); }
    Zephrin5::Item add(const Zephrin5::Item& parent, std::uint16_t tid)
    {
        return parent.appendChild(tid);
    }
    Zephrin5::Item root() const { return Zephrin5::Item(ZP5_getRoot(session_.handle())); }

    // The C++ type of the argument sets the stored width: std::uint8_t(1) writes one byte and 1.0
    // writes eight. Since the reader ignores a value of the wrong width, callers cast on purpose,
    // and dropping a cast changes what is tested.
    template <class V>
    static void set(const Zephrin5::Item& item, std::uint16_t vid, V value)
    {
        // A fatal assertion returns only from this helper, and only works because the helper
        // returns void. The calling test runs on after a failure, though it is marked as failed.
        ASSERT_EQ(item.setBytes(vid, &value, sizeof value), ZP5_OK);
    }
    static void setText(const Zephrin5::Item& item, std::uint16_t vid, const char16_t* text)
    {
        ASSERT_EQ(item.setUtf16(vid, text), ZP5_OK);
    }

    // Each test gets its own fixture object and with it a new session, so no items carry over
    // between tests. Items local to a test body are gone before this member is destroyed.
    Zephrin5::Session session_;
};

TEST_F(SensorItemTest, KindFromTheTypeIdOrValue8064)
{
    struct Case
    {
        const char* what;
        std::uint16_t tid;
        int named; // value 8064, -1 none
        bool isSensor;
        std::uint16_t kind;
        // The expected single kind flag, compared after masking with kKindBits so that other flags
        // don't matter; 0 where the kind is no sensor.
        std::uint32_t flag;
    };
    // Value 8064 overrides the type id as the kind, except for 252, which keeps the type id. The
    // override works both ways: type 400 becomes a sensor through 144, and type 101 stops being
    // one through 999.
    const Case cases[] = {
        {"own type id", 101, -1, true, 101, 0x2},
        {"8064 = 252: own type id", 126, 252, true, 126, 0x10},
        {"8064 names the kind", 400, 144, true, 144, 0x8},
        {"8064 names 166", 400, 166, true, 166, 0x8},
        {"8064 names 288", 400, 288, true, 288, 0x4},
        {"8064 names 125", 400, 125, true, 125, 0x80},
        {"8064 names 132", 400, 132, true, 132, 0x40},
        {"8064 names 120", 400, 120, true, 120, 0x100},
        {"8064 names a kind that is no sensor", 101, 999, false, 999, 0},
        {"a type id that is no sensor", 400, -1, false, 400, 0},
    };
    for (const Case& c : cases) {
        Zephrin5::Item item = add(c.tid);
        if (c.named >= 0)
            set(item, 8064, std::uint16_t(c.named));
        LogSensorInfo sensor;
        // The checks below run for refused items too: kind, flags, index and bookmark are filled
        // in even when the read answers false.
        EXPECT_EQ(sensor.readFromItem(item), c.isSensor) << c.what;
        EXPECT_EQ(sensor.kind(), c.kind) << c.what;
        EXPECT_EQ(sensor.flags() & LogSensorInfoMixin::kKindBits, c.flag) << c.what;
        // The index is counted only when the kind is the item's own type id. A kind named by 8064
        // leaves it negative, while type 400 without 8064 has an index although it is no sensor.
        EXPECT_EQ(sensor.itemIndex() >= 0, c.named < 0 || c.named == 252) << c.what;
        // The bookmark must lead back to this same item, and not to a child, for every row.
        EXPECT_EQ(ZP5_getBookmark(session_.handle(), sensor.bookmark()), item.handle()) << c.what;
    }
}

TEST_F(SensorItemTest, ItemIndexAmongItsTypeId)
{
    // This item takes index 0. The count starts at zero, so the second item of the same type id
    // gets 1.
    add(101);
    Zephrin5::Item second = add(101);
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(second));
    EXPECT_EQ(sensor.itemIndex(), 1);
}

// Each value has the right id but the wrong width. Had 8064 been accepted, the kind would be 144
// instead of 101; had 1010 been accepted, the lane would be 3 and the raw size 1. Every property
// must stay at its default instead.
TEST_F(SensorItemTest, ValuesOfAnotherWidthAreAbsent)
{
    Zephrin5::Item item = add(101);
    set(item, 8064, std::uint32_t(144)); // 4 bytes: not the kind
    set(item, 1010, std::uint16_t(3));   // 2 bytes: not the lane
    set(item, 1005, float(1.5f));        // 4 bytes: not the minimum
    set(item, 10016, std::uint16_t(0xFF));
    set(item, 6055, std::uint16_t(1));
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    EXPECT_EQ(sensor.kind(), 101);
    EXPECT_EQ(sensor.laneCode(), 0);
    EXPECT_EQ(sensor.rawSize(), 2u);
    EXPECT_EQ(sensor.minimum(), 0.0);
    EXPECT_EQ(sensor.mask(), 0u);
    EXPECT_EQ(sensor.flags() & kBothOrderBits, 0u);
}

TEST_F(SensorItemTest, TextsRangeWordAndInverseFlag)
{
    // Type 125 is needed because the word, value 1041, is read for that kind only.
    Zephrin5::Item item = add(125);
    setText(item, 1002, u"Lambda");
    setText(item, 4003, u"second");
    // The text before the colon is the quantity and the text after it the unit, the reverse of the
    // UnitRef argument order. Without a colon, as with rpm below, the whole text is the unit.
    setText(item, 1004, u"temperature:degC");
    setText(item, 1016, u"%.2f");
    set(item, 1005, -40.0);
    set(item, 1006, 150.0);
    set(item, 1041, std::uint16_t(0xBEEF));
    set(item, 1142, std::uint8_t(1));
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    EXPECT_EQ(sensor.name(), korr::String("Lambda"));
    EXPECT_EQ(sensor.secondText(), korr::String("second"));
    EXPECT_EQ(sensor.unitRef(), korr::units::UnitRef("degC", "temperature"));
    EXPECT_EQ(sensor.formatText(), korr::String("%.2f"));
    EXPECT_EQ(sensor.minimum(), -40.0);
    EXPECT_EQ(sensor.maximum(), 150.0);
    EXPECT_EQ(sensor.word(), 0xBEEF);
    EXPECT_TRUE(sensor.flags() & LogSensorInfoMixin::kInverseScaling);

    // The same sensor object reads a second item of another kind. The unit must be replaced, so
    // the old quantity goes, while the word keeps its earlier value because kind 101 does not
    // touch it.
    Zephrin5::Item plain = add(101);
    setText(plain, 1004, u"rpm");
    ASSERT_TRUE(sensor.readFromItem(plain));
    EXPECT_EQ(sensor.unitRef(), korr::units::UnitRef("rpm"));
    EXPECT_EQ(sensor.word(), 0xBEEF) << "the word belongs to kind 125 only";
}

// Lane code 1010, signed 1009, then the raw type 6050 over both.
TEST_F(SensorItemTest, LaneRawSizeAndRawType)
{
    struct Case
    {
        const char* what;
        int lane;    // 1010, -1 none
        int signedV; // 1009, -1 none
        int rawType; // 6050, -1 none
        // In bytes. Without a raw type it is 2, or 1 once a lane is stored; a known raw type sets
        // its own size.
        unsigned size;
        unsigned laneCode;
        // 0 means that no raw type code was set, either because value 6050 is absent or because
        // its number is unknown.
        std::uint32_t code;
        bool isSigned;
    };
    // A known raw type wins over the earlier values: int16 turns lane 9 back to 0 and signed 0
    // into true, and uint32 clears a stored sign. Lane 0 holds only for 2-byte samples, so int32
    // and double change it to 10. The unknown number 13 changes nothing: lane 4 still gives size
    // 1, and the stored sign stays.
    const Case cases[] = {
        {"defaults", -1, -1, -1, 2, 0, 0, false},
        {"a lane makes it one byte", 9, 1, -1, 1, 9, 0, true},
        {"int16: size 2 and lane 0", 9, 0, 9, 2, 0, T::Int16, true},
        {"int32: lane 0 becomes 10", -1, 1, 5, 4, 10, T::Int32, true},
        {"uint8 keeps a lane", 3, -1, 11, 1, 3, T::UInt8, false},
        {"uint32 takes the sign away", -1, 1, 3, 4, 10, T::UInt32, false},
        {"double", -1, -1, 0, 8, 10, T::Double, false},
        {"an unknown number leaves size and sign", 4, 1, 13, 1, 4, 0, true},
        {"a lane code above 10", 200, -1, -1, 1, 10, 0, false},
    };
    for (const Case& c : cases) {
        Zephrin5::Item item = add(101);
        // A negative entry writes no value, which differs from writing 0: absent values leave the
        // reader's defaults in force.
        if (c.lane >= 0)
            set(item, 1010, std::uint8_t(c.lane));
        if (c.signedV >= 0)
            set(item, 1009, std::uint8_t(c.signedV));
        if (c.rawType >= 0)
            set(item, 6050, std::uint8_t(c.rawType));
        LogSensorInfo sensor;
        ASSERT_TRUE(sensor.readFromItem(item)) << c.what;
        EXPECT_EQ(sensor.rawSize(), c.size) << c.what;
        EXPECT_EQ(sensor.laneCode(), c.laneCode) << c.what;
        EXPECT_EQ(sensor.rawTypeCode(), c.code) << c.what;
        EXPECT_EQ(sensor.isSigned(), c.isSigned) << c.what;
    }
}

TEST_F(SensorItemTest, MaskValuesReplaceEachOther)
{
    struct Case
    {
        const char* what;
        std::uint16_t tid;
        bool mask16, mask32, mask64;
        std::uint64_t expected;
    };
    // A later mask replaces an earlier one and is not combined with it: 0x0FF0 from 1048 followed
    // by 0x00FF0000 from 10016 leaves only 0x00FF0000. The order is 1048, 10016, 13500, and 1048
    // counts for kind 126 alone.
    const Case cases[] = {
        {"1048 for kind 126", 126, true, false, false, 0x0FF0},
        {"1048 is kind 126's only", 101, true, false, false, 0},
        {"10016 replaces 1048", 126, true, true, false, 0x00FF0000},
        {"13500 replaces both", 126, true, true, true, 0x8000000000000000},
        {"13500 alone", 101, false, false, true, 0x8000000000000000},
    };
    for (const Case& c : cases) {
        Zephrin5::Item item = add(c.tid);
        if (c.mask16)
            set(item, 1048, std::uint16_t(0x0FF0));
        if (c.mask32)
            set(item, 10016, std::uint32_t(0x00FF0000));
        if (c.mask64)
            set(item, 13500, std::uint64_t(0x8000000000000000));
        LogSensorInfo sensor;
        // Set before the read to show that reading clears an old mask. The row whose 1048 is
        // ignored expects 0, not 0x1234.
        sensor.setMask(0x1234);
        ASSERT_TRUE(sensor.readFromItem(item)) << c.what;
        EXPECT_EQ(sensor.mask(), c.expected) << c.what;
    }
}

TEST_F(SensorItemTest, ByteOrderValue)
{
    // A stored 0 still means that an order was given, namely little-endian. Both 1 and 7 mean
    // big-endian: the test is for nonzero, not for 1.
    for (std::uint8_t order : {0, 1, 7}) {
        Zephrin5::Item item = add(101);
        set(item, 6055, order);
        LogSensorInfo sensor;
        ASSERT_TRUE(sensor.readFromItem(item));
        EXPECT_EQ(sensor.flags() & kBothOrderBits,
                  order ? kBothOrderBits : LogSensorInfoMixin::kByteOrderGiven)
            << int(order);
    }
    // Two values both say that the most significant byte comes first: 6055 by its flag and 6050 by
    // its type. The bytes must be swapped once, 0x3412 to 0x1234; a second swap would restore
    // 0x3412.
    Zephrin5::Item item = add(101);
    set(item, 6055, std::uint8_t(1));
    set(item, 6050, std::uint8_t(6)); // uint16, most significant byte first
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    EXPECT_EQ(sensor.decodeRaw(0x3412, sensor.rawSize()), 0x1234);
}

TEST_F(SensorItemTest, ScalingInTheFormOfTheKind)
{
    // Type 400 is no sensor by itself; the named kind 288 makes the reader take all four
    // coefficients, denominator included.
    Zephrin5::Item rational = add(400);
    set(rational, 8064, std::uint16_t(288));
    set(rational, 1011, 2.0);
    set(rational, 1012, 4.0);
    set(rational, 1143, 1.0);
    set(rational, 1144, 1.0);
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(rational));
    // (2 x + 4) / (x + 1) at 1: 3.
    EXPECT_EQ(sensor.toPhysicalDouble(1.0), 3.0);

    // The reverse set-up: the type id is 288, but the named kind 101 decides the form. Value 1143
    // is stored and must be ignored, so 1 gives 2 * 1 + 4 = 6.
    Zephrin5::Item linear = add(288);
    set(linear, 8064, std::uint16_t(101));
    set(linear, 1011, 2.0);
    set(linear, 1012, 4.0);
    set(linear, 1143, 1.0);
    ASSERT_TRUE(sensor.readFromItem(linear));
    EXPECT_EQ(sensor.toPhysicalDouble(1.0), 6.0) << "kind 101 reads gain and offset only";
}

TEST_F(SensorItemTest, KindBitsOfAnEarlierReadGo)
{
    // One object is read twice. The first read sets the flag of kind 120, and the second must
    // clear it, or the sensor would claim two kinds at once.
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(add(120)));
    ASSERT_TRUE(sensor.readFromItem(add(101)));
    EXPECT_EQ(sensor.flags() & LogSensorInfoMixin::kKindBits, LogSensorInfoMixin::kKindScaling);
}

// Value 8064 moves the reads of step 15 (table, user scalar, quantity,
// expression) to the first child of the named kind; the values before it
// come from the item itself.
TEST_F(SensorItemTest, NamedKindReadsItsDataFromTheChildOfThatKind)
{
    // Maps 0 to 0 and 1 to 10, so between them it multiplies by ten and its effect is easy to tell
    // from that of the gain.
    vellora::FunctionTable table;
    table.append(Var::ofDouble(0.0), Var::ofDouble(0.0));
    table.append(Var::ofDouble(1.0), Var::ofDouble(10.0));

    Zephrin5::Item item = add(400);
    set(item, 8064, std::uint16_t(102));
    set(item, 1011, 3.0);
    // Written under the item, not beside it; the reader looks for the table among the children of
    // the named item.
    vellora::writeFunctionTableItem(item, "child", table);
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    EXPECT_TRUE(sensor.hasLookupTable());
    // The gain 3 takes 0.25 to 0.75, and the table takes that to 7.5. Without the table the result
    // would be 0.75, and without the gain 2.5.
    EXPECT_EQ(sensor.toPhysicalDouble(0.25), 7.5) << "scaling of the item, table of the child";

    // Here the kind is the item's own type id and 8064 is absent, so the child is not searched.
    // The same sensor object is reused, so this also shows that the table of the earlier read is
    // dropped.
    Zephrin5::Item own = add(102);
    vellora::writeFunctionTableItem(own, "child", table);
    ASSERT_TRUE(sensor.readFromItem(own));
    EXPECT_FALSE(sensor.hasLookupTable()) << "the item's own kind reads the item itself";

    // If the named kind has no child, the reader falls back to the item and still accepts the
    // sensor; it simply finds no table there.
    Zephrin5::Item missing = add(400);
    set(missing, 8064, std::uint16_t(102));
    ASSERT_TRUE(sensor.readFromItem(missing));
    EXPECT_FALSE(sensor.hasLookupTable()) << "no child: the item itself";
}

TEST_F(SensorItemTest, ExpressionSensors)
{
    Zephrin5::Item item = add(130);
    setText(item, 4007, u"rpm / 60");
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    EXPECT_EQ(sensor.expressionText(), korr::String("rpm / 60"));
    // Reached through the expression object as well as through the stored text: both must give the
    // same wording.
    EXPECT_EQ(sensor.expression().text(), korr::String("rpm / 60"));

    // The presence of value 1135 refuses the sensor, not its content: the 0 here refuses it just
    // as the 1 on the child below does.
    Zephrin5::Item refused = add(130);
    set(refused, 1135, std::uint8_t(0));
    EXPECT_FALSE(sensor.readFromItem(refused)) << "value 1135 marks no sensor";

    // The parent has no 1135 of its own. The refusal comes from the child of kind 130, the same
    // item from which the named kind would read its expression.
    Zephrin5::Item named = add(400);
    set(named, 8064, std::uint16_t(130));
    Zephrin5::Item child = add(named, 130);
    set(child, 1135, std::uint8_t(1));
    EXPECT_FALSE(sensor.readFromItem(named)) << "1135 of the child that takes the item's place";
}

// Two kinds of missing item: one deleted from the store while the wrapper still holds its handle,
// and a default-constructed one that never had an item. Both must answer false.
TEST_F(SensorItemTest, DetachedItemIsNoSensor)
{
    Zephrin5::Item item = add(101);
    ASSERT_EQ(ZP5_deleteItem(item.handle()), ZP5_OK);
    LogSensorInfo sensor;
    EXPECT_FALSE(sensor.readFromItem(item));
    EXPECT_FALSE(sensor.readFromItem(Zephrin5::Item()));
}

TEST_F(SensorItemTest, CloneCopiesTheDescription)
{
    Zephrin5::Item item = add(126);
    setText(item, 1002, u"MAP");
    set(item, 1048, std::uint16_t(0x0FF0));
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    // The clone is a separate heap object handed to a counting pointer. A count of 1 shows that
    // the pointer is its only owner, so it is freed at the end of the test.
    korr::RCPtr<LogSensorInfo> copy(sensor.clone());
    EXPECT_EQ(copy->name(), korr::String("MAP"));
    EXPECT_EQ(copy->mask(), 0x0FF0u);
    EXPECT_EQ(copy->refCount(), 1);
}

// ---- Descriptions of ECU objects ----

TEST(LogSensorInfoEcu, LaneCodeOfALogMapEntry)
{
    struct Case
    {
        const char* what;
        std::uint32_t objectSize;
        // In these rows 1 is least significant byte first and 2 most significant byte first; the
        // order decides which address holds the high byte.
        int order;
        std::uint32_t entryAddress;
        std::uint32_t entrySize;
        unsigned lane;
    };
    // The object starts at 0x100. A 1-byte entry at 0x101 of a 2-byte object is the high byte in
    // little-endian order, lane 9, and the low byte in big-endian order, lane 1. An entry outside
    // the object or inside a wider one falls back to lane 1; wider entries get 0 for two bytes and
    // 10 for four.
    const Case cases[] = {
        {"2-byte entry", 2, 1, 0x100, 2, 0},
        {"4-byte entry", 4, 1, 0x100, 4, 10},
        {"low byte, little-endian", 2, 1, 0x100, 1, 1},
        {"high byte, little-endian", 2, 1, 0x101, 1, 9},
        {"byte before the object", 2, 1, 0xFF, 1, 1},
        {"high byte, big-endian", 2, 2, 0x100, 1, 9},
        {"low byte, big-endian", 2, 2, 0x101, 1, 1},
        {"a byte of a 4-byte object", 4, 1, 0x101, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            LogSensorInfo::laneCodeFor(0x100, c.objectSize, c.order, {c.entryAddress, c.entrySize}),
            c.lane)
            << c.what;
    // A 2-byte object at the last address has its second byte past the end of the 32-bit range. If
    // the addition wrapped, address 0 would count as the high byte and give 9.
    EXPECT_EQ(LogSensorInfo::laneCodeFor(0xFFFFFFFF, 2, 1, {0, 1}), 1)
        << "no wrap at the top of the address space";
}

TEST(LogSensorInfoEcu, DescriptionOfAnEcuObject)
{
    vellora::Vdf vdf;
    // The pointer comes from the Vdf and is not deleted here; the Vdf must live at least as long
    // as the pointer is used.
    vellora::Parameter* object = vdf.createParameter();
    object->setName("Coolant");
    object->setDataType(9); // int16, least significant byte first
    object->setAddress(0x200, 2);
    object->setFlag(vellora::EcuObject::kSigned, true);
    object->setScale(Var::ofDouble(0.5));
    object->setOffset(Var::ofDouble(-40.0));
    // The entry covers one byte at 0x201, the high byte of the little-endian object at 0x200,
    // hence lane 9 and weight 256. The raw size still comes from the object and stays 2, unlike a
    // stored item, where a lane without a raw type makes the size 1.
    LogSensorInfo sensor(*object, {0x201, 1});
    EXPECT_EQ(sensor.name(), korr::String("Coolant"));
    EXPECT_EQ(sensor.rawSize(), 2u);
    EXPECT_EQ(sensor.rawTypeCode(), T::Int16);
    EXPECT_TRUE(sensor.isSigned());
    EXPECT_EQ(sensor.laneCode(), 9);
    EXPECT_EQ(sensor.laneScale(), 256.0);
    // Lane and weight play no part here: the value goes straight through the scaling, 0.5 * 100 -
    // 40 = 10.
    EXPECT_EQ(sensor.toPhysicalDouble(100.0), 10.0);
}

// ---- The XML form ----

// The sensor of the first element of the text.
LogSensorInfo sensorFromXml(const char* xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(korr::String(xml));
    // The element is opened before serialize because serialize reads the current element's
    // attributes and does not open one of its own. Declared after the archive, it is closed before
    // the archive goes.
    korr::ArchiveElement element(L"output", archive);
    LogSensorInfo sensor;
    sensor.serialize(archive);
    return sensor;
}

// Takes a non-const reference because serialize serves both directions; the mode of the archive
// decides whether the sensor is filled or written out.
korr::String xmlOf(LogSensorInfo& sensor)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The inner scope closes the element before the text is taken from the archive.
        korr::ArchiveElement element(L"output", archive);
        sensor.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

TEST(LogSensorInfoXml, ReadsTheOutputOfAPcLogChannel)
{
    LogSensorInfo sensor = sensorFromXml(
        R"(<output name="Boost" size="2" raw_type="130" min_t="72" min="-1.5" max_t="72" )"
        R"(max="3" signed="1" m="0.01" c="-1.0" rm="0.0" rc="1.0" units="bar" )"
        R"(unit="bar" unit_quantity="pressure" format_str="#.##" endian_swap="1" )"
        R"(bitmask="0x0000000000000FFF"/>)");
    EXPECT_EQ(sensor.name(), korr::String("Boost"));
    EXPECT_EQ(sensor.rawSize(), 2u);
    // Nothing in the element names a lane, so the code remains at its default, the whole value.
    // Compare the 1-byte sensor of the next test, whose size changes it to lane 1.
    EXPECT_EQ(sensor.laneCode(), LogSensorInfoMixin::kLaneWhole) << "as stored: the default";
    EXPECT_EQ(sensor.mask(), 0xFFFu);
    EXPECT_EQ(sensor.minimum(), -1.5);
    EXPECT_EQ(sensor.maximum(), 3.0);
    EXPECT_TRUE(sensor.isSigned());
    EXPECT_EQ(sensor.unitRef(),
              korr::units::UnitRef(korr::String("bar"), korr::String("pressure")));
    EXPECT_EQ(sensor.formatText(), korr::String("#.##"));
    EXPECT_EQ(sensor.flags() & kBothOrderBits, kBothOrderBits);
    // Bytes 0x0F 0xFE: swapped 0x0FFE, masked to 12 bits and signed: -2.
    EXPECT_EQ(sensor.decodeRaw(0xFE0F, 2), -2);
    // A tolerance is needed because 0.01 has no exact binary form: 0.01 * -2 - 1 comes out only
    // close to -1.02.
    EXPECT_NEAR(sensor.toPhysicalDouble(-2.0), -1.02, 1e-12);
}

TEST(LogSensorInfoXml, ScalarAndTableChildren)
{
    LogSensorInfo adjusted = sensorFromXml(
        R"(<output m="2.0" c="1.0" rm="0.0" rc="1.0" size="1">)"
        R"(<scalar m="5.0" c="0.0" rm="0.0" rc="1.0" m_adjusted="3.0" c_adjusted="4.0"/></output>)");
    // The adjusted terms replace the plain ones of the child.
    EXPECT_EQ(adjusted.toPhysicalDouble(2.0), 10.0);
    EXPECT_EQ(adjusted.laneCode(), 1) << "a 1-byte sensor reads one byte";
    EXPECT_EQ(adjusted.flags() & kBothOrderBits, 0u) << "no endian_swap: order not given";

    LogSensorInfo table = sensorFromXml(
        R"(<output><function_table interpolate="1"><item raw_t="130" raw="0" real_t="72" )"
        R"(real="10.0"/><item raw_t="130" raw="10" real_t="72" real="20.0"/>)"
        R"(</function_table></output>)");
    EXPECT_TRUE(table.hasLookupTable());
    // No scaling is given, so 5 reaches the table unchanged, and halfway between 0 and 10 it gives
    // halfway between 10 and 20.
    EXPECT_EQ(table.toPhysicalDouble(5.0), 15.0);
}

TEST(LogSensorInfoXml, WritesWhatItReads)
{
    LogSensorInfo sensor = linearSensor(0.25, -3.0);
    sensor.setName(korr::String("Lambda"));
    sensor.setMask(0x3FF0);
    sensor.setRange(0.5, 1.5);
    sensor.setSigned(true);
    sensor.setUnitRef(korr::units::UnitRef(korr::String("lambda"), korr::String("ratio")));
    sensor.setFormatText(korr::String("9.99"));
    // No byte order is set yet, and the attribute must be left out: writing it would turn "not
    // given" into "given" on the next read.
    const korr::String text = xmlOf(sensor);
    EXPECT_EQ(text.find(L"endian_swap"), korr::String::npos) << "written only with an order";
    LogSensorInfo back = sensorFromXml(text.toUtf8().c_str());
    // Comparing the two texts covers every written attribute at once, and a new attribute is
    // covered without another line here. The physical value below, 0.25 * 8 - 3 = -1, shows that
    // the coefficients work as well.
    EXPECT_EQ(xmlOf(back), text);
    EXPECT_EQ(back.toPhysicalDouble(8.0), -1.0);

    // An order given as little-endian must survive the round trip as the given bit alone, distinct
    // both from no order and from big-endian.
    sensor.setByteOrder(true, false);
    LogSensorInfo ordered = sensorFromXml(xmlOf(sensor).toUtf8().c_str());
    EXPECT_EQ(ordered.flags() & kBothOrderBits, LogSensorInfoMixin::kByteOrderGiven);
}

// ---- Block conversions ----

lumo::SampleBlock blockOf(std::uint32_t code, const std::vector<std::uint8_t>& bytes,
                          std::size_t count)
{
    lumo::FieldLayout layout;
    layout.valueType = code;
    // The record width follows from the code, so callers pass a code and bytes only; tests that
    // need a different width build the layout themselves.
    layout.recordSize = lumo::sampleWidth(code);
    lumo::SampleBlock block;
    block.setLayout(layout);
    // The layout is set before the resize, and the raw bytes are assigned last, so the block holds
    // just the given bytes even when they are fewer than the count calls for.
    block.resize(count);
    block.raw = bytes;
    return block;
}

korr::TypedNumber entry(const lumo::SampleBlock& block, std::size_t i)
{
    return korr::TypedNumber::unpack(block.decoded[i].data());
}

TEST(LogSensorInfoBlocks, ConvertBlockDecodesEachSampleAtItsWidth)
{
    struct Case
    {
        const char* what;
        std::uint32_t code;
        bool isSigned;
        std::uint64_t mask;
        std::vector<std::uint8_t> bytes;
        // Already scaled by the gain 2 and offset 1 of the sensor in the loop, as the terms "* 2 +
        // 1.0" in the rows show.
        std::vector<double> expected; // x 2 + 1
    };
    // The sensor's sign flag decides, not the code: code 1 with byte 0xFF gives 255 * 2 + 1 = 511
    // unsigned and -1 * 2 + 1 = -1 signed. With mask 0x80F0, 0x8084 becomes 0x8080; bit 15 is
    // still set, so it counts as -0x7F80. With mask 0x00F0 bit 15 is cleared and 0x80 stays
    // positive, although it is the mask's top bit.
    const Case cases[] = {
        {"bytes", 1, false, 0, {0x01, 0xFF}, {3.0, 511.0}},
        {"signed bytes", 1, true, 0, {0x01, 0xFF}, {3.0, -1.0}},
        {"16 bits masked", 2, false, 0x00F0, {0x34, 0x12}, {0x30 * 2 + 1.0}},
        // The sign comes from the sample's width, not from the mask.
        {"signed 16 bits, mask top bit", 130, true, 0x00F0, {0x84, 0x00}, {0x80 * 2 + 1.0}},
        {"signed 16 bits, sign bit kept", 130, true, 0x80F0, {0x84, 0x80}, {-0x7F80 * 2 + 1.0}},
        {"3 bytes", 131, true, 0, {0xFF, 0xFF, 0xFF}, {-1.0}},
        {"32 bits", 4, false, 0, {0x10, 0x00, 0x00, 0x00}, {33.0}},
        {"64 bits", 8, true, 0, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {-3.0}},
    };
    for (const Case& c : cases) {
        LogSensorInfo sensor = linearSensor(2.0, 1.0);
        sensor.setSigned(c.isSigned);
        sensor.setMask(c.mask);
        lumo::SampleBlock block = blockOf(c.code, c.bytes, c.expected.size());
        sensor.convertBlock(block);
        ASSERT_EQ(block.decoded.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(entry(block, i).toDouble(), c.expected[i]) << c.what << " " << i;
    }

    // A float's bits, swapped when the order says so.
    LogSensorInfo swapped = linearSensor(1.0, 0.0);
    // The bytes 3F 80 00 00 load as 0x0000803F; only the swap to 0x3F800000 makes them the float
    // 1.0, so the swap must come before the bits are read as a float.
    swapped.setByteOrder(true, true);
    lumo::SampleBlock floats = blockOf(0x44, {0x3F, 0x80, 0x00, 0x00}, 1); // 1.0f big-endian
    swapped.convertBlock(floats);
    EXPECT_EQ(entry(floats, 0).toDouble(), 1.0);

    // A block without a reader converts every sample as 0.
    lumo::SampleBlock doubles = blockOf(0x48, {}, 2);
    // Scaling is still applied to the missing samples: 0 * 2 + 1 = 1, not 0.
    linearSensor(2.0, 1.0).convertBlock(doubles);
    EXPECT_EQ(entry(doubles, 1), korr::TypedNumber::fromDouble(1.0));
}

TEST(LogSensorInfoBlocks, ConvertInPlaceMasksTheDecodedValues)
{
    lumo::SampleBlock block = blockOf(0x8002, {0xF0, 0x0F, 0x10, 0x00}, 2);
    // Gain 1 and offset 0 leave the values unscaled, so the results show the mask and sign alone:
    // 0x0FF0 extended from bit 11 is -16, while 0x0010 has bit 11 clear and stays 16.
    LogSensorInfo sensor = linearSensor(1.0, 0.0);
    sensor.setMask(0x0FF0);
    sensor.setSigned(true);
    sensor.convertBlock(block); // a record code: decoded, then converted in place
    EXPECT_EQ(entry(block, 0).toDouble(), -16.0) << "0x0FF0 signed from bit 11";
    EXPECT_EQ(entry(block, 1).toDouble(), 16.0);

    // A floating value is truncated before the mask.
    block.decoded[0] = korr::TypedNumber::fromDouble(37.9).pack();
    // 37.9 becomes 37, or 0x25, and the mask 0xF0 leaves 0x20, which is 32. Masking the bits of
    // the double itself would give something quite different.
    LogSensorInfo unsignedSensor = linearSensor(1.0, 0.0);
    unsignedSensor.setMask(0xF0);
    unsignedSensor.convertInPlace(block);
    EXPECT_EQ(entry(block, 0), korr::TypedNumber(32, 0x88));
    // An unsigned sensor keeps a signed value's sign from the block's width.
    block.decoded[1] = korr::TypedNumber(0xFFFF, 0x82).pack();
    // This mask keeps all 16 bits, so 0xFFFF survives and its sign bit, taken at the block's
    // 16-bit width, makes it -1 although the sensor is unsigned.
    unsignedSensor.setMask(0xFFFF);
    unsignedSensor.convertInPlace(block);
    EXPECT_EQ(entry(block, 1).toInt64(), -1);
}

// The edge cases of the raw sample conversion, both conversions in one
// table. Each block holds one sample; the sensor has the identity scaling
// unless the case says otherwise, so convertBlock gives a double and
// convertInPlace keeps the type.
TEST(LogSensorInfoBlocks, EdgeCases)
{
    namespace T = vellora::VarType;
    // A recognisable filler for the decoded slot. If it is still there after a conversion, nothing
    // was written; a conversion of 0 would have replaced it.
    const korr::TypedNumber untouched(0x5A5A, 0x11);
    struct Case
    {
        const char* what;
        bool inPlace;
        std::uint32_t code;
        std::uint32_t recordSize;
        std::vector<std::uint8_t> bytes; // stored, least significant first
        korr::TypedNumber value;         // the typed value of convertInPlace
        bool isSigned;
        unsigned lane;
        std::uint64_t mask;
        bool swapped;
        korr::TypedNumber expected;
    };
    const auto real = [](double v) { return korr::TypedNumber::fromDouble(v); };
    // The two conversions take the sign from different bits. For 0xFF under mask 0x7F,
    // convertBlock looks at bit 7 of the 1-byte sample, finds it cleared and gives 127;
    // convertInPlace looks at bit 6, the mask's top bit, and gives -1. Floats differ too:
    // convertBlock masks the bits, 0x3F8CCCCD to 0x3F8C0000 or 1.09375, whereas convertInPlace
    // truncates to an integer first.
    const Case cases[] = {
        {"signed 3 bytes 0x800000",
         false,
         131,
         3,
         {0x00, 0x00, 0x80},
         {},
         true,
         10,
         0,
         false,
         real(-8388608.0)},
        {"unsigned 3 bytes 0x800000",
         false,
         3,
         3,
         {0x00, 0x00, 0x80},
         {},
         false,
         10,
         0,
         false,
         real(8388608.0)},
        {"signed 0xFF, mask 0x7F: the width's sign bit is cleared",
         false,
         1,
         1,
         {0xFF},
         {},
         true,
         10,
         0x7F,
         false,
         real(127.0)},
        {"in place, signed 0xFF, mask 0x7F: sign from bit 6",
         true,
         0,
         1,
         {},
         {0xFF, T::UInt8},
         true,
         10,
         0x7F,
         false,
         {~std::uint64_t(0), T::Int8}},
        {"lane 9 on 0xAB12, signed",
         false,
         130,
         2,
         {0x12, 0xAB},
         {},
         true,
         9,
         0,
         false,
         real(-85.0)},
        {"lane 9 on 0xAB12, unsigned",
         false,
         2,
         2,
         {0x12, 0xAB},
         {},
         false,
         9,
         0,
         false,
         real(171.0)},
        {"lane 9 after the byte order",
         false,
         2,
         2,
         {0xAB, 0x12},
         {},
         false,
         9,
         0,
         true,
         real(171.0)},
        {"lane 1 takes the low byte",
         false,
         2,
         2,
         {0x12, 0xAB},
         {},
         false,
         1,
         0,
         false,
         real(18.0)},
        {"lane 0 keeps the word", false, 2, 2, {0x12, 0xAB}, {}, false, 0, 0, false, real(43794.0)},
        {"lane 10 keeps the word",
         false,
         2,
         2,
         {0x12, 0xAB},
         {},
         false,
         10,
         0,
         false,
         real(43794.0)},
        {"a lane on a 1-byte sample does nothing",
         false,
         1,
         1,
         {0xAB},
         {},
         false,
         9,
         0,
         false,
         real(171.0)},
        {"swapped 3 bytes",
         false,
         3,
         3,
         {0x12, 0x34, 0x56},
         {},
         false,
         10,
         0,
         true,
         real(0x123456)},
        {"swapped 1 byte", false, 1, 1, {0x12}, {}, false, 10, 0, true, real(0x12)},
        {"swapped 8 bytes",
         false,
         8,
         8,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {},
         false,
         10,
         0,
         true,
         real(double(0x0102030405060708))},
        {"masked float: its bits, still a float",
         false,
         0x44,
         4,
         {0xCD, 0xCC, 0x8C, 0x3F},
         {},
         false,
         10,
         0xFFFF0000,
         false,
         real(1.09375)},
        {"in place, masked float: truncated, then masked",
         true,
         0,
         4,
         {},
         korr::TypedNumber::fromDouble(37.9),
         false,
         10,
         0xF0,
         false,
         {32, T::Int64}},
        {"in place, masked float, signed: sign from the mask's top bit",
         true,
         0,
         4,
         {},
         korr::TypedNumber::fromDouble(-3.9),
         true,
         10,
         0xFF,
         false,
         {std::uint64_t(-3), T::Int64}},
        {"a byte array 0x8003: decoded, then in place",
         false,
         0x8003,
         3,
         {0x01, 0x02, 0x03},
         {},
         false,
         10,
         0xFF00,
         false,
         {0x0200, T::UInt64}},
        {"width 0 writes nothing", false, 2, 0, {0x12, 0x34}, {}, false, 10, 0, false, untouched},
        {"width 9 writes nothing", false, 2, 9, {0x12, 0x34}, {}, false, 10, 0, false, untouched},
        {"a half of width 2 is a 2-byte integer (no reader: 0)",
         false,
         0x42,
         2,
         {0x00, 0x3C},
         {},
         true,
         10,
         0,
         false,
         real(0.0)},
    };
    for (const Case& c : cases) {
        LogSensorInfo sensor;
        sensor.setSigned(c.isSigned);
        sensor.setLaneCode(c.lane);
        sensor.setMask(c.mask);
        // Both flags follow the one column, so false means no order given, not little-endian
        // given.
        sensor.setByteOrder(c.swapped, c.swapped);
        lumo::FieldLayout layout;
        layout.valueType = c.code;
        // Taken from the row, not derived from the code, because some rows need a width that does
        // not fit the code, such as 0 or 9.
        layout.recordSize = c.recordSize;
        lumo::SampleBlock block;
        block.setLayout(layout);
        block.resize(1);
        block.raw = c.bytes;
        // Comes after the resize, which creates the slot. In-place rows read their input from
        // here; the other rows get the filler, so that a conversion that writes nothing can be
        // seen.
        block.decoded[0] = (c.inPlace ? c.value : untouched).pack();
        if (c.inPlace)
            sensor.convertInPlace(block);
        else
            sensor.convertBlock(block);
        EXPECT_EQ(entry(block, 0), c.expected) << c.what;
    }
}

// Scaling: convertBlock scales every sample, the identity too (an integer
// becomes a double), and a zero denominator gives +infinity before the
// table; convertInPlace skips the identity and keeps the type.
TEST(LogSensorInfoBlocks, ScalingAndTable)
{
    // The second sample is 0xFFFB, which is -5 as a signed 16-bit value.
    lumo::SampleBlock block = blockOf(130, {0x05, 0x00, 0xFB, 0xFF}, 2);
    LogSensorInfo sensor;
    sensor.setSigned(true);
    sensor.convertBlock(block);
    EXPECT_EQ(entry(block, 0), korr::TypedNumber::fromDouble(5.0));
    EXPECT_EQ(entry(block, 1), korr::TypedNumber::fromDouble(-5.0));

    // Overwrites the double left by convertBlock with a typed integer, so that a type change by
    // convertInPlace would show.
    block.decoded[0] = korr::TypedNumber(7, 0x82).pack();
    sensor.convertInPlace(block);
    EXPECT_EQ(entry(block, 0), korr::TypedNumber(7, 0x82)) << "identity skipped";

    // (x + 1) / (0 x + 0): no denominator.
    LogSensorInfo infinite;
    // The denominator is zero for every x. The sample 1 gives 2 / 0, and the result must be
    // +infinity.
    infinite.setScaling(vellora::RationalFunction(Var::ofDouble(1.0), Var::ofDouble(1.0),
                                                  Var::ofDouble(0.0), Var::ofDouble(0.0)));
    lumo::SampleBlock zero = blockOf(2, {0x01, 0x00}, 1);
    infinite.convertBlock(zero);
    EXPECT_EQ(entry(zero, 0).toDouble(), std::numeric_limits<double>::infinity());
    // The same with integer coefficients through Var arithmetic.
    infinite.setScaling(vellora::RationalFunction(Var::ofInt32(1), Var::ofInt32(1), Var::ofInt32(0),
                                                  Var::ofInt32(0)));
    infinite.convertBlock(zero);
    EXPECT_EQ(entry(zero, 0),
              korr::TypedNumber::fromDouble(std::numeric_limits<double>::infinity()));

    // Without a reader every sample is the conversion of 0.
    LogSensorInfo offset = linearSensor(3.0, 4.0);
    lumo::SampleBlock none;
    // Sized once before there is a layout and again after setting it. The layout has a record size
    // but no value type, so no sample can be read and each result is the offset: 3 * 0 + 4 = 4.
    none.resize(3);
    lumo::FieldLayout layout;
    layout.recordSize = 2;
    none.setLayout(layout);
    none.resize(3);
    offset.convertBlock(none);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(entry(none, i), korr::TypedNumber::fromDouble(4.0)) << i;

    // A block of no samples is left as it is, by both.
    lumo::SampleBlock empty = blockOf(2, {}, 0);
    offset.convertBlock(empty);
    offset.convertInPlace(empty);
    EXPECT_TRUE(empty.decoded.empty());
}

// convertInPlace truncates floating values the defined way before a mask:
// toward zero, NaN as 0, values beyond the signed 64-bit range as its
// nearest end; and a block without a bit count sign-extends nothing.
TEST(LogSensorInfoBlocks, InPlaceTruncationIsDefined)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case
    {
        korr::TypedNumber value;
        std::int64_t expected;
    };
    // Converting NaN, an infinity or 1e30 directly to a 64-bit integer is undefined in C++, so
    // these rows require explicit handling before the conversion. Rows made from a float check
    // that its type gets the same treatment as a double.
    const Case cases[] = {
        {korr::TypedNumber::fromDouble(-2.7), -2},
        {korr::TypedNumber::fromDouble(kNaN), 0},
        {korr::TypedNumber::fromDouble(kInf), std::numeric_limits<std::int64_t>::max()},
        {korr::TypedNumber::fromDouble(-kInf), std::numeric_limits<std::int64_t>::min()},
        {korr::TypedNumber::fromDouble(1e30), std::numeric_limits<std::int64_t>::max()},
        {korr::TypedNumber::fromFloat(-1e30f), std::numeric_limits<std::int64_t>::min()},
        {korr::TypedNumber::fromFloat(std::numeric_limits<float>::quiet_NaN()), 0},
    };
    LogSensorInfo sensor;
    // A mask of all ones changes no bits but is still a mask, so the truncation takes place and
    // its result can be compared whole.
    sensor.setMask(~std::uint64_t(0));
    for (const Case& c : cases) {
        lumo::SampleBlock block = blockOf(0x8008, {}, 1);
        block.decoded[0] = c.value.pack();
        sensor.convertInPlace(block);
        // The result is compared as a signed 64-bit number although the sensor is unsigned; the
        // negative rows depend on that.
        EXPECT_EQ(entry(block, 0), korr::TypedNumber(std::uint64_t(c.expected), 0x88))
            << c.value.toDouble();
    }

    // An unsigned sensor keeps a signed value's sign from the block's bit
    // count; a block without one leaves the value as masked.
    LogSensorInfo plain;
    plain.setMask(0xFF);
    for (const std::uint32_t bits : {8u, 0u}) {
        lumo::FieldLayout layout;
        // The bit count is set directly, without a value type, so that the case with 0 can be made
        // at all.
        layout.bitCount = bits;
        lumo::SampleBlock block;
        block.setLayout(layout);
        block.resize(1);
        block.decoded[0] = korr::TypedNumber(0xFFF0, 0x82).pack();
        plain.convertInPlace(block);
        // Masked with 0xFF, 0xFFF0 becomes 0xF0. With a bit count of 8, bit 7 is the sign and
        // fills the upper bits; with 0 there is no sign position, and 0xF0 stays.
        EXPECT_EQ(entry(block, 0).value, bits ? ~std::uint64_t(0xF) : 0xF0) << bits;
    }
}

// The specialised loops of convertBlock give what the step-by-step
// conversion gives, bit for bit, for every sample kind, signedness, byte
// order, byte lane, mask, lookup table and scaling form.
TEST(LogSensorInfoBlocks, SpecialisedLoopsEqualTheStepByStepConversion)
{
    struct Kind
    {
        std::uint32_t code;
        std::uint32_t recordSize;
        bool withStep = false; // a layout step between the buffer and the value
    };
    // The integer codes with a reader, a float, a double (no reader), the
    // 5-byte record size without a reader: read from the buffer in place.
    // Then those that go through the block's reader: a layout step, and
    // records wider than the code's samples (whose reader widens them).
    const Kind kinds[] = {{1, 1},          {129, 1},       {2, 2},    {130, 2},     {3, 3},
                          {131, 3},        {4, 4},         {132, 4},  {8, 8},       {136, 8},
                          {0x44, 4},       {0x48, 8},      {0x45, 5}, {2, 2, true}, {130, 2, true},
                          {0x44, 4, true}, {136, 8, true}, {1, 2},    {130, 4},     {131, 4},
                          {132, 8}};
    // Each scaling can lead to another path: the default, linear in doubles, rational with a
    // denominator that is zero at x = 16, integers, and a mix of types whose zero term is a float.
    const std::vector<vellora::RationalFunction> scalings = {
        vellora::RationalFunction(),
        vellora::RationalFunction(Var::ofDouble(0.25), Var::ofDouble(-3.5), Var::ofDouble(0.0),
                                  Var::ofDouble(1.0)),
        vellora::RationalFunction(Var::ofDouble(2.0), Var::ofDouble(1.0), Var::ofDouble(0.5),
                                  Var::ofDouble(-8.0)),
        vellora::RationalFunction(Var::ofInt32(3), Var::ofInt32(-2), Var::ofInt32(0),
                                  Var::ofInt32(1)),
        vellora::RationalFunction(Var::ofInt32(1), Var::ofDouble(0.5), Var::ofFloat(0.0f),
                                  Var::ofInt32(2)),
    };
    // The outputs fall from 5 to -1 and then rise to 9, so a mix-up of neighbouring entries
    // changes the result. Inputs outside -100 to 1000 also test both ends.
    vellora::FunctionTable table;
    table.setInterpolates(true);
    table.append(Var::ofDouble(-100.0), Var::ofDouble(5.0));
    table.append(Var::ofDouble(0.0), Var::ofDouble(-1.0));
    table.append(Var::ofDouble(1000.0), Var::ofDouble(9.0));

    std::mt19937_64 random(120);
    constexpr std::size_t kCount = 67;
    // Eight bytes per sample is the widest record among the kinds, so one buffer serves them all;
    // narrower kinds use only its front part.
    std::vector<std::uint8_t> bytes(kCount * 8);
    for (std::uint8_t& b : bytes)
        b = std::uint8_t(random());
    // Every kind meets zeros, all ones, sign bits and float specials too.
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = 0;
        bytes[8 + i] = 0xFF;
    }
    // As 32-bit floats these are a quiet NaN, both infinities and minus zero. They fill bytes 16
    // to 31, which are samples 4 to 7 of the 4-byte kinds.
    const std::uint32_t specials[] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x80000000};
    for (std::size_t k = 0; k < 4; ++k)
        std::memcpy(&bytes[16 + 4 * k], &specials[k], 4);

    std::size_t compared = 0;
    for (const Kind& kind : kinds)
        for (const bool isSigned : {false, true})
            for (const bool swapped : {false, true})
                for (const unsigned lane : {0u, 1u, 5u, 9u, 10u})
                    for (const std::uint64_t mask : {0ull, 0x0FF0ull, 0x80000000000000FFull})
                        for (const bool withTable : {false, true})
                            for (std::size_t sc = 0; sc < scalings.size(); ++sc) {
                                LogSensorInfo sensor;
                                sensor.setScaling(scalings[sc]);
                                sensor.setSigned(isSigned);
                                // The order is given in every combination; only its direction
                                // changes here.
                                sensor.setByteOrder(true, swapped);
                                sensor.setLaneCode(lane);
                                sensor.setMask(mask);
                                if (withTable)
                                    sensor.setLookupTable(table);
                                lumo::FieldLayout layout;
                                layout.valueType = kind.code;
                                layout.recordSize = kind.recordSize;
                                if (kind.withStep) {
                                    // The shift and mask act on the stored value before the sensor
                                    // sees it, so the sample can no longer be taken straight from
                                    // the buffer.
                                    lumo::FieldStep step;
                                    step.shiftRight = 3;
                                    step.mask = 0xF0F0F0F0F0F0F0F0ull;
                                    layout.addStep(step);
                                }
                                lumo::SampleBlock loops;
                                loops.setLayout(layout);
                                loops.resize(kCount);
                                // The last samples lie beyond the buffer.
                                loops.raw.assign(bytes.begin(),
                                                 bytes.begin() + (kCount - 3) * kind.recordSize);
                                // Copied before either conversion runs, so both start from the
                                // same layout, raw bytes and decoded slots.
                                lumo::SampleBlock steps = loops;
                                sensor.convertBlock(loops);
                                lumo::test::convertBlockStepByStep(sensor, steps);
                                // The packed entries are compared byte by byte, so the type, the
                                // sign of zero and the bits of a NaN must match too. The assertion
                                // is fatal and its message names the whole combination, enough to
                                // rebuild the failing case.
                                ASSERT_EQ(loops.decoded, steps.decoded)
                                    << "code " << kind.code << " record " << kind.recordSize
                                    << " step " << kind.withStep << " signed " << isSigned
                                    << " swapped " << swapped << " lane " << lane << " mask "
                                    << mask << " table " << withTable << " scaling " << sc;
                                ++compared;
                            }
    // Guards against a list that becomes empty: the nested loops would then pass without having
    // compared anything.
    EXPECT_GT(compared, 0u);
}

} // namespace logsensorinfotest
