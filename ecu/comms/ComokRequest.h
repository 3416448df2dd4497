#pragma once
// vellora::comms::ComokRequest: the engine's keep-alive request. While the
// link is not confirmed it polls the ECU's link status value on the engine's
// thread, and operations that need a confirmed link wait (the send step
// sends a poll instead). A poll that reads 0 confirms the link.
//
// Without a prepared status read (no definition, or one without a typed
// "COMOK" value) polling is off and the link counts as confirmed.
//
// The flags are atomics read and written by both threads; prepareRead and
// reset run on the main thread under the engine's queue lock. The request
// never finishes.
#include "ecu/comms/EcuValue.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/commsapi/CommsCommand.h"

#include <atomic>
#include <optional>

namespace vellora::comms {

class ComokRequest : public KorrCommsRequest
{
public:
    static constexpr int kMaxOutstanding = 4;

    explicit ComokRequest(KorrComms& engine);

    // The definition's "COMOK" value: with a type, polls of it from now on
    // (the link unconfirmed until one reads 0); without, no polls.
    void prepare(const Vdf* definition);
    // Polls of the read from now on; the link is unconfirmed until one reads 0.
    void prepareRead(const CommsCommand& read, const std::optional<EcuValue>& value = {});
    // No polls; the link counts as confirmed.
    void reset();
    // After writes and errors: the link must be confirmed again (only while
    // polling is on).
    void markUnconfirmed();
    bool isConfirmed() const { return confirmed_.load(std::memory_order_acquire) != 0; }
    bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }
    // The last value read (255 while the first poll is out).
    std::uint32_t lastValue() const { return lastValue_.load(); }

    bool hasWork() override { return !isConfirmed(); }
    bool fillOp(Operation&) override { return false; }
    void onOpDone(Operation&, bool& again) override { again = false; }
    bool hasThreadWork() override { return isEnabled(); }
    bool fillOpThread(Operation& operation) override;
    void threadNotify(Operation& operation, bool& retry, bool& dropRest) override;
    bool isFinished() override { return false; }
    void cancel() override {}

private:
    std::atomic<std::uint32_t> confirmed_{1};
    std::atomic<bool> enabled_{false};
    std::atomic<int> outstanding_{0};
    std::atomic<std::uint32_t> lastValue_{0};
    // Guarded by the engine's queue lock.
    std::optional<CommsCommand> read_;
    std::optional<EcuValue> value_;
    bool hasValue_ = false;
};

} // namespace vellora::comms
