#pragma once
// vellora::TransactionSignals: the six signals of one request, shared between
// the request and whoever asked for them (a copy shares the same signals):
// operation notices, progress, completion with its EcuError word, log
// messages, failure reports with their word, and GUI messages. Emitted on the
// main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/comms/EcuError.h"

#include <cstdint>
#include <memory>

namespace vellora {

struct TransactionSignals
{
    TransactionSignals()
        : operation(std::make_shared<korr::Signal<std::int64_t>>()),
          progress(std::make_shared<korr::Signal<double>>()),
          completed(std::make_shared<korr::Signal<EcuError>>()),
          logMessage(std::make_shared<korr::Signal<const korr::String&, CommsMsgLevel>>()),
          failed(std::make_shared<korr::Signal<EcuError>>()),
          guiMessage(std::make_shared<korr::Signal<const korr::String&>>())
    {}

    std::shared_ptr<korr::Signal<std::int64_t>> operation;
    std::shared_ptr<korr::Signal<double>> progress;
    std::shared_ptr<korr::Signal<EcuError>> completed;
    std::shared_ptr<korr::Signal<const korr::String&, CommsMsgLevel>> logMessage;
    std::shared_ptr<korr::Signal<EcuError>> failed;
    std::shared_ptr<korr::Signal<const korr::String&>> guiMessage;
};

} // namespace vellora
