#include "ecu/values/StoreItems.h"

#include "ecu/values/DataTypes.h"

#include <gtest/gtest.h>

namespace {

using vellora::Var;

struct StoreSession
{
    StoreSession() : session(ZP5_newSession()) { ZP5_addRefCount(session); }
    ~StoreSession() { ZP5_remRefCount(session); }
    Zephrin5::Item root() const { return Zephrin5::Item(ZP5_getRoot(session)); }
    ZP5_Session* session;
};

std::string nameOf(const Zephrin5::Item& item)
{
    const std::u16string name = item.utf16(1002);
    return korr::String::fromUtf16(name.data(), name.size()).toStdString();
}

// Unknown codes, the undefined code 0 among them, have no number: the
// numbers that name no type match nothing.
TEST(StoreItems, StorageTypeCodesByByteOrder)
{
    const struct
    {
        std::uint32_t code;
        std::uint8_t little, big;
    } table[] = {{1, 11, 11},   {2, 7, 6},        {3, 24, 23},    {4, 3, 2},     {8, 20, 19},
                 {17, 35, 35},  {34, 27, 30},     {35, 28, 31},   {36, 29, 32},  {68, 1, 34},
                 {72, 0, 33},   {129, 10, 10},    {130, 9, 8},    {131, 26, 25}, {132, 5, 4},
                 {136, 22, 21}, {0x42, 255, 255}, {99, 255, 255}, {0, 255, 255}};
    for (const auto& row : table) {
        EXPECT_EQ(vellora::storageTypeCode(row.code, false), row.little) << row.code;
        EXPECT_EQ(vellora::storageTypeCode(row.code, true), row.big) << row.code;
    }
}

TEST(StoreItems, LinearScalingsAreItem101OthersItem288)
{
    StoreSession s;
    const vellora::RationalFunction linear(Var::ofDouble(0.5), Var::ofDouble(-40.0),
                                           Var::ofDouble(0.0), Var::ofDouble(1.0));
    const vellora::RationalFunction rational(Var::ofDouble(2.0), Var::ofDouble(1.0),
                                             Var::ofDouble(0.25), Var::ofDouble(3.0));
    const Zephrin5::Item a = vellora::writeScalingItem(s.root(), "Coolant", linear);
    const Zephrin5::Item b = vellora::writeScalingItem(s.root(), "Lambda", rational);
    EXPECT_EQ(ZP5_getTid(a.handle(), nullptr), 101);
    EXPECT_EQ(ZP5_getTid(b.handle(), nullptr), 288);
    EXPECT_EQ(nameOf(a), "Coolant_SC");
    EXPECT_EQ(nameOf(b), "Lambda_SC");

    const vellora::RationalFunction backA = vellora::readScalingItem(a);
    EXPECT_TRUE(backA.isLinear());
    EXPECT_EQ(backA.a().toDouble(), 0.5);
    EXPECT_EQ(backA.b().toDouble(), -40.0);
    const vellora::RationalFunction backB = vellora::readScalingItem(b);
    EXPECT_EQ(backB.c().toDouble(), 0.25);
    EXPECT_EQ(backB.d().toDouble(), 3.0);

    // The inverse form of item 101 gives raw from physical.
    const std::uint8_t inverse = 1;
    ZP5_setValue(a.handle(), 1142, &inverse, 1);
    const vellora::RationalFunction inv = vellora::readScalingItem(a);
    EXPECT_EQ(inv.a().toDouble(), 2.0);
    EXPECT_EQ(inv.b().toDouble(), 80.0);
}

TEST(StoreItems, FunctionTablesAreItem102WithOneEntryEach)
{
    StoreSession s;
    vellora::FunctionTable table;
    table.setInterpolates(false);
    table.append(Var(std::uint64_t(std::int64_t(-5)), vellora::VarType::Int16),
                 Var::ofDouble(-1.0));
    table.append(Var(300, vellora::VarType::UInt16), Var::ofDouble(7.5));
    const Zephrin5::Item item = vellora::writeFunctionTableItem(s.root(), "Map", table);
    EXPECT_EQ(ZP5_getTid(item.handle(), nullptr), 102);
    EXPECT_EQ(nameOf(item), "Map_FT");
    EXPECT_EQ(item.childCount(108), 2u);

    const vellora::FunctionTable back = vellora::readFunctionTableItem(item);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FALSE(back.interpolates());
    EXPECT_EQ(back.entries()[0].raw.code(), vellora::VarType::Int16);
    EXPECT_EQ(std::int64_t(back.entries()[0].raw.payload()), -5);
    EXPECT_EQ(back.entries()[1].raw.toDouble(), 300.0);
    EXPECT_EQ(back.entries()[1].real.toDouble(), 7.5);
    EXPECT_TRUE(vellora::readFunctionTableItem(Zephrin5::Item()).empty());
}

// A point whose raw value is undefined is stored with no type rather than as
// one of the numbers that name none; read back it takes its 16-bit raw.
TEST(StoreItems, AnUndefinedRawPointIsStoredWithoutAType)
{
    StoreSession s;
    vellora::FunctionTable table;
    table.append(Var(), Var::ofDouble(2.0));
    table.append(Var::ofDouble(10.0), Var::ofDouble(4.0));
    const Zephrin5::Item item = vellora::writeFunctionTableItem(s.root(), "Gap", table);
    ASSERT_EQ(item.childCount(108), 2u);
    const std::uint8_t expected[] = {255, 0};
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::uint8_t type = 0;
        ASSERT_EQ(ZP5_getValue(ZP5_getItem(item.handle(), 108, i), 6056, &type, 1), 1u);
        EXPECT_EQ(type, expected[i]) << i;
    }
    const vellora::FunctionTable back = vellora::readFunctionTableItem(item);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.entries()[1].raw.code(), vellora::VarType::Double);
    EXPECT_EQ(back.entries()[1].raw.toDouble(), 10.0);
}

} // namespace
