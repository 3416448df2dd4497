// The serial data logger's PC logging source: listeners kept once and in
// order, and the ranges of a frame they are given.
#include "app/telemetry_logger/Dispatcher.h"

#include <gtest/gtest.h>

#include <vector>

using korr::sdlm::Dispatcher;
using korr::sdlm::Frame;

namespace {

struct Heard
{
    std::uint32_t serial;
    std::vector<std::uint8_t> bytes;
    std::uint64_t time;
    bool operator==(const Heard&) const = default;
};

// Global because the listeners are registered with a null context; it has to be cleared before
// each dispatch that is checked.
std::vector<Heard> heard;

void listen(void*, const vellora::DataListenerRecord& r, std::uint32_t low, std::uint32_t high)
{
    // The range is copied because the record points at data that may be gone after the call; the
    // tests dispatch temporary frames.
    heard.push_back({r.serial, std::vector<std::uint8_t>(r.data, r.data + r.size),
                     std::uint64_t(high) << 32 | low});
}

vellora::DataListener listener(std::uint32_t serial, std::uint32_t address, std::uint32_t size)
{
    vellora::DataListener l;
    l.callback = {nullptr, &listen};
    l.address = address;
    l.size = size;
    l.serial = serial;
    return l;
}

} // namespace

TEST(Dispatcher, GivesEachListenerItsRangeOfTheFrame)
{
    Dispatcher d;
    EXPECT_TRUE(d.needsByteSwap());
    // Address 0 is the first byte after the header, 0x10 in the frame below.
    d.subscribe(listener(1, 0, 1));
    d.subscribe(listener(1, 0, 1));
    d.subscribe(listener(2, 2, 2)); // the last data byte and the checksum
    d.subscribe(listener(3, 4, 1)); // past the checksum
    // This range and the next would wrap in 32 bits: 0xFFFFFFFF + 2 gives 1, and 1 + 0xFFFFFFFF
    // gives 0. Neither may be called.
    d.subscribe(listener(4, 0xFFFFFFFF, 2));
    d.subscribe(listener(5, 1, 0xFFFFFFFF));
    vellora::DataListener unset = listener(6, 0, 1);
    // Without a callback the listener still counts among the six, so dispatch has to pass over it.
    unset.callback = {};
    d.subscribe(unset);
    EXPECT_EQ(d.listeners().size(), 6u) << "an equal listener is kept once";

    heard.clear();
    d.dispatch(Frame{7, {0xA5, 0x10, 0x20, 0x30, 0x60}});
    EXPECT_EQ(heard, (std::vector<Heard>{{1, {0x10}, 7000}, {2, {0x30, 0x60}, 7000}}));

    d.subscribe(listener(7, 1, 1));
    d.unsubscribe(listener(2, 2, 2));
    heard.clear();
    // A time above 32 bits shows that the high half reaches the listeners too.
    d.dispatch(Frame{std::uint64_t(5) << 32, {0xA5, 0x10, 0x20, 0x30, 0x60}});
    EXPECT_EQ(heard, (std::vector<Heard>{{1, {0x10}, (std::uint64_t(5) << 32) * 1000},
                                         {7, {0x20}, (std::uint64_t(5) << 32) * 1000}}));
}
