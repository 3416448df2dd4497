#pragma once
// The rotary encoders of one pot box on the pot-box bus. One shared object
// per box, found by the box's serial number; a bus thread of its own reads the
// box's encoder reports and hands every change to the callbacks.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace korr {

class ZSBRotaryEncoder : public RefCountedGuardedObject
{
public:
    struct Change
    {
        int encoder = 0;          // the byte's position in the report
        int delta = 0;            // bits 0-5, positive when bit 6 is set
        bool pressed = false;     // bit 7
        std::uint64_t timeUs = 0; // when the report came
    };
    // Called on the bus thread.
    using Callback = std::function<void(const Change&)>;

    // The box's encoders, started when needed; a dead reference when no box
    // with that serial number is present. Under a process-wide lock.
    static GuardedPtr<ZSBRotaryEncoder> find(const String& serial);
    // Stops every box's bus thread and drops the objects (at exit).
    static void shutdownAll();

    // One change per encoder whose byte differs from the previous report's
    // (the first report is compared with zero bytes).
    static std::vector<Change> changes(const std::vector<std::uint8_t>& previous,
                                       const std::uint8_t* bytes, std::size_t count,
                                       std::uint64_t timeUs);

    ~ZSBRotaryEncoder() override;

    const String& serial() const { return serial_; }
    // While the bus thread runs.
    bool isConnected() const { return running_; }

    int addCallback(Callback callback);
    void removeCallback(int id);

private:
    explicit ZSBRotaryEncoder(const String& serial) : serial_(serial) {}
    bool start(const String& path);
    void stop();
    void run();

    const String serial_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::mutex callbackLock_;
    std::map<int, Callback> callbacks_;
    int nextId_ = 1;
    String path_;
};

} // namespace korr
