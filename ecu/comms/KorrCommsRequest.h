#pragma once
// vellora::comms::KorrCommsRequest: the base of every request of the comms
// engine (KorrComms). It adds the request's id (taken from the engine's
// client when built), the engine and the finished flag, and the reporting
// operations through which a request reaches its caller: each tells the
// client (with the request's id) and then emits the matching signal of the
// request's signal set.
//
// Main thread only, like the engine's requests; the engine must outlive it
// (it does: the engine owns its requests).
#include "core/foundation/base/String.h"
#include "ecu/commsapi/Request.h"

#include <cstdint>

namespace vellora::comms {

class KorrComms;

class KorrCommsRequest : public Request
{
public:
    explicit KorrCommsRequest(KorrComms& engine);

    std::uint64_t id() const { return id_; }
    KorrComms& engine() const { return engine_; }

    // Removes every operation of the request from the engine's queues, then
    // completes it with Aborted (0x1000000).
    void cancel() override;
    bool isFinished() override { return finished_; }
    int queueClass() override { return 0; }

    // Finishes the request: the client's onCommsStatus, then the completion
    // signal.
    virtual void complete(EcuError code);

    // Text to the comms monitor (level 1 is not recorded) and the client,
    // then the log-message signal.
    void message(const korr::String& text, CommsMsgLevel level);
    // The same monitor record and client call at level 0, without the signal.
    void status(const korr::String& text);
    // 0.0 to 1.0 (-1.0: trying again).
    void progress(double fraction);
    void operationNotice(std::int64_t value);
    void operationFailed(const Operation& operation);
    // The error text to the monitor (kind 5) and the client's failure count,
    // then the failure signal.
    void reportFailure(EcuError code);

private:
    std::uint64_t id_;
    KorrComms& engine_;
    bool finished_ = false;
};

} // namespace vellora::comms
