#pragma once
// vellora::comms::BlockXferHandlerBase: what runs one block transfer for a
// request (BlockXferRequest, the calibration transfer, identification's
// extended identity). The request forwards the engine's request operations
// to it; see Request.h for which thread calls which.
//
// The step tag of the operations a handler builds travels in the
// operation's private A; the 64-bit progress value of port file steps in
// private B (low half) and private C (high half).
#include "ecu/commsapi/EcuError.h"

#include <cstdint>

namespace vellora {
struct Operation;
}

namespace vellora::comms {

class KorrComms;
class KorrCommsRequest;

class BlockXferHandlerBase
{
public:
    virtual ~BlockXferHandlerBase() = default;

    // Asks the transfer to stop (any thread).
    virtual void cancel() = 0;
    // Main thread: the next control operation.
    virtual bool fillOp(Operation& op, KorrComms& comms, KorrCommsRequest& request) = 0;
    // Main thread: consumes a result; `again` sends it again.
    virtual void onOpDone(Operation& op, KorrComms& comms, bool& again,
                          KorrCommsRequest& request) = 0;
    // Engine's thread: the next data operation.
    virtual bool fillDataOp(Operation& op, KorrComms& comms) = 0;
    // Engine's thread, right after an operation ran.
    virtual void threadNotify(Operation& op, KorrComms& comms, bool& retry, bool& dropRest) = 0;
    virtual bool hasThreadWork(KorrComms& comms) = 0;
    virtual bool suppressKeepAlive(KorrComms& comms) = 0;
    // Engine's thread: carries out an operation of code 24 on the PC.
    virtual EcuError executeLocal(Operation& op, KorrComms& comms) = 0;
    // False once the transfer has finished.
    virtual bool isActive() = 0;
};

// The operation's step tag and 64-bit progress value.
std::int32_t opTag(const Operation& op);
void setOpTag(Operation& op, std::int32_t tag);
std::uint64_t opProgress(const Operation& op);
void setOpProgress(Operation& op, std::uint64_t value);

} // namespace vellora::comms
