#include "ecu/definition/DataRefRoutines.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;

constexpr std::uint32_t kNone = EcuDataRef::kNoAddress;

struct RefCase
{
    const char* what;
    EcuDataRef a;
    EcuDataRef b;
    EcuDataRef common; // the invalid reference when they share nothing
    bool overlap;
};

TEST(DataRefRoutinesTest, IntersectAndOverlap)
{
    const EcuDataRef invalid{};
    const RefCase cases[] = {
        {"partly shared", {0x100, 16, 2}, {0x108, 16, 2}, {0x108, 8, 2}, true},
        {"partly shared, reversed", {0x108, 16, 2}, {0x100, 16, 2}, {0x108, 8, 2}, true},
        {"touching", {0x100, 8, 0}, {0x108, 8, 0}, invalid, false},
        {"one inside the other", {0x100, 32, 1}, {0x110, 4, 1}, {0x110, 4, 1}, true},
        {"one shared byte", {0x100, 9, 0}, {0x108, 8, 0}, {0x108, 1, 0}, true},
        {"other extension", {0x100, 16, 1}, {0x100, 16, 2}, invalid, false},
        {"no bytes", {0x100, 0, 0}, {0x100, 16, 0}, invalid, false},
        {"no address", {kNone, 16, 0}, {0xFFFFFFF0u, 32, 0}, invalid, false},
        {"up to the top of memory",
         {0xFFFFFFF0u, 15, 0},
         {0xFFFFFFF8u, 7, 0},
         {0xFFFFFFF8u, 7, 0},
         true},
    };
    for (const RefCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(intersect(c.a, c.b), c.common);
        EXPECT_EQ(overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(overlaps(c.b, c.a), c.overlap);
    }
}

TEST(DataRefRoutinesTest, TheInvalidReference)
{
    const EcuDataRef r = intersect({0x100, 8, 0}, {0x200, 8, 0});
    EXPECT_EQ(r.address, 0xFFFFFFFFu);
    EXPECT_EQ(r.size, 1u);
    EXPECT_EQ(r.page, 0u);
}

TEST(DataRefRoutinesTest, OverlapsAnyEntry)
{
    const std::vector<EcuDataRef> list{{0x10, 4, 0}, {0x20, 4, 1}, {0x40, 4, 0}};
    EXPECT_TRUE(overlapsAny({0x42, 1, 0}, list));
    EXPECT_TRUE(overlapsAny({0x1E, 4, 1}, list));
    EXPECT_FALSE(overlapsAny({0x20, 4, 0}, list));
    EXPECT_FALSE(overlapsAny({0x14, 12, 0}, list));
    EXPECT_FALSE(overlapsAny({0x10, 4, 0}, {}));
}

struct DefinitionFixture
{
    Vdf vdf;
    MemoryCalibration cal{0, 0x1000, &vdf};
    DefinitionFixture() { vdf.attachCalibration(&cal); }
};

TEST(DataRefRoutinesTest, ObjectRangeCoversEveryByte)
{
    DefinitionFixture f;
    Parameter* p = f.vdf.createParameter();
    p->setDataType(7); // 16-bit
    p->setAddress(0x100, 2);
    p->setPage(3);
    EXPECT_TRUE(objectOverlapsAny({{0x101, 1, 3}}, *p));
    EXPECT_FALSE(objectOverlapsAny({{0x102, 4, 3}}, *p));
    EXPECT_FALSE(objectOverlapsAny({{0x100, 2, 0}}, *p));
}

TEST(DataRefRoutinesTest, ReadsAScaledValueThroughTheCalibration)
{
    DefinitionFixture f;
    Parameter* p = f.vdf.createParameter();
    p->setDataType(7);
    p->setAddress(0x20, 2);
    p->setScale(Var::ofDouble(0.5));
    p->setOffset(Var::ofInt32(-10));
    const std::uint8_t second[2] = {0x00, 0x01}; // element 1: raw 0x100 (little endian)
    ASSERT_TRUE(f.cal.writeBytes({0x22, 2, 0}, second, 0, 0));
    EXPECT_EQ(readObjectValue(f.cal, *p, 1).toDouble(), 0x100 * 0.5 - 10);
    p->setAddress(0x2000, 2); // outside the calibration
    EXPECT_TRUE(readObjectValue(f.cal, *p, 0).isUndefined());
}

TEST(DataRefRoutinesTest, DefinitionIdentityAndMatch)
{
    DefinitionFixture f;
    EcuIdentity id;
    setName(id, "ZR80");
    setVersion(id, "1.02");
    EXPECT_EQ(id.toJson(), R"({"Name":"ZR80","Version":"1.02"})");
    f.vdf.setIdentity(id);

    EXPECT_EQ(definitionIdentity(f.cal), id);
    EXPECT_TRUE(definitionMatches(id, f.cal));
    EcuIdentity other = id;
    setVersion(other, "1.03");
    EXPECT_FALSE(definitionMatches(other, f.cal));

    MemoryCalibration none;
    EXPECT_FALSE(definitionMatches(id, none));
    try {
        definitionIdentity(none);
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Invalid ECU definition pointer");
    }
}

TEST(DataRefRoutinesTest, NullVdfExceptionKeepsItsMessage)
{
    const NullVdfException e("Ecu object VDF pointer expired");
    EXPECT_EQ(e.message(), "Ecu object VDF pointer expired");
    EXPECT_NE(dynamic_cast<const korr::Exception*>(&e), nullptr);
}

} // namespace
