#pragma once
// Memory requests of the engine: vellora::comms::RwRequest reads or writes
// one memory range for a caller that wants the bytes back (or sends one raw
// packet, code 40); vellora::comms::DownloadUnsecureDataRequest reads every
// range that a locked ECU still lets through into the local calibration.
//
// Main thread, like the engine's requests.
#include "ecu/comms/KorrCommsRequest.h"

#include <cstdint>
#include <vector>

namespace vellora {
class Vdf;
}

namespace vellora::comms {

class RwRequest : public KorrCommsRequest
{
public:
    static constexpr int kDefaultRetries = 16;

    RwRequest(KorrComms& engine, const CommsCommand& command);

    // Negative: no limit.
    void setMaxRetries(int retries) { maxRetries_ = retries; }
    void setMaxOpLength(std::int32_t length) { maxOpLength_ = length; }

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override;
    int queueClass() override { return 0; }

    const MemoryResult& result() const { return result_; }

private:
    CommsCommand command_;
    std::uint32_t offset_ = 0;
    int maxRetries_ = kDefaultRetries;
    std::int32_t maxOpLength_ = -1;
    std::vector<std::uint8_t> buffer_;
    int outstanding_ = 0;
    bool multiOp_ = false;
    bool first_ = true;
    std::uint64_t lastStamp_ = 0;
    MemoryResult result_;
};

class DownloadUnsecureDataRequest : public KorrCommsRequest
{
public:
    static constexpr std::uint32_t kRetries = 4; // retried more often: the range is skipped
    static constexpr EcuError kSkippedError = ecuerror::kRx | ecuerror::kReadFailed;

    // The ranges come from the definition: those readable without unlocking,
    // the two options each user scalar takes its scaling from and the "log
    // rate" value; ranges that touch are read as one.
    DownloadUnsecureDataRequest(KorrComms& engine, Vdf* definition);

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override { return !isFinished() && !ranges_.empty(); }
    int queueClass() override { return 0; }

    const std::vector<EcuDataRef>& ranges() const { return ranges_; }
    std::uint64_t total() const { return total_; }

    // Sorted by start, touching or overlapping ranges of a page merged.
    static std::vector<EcuDataRef> mergeRanges(std::vector<EcuDataRef> ranges);

private:
    void countDone(std::uint32_t bytes);

    korr::GuardedPtr<Vdf> definition_;
    std::vector<EcuDataRef> ranges_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace vellora::comms
