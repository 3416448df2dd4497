#pragma once
// The main thread's call queue: signals queued from any thread are emitted on
// the main thread, in the order they were queued, when it next processes
// pending events. Only weak references travel: a signal that has died by then
// is skipped.
#include "core/foundation/signals/Signal.h"

#include <memory>

namespace korr {

// Queues one emission of the signal; never blocks and never emits inside the
// call. Returns true when the emission was queued.
bool postSignalToMainThread(const Signal0& signal);
bool postSignalToMainThread(const std::weak_ptr<SignalImpl<>>& signal);

} // namespace korr
