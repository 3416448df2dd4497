// The seed-and-key unlock: seeds and keys in parts, the handler choice and
// its failures, refused commands, and a vendor library loaded from the
// seed-and-key folder.
#include "ecu/xcp/XcpRequestUnlock.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "ecu/xcp/tests/XcpRequestHarness.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

namespace xcp_unlock_tests {

using namespace xcp_request_harness;
using vellora::XcpRequestUnlock;

// A handler whose answers the test sets.
class FakeHandler : public vellora::XcpSeedAndKey
{
public:
    bool isLoaded() const override { return true; }
    std::int32_t computeKeyFromSeed(std::uint8_t resource, std::uint8_t seedLength,
                                    const std::uint8_t* seed, std::uint8_t* keyLength,
                                    std::uint8_t* key) override
    {
        if (throws)
            throw korr::Exception(L"handler broke");
        seen = Bytes(seed, seed + seedLength);
        seenResource = resource;
        seenCapacity = *keyLength;
        if (status != 0)
            return status;
        for (std::size_t i = 0; i < keyBytes.size(); ++i)
            key[i] = keyBytes[i];
        *keyLength = static_cast<std::uint8_t>(keyBytes.size());
        return 0;
    }
    std::int32_t getAvailablePrivileges(std::uint8_t* privileges) override
    {
        *privileges = mask;
        return 0;
    }

    std::uint8_t mask = 0x01;
    std::int32_t status = 0;
    bool throws = false;
    Bytes keyBytes;
    Bytes seen;
    std::uint8_t seenResource = 0;
    std::uint8_t seenCapacity = 0;
};

Bytes counting(std::size_t n, std::uint8_t first)
{
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A slave that hands out `seed` in parts of at most MAX_CTO - 2 bytes and
// accepts every UNLOCK.
std::function<Answer(const Bytes&)> seedSlave(Bytes seed, std::size_t maxCto)
{
    auto sent = std::make_shared<std::size_t>(0);
    return [seed, maxCto, sent](const Bytes& command) -> Answer {
        if (command[0] == 0xF8) {
            if (command[1] == 0)
                *sent = 0;
            const std::size_t remaining = seed.size() - *sent;
            const std::size_t n = std::min(remaining, maxCto - 2);
            Bytes r{0xFF, std::uint8_t(remaining)};
            r.insert(r.end(), seed.begin() + std::ptrdiff_t(*sent),
                     seed.begin() + std::ptrdiff_t(*sent + n));
            *sent += n;
            return reply(r);
        }
        if (command[0] == 0xF7)
            return reply({0xFF, 0x00});
        return error(0x20);
    };
}

struct UnlockHarness : Harness
{
    explicit UnlockHarness(std::uint8_t maxCto = 8) : Harness(maxCto)
    {
        auto settings = std::make_unique<vellora::XcpSettings>();
        settings->seedAndKeyProvider = [this] {
            std::vector<std::unique_ptr<vellora::XcpSeedAndKey>> list;
            for (FakeHandler* h : handlers) {
                // The core owns what the provider gives: hand out forwarding
                // copies of the test's handlers.
                struct Forward : vellora::XcpSeedAndKey
                {
                    FakeHandler* to;
                    explicit Forward(FakeHandler* h) : to(h) {}
                    bool isLoaded() const override { return true; }
                    std::int32_t computeKeyFromSeed(std::uint8_t r, std::uint8_t n,
                                                    const std::uint8_t* s, std::uint8_t* kl,
                                                    std::uint8_t* k) override
                    {
                        return to->computeKeyFromSeed(r, n, s, kl, k);
                    }
                    std::int32_t getAvailablePrivileges(std::uint8_t* p) override
                    {
                        return to->getAvailablePrivileges(p);
                    }
                };
                list.push_back(std::make_unique<Forward>(h));
            }
            return list;
        };
        core->setSettings(std::move(settings));
        core->setUnlockFactory(&XcpRequestUnlock::create);
    }

    XcpRequestUnlock* unlock(std::uint8_t resource)
    {
        auto request = std::make_unique<XcpRequestUnlock>(*core, resource);
        XcpRequestUnlock* raw = request.get();
        core->addRequest(std::move(request));
        return raw;
    }

    std::vector<FakeHandler*> handlers;
};

TEST(XcpUnlock, SeedAndKeyTravelInPartsOfMaxCtoMinusTwo)
{
    UnlockHarness h(8);
    FakeHandler handler;
    handler.keyBytes = counting(10, 0xA0);
    h.handlers = {&handler};
    const Bytes seed = counting(12, 0x10);
    h.transport->slave = seedSlave(seed, 8);
    h.core->queueUnlock(xcp::kResourceCalPag);
    ASSERT_TRUE(h.run());

    EXPECT_EQ(h.completion(), 0u);
    const std::vector<Bytes> expected = {
        {0xF8, 0x00, 0x01},
        {0xF8, 0x01, 0x01},
        {0xF7, 0x0A, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5},
        {0xF7, 0x04, 0xA6, 0xA7, 0xA8, 0xA9},
    };
    EXPECT_EQ(h.transport->sent, expected);
    EXPECT_EQ(handler.seen, seed);
    EXPECT_EQ(handler.seenResource, 0x01);
    EXPECT_EQ(handler.seenCapacity, 255);
    // The unlock request carries transaction id 0.
    EXPECT_EQ(h.log.all<vellora::xcpevent::Completion>().back().id, 0u);
}

TEST(XcpUnlock, ALongerMaxCtoTakesTheWholeSeedAndKeyAtOnce)
{
    UnlockHarness h(64);
    FakeHandler handler;
    handler.mask = 0x10;
    handler.keyBytes = counting(40, 0x00);
    h.handlers = {&handler};
    h.transport->slave = seedSlave(counting(40, 0x50), 64);
    h.unlock(xcp::kResourcePgm);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    ASSERT_EQ(h.sentWith(0xF8).size(), 1u);
    ASSERT_EQ(h.sentWith(0xF7).size(), 1u);
    EXPECT_EQ(h.sentWith(0xF7)[0].size(), 42u);
    EXPECT_EQ(h.sentWith(0xF8)[0], (Bytes{0xF8, 0x00, 0x10}));
}

TEST(XcpUnlock, ASeedOfLengthZeroUnlocksAtOnce)
{
    UnlockHarness h;
    FakeHandler handler;
    h.handlers = {&handler};
    h.transport->slave = [](const Bytes&) { return reply({0xFF, 0x00}); };
    h.unlock(xcp::kResourceCalPag);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_EQ(h.transport->sent.size(), 1u);
    EXPECT_TRUE(h.sentWith(0xF7).empty());
    EXPECT_TRUE(handler.seen.empty());
}

TEST(XcpUnlock, TheFirstHandlerThatHoldsTheResourceComputesTheKey)
{
    UnlockHarness h;
    FakeHandler calOnly, pgmOnly, both;
    calOnly.mask = 0x01;
    pgmOnly.mask = 0x10;
    both.mask = 0x11;
    pgmOnly.keyBytes = {0x01};
    both.keyBytes = {0x02};
    h.handlers = {&calOnly, &pgmOnly, &both};
    h.transport->slave = seedSlave({1, 2, 3}, 8);
    h.unlock(xcp::kResourcePgm);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_TRUE(calOnly.seen.empty());
    EXPECT_EQ(pgmOnly.seen, (Bytes{1, 2, 3}));
    EXPECT_TRUE(both.seen.empty());
    EXPECT_EQ(h.sentWith(0xF7)[0], (Bytes{0xF7, 0x01, 0x01}));
}

// Failures: the completion, the events and the messages.
TEST(XcpUnlock, FailuresCompleteWithTheirCodesAndMessages)
{
    struct Case
    {
        const char* name;
        std::uint8_t resource;
        std::uint8_t mask;
        std::int32_t handlerStatus;
        bool handlerThrows;
        std::function<Answer(const Bytes&)> slave;
        vellora::EcuError completion;
        const char* errorMessage; // level 3, or null for none
        bool exceptionEvent;      // event 2 with 14
    };
    const std::vector<Case> cases = {
        {"no handler holds the resource", 0x10, 0x01, 0, false, seedSlave({1, 2}, 8), 17,
         "Seed & Key handler for requested resource 10 not found or does not support the "
         "resource",
         false},
        {"the handler fails", 0x01, 0x01, 5, false, seedSlave({1, 2}, 8), 17,
         "Seed & Key handler failed to generate key for resource 01.  Code 5", false},
        {"the handler raises", 0x01, 0x01, 0, true, seedSlave({1, 2}, 8), 17, "handler broke",
         true},
        {"GET_SEED denied", 0x01, 0x01, 0, false, [](const Bytes&) { return error(0x24); }, 38,
         nullptr, false},
        {"UNLOCK denied", 0x01, 0x01, 0, false,
         [](const Bytes& c) {
             return c[0] == 0xF8 ? reply({0xFF, 2, 9, 9}) : error(0x24);
         },
         38, nullptr, false},
        {"an ERR without its code", 0x01, 0x01, 0, false,
         [](const Bytes&) { return reply({0xFE}); }, 45, nullptr, false},
        {"a GET_SEED reply without the length", 0x01, 0x01, 0, false,
         [](const Bytes&) { return reply({0xFF}); }, 17, "Invalid seed length from ECU", true},
        {"a seed part without seed bytes", 0x01, 0x01, 0, false,
         [](const Bytes&) {
             return reply({0xFF, 4});
         },
         17, "Invalid seed length from ECU", true},
        {"a second part that grew", 0x01, 0x01, 0, false,
         [](const Bytes& c) {
             return c[1] == 0 ? reply({0xFF, 8, 1, 2, 3, 4, 5, 6}) : reply({0xFF, 9, 7, 8});
         },
         17, "Invalid seed length from ECU", true},
        {"a second part at the wrong offset", 0x01, 0x01, 0, false,
         [](const Bytes& c) {
             return c[1] == 0 ? reply({0xFF, 12, 1, 2, 3, 4, 5, 6}) : reply({0xFF, 7, 7, 8});
         },
         17, "Unexpected seed offset", true},
        {"no reply", 0x01, 0x01, 0, false, [](const Bytes&) { return silence(); }, 0x4002000,
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnlockHarness h;
        FakeHandler handler;
        handler.mask = c.mask;
        handler.status = c.handlerStatus;
        handler.throws = c.handlerThrows;
        handler.keyBytes = {0x33, 0x44};
        h.handlers = {&handler};
        h.transport->slave = c.slave;
        h.unlock(c.resource);
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.completion(), c.completion);
        const std::vector<std::string> errors = h.log.messages(vellora::CommsMsgError);
        if (c.errorMessage) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.errorMessage);
        } else {
            EXPECT_TRUE(errors.empty());
        }
        bool exceptionEvent = false;
        for (const auto& f : h.log.all<vellora::xcpevent::Failure>())
            exceptionEvent = exceptionEvent || f.code == 14;
        EXPECT_EQ(exceptionEvent, c.exceptionEvent);
    }
}

TEST(XcpUnlock, IssueStartsOnlyOnce)
{
    UnlockHarness h;
    XcpRequestUnlock unlock(*h.core, xcp::kResourceCalPag);
    EXPECT_EQ(unlock.state(), XcpRequestUnlock::State::Idle);
    EXPECT_TRUE(unlock.issue());
    EXPECT_EQ(unlock.state(), XcpRequestUnlock::State::ReadingSeed);
    EXPECT_FALSE(unlock.issue());
    EXPECT_EQ(h.core->toSendCount(), 1u);

    // Finished: never started again.
    vellora::XcpCommandSlot slot;
    slot.status = 0;
    slot.reply = vellora::XcpPacket(Bytes{0xFF, 0x00});
    unlock.onSlotDone(slot);
    EXPECT_EQ(unlock.state(), XcpRequestUnlock::State::Unlocked);
    EXPECT_EQ(unlock.completion(), 0u);
    EXPECT_FALSE(unlock.issue());
    EXPECT_EQ(h.core->toSendCount(), 1u);
}

TEST(XcpUnlock, WithoutAFreeSlotTheStartWaits)
{
    UnlockHarness h;
    std::vector<vellora::XcpCommandSlot*> taken;
    while (vellora::XcpCommandSlot* s = h.core->allocateSlot(nullptr))
        taken.push_back(s);
    XcpRequestUnlock unlock(*h.core, xcp::kResourceCalPag);
    EXPECT_FALSE(unlock.issue());
    EXPECT_EQ(unlock.state(), XcpRequestUnlock::State::Idle);
    EXPECT_TRUE(unlock.running());
}

// The vendor library built by the project, as the A2L import names it.
class XcpUnlockLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir / "keys");
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "keys" / "SeedNKey.so");
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "Outside.so");
        folder = korr::String::fromUtf8((dir / "keys").string());
    }

    // Unlocks CAL/PAG with the libraries of these names; the slave checks
    // the key the library computes (seed XOR resource XOR position).
    vellora::EcuError unlockWith(std::vector<korr::String> names, Harness& h)
    {
        auto settings = std::make_unique<vellora::XcpSettings>();
        const korr::String where = folder;
        settings->seedAndKeyProvider = [names, where] {
            std::vector<std::unique_ptr<vellora::XcpSeedAndKey>> list;
            for (const korr::String& name : names)
                list.push_back(std::make_unique<vellora::XcpSeedAndKeyDLL>(name, where));
            return list;
        };
        h.core->setSettings(std::move(settings));
        const Bytes seed = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
        h.transport->slave = [seed, inner = seedSlave(seed, 8)](const Bytes& c) -> Answer {
            if (c[0] != 0xF7)
                return inner(c);
            // Both parts of the key: 6 bytes, then 2.
            const std::size_t offset = c[1] == 8 ? 0 : 6;
            for (std::size_t i = 2; i < c.size(); ++i)
                if (c[i] != std::uint8_t(seed[offset + i - 2] ^ 0x01 ^ (offset + i - 2)))
                    return error(0x24);
            return reply({0xFF, 0x00});
        };
        h.core->addRequest(std::make_unique<XcpRequestUnlock>(*h.core, 0x01));
        EXPECT_TRUE(h.run());
        return h.completion();
    }

    korr::testing::TempDir dir;
    korr::String folder;
};

TEST_F(XcpUnlockLibrary, ALibraryInTheFolderUnlocks)
{
    Harness h;
    EXPECT_EQ(unlockWith({L"SeedNKey.dll"}, h), 0u);
    EXPECT_EQ(h.sentWith(0xF7).size(), 2u);
}

TEST_F(XcpUnlockLibrary, ANameWithAFolderPartFindsNoHandler)
{
    for (const wchar_t* name : {L"../Outside.dll", L"keys/SeedNKey.dll", L"Missing.dll"}) {
        SCOPED_TRACE(korr::String(name).toUtf8());
        Harness h;
        EXPECT_EQ(unlockWith({name}, h), 17u);
        EXPECT_TRUE(h.log.hasMessage("Seed & Key handler for requested resource 01 not found or "
                                     "does not support the resource"));
        EXPECT_TRUE(h.sentWith(0xF7).empty());
    }
}

} // namespace xcp_unlock_tests
