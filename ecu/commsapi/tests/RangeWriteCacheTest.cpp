// The range write cache as an engine that cannot resend an operation uses
// it (nextWrite / completeWrite): a failed write stays in flight and goes
// again first, with the same bytes, five times; the sixth failure gives it
// up with the report; newer bytes for the same place wait behind it.
#include "ecu/commsapi/RangeWriteCache.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/Operation.h"

#include <gtest/gtest.h>

namespace range_write_cache_test {

using vellora::EcuDataRef;
using vellora::EcuError;
using vellora::Operation;
using vellora::comms::RangeWriteCache;
using Bytes = std::vector<std::uint8_t>;

struct Status : vellora::comms::WriteCacheStatus
{
    void clampWrite(vellora::CommsCommand& command) override
    {
        if (limit)
            command.size = std::min(command.size, limit);
    }
    void writeGivenUp(const Operation& record, const korr::String& text) override
    {
        reports.push_back(text.toUtf8());
        codes.push_back(record.error);
    }
    std::uint32_t limit = 0;
    std::vector<std::string> reports;
    std::vector<EcuError> codes;
};

struct RangeCacheTest : ::testing::Test
{
    RangeCacheTest() { cache.setHold(true); }

    std::optional<Operation> next()
    {
        Operation op;
        op.init(nullptr, nullptr);
        if (!cache.nextWrite(op, status))
            return std::nullopt;
        return op;
    }
    // The record the XCP engine builds: range and status, no bytes.
    Operation result(const Operation& sent, EcuError code)
    {
        Operation r;
        r.init(nullptr, nullptr);
        r.command.set(sent.command.dataRef(), vellora::commscode::kWrite, 1, true);
        r.error = code;
        cache.completeWrite(r, status);
        return r;
    }
    static Bytes bytesOf(const Operation& op)
    {
        return Bytes(op.command.data.begin(), op.command.data.end());
    }

    RangeWriteCache cache;
    Status status;
};

TEST_F(RangeCacheTest, HandsOutWritesOfKindThreeCutToTheLimit)
{
    status.limit = 4;
    cache.add(EcuDataRef{0x100, 6, 2}, Bytes{1, 2, 3, 4, 5, 6});
    auto a = next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command.code, vellora::commscode::kWrite);
    EXPECT_EQ(a->command.dataRef(), (EcuDataRef{0x100, 4, 2}));
    EXPECT_EQ(bytesOf(*a), (Bytes{1, 2, 3, 4}));
    auto b = next();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->command.dataRef(), (EcuDataRef{0x104, 2, 2}));
    EXPECT_FALSE(next());
    EXPECT_FALSE(cache.hasPending());

    std::vector<std::pair<EcuDataRef, Bytes>> confirmed;
    cache.written->connect([&](EcuDataRef r, const std::uint8_t* p) {
        confirmed.emplace_back(r, Bytes(p, p + r.size));
    });
    result(*a, 0);
    result(*b, 0);
    EXPECT_TRUE(cache.isIdle());
    ASSERT_EQ(confirmed.size(), 2u);
    EXPECT_EQ(confirmed[1].first, (EcuDataRef{0x104, 2, 2}));
    EXPECT_EQ(confirmed[1].second, (Bytes{5, 6}));
}

TEST_F(RangeCacheTest, AFailedWriteGoesAgainFiveTimesThenIsGivenUp)
{
    std::vector<EcuDataRef> dropped;
    cache.writeDropped.connect([&](EcuDataRef r) { dropped.push_back(r); });
    cache.add(EcuDataRef{0x2000, 2, 0}, Bytes{7, 8});
    auto op = next();
    ASSERT_TRUE(op);
    // Newer bytes for the same place wait behind the write in flight.
    cache.add(EcuDataRef{0x2001, 1, 0}, Bytes{9});
    for (std::uint32_t retry = 1; retry <= RangeWriteCache::kMaxRetries + 1; ++retry) {
        SCOPED_TRACE(retry);
        const Operation r = result(*op, 18);
        EXPECT_EQ(r.error, 18u); // the store kept it: the code stays
        EXPECT_TRUE(cache.hasPending());
        op = next();
        ASSERT_TRUE(op);
        EXPECT_EQ(op->command.dataRef(), (EcuDataRef{0x2000, 2, 0}));
        EXPECT_EQ(bytesOf(*op), (Bytes{7, 8})); // the same bytes, not the newer
        EXPECT_EQ(op->retryCount, retry);
        EXPECT_FALSE(next()); // 0x2001 waits
    }
    const Operation r = result(*op, 18);
    EXPECT_EQ(r.error, RangeWriteCache::kDroppedError);
    EXPECT_EQ(r.error & 0xFF, 18u);
    EXPECT_EQ(status.reports,
              (std::vector<std::string>{"Write failed to address 0x00002000, size 2"}));
    EXPECT_EQ(dropped, (std::vector<EcuDataRef>{{0x2000, 2, 0}}));

    // The newer byte goes now.
    op = next();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->command.dataRef(), (EcuDataRef{0x2001, 1, 0}));
    EXPECT_EQ(op->retryCount, 0u);
}

TEST_F(RangeCacheTest, AResultForNoWriteInFlightChangesNothing)
{
    cache.add(EcuDataRef{0x10, 1, 0}, Bytes{1});
    auto op = next();
    ASSERT_TRUE(op);
    Operation stranger = *op;
    stranger.command.address = 0x500;
    result(stranger, 18);
    EXPECT_FALSE(cache.hasPending());
    EXPECT_EQ(cache.inFlightRanges(), (std::vector<EcuDataRef>{{0x10, 1, 0}}));
    result(*op, 0);
    EXPECT_TRUE(cache.isIdle());
}

} // namespace range_write_cache_test
