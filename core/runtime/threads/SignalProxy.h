#pragma once
// Re-emits a signal on the main thread. Connect a proxy of a main-thread
// signal as a slot of a worker's signal: each emission on the worker posts a
// message delegate with copies of the arguments, and the main thread emits the
// target with them if it still exists. A proxy never keeps its target alive.
//
//   worker.progress.connect(korr::SignalProxy(view.progress));
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <memory>
#include <type_traits>

namespace korr {

template <class... Args>
class SignalProxy
{
public:
    explicit SignalProxy(const Signal<Args...>& target) : target_(target.impl()) {}

    // Callable on any thread; returns what the post returned.
    bool operator()(const std::remove_cvref_t<Args>&... args) const
    {
        return MessageDelegateServer::instance().post(
            makeMessageDelegate(Emit{target_}, std::remove_cvref_t<Args>(args)...));
    }

private:
    // Runs on the main thread.
    struct Emit
    {
        std::weak_ptr<SignalImpl<Args...>> target;

        template <class... A>
        void operator()(A&&... args) const
        {
            if (auto signal = target.lock())
                signal->emit(args...);
        }
    };

    std::weak_ptr<SignalImpl<Args...>> target_;
};

template <class... Args>
SignalProxy(const Signal<Args...>&) -> SignalProxy<Args...>;

} // namespace korr
