// Runs of elements: getRaws, realsFromRaws and rawsFromReals answer bit for
// bit what getRaw, realFromRaw and rawFromReal answer element by element, on
// random maps and tables of every data type and byte order, with gaps,
// masks, shifts, the sign flag and the scaling kinds, in the object's own
// calibration and in another one, and for runs that leave the calibration.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/RawField.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;

// The image covers the addresses 0x1000 to 0x4FFF. The addresses given to the objects below are
// offsets into this span.
constexpr std::uint32_t kBase = 0x1000;
constexpr std::uint32_t kImageSize = 0x4000;

// The byte count of each definition data type (0: no type).
constexpr std::uint32_t kSizes[] = {8, 4, 4, 4, 4, 4, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0,
                                    0, 8, 8, 8, 8, 3, 3, 3, 3, 2, 3, 4, 2, 3, 4, 8, 4, 1};

// How configure sets factor, offset, denominator and reciprocal. Identity sets none of them, so
// the object keeps the scaling it was created with.
enum class Scaling
{
    Identity,
    LinearDouble,
    LinearInteger,
    Divided,
    Reciprocal,
};

// One way of storing an element in memory. A mask or shift of 0 means that configure leaves that
// property of the object alone.
struct Layout
{
    EndianMode endian;
    std::uint16_t gap;
    std::uint64_t mask;
    std::int16_t shift;
    bool isSigned;
};

// The order matters: RunsThatLeaveTheCalibrationAgreeWithElements picks the entries 1 (little
// endian, no gap) and 5 (big endian with gap, signed) by index. The masks also run with one-byte
// types, where 0x3F0 reaches beyond the element.
const Layout kLayouts[] = {
    {EndianMode::Unset, 0, 0, 0, false},
    {EndianMode::LittleEndian, 0, 0, 0, false},
    {EndianMode::BigEndian, 0, 0, 0, false},
    {EndianMode::MsbFirstMswLast, 0, 0, 0, false},
    {EndianMode::MsbLastMswFirst, 0, 0, 0, false},
    {EndianMode::BigEndian, 3, 0, 0, true},
    {EndianMode::LittleEndian, 1, 0x3F0, -4, false},
    {EndianMode::BigEndian, 0, 0x7E, 2, true},
};

const Scaling kScalings[] = {Scaling::Identity, Scaling::LinearDouble, Scaling::LinearInteger,
                             Scaling::Divided, Scaling::Reciprocal};

// Leaves the comparison to isIdentical rather than to ==, because the runs are held to the same
// representation and not just to equal numbers.
bool sameBits(const Var& a, const Var& b)
{
    return a.isIdentical(b);
}

// Compares the bit patterns. With == a NaN would differ from itself and 0.0 would equal -0.0, so a
// correct NaN would fail and a lost sign of zero would pass.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// One definition and two calibrations over the same random bytes. The definition is declared
// first, so it is built before the calibrations that receive its address and destroyed after them.
struct RunFixture : ::testing::Test
{
    Vdf vdf;
    MemoryCalibration cal{kBase, kImageSize, &vdf};
    // Another calibration with the same bytes: conversions in it take the
    // general path.
    MemoryCalibration other{kBase, kImageSize, &vdf};
    // The fixed seed makes a failure repeatable. googletest builds a new fixture for each test, so
    // the sequence starts over and does not depend on which tests ran before.
    std::mt19937_64 random{20261231};

    RunFixture()
    {
        // Only cal is attached to the definition. The calibration named other just receives the
        // definition's address, which makes it a foreign context for the objects.
        vdf.attachCalibration(&cal);
        std::vector<std::uint8_t> bytes(kImageSize);
        for (std::uint8_t& b : bytes)
            b = std::uint8_t(random());
        cal.poke(kBase, bytes);
        other.poke(kBase, bytes);
        // Puts a state on every seventh byte of cal, with a value from 0 to 4: offset 0 gets 0,
        // offset 7 gets 2, offset 14 gets 4, offset 21 gets 1. An element of eight bytes therefore
        // contains at least one such byte, while many short elements contain none, and the
        // statuses of a run have to follow that pattern. The calibration named other gets no
        // states here.
        for (std::uint32_t a = 0; a < kImageSize; a += 7)
            cal.setState(kBase + a, std::uint8_t(a % 5));
    }

    // Sets up a newly created object. It does not reset anything, so an object configured twice
    // would keep the mask, shift or scaling of the first call wherever the second one skips it.
    // dataType indexes kSizes and must be below its length.
    void configure(ComType& object, std::uint32_t dataType, const Layout& layout, Scaling scaling,
                   std::uint32_t address)
    {
        object.setDataType(dataType);
        object.setAddress(address, kSizes[dataType], layout.gap);
        object.setEndianMode(layout.endian);
        object.setFlag(EcuObject::kSigned, layout.isSigned);
        if (layout.mask)
            object.setMask(layout.mask);
        if (layout.shift)
            object.setBitShift(layout.shift);
        switch (scaling) {
        case Scaling::Identity:
            break;
        case Scaling::LinearDouble:
            // 0.37 has no exact binary form. A run that combined factor and offset in other steps
            // than the single conversion could differ in the last bit, which sameBits would show.
            object.setScale(Var::ofDouble(0.37));
            object.setOffset(Var::ofDouble(-12.5));
            break;
        case Scaling::LinearInteger:
            // The same kind of linear scaling, but with integer operands, so that conversions
            // depending on the type of the factor and offset are compared too.
            object.setScale(Var::ofInt32(3));
            object.setOffset(Var::ofInt32(-7));
            break;
        case Scaling::Divided:
            object.setScale(Var::ofDouble(5.0));
            object.setDenominator(Var::ofDouble(8.0));
            break;
        case Scaling::Reciprocal:
            object.setReciprocal(true);
            object.setScale(Var::ofDouble(1000.0));
            object.setOffset(Var::ofDouble(1.0));
            break;
        }
    }

    // Reals around the object's own values, the ends of the types and the
    // values no raw holds. The fixed values below reach the ends of every
    // type, the ties on both sides of zero and the values beyond 64 bits;
    // sixteen random ones of each kind (far above and below every type,
    // around the 16-bit range, ties) add values between them for every
    // object, thousands over the test.
    std::vector<double> realsFor(const std::vector<double>& own)
    {
        // Starts with the reals of the object's own elements, so that the way back from real to
        // raw is tried on values the object really holds.
        std::vector<double> reals = own;
        std::uniform_real_distribution<double> wide(-1e10, 1e10);
        std::uniform_real_distribution<double> near(-300.0, 70000.0);
        for (int i = 0; i < 16; ++i) {
            reals.push_back(wide(random));
            reals.push_back(near(random));
            // Makes an exact tie between two integers: 1234.7 becomes 1234.5, and -3.2 becomes
            // -3.5 because floor goes down to -4.
            reals.push_back(std::floor(near(random)) + 0.5);
        }
        // Most of these sit on an edge. 127.5, 255.5 and -128.5 are ties at the ends of the 8-bit
        // types, and 65535.49 still rounds to 65535. 9.3e18 exceeds the largest signed 64-bit
        // integer, about 9.22e18, but fits an unsigned one, and -9.3e18 lies below the signed
        // minimum.
        for (double v : {0.0,
                         -0.0,
                         -0.5,
                         0.5,
                         1.5,
                         -1.5,
                         127.5,
                         255.5,
                         -128.5,
                         65535.49,
                         4294967295.5,
                         -2147483648.5,
                         9.3e18,
                         -9.3e18,
                         1e300,
                         -1e300,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::denorm_min()})
            reals.push_back(v);
        return reals;
    }

    // Every run of the object agrees with its elements, in `context`.
    void expectRunsAgree(ComType& object, ICalibration* context, const std::string& what)
    {
        // Adds the text to every failure reported in this scope. The ASSERT macros below return
        // from this function only, so a calling loop goes on with its next case and the text tells
        // the cases apart.
        SCOPED_TRACE(what);
        const int count = object.siteCount(context);
        // Without any element the loops over the object's own raws would pass without comparing
        // anything.
        ASSERT_GT(count, 0);
        std::vector<Var> raws(static_cast<std::size_t>(count));
        // The same filler stands in the run's statuses and in the status of the single call. A
        // status that one side writes and the other leaves alone then shows as a difference,
        // unless the written value happens to be 0xEE.
        std::vector<std::uint8_t> statuses(static_cast<std::size_t>(count), 0xEE);
        object.getRaws(0, count, raws.data(), statuses.data(), context);
        std::vector<double> own(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::uint8_t status = 0xEE;
            // The single call is the reference for the run, for the raw value as well as for the
            // status.
            const Var raw = object.getRaw(i, &status, context);
            ASSERT_TRUE(sameBits(raws[std::size_t(i)], raw)) << "raw of element " << i;
            ASSERT_EQ(statuses[std::size_t(i)], status) << "status of element " << i;
            // The reals come from the single conversion, so the later check of rawsFromReals does
            // not rest on the result of another run.
            own[std::size_t(i)] = object.realFromRaw(raw, context).toDouble();
        }
        // A run from the middle, without statuses.
        if (count > 3) {
            // For 63 elements this run has 60 and covers 2 to 61, leaving out elements at both
            // ends. A run that ignored its first index would return values shifted by two.
            std::vector<Var> part(static_cast<std::size_t>(count - 3));
            object.getRaws(2, count - 3, part.data(), nullptr, context);
            for (int i = 0; i < count - 3; ++i)
                ASSERT_TRUE(sameBits(part[std::size_t(i)], raws[std::size_t(i + 2)]));
        }
        // Adds values the object need not have read itself: an undefined one, a double and an
        // integer that needs 33 bits. The input then mixes value types, so a run cannot settle on
        // one conversion from its first value and still agree.
        std::vector<Var> inputs = raws;
        inputs.push_back(Var());
        inputs.push_back(Var::ofDouble(3.75));
        inputs.push_back(Var::ofUInt64(0x123456789ull));
        std::vector<double> reals(inputs.size());
        object.realsFromRaws(inputs.data(), reals.data(), int(inputs.size()), context);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            ASSERT_TRUE(sameBits(reals[i], object.realFromRaw(inputs[i], context).toDouble()))
                << "real of value " << i << " " << inputs[i].toTypedString().toStdString();

        // NaN and the infinities are among these values. The check does not say which raw they
        // become, only that the run and the single call choose the same one.
        const std::vector<double> wanted = realsFor(own);
        std::vector<Var> back(wanted.size());
        object.rawsFromReals(wanted.data(), back.data(), int(wanted.size()), context);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            ASSERT_TRUE(sameBits(back[i], object.rawFromReal(Var::ofDouble(wanted[i]), context)))
                << "raw of real " << wanted[i];
    }
};

// Builds 2320 maps, from 29 data types with a size, 8 layouts, 5 scalings and the floating point
// flag off and on, and compares the runs of each in three contexts.
TEST_F(RunFixture, MapRunsAgreeWithElementsForEveryTypeLayoutAndScaling)
{
    int cases = 0;
    for (std::uint32_t dataType = 0; dataType < std::size(kSizes); ++dataType) {
        // The data type numbers have holes. A type of 0 bytes has no element to place in memory.
        if (kSizes[dataType] == 0)
            continue;
        for (const Layout& layout : kLayouts)
            for (Scaling scaling : kScalings)
                for (bool floating : {false, true}) {
                    Map* map = vdf.createMap();
                    configure(*map, dataType, layout, scaling, kBase + 0x10);
                    map->setFloatingPoint(floating);
                    // Gives 63 sites. The two counts differ, so a mix-up of the axes is not hidden
                    // by a square map.
                    map->axisObject(0).setCount(9);
                    map->axisObject(1).setCount(7);
                    // The shift and the sign flag are missing from this text, but byte order, gap
                    // and mask already tell the entries of kLayouts apart. A new entry that
                    // differs only in shift or sign would need them here.
                    const std::string what =
                        "type " + std::to_string(dataType) + " endian " +
                        std::to_string(int(layout.endian)) + " gap " + std::to_string(layout.gap) +
                        " mask " + std::to_string(layout.mask) + " scaling " +
                        std::to_string(int(scaling)) + (floating ? " floating" : "");
                    // The same map is read three times: in cal by name, with no calibration named,
                    // and in the one that is not attached.
                    expectRunsAgree(*map, &cal, what + " own");
                    expectRunsAgree(*map, nullptr, what + " attached");
                    expectRunsAgree(*map, &other, what + " other");
                    ++cases;
                }
    }
    // Guards against a test that passes because its loops skipped everything.
    EXPECT_GT(cases, 0);
}

// Uses a selection of types that still covers the element sizes 1, 2, 3, 4 and 8. The scaling
// stays the same throughout, because the scalings are already varied on maps.
TEST_F(RunFixture, TableRunsAgreeWithElements)
{
    for (std::uint32_t dataType : {11u, 10u, 7u, 8u, 3u, 5u, 24u, 26u, 1u, 0u, 20u, 22u})
        for (const Layout& layout : kLayouts) {
            Table* table = vdf.createTable();
            configure(*table, dataType, layout, Scaling::LinearDouble, kBase + 0x200);
            table->xAxis().setCount(33);
            expectRunsAgree(*table, &cal, "table of type " + std::to_string(dataType));
        }
}

TEST_F(RunFixture, RunsThatLeaveTheCalibrationAgreeWithElements)
{
    // The last elements lie past the image: they read as no data, the
    // others as they are, both in chunks and element by element.
    for (std::uint32_t dataType : {11u, 7u, 3u}) {
        Map* map = vdf.createMap();
        // Places the map five elements before the end of the image. For type 7 with two bytes that
        // is 0x4FF6, so the elements 0 to 4 lie inside and 5 to 11 outside. This needs a layout
        // without a gap, since a gap would move the border.
        configure(*map, dataType, kLayouts[1], Scaling::Identity,
                  kBase + kImageSize - 5 * kSizes[dataType]);
        map->axisObject(0).setCount(4);
        map->axisObject(1).setCount(3);
        expectRunsAgree(*map, &cal, "past the end, type " + std::to_string(dataType));
    }
    // A map far larger than one chunk of the run.
    Map* large = vdf.createMap();
    // 64 by 40 gives 2560 elements, stored with a gap, so the element positions have to stay right
    // from one chunk to the next.
    configure(*large, 7, kLayouts[5], Scaling::LinearDouble, kBase);
    large->axisObject(0).setCount(64);
    large->axisObject(1).setCount(40);
    expectRunsAgree(*large, &cal, "several chunks");
}

// The map has a data type but never gets an address, so there are no bytes a run could fetch.
TEST_F(RunFixture, ObjectsWithoutMemoryRunElementByElement)
{
    Map* map = vdf.createMap();
    map->setDataType(11);
    map->axisObject(0).setCount(3);
    map->axisObject(1).setCount(2);
    // Filled with a defined value beforehand. The check for undefined below can then hold only if
    // getRaws wrote all six entries.
    std::vector<Var> raws(6, Var::ofInt32(1));
    std::vector<std::uint8_t> statuses(6, 0);
    map->getRaws(0, 6, raws.data(), statuses.data(), &cal);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(raws[std::size_t(i)].isUndefined());
        EXPECT_EQ(statuses[std::size_t(i)], ICalibration::kNoDataState);
    }
}

// Compares RawField's run with its single extraction directly, without an object or a calibration,
// over 240 combinations. The results are compared as whole 64-bit values, so the bits a sign fills
// above the field count too.
TEST(RawFieldRunTest, ExtractRunAgreesWithExtractForEveryLayout)
{
    std::mt19937_64 random(7);
    // Sized for the widest case, 40 elements of eight bytes with three bytes between them. A
    // larger size, gap or count below needs a larger buffer.
    std::vector<std::uint8_t> bytes((8 + 3) * 40);
    for (std::uint8_t& b : bytes)
        b = std::uint8_t(random());
    for (unsigned size = 1; size <= 8; ++size)
        for (EndianMode endian : {EndianMode::LittleEndian, EndianMode::BigEndian})
            for (std::uint64_t mask : {std::uint64_t(0), std::uint64_t(0x0FF0)})
                for (int shift : {0, 3, -5})
                    for (bool isSigned : {false, true})
                        for (const char* swizzle : {"", "10", "#0"}) {
                            // The swizzles that are not empty are tried on fields of two bytes
                            // only.
                            if (*swizzle && size != 2)
                                continue;
                            const RawField field = RawField::build(
                                size, endian, korr::String(swizzle), 0, mask, shift, isSigned);
                            // The stride is larger than the element, so a run that advanced by the
                            // size would read gap bytes from its second element on. With size 2
                            // the stride is 5, and element 3 starts at byte 15.
                            const std::size_t stride = size + 3;
                            std::vector<std::uint64_t> run(40);
                            field.extractRun(bytes.data(), stride, size, run.size(), run.data());
                            for (std::size_t n = 0; n < run.size(); ++n)
                                ASSERT_EQ(run[n],
                                          field.extract(EcuRaw(bytes.data() + n * stride, size)))
                                    << "size " << size << " element " << n;
                        }
}

} // namespace
