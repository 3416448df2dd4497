// What MIDI surfaces and the jog wheel send, untrusted: the bytes are MIDI
// input words (four bytes each, the first byte of the input choosing a plain
// device or an X-Touch, whose SysEx replies drive its handshake) and, after
// them, jog-wheel reports of six bytes. Decoding never fails: every event
// names a known control, a SysEx is held within its cap, and feedback to
// every control an event named is sent without fault.
#include "app/controllers/MidiController.h"
#include "app/controllers/UsbControllers.h"
#include "app/controllers/testsupport/FakeMidiPorts.h"
#include "core/foundation/base/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/WxFuzzSetup.h"

namespace {

class Checker : public txcore::ControllerDeviceListener
{
public:
    void onDeviceOpened(txcore::ControllerDevice&) override {}
    void onControllerEvent(txcore::ControllerDevice& device,
                           const txcore::ControllerEvent& event) override
    {
        if (event.id.type == txcore::ControllerSignalType::Unknown)
            std::abort();
        try {
            device.sendFeedback(event.id, {0.5, event.delta != 0});
        } catch (const korr::narrow_cast_error&) {
            // An X-Touch encoder above 255 is refused by design.
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto owned = std::make_unique<txcore::test::FakeMidiPorts>();
    txcore::test::FakeMidiPorts* ports = owned.get();
    std::int64_t now = 0;
    txcore::MidiSystem system(std::move(owned), [&] { return now; });
    const char* name = (data[0] & 1) ? "X-TOUCH MINI" : "nanoKONTROL2";
    const int input = ports->addDevice(name);
    auto controller = std::make_shared<txcore::MidiController>(
        system, txcore::ControllerDeviceName{korr::String(name), txcore::ControllerDeviceType::Midi,
                                             korr::String(name)});
    Checker checker;
    controller->addListener(&checker);
    if (!controller->open())
        std::abort();
    std::size_t at = 1;
    for (; at + 4 <= size && at < 1 + 4 * 2048; at += 4) {
        ports->queue(input, std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
                                std::uint32_t(data[at + 2]) << 16 |
                                std::uint32_t(data[at + 3]) << 24);
        if ((at / 4) % 16 == 0) {
            now += 700;
            controller->poll();
        }
    }
    controller->poll();
    txcore::ShuttleXpressReader reader;
    reader.reset();
    for (; at < size; at += 6) {
        now += 5;
        const std::size_t left = size - at < 6 ? size - at : 6;
        (void)reader.report(data + at, left, now);
        (void)reader.idle(now);
    }
    return 0;
}
