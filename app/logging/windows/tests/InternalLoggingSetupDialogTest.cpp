// The setup window's comparison of a setup object between the working copy
// and the ECU: masked bytes in the object's byte order.
#include "app/logging/windows/InternalLoggingSetupDialog.h"

#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <gtest/gtest.h>

namespace {

// One row of the comparison table: the same object of `size` bytes holds `here` in one calibration
// and `there` in the other, and `differ` is the verdict expected of setupObjectsDiffer.
struct DifferCase
{
    const char* name;
    std::uint32_t size;
    // A mask of 0 masks nothing out: the row "other bytes" has it and still expects 0x12 and 0x13
    // to differ.
    std::uint64_t mask;
    vellora::EndianMode order;
    // option() gets the value before the byte order is set, low byte first. So 0x1101 lies in
    // memory as 01 11 and reads 0x0111 big-endian; against 0x1102, which reads 0x0211, the mask
    // 0x00FF leaves 0x11 on both sides.
    std::uint64_t here;
    std::uint64_t there;
    bool differ;
};

TEST(InternalLoggingSetupDialogTest, SetupObjectsDifferByTheirMaskedBytes)
{
    using vellora::EndianMode;
    const DifferCase cases[] = {
        {"same bytes", 1, 0, EndianMode::LittleEndian, 0x12, 0x12, false},
        {"other bytes", 1, 0, EndianMode::LittleEndian, 0x12, 0x13, true},
        {"outside the mask", 1, 0x0F, EndianMode::LittleEndian, 0x15, 0x25, false},
        {"inside the mask", 1, 0x0F, EndianMode::LittleEndian, 0x15, 0x16, true},
        // Memory byte 1 holds the value's low byte of a big-endian word.
        {"big-endian high byte outside", 2, 0x00FF, EndianMode::BigEndian, 0x1101, 0x1102, false},
        {"big-endian low byte inside", 2, 0x00FF, EndianMode::BigEndian, 0x0111, 0x0211, true},
        {"little-endian high byte inside", 2, 0xFF00, EndianMode::LittleEndian, 0x0111, 0x0211,
         true},
    };
    for (const DifferCase& c : cases) {
        SCOPED_TRACE(c.name);
        vellora::test::LogCodeDefinition here;
        vellora::test::LogCodeDefinition there;
        vellora::Option* a = here.option("log rate", 3, c.size, c.here);
        vellora::Option* b = there.option("log rate", 3, c.size, c.there);
        for (vellora::Option* o : {a, b}) {
            o->setEndianMode(c.order);
            o->setMask(c.mask);
        }
        EXPECT_EQ(txcore::setupObjectsDiffer(*a, &here.calibration, *b, &there.calibration),
                  c.differ);
    }
}

TEST(InternalLoggingSetupDialogTest, AnObjectOnlyOneCalibrationHoldsDiffers)
{
    vellora::test::LogCodeDefinition here;
    vellora::test::LogCodeDefinition there;
    vellora::Option* a = here.option("log rate", 3, 1, 0);
    vellora::Option* b = there.option("log rate", 3, 1, 0);
    // Both objects hold 0, so a difference can only come from a calibration that does not hold the
    // object. Holding it on one side only counts as different, on neither side as equal, and a
    // null calibration counts like one without it.
    vellora::test::MemoryCalibration small(0, 0x100, &there.vdf);
    EXPECT_TRUE(txcore::setupObjectsDiffer(*a, &here.calibration, *b, &small));
    EXPECT_FALSE(txcore::setupObjectsDiffer(*a, &small, *b, &small));
    EXPECT_TRUE(txcore::setupObjectsDiffer(*a, &here.calibration, *b, nullptr));
}

// An object longer than one value (a text of 12 bytes) differs in any
// byte, however far from its start.
TEST(InternalLoggingSetupDialogTest, ALongObjectDiffersInItsLastByte)
{
    vellora::test::LogCodeDefinition here;
    vellora::test::LogCodeDefinition there;
    const auto text = [](vellora::test::LogCodeDefinition& definition) {
        vellora::Option* o = definition.vdf.createOption();
        o->setName("log name");
        o->setDataType(3);
        o->setAddress(definition.nextAddress, 12);
        return o;
    };
    vellora::Option* a = text(here);
    vellora::Option* b = text(there);
    // The texts must be equal before the poke, or the second check would prove nothing.
    EXPECT_FALSE(txcore::setupObjectsDiffer(*a, &here.calibration, *b, &there.calibration));
    // Offset 11 is the last of the 12 bytes and lies beyond the 8 that a 64-bit value can hold, so
    // a comparison of one value would miss it.
    there.poke(a->address(0).address + 11, 1, 0x41);
    EXPECT_TRUE(txcore::setupObjectsDiffer(*a, &here.calibration, *b, &there.calibration));
}

} // namespace
