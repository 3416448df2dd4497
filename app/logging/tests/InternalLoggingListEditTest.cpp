// Editing an internal logging list: class labels, the clipboard text,
// duplicates, ordering by rate and the rates a list gives.
#include "app/logging/InternalLoggingListEdit.h"

#include "core/foundation/base/NarrowCast.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace txcore;
using vellora::EcuComCode;
using vellora::InternalLoggingSetup;

// `slots` 16-bit channel slots, the first `rated` with a rate option, and
// parameters "p0", "p1", ... of two bytes each from 0x100.
struct ListDefinition : vellora::test::LogCodeDefinition
{
    // parameters[i] is "p" followed by i, so the tests can name a parameter by its index:
    // parameters[2] is p2 at 0x104.
    std::vector<vellora::Parameter*> parameters;
    // rates[i] is the rate option of row i. The options count from 1 and the rows from 0, so
    // rates[0] is "lograte1" and belongs to row 0.
    std::vector<vellora::Option*> rates;

    // With `type` null no LOG_TYPE constant is added and the list has the normal layout. `rated`
    // has to cover the rows whose rates a test touches through rates[i], because the vector holds
    // no entry beyond it.
    explicit ListDefinition(int slots, int rated = 0, const char* type = nullptr,
                            std::uint32_t width = 2)
    {
        if (type)
            vdf.addSystemConstant({"LOG_TYPE", type});
        for (int i = 1; i <= slots; ++i)
            option(korr::String::Format("log code %d", i).utf8_str(), width == 2 ? 7 : 3, width, 0);
        for (int i = 1; i <= rated; ++i)
            rates.push_back(option(korr::String::Format("lograte%d", i).utf8_str(), 11, 1, 0));
        // The addresses step by the parameter size, so the four parameters touch without
        // overlapping: p0 0x100, p1 0x102, p2 0x104, p3 0x106.
        for (int i = 0; i < 4; ++i)
            parameters.push_back(
                parameter(korr::String::Format("p%d", i).utf8_str(), 0x100 + 2 * i, 2));
    }
    // Builds a new setup from the definition at each call. front() needs at least one setup to
    // exist, so a definition needs channel slots before this is called.
    InternalLoggingSetup log() const { return vellora::internalLoggingSetups(vdf).front(); }
};

// The number in a label starts again at 1 in each class. With ten normal slots rows 0 to 6 are
// fast, so row 7 is "Slow 1". With twenty v0.06 slots "Medium 1" is row 6 and "Slow 1" is row 14,
// which leaves eight medium rows.
TEST(InternalLoggingListEdit, ClassLabels)
{
    const struct
    {
        const char* type;
        int slots;
        int row;
        const char* label;
    } cases[] = {
        {nullptr, 10, 0, "Fast 1"},      {nullptr, 10, 6, "Fast 7"},
        {nullptr, 10, 7, "Slow 1"},      {"linear", 10, 0, "Channel 1"},
        {"linear", 10, 9, "Channel 10"}, {"v0.06", 20, 6, "Medium 1"},
        {"v0.06", 20, 14, "Slow 1"},     {"ZR80_00v01", 30, 24, "Slow 1"},
    };
    for (const auto& c : cases) {
        ListDefinition d(c.slots, 0, c.type);
        EXPECT_EQ(logSlotClassLabel(d.log(), c.row), korr::String(c.label))
            << (c.type ? c.type : "normal") << " row " << c.row;
    }
}

// The three copied rows cover three kinds of slot: row 0 a linked parameter with a rate, row 1 a
// literal, row 2 nothing.
TEST(InternalLoggingListEdit, CopyAndPasteKeepWhatASlotRecords)
{
    ListDefinition d(5, 5);
    InternalLoggingSetup log = d.log();
    ASSERT_TRUE(log.linkSlot(0, d.parameters[2]));
    ASSERT_TRUE(log.setSlotComcode(1, EcuComCode(0x5A, EcuComCode::kInvalid | 1)));
    // Rate 3 on row 0 has to travel with the copied slot; it is looked for on row 2 after the
    // first paste.
    d.rates[0]->writeRaw(vellora::Var::ofUInt32(3), {}, 0);
    std::vector<korr::String> names;
    const std::string text = copyLogSlots(log, {0, 1, 2}, &names);
    // Names are collected for linked parameters; the literal and the empty slot add none.
    EXPECT_EQ(names, std::vector<korr::String>{korr::String("p2")});
    // The literal 0x5A appears in the text in decimal, as 90.
    EXPECT_NE(text.find("\"literal\": 90"), std::string::npos) << text;

    // Onto rows 2 to 4: the literal keeps its value, the empty slot clears.
    log.linkSlot(4, d.parameters[0]);
    // The result counts the elements that found a row. Row 4 was linked just before, so the empty
    // third element has something to clear.
    EXPECT_EQ(pasteLogSlots(log, text, 2), 3);
    EXPECT_EQ(log.linkedObject(2), d.parameters[2]);
    EXPECT_EQ(d.rates[2]->readRaw({}).toInt32(), 3);
    EXPECT_EQ(log.slotComcode(3), EcuComCode(0x5A, EcuComCode::kInvalid | 1));
    EXPECT_EQ(log.slotComcode(4), EcuComCode());

    // Onto the last row only the first element lands.
    EXPECT_EQ(pasteLogSlots(log, text, 4), 1);
    // The list has five rows, so elements 1 and 2 would fall on rows 5 and 6; they are dropped and
    // not counted.
    EXPECT_EQ(log.linkedObject(4), d.parameters[2]);

    // A name whose parameter is elsewhere links to it, the swap flag kept
    // (in a slot whose form holds flags).
    ListDefinition wide(1, 0, nullptr, 4);
    InternalLoggingSetup wideLog = wide.log();
    // Address 4096 (0x1000) belongs to no parameter here, so the link can come from the name
    // alone, and "P1" finds "p1" despite its case.
    EXPECT_EQ(pasteLogSlots(wideLog, R"({"logged": [{"addr": 4096, "name": "P1", "size": 1,
                                                       "swap": true}]})",
                            0),
              1);
    EXPECT_EQ(wideLog.linkedObject(0), wide.parameters[1]);
    EXPECT_EQ(wideLog.slotComcode(0).flags() & EcuComCode::kSwap, EcuComCode::kSwap);
    // A literal given as a boolean is 1.
    EXPECT_EQ(pasteLogSlots(log, R"({"logged": [{"literal": true, "size": 1}]})", 0), 1);
    EXPECT_EQ(log.slotComcode(0), EcuComCode(1, EcuComCode::kInvalid | 1));
}

TEST(InternalLoggingListEdit, PasteOfOtherTextAndBadNumbers)
{
    ListDefinition d(4);
    InternalLoggingSetup log = d.log();
    // Three texts that are no slot list: no JSON at all, a "logged" that is not an array, and a
    // top level that is not an object. They give nullopt, which differs from a paste that counts
    // zero slots.
    EXPECT_EQ(pasteLogSlots(log, "p1", 0), std::nullopt);
    EXPECT_EQ(pasteLogSlots(log, R"({"logged": 3})", 0), std::nullopt);
    EXPECT_EQ(pasteLogSlots(log, R"([1, 2])", 0), std::nullopt);
    // Array elements that are not objects still use up a row each, hence the count of 2.
    EXPECT_EQ(pasteLogSlots(log, R"({"logged": [1, "x"]})", 0), 2); // nothing to apply

    // 4294967296 is 2^32, one more than 32 unsigned bits hold, so the size throws instead of
    // wrapping to 0. Address 256 is 0x100, p0.
    const std::string tooBig = R"({"logged": [{"addr": 256, "size": 2}, {"size": 4294967296}]})";
    EXPECT_THROW(pasteLogSlots(log, tooBig, 0), korr::narrow_cast_error);
    // Elements are applied one after the other with no rollback: an error in the second leaves the
    // first in place.
    EXPECT_EQ(log.linkedObject(0), d.parameters[0]); // the first stays
    // Address 258 is 0x102, p1, pasted from row 1. A size of the wrong JSON type fails with
    // another exception than a size out of range, so callers can meet both.
    try {
        pasteLogSlots(log, R"({"logged": [{"addr": 258, "size": 2}, {"size": "two"}]})", 1);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "JsonNumber: Unhandled type");
    }
    EXPECT_EQ(log.linkedObject(1), d.parameters[1]);
}

// Rows before clearing: p0, literal 1, literal 2, p0, empty, p1. The first of each kind stays.
TEST(InternalLoggingListEdit, DuplicatesAndEmptySlots)
{
    ListDefinition d(6);
    InternalLoggingSetup log = d.log();
    log.linkSlot(0, d.parameters[0]);
    log.setSlotComcode(1, EcuComCode(1, EcuComCode::kInvalid | 1));
    log.setSlotComcode(2, EcuComCode(2, EcuComCode::kInvalid | 1)); // another literal
    log.linkSlot(3, d.parameters[0]);
    log.linkSlot(5, d.parameters[1]);
    EXPECT_EQ(firstEmptyLogSlot(log), 4);
    clearDuplicateLogSlots(log);
    EXPECT_EQ(log.linkedObject(0), d.parameters[0]);
    EXPECT_EQ(log.slotComcode(1), EcuComCode(1, EcuComCode::kInvalid | 1));
    // The second literal goes although its value differs from the first one's.
    EXPECT_EQ(log.slotComcode(2), EcuComCode());
    EXPECT_EQ(log.slotComcode(3), EcuComCode());
    EXPECT_EQ(log.linkedObject(5), d.parameters[1]);
    // Clearing leaves gaps and moves nothing up: rows 2, 3 and 4 are now empty, so the first empty
    // row drops from 4 to 2.
    EXPECT_EQ(firstEmptyLogSlot(log), 2);
}

// The empty rows hold rate 0, the lowest, so sorting by the number alone would put them first. p1
// and p2 share rate 1 and must keep their order.
TEST(InternalLoggingListEdit, OrderByRateIsStableWithEmptySlotsLast)
{
    ListDefinition d(5, 5);
    InternalLoggingSetup log = d.log();
    // A default unlike any rate written below, so that a rate reset to it can be told from one
    // that was moved.
    d.rates[4]->setDefault(vellora::Var::ofUInt32(9));
    const int rates[] = {2, 1, 0, 1, 0};
    const int linked[] = {0, 1, -1, 2, -1};
    for (int i = 0; i < 5; ++i) {
        d.rates[i]->writeRaw(vellora::Var::ofUInt32(rates[i]), {}, 0);
        log.linkSlot(i, linked[i] < 0 ? nullptr : d.parameters[linked[i]]);
    }
    orderLogSlotsByRate(log);
    const int expectedLinked[] = {1, 2, 0, -1, -1};
    // The rows left empty do not keep the zeros they held: row 3 expects the 9 set as default on
    // rates[4], row 4 expects 255.
    const int expectedRates[] = {1, 1, 2, 9, 255};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.linkedObject(i),
                  expectedLinked[i] < 0 ? nullptr : d.parameters[expectedLinked[i]]);
        EXPECT_EQ(d.rates[i]->readRaw({}).toInt32(), expectedRates[i]);
    }
}

TEST(InternalLoggingListEdit, RatesAndRunTime)
{
    // The slower classes divide the fast rate by a number that depends on the type: 8 for normal
    // (250 / 8 = 31.25), 16 for ZR80 (100 / 16 = 6.25), and for v0.06 4 and 32 (250 / 32 = 7.8125,
    // shown as 7.81). A dash stands for a class without a rate.
    const struct
    {
        const char* what;
        const char* type;
        double rate;
        const char* fast;
        const char* medium;
        const char* slow;
    } cases[] = {
        {"normal at 1", nullptr, 1, "250.00 samples/sec", "-", "31.25 samples/sec"},
        // The fast period truncates to 0 ms: counted as 1 ms for both rates.
        {"normal below 10/41", nullptr, 0.2, "1000.00 samples/sec", "-", "125.00 samples/sec"},
        {"ZR80 at 10", "ZR80_00v01", 10, "100.00 samples/sec", "-", "6.25 samples/sec"},
        {"v0.06 at 4", "v0.06", 4, "250.00 samples/sec", "62.50 samples/sec", "7.81 samples/sec"},
        {"linear at 2", "linear", 2, "250.00 samples/sec", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListDefinition d(2, 0, c.type);
        InternalLoggingSetup log = d.log();
        log.linkSlot(0, d.parameters[0]);
        log.linkSlot(1, d.parameters[1]);
        const LoggingRates r = computeLoggingRates(log, 0, c.rate);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(loggingRateText(r.fast), korr::String(c.fast));
        EXPECT_EQ(loggingRateText(r.medium), korr::String(c.medium));
        EXPECT_EQ(loggingRateText(r.slow), korr::String(c.slow));
    }
    ListDefinition d(2);
    // Rate 0 with nothing linked gives no valid result, so callers check `valid` before they show
    // a rate.
    EXPECT_FALSE(computeLoggingRates(d.log(), 0, 0).valid);
    // Normal at 1: 4 ms period, 2 fast slots of 2 bytes, 512 KiB: 16384 records.
    d.log().linkSlot(0, d.parameters[0]);
    // Each d.log() is a new object. The links reach the next one because linkSlot writes them into
    // the definition.
    d.log().linkSlot(1, d.parameters[1]);
    const LoggingRates r = computeLoggingRates(d.log(), 0, 1);
    // A record spans 8 fast samples of 4 ms, 32 ms, and takes 8 * 2 slots * 2 bytes = 32 bytes.
    // 16384 records of 32 ms make 524288 ms, or 8 min 44.288 s.
    EXPECT_EQ(r.runTime, 8u * 4 * (524288 / 32));
    EXPECT_EQ(loggingRunTimeText(r.runTime), korr::String("8 min 44.3 sec"));
}

} // namespace
