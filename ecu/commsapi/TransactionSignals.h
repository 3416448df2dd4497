#pragma once
// vellora::TransactionSignals: the six signals of one request, shared between
// the request and whoever asked for them (a copy shares the same signals):
// operation notices, progress, completion with its EcuError word, log
// messages, failure reports with their word, GUI messages and the result of
// a memory request. Emitted on the
// main thread only.
//
// A client that follows several sets labels each with its own `tag` (-1 in a
// fresh set); copies carry the tag along.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"

#include <cstdint>
#include <memory>

namespace vellora {

// What a memory read or write brought back: the caller's command with the
// bytes, and the time stamp (engine microseconds) of the last answer.
struct MemoryResult
{
    CommsCommand command;
    std::uint64_t timestamp = 0;
};

struct TransactionSignals
{
    TransactionSignals()
        : operation(std::make_shared<korr::Signal<std::int64_t>>()),
          progress(std::make_shared<korr::Signal<double>>()),
          completed(std::make_shared<korr::Signal<EcuError>>()),
          logMessage(std::make_shared<korr::Signal<const korr::String&, CommsMsgLevel>>()),
          failed(std::make_shared<korr::Signal<EcuError>>()),
          guiMessage(std::make_shared<korr::Signal<const korr::String&>>()),
          memoryResult(std::make_shared<korr::Signal<const MemoryResult&>>())
    {}

    // The client's tag; a fresh set has -1.
    std::int32_t tag = -1;
    std::shared_ptr<korr::Signal<std::int64_t>> operation;
    std::shared_ptr<korr::Signal<double>> progress;
    std::shared_ptr<korr::Signal<EcuError>> completed;
    std::shared_ptr<korr::Signal<const korr::String&, CommsMsgLevel>> logMessage;
    std::shared_ptr<korr::Signal<EcuError>> failed;
    std::shared_ptr<korr::Signal<const korr::String&>> guiMessage;
    // A memory request's result, just before its completion.
    std::shared_ptr<korr::Signal<const MemoryResult&>> memoryResult;
};

} // namespace vellora
