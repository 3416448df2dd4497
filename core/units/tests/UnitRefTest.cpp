#include "core/units/UnitRef.h"

#include "core/units/UnitConversion.h"
#include "core/units/UnitDefinition.h"
#include "core/units/UnitQuantity.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace korr;
using namespace korr::units;

// The names other parts of the program use for these types.
static_assert(std::is_same_v<UnitID, UnitRef>);
static_assert(std::is_same_v<Unit, UnitDefinition>);
static_assert(std::is_same_v<UnitRecord, UnitDefinition>);
static_assert(std::is_same_v<UnitEntry, UnitDefinition>);

namespace {

struct ScriptIdCase
{
    const wchar_t* text;
    UnitRef ref;
    // The text the reference writes back; null when it is `text`.
    const wchar_t* written = nullptr;
};

void PrintTo(const ScriptIdCase& c, std::ostream* os)
{
    *os << '"' << String(c.text).toUtf8() << '"';
}

class ScriptIds : public ::testing::TestWithParam<ScriptIdCase>
{};

TEST_P(ScriptIds, ParseAndWriteBack)
{
    const ScriptIdCase& c = GetParam();
    EXPECT_EQ(UnitRef::fromScriptId(c.text), c.ref);
    EXPECT_EQ(c.ref.scriptId(), String(c.written ? c.written : c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptIds,
    ::testing::Values(ScriptIdCase{L"angle:degrees", {L"degrees", L"angle"}},
                      ScriptIdCase{L"distance:m:track", {L"m", L"distance", L"track"}},
                      // Without a colon the text is the unit alone.
                      ScriptIdCase{L"km/h", {L"km/h"}}, ScriptIdCase{L"", {}},
                      // The quantity of no unit.
                      ScriptIdCase{L"unitless:", {L"", L"unitless"}},
                      // A group needs the quantity's place even when it is empty.
                      ScriptIdCase{L":rpm:engine", {L"rpm", L"", L"engine"}},
                      ScriptIdCase{L":rpm", {L"rpm"}, L"rpm"},
                      // The group takes the rest, colons included.
                      ScriptIdCase{L"a:b:c:d", {L"b", L"a", L"c:d"}}));

TEST(UnitRefTest, EqualityAndOrder)
{
    const UnitRef ref(L"m", L"distance");
    EXPECT_EQ(ref, ref);
    EXPECT_NE(ref, UnitRef(L"m", L"distance", L"x"));
    // A group alone names nothing.
    EXPECT_TRUE(UnitRef(L"", L"", L"group").isEmpty());
    EXPECT_TRUE(UnitRef().isEmpty());
    EXPECT_FALSE(UnitRef(L"", L"unitless").isEmpty());

    // By quantity first, then by unit.
    EXPECT_LT(UnitRef(L"z", L"angle"), UnitRef(L"a", L"distance"));
    EXPECT_LT(UnitRef(L"a", L"angle"), UnitRef(L"z", L"angle"));
    EXPECT_FALSE(ref < ref);

    UnitRef set;
    set.setScriptId(L"speed:km/h");
    EXPECT_EQ(set, UnitRef(L"km/h", L"speed"));
}

} // namespace
