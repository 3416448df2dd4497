/*
 * Exercises the data listener registry through callbacks that record what they receive, and the
 * archive form of memory references through in-memory streams. One helper builds the listeners,
 * with defaults for class, serial and page so that a test spells out just what matters to it.
 * Removal takes a listener value too, so a test removes an entry by building an equal one again.
 * Each callback is made from its recorder's own address, so the recorder has to stay in place
 * while it is registered.
 */
#include "ecu/memory/DataListenerRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/memory/EcuDataRefArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace vellora;

namespace {

using Mode = DataRequestListBuilder::SizeMode;

// Records its calls; `then` may act on the registry from inside a call.
struct Recorder
{
    std::vector<DataListenerRecord> calls;
    std::vector<std::vector<std::uint8_t>> bytes;
    std::function<void()> then;

    void onData(const DataListenerRecord& r, std::uint32_t, std::uint32_t)
    {
        calls.push_back(r);
        // The payload is copied during the call, because the copied record holds just a pointer to
        // bytes that the sender owns.
        bytes.emplace_back(r.data, r.data + r.size);
        if (then) {
            const std::function<void()> run = then; // it may replace itself
            run();
        }
    }
    DataListenerCallback callback()
    {
        return DataListenerCallback::of<Recorder, &Recorder::onData>(this);
    }
};

DataListener listener(Recorder& r, std::uint32_t address, std::uint32_t size,
                      std::uint32_t requestClass = 3, std::uint32_t serial = 0,
                      std::uint16_t page = 0)
{
    DataListener l;
    l.callback = r.callback();
    l.address = address;
    l.size = size;
    l.requestClass = requestClass;
    l.serial = serial;
    l.page = page;
    return l;
}

} // namespace

TEST(DataListenerRegistry, CoverageFollowsThePrefixMaxima)
{
    DataListenerRegistry registry;
    Recorder r;
    registry.add(listener(r, 0x100, 0x100));
    registry.add(listener(r, 0x120, 4));
    // The listener at 0x100 reaches 0x200 and so covers 0x180+8, although the nearest listener
    // below 0x180 is the one at 0x120, which ends at 0x124. A lookup that tried just the nearest
    // one would answer no.
    EXPECT_TRUE(registry.isCovered(0x180, 8, 0));
    EXPECT_TRUE(registry.isCovered(0x100, 0x100, 0));
    // 0x1FC+8 ends at 0x204, four bytes past the end of the long listener.
    EXPECT_FALSE(registry.isCovered(0x1FC, 8, 0));
    EXPECT_FALSE(registry.isCovered(0x180, 8, 1)); // another page
    registry.remove(listener(r, 0x100, 0x100));
    EXPECT_FALSE(registry.isCovered(0x180, 8, 0));
    EXPECT_TRUE(registry.isCovered(0x120, 4, 0));
    EXPECT_TRUE(registry.isCovered(0x121, 3, 0));
    // With the long listener gone, coverage ends at 0x124: 0x121+3 just fits and 0x121+4 is one
    // byte too long.
    EXPECT_FALSE(registry.isCovered(0x121, 4, 0));

    // A long entry in the middle: removing it lowers the maxima after it.
    DataListenerRegistry chain;
    chain.add(listener(r, 0x10, 2));
    chain.add(listener(r, 0x20, 0x100));
    chain.add(listener(r, 0x30, 2));
    chain.add(listener(r, 0x40, 2));
    // The listener at 0x20 ends at 0x120, so it covers 0x50+0x10 across the short ones at 0x30 and
    // 0x40.
    EXPECT_TRUE(chain.isCovered(0x50, 0x10, 0));
    // A second listener of a smaller size keeps the group's end.
    chain.add(listener(r, 0x20, 4, 3, 1));
    chain.remove(listener(r, 0x20, 0x100));
    EXPECT_FALSE(chain.isCovered(0x50, 0x10, 0));
    // The 4-byte listener left at 0x20 ends at 0x24, so 0x22+2 is still covered.
    EXPECT_TRUE(chain.isCovered(0x22, 2, 0));
    chain.remove(listener(r, 0x20, 4, 3, 1));
    EXPECT_FALSE(chain.isCovered(0x22, 2, 0));
    // The addresses 0x10, 0x30 and 0x40 remain; the entry for 0x20 goes with its last listener.
    EXPECT_EQ(chain.entryCount(), 3u);
    chain.remove(listener(r, 0x999, 1)); // no such group: nothing
    EXPECT_EQ(chain.entryCount(), 3u);
    EXPECT_FALSE(DataListenerRegistry().isCovered(0, 1, 0));
}

TEST(DataListenerRegistry, DuplicatesThrowUntilRemoved)
{
    DataListenerRegistry registry;
    Recorder r;
    registry.add(listener(r, 0x10, 2));
    const std::uint32_t changes = registry.changeCount();
    try {
        registry.add(listener(r, 0x10, 2));
        ADD_FAILURE();
    } catch (const DuplicateDataListenerException& e) {
        EXPECT_EQ(e.message(), "Duplicate Data Listener Entry");
    }
    // The refused add is expected to raise the change count by one as well.
    EXPECT_EQ(registry.changeCount(), changes + 1);
    registry.add(listener(r, 0x10, 2, 3, 7)); // another serial: another listener
    // One removal is enough for the same listener to be accepted again.
    registry.remove(listener(r, 0x10, 2));
    registry.add(listener(r, 0x10, 2));
    // Without an address nothing is added.
    DataListener none;
    registry.add(none);
    // Entries count addresses, not listeners: the two at 0x10 that differ in serial make one.
    EXPECT_EQ(registry.entryCount(), 1u);
}

TEST(DataListenerRegistry, BuildsRequestLists)
{
    Recorder r;
    const struct
    {
        const char* name;
        std::vector<DataListener> listeners;
        // In order: the size limit, the alignment as a power-of-two exponent (2 aligns to 4
        // bytes), the size mode, and merging, which 0 turns off.
        DataRequestListBuilder constraints;
        // Address, size, page and class of each request, in the order the builder must give them.
        // In the aligned case 0x1001+200 ends at 0x10C9, which is 201 bytes from 0x1000; that
        // rounds up to 256, or four requests of 64. In the last case 40 bytes round up to 64 and
        // the limit of 32 splits them in two.
        std::vector<DataReadRequest> requests;
    } cases[] = {
        {"power-of-two merging",
         {listener(r, 0x10, 2), listener(r, 0x12, 2)},
         {64, 0, Mode::PowersOfTwo, 1},
         {{0x10, 4, 0, 3}}},
        {"six is no power of two",
         {listener(r, 0x10, 2), listener(r, 0x12, 2), listener(r, 0x14, 2)},
         {64, 0, Mode::PowersOfTwo, 1},
         {{0x14, 2, 0, 3}, {0x10, 4, 0, 3}}},
        {"without size mode six bytes merge",
         {listener(r, 0x10, 2), listener(r, 0x12, 2), listener(r, 0x14, 2)},
         {64, 0, Mode::Any, 1},
         {{0x10, 6, 0, 3}}},
        {"no merging",
         {listener(r, 0x10, 2), listener(r, 0x12, 2)},
         {64, 0, Mode::PowersOfTwo, 0},
         {{0x10, 2, 0, 3}, {0x12, 2, 0, 3}}},
        {"aligned and rounded up: four 64-byte requests",
         {listener(r, 0x1001, 200)},
         {64, 2, Mode::PowersOfTwo, 0},
         {{0x1000, 64, 0, 3}, {0x1040, 64, 0, 3}, {0x1080, 64, 0, 3}, {0x10C0, 64, 0, 3}}},
        {"classes do not merge and sort first",
         {listener(r, 0x10, 2, 12), listener(r, 0x12, 2, 5)},
         {64, 0, Mode::PowersOfTwo, 1},
         {{0x12, 2, 0, 5}, {0x10, 2, 0, 12}}},
        {"the smallest class of a group",
         {listener(r, 0x10, 2, 12), listener(r, 0x10, 4, 5)},
         {64, 0, Mode::Any, 1},
         {{0x10, 4, 0, 5}}},
        {"pages stay apart",
         {listener(r, 0x10, 2, 3, 0, 0), listener(r, 0x12, 2, 3, 0, 1)},
         {64, 0, Mode::Any, 1},
         {{0x10, 2, 0, 3}, {0x12, 2, 1, 3}}},
        {"a limit of 48 in size mode 1 is 32",
         {listener(r, 0x0, 40)},
         {48, 0, Mode::PowersOfTwo, 0},
         {{0x0, 32, 0, 3}, {0x20, 32, 0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataListenerRegistry registry;
        for (const DataListener& l : c.listeners)
            registry.add(l);
        // The list starts with a stray request, so the comparison fails if the builder appends to
        // the list and does not replace it.
        std::vector<DataReadRequest> out{{1, 1, 1, 1}};
        registry.buildRequests(out, c.constraints);
        EXPECT_EQ(out, c.requests);
    }
}

TEST(DataListenerRegistry, RefusesLimitsTheAlignmentDoesNotDivideAndZero)
{
    DataListenerRegistry registry;
    Recorder r;
    registry.add(listener(r, 0x10, 2));
    // A recognisable entry that a refused call has to leave untouched.
    std::vector<DataReadRequest> out{{1, 2, 3, 4}};
    const std::vector<DataReadRequest> before = out;
    // A limit of 0 needs a refusal of its own, since 0 is a multiple of every alignment. The last
    // entry asks for multiples of 2 with a limit of 1.
    const DataRequestListBuilder refused[] = {
        {48, 5, Mode::Any, 0}, // 48 is no multiple of 32
        {0, 0, Mode::Any, 0},  // a limit of 0 would loop for ever
        {1, 1, Mode::Any, 1},
    };
    for (const auto& c : refused) {
        try {
            registry.buildRequests(out, c);
            ADD_FAILURE();
        } catch (const korr::InternalException& e) {
            EXPECT_EQ(e.message(),
                      "DataRequestListBuilder: Invalid size limit for given alignment constraint");
        }
        EXPECT_EQ(out, before);
    }
    // 48 becomes 32 with sizes that are powers of two, which 32 divides.
    registry.buildRequests(out, {48, 5, Mode::PowersOfTwo, 0});
    // The two bytes at 0x10 lie inside one aligned 32-byte block, so one request is enough.
    EXPECT_EQ(out.size(), 1u);
}

TEST(DataListenerRegistry, DispatchesSlicesOfAReceivedBlock)
{
    DataListenerRegistry registry;
    Recorder a, b, c, wide, global, quiet;
    registry.add(listener(a, 0x100, 2, 3, 11));
    registry.add(listener(b, 0x102, 4, 3, 12));
    registry.add(listener(wide, 0x104, 64)); // beyond the block: stops the walk
    registry.add(listener(c, 0x106, 1));
    registry.addGlobal(global.callback(), 0);
    registry.addGlobal(global.callback(), 0); // once
    // The second argument marks a global listener that the suppress flag silences, which the
    // second dispatch below relies on.
    registry.addGlobal(quiet.callback(), 1);

    std::vector<std::uint8_t> block(8);
    // Each byte holds its own offset, so a recorded slice shows where in the block it was taken.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::uint8_t(i);
    registry.dispatch(EcuDataRef{0x100, 8, 0}, block.data(), 1, 2);
    ASSERT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(a.calls[0].serial, 11u);
    EXPECT_EQ(a.bytes[0], (std::vector<std::uint8_t>{0, 1}));
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].address, 0x102u);
    // The listener at 0x102 starts 2 bytes into the block and gets 4 bytes, so offsets 2 to 5.
    EXPECT_EQ(b.bytes[0], (std::vector<std::uint8_t>{2, 3, 4, 5}));
    EXPECT_TRUE(wide.calls.empty());
    // 0x106+1 would fit in the block, which ends at 0x108, but it comes after the listener at
    // 0x104 that ends at 0x144 and stops the walk.
    EXPECT_TRUE(c.calls.empty());
    ASSERT_EQ(global.calls.size(), 1u);
    EXPECT_EQ(global.calls[0].size, 8u);
    EXPECT_EQ(quiet.calls.size(), 1u);

    // While suppressed, flagged listeners (and globals) are skipped.
    registry.setSuppressFlag(1);
    registry.dispatch(EcuDataRef{0x100, 8, 0}, block.data(), 1, 2);
    // The helper's listeners are skipped with their default fields, while the global listener
    // added with 0 still gets the block.
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(global.calls.size(), 2u);
    EXPECT_EQ(quiet.calls.size(), 1u);
    registry.setSuppressFlag(0);

    // A block that starts where no listener starts calls nobody.
    registry.dispatch(EcuDataRef{0x101, 4, 0}, block.data(), 1, 2);
    // The global count stays at 2, so global listeners too are called just when a listener starts
    // at the block's first address.
    EXPECT_EQ(global.calls.size(), 2u);
}

TEST(DataListenerRegistry, DispatchSurvivesCallbacksThatChangeTheRegistry)
{
    DataListenerRegistry registry;
    Recorder first, second, third;
    registry.add(listener(first, 0x10, 1));
    registry.add(listener(second, 0x11, 1));
    registry.add(listener(third, 0x12, 1));
    // The first callback removes the second listener and adds a new one.
    Recorder added;
    // Setting `then` to null destroys the stored function while it runs; the recorder therefore
    // runs a local copy, whose captures stay alive to the end of the call.
    first.then = [&] {
        registry.remove(listener(second, 0x11, 1));
        registry.add(listener(added, 0x10, 1));
        first.then = nullptr;
    };
    const std::uint8_t block[3] = {1, 2, 3};
    registry.dispatch(EcuDataRef{0x10, 3, 0}, block, 0, 0);
    EXPECT_EQ(first.calls.size(), 1u);
    // A dispatch works through the listeners it found at its start, yet has to leave out one that
    // was removed before its turn.
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(third.calls.size(), 1u);
    EXPECT_TRUE(added.calls.empty()); // not in this dispatch's list

    // A callback that clears everything and dispatches again.
    third.then = [&] {
        // Cleared before the nested dispatch, which calls this listener again and would otherwise
        // recurse without end.
        third.then = nullptr;
        registry.dispatch(EcuDataRef{0x10, 3, 0}, block, 0, 0);
        registry.clear();
    };
    registry.dispatch(EcuDataRef{0x10, 3, 0}, block, 0, 0);
    // One call from the first dispatch, one from the outer dispatch here and one from the nested
    // dispatch.
    EXPECT_EQ(first.calls.size(), 3u);
    EXPECT_EQ(registry.entryCount(), 0u);
}

namespace {

// Takes the reference by value because the transfer function needs one it may change. Reports are
// dropped when no list is given.
std::string saveRef(EcuDataRef ref, std::int32_t version, std::vector<korr::String>* reports)
{
    std::ostringstream out;
    korr::Archive archive(out, korr::ArchiveWrite);
    archive.reportSignal().connect([reports](const korr::String& text) {
        if (reports)
            reports->push_back(text);
    });
    transferDataRef(archive, ref, version);
    return out.str();
}

// Starts from a default reference, so a field the chosen layout leaves out keeps its default.
EcuDataRef loadRef(const std::string& bytes, std::int32_t version)
{
    std::istringstream in(bytes);
    korr::Archive archive(in, korr::ArchiveRead);
    EcuDataRef ref;
    transferDataRef(archive, ref, version);
    return ref;
}

} // namespace

TEST(EcuDataRefArchive, FormsByVersion)
{
    std::vector<korr::String> reports;
    const EcuDataRef wide{0x12345678, 300, 7};
    // From id 33 on with the extension.
    const std::string v33 = saveRef(wide, 33, &reports);
    // Four bytes of address, four of size and two of page; without the page it is 8.
    EXPECT_EQ(v33.size(), 10u);
    EXPECT_EQ(loadRef(v33, 33), wide);
    EXPECT_TRUE(reports.empty());
    // Ids 17 to 32: no extension, and a warning when it is not 0.
    const std::string v17 = saveRef(wide, 17, &reports);
    EXPECT_EQ(v17.size(), 8u);
    EXPECT_EQ(loadRef(v17, 17), (EcuDataRef{0x12345678, 300, 0}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Address extension can't be stored in VDF versions prior to 3.32");
    reports.clear();
    saveRef(EcuDataRef{0x10, 4, 0}, 32, &reports);
    EXPECT_TRUE(reports.empty());

    // Up to id 16: five 16-bit words.
    const std::string old = saveRef(EcuDataRef{0x1F05, 2, 0}, 16, nullptr);
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(old, std::string("\x1F\x00\x05\x00\x01\x00\x01\x00\x01\x00", 10));
    EXPECT_EQ(loadRef(old, 16), (EcuDataRef{0x1F05, 2, 0}));
    // The last two words are 9 here and not 1, which loading must ignore; the size flag of 0 gives
    // 1 byte.
    EXPECT_EQ(loadRef(std::string("\x01\x00\x02\x00\x00\x00\x09\x00\x09\x00", 10), 0),
              (EcuDataRef{0x0102, 1, 0}));
    try {
        saveRef(EcuDataRef{0x10, 4, 0}, 16, nullptr);
        ADD_FAILURE();
    } catch (const korr::ArchiveException& e) {
        EXPECT_EQ(e.message(),
                  "Cannot write old style com code for data references that are larger than 2 "
                  "bytes");
    }
}
