// The structured-storage reader: any bytes give a store or an error code. A
// store that was read is walked through the value and text calls, saved again,
// and must read back to the same tree. Each input is also tried with its
// section sizes and checksums made consistent, so mutations reach the tree
// reader instead of stopping at a checksum.
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Store.h"
#include "platform/zephrin5/Zephrin5.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kKey[] = "fuzz"; // the access key of the protected seeds

// The budget is shared by the whole recursion through the reference: a visited item takes one from
// it, and at zero the remaining calls return at once, so a store with very many items cannot hold
// up the run. What the calls return is not judged here.
void walk(ZP5_Item* item, unsigned& budget)
{
    if (budget == 0)
        return;
    --budget;
    std::uint32_t index = 0;
    ZP5_getTid(item, &index);
    // Lists and texts are read by two calls: a null buffer of length 0 asks for the length, then
    // the second call fills a vector of just that size.
    std::vector<std::uint16_t> vids(ZP5_getValueList(item, nullptr, 0));
    ZP5_getValueList(item, vids.data(), static_cast<std::uint32_t>(vids.size()));
    for (std::uint16_t vid : vids) {
        std::vector<char16_t> wide(ZP5_getUtf16(item, vid, nullptr, 0));
        ZP5_getUtf16(item, vid, wide.data(), wide.size());
        std::vector<char> narrow(ZP5_getUtf8(item, vid, nullptr, 0));
        ZP5_getUtf8(item, vid, narrow.data(), narrow.size());
        std::uint32_t number = 0;
        ZP5_getValue(item, vid, &number, sizeof number);
        // The text just read becomes a search key under the parent, so an item without a parent
        // and a value that gave no text are left out.
        if (!narrow.empty() && ZP5_getParent(item))
            ZP5_findShallowUtf8(ZP5_getParent(item), ZP5_getTid(item, nullptr), vid, narrow.data());
    }
    for (std::uint16_t reference = 0; reference < 4; ++reference)
        ZP5_getReference(item, reference);
    std::vector<std::uint16_t> tids(ZP5_getTypeList(item, nullptr, 0));
    ZP5_getTypeList(item, tids.data(), static_cast<std::uint32_t>(tids.size()));
    for (std::uint16_t tid : tids)
        for (std::uint32_t i = 0; i < ZP5_getItemCount(item, tid); ++i)
            walk(ZP5_getItem(item, tid, i), budget);
}

// Compares from the top down and in order: values, number of types, then type and item count at
// each position, then the children in pairs. The counts are checked first, so b is not asked for a
// child it lacks. Unlike walk, this has no budget and covers the whole tree.
bool same(ZP5_Item* a, ZP5_Item* b)
{
    if (!ZP5_areValuesEqual(a, b) ||
        ZP5_getTypeList(a, nullptr, 0) != ZP5_getTypeList(b, nullptr, 0))
        return false;
    for (std::uint32_t t = 0; t < ZP5_getTypeList(a, nullptr, 0); ++t) {
        std::uint16_t tid = ZP5_getTypeListItem(a, t);
        std::uint32_t count = ZP5_getItemCount(a, tid);
        if (ZP5_getTypeListItem(b, t) != tid || ZP5_getItemCount(b, tid) != count)
            return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!same(ZP5_getItem(a, tid, i), ZP5_getItem(b, tid, i)))
                return false;
    }
    return true;
}

int openImage(ZP5_Session* session, const std::uint8_t* data, std::size_t size)
{
    // The length leaves out the terminating zero: 4 for "fuzz".
    ZP5_Option key{ZP5_OPTION_ACCESS_KEY, sizeof kKey - 1, kKey};
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_MEMORY;
    io.buffer = const_cast<std::uint8_t*>(data);
    io.size = size;
    io.optionCount = 1;
    io.options = &key;
    return ZP5_open(session, &io);
}

// A failed open is an accepted answer and ends the test quietly. After a successful one, a failed
// save, a failed reopening or a differing tree aborts.
void roundTrip(const std::uint8_t* data, std::size_t size)
{
    ZP5_Session* session = ZP5_newSession();
    ZP5_addRefCount(session);
    if (openImage(session, data, size) == ZP5_OK) {
        unsigned budget = 10000;
        walk(ZP5_getRoot(session), budget);
        // Declared before the second session and destroyed after its release, so the memory that
        // session was opened on stays valid throughout.
        std::vector<std::uint8_t> image(ZP5_saveSize(session));
        ZP5_IoOptions io{};
        io.flags = ZP5_IO_MEMORY;
        io.buffer = image.data();
        io.size = image.size();
        if (ZP5_save(session, &io) != ZP5_OK)
            std::abort();
        ZP5_Session* again = ZP5_newSession();
        ZP5_addRefCount(again);
        if (openImage(again, image.data(), image.size()) != ZP5_OK ||
            !same(ZP5_getRoot(session), ZP5_getRoot(again)))
            std::abort();
        ZP5_remRefCount(again);
    }
    ZP5_remRefCount(session);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    roundTrip(data, size);
    // An empty result means that there is no adjusted form to try.
    std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        roundTrip(fixed.data(), fixed.size());
    return 0;
}
