#pragma once
// vellora::EcuTxnControl: the control object a progress view makes for one
// chain of ECU transactions. Every transaction of the chain registers here
// when its control is set (EcuTransaction::setControl) and unregisters from
// the control it had before; the view follows the registry through
// `changed`. A user's abort reaches every registered transaction through
// `abortRequested`.
//
// vellora::AbortRequest: the abort target of an ECU operation that is not a
// transaction: invoking it cancels the operation with its identifier on the
// comms layer of an ECU (CommsApi::cancelRequest), unless that layer has
// died. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/CommsApi.h"

#include <cstdint>
#include <vector>

namespace vellora {

class EcuTransaction;

class EcuTxnControl : public korr::RefCountedGuardedObject
{
public:
    // Connects abortRequested to the abort of the registered transactions.
    EcuTxnControl();
    ~EcuTxnControl() override = default;

    // Adds the transaction once; null is ignored.
    void registerTransaction(EcuTransaction* transaction);
    // Removes every entry of the transaction.
    void unregisterTransaction(EcuTransaction* transaction);
    // The registered transactions that are still alive, in registration order.
    std::vector<EcuTransaction*> transactions() const;
    bool contains(const EcuTransaction* transaction) const;

    // The registry changed.
    korr::Signal<> changed;
    // The user asked to abort the run: every registered transaction that is
    // alive and not aborted yet is aborted (EcuTransaction::abort), in
    // registration order.
    korr::Signal<> abortRequested;

private:
    void abortTransactions();

    std::vector<korr::GuardedPtr<EcuTransaction>> transactions_;
};

class AbortRequest
{
public:
    AbortRequest(CommsApi* target, RequestId operation) : target_(target), operation_(operation) {}

    // Cancels the operation on the target; nothing when the target died.
    void operator()() const
    {
        if (CommsApi* target = target_.get())
            target->cancelRequest(operation_);
    }

    CommsApi* target() const { return target_.get(); }
    RequestId operation() const { return operation_; }

private:
    korr::GuardedPtr<CommsApi> target_;
    RequestId operation_ = 0;
};

} // namespace vellora
