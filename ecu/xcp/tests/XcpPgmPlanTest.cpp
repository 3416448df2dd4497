// The flash programming plan: sectors matched to package files, erase and
// program records in sequence order, sectors derived from the package, the
// sequence check and the refusals of addresses and sizes that do not fit.
#include "ecu/xcp/XcpPgmPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vellora;

namespace xcp_pgm_plan_tests {

// The tests hand-build package sections and sectors, run them through the plan functions and
// compare records and error texts exactly. deriveXcpPgmSectors() makes sectors out of the files,
// checkPgmSectorSequences() looks for repeated numbers, and buildXcpPgmPlan() turns files plus
// sectors into records. The flag passed to buildXcpPgmPlan() must match where the sectors came
// from: true after deriving, false for a given list. Logged collects the errors of one scenario,
// and describe() flattens a plan into one string so that order and content are checked together.
struct Logged
{
    std::vector<std::string> errors;
    // The callback captures this, so the Logged object has to outlive each call that was given its
    // log. Messages of other levels are dropped, which lets the tests count errors exactly.
    XcpPgmLog log()
    {
        return [this](CommsMsgLevel level, const korr::String& text) {
            if (level == CommsMsgError)
                errors.push_back(text.toUtf8());
        };
    }
};

// Leaves address, sequence numbers and clear settings at their defaults; a test sets the ones it
// is about through files.back().
PgmSection file(const std::string& name, const std::string& member, std::uint64_t size)
{
    PgmSection s;
    s.name = name;
    s.file = member;
    s.entrySize = size;
    s.entryIndex = 0;
    return s;
}

// The clear number comes before the program number: sector(0x1000, 0x1000, 4, 9) is erased at step
// 4 and programmed at step 9.
XcpPgmSector sector(std::uint32_t address, std::uint32_t size, std::uint8_t clear,
                    std::uint8_t program)
{
    return XcpPgmSector{address, size, clear, program, 0};
}

// "E<address hex>/<size>" or "P<address hex>" per record, in order.
std::string describe(const std::vector<XcpPgmPlanRecord>& plan)
{
    std::string text;
    // Long enough for the widest record: eight hex digits, a ten-digit size and a twenty-digit
    // index with their separators stay under 64 characters.
    char buffer[64];
    for (const XcpPgmPlanRecord& r : plan) {
        // The number after '#' is the file's index in the list given to the builder, not the
        // sector's. Only erase records show a size.
        if (r.erase)
            std::snprintf(buffer, sizeof buffer, "E%X/%u#%zu ", unsigned(r.eraseAddress),
                          unsigned(r.size), r.file);
        else
            std::snprintf(buffer, sizeof buffer, "P%X%s#%zu ", unsigned(r.programAddress),
                          r.format ? "F" : "", r.file);
        // Each record ends with a space, so the expected strings end with one too.
        text += buffer;
    }
    return text;
}

} // namespace xcp_pgm_plan_tests

using namespace xcp_pgm_plan_tests;

TEST(XcpPgmPlan, MatchesSectorsAndSortsBySequence)
{
    std::vector<PgmSection> files;
    // Mapped by address to sector 1.
    files.push_back(file("app", "app.bin", 16));
    files.back().address = 0x2000;
    // Mapped by sector number 0, although another file has its address.
    files.push_back(file("boot", "boot.bin", 8));
    files.back().sectorNumber = 0;
    files.back().programMethod = 1;
    // Erased only, with its own clear address and size.
    files.push_back(file("data", "data.bin", 4));
    files.back().address = 0x3000;
    files.back().clearOnly = true;
    files.back().clearAddress = 0x3100;
    // 0x80 appears as 128 in the plan; without a clear size the record takes the sector's full
    // size, as 4096 for "app" shows.
    files.back().clearSize = 0x80;
    // Neither erased nor programmed.
    files.push_back(file("skip", "skip.bin", 4));
    files.back().address = 0x4000;
    files.back().ignore = true;
    PgmSection decoy = file("decoy", "decoy.bin", 4);
    decoy.address = 0x1000;
    files.push_back(decoy);

    const std::vector<XcpPgmSector> sectors = {
        sector(0x1000, 0x1000, 4, 9), sector(0x2000, 0x1000, 1, 7), sector(0x3000, 0x1000, 2, 8),
        sector(0x4000, 0x1000, 3, 6)};
    Logged logged;
    std::vector<XcpPgmPlanRecord> plan;
    ASSERT_TRUE(buildXcpPgmPlan(files, sectors, false, plan, logged.log()));
    // Sorted: clear 1, 2, 4, then program 7, 9.
    ASSERT_EQ(plan.size(), 5u);
    // File 0 uses numbers 1 and 7, file 1 uses 4 and 9. File 2 has only its erase at 2, so number
    // 8 yields no record, and the ignored file 3 leaves 3 and 6 out. The F comes from
    // programMethod 1 on "boot".
    EXPECT_EQ(describe(plan), "E2000/4096#0 E3100/128#2 E1000/4096#1 P2000#0 P1000F#1 ");
    // The third record is the erase for "boot", so it must carry sector 0, which was chosen by
    // number.
    EXPECT_EQ(plan[2].sector, sectors[0]);
    // The decoy matches sector 0 only by address, which the sector number
    // beats: it stays unmapped and is reported.
    ASSERT_EQ(logged.errors.size(), 1u);
    EXPECT_EQ(logged.errors[0],
              "PGM File decoy (decoy.bin) not mapped to a sector, possibly the address does not "
              "match that returend in sector list from ECU.");
}

TEST(XcpPgmPlan, DerivesSectorsFromThePackage)
{
    std::vector<PgmSection> files;
    files.push_back(file("a", "a.bin", 100));
    files.back().address = 0x8000;
    files.back().clearSequence = 5;
    files.push_back(file("b", "b.bin", 50));
    files.back().address = 0x9000;
    files.back().clearSize = 0x200;
    files.back().programSequence = 2;
    // A sector number that names another file's derived sector changes
    // nothing: derived sector i belongs to file i.
    files.back().sectorNumber = 0;
    Logged logged;
    std::vector<XcpPgmSector> sectors;
    // File "a" has no clear size, so its sector is as long as its data, 100 bytes; "b" gets its
    // clear size 0x200 instead of 50.
    ASSERT_TRUE(deriveXcpPgmSectors(files, sectors, logged.log()));
    ASSERT_EQ(sectors.size(), 2u);
    // Numbers after the highest given (5): clear numbers first, then program.
    EXPECT_EQ(sectors[0], (XcpPgmSector{0x8000, 100, 5, 7, 0}));
    // The clear number of "b" is the first one missing and becomes 6; the program number of "a"
    // follows as 7. The given numbers 5 and 2 stay.
    EXPECT_EQ(sectors[1], (XcpPgmSector{0x9000, 0x200, 6, 2, 0}));
    EXPECT_TRUE(checkPgmSectorSequences(sectors, logged.log()));

    std::vector<XcpPgmPlanRecord> plan;
    ASSERT_TRUE(buildXcpPgmPlan(files, sectors, true, plan, logged.log()));
    // Order follows the sequence numbers alone: 2, 5, 6, 7. The program record of "b" therefore
    // precedes its own erase record, because the package gave it number 2.
    EXPECT_EQ(describe(plan), "P9000#1 E8000/100#0 E9000/512#1 P8000#0 ");
    EXPECT_TRUE(logged.errors.empty());
}

TEST(XcpPgmPlan, SequenceNumbersUsedTwiceFailTheCheck)
{
    struct Case
    {
        std::vector<XcpPgmSector> sectors;
        bool ok;
        const char* error;
    };
    // Zero is an ordinary number here, as the first row shows. In the third row the program number
    // of one sector meets the clear number of the other, and in the last a single sector collides
    // with itself.
    const Case cases[] = {
        {{sector(0, 1, 0, 1), sector(1, 1, 2, 3)}, true, ""},
        {{sector(0, 1, 2, 1), sector(1, 1, 2, 3)}, false, "Sector clear sequence 2 used more than once"},
        // Clear and program numbers share one set.
        {{sector(0, 1, 0, 3), sector(1, 1, 3, 4)}, false, "Sector clear sequence 3 used more than once"},
        {{sector(0, 1, 7, 7)}, false, "Sector clear sequence 7 used more than once"},
    };
    for (const Case& c : cases) {
        Logged logged;
        EXPECT_EQ(checkPgmSectorSequences(c.sectors, logged.log()), c.ok);
        // The error text is compared only for failing rows; the empty text of the good row is a
        // filler.
        if (!c.ok) {
            ASSERT_EQ(logged.errors.size(), 1u);
            EXPECT_EQ(logged.errors[0], c.error);
        }
    }
}

TEST(XcpPgmPlan, RefusesWhatDoesNotFit)
{
    struct Case
    {
        const char* what;
        PgmSection file;
        std::vector<XcpPgmSector> sectors; // empty: derived
        const char* error;
    };
    auto make = [](const char* member, std::uint64_t size, std::uint64_t address) {
        PgmSection s = file("f", member, size);
        s.address = address;
        return s;
    };
    // The sector itself ends exactly at 2^32. Only the file's clear size moves the end to
    // 0x100000100, so the check has to use the size that will really be erased.
    PgmSection clearTooFar = make("f.bin", 4, 0xFFFFFF00u);
    clearTooFar.clearSize = 0x200;
    PgmSection hex = make("f.hex", 4, 0x1000);
    // The program row ends at 0x100000001, one byte too far. The size 1 << 40 has 32 zero low
    // bits, so cutting it to 32 bits before the cap check would turn it into 0 and hide it.
    const Case cases[] = {
        {"address beyond 32 bits", make("f.bin", 4, 0x100000000ull), {},
         "PGM File f (f.bin): range 0x100000000 + 0x00000004 does not fit the 32-bit address space"},
        {"erase range past the end", clearTooFar, {sector(0xFFFFFF00u, 0x100, 0, 1)},
         "PGM File f (f.bin): range 0xFFFFFF00 + 0x00000200 does not fit the 32-bit address space"},
        {"program range past the end", make("f.bin", 0x101, 0xFFFFFF00u),
         {sector(0xFFFFFF00u, 0x100, 0, 1)},
         "PGM File f (f.bin): range 0xFFFFFF00 + 0x00000101 does not fit the 32-bit address space"},
        {"declared size above the cap", make("f.bin", PgmPackage::kMaxSectionBytes + 1, 0x1000),
         {sector(0x1000, 0x100, 0, 1)}, "PGM File f (f.bin) is larger than 268435456 bytes"},
        {"derived from a huge declared size", make("f.bin", 1ull << 40, 0), {},
         "PGM File f (f.bin) is larger than 268435456 bytes"},
        {"not a .bin file", hex, {sector(0x1000, 0x100, 0, 1)}, "Unsupported file type: f.hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Logged logged;
        std::vector<PgmSection> files{c.file};
        std::vector<XcpPgmSector> sectors = c.sectors;
        bool ok = true;
        if (sectors.empty())
            ok = deriveXcpPgmSectors(files, sectors, logged.log());
        std::vector<XcpPgmPlanRecord> plan;
        // The flag looks at c.sectors, not at the local copy, because deriving has filled the
        // local one by now.
        if (ok)
            ok = buildXcpPgmPlan(files, sectors, c.sectors.empty(), plan, logged.log());
        EXPECT_FALSE(ok);
        ASSERT_FALSE(logged.errors.empty());
        // The first error is the one compared, whichever of the two steps refused the file.
        EXPECT_EQ(logged.errors[0], c.error);
    }

    // A clear-only file needs no ".bin" and no program range.
    Logged logged;
    // Reuses the file that was just refused for its extension; with clearOnly set the same input
    // gives one erase record of the whole sector.
    hex.clearOnly = true;
    std::vector<XcpPgmPlanRecord> plan;
    EXPECT_TRUE(buildXcpPgmPlan({hex}, {sector(0x1000, 0x100, 0, 1)}, false, plan, logged.log()));
    EXPECT_EQ(describe(plan), "E1000/256#0 ");
}

TEST(XcpPgmPlan, SequenceNumbersRunOut)
{
    // Each file needs two numbers and a sector stores them in 8 bits. 130 files would need 260,
    // more than the 256 values there are.
    std::vector<PgmSection> files(130, file("f", "f.bin", 1));
    Logged logged;
    std::vector<XcpPgmSector> sectors;
    EXPECT_FALSE(deriveXcpPgmSectors(files, sectors, logged.log()));
    ASSERT_EQ(logged.errors.size(), 1u);
    EXPECT_EQ(logged.errors[0], "Too many PGM files for the sequence numbers");
    // 128 files use 256 numbers, exactly the values 0 to 255. An off-by-one in the limit, or
    // numbering that began at 1, would fail here.
    files.resize(128);
    EXPECT_TRUE(deriveXcpPgmSectors(files, sectors, logged.log()));
    // Passing also shows that no sectors are left over from the failed call: a 129th sector would
    // have to repeat a number.
    EXPECT_TRUE(checkPgmSectorSequences(sectors, logged.log()));
}
