// The editor target writes only a change: values of another type that are
// numerically equal, equal texts and equal CAN identifiers write nothing.
#include "app/value_editors/EditorTarget.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

using korr::EditorTarget;

namespace editor_target_test {

// Checks when EditorTarget writes, using options whose bytes lie in a calibration held in memory.
// Each test, and each row of the table, builds its own Definition, so no written byte or change
// count carries over. A test pokes the starting bytes through option(), notes changeCount(), calls
// a setter and compares. The calibration is built with the address of vdf, so vdf has to be
// declared before it.
struct Definition
{
    Definition() { vdf.attachCalibration(&cal); }
    vellora::Option* option(std::uint32_t address, std::uint32_t dataType, std::uint32_t size,
                            std::vector<std::uint8_t> bytes)
    {
        vellora::Option* o = vdf.createOption();
        o->setName("Value");
        o->setDataType(dataType);
        o->setAddress(address, size);
        cal.poke(address, std::move(bytes));
        return o;
    }
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
};

TEST(EditorTarget, WritesOnlyAValueThatDiffers)
{
    struct Case
    {
        const char* what;
        std::variant<vellora::Var, const char*> input;
        bool written;
        // The byte expected afterwards; rows that write nothing keep the starting 5.
        std::uint8_t stored;
    };
    const Case cases[] = {
        {"a double equal to the integer", vellora::Var::ofDouble(5.0), false, 5},
        {"an int32 equal to the uint8", vellora::Var::ofInt32(5), false, 5},
        {"another value", vellora::Var::ofInt32(6), true, 6},
        {"an undefined value", vellora::Var(), false, 5},
        {"the text shown", "5", false, 5},
        {"an equal text", "5.0", false, 5},
        {"another text", "9", true, 9},
        {"a text that does not parse", "five", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Definition d;
        // The calibration passed is null, yet the 6 and the 9 must arrive in d.cal, the one
        // attached to the definition.
        const EditorTarget target{d.option(0x10, 11, 1, {5}), {}, nullptr};
        ASSERT_TRUE(target.isBound());
        // Taken after option() has poked the 5, so the set-up does not count as a change.
        const std::uint32_t before = d.cal.changeCount();
        if (const auto* raw = std::get_if<vellora::Var>(&c.input))
            target.setRawValue(*raw);
        else
            target.setText(korr::String(std::get<const char*>(c.input)));
        // The count also shows a rewrite of the same 5, which the byte check below would miss.
        EXPECT_EQ(d.cal.changeCount() != before, c.written);
        EXPECT_EQ(d.cal.byteAt(0x10), c.stored);
        if (c.written) {
            EXPECT_EQ(d.cal.lastState, 2);
        }
    }
}

TEST(EditorTarget, ACanIdentifierIsWrittenWholeOnlyWhenItDiffers)
{
    Definition d;
    // Lowest byte first: 0x23, 0x01, 0, 0 reads as 0x123.
    const EditorTarget target{d.option(0x20, 3, 4, {0x23, 0x01, 0, 0}), {}, nullptr};
    const std::uint32_t before = d.cal.changeCount();
    target.setCanId(0x123);
    EXPECT_EQ(d.cal.changeCount(), before);
    target.setCanId(0x1FFFFFFF);
    EXPECT_EQ(d.cal.peek(0x20, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x1F}));
}

TEST(EditorTarget, AnUnboundTargetDoesNothing)
{
    Definition d;
    const EditorTarget unbound{};
    EXPECT_FALSE(unbound.isBound());
    unbound.setText(korr::String("1"));
    unbound.setRawValue(vellora::Var::ofInt32(1));
    unbound.setCanId(1);

    // A target copied into a connection outlives its object safely.
    auto doomed = std::make_unique<vellora::Option>();
    // Given a live calibration, so only the option's death can unbind it.
    const EditorTarget stale{doomed.get(), {}, &d.cal};
    doomed.reset();
    EXPECT_FALSE(stale.isBound());
    stale.setRawValue(vellora::Var::ofInt32(1));
    // Zero outright, because this test never pokes a byte.
    EXPECT_EQ(d.cal.changeCount(), 0u);
}

} // namespace editor_target_test
