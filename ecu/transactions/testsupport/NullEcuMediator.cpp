#include "ecu/transactions/testsupport/NullEcuMediator.h"

#include <algorithm>
#include <utility>

namespace vellora::test {

NullEcuMediator::NullEcuMediator(EcuServicesPtr services) : ecu_(std::move(services)) {}

NullEcuMediator::~NullEcuMediator() = default;

bool NullEcuMediator::runImmediately(EcuTransaction* transaction, const TransactionSignals& signals)
{
    EcuTransactionPtr keep(transaction);
    // As the mediator: a transaction that completed instead of starting has
    // reported its failure itself.
    bool told = false;
    const korr::SignalConnectionTemporary listening =
        signals.completed->connect([&told](EcuError) { told = true; });
    const bool started = transaction->start(this, signals);
    listening.disconnect();
    if (started && transaction->isPending())
        active.push_back(keep);
    if (!started && !told)
        signals.completed->emit(ecuerror::kOperationFailed);
    return started;
}

void NullEcuMediator::transactionStarted(EcuTransaction* transaction)
{
    started.push_back(transaction);
}

void NullEcuMediator::transactionComplete(EcuTransaction* transaction, EcuError code)
{
    completions.emplace_back(transaction, code);
    forget(transaction);
}

void NullEcuMediator::removeTransaction(EcuTransaction* transaction)
{
    removed.push_back(transaction);
    forget(transaction);
}

std::shared_ptr<Vdf> NullEcuMediator::findDefinition(const EcuIdentityList& identities)
{
    lookups.push_back(identities);
    return installed ? installed : IEcuMediator::findDefinition(identities);
}

bool NullEcuMediator::closeCalibration()
{
    ++closeCalibrationRequests;
    return closeCalibrationAnswer;
}

void NullEcuMediator::setVdf(const std::shared_ptr<Vdf>& definition)
{
    loaded = definition;
    ecu_.setDefinition(definition.get());
}

korr::String NullEcuMediator::promptPassword(int connectReason, PasswordPromptAction& action)
{
    passwordPrompts.push_back(connectReason);
    action = PasswordPromptAction::Cancel;
    return korr::String();
}

bool NullEcuMediator::requestEngineStop()
{
    ++engineStopRequests;
    return false;
}

bool NullEcuMediator::validateLogList()
{
    ++logListValidations;
    return logListValid;
}

bool NullEcuMediator::promptResetEcu(ResetPrompt kind)
{
    resetPrompts.push_back(int(kind));
    return true;
}

EcuError NullEcuMediator::showVerifyResult(ICalibration*, bool silent)
{
    verifySilent.push_back(silent);
    return ecuerror::kOperationFailed;
}

EcuError NullEcuMediator::showVerifyRangeResult(ICalibration*, ICalibration*)
{
    ++rangeVerifies;
    return ecuerror::kOperationFailed;
}

bool NullEcuMediator::isActive(const EcuTransaction* transaction) const
{
    return std::any_of(active.begin(), active.end(),
                       [&](const EcuTransactionPtr& p) { return p.get() == transaction; });
}

int NullEcuMediator::completionsOf(const EcuTransaction* transaction) const
{
    return int(std::count_if(completions.begin(), completions.end(),
                             [&](const auto& c) { return c.first == transaction; }));
}

void NullEcuMediator::forget(EcuTransaction* transaction)
{
    std::erase_if(active, [&](const EcuTransactionPtr& p) { return p.get() == transaction; });
}

} // namespace vellora::test
