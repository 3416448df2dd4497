// Sample caches: the choice of store at the 1 MiB boundary, filled ranges and
// their merging, reads across blocks and from the file, the loss of items
// when the store moves, the temporary folder's free space, decimation, and
// concurrent reads of a file-backed cache.
#include "analysis/logs/SampleCache.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace samplecachetest {

namespace fs = std::filesystem;
using lumo::CachedValue;
using lumo::SampleRange;
using lumo::ValueSampleCache;

// The word is compared as an exact integer, so tests use it as a tag that tells which write an
// item came from. Where only the float matters it stays 0.
CachedValue value(float v, std::uint32_t word = 0)
{
    return CachedValue{v, word};
}

// Makes TMPDIR a fresh folder for the test, so that the cache files it makes
// can be counted.
class TempFolderScope
{
public:
    TempFolderScope()
    {
        // The old value is copied into a string before setenv runs, because the pointer getenv
        // returns may not survive a change of the environment.
        if (const char* v = std::getenv("TMPDIR"))
            old_ = v, had_ = true;
        // The variable belongs to the whole process, so the scope must be built before the cache
        // that is to make its file in this folder. dir_ already exists here, since members are
        // built before the constructor's body.
        setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    // The body runs before dir_ is destroyed, so TMPDIR never names a folder that is already gone.
    ~TempFolderScope()
    {
        // An unset variable and one set to an empty text are different states. had_ keeps them
        // apart, so each is restored as it was.
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Every file below the folder.
    std::vector<fs::path> files() const
    {
        // Folders are skipped but entered, so a file in a subfolder counts too and a leftover
        // cannot hide there.
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
            if (entry.is_regular_file())
                found.push_back(entry.path());
        return found;
    }

private:
    korr::testing::TempDir dir_;
    std::string old_;
    bool had_ = false;
};

// Each test runs with the cache in memory and with it in a file.
class SampleCacheStores : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // One item past the block size takes the store over 1 MiB. In the memory case nothing is
        // resized, so those runs also rely on write making room in an empty cache.
        if (GetParam()) {
            cache.resize(SampleCacheBase::kBlockItems + 1);
            ASSERT_TRUE(cache.usesFile());
        }
    }
    using SampleCacheBase = lumo::SampleCacheBase;
    // The order of these two members matters: temp is built before the cache and destroyed after
    // it, so the cache deletes its file while the folder still exists.
    TempFolderScope temp;
    ValueSampleCache cache;
};

TEST_P(SampleCacheStores, WritesMergeIntoRanges)
{
    // A range is a first index and a count. Items 5 and 7 leave a gap, hence {5, 1} and {7, 1};
    // writing 6 closes it, and one range {5, 3} must remain, not three touching ones.
    cache.write(5, value(5));
    cache.write(7, value(7));
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{5, 1}, {7, 1}}));
    cache.write(6, value(6));
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{5, 3}}));

    CachedValue out[10];
    // A read stops at the end of the filled range: ten items are asked for from 6, but the range
    // ends at 7, so the count is 2. A start that is not filled gives 0, even with filled items
    // right behind it, as at 4.
    EXPECT_EQ(cache.read(6, out, 10), 2u);
    EXPECT_EQ(out[0].value, 6);
    EXPECT_EQ(out[1].value, 7);
    EXPECT_EQ(cache.read(4, out, 10), 0u);
    EXPECT_EQ(cache.read(8, out, 10), 0u);
    EXPECT_EQ(cache.read(5, out, 0), 0u);
    EXPECT_FALSE(cache.readOne(100).has_value());
    EXPECT_EQ(cache.filledFrom(5), 3u);
    EXPECT_EQ(cache.filledFrom(7), 1u);
    EXPECT_EQ(cache.filledFrom(8), 0u);

    // The search is strictly before the index: 5 gives -1 although item 5 is filled, and 6 gives
    // 5. The result is signed so that -1 can mean that nothing was found. An index far past the
    // end, such as 20, still finds 7.
    struct Case
    {
        std::uint32_t index;
        std::int64_t last;
    } cases[] = {{0, -1}, {5, -1}, {6, 5}, {7, 6}, {8, 7}, {20, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(cache.lastFilledBefore(c.index), c.last) << c.index;
}

TEST_P(SampleCacheStores, RunsJoinTheRangesTheyReachOrTouch)
{
    // Each item's word is its place in the run, not its index in the cache, so a later read shows
    // which write supplied it.
    std::vector<CachedValue> run(30);
    for (std::size_t i = 0; i < run.size(); ++i)
        run[i] = value(float(i), std::uint32_t(i));
    cache.write(0, run.data(), 3);
    cache.write(10, run.data(), 3);
    cache.write(20, run.data(), 3);
    // A write of zero items must not leave an empty range at 30.
    cache.write(30, run.data(), 0);
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{0, 3}, {10, 3}, {20, 3}}));
    // Touching on the left, overlapping two ranges, touching on the right.
    cache.write(3, run.data(), 2);
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{0, 5}, {10, 3}, {20, 3}}));
    // Items 11 to 20 start inside {10, 3} and end on the first item of {20, 3}. The union runs
    // from 10 to 22, which is 13 items.
    cache.write(11, run.data(), 10);
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{0, 5}, {10, 13}}));
    // Items 5 to 9 fill the gap exactly, touching a range on both sides without overlapping
    // either. All three become one range of 23 items.
    cache.write(5, run.data(), 5);
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{0, 23}}));
    EXPECT_EQ(cache.lastFilledBefore(1000), 22);

    CachedValue out[30];
    // From 11 to the last filled item, 22, there are 12 items. The first ten carry words 0 to 9 of
    // the write at 11, which also replaced item 20; the other two come from the write at 20.
    ASSERT_EQ(cache.read(11, out, 30), 12u);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(out[i].word, i) << i;
}

TEST_P(SampleCacheStores, ReadsAcrossBlockBoundaries)
{
    // Three items fall before the block boundary and three after it. In the file case the last two
    // also lie past the size given in SetUp, and must still read back.
    const std::uint32_t first = SampleCacheBase::kBlockItems - 3;
    std::vector<CachedValue> run(6);
    for (std::uint32_t i = 0; i < 6; ++i)
        run[i] = value(float(first + i), first + i);
    cache.write(first, run.data(), 6);
    std::vector<CachedValue> out(6);
    ASSERT_EQ(cache.read(first, out.data(), 6), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(out[i].word, first + i);
    EXPECT_EQ(cache.readOne(first + 5)->word, first + 5);
}

// Items written one at a time, in order and out of it, rewritten and read
// back at every point of the way (in the file store the latest run of
// consecutive writes waits in memory).
TEST_P(SampleCacheStores, SingleWritesInAndOutOfOrderReadBackAsWritten)
{
    // The model has the same length as the file store after SetUp, so each index used below is
    // valid in both.
    const std::uint32_t count = SampleCacheBase::kBlockItems + 1;
    std::vector<std::optional<std::uint32_t>> expected(count);
    // Writes go through this helper so that the cache and the model cannot drift apart.
    const auto put = [&](std::uint32_t at, std::uint32_t word) {
        cache.write(at, value(float(word), word));
        expected[at] = word;
    };
    // Presence is compared first, and the ASSERT leaves the lambda on a mismatch, so the model's
    // optional is not dereferenced while empty.
    const auto check = [&](std::uint32_t at) {
        const auto got = cache.readOne(at);
        ASSERT_EQ(got.has_value(), expected[at].has_value()) << at;
        if (got)
            EXPECT_EQ(got->word, *expected[at]) << at;
    };
    // A run longer than the file store keeps in memory, read as it grows.
    for (std::uint32_t i = 0; i < 20000; ++i) {
        // Words start at 1, so an item that reads back as zeroes cannot pass for a written one.
        put(i, i + 1);
        if (i % 997 == 0)
            check(i / 2), check(i);
    }
    put(50000, 7); // elsewhere
    put(19999, 8); // back inside what was written
    put(20000, 9); // continues neither run
    put(20001, 10);
    // Item 12345 comes from the long first run, and 20002 was never written, so it must read as
    // empty although its neighbour is filled.
    check(19999), check(20000), check(20001), check(50000), check(12345), check(20002);
    // One read over items from the file and from the latest run.
    std::vector<CachedValue> out(3);
    // Item 19999 must show its second value, 8, not the 20000 it got in the loop.
    ASSERT_EQ(cache.read(19999, out.data(), 3), 3u);
    EXPECT_EQ(out[0].word, 8u);
    EXPECT_EQ(out[1].word, 9u);
    EXPECT_EQ(out[2].word, 10u);

    ValueSampleCache other;
    // The swap has to carry the run still waiting in memory as well as the file and the ranges:
    // 20001 belongs to the last writes made. The other cache was empty, so afterwards this one
    // must have nothing filled.
    other.swap(cache);
    EXPECT_EQ(other.readOne(20001)->word, 10u);
    EXPECT_EQ(other.readOne(50000)->word, 7u);
    EXPECT_FALSE(cache.readOne(20001).has_value());
}

INSTANTIATE_TEST_SUITE_P(Store, SampleCacheStores, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(SampleCache, TheStoreFollowsTheSizeInBytes)
{
    TempFolderScope temp;
    // The limit is on bytes, not items. A record takes 24 bytes, so 43,691 of them need 1,048,584
    // and go to a file; a value takes 8, so 131,072 need exactly 1,048,576 and stay in memory.
    struct Case
    {
        std::uint64_t count;
        bool valueInFile, recordInFile;
    } cases[] = {
        {0, false, false},    {43690, false, false}, // 1,048,560 bytes of records
        {43691, false, true}, {131072, false, true}, // exactly 1 MiB of values
        {131073, true, true},
    };
    for (const Case& c : cases) {
        ValueSampleCache values;
        lumo::RecordSampleCache records;
        values.resize(c.count);
        records.resize(c.count);
        EXPECT_EQ(values.usesFile(), c.valueInFile) << c.count;
        EXPECT_EQ(records.usesFile(), c.recordInFile) << c.count;
        EXPECT_EQ(values.size(), c.count);
        // Memory is taken in whole blocks of 131,072 items: a count of 43,690 rounds up to one
        // block, and 0 needs none.
        if (!c.valueInFile)
            EXPECT_EQ(values.memoryCapacity(), (c.count + 131071) / 131072 * 131072);
    }

    ValueSampleCache cache;
    cache.resize(131073);
    const fs::path file = cache.filePath().toStdString();
    // The file has its full length right after resize, before the first write.
    EXPECT_EQ(fs::file_size(file), 131073u * 8);
    EXPECT_EQ(cache.memoryCapacity(), 0u);
    cache.write(131072, value(1.5f, 7));
    EXPECT_EQ(cache.readOne(131072)->word, 7u);
    EXPECT_EQ(cache.ranges(), (std::vector<SampleRange>{{131072, 1}}));
}

TEST(SampleCache, MovingTheStoreDropsTheRangesOfTheItemsItLost)
{
    TempFolderScope temp;
    const std::uint64_t small = 1000, large = 200000;
    // At 8 bytes an item, 100,000 items are 800,000 bytes and stay in memory, while 200,000 are
    // 1,600,000 and need a file. In the last case one more item is enough to replace the file, and
    // its contents are not carried over.
    struct Case
    {
        const char* name;
        std::uint64_t from, to;
        bool kept;
    } cases[] = {
        {"memory grows", small, 100000, true},
        {"memory to file", small, large, false},
        {"file to memory", large, small, false},
        {"file to a new file", large, large + 1, false},
    };
    for (const Case& c : cases) {
        ValueSampleCache cache;
        cache.resize(c.from);
        cache.write(10, value(42, 1));
        // The path is taken before the resize and is empty when the cache starts in memory, which
        // skips the check for a deleted file.
        const korr::String oldFile = cache.filePath();
        cache.resize(c.to);
        // The three queries must agree. A range that outlived its store would make items of the
        // new store read as filled although nobody wrote them.
        EXPECT_EQ(cache.readOne(10).has_value(), c.kept) << c.name;
        EXPECT_EQ(cache.filledFrom(10), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(cache.lastFilledBefore(20), c.kept ? 10 : -1) << c.name;
        if (!oldFile.empty())
            EXPECT_FALSE(fs::exists(oldFile.toStdString())) << c.name;
        // Still usable for the items written again.
        cache.write(10, value(43, 2));
        EXPECT_EQ(cache.readOne(10)->word, 2u) << c.name;
    }
}

TEST(SampleCache, AFolderWithoutRoomRefusesTheFileAndLeavesTheCacheUsable)
{
    TempFolderScope temp;
    // 2^60 bytes: more than any folder has free.
    const std::uint64_t huge = (std::uint64_t(1) << 60) / 8;
    // 2^60 bytes divided by 2^20 are 1,099,511,627,776 MB, which ten significant digits print as
    // 1.099511628e+12. The free space varies by machine, so the text stops before it.
    const std::string requested = ", Requested: 1.099511628e+12MB, Free: (";

    ValueSampleCache inMemory;
    inMemory.write(3, value(3));
    try {
        inMemory.resize(huge);
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        const std::string message = e.message().toStdString();
        // rfind with position 0 matches at the start of the text alone, so this checks the prefix.
        EXPECT_EQ(message.rfind("Insufficient space in temp folder: ", 0), 0u) << message;
        EXPECT_NE(message.find(requested), std::string::npos) << message;
        EXPECT_EQ(message.back(), ')') << message;
    }
    // The memory store went with its items: nothing reads as filled.
    EXPECT_FALSE(inMemory.usesFile());
    EXPECT_EQ(inMemory.memoryCapacity(), 0u);
    EXPECT_TRUE(inMemory.ranges().empty());
    // After the failed resize a plain write must take memory again from nothing.
    inMemory.write(3, value(4, 9));
    EXPECT_EQ(inMemory.readOne(3)->word, 9u);

    ValueSampleCache inFile;
    inFile.resize(200000);
    inFile.write(150000, value(1, 5));
    const korr::String file = inFile.filePath();
    EXPECT_THROW(inFile.resize(huge), korr::Exception);
    // The earlier file and what it holds stay.
    EXPECT_EQ(inFile.filePath(), file);
    EXPECT_EQ(inFile.readOne(150000)->word, 5u);
    // No name the temporary-file service made is left behind.
    EXPECT_EQ(temp.files().size(), 1u);
}

TEST(SampleCache, ClearAndDestructionDeleteTheFile)
{
    TempFolderScope temp;
    fs::path file;
    {
        ValueSampleCache cache;
        cache.resize(200000);
        cache.write(1, value(1));
        file = cache.filePath().toStdString();
        ASSERT_TRUE(fs::exists(file));
        // clear drops the file, the ranges and the size together, yet the same object can be
        // resized again.
        cache.clear();
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(cache.usesFile());
        EXPECT_TRUE(cache.ranges().empty());
        EXPECT_EQ(cache.size(), 0u);
        cache.resize(200000);
        // The path is read again because the second resize makes a file of its own. This one is
        // left for the destructor to delete at the end of the block.
        file = cache.filePath().toStdString();
        ASSERT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(temp.files().empty());
}

TEST(SampleCache, TypedAndRecordItemsRoundTrip)
{
    TempFolderScope temp;
    lumo::TypedSampleCache typed;
    typed.resize(200000); // 1.8 MB: a file
    ASSERT_TRUE(typed.usesFile());
    // The number is negative and needs more than 32 bits, so a lost sign or a cut to 32 bits would
    // show.
    const korr::TypedNumber number = korr::TypedNumber::fromInt64(-123456789012345);
    typed.write(199999, lumo::PackedTypedNumber::of(number));
    EXPECT_EQ(typed.readOne(199999)->number(), number);
    // A packed number takes 9 bytes in the file, with no padding between items.
    EXPECT_EQ(fs::file_size(typed.filePath().toStdString()), 200000u * 9);

    lumo::RecordSampleCache records;
    lumo::MathSampleRecord record;
    record.value = lumo::PackedTypedNumber::of(korr::TypedNumber::fromDouble(2.5));
    record.time = 987654321;
    records.write(3, record);
    const auto back = records.readOne(3);
    EXPECT_EQ(back->value.number(), korr::TypedNumber::fromDouble(2.5));
    EXPECT_EQ(back->time, 987654321);
}

TEST(SampleCache, ChannelValueCachesSwapRangesStoresAndSizes)
{
    TempFolderScope temp;
    // One cache is in memory and the other in a file, so the swap must exchange the kind of store
    // as well as the contents.
    lumo::ChannelValueCache a, b;
    a.resize(10);
    a.write(0, value(1, 1));
    a.write(1, value(2, 2));
    b.resize(200000);
    b.write(5, value(3, 3));
    a.swap(b);
    EXPECT_TRUE(a.cache().usesFile());
    EXPECT_FALSE(b.cache().usesFile());
    EXPECT_EQ(a.size(), 200000u);
    EXPECT_EQ(b.size(), 10u);
    // The count covers the filled run that starts at item 0: item 5 alone gives 0, while items 0
    // and 1 give 2.
    EXPECT_EQ(a.filledCount(), 0u);
    EXPECT_EQ(a.readOne(5)->word, 3u);
    EXPECT_EQ(b.filledCount(), 2u);
    EXPECT_EQ(b.readOne(1)->word, 2u);
}

TEST(SampleCache, DecimationKeepsOneSampleIn2PowerShift)
{
    // With a shift of 2 one sample in four is kept, so 40 samples need 10 places.
    lumo::DecimatedSampleCache<double> cache(2);
    cache.resize(40);
    EXPECT_EQ(cache.cache().size(), 10u);
    // Of samples 0 to 13, the multiples of four 0, 4, 8 and 12 are stored at places 0 to 3; the
    // other writes are ignored.
    for (std::uint32_t i = 0; i < 14; ++i)
        cache.write(i, double(i));
    EXPECT_EQ(cache.cache().ranges(), (std::vector<SampleRange>{{0, 4}}));
    EXPECT_EQ(cache.readOne(8), 8.0);
    // Sample 9 shares a place with 8 but must not return its value. Sample 16 would be kept, but
    // was never written.
    EXPECT_FALSE(cache.readOne(9).has_value());
    EXPECT_FALSE(cache.readOne(16).has_value());

    // Both sides are sample numbers, not places: before 5 comes 4, and before 4 comes 0, since the
    // search is strict.
    struct Case
    {
        std::uint32_t sample;
        std::int64_t last;
    } cases[] = {{0, -1}, {1, 0}, {4, 0}, {5, 4}, {8, 4}, {9, 8}, {12, 8}, {13, 12}, {40, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(cache.lastFilledBefore(c.sample), c.last) << c.sample;
}

TEST(SampleCache, ThreadsReadAFileBackedCacheAtOnce)
{
    TempFolderScope temp;
    ValueSampleCache cache;
    const std::uint32_t count = 200000;
    cache.resize(count);
    std::vector<CachedValue> all(count);
    for (std::uint32_t i = 0; i < count; ++i)
        all[i] = value(float(i), i);
    // The data is written before the threads start, and nothing writes while they read.
    cache.write(0, all.data(), count);

    // The readers add to a shared atomic count, which is checked once they have been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            CachedValue out[64];
            // The threads start 997 items apart and move in equal steps, so they read different
            // windows of the file. The bound keeps each window inside the filled items, so a short
            // read is an error.
            for (std::uint32_t at = std::uint32_t(t) * 997; at + 64 < count; at += 4099) {
                if (cache.read(at, out, 64) != 64)
                    ++wrong;
                for (std::uint32_t i = 0; i < 64; ++i)
                    if (out[i].word != at + i)
                        ++wrong;
            }
        });
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace samplecachetest
