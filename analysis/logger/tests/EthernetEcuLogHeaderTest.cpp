// The co-processor log container: its sections, the bounds every offset and
// length is held to, and the container view the Ethernet ECU log processor
// takes its setup, tick period and schedule from. Also the conversion of
// fractional seconds to microseconds.
#include "analysis/logger/EthernetEcuLogHeader.h"

#include "analysis/logger/TimeConversion.h"
#include "analysis/logger/tests/EthernetEcuLogHeaderTest.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using lumo::EthernetEcuLogHeader;
using lumo::test::CoproContainerBuilder;
using Bytes = std::vector<std::uint8_t>;

// Returns the reader's own result code: 0 for success, kBadContainer for a refusal. Callers assert
// on it before they look at the sections.
int readHeader(const Bytes& bytes, EthernetEcuLogHeader& header)
{
    korr::TConstMemRefStream stream(bytes.data(), std::uint32_t(bytes.size()));
    return header.read(stream);
}

TEST(EthernetEcuLogHeader, ReadsEverySection)
{
    CoproContainerBuilder builder;
    builder.entryCount = 2;
    builder.entryIds = {0x1234, 0x0007};
    // The values form one flat list that the counts divide among the entries in order: the first
    // entry takes 0xDEADBEEF, the second takes the next two.
    builder.valueCounts = {1, 2};
    builder.values = {0xDEADBEEF, 1, 0x80000000};
    builder.word = 0xA55A;
    // The end record starts with 0xFF, so a first byte of 254 is the closest an ordinary record
    // comes to it here, and it must not end the list.
    builder.records = {{{3, 4}, 0x0506}, {{254, 0}, 0xFFFF}};
    builder.payload = Bytes{9, 8, 7};

    EthernetEcuLogHeader header;
    ASSERT_EQ(readHeader(builder.build(), header), 0);
    const std::vector<EthernetEcuLogHeader::Entry> entries = {{0x1234, {0xDEADBEEF}},
                                                              {0x0007, {1, 0x80000000}}};
    EXPECT_EQ(header.entries, entries);
    EXPECT_EQ(header.word, 0xA55A);
    const std::vector<EthernetEcuLogHeader::Record> records = {{3, 4, 0x0506}, {254, 0, 0xFFFF}};
    EXPECT_EQ(header.records, records);
    EXPECT_EQ(header.payload, (Bytes{9, 8, 7}));
}

TEST(EthernetEcuLogHeader, AbsentSectionsStayEmpty)
{
    // Sections that are not set keep offset 0 in the header, which the reader must take as absent
    // and not as a position.
    CoproContainerBuilder payloadOnly;
    payloadOnly.payload = Bytes{1, 2, 3, 4};
    EthernetEcuLogHeader header;
    ASSERT_EQ(readHeader(payloadOnly.build(), header), 0);
    EXPECT_TRUE(header.entries.empty());
    EXPECT_TRUE(header.records.empty());
    EXPECT_EQ(header.word, 0);
    EXPECT_EQ(header.payload, (Bytes{1, 2, 3, 4}));

    CoproContainerBuilder endFirst;
    endFirst.recordList = true; // only the end record
    ASSERT_EQ(readHeader(endFirst.build(), header), 0);
    EXPECT_TRUE(header.records.empty());

    // A count without value counts: entries with ids and no values.
    CoproContainerBuilder countsOnly;
    countsOnly.entryCount = 2;
    countsOnly.entryIds = {5, 6};
    ASSERT_EQ(readHeader(countsOnly.build(), header), 0);
    ASSERT_EQ(header.entries.size(), 2u);
    EXPECT_EQ(header.entries[1].id, 6);
    EXPECT_TRUE(header.entries[1].values.empty());
}

TEST(EthernetEcuLogHeader, PayloadEndAtOrBeforeItsStartGivesNoPayload)
{
    // The payload starts at 46 and ends at 49. An adjustment of -3 puts the end at 46, exactly on
    // the start, and -4 puts it at 45; both are accepted as an empty payload, not refused.
    for (const std::int64_t adjust : {-3, -4}) {
        CoproContainerBuilder builder;
        builder.payload = Bytes{1, 2, 3};
        builder.endAdjust = adjust;
        EthernetEcuLogHeader header;
        ASSERT_EQ(readHeader(builder.build(), header), 0) << adjust;
        EXPECT_TRUE(header.payload.empty()) << adjust;
    }
    CoproContainerBuilder shorter;
    shorter.payload = Bytes{1, 2, 3};
    // The end moves from 49 to 48, so the last of the three bytes is dropped: the end offset
    // decides the length, not the size of the buffer.
    shorter.endAdjust = -1;
    EthernetEcuLogHeader header;
    ASSERT_EQ(readHeader(shorter.build(), header), 0);
    EXPECT_EQ(header.payload, (Bytes{1, 2}));
}

TEST(EthernetEcuLogHeader, RefusesContainersThatDoNotFit)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // A container of 59 bytes that fits: header up to 46, count at 46, id at 47, value count at
    // 49, two values at 50 and the payload byte at 58. The cases below each spoil one aspect of
    // it.
    CoproContainerBuilder good;
    good.entryCount = 1;
    good.entryIds = {1};
    good.valueCounts = {2};
    good.values = {10, 20};
    good.payload = Bytes{1};

    // The builder is taken by value, so a change made for one case does not carry over into the
    // next.
    auto with = [](CoproContainerBuilder b, auto change) {
        change(b);
        return b.build();
    };
    Bytes shortHeader = good.build();
    // The header takes 46 bytes; 44 cuts the four-byte end offset at 42 in half.
    shortHeader.resize(44);
    Bytes offsetPastEnd = good.build();
    // Low byte first, the two bytes give offset 0x7FFF, or 32767, far beyond the 59 bytes present.
    offsetPastEnd[28] = 0xFF; // word section at 0xFF..
    offsetPastEnd[29] = 0x7F;
    Bytes valuesCut = good.build();
    // 59 - 3 leaves 56 bytes, while the second value occupies 54 to 57.
    valuesCut.resize(valuesCut.size() - 3); // payload and part of the last value gone
    // The end offset is set to the new size and the payload offset to 0, so that the cut values
    // are the only thing left to refuse. Otherwise the stale payload bounds could cause the same
    // result.
    valuesCut[42] = std::uint8_t(valuesCut.size());
    valuesCut[43] = valuesCut[44] = valuesCut[45] = 0;
    valuesCut[40] = valuesCut[41] = 0;

    const Case cases[] = {
        {"another signature", with(good, [](auto& b) { b.signature = "COPRO ELOG 00V01"; })},
        {"lower-case signature", with(good, [](auto& b) { b.signature = "copro elog 00v00"; })},
        {"no header", Bytes{'C', 'O', 'P', 'R', 'O'}},
        {"a header cut short", shortHeader},
        {"an offset past the buffer", offsetPastEnd},
        {"values past the buffer", valuesCut},
        {"a payload end past the buffer", with(good, [](auto& b) { b.endAdjust = 1; })},
        {"a payload end far past the buffer", with(good, [](auto& b) { b.endAdjust = 100000; })},
        {"a record list without its end", with(good,
                                               [](auto& b) {
                                                   b.records = {{{1, 2}, 3}};
                                                   b.endRecord = false;
                                                   // Without the payload the buffer stops right after
                                                   // the record, so no later bytes can be taken for
                                                   // more records or for the end.
                                                   b.payload.reset();
                                               })},
    };
    for (const Case& c : cases) {
        EthernetEcuLogHeader header;
        // A nonzero value set beforehand shows that a refused read clears the header and does not
        // merely leave it untouched.
        header.word = 99;
        EXPECT_EQ(readHeader(c.bytes, header), EthernetEcuLogHeader::kBadContainer) << c.name;
        EXPECT_TRUE(header.entries.empty()) << c.name;
        EXPECT_TRUE(header.payload.empty()) << c.name;
        EXPECT_EQ(header.word, 0) << c.name;
    }
}

TEST(CoproEcuLogContainer, GivesPayloadTickAndScheduleOfTheContainer)
{
    lumo::CoproEcuLogContainer container;
    // The period and the schedule come out of the container's header, so they are meaningful only
    // after decompressSetup has succeeded.
    EXPECT_EQ(container.tickPeriod().numerator, 0); // nothing read yet
    EXPECT_TRUE(container.scheduleEntries().empty());

    CoproContainerBuilder builder;
    // The word is the period's numerator over a fixed 1,000,000: 250 gives 250/1,000,000.
    builder.word = 250;
    // A schedule entry keeps the first byte and the 16-bit value of a record; the middle byte, 7
    // in the second one, does not appear in it.
    builder.records = {{{15, 0}, 0x1001}, {{14, 7}, 0x1101}};
    builder.payload = Bytes{'s', 't', 'o', 'r', 'e'};
    const Bytes bytes = builder.build();
    korr::TConstMemRefStream stream(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(container.decompressSetup(stream), (Bytes{'s', 't', 'o', 'r', 'e'}));
    EXPECT_EQ(container.tickPeriod().numerator, 250);
    EXPECT_EQ(container.tickPeriod().denominator, 1'000'000);
    const std::vector<lumo::logger::CompactScheduleEntry> schedule = {{15, 0x1001}, {14, 0x1101}};
    EXPECT_EQ(container.scheduleEntries(), schedule);

    const Bytes bad = {'n', 'o', 'p', 'e'};
    korr::TConstMemRefStream badStream(bad.data(), std::uint32_t(bad.size()));
    // The header reader reports a bad container by return code, whereas the container turns it
    // into an exception. The try block is there to compare the message text as well.
    try {
        container.decompressSetup(badStream);
        FAIL() << "no exception";
    } catch (const korr::Exception& error) {
        EXPECT_EQ(error.message().toStdString(), "Invalid Ethernet ECU log container (17).");
    }
    // Two entries were present from the good container, so a failed read must discard them and not
    // leave an old schedule in use.
    EXPECT_TRUE(container.scheduleEntries().empty());
}

TEST(ToMicroseconds, TruncatesTowardZero)
{
    struct Case
    {
        std::int64_t numerator;
        std::int64_t denominator;
        std::int64_t microseconds;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // 1/3 gives 333,333.33, cut to 333,333; rounding down would turn -1/3 into -333,334. In the
    // last case kMax / 2 is 2^62 - 1, and doubling it gives 2^63 - 2, which is kMax - 1.
    const Case cases[] = {
        {1, 3, 333'333},
        {-1, 3, -333'333},
        {1, -3, -333'333},
        {7, 1'000'000, 7},
        {123'456'789, 1'000'000, 123'456'789},
        {0, 5, 0},
        // The product no longer fits 64 bits, the result does.
        {kMax, 1'000'000, kMax},
        {kMax / 2, 500'000, kMax - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::ToMicroseconds({c.numerator, c.denominator}), c.microseconds)
            << c.numerator << "/" << c.denominator;
}

TEST(ToMicroseconds, RefusesZeroDenominatorAndResultsBeyond64Bits)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // A zero denominator is refused even with a zero numerator. The two extremes over 1 would have
    // to grow a million times, past either end of the 64-bit range.
    for (const korr::RationalS64 bad :
         {korr::RationalS64{1, 0}, korr::RationalS64{0, 0}, korr::RationalS64{kMax, 1},
          korr::RationalS64{std::numeric_limits<std::int64_t>::min(), 1}}) {
        EXPECT_THROW(lumo::ToMicroseconds(bad), korr::Exception)
            << bad.numerator << "/" << bad.denominator;
    }
}

} // namespace
