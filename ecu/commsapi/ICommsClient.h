#pragma once
// vellora::ICommsClient: the protocol engine's client, given to the engine in
// its owner record (the ECU mediator is one, through IEcuMediator; tests use
// a fake). It hears of request results, messages, progress, failures, the
// identified ECU and the engine's status word, hands out transaction ids,
// decides whether corrupted log blocks may be ignored, names error words and
// owns the comms monitor that receives text and error records.
//
// The engine calls every operation on the main thread only: what its own
// thread has to tell travels through the main-thread call queue first.
// nextTransactionId is asked when a request is built (main thread).
#include "core/foundation/base/String.h"
#include "core/ports/CaptureSink.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/PortKind.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <memory>

namespace vellora {

struct Operation;

using RequestId = std::uint64_t;

// The client's answer whether a log download goes on past corrupted blocks.
enum class IgnoreCorruptBlocks : int
{
    // Not yet: the download asks again after twice as many.
    No = 0,
    // Ignore them from now on.
    Yes = 1,
    // Cancel the download.
    Cancel = 2,
};

class ICommsClient
{
public:
    virtual ~ICommsClient() = default;

    // The traffic monitor, or none.
    virtual std::shared_ptr<korr::CaptureSink> commsMonitor() = 0;
    virtual void requestData(RequestId id, std::int64_t value) = 0;
    virtual void requestProgress(RequestId id, double fraction) = 0;
    // A request finished; id 0 with 21 ("Disconnected") when the link closed.
    virtual void onCommsStatus(RequestId id, EcuError code) = 0;
    virtual void onStatusMessage(RequestId id, const korr::String& text, CommsMsgLevel level) = 0;
    virtual void countCommsFailure(RequestId id, EcuError code) = 0;
    virtual void onCommsEvent(RequestId id, const Operation& operation) = 0;
    virtual void onCommsStatusFlags(std::uint32_t status) = 0;
    // A memory request brought back its record (the range, its kind and the
    // bytes); by default nothing.
    virtual void onMemoryResult(RequestId id, const Operation& record) {}
    virtual RequestId nextTransactionId() = 0;
    // The ECU was identified: its identity, the port kind of the port
    // settings (None when none) and the current baud rate.
    virtual void onIdentified(const EcuIdentity& identity, PortKind portKind,
                              std::uint32_t baudRate)
    {}

    // Whether corrupted log blocks may be ignored.
    virtual IgnoreCorruptBlocks requestIgnoreCorruptedLogBlocks()
    {
        return IgnoreCorruptBlocks::No;
    }
    // The text of an error word, from the client's error-text table; by
    // default "Error 0x" and the word in 8 hexadecimal digits.
    virtual korr::String errorText(EcuError code);

    // Writes a text to the comms monitor as a text record of kind 3 (level
    // 0), 4 (level 2) or 5 (level 3); level 1 writes nothing, and nothing
    // happens without a monitor.
    void commsMonitorText(const korr::String& text, CommsMsgLevel level);
    // The record kind of a message level (3, 4, 5), or 0 for none.
    static int monitorRecordKind(CommsMsgLevel level);
};

} // namespace vellora
