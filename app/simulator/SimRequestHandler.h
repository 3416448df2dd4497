#pragma once
// SimRequestHandler: the simulated ECU's answers to the requests its engine
// (EcuSimulation) decodes: memory reads and writes with the security gate
// and the unlock sequence, blobs, the log-table read, the special requests
// that start block transfers, and the block transfers themselves (the
// engine's states 1 to 6). It owns what the answers keep: the position in
// the unlock sequence, the blob memory, the firmware image a download
// brings, and the request, block and reply buffers.
//
// It speaks through its engine: the device side, the memory image, the
// secured flag, the paths, the identity header, the state and the extended
// baud rate; it reads the engine's layout (SimLayout). EcuSimulation
// forwards its request and transfer operations here.
//
// Threads: the simulator thread, or a caller that drives the engine's steps
// itself (tests, fuzzing: setDrivenSteps). The blob memory is laid out by
// set-up with the thread stopped; the security position is an atomic the
// windows read; the firmware image is read by the ISP reload on the main
// thread once the thread has stopped.
#include "app/simulator/SimRequest.h"
#include "app/simulator/SimState.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/Vdf.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class EcuSimulation;

class SimRequestHandler
{
public:
    // Blob memory, index = blob number; a buffer is sized on first access.
    struct Blob
    {
        std::uint32_t declaredSize = 0;
        std::vector<std::uint8_t> bytes;
    };

    explicit SimRequestHandler(EcuSimulation& engine);
    SimRequestHandler(const SimRequestHandler&) = delete;
    SimRequestHandler& operator=(const SimRequestHandler&) = delete;

    // ---- Requests ----
    // True when answered; false asks the idle step to purge.
    bool handleRequest(SimRequest& request);
    bool dispatchSpecial(SimRequest& request);
    bool answerLogCodes(SimRequest& request, unsigned start);
    bool handleBlob(SimRequest& request);

    // ---- Block transfers (one state's handler each) ----
    void receiveCalibration();
    void receiveFirmware();
    void sendCalibration();
    void sendRawLog();
    void sendBootloader();
    void sendFirmware();
    void sendFile(const korr::String& path);
    void sendBlocks(const std::vector<std::uint8_t>& bytes);

    // ---- What the answers keep ----
    // The request bytes of the idle step (cleared with the log-table reply
    // buffer by startRequest); the uploads read their block count from them.
    std::vector<std::uint8_t>& requestBytes() { return rxBuffer_; }
    void startRequest();
    std::uint8_t securityPosition() const { return securityPosition_.load(); }
    void resetSecurityPosition() { securityPosition_.store(0); }
    const std::vector<Blob>& blobs() const { return blobs_; }
    void clearBlobs() { blobs_.clear(); }
    // One slot per declared blob number below 16 (the numbers a blob frame
    // can address), buffers made on first access.
    void layOutBlobs(const std::vector<vellora::BlobEntry>& declared);
    // The firmware image the last download brought (state 2).
    const std::vector<std::uint8_t>& firmwareImage() const { return firmwareBuffer_; }
    // While set, the block transfers' waits go on as if the thread ran, so
    // that a caller driving the engine's steps on its own thread over a
    // device side of its own reaches every state; it clears the flag when
    // its input ends.
    void setDrivenSteps(bool on) { drivenSteps_.store(on); }

private:
    bool transferGoesOn() const;
    bool readByte(std::uint8_t& byte);
    bool readExactly(std::vector<std::uint8_t>& buffer, std::size_t count);
    bool readUploadCount(std::uint32_t& count);
    bool waitForGo(bool refuseTimeouts);
    void runBlockSender(std::uint64_t length, std::uint32_t blockSize,
                        const std::function<void(std::uint64_t position, std::uint8_t* out,
                                                 std::size_t count)>& fill);
    void sendBuffer(const std::vector<std::uint8_t>& bytes, SimState state);

    EcuSimulation& engine_;
    std::atomic<std::uint8_t> securityPosition_{0};
    std::vector<Blob> blobs_;
    std::vector<std::uint8_t> firmwareBuffer_;
    std::vector<std::uint8_t> rxBuffer_;
    std::vector<std::uint8_t> blockBuffer_;
    std::vector<std::uint8_t> scratchBuffer_;
    std::vector<std::uint8_t> replyBuffer_;
    std::atomic<bool> drivenSteps_{false};
};
