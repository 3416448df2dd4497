// The fast scaling converters: the choice, the edge cases of the members,
// and the fast path equal to the general path over the edge values of
// every raw type.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;
namespace T = VarType;
using Kind = ComType::ConversionKind;

struct ConverterFixture
{
    Vdf vdf;
    MemoryCalibration cal{0, 0x10000, &vdf};
    ConverterFixture() { vdf.attachCalibration(&cal); }

    Parameter* parameter(std::uint32_t dataType, const Var& m, const Var& c,
                         const Var& d = Var())
    {
        static const std::uint32_t sizes[] = {8, 4, 4, 4, 4, 4, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0,
                                               0, 8, 8, 8, 8, 3, 3, 3, 3, 2, 3, 4, 2, 3, 4, 8, 4, 1};
        Parameter* p = vdf.createParameter();
        p->setDataType(dataType);
        p->setAddress(0x100 + 0x10 * std::uint32_t(vdf.parameterCount()), sizes[dataType]);
        p->setScale(m);
        p->setOffset(c);
        if (d.isDefined())
            p->setDenominator(d);
        return p;
    }
};

bool sameValue(const Var& a, const Var& b)
{
    if (a.code() != b.code())
        return false;
    if (a.isDouble())
        return a.payload() == b.payload() || a.toDouble() == b.toDouble() ||
               (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    return a.payload() == b.payload();
}

TEST(ScalingConverterTest, FamiliesHave72ReadAnd46WriteMembers)
{
    const auto reads = ComType::readMembers();
    const auto writes = ComType::writeMembers();
    EXPECT_EQ(std::set<ComType::Converter>(reads.begin(), reads.end()).size(), 72u);
    EXPECT_EQ(std::set<ComType::Converter>(writes.begin(), writes.end()).size(), 46u);
}

TEST(ScalingConverterTest, ChoiceOfKind)
{
    ConverterFixture f;
    struct Case
    {
        Var m, c, d;
        bool reciprocal;
        Kind kind;
    };
    const Case cases[] = {
        {Var::ofDouble(2.0), Var::ofDouble(1.0), Var(), true, Kind::ReciprocalDouble},
        {Var::ofInt32(2), Var::ofDouble(1.0), Var::ofInt32(4), true, Kind::ReciprocalVar},
        {Var::ofUInt32(1), Var::ofInt32(0), Var(), false, Kind::Identity},
        {Var::ofDouble(1.0), Var::ofDouble(0.0), Var::ofInt32(4), false, Kind::IdentityDivided},
        {Var::ofDouble(2.0), Var::ofDouble(0.0), Var::ofInt32(0), false, Kind::LinearDouble},
        {Var::ofInt32(2), Var::ofFloat(1.5f), Var(), false, Kind::LinearVar},
        {Var::ofDouble(2.0), Var::ofDouble(1.0), Var::ofInt32(3), false, Kind::LinearDivided},
    };
    for (const Case& c : cases) {
        Parameter* p = f.parameter(11, c.m, c.c, c.d);
        p->setReciprocal(c.reciprocal);
        EXPECT_EQ(int(p->conversionKind()), int(c.kind)) << int(c.kind);
    }
    Parameter* tabulated = f.parameter(11, Var::ofDouble(2.0), Var::ofDouble(0.0));
    tabulated->setFunctionTable(std::make_shared<FunctionTable>());
    tabulated->setReciprocal(true);
    EXPECT_EQ(tabulated->conversionKind(), Kind::Tabulated);
}

TEST(ScalingConverterTest, MemberEdgeCases)
{
    ConverterFixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::uint32_t dataType;
        Var m, c, d;
        bool reciprocal, floating;
        std::uint64_t mask;
        bool read; // raw to real, else real to raw
        Var in;
        Var out;
    };
    const Var half = Var::ofDouble(0.5), minus10 = Var::ofDouble(-10.0);
    const Case cases[] = {
        {"linear read", 11, half, minus10, Var(), false, false, 0, true, Var(100, T::UInt8), Var::ofDouble(40.0)},
        {"linear write", 11, half, minus10, Var(), false, false, 0, false, Var::ofDouble(40.0), Var(100, T::UInt8)},
        {"unsigned clamp", 11, half, minus10, Var(), false, false, 0, false, Var::ofDouble(-20.0), Var(0, T::UInt8)},
        {"range clamp", 11, half, minus10, Var(), false, false, 0, false, Var::ofDouble(200.0), Var(255, T::UInt8)},
        {"half away from zero", 11, half, minus10, Var(), false, false, 0, false, Var::ofDouble(12.25), Var(45, T::UInt8)},
        {"NaN through the clamp", 11, half, minus10, Var(), false, false, 0, false, Var::ofDouble(nan), Var()},
        {"fractional read", 11, half, minus10, Var(), false, true, 0, true, Var(101, T::UInt8), Var::ofDouble(40.5)},
        {"divided read", 7, Var::ofDouble(1.0), Var::ofDouble(0.0), Var::ofInt32(4), false, false, 0, true, Var(10, T::UInt16), Var(2, T::UInt16)},
        {"divided write", 7, Var::ofDouble(1.0), Var::ofDouble(0.0), Var::ofInt32(4), false, false, 0, false, Var::ofInt32(3), Var(12, T::UInt16)},
        {"Var linear, fractional", 11, Var::ofInt32(2), Var::ofFloat(1.5f), Var(), false, true, 0, true, Var(3, T::UInt8), Var::ofFloat(7.5f)},
        {"Var linear, rounded", 11, Var::ofInt32(2), Var::ofFloat(1.5f), Var(), false, false, 0, true, Var(3, T::UInt8), Var::ofFloat(8.0f)},
        {"reciprocal read", 7, Var::ofDouble(600000.0), Var::ofDouble(0.0), Var(), true, false, 0, true, Var(1000, T::UInt16), Var::ofDouble(600.0)},
        {"reciprocal zero", 7, Var::ofDouble(600000.0), Var::ofDouble(0.0), Var(), true, false, 0, true, Var(0, T::UInt16), Var()},
        {"reciprocal write", 7, Var::ofDouble(600000.0), Var::ofDouble(0.0), Var(), true, false, 0, false, Var::ofDouble(600.0), Var(1000, T::UInt16)},
        {"reciprocal write zero", 7, Var::ofDouble(600000.0), Var::ofDouble(0.0), Var(), true, false, 0, false, Var::ofDouble(0.0), Var()},
        {"reciprocal write negative", 7, Var::ofDouble(600000.0), Var::ofDouble(0.0), Var(), true, false, 0, false, Var::ofDouble(-600.0), Var(0, T::UInt16)},
        {"12-bit field -5", 9, Var(1, T::Int16), Var(0, T::Int16), Var(), false, false, 0x0FFF, false, Var::ofInt32(-5), Var(std::uint64_t(-5), T::Int16)},
        {"12-bit field 5000", 9, Var(1, T::Int16), Var(0, T::Int16), Var(), false, false, 0x0FFF, false, Var::ofInt32(5000), Var(904, T::Int16)},
        {"12-bit field 40000", 9, Var(1, T::Int16), Var(0, T::Int16), Var(), false, false, 0x0FFF, false, Var::ofInt32(40000), Var(std::uint64_t(-1), T::Int16)},
        {"float clamp", 1, Var::ofDouble(2.0), Var::ofDouble(0.0), Var(), false, true, 0, false, Var::ofDouble(1.0e40), Var::ofFloat(std::numeric_limits<float>::max())},
        {"double unclamped", 0, Var::ofDouble(2.0), Var::ofDouble(0.0), Var(), false, true, 0, false, Var::ofDouble(1.0e40), Var::ofDouble(5.0e39)},
        {"float NaN", 1, Var::ofDouble(2.0), Var::ofDouble(0.0), Var(), false, true, 0, false, Var::ofDouble(nan), Var()},
    };
    for (const Case& c : cases) {
        Parameter* p = f.parameter(c.dataType, c.m, c.c, c.d);
        p->setReciprocal(c.reciprocal);
        p->setFloatingPoint(c.floating);
        if (c.mask)
            p->setMask(c.mask);
        const Var got = c.read ? p->realFromRaw(c.in) : p->rawFromReal(c.in);
        EXPECT_TRUE(sameValue(got, c.out))
            << c.what << ": got " << got.toTypedString().toStdString() << ", want "
            << c.out.toTypedString().toStdString();
        EXPECT_NE(c.read ? p->readConverter() : p->writeConverter(), nullptr) << c.what;
    }
}

TEST(ScalingConverterTest, MaskedReadsForUnsignedEnumerations)
{
    ConverterFixture f;
    Enumeration* e = f.vdf.createEnumeration();
    e->addEntry("x", Var::ofInt32(0x80));
    Parameter* u8 = f.parameter(11, Var::ofDouble(1.0), Var::ofDouble(0.0));
    u8->setEnumerationIndex(e->vdfIndex());
    Parameter* s8 = f.parameter(10, Var::ofDouble(1.0), Var::ofDouble(0.0));
    s8->setEnumerationIndex(e->vdfIndex());
    u8->buildConverters(&f.cal);
    s8->buildConverters(&f.cal);
    EXPECT_EQ(u8->maskedReadMask(), 0xFFu);
    EXPECT_NE(u8->readConverter(), s8->readConverter());
    const Var wide(0xFFFFFFFFFFFFFF80ull, T::UInt8);
    EXPECT_EQ(u8->readConverter()(*u8, wide, -1, &f.cal).payload(), 0x80u);
    const Var viaPath = u8->realFromRaw(wide);
    EXPECT_EQ(viaPath.payload(), 0x80u) << viaPath.toTypedString().toStdString();
}

TEST(ScalingConverterTest, GenerationForeignContextAndUserScalars)
{
    ConverterFixture f;
    UserScalar* us = f.vdf.createUserScalar();
    us->setScaled(true);
    us->setM(Var::ofDouble(10.0));
    Parameter* p = f.parameter(11, Var::ofDouble(2.0), Var::ofDouble(0.0));
    p->setScalingSourceIndex(us->vdfIndex());
    p->setFloatingPoint(true);

    // A foreign context never uses or builds the cache.
    MemoryCalibration other(0, 0x100, &f.vdf);
    EXPECT_DOUBLE_EQ(p->realFromRaw(Var(3, T::UInt8), &other).toDouble(), 60.0);
    EXPECT_EQ(p->readConverter(), nullptr);

    EXPECT_DOUBLE_EQ(p->realFromRaw(Var(3, T::UInt8)).toDouble(), 60.0);
    const ComType::Converter withScalar = p->readConverter();
    ASSERT_NE(withScalar, nullptr);
    EXPECT_EQ(p->rawFromReal(Var::ofDouble(60.0)).payload(), 3u);
    // A user scalar change moves the generation: the next conversion
    // chooses again, the plain member once the user scalar is off.
    us->setActive(false);
    EXPECT_DOUBLE_EQ(p->realFromRaw(Var(3, T::UInt8)).toDouble(), 6.0);
    EXPECT_NE(p->readConverter(), withScalar);
    EXPECT_EQ(p->rawFromReal(Var::ofDouble(6.0)).payload(), 3u);
    us->setActive(true);
    us->setM(Var::ofDouble(100.0));
    EXPECT_DOUBLE_EQ(p->realFromRaw(Var(3, T::UInt8)).toDouble(), 600.0);
    // The user scalar removed: the converters are chosen again.
    f.vdf.removeUserScalar(us->vdfIndex());
    EXPECT_DOUBLE_EQ(p->realFromRaw(Var(3, T::UInt8)).toDouble(), 6.0);
}

// What the read members take from the user scalar when they are chosen
// (scaled, no function table, no parent): each change to it moves the
// generation, so the next conversion agrees with the general path again;
// a cache dropped without a change (a calibration's refresh) is rebuilt on
// the way. A member called after its converters were dropped binds the
// user scalar again.
TEST(ScalingConverterTest, UserScalarChangesAfterTheChoiceAgreeWithTheGeneralPath)
{
    struct Change
    {
        const char* name;
        void (*apply)(UserScalar& scalar, const UserScalar& parent);
    };
    const Change changes[] = {
        {"not scaled", [](UserScalar& s, const UserScalar&) { s.setScaled(false); }},
        {"function table",
         [](UserScalar& s, const UserScalar&) {
             auto table = std::make_shared<FunctionTable>();
             table->append(Var::ofInt32(0), Var::ofDouble(0.0));
             table->append(Var::ofInt32(10000), Var::ofDouble(50.0));
             s.setFunctionTable(table);
         }},
        {"parent", [](UserScalar& s, const UserScalar& p) { s.setParent(p.vdfIndex()); }},
        {"dynamic units option",
         [](UserScalar& s, const UserScalar&) { s.setDynamicUnitsOption(0); }},
        {"scale", [](UserScalar& s, const UserScalar&) { s.setM(Var::ofDouble(-4.0)); }},
        {"refreshed", [](UserScalar& s, const UserScalar&) { s.refresh(); }},
    };
    const Var raw(1234, T::UInt16);
    for (const Change& change : changes)
        for (const bool floating : {true, false}) {
            SCOPED_TRACE(std::string(change.name) + (floating ? " floating" : " rounded"));
            ConverterFixture f;
            UserScalar* us = f.vdf.createUserScalar();
            us->setScaled(true);
            us->setM(Var::ofDouble(1.5));
            us->setC(Var::ofDouble(-2.25));
            UserScalar* parent = f.vdf.createUserScalar();
            parent->setScaled(true);
            parent->setM(Var::ofDouble(10.0));
            parent->setC(Var::ofDouble(0.5));
            Parameter* p = f.parameter(7, Var::ofDouble(0.1), Var::ofDouble(-40.0));
            p->setFloatingPoint(floating);
            p->setScalingSourceIndex(us->vdfIndex());
            const Var before = p->realFromRaw(raw);
            ASSERT_NE(p->readConverter(), nullptr);
            EXPECT_TRUE(sameValue(before, p->generalRealFromRaw(raw, -1, nullptr)));
            change.apply(*us, *parent);
            const Var after = p->realFromRaw(raw);
            EXPECT_TRUE(sameValue(after, p->generalRealFromRaw(raw, -1, nullptr)))
                << after.toTypedString().toStdString();
            if (std::string(change.name) != "refreshed" &&
                std::string(change.name) != "dynamic units option")
                EXPECT_FALSE(sameValue(after, before)) << after.toTypedString().toStdString();

            const ComType::Converter member = p->readConverter();
            ASSERT_NE(member, nullptr);
            p->dropConverters();
            EXPECT_TRUE(sameValue(member(*p, raw, -1, &f.cal), after));
        }
}

// A value object converting through another object (as a table with an
// inverted lookup does through its axis parameter).
class DelegatingObject : public Parameter
{
public:
    explicit DelegatingObject(MetaObject* delegate) : delegate_(delegate) {}
    bool usesInvertedLookup(int = 0) const override { return true; }
    MetaObject* axisSource(int, ICalibration* = nullptr) const override { return delegate_; }

private:
    MetaObject* delegate_;
};

TEST(ScalingConverterTest, DelegatedConversionsAlignWidths)
{
    ConverterFixture f;
    Parameter* wide = f.parameter(7, Var::ofDouble(2.0), Var::ofDouble(0.0)); // uint16
    DelegatingObject narrow(wide);
    narrow.setDataType(11);
    narrow.setAddress(0x500, 1);
    narrow.setVdf(&f.vdf);
    EXPECT_EQ(narrow.conversionKind(), Kind::Delegated);
    narrow.buildConverters(&f.cal);
    ASSERT_NE(narrow.readConverter(), nullptr);
    const Var real = narrow.readConverter()(narrow, Var(0x12, T::UInt8), -1, &f.cal);
    EXPECT_DOUBLE_EQ(real.toDouble(), 2.0 * 0x1200);
    const Var raw = narrow.writeConverter()(narrow, real, -1, &f.cal);
    EXPECT_EQ(raw.payload(), 0x12u);
    EXPECT_EQ(raw.code(), T::UInt8);
    for (const std::uint64_t r : {0ull, 1ull, 0x7Full, 0xFFull}) {
        const Var in(r, T::UInt8);
        EXPECT_TRUE(sameValue(narrow.readConverter()(narrow, in, -1, &f.cal),
                              narrow.generalRealFromRaw(in, -1, &f.cal)));
        const Var out = narrow.generalRealFromRaw(in, -1, &f.cal);
        EXPECT_TRUE(sameValue(narrow.writeConverter()(narrow, out, -1, &f.cal),
                              narrow.generalRawFromReal(out, -1, &f.cal)));
    }
    // Without a delegate the value passes unchanged.
    DelegatingObject alone(nullptr);
    alone.setDataType(11);
    alone.setAddress(0x510, 1);
    EXPECT_TRUE(alone.generalRealFromRaw(Var(7, T::UInt8), -1, nullptr).isIdentical(Var(7, T::UInt8)));
}

// Every member of the read and write families (but the delegated ones,
// which need a table's axis) against the general path, over the edge values
// of each raw type.
TEST(ScalingConverterTest, FastPathEqualsGeneralPath)
{
    ConverterFixture f;
    UserScalar* us = f.vdf.createUserScalar();
    us->setScaled(true);
    us->setM(Var::ofDouble(1.5));
    us->setC(Var::ofDouble(-2.0));
    UserScalar* fractional = f.vdf.createUserScalar();
    fractional->setScaled(true);
    fractional->setFloatingPoint(true);
    fractional->setM(Var::ofDouble(0.1));
    Enumeration* e = f.vdf.createEnumeration();
    e->addEntry("a", Var::ofInt32(1));
    auto table = std::make_shared<FunctionTable>();
    table->append(Var::ofInt32(0), Var::ofDouble(0.0));
    table->append(Var::ofInt32(100), Var::ofDouble(50.0));

    struct Scaling
    {
        Var m, c, d;
        bool reciprocal, tabulated;
    };
    const Scaling scalings[] = {
        {Var::ofDouble(1.0), Var::ofDouble(0.0), Var(), false, true},
        {Var::ofDouble(1000.0), Var::ofDouble(1.0), Var(), true, false},
        {Var::ofInt32(1000), Var::ofInt32(1), Var(), true, false},
        {Var::ofDouble(1.0), Var::ofInt32(0), Var(), false, false},
        {Var::ofDouble(1.0), Var::ofInt32(0), Var::ofInt32(3), false, false},
        {Var::ofDouble(0.5), Var::ofDouble(-3.0), Var(), false, false},
        {Var::ofInt32(3), Var::ofInt32(-2), Var(), false, false},
        {Var::ofInt32(3), Var::ofInt32(1), Var::ofInt32(2), false, false},
    };
    const std::uint32_t dataTypes[] = {11, 10, 7, 9, 24, 26, 3, 5, 20, 22, 1, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::set<ComType::Converter> readsSeen, writesSeen;
    int compared = 0;
    for (const Scaling& s : scalings)
        for (std::uint32_t dataType : dataTypes)
            for (int flags = 0; flags < 16; ++flags) {
                Parameter* p = f.parameter(dataType, s.m, s.c, s.d);
                p->setReciprocal(s.reciprocal);
                if (s.tabulated)
                    p->setFunctionTable(table);
                p->setFloatingPoint((flags & 1) != 0);
                if (flags & 2)
                    p->setScalingSourceIndex((flags & 8 ? fractional : us)->vdfIndex());
                if (flags & 4)
                    p->setEnumerationIndex(e->vdfIndex());
                const std::uint32_t type = p->rawType();
                const Var raws[] = {Var::typeMinimum(type), Var::typeMaximum(type),
                                    Var::ofInt32(0).convertedTo(type),
                                    Var::ofInt32(1).convertedTo(type),
                                    Var::ofInt32(-1).convertedTo(type)};
                for (const Var& raw : raws) {
                    const Var fast = p->realFromRaw(raw);
                    ASSERT_NE(p->readConverter(), nullptr);
                    readsSeen.insert(p->readConverter());
                    const Var general = p->generalRealFromRaw(raw, -1, nullptr);
                    EXPECT_TRUE(sameValue(fast, general))
                        << dataType << "/" << flags << " raw " << raw.toTypedString().toStdString();
                    for (const Var& real : {fast, Var::ofDouble(nan), Var::ofDouble(1e40),
                                            Var::ofDouble(-12.5), Var::ofInt32(0)}) {
                        if (real.isUndefined())
                            continue;
                        const Var back = p->rawFromReal(real);
                        ASSERT_NE(p->writeConverter(), nullptr);
                        writesSeen.insert(p->writeConverter());
                        EXPECT_TRUE(sameValue(back, p->generalRawFromReal(real, -1, nullptr)))
                            << dataType << "/" << flags << " real "
                            << real.toTypedString().toStdString();
                        ++compared;
                    }
                }
            }
    // Every member but the delegated ones (8 read, 2 write) and the masked
    // unrounded reads (an object with an enumeration is never fractional).
    EXPECT_EQ(readsSeen.size(), 48u);
    EXPECT_EQ(writesSeen.size(), 44u);
    EXPECT_GT(compared, 1000);
}

} // namespace
