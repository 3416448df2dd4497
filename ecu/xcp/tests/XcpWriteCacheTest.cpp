// The GUI side of cached writes: at most three writes handed out, the next
// one when a place frees, results to the store, "Write failed" to the
// mediator, nothing posted without a worker, and writes the worker dropped
// or took with it freeing their places.
#include "ecu/xcp/XcpWriteCache.h"
#include "core/foundation/base/Exception.h"
#include "ecu/commsapi/Operation.h"

#include <gtest/gtest.h>

namespace xcp_write_cache_test {

using vellora::EcuDataRef;
using vellora::EcuError;
using vellora::Operation;
using vellora::XcpWrite;
using vellora::XcpWriteCache;
using Bytes = std::vector<std::uint8_t>;

// Plays XcpComms: with a worker, pumping moves the pulled writes to `posted`.
struct FakeOwner : vellora::XcpWriteCacheOwner
{
    void pumpWrites() override
    {
        if (!worker || !cache)
            return;
        XcpWrite w;
        while (cache->pull(w)) {
            posted.push_back(std::move(w));
            w = XcpWrite();
        }
    }
    void onWriteFailed(const Operation& record) override
    {
        failed.push_back(record.command.dataRef());
        failedCodes.push_back(record.error);
        failedKinds.push_back(record.command.code);
    }
    void writeGivenUp(const Operation&, const korr::String& text) override
    {
        reports.push_back(text.toUtf8());
    }

    bool worker = true;
    XcpWriteCache* cache = nullptr;
    std::vector<XcpWrite> posted;
    std::vector<EcuDataRef> failed;
    std::vector<EcuError> failedCodes;
    std::vector<std::uint16_t> failedKinds;
    std::vector<std::string> reports;
};

struct WriteCacheTest : ::testing::Test
{
    WriteCacheTest() { owner.cache = &cache; }

    // XcpComms' writeCacheAdd: store, then pump.
    void add(std::uint32_t address, Bytes bytes)
    {
        cache.store(EcuDataRef{address, std::uint32_t(bytes.size()), 0}, bytes);
        owner.pumpWrites();
    }
    // The worker's event 3 for the posted write at `index`.
    void finish(std::size_t index, EcuError code)
    {
        XcpWrite& w = owner.posted.at(index);
        auto completion = std::move(w.completion);
        ASSERT_TRUE(completion);
        completion(code);
    }
    std::vector<std::uint32_t> postedAddresses() const
    {
        std::vector<std::uint32_t> out;
        for (const XcpWrite& w : owner.posted)
            out.push_back(w.range.address);
        return out;
    }

    FakeOwner owner;
    XcpWriteCache cache{owner};
};

TEST_F(WriteCacheTest, ThreeInFlightTheFourthWhenTheFirstCompletes)
{
    cache.store(EcuDataRef{0x100, 2, 0}, Bytes{1, 2});
    cache.store(EcuDataRef{0x200, 1, 0}, Bytes{3});
    cache.store(EcuDataRef{0x300, 1, 0}, Bytes{4});
    cache.store(EcuDataRef{0x400, 1, 0}, Bytes{5});
    owner.pumpWrites();
    EXPECT_EQ(postedAddresses(), (std::vector<std::uint32_t>{0x100, 0x200, 0x300}));
    EXPECT_EQ(cache.inFlightCount(), 3u);
    EXPECT_EQ(owner.posted[0].data, (Bytes{1, 2}));
    EXPECT_EQ(owner.posted[0].range.size, 2u);
    EXPECT_FALSE(cache.idle());
    EXPECT_TRUE(cache.contains(EcuDataRef{0x400, 1, 0}));

    finish(0, 0);
    EXPECT_EQ(postedAddresses(), (std::vector<std::uint32_t>{0x100, 0x200, 0x300, 0x400}));
    EXPECT_EQ(cache.inFlightCount(), 3u);
    finish(1, 0);
    finish(2, 0);
    finish(3, 0);
    EXPECT_EQ(cache.inFlightCount(), 0u);
    EXPECT_TRUE(cache.idle());
    EXPECT_TRUE(owner.failed.empty());
    EXPECT_EQ(cache.nextSerial(), 4u);
}

TEST_F(WriteCacheTest, WriteFailedReachesTheStoreAndTheMediator)
{
    add(0x100, Bytes{1, 2});
    ASSERT_EQ(owner.posted.size(), 1u);
    finish(0, 18);
    // The mediator hears of it; the store sends the same bytes again.
    EXPECT_EQ(owner.failed, (std::vector<EcuDataRef>{{0x100, 2, 0}}));
    EXPECT_EQ(owner.failedCodes, (std::vector<EcuError>{18}));
    EXPECT_EQ(owner.failedKinds, (std::vector<std::uint16_t>{vellora::commscode::kWrite}));
    ASSERT_EQ(owner.posted.size(), 2u);
    EXPECT_EQ(owner.posted[1].data, (Bytes{1, 2}));

    // Another error code reaches only the store; it retries.
    finish(1, 36);
    EXPECT_EQ(owner.failed.size(), 1u);
    ASSERT_EQ(owner.posted.size(), 3u);

    // Given up after the sixth failure: the store's report, and 18 to the
    // mediator; the place is free.
    for (std::size_t i = 2; i < 6; ++i)
        finish(i, 36);
    EXPECT_EQ(owner.reports,
              (std::vector<std::string>{"Write failed to address 0x00000100, size 2"}));
    EXPECT_EQ(owner.failedCodes.back(), 18u);
    EXPECT_EQ(cache.inFlightCount(), 0u);
    EXPECT_TRUE(cache.idle());
}

TEST_F(WriteCacheTest, ASuccessReachesOnlyTheStore)
{
    std::vector<EcuDataRef> confirmed;
    cache.cache().written->connect(
        [&](EcuDataRef r, const std::uint8_t*) { confirmed.push_back(r); });
    add(0x100, Bytes{1, 2, 3});
    finish(0, 0);
    EXPECT_TRUE(owner.failed.empty());
    EXPECT_EQ(confirmed, (std::vector<EcuDataRef>{{0x100, 3, 0}}));
}

TEST_F(WriteCacheTest, BeforeConnectWritesAreStoredNotPosted)
{
    owner.worker = false;
    add(0x100, Bytes{1});
    add(0x101, Bytes{2}); // merges with the first
    EXPECT_TRUE(owner.posted.empty());
    EXPECT_TRUE(cache.contains(EcuDataRef{0x100, 1, 0}));
    EXPECT_EQ(cache.inFlightCount(), 0u);

    owner.worker = true; // connected: the next add sends everything
    add(0x200, Bytes{3});
    ASSERT_EQ(owner.posted.size(), 2u);
    EXPECT_EQ(owner.posted[0].range.address, 0x100u);
    EXPECT_EQ(owner.posted[0].data, (Bytes{1, 2}));
    EXPECT_EQ(owner.posted[1].range.address, 0x200u);
}

TEST_F(WriteCacheTest, DroppedWritesFreeTheirPlaces)
{
    for (std::uint32_t a : {0x100u, 0x200u, 0x300u, 0x400u})
        cache.store(EcuDataRef{a, 1, 0}, Bytes{1});
    owner.pumpWrites();
    ASSERT_EQ(cache.inFlightCount(), 3u);

    // The queue was cleared at PROGRAM_START: the dropped write completes
    // with 0x1000000; the store sends it again and the fourth goes too.
    finish(0, XcpWriteCache::kDropped);
    EXPECT_TRUE(owner.failed.empty());
    EXPECT_EQ(cache.inFlightCount(), 3u);
    EXPECT_EQ(postedAddresses().back(), 0x100u);

    // The worker ends: the cache completes what it handed out; a late
    // completion of one of them changes nothing.
    owner.worker = false;
    cache.workerEnded();
    EXPECT_EQ(cache.inFlightCount(), 0u);
    finish(1, 0);
    EXPECT_EQ(cache.inFlightCount(), 0u);
    EXPECT_FALSE(cache.idle()); // the bytes wait in the store

    owner.worker = true;
    owner.posted.clear();
    owner.pumpWrites();
    EXPECT_EQ(owner.posted.size(), 3u);
}

} // namespace xcp_write_cache_test
