/*
 * Answers for a connected ECU by following its pointer to the definition on each call; if either
 * is null, the texts are empty and no swap is needed.
 */
#include "app/logging/PCLoggingSource.h"

#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"

namespace txcore {

korr::String PCLoggingSourceEcu::name() const
{
    vellora::Vdf* vdf = ecu_ ? ecu_->vdf() : nullptr;
    return vdf ? vdf->name() : korr::String();
}

korr::String PCLoggingSourceEcu::version() const
{
    vellora::Vdf* vdf = ecu_ ? ecu_->vdf() : nullptr;
    return vdf ? vdf->version() : korr::String();
}

bool PCLoggingSourceEcu::needsByteSwap() const
{
    vellora::Vdf* vdf = ecu_ ? ecu_->vdf() : nullptr;
    return vdf && vdf->endianMode() == vellora::EndianMode::BigEndian;
}

void PCLoggingSourceEcu::subscribe(const vellora::DataListener& listener)
{
    if (!ecu_)
        return;
    // Other exceptions reach PCLoggingHandler::addChannel(), which has already listed the
    // listener, so unsubscribeAll() will still ask for its removal.
    try {
        ecu_->addDataListener(listener);
    } catch (const vellora::DuplicateDataListenerException&) {
        // Already delivered to this handler: the channel logs once.
    }
}

void PCLoggingSourceEcu::unsubscribe(const vellora::DataListener& listener)
{
    if (ecu_)
        ecu_->removeDataListener(listener);
}

} // namespace txcore
