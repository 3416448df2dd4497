// One capture of the serial data logger: frames cut from reads and queued in
// order, nodes reused, the queue's bound, and the reader on a pseudo-terminal
// that the test writes into, with a port that does not open.
#include "app/telemetry_logger/Comms.h"

#include "app/telemetry_logger/Dispatcher.h"
#include "core/ports/SerialPort.h"
#include "platform/serial/SerialDevice.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using korr::sdlm::Comms;
using korr::sdlm::Frame;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Makes frames of four bytes: the header, two data bytes and a checksum over the data alone, as
// checksumIncludesHeader stays false. For 0x01 and 0x02 it is 0x03.
korr::sdlm::Setup streamSetup()
{
    korr::sdlm::Setup setup;
    setup.count = 2;
    setup.header = 0xA5;
    return setup;
}

// Copies the bytes, so the result stays valid when the list passed in is a temporary.
std::vector<Bytes> bytesOf(const std::list<Frame>& frames)
{
    std::vector<Bytes> out;
    for (const Frame& f : frames)
        out.push_back(f.bytes);
    return out;
}

} // namespace

TEST(Comms, QueuesTheFramesOfAReadInOrderAndReusesTheirNodes)
{
    Comms comms(nullptr, streamSetup());
    // One stray byte, two whole frames, and the first two bytes of a third that must wait for more
    // data.
    const Bytes read{0x00, 0xA5, 0x01, 0x02, 0x03, 0xA5, 0x10, 0x20, 0x30, 0xA5, 0x01};
    comms.decode(read.data(), read.size());
    std::list<Frame> taken = comms.takeReady();
    EXPECT_EQ(bytesOf(taken),
              (std::vector<Bytes>{{0xA5, 0x01, 0x02, 0x03}, {0xA5, 0x10, 0x20, 0x30}}));
    EXPECT_TRUE(comms.takeReady().empty());
    // Moving a std::list keeps its nodes where they are, so this address can still be compared
    // after the list is given back.
    const Frame* first = &taken.front();
    comms.giveBack(std::move(taken));

    // The frame begun in the last read completes in the next, in a node
    // given back.
    const Bytes next{0x02, 0x03};
    comms.decode(next.data(), next.size());
    taken = comms.takeReady();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().bytes, (Bytes{0xA5, 0x01, 0x02, 0x03}));
    // The same address shows that the node was reused rather than a new one allocated.
    EXPECT_EQ(&taken.front(), first);
}

TEST(Comms, FramesBeyondTheBoundAreDroppedAndCounted)
{
    Comms comms(nullptr, streamSetup());
    Bytes read;
    // Five frames more than the queue holds arrive in one read, with nothing taken in between.
    for (std::size_t i = 0; i < Comms::kMaxReady + 5; ++i)
        read.insert(read.end(), {0xA5, 0x01, 0x02, 0x03});
    comms.decode(read.data(), read.size());
    EXPECT_EQ(comms.dropped(), 5u);
    EXPECT_EQ(comms.takeReady().size(), Comms::kMaxReady);
    // The first four bytes are one whole frame, enough to show that taking the queue emptied it.
    comms.decode(read.data(), 4);
    EXPECT_EQ(comms.takeReady().size(), 1u) << "taken frames make room again";
}

TEST(Comms, ThePortThatDoesNotOpenEndsTheReader)
{
    // The opener reports failure with a null pointer; run has to turn that into the exception
    // checked below.
    Comms comms([](const korr::sdlm::PortSetup&) { return std::shared_ptr<korr::PortBase>(); },
                streamSetup());
    try {
        comms.run();
        // Reached only when run returns normally, since a throw leaves the block first.
        ADD_FAILURE() << "the reader ran without a port";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open port");
    }
}

TEST(Comms, TheReaderCutsWhatThePseudoTerminalSends)
{
    korr::platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    const korr::String path = korr::String::fromUtf8(pty.slavePath());
    // Atomic because the test polls it while the reader is running, and shared because the opener
    // holds its own copy of the pointer.
    auto opened = std::make_shared<std::atomic<bool>>(false);
    auto comms = std::make_shared<Comms>(
        [path, opened](const korr::sdlm::PortSetup& setup) -> std::shared_ptr<korr::PortBase> {
            korr::SerialPort::Settings line;
            line.baudRate = setup.baud ? setup.baud : 9600;
            line.readTimeoutConstant = 20;
            line.readTimeoutMultiplier = 0;
            auto port = std::make_shared<korr::SerialPort>(line);
            if (port->open(path) != 0)
                return nullptr;
            opened->store(true);
            return port;
        },
        streamSetup());
    // An exception leaving a thread function would terminate the whole program, so it is recorded
    // as a test failure instead. The captured pointer keeps the Comms alive for as long as the
    // thread runs.
    std::thread reader([comms] {
        try {
            comms->run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    // The reader ends with the test, also when a check stops it early.
    struct Join
    {
        Comms& comms;
        std::thread& reader;
        // A failed ASSERT returns from the test body, and destroying a std::thread that is still
        // joinable terminates the program. On the normal path the test has already joined, so the
        // join here is skipped.
        ~Join()
        {
            comms.requestStop();
            if (reader.joinable())
                reader.join();
        }
    } join{*comms, reader};
    // Opening the port drops what waited on the line: the test writes after.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return opened->load(); }));
    // A stray byte, a whole frame, and a second frame still without its checksum, so only one
    // frame can come out yet.
    ASSERT_TRUE(pty.write("\x11\xA5\x01\x02\x03\xA5\x05\x05", 8));
    std::vector<Bytes> frames;
    // Each poll empties the queue, so what it took is added to frames rather than replacing it.
    EXPECT_TRUE(korr::testing::waitUntil([&] {
        for (const Bytes& b : bytesOf(comms->takeReady()))
            frames.push_back(b);
        return frames.size() >= 1;
    }));
    // The missing checksum, 0x05 + 0x05 = 0x0A, completes the second frame across two writes.
    ASSERT_TRUE(pty.write("\x0A", 1));
    EXPECT_TRUE(korr::testing::waitUntil([&] {
        for (const Bytes& b : bytesOf(comms->takeReady()))
            frames.push_back(b);
        return frames.size() >= 2;
    }));
    // The stop request must come before the join, which waits for run to return.
    comms->requestStop();
    reader.join();
    EXPECT_EQ(frames, (std::vector<Bytes>{{0xA5, 0x01, 0x02, 0x03}, {0xA5, 0x05, 0x05, 0x0A}}));
}
