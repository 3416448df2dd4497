#pragma once
// vellora::comms::IdentifyRequest: reads the ECU's identity, the 21 bytes at
// 0x1F00-0x1F14 (type text 0-7, version 8-12, capability byte 20), one byte
// per operation, the first three one at a time. A failed byte is sent
// again; with baud search allowed the rate moves through the candidates
// (9600, 38400, 115200, 57600, 14400, 19200, 28800, those the engine's port
// options do not permit skipped) after every third failure at a rate.
// Identification keeps trying until it is cancelled.
//
// When the port offers the extended identity (input stream type 9) and the
// ECU is no boot loader ("BOOT" / "CPB"), the extended identity is
// downloaded into memory by the request the engine's extended identity
// maker gives (makeExtendedIdentityDownload: a block-transfer handler);
// from then on the request's hooks are the handler's. Without one the base
// identity is all there is.
//
// Main thread, like the engine's requests.
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/definition/EcuIdentity.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellora::comms {

class IdentifyRequest : public KorrCommsRequest
{
public:
    static constexpr std::uint32_t kIdentityAddress = 0x1F00;
    static constexpr std::size_t kIdentitySize = 21;
    // Capability byte 20: high nibble 0x9 marks it valid; bit 0 calibration
    // block transfers, bit 1 CRC block checksums, bit 2 the identity carries
    // a block-size code, in byte 19 (the block handler reads it there).
    static constexpr std::size_t kCapabilityByte = 20;
    static constexpr std::uint32_t kCandidates[] = {9600, 38400, 115200, 57600, 14400, 19200, 28800};

    // (identity bytes, identity, extended identity read on its own).
    using Completion =
        std::function<void(const std::vector<std::uint8_t>&, const EcuIdentity&, const EcuIdentity&)>;
    // Makes the handler that downloads the extended identity (port file
    // type 9) into `sink`; null when it cannot.
    using HandlerMaker = KorrComms::ExtendedIdentityMaker;

    IdentifyRequest(KorrComms& engine, Completion completion);
    ~IdentifyRequest() override;

    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }
    bool fillOpThread(Operation& operation) override;
    void threadNotify(Operation& operation, bool& retry, bool& dropRest) override;
    bool hasThreadWork() override;
    bool suppressKeepAlive() override;
    bool yieldsToPoll() override;
    EcuError executeLocal(Operation& operation) override;
    void cancel() override;
    void complete(EcuError code) override;
    int queueClass() override { return 1; }

    const std::vector<std::uint8_t>& identityBytes() const { return identity_; }

private:
    std::uint32_t nextCandidate();
    // The engine's thread sees the handler through this pointer.
    Request* threadHandler() const
    {
        return extendedFailed_.load() ? nullptr : threadHandler_.load(std::memory_order_acquire);
    }
    void identified();

    std::vector<std::uint8_t> identity_ = std::vector<std::uint8_t>(kIdentitySize, 0);
    std::atomic<std::size_t> requested_{0}; // yieldsToPoll reads it on the engine's thread
    int outstanding_ = 0;
    bool started_ = false;
    bool cancelled_ = false;
    std::atomic<bool> extendedFailed_{false};
    std::uint32_t lastHeard_ = 0;
    std::uint32_t toTry_ = 0;
    std::uint32_t firstTried_ = 0;
    std::uint32_t triedMask_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<std::vector<std::uint8_t>> extended_;
    std::unique_ptr<Request> handler_;
    std::atomic<Request*> threadHandler_{nullptr};
    Completion completion_;
};

} // namespace vellora::comms
