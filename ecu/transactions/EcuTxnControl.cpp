#include "ecu/transactions/EcuTxnControl.h"

#include "ecu/transactions/EcuTransaction.h"

#include <algorithm>

namespace vellora {

EcuTxnControl::EcuTxnControl()
{
    abortRequested.connect(this, &EcuTxnControl::abortTransactions);
}

void EcuTxnControl::abortTransactions()
{
    // Aborting may complete transactions and change the registry: work on a
    // guarded copy.
    const std::vector<korr::GuardedPtr<EcuTransaction>> current = transactions_;
    for (const auto& entry : current)
        if (EcuTransaction* t = entry.get(); t && !t->isAborted())
            t->abort();
}

void EcuTxnControl::registerTransaction(EcuTransaction* transaction)
{
    if (!transaction || contains(transaction))
        return;
    transactions_.emplace_back(transaction);
    changed.emit();
}

void EcuTxnControl::unregisterTransaction(EcuTransaction* transaction)
{
    const auto before = transactions_.size();
    std::erase_if(transactions_, [&](const korr::GuardedPtr<EcuTransaction>& entry) {
        return entry.rawPointer() == transaction || !entry;
    });
    if (transactions_.size() != before)
        changed.emit();
}

std::vector<EcuTransaction*> EcuTxnControl::transactions() const
{
    std::vector<EcuTransaction*> alive;
    for (const auto& entry : transactions_)
        if (EcuTransaction* t = entry.get())
            alive.push_back(t);
    return alive;
}

bool EcuTxnControl::contains(const EcuTransaction* transaction) const
{
    return std::any_of(transactions_.begin(), transactions_.end(),
                       [&](const auto& entry) { return entry && entry.get() == transaction; });
}

} // namespace vellora
