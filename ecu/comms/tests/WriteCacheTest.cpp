// The write cache: merging and splitting of pending writes, chunks around
// bytes in flight, batches, retries and the pages of ranges.
#include "ecu/comms/WriteCache.h"
#include "ecu/comms/tests/RequestTestFixture.h"
#include "ecu/commsapi/Operation.h"

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace {

class WriteCacheTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        writeLength(8);
        std::unique_ptr<Comms> comms = factory->createComms(CommsOwner{&client, nullptr});
        engine.reset(dynamic_cast<KorrComms*>(comms.release()));
        engine->onEcuDefinitionLoaded(vdf);
        cache = &engine->writeCache();
    }

    void writeLength(std::uint32_t length)
    {
        ProtocolSpec protocol = vdf->defaultProtocol();
        protocol.writeLength = length;
        vdf->setDefaultProtocol(protocol);
    }

    void add(std::uint32_t address, Bytes bytes, std::uint16_t page = 0)
    {
        cache->add(EcuDataRef{address, std::uint32_t(bytes.size()), page}, bytes);
    }

    // The next write, or none.
    std::optional<Operation> next()
    {
        Operation op;
        op.init(cache, nullptr);
        if (!cache->fillOp(op))
            return std::nullopt;
        return op;
    }

    void answer(Operation& op, EcuError error = 0)
    {
        op.error = error;
        bool again = false;
        cache->onOpDone(op, again);
        if (again)
            ++op.retryCount;
    }

    WriteCache* cache = nullptr;
};

EcuDataRef ref(std::uint32_t address, std::uint32_t size, std::uint16_t page = 0)
{
    return EcuDataRef{address, size, page};
}

} // namespace

TEST_F(WriteCacheTest, PendingWritesMergeWhenTheyTouch)
{
    struct Case
    {
        std::vector<std::pair<std::uint32_t, Bytes>> writes;
        std::vector<EcuDataRef> ranges;
        Bytes first;
    } cases[] = {
        {{{0x10, {1, 2, 3, 4}}, {0x12, {5, 6, 7, 8}}}, {ref(0x10, 6)}, {1, 2, 5, 6, 7, 8}},
        {{{0x10, {1, 2, 3, 4}}, {0x14, {5, 6, 7, 8}}}, {ref(0x10, 8)}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {{{0x10, {1, 2, 3, 4}}, {0x15, {5, 6, 7}}}, {ref(0x10, 4), ref(0x15, 3)}, {1, 2, 3, 4}},
        {{{0x12, {5, 6}}, {0x10, {1, 2, 3, 4}}}, {ref(0x10, 4)}, {1, 2, 3, 4}},
        {{{0x10, {1}}, {0x14, {2}}, {0x11, {9, 9, 9}}}, {ref(0x10, 5)}, {1, 9, 9, 9, 2}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const auto& w : c.writes)
            add(w.first, w.second);
        EXPECT_EQ(cache->pendingRanges(), c.ranges);
        EXPECT_EQ(cache->pendingBytes(0), c.first);
        EXPECT_EQ(cache->total(), [&] {
            std::uint32_t n = 0;
            for (const auto& r : c.ranges)
                n += r.size;
            return n;
        }());
    }
}

TEST_F(WriteCacheTest, ChunksArePowersOfTwoUpToTheWriteLength)
{
    add(0x100, Bytes(12, 0xAA));
    auto a = next();
    auto b = next();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->command.dataRef(), ref(0x100, 8));
    EXPECT_EQ(b->command.dataRef(), ref(0x108, 4));
    EXPECT_EQ(a->command.code, commscode::kWrite);
    EXPECT_TRUE(a->needsConfirmedLink);
    EXPECT_FALSE(next());
    EXPECT_EQ(cache->inFlightRanges(), (std::vector<EcuDataRef>{ref(0x100, 8), ref(0x108, 4)}));
}

TEST_F(WriteCacheTest, BytesOverlappingAWriteInFlightWait)
{
    add(0x10, Bytes(8, 1));
    auto first = next();
    ASSERT_TRUE(first);
    add(0x0C, Bytes(16, 2)); // 0x0C-0x1B over the 8 bytes in flight
    auto before = next();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->command.dataRef(), ref(0x0C, 4));
    auto after = next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->command.dataRef(), ref(0x18, 4));
    EXPECT_FALSE(next()); // the middle waits for the write in flight
    answer(*first);
    auto middle = next();
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->command.dataRef(), ref(0x10, 8));
    EXPECT_EQ(middle->command.data.toVector(), Bytes(8, 2));
}

TEST_F(WriteCacheTest, ChunkFromTheMiddleSplitsTheRange)
{
    add(0x20, Bytes(4, 1));
    auto inFlight = next();
    ASSERT_TRUE(inFlight);
    add(0x1E, Bytes(8, 2)); // 0x1E-0x25 around 0x20-0x23
    EXPECT_EQ(next()->command.dataRef(), ref(0x1E, 2));
    EXPECT_EQ(next()->command.dataRef(), ref(0x24, 2));
    EXPECT_EQ(cache->pendingRanges(), (std::vector<EcuDataRef>{ref(0x20, 4)}));
}

TEST_F(WriteCacheTest, WithoutHoldEachWriteWaitsForTheOneBefore)
{
    engine->setWriteOptimization(false);
    add(0x10, {1});
    add(0x40, {2});
    auto a = next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command.address, 0x10u);
    EXPECT_FALSE(next());
    EXPECT_FALSE(cache->isIdle());
    answer(*a);
    auto b = next();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->command.address, 0x40u);
    answer(*b);
    EXPECT_TRUE(cache->isIdle());
}

TEST_F(WriteCacheTest, FlushOpensOneGenerationOnlyWhenSomethingIsOutstanding)
{
    cache->flush();
    EXPECT_EQ(cache->generationCount(), 0u);
    add(0x10, {1});
    cache->flush();
    cache->flush();
    EXPECT_EQ(cache->generationCount(), 1u);
}

TEST_F(WriteCacheTest, ContainsTheRangeAndTheByteAfterIt)
{
    add(0x10, {1, 2});
    EXPECT_TRUE(cache->contains(ref(0x12, 1)));
    EXPECT_TRUE(cache->contains(ref(0x0E, 2)));
    EXPECT_FALSE(cache->contains(ref(0x13, 1)));
    EXPECT_FALSE(cache->contains(ref(0x10, 1, 1)));
}

TEST_F(WriteCacheTest, TheSixthFailureDropsTheWriteOnceAndSignalsIt)
{
    std::vector<EcuDataRef> dropped;
    cache->writeDropped.connect([&](EcuDataRef r) { dropped.push_back(r); });
    add(0x1234, {7, 8});
    auto op = next();
    ASSERT_TRUE(op);
    for (int i = 0; i < 6; ++i)
        answer(*op, ecuerror::kRx | ecuerror::kTimeout);
    EXPECT_EQ(op->error, WriteCache::kDroppedError);
    int messages = 0;
    for (const auto& m : client.messages)
        messages += m.text == "Write failed to address 0x00001234, size 2";
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(dropped, (std::vector<EcuDataRef>{ref(0x1234, 2)}));
    EXPECT_TRUE(cache->isIdle());
}

TEST_F(WriteCacheTest, PagesStayWithTheirBytes)
{
    std::vector<EcuDataRef> written;
    cache->written->connect([&](EcuDataRef r, const std::uint8_t*) { written.push_back(r); });
    add(0x10, {1, 2}, 3);
    add(0x10, {9, 9}, 0);
    EXPECT_EQ(cache->pendingRanges(), (std::vector<EcuDataRef>{ref(0x10, 2), ref(0x10, 2, 3)}));
    auto zero = next();
    auto three = next();
    ASSERT_TRUE(zero && three);
    EXPECT_EQ(zero->command.page, 0u);
    EXPECT_EQ(three->command.page, 3u);
    EXPECT_EQ(three->command.data.toVector(), (Bytes{1, 2}));
    answer(*three);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].page, 3u);
    EXPECT_EQ(cache->inFlightRanges(), (std::vector<EcuDataRef>{ref(0x10, 2)}));
}

TEST_F(WriteCacheTest, EngineSendsCachedWritesToTheEcu)
{
    engine.reset();
    start();
    engine->writeCacheAdd(ref(0x300, 3), {1, 2, 3});
    engine->writeCacheAdd(ref(0x302, 2), {9, 8});
    ASSERT_TRUE(pumpUntil([&] { return engine->writeCacheIdle(); }));
    withEcu([](FakeEcu& ecu) {
        EXPECT_EQ(Bytes(ecu.memory.begin() + 0x300, ecu.memory.begin() + 0x304),
                  (Bytes{1, 2, 9, 8}));
        return 0;
    });
}
