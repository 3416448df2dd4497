#pragma once
// vellora::EcuTxnControl: the control object a progress view makes for one
// chain of ECU transactions. Every transaction of the chain registers here
// when its control is set (EcuTransaction::setControl) and unregisters from
// the control it had before; the view follows the registry through
// `changed`. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <vector>

namespace vellora {

class EcuTransaction;

class EcuTxnControl : public korr::RefCountedGuardedObject
{
public:
    EcuTxnControl() = default;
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

private:
    std::vector<korr::GuardedPtr<EcuTransaction>> transactions_;
};

} // namespace vellora
