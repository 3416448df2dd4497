#pragma once
// vellora::comms::WriteCache: the comms engine's write cache, the range
// write cache (RangeWriteCache: merging, batches, in-flight rules, the
// report of a write given up) served as a request of the engine. Writes are
// cut to what the engine's protocol allows (powers of two); a failed write
// is sent again by the engine with its retry count, five times, then given
// up; a confirmed write reports the reply's bytes.
//
// A long-lived request of the engine, served through its general queue; it
// never finishes and ignores cancel. add, flush, contains, isIdle and the
// hold flag are called on the main thread; fillOp under the engine's
// refill and onOpDone from its notifier, also on the main thread.
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/commsapi/RangeWriteCache.h"

namespace vellora::comms {

class WriteCache : public KorrCommsRequest, public RangeWriteCache, private WriteCacheStatus
{
public:
    explicit WriteCache(KorrComms& engine);

    bool hasWork() override { return hasPending(); }
    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool isFinished() override { return false; }
    void cancel() override {}
    int queueClass() override { return 0; }

private:
    void clampWrite(CommsCommand& command) override;
    void writeGivenUp(const Operation& record, const korr::String& text) override;
};

} // namespace vellora::comms
