// The memory transfer engine and the read, write and raw-packet requests,
// on a master core over a scripted transport: the commands they send (golden
// frames written from the standard's codes), how they treat the slave's
// errors and malformed replies, and what they post.
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "XcpMemoryTestSupport.h"
#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestRawPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace xcp_memory_test {

using vellora::XcpAddressRange;
using vellora::XcpMemoryTransfer;
using vellora::XcpRequestRawPacket;
using vellora::XcpRequestRead;
using vellora::XcpRequestWrite;
namespace xcpevent = vellora::xcpevent;

// Bytes ascending from `first`, wrapping after 255 through the cast: counting(400, 3) is back at 0
// at index 253. Neighbouring bytes differ, so a chunk that is dropped, repeated or put at a wrong
// offset shows in the comparison, unless it is off by a multiple of 256.
Bytes counting(std::size_t n, std::uint8_t first = 1)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(first + i);
    return b;
}

// Writes straight into the slave's memory map, past the transport, so preparing data neither adds
// to `sent` nor moves the MTA.
void fill(SlaveModel& slave, std::uint32_t address, const Bytes& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        slave.memory[address + std::uint32_t(i)] = bytes[i];
}

// Runs one read per case and compares all that was sent, in order, with frames written by hand.
// The size picks the path: what one reply can carry goes as a single SHORT_UPLOAD, anything longer
// as SET_MTA followed by UPLOADs. At MAX_CTO 8 and AG 1 a reply holds 7 data bytes after its 0xFF,
// so 7 bytes take one command and 8 bytes take three.
TEST(XcpMemoryTransfer, ReadsSendTheStandardFrames)
{
    struct Case
    {
        const char* name;
        std::uint8_t maxCto, ag;
        bool motorola, blockMode;
        std::uint32_t size;
        std::vector<Bytes> frames;
        // Packets the slave returns over the whole read, the answer to SET_MTA included.
        std::size_t replies;
    };
    // The address goes out low byte first for an Intel slave and high byte first for a Motorola
    // one; byte 3 is the address extension. In block mode 255 bytes at 7 a reply make 36 full
    // replies and one of 3 bytes. At MAX_CTO 248 a reply holds 247 bytes, so 600 split into 247 +
    // 247 + 106.
    const Case cases[] = {
        {"short upload", 8, 1, false, false, 7, {{0xF4, 7, 0, 2, 0x78, 0x56, 0x34, 0x12}}, 1},
        {"motorola", 8, 1, true, false, 3, {{0xF4, 3, 0, 2, 0x12, 0x34, 0x56, 0x78}}, 1},
        {"7 + 1",
         8,
         1,
         false,
         false,
         8,
         {{0xF6, 0, 0, 2, 0x78, 0x56, 0x34, 0x12}, {0xF5, 7}, {0xF5, 1}},
         3},
        // AG 4: one element for two bytes.
        {"ag 4", 8, 4, false, false, 2, {{0xF4, 1, 0, 2, 0x78, 0x56, 0x34, 0x12}}, 1},
        // Six bytes at AG 4 take two whole elements.
        {"ag 4 round up", 16, 4, false, false, 6, {{0xF4, 2, 0, 2, 0x78, 0x56, 0x34, 0x12}}, 1},
        // Slave block mode: one UPLOAD of 255 bytes answered by 37 replies.
        {"block mode",
         8,
         1,
         false,
         true,
         255,
         {{0xF6, 0, 0, 2, 0x78, 0x56, 0x34, 0x12}, {0xF5, 255}},
         1 + 37},
        {"max cto 248",
         248,
         1,
         false,
         false,
         600,
         {{0xF6, 0, 0, 2, 0x78, 0x56, 0x34, 0x12}, {0xF5, 247}, {0xF5, 247}, {0xF5, 106}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlaveModel model;
        model.maxCto = c.maxCto;
        model.ag = c.ag;
        model.motorola = c.motorola;
        model.blockMode = c.blockMode;
        Bench bench(model);
        const Bytes data = counting(c.size);
        fill(bench.slave, 0x12345678, data);
        std::size_t replies = 0;
        // Asks the model itself in order to count its packets. The answer must be returned, not
        // nullopt, or the transport would have the model answer the same command a second time.
        bench.transport->responder = [&](const Bytes& command) {
            auto answer = bench.slave.answer(command);
            replies += answer.size();
            return std::optional(answer);
        };
        // The range is address, size, extension. The last argument is the number of retries: with
        // 0, a failure ends the read instead of adding frames to the list.
        bench.core->addRequest(std::make_unique<XcpRequestRead>(
            *bench.core, 7, XcpAddressRange{0x12345678, c.size, 2}, 0));
        bench.run();
        EXPECT_EQ(bench.transport->sent, c.frames);
        EXPECT_EQ(replies, c.replies);
        const auto results = bench.events.all<xcpevent::MemoryResult>();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].id, 7u);
        EXPECT_EQ(results[0].kind, 2);
        // The result has exactly the size asked for. In the case of 6 bytes at AG 4 the slave is
        // asked for two elements, 8 bytes, and the last two must be cut off.
        EXPECT_EQ(results[0].bytes, data);
        const auto done = bench.events.all<xcpevent::Completion>();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].code, 0u);
    }
}

// The write side of the test above. Besides the frames it checks the slave's memory, so that a
// frame list and a model that disagree about the layout are noticed.
TEST(XcpMemoryTransfer, WritesSendTheStandardFrames)
{
    struct Case
    {
        const char* name;
        std::uint8_t maxCto, ag;
        bool motorola;
        Bytes data;
        std::vector<Bytes> frames;
    };
    // A DOWNLOAD at MAX_CTO 8 has 6 bytes left after code and count, so 7 bytes go as 6 + 1. At AG
    // 2 those 6 bytes are three elements, and 8 bytes go as 3 + 1 elements. A SHORT_DOWNLOAD has a
    // header of 8 bytes, so MAX_CTO 12 leaves room for 4 data bytes and the 3 given here fit.
    const Case cases[] = {
        // At MAX_CTO 8 nothing fits a SHORT_DOWNLOAD.
        {"one byte", 8, 1, false, {0xAA}, {{0xF6, 0, 0, 1, 0x00, 0x40, 0, 0}, {0xF0, 1, 0xAA}}},
        {"short download", 12, 1, true, {1, 2, 3}, {{0xED, 3, 0, 1, 0, 0, 0x40, 0x00, 1, 2, 3}}},
        {"6 + 1",
         8,
         1,
         false,
         {1, 2, 3, 4, 5, 6, 7},
         {{0xF6, 0, 0, 1, 0x00, 0x40, 0, 0}, {0xF0, 6, 1, 2, 3, 4, 5, 6}, {0xF0, 1, 7}}},
        // AG 4: two reserved bytes before the data; the element is padded.
        {"ag 4",
         8,
         4,
         false,
         {9, 8},
         {{0xF6, 0, 0, 1, 0x00, 0x40, 0, 0}, {0xF0, 1, 0, 0, 9, 8, 0, 0}}},
        {"ag 2",
         8,
         2,
         false,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {{0xF6, 0, 0, 1, 0x00, 0x40, 0, 0}, {0xF0, 3, 1, 2, 3, 4, 5, 6}, {0xF0, 1, 7, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlaveModel model;
        model.maxCto = c.maxCto;
        model.ag = c.ag;
        model.motorola = c.motorola;
        Bench bench(model);
        // The size comes from the data, since a download whose data does not fill its range raises
        // an InternalException.
        const XcpAddressRange range{0x4000, std::uint32_t(c.data.size()), 1};
        bench.core->addRequest(std::make_unique<XcpRequestWrite>(*bench.core, 9, range, c.data, 0));
        bench.run();
        EXPECT_EQ(bench.transport->sent, c.frames);
        // Looks at the caller's bytes; the zeros that pad the AG 4 element are covered by the
        // frame comparison.
        for (std::size_t i = 0; i < c.data.size(); ++i)
            EXPECT_EQ(bench.slave.at(0x4000 + std::uint32_t(i)), c.data[i]);
        const auto results = bench.events.all<xcpevent::MemoryResult>();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].kind, 3);
        EXPECT_EQ(results[0].range, range);
        ASSERT_EQ(bench.events.all<xcpevent::Completion>().size(), 1u);
        EXPECT_EQ(bench.events.all<xcpevent::Completion>()[0].code, 0u);
    }
}

// Refuses the DOWNLOAD with each code and reads the state the transfer ends in. The transfer is
// driven by a bare request, because the read and write requests act on that state themselves and
// would hide it behind a retry or a completion code.
TEST(XcpMemoryTransfer, DownloadErrorsAreSoftOrHardByTheirCode)
{
    struct Case
    {
        std::uint8_t error;
        std::uint32_t state;
    };
    // ERR_CMD_SYNCH, soft too, never reaches a DOWNLOAD: it completes only a
    // SYNCH.
    const Case cases[] = {
        {0x10, XcpMemoryTransfer::kDownloadFailedSoft},
        {0x11, XcpMemoryTransfer::kDownloadFailedSoft},
        {0x12, XcpMemoryTransfer::kDownloadFailedSoft},
        {0x29, XcpMemoryTransfer::kDownloadFailedSoft},
        {0x22, XcpMemoryTransfer::kDownloadFailedHard},
        {0x23, XcpMemoryTransfer::kDownloadFailedHard},
        {0x31, XcpMemoryTransfer::kDownloadFailedHard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.error));
        Bench bench;
        // A request that only watches its transfer.
        struct Probe : vellora::XcpRequest
        {
            using XcpRequest::XcpRequest;
            // The flag keeps a later call from starting the download again. If the MTA is held by
            // another request, the start returns false and the next call can try anew.
            bool issue() override
            {
                // Three bytes at 0x10, extension 0. At the model's MAX_CTO of 8 they go out as
                // SET_MTA and DOWNLOAD, which is why the responder below can wait for 0xF0.
                if (!started)
                    started = transfer.startDownload({0x10, 3, 0}, Bytes{1, 2, 3}, *this);
                return started;
            }
            void onSlotDone(vellora::XcpCommandSlot& slot) override
            {
                // The transfer has to take the slot before outstanding() is asked, so that the
                // count is the one after this answer. The probe then completes with 0 even when
                // the download failed: the test reads the outcome from the transfer, not from the
                // completion.
                transfer.onDownloadSlot(slot, *this);
                if (transfer.outstanding() == 0)
                    setCompletion(0);
            }
            XcpMemoryTransfer transfer;
            bool started = false;
        };
        auto probe = std::make_unique<Probe>(*bench.core, 1);
        // addRequest takes over the ownership, so the pointer must be fetched before the move. The
        // checks after the loop go through it and need the probe to be still alive then.
        Probe* watched = probe.get();
        bench.transport->responder =
            [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            // SET_MTA falls through to the model and succeeds, so the failure seen is the one of
            // the DOWNLOAD.
            if (command[0] == 0xF0)
                return std::vector<Bytes>{{0xFE, c.error}};
            return std::nullopt;
        };
        bench.core->addRequest(std::move(probe));
        // Steps by hand, not with run(), to stop as soon as the probe has completed. The limit of
        // 100 steps turns a probe that does not end into a failed check instead of a hang.
        for (int i = 0; i < 100 && watched->running(); ++i)
            bench.core->step();
        EXPECT_EQ(watched->transfer.state(), c.state);
        EXPECT_EQ(std::uint8_t(watched->transfer.failureErrorCode()), c.error);
        // A failed transfer, soft or hard, must give the MTA back; otherwise no other request
        // could start one.
        EXPECT_FALSE(watched->transfer.holdsMta());
    }
}

// A refused SET_MTA: nothing is read from or written to the slave's old
// MTA.
TEST(XcpMemoryTransfer, NothingFollowsARefusedSetMta)
{
    // Twenty bytes fit neither a SHORT_UPLOAD nor a SHORT_DOWNLOAD at MAX_CTO 8, so both
    // directions have to begin with SET_MTA.
    for (bool write : {false, true}) {
        SCOPED_TRACE(write);
        Bench bench;
        bench.transport->responder = [](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            if (command[0] == 0xF6)
                return std::vector<Bytes>{{0xFE, 0x22}};
            return std::nullopt;
        };
        if (write)
            bench.core->addRequest(std::make_unique<XcpRequestWrite>(
                *bench.core, 3, XcpAddressRange{0x100, 20, 0}, counting(20), 0));
        else
            bench.core->addRequest(
                std::make_unique<XcpRequestRead>(*bench.core, 3, XcpAddressRange{0x100, 20, 0}, 0));
        bench.run();
        // The refused SET_MTA alone: no UPLOAD or DOWNLOAD after it, and no second SET_MTA, as the
        // requests were given no retries.
        EXPECT_EQ(bench.transport->sent.size(), 1u);
        const auto done = bench.events.all<xcpevent::Completion>();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].code, 36u); // ERR_OUT_OF_RANGE
        EXPECT_TRUE(bench.events.all<xcpevent::MemoryResult>().empty());
    }
}

// What the slave sends never raises out of the engine: a reply too short
// for the bytes asked for fails the read with 25.
TEST(XcpMemoryTransfer, ShortRepliesFailTheRead)
{
    // Each entry holds exactly one packet, which the trace below relies on when it reads reply[0].
    const std::vector<Bytes> replies[] = {
        {Bytes{}},           // dropped: the command times out
        {Bytes{0xFF}},       // no data at all
        {Bytes{0xFF, 1, 2}}, // three bytes of seven
        {Bytes{0xFE}},       // ERR without its code
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply[0].size());
        Bench bench;
        bench.transport->responder =
            [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            // Seven bytes just fit a SHORT_UPLOAD at MAX_CTO 8, so this one command carries the
            // whole read and no SET_MTA precedes it.
            if (command[0] == 0xF4)
                return reply;
            return std::nullopt;
        };
        bench.core->addRequest(
            std::make_unique<XcpRequestRead>(*bench.core, 3, XcpAddressRange{0x100, 7, 0}, 1));
        ASSERT_NO_THROW(bench.run());
        const auto done = bench.events.all<xcpevent::Completion>();
        ASSERT_EQ(done.size(), 1u);
        // Any failure code will do here: a time-out, a short reply and an ERR without a code need
        // not end alike.
        EXPECT_NE(done[0].code, 0u);
        // One retry, then the request gives up.
        EXPECT_EQ(bench.sentCount(0xF4), 2u);
        EXPECT_TRUE(bench.events.all<xcpevent::MemoryResult>().empty());
    }
}

// A retry count of 2 allows three attempts. The first two are refused with 0x10 and the third is
// answered, so the read succeeds on its last attempt and posts a single result.
TEST(XcpMemoryTransfer, ReadRetriesUntilItsCountIsUsed)
{
    Bench bench;
    fill(bench.slave, 0x200, {5, 6});
    int refusals = 2;
    bench.transport->responder = [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        // The command is tested first, so that `refusals` goes down with a SHORT_UPLOAD and with
        // nothing else.
        if (command[0] == 0xF4 && refusals-- > 0)
            return std::vector<Bytes>{{0xFE, 0x10}};
        return std::nullopt;
    };
    bench.core->addRequest(
        std::make_unique<XcpRequestRead>(*bench.core, 4, XcpAddressRange{0x200, 2, 0}, 2));
    bench.run();
    ASSERT_EQ(bench.events.all<xcpevent::MemoryResult>().size(), 1u);
    EXPECT_EQ(bench.events.all<xcpevent::MemoryResult>()[0].bytes, (Bytes{5, 6}));
    EXPECT_EQ(bench.sentCount(0xF4), 3u);
}

// ERR_ACCESS_LOCKED queues an unlock ahead of the write and counts soft
// once: the refused bytes go again after the unlock; a second refusal ends
// the write.
TEST(XcpMemoryTransfer, AccessLockedWriteIsTriedOnceMoreAfterTheUnlock)
{
    // With one refusal the write succeeds on its second attempt; with two it must end, although it
    // was given three retries.
    for (int refusals : {1, 2}) {
        SCOPED_TRACE(refusals);
        Bench bench;
        int unlocks = 0;
        // Stands in for a real unlock: it counts its run and completes inside issue() without
        // sending a command, so there is no slot to wait for.
        struct Unlock : vellora::XcpRequest
        {
            Unlock(vellora::XcpMasterCore& core, int& count) : XcpRequest(core, 0), count(count) {}
            bool issue() override
            {
                ++count;
                setCompletion(0);
                return false;
            }
            void onSlotDone(vellora::XcpCommandSlot&) override {}
            int& count;
        };
        bench.core->setUnlockFactory([&](vellora::XcpMasterCore& core, std::uint8_t resources) {
            EXPECT_EQ(resources, 1);
            return std::make_unique<Unlock>(core, unlocks);
        });
        int left = refusals;
        bench.transport->responder =
            [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            // Refuses the first `refusals` DOWNLOADs; later ones reach the model and its memory.
            if (command[0] == 0xF0 && left-- > 0)
                return std::vector<Bytes>{{0xFE, 0x25}};
            return std::nullopt;
        };
        bench.core->addRequest(std::make_unique<XcpRequestWrite>(
            *bench.core, 5, XcpAddressRange{0x300, 2, 0}, Bytes{7, 8}, 3));
        bench.run();
        // The unlock requests pass through the same core and may post completions of their own, so
        // the write's is picked by its id, 5.
        std::optional<vellora::EcuError> code;
        for (const auto& done : bench.events.all<xcpevent::Completion>())
            if (done.id == 5)
                code = done.code;
        ASSERT_TRUE(code);
        // The second refusal queues an unlock as well, even though the write is not tried again
        // after it.
        EXPECT_EQ(unlocks, refusals);
        if (refusals == 1) {
            EXPECT_EQ(*code, 0u);
            EXPECT_EQ(bench.slave.at(0x301), 8);
        } else {
            // ERR_ACCESS_LOCKED, 0x25, as an ECU error number.
            EXPECT_EQ(*code, 9u);
        }
    }
}

// The requests here are not added to the core; they merely act as owners for the transfers. As the
// core is not stepped either, the commands of the first transfer stay outstanding throughout the
// test.
TEST(XcpMemoryTransfer, ResetWhileCommandsAreOutRaises)
{
    Bench bench;
    struct Starter : vellora::XcpRequest
    {
        using XcpRequest::XcpRequest;
        bool issue() override { return false; }
        void onSlotDone(vellora::XcpCommandSlot&) override {}
    } request(*bench.core, 1);
    XcpMemoryTransfer transfer;
    // At 100 bytes the upload needs several commands, so it takes the MTA and keeps it.
    ASSERT_TRUE(transfer.startUpload({0, 100, 0}, request));
    EXPECT_TRUE(transfer.holdsMta());
    EXPECT_THROW(transfer.reset(), korr::InternalException);
    // Another start while the first holds the MTA is a programming error.
    EXPECT_THROW(transfer.startUpload({0, 100, 0}, request), korr::InternalException);
    // The MTA is taken: a second request's transfer must wait.
    struct Other : vellora::XcpRequest
    {
        using XcpRequest::XcpRequest;
        bool issue() override { return false; }
        void onSlotDone(vellora::XcpCommandSlot&) override {}
    } other(*bench.core, 2);
    // Four bytes would fit a SHORT_UPLOAD, but that command moves the slave's MTA too, so it has
    // to wait like a longer one. Waiting is reported as false, not as an exception.
    XcpMemoryTransfer second;
    EXPECT_FALSE(second.startUpload({0, 4, 0}, other));
    // A second transfer of the same request may take the MTA; its data must
    // fit its range.
    XcpMemoryTransfer third;
    // One byte for a range of two. The failed start must not leave the third transfer marked as
    // holding the MTA.
    std::vector<std::uint8_t> data{1};
    EXPECT_THROW(third.startDownload({0, 2, 0}, std::move(data), request), korr::InternalException);
    EXPECT_FALSE(third.holdsMta());
}

// The core follows the slave's MTA through the commands it sends and their
// answers; anything it cannot follow makes the MTA unknown, so that no
// UPLOAD goes out from a wrong address.
TEST(XcpMasterCore, FollowsTheSlavesMta)
{
    struct Step
    {
        Bytes command;
        // The slave's answer; empty: none (the command times out); nullopt:
        // the slave model's.
        std::optional<Bytes> reply;
    };
    struct Case
    {
        const char* name;
        std::uint8_t ag;
        bool motorola;
        std::vector<Step> steps;
        // Whether the core still knows the MTA after the last step; if not, the two fields below
        // are not looked at.
        bool known;
        std::uint8_t extension;
        std::uint32_t address;
    };
    const Bytes setMta{0xF6, 0, 0, 0, 0x00, 0x10, 0x00, 0x00};         // 0x1000
    const Bytes setMtaExt{0xF6, 0, 0, 3, 0x00, 0x10, 0x00, 0x00};      // 3:0x1000
    const Bytes setMtaMotorola{0xF6, 0, 0, 0, 0x00, 0x00, 0x10, 0x00}; // 0x1000
    const Bytes shortUpload{0xF4, 4, 0, 0, 0x00, 0x20, 0x00, 0x00};    // 4 at 0x2000
    const std::optional<Bytes> asModel;
    // An UPLOAD moves the MTA by its count times AG: 0x1000 + 7 + 2 = 0x1009 at AG 1, and 0x1000 +
    // 3 * 4 = 0x100C at AG 4. A SHORT_UPLOAD sets it as well: 4 elements of 2 bytes from 0x2000
    // end at 0x2008. GET_STATUS leaves it alone, while a DOWNLOAD makes it unknown even when it
    // succeeds. A refused SET_MTA also loses the address that was known before.
    const Case cases[] = {
        {"set", 1, false, {{setMta, asModel}}, true, 0, 0x1000},
        {"extension", 1, false, {{setMtaExt, asModel}}, true, 3, 0x1000},
        {"motorola", 1, true, {{setMtaMotorola, asModel}}, true, 0, 0x1000},
        {"uploads move it",
         1,
         false,
         {{setMta, asModel}, {{0xF5, 7}, asModel}, {{0xF5, 2}, asModel}},
         true,
         0,
         0x1009},
        {"by whole elements", 4, false, {{setMta, asModel}, {{0xF5, 3}, asModel}}, true, 0, 0x100C},
        {"short upload", 2, false, {{shortUpload, asModel}}, true, 0, 0x2008},
        {"status leaves it", 1, false, {{setMta, asModel}, {{0xFD}, asModel}}, true, 0, 0x1000},
        {"not before a set", 1, false, {{{0xF5, 7}, asModel}}, false, 0, 0},
        {"another command", 1, false, {{setMta, asModel}, {{0xF9, 0}, asModel}}, false, 0, 0},
        {"a download", 1, false, {{setMta, asModel}, {{0xF0, 1, 9}, asModel}}, false, 0, 0},
        {"a refused upload",
         1,
         false,
         {{setMta, asModel}, {{0xF5, 7}, Bytes{0xFE, 0x22}}},
         false,
         0,
         0},
        {"a refused set",
         1,
         false,
         {{setMta, asModel}, {setMtaExt, Bytes{0xFE, 0x22}}},
         false,
         0,
         0},
        {"a timed-out upload", 1, false, {{setMta, asModel}, {{0xF5, 7}, Bytes{}}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlaveModel model;
        model.ag = c.ag;
        model.motorola = c.motorola;
        Bench bench(model);
        // Raw packets put exactly these bytes on the link. Each one is run to its end before the
        // next is queued, so the responder, which refers to the current step, is not called for
        // another one.
        for (const Step& step : c.steps) {
            bench.transport->responder =
                [&step](const Bytes&) -> std::optional<std::vector<Bytes>> {
                if (!step.reply)
                    return std::nullopt;
                // An empty list means silence and leads to the time-out; nullopt would have the
                // model answer instead.
                if (step.reply->empty())
                    return std::vector<Bytes>{};
                return std::vector<Bytes>{*step.reply};
            };
            bench.core->addRequest(
                std::make_unique<XcpRequestRawPacket>(*bench.core, 8, step.command));
            bench.run();
        }
        EXPECT_EQ(bench.core->mtaKnown(), c.known);
        if (c.known)
            EXPECT_TRUE(bench.core->mtaStandsAt(c.extension, c.address));
    }
}

// A read that follows one ending where it starts sends no SET_MTA; after a
// failed UPLOAD the retry sets the MTA again, and the bytes are the slave's
// either way.
TEST(XcpMemoryTransfer, ConsecutiveReadsShareTheMtaUntilAFailure)
{
    struct Case
    {
        const char* name;
        std::uint8_t ag;
        bool blockMode;
        // The n-th UPLOAD of the second read fails (0: none); its reply, or
        // none (a time-out).
        unsigned failing;
        Bytes failure;
        // SET_MTAs over both reads: one for the first read, plus one if the second has to be
        // retried.
        std::size_t setMtas;
    };
    const Case cases[] = {
        {"consecutive", 1, false, 0, {}, 1},
        {"consecutive, AG 4", 4, false, 0, {}, 1},
        {"consecutive, block mode", 1, true, 0, {}, 1},
        {"first upload refused", 1, false, 1, {0xFE, 0x10}, 2},
        {"third upload refused", 2, false, 3, {0xFE, 0x10}, 2},
        {"upload timed out", 1, false, 2, {}, 2},
        {"short reply", 1, false, 2, {0xFF, 1, 2}, 2},
        // The first of the block's replies is short: the UPLOAD never ends
        // on the link.
        {"short reply, block mode", 1, true, 1, {0xFF, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlaveModel model;
        model.ag = c.ag;
        // A reply carries 15 data bytes at AG 1, 14 at AG 2 and 12 at AG 4, so without block mode
        // 200 bytes take 14, 15 or 17 UPLOADs and the third one exists in each case.
        model.maxCto = 16;
        model.blockMode = c.blockMode;
        Bench bench(model);
        const Bytes bytes = counting(400, 3);
        fill(bench.slave, 0x3000, bytes);
        unsigned uploads = 0;
        bool second = false;
        bench.transport->responder =
            [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            // Counts UPLOADs from the second read on. The count runs on through the retry and
            // equals `failing` once, so the retry itself is not disturbed.
            if (second && command[0] == 0xF5 && ++uploads == c.failing)
                return c.failure.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.failure};
            return std::nullopt;
        };
        // 200 is a multiple of each AG used, so the first read ends exactly at 0x30C8, where the
        // second starts. A size that had to be rounded up would leave the MTA beyond that address.
        bench.core->addRequest(
            std::make_unique<XcpRequestRead>(*bench.core, 4, XcpAddressRange{0x3000, 200, 0}, 0));
        bench.run();
        second = true;
        const std::size_t firstSent = bench.transport->sent.size();
        // One retry, which the failing cases need in order to deliver their bytes.
        bench.core->addRequest(std::make_unique<XcpRequestRead>(
            *bench.core, 5, XcpAddressRange{0x3000 + 200, 200, 0}, 1));
        bench.run();
        const auto results = bench.events.all<xcpevent::MemoryResult>();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].bytes, Bytes(bytes.begin(), bytes.begin() + 200));
        // Checks the data as well as the commands: an UPLOAD from a wrong MTA would still be
        // answered, but with other bytes.
        EXPECT_EQ(results[1].bytes, Bytes(bytes.begin() + 200, bytes.end()));
        EXPECT_EQ(bench.sentCount(0xF6), c.setMtas);
        // The second read starts with an UPLOAD; a retry starts with a
        // SET_MTA to the read's start.
        ASSERT_GT(bench.transport->sent.size(), firstSent);
        EXPECT_EQ(bench.transport->sent[firstSent][0], 0xF5);
        if (c.failing != 0) {
            const auto retry = std::find_if(
                bench.transport->sent.begin() + std::ptrdiff_t(firstSent),
                bench.transport->sent.end(), [](const Bytes& b) { return b[0] == 0xF6; });
            ASSERT_NE(retry, bench.transport->sent.end());
            // 0x3000 + 200 is 0x30C8, low byte first. The retry goes back to this address even if
            // earlier UPLOADs of the read had succeeded.
            EXPECT_EQ(*retry, (Bytes{0xF6, 0, 0, 0, 0xC8, 0x30, 0, 0}));
        }
    }
}

// The packet goes out byte for byte and once, and the reply decides the completion: 0xFF gives 0,
// an ERR gives the ECU number of its code, here 0x22 to 36.
TEST(XcpRequestRawPacket, SendsThePacketAndCompletesWithItsStatus)
{
    struct Case
    {
        Bytes reply;
        vellora::EcuError code;
    };
    for (const Case& c : {Case{{0xFF}, 0}, Case{{0xFE, 0x22}, 36}}) {
        Bench bench;
        bench.transport->responder = [&](const Bytes&) {
            return std::optional(std::vector<Bytes>{c.reply});
        };
        bench.core->addRequest(
            std::make_unique<XcpRequestRawPacket>(*bench.core, 8, Bytes{0xF1, 2, 3}));
        bench.run();
        EXPECT_EQ(bench.transport->sent, (std::vector<Bytes>{{0xF1, 2, 3}}));
        ASSERT_EQ(bench.events.all<xcpevent::Completion>().size(), 1u);
        EXPECT_EQ(bench.events.all<xcpevent::Completion>()[0].code, c.code);
    }
}

} // namespace xcp_memory_test
