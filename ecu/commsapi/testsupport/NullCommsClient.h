#pragma once
// vellora::test::NullCommsClient: the protocol engine's client of the tests
// and benchmarks. It records what the engine tells it (request data,
// progress, statuses, messages, failures, failed operations, status words,
// memory results and identified ECUs) in plain vectors, in the order told,
// and answers every question the neutral way: no comms monitor, transaction
// ids 1, 2, 3 ..., corrupted log blocks are not ignored (the answer is a
// member a test may set) and error words get the base's texts. It also
// counts the calls that came on a thread other than the one that built it
// (the engine calls its client on the main thread only; the monitor is not
// counted).
//
// BasicNullCommsClient<Base> is the same client over any interface that
// derives from ICommsClient: NullEcuMediator (ecu/transactions/testsupport)
// is the transactions' host built on it. A fake that needs more derives and
// overrides only what it needs; an override that still wants the recording
// calls the base's function.
//
// Main thread only, like the engine's calls.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/ICommsClient.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/PortKind.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellora::test {

template <class Base>
class BasicNullCommsClient : public Base
{
    static_assert(std::is_base_of_v<ICommsClient, Base>);

public:
    using Bytes = std::vector<std::uint8_t>;

    struct Message
    {
        RequestId id;
        korr::String text;
        CommsMsgLevel level;
    };
    // An operation the engine handed over: a failed one (onCommsEvent) or
    // a memory result (onMemoryResult).
    struct OperationRecord
    {
        RequestId id;
        CommsCommand command;
        EcuError error;
        Bytes data;
    };
    struct Identification
    {
        EcuIdentity identity;
        PortKind portKind;
        std::uint32_t baudRate;
    };

    BasicNullCommsClient() : home_(std::this_thread::get_id()) {}

    // ---- ICommsClient ----
    std::shared_ptr<korr::CaptureSink> commsMonitor() override { return nullptr; }
    void requestData(RequestId id, std::int64_t value) override
    {
        check();
        data.emplace_back(id, value);
    }
    void requestProgress(RequestId id, double fraction) override
    {
        check();
        progress.emplace_back(id, fraction);
    }
    void onCommsStatus(RequestId id, EcuError code) override
    {
        check();
        statuses.emplace_back(id, code);
    }
    void onStatusMessage(RequestId id, const korr::String& text, CommsMsgLevel level) override
    {
        check();
        messages.push_back({id, text, level});
    }
    void countCommsFailure(RequestId id, EcuError code) override
    {
        check();
        failures.emplace_back(id, code);
    }
    void onCommsEvent(RequestId id, const Operation& operation) override
    {
        check();
        events.push_back(recordOf(id, operation));
    }
    void onCommsStatusFlags(std::uint32_t status) override
    {
        check();
        flags.push_back(status);
    }
    void onMemoryResult(RequestId id, const Operation& record) override
    {
        check();
        memoryResults.push_back(recordOf(id, record));
    }
    RequestId nextTransactionId() override
    {
        check();
        return ++lastId;
    }
    void onIdentified(const EcuIdentity& identity, PortKind portKind,
                      std::uint32_t baudRate) override
    {
        check();
        identifications.push_back({identity, portKind, baudRate});
    }
    IgnoreCorruptBlocks requestIgnoreCorruptedLogBlocks() override
    {
        check();
        ++corruptedLogQuestions;
        return corruptedLogAnswer;
    }

    // ---- What the tests read ----
    // Forgets everything recorded (the transaction ids go on).
    void clearRecords()
    {
        data.clear();
        progress.clear();
        statuses.clear();
        messages.clear();
        failures.clear();
        events.clear();
        flags.clear();
        memoryResults.clear();
        identifications.clear();
        corruptedLogQuestions = 0;
    }
    // The last status reported for the request, or none.
    std::optional<EcuError> statusOf(RequestId id) const
    {
        for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
            if (it->first == id)
                return it->second;
        return std::nullopt;
    }
    // Every status reported for the request, in order (id 0: the link's).
    std::vector<EcuError> statusesOf(RequestId id) const
    {
        std::vector<EcuError> out;
        for (const auto& [request, code] : statuses)
            if (request == id)
                out.push_back(code);
        return out;
    }
    // The bytes of the last memory result of the request, or none.
    std::optional<Bytes> memoryOf(RequestId id) const
    {
        for (auto it = memoryResults.rbegin(); it != memoryResults.rend(); ++it)
            if (it->id == id)
                return it->data;
        return std::nullopt;
    }
    bool hasMessage(const korr::String& text) const { return indexOfMessage(text) >= 0; }
    // The position of the first message with the text, or -1.
    int indexOfMessage(const korr::String& text) const
    {
        for (std::size_t i = 0; i < messages.size(); ++i)
            if (messages[i].text == text)
                return int(i);
        return -1;
    }
    int messageCount(const korr::String& text) const
    {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [&](const Message& m) { return m.text == text; }));
    }
    // The texts of the messages, in order (of one request when given).
    std::vector<korr::String> messageTexts(std::optional<RequestId> id = std::nullopt) const
    {
        std::vector<korr::String> out;
        for (const Message& m : messages)
            if (!id || m.id == *id)
                out.push_back(m.text);
        return out;
    }

    // The answer to the corrupted-log question, and how often it was asked.
    IgnoreCorruptBlocks corruptedLogAnswer = IgnoreCorruptBlocks::No;
    int corruptedLogQuestions = 0;
    // The last transaction id handed out.
    RequestId lastId = 0;
    // Calls that came on another thread than the one that built the client.
    std::atomic<int> offThreadCalls{0};

    std::vector<std::pair<RequestId, std::int64_t>> data;
    std::vector<std::pair<RequestId, double>> progress;
    std::vector<std::pair<RequestId, EcuError>> statuses;
    std::vector<Message> messages;
    std::vector<std::pair<RequestId, EcuError>> failures;
    std::vector<OperationRecord> events;
    std::vector<std::uint32_t> flags;
    std::vector<OperationRecord> memoryResults;
    std::vector<Identification> identifications;

protected:
    // Counts a call that did not come on the client's own thread.
    void check()
    {
        if (std::this_thread::get_id() != home_)
            ++offThreadCalls;
    }

private:
    static OperationRecord recordOf(RequestId id, const Operation& operation)
    {
        return {id, operation.command, operation.error, operation.data.toVector()};
    }

    std::thread::id home_;
};

using NullCommsClient = BasicNullCommsClient<ICommsClient>;

} // namespace vellora::test
