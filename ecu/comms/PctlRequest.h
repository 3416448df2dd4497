#pragma once
// vellora::comms::PctlRequest: commits the ECU's working calibration to its
// non-volatile memory. It waits for the program-control register "PCTL" to
// read 0, writes 0x80 to it, waits for 0 again and checks that the
// acknowledge register "PACK" reads 0x80. Failed operations are sent again
// for 5 s; the whole commit may take 30 s, or 5 s when the definition has
// no "stat prog ee" value. Time runs on the engine's tick.
//
// Main thread, like the engine's requests.
#include "ecu/comms/EcuValue.h"
#include "ecu/comms/KorrCommsRequest.h"

#include <cstdint>
#include <optional>

namespace vellora::comms {

class PctlRequest : public KorrCommsRequest
{
public:
    static constexpr std::int64_t kCommand = 0x80;
    static constexpr double kRetrySeconds = 5.0;

    explicit PctlRequest(KorrComms& engine);

    bool hasWork() override { return ready_ && !isFinished(); }
    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool blocksLaterRequests() override { return !isFinished(); }
    int queueClass() override { return 0; }

    double timeLimit() const { return limitSeconds_; }

private:
    double elapsedSeconds() const;
    void advance();

    int state_ = 0;
    bool ready_ = true;
    bool started_ = false;
    double limitSeconds_ = 30.0;
    std::uint32_t start_ = 0; // the engine's tick
    double lastAnswer_ = 0.0;
    std::optional<EcuValue> pctl_;
    std::optional<EcuValue> pack_;
};

} // namespace vellora::comms
