#include "ecu/comms/ComokRequest.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"

namespace vellora::comms {

ComokRequest::ComokRequest(KorrComms& engine) : KorrCommsRequest(engine) {}

void ComokRequest::prepare(const Vdf* definition)
{
    const std::optional<EcuValue> value = EcuValue::find(definition, "COMOK");
    if (!value || !value->isDefined()) {
        reset();
        return;
    }
    CommsCommand read;
    read.set(value->ref, commscode::kRead, 1, true);
    prepareRead(read, value);
}

void ComokRequest::prepareRead(const CommsCommand& read, const std::optional<EcuValue>& value)
{
    std::lock_guard guard(engine().queueLock());
    read_ = read;
    value_ = value;
    outstanding_.store(0);
    lastValue_.store(0);
    hasValue_ = false;
    enabled_.store(true, std::memory_order_release);
    confirmed_.store(0, std::memory_order_release);
}

void ComokRequest::reset()
{
    std::lock_guard guard(engine().queueLock());
    outstanding_.store(0);
    enabled_.store(false, std::memory_order_release);
    lastValue_.store(0);
    hasValue_ = false;
    confirmed_.store(1, std::memory_order_release);
    read_.reset();
    value_.reset();
}

void ComokRequest::markUnconfirmed()
{
    if (isEnabled())
        confirmed_.store(0, std::memory_order_release);
}

bool ComokRequest::fillOpThread(Operation& operation)
{
    if (!isEnabled() || isConfirmed())
        return false;
    std::lock_guard guard(engine().queueLock());
    if (!read_) {
        confirmed_.store(1, std::memory_order_release);
        return false;
    }
    if (outstanding_.load() >= kMaxOutstanding)
        return false;
    operation.command = *read_;
    operation.needsConfirmedLink = 0;
    if (hasValue_) {
        operation.privateA = std::int32_t(lastValue_.load());
    } else {
        operation.privateA = -1;
        lastValue_.store(255);
    }
    outstanding_.fetch_add(1);
    return true;
}

void ComokRequest::threadNotify(Operation& operation, bool& retry, bool& dropRest)
{
    retry = false;
    dropRest = false;
    int outstanding = outstanding_.load();
    while (outstanding > 0 && !outstanding_.compare_exchange_weak(outstanding, outstanding - 1)) {
    }
    if (operation.error != 0)
        return; // another poll follows
    std::uint32_t value = 0;
    {
        std::lock_guard guard(engine().queueLock());
        if (value_) {
            value = std::uint32_t(value_->decode(operation.data));
        } else {
            for (std::size_t i = 0; i < operation.data.size(); ++i)
                value |= operation.data[i];
        }
        hasValue_ = true;
    }
    lastValue_.store(value);
    if (value == 0)
        confirmed_.store(1, std::memory_order_release);
}

} // namespace vellora::comms
