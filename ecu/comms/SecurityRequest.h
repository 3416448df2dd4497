#pragma once
// The ECU's protection: vellora::comms::SecurityState (what the engine knows
// of it, prepared when a definition loads), vellora::comms::SecurityRequest
// (finds out whether the ECU is locked: the "SECSTAT" value, else reads of
// ranges that a locked ECU refuses) and vellora::comms::WritePasswordRequest
// (sets, clears or unlocks with the password, or destroys the secure
// calibration, through the six password characters).
//
// A security check with nothing left to probe ends as follows (the probes
// decide only where they exist):
//   - SECSTAT answered with bit 7 clear: the ECU says it is not secured,
//     "ECU is not locked." and 0;
//   - SECSTAT could not be read (4 attempts): 17 "Operation failed", the
//     locked state unchanged;
//   - a securable definition with neither SECSTAT nor probes: nothing can
//     be asked, not locked and 0.
//
// Main thread; the locked flag is read by the engine's status step.
#include "ecu/comms/EcuValue.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/definition/Security.h"

#include <atomic>
#include <optional>
#include <vector>

namespace vellora::comms {

struct SecurityState
{
    bool securable = false;
    std::atomic<bool> locked{false};
    std::optional<EcuValue> secstat;
    std::vector<EcuDataRef> probes;

    void prepare(const Vdf* definition);
    void reset();
};

class SecurityRequest : public KorrCommsRequest
{
public:
    SecurityRequest(KorrComms& engine, SecurityState& state);

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override;
    int queueClass() override { return 0; }
    int stateNumber() const { return state_; }

private:
    void finishUnprobed();

    SecurityState& security_;
    int state_ = 0;
    std::size_t nextProbe_ = 0;
    int outstanding_ = 0;
    bool secstatClear_ = false;
};

class WritePasswordRequest : public KorrCommsRequest
{
public:
    enum Mode
    {
        ClearPassword = 0,
        SetPassword = 1,
        Unlock = 2,
        DestroySecureCalibration = 3,
    };
    static constexpr int kMaxRestarts = 8;
    static constexpr std::uint8_t kPad = 0x14;

    // Modes 0 and 3 write six bytes 0xFF whatever the text.
    WritePasswordRequest(KorrComms& engine, const Security& security, Mode mode,
                         const std::string& password);

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override { return !isFinished() && index_ < Security::kCharCount; }
    bool wantsExclusive() override { return true; }
    int queueClass() override { return 0; }

private:
    Security security_;
    Mode mode_;
    std::string text_;
    int index_ = -1;
    int restarts_ = 0;
};

// Switches ECU and port to another baud rate through the "TXBaudEx" value.
class TransferRateSwitchRequest : public KorrCommsRequest
{
public:
    struct Record
    {
        EcuDataRef ref;
        SmallBuffer raw;
        std::uint32_t requested = 0;
        std::uint32_t representable = 0;
    };
    static constexpr int kAttempts = 4;
    static constexpr int kCycles = 4;

    TransferRateSwitchRequest(KorrComms& engine, Record record);

    bool fillOp(Operation&) override { return false; }
    void onOpDone(Operation& operation, bool& again) override;
    // Its operations come from the engine's thread; this lets the refill
    // make it the exclusive request.
    bool hasWork() override { return !finished_.load(); }
    bool wantsExclusive() override { return true; }
    bool blocksLaterRequests() override { return true; }
    // Its own attempts probe the link at the new rate: no idle poll.
    bool yieldsToPoll() override { return false; }
    bool hasThreadWork() override { return !finished_.load(); }
    bool fillOpThread(Operation& operation) override;
    void threadNotify(Operation& operation, bool& retry, bool& dropRest) override;
    int queueClass() override { return 0; }

private:
    Record record_;
    // The engine's thread.
    int attempts_ = 0;
    int cycles_ = 0;
    bool inFlight_ = false;
    std::atomic<bool> success_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> finished_{false};
};

} // namespace vellora::comms
