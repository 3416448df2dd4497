/*
 * Gathers changes from the holder's signals and from live ECU samples into the one mark dirty_,
 * which onTick answers by calling the owner. setMetaObject and setHolder both take down the
 * connections and the live subscription first, store the new pointer, then build them again for
 * the new pair. The subscription exists only while the listener is enabled, the holder is an Ecu
 * and the object is a Parameter with an address.
 */
#include "app/script_tools/MetaObjectListener.h"

#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <cstring>

namespace txcore {

MetaObjectListener::MetaObjectListener(korr::Signal0* tick)
    : tick_(tick ? tick : &korr::gui::wx::AnimTimer::shared()->tick)
{
    tickConnection_ = tick_->connect(this, &MetaObjectListener::onTick);
}

MetaObjectListener::~MetaObjectListener()
{
    // The registered listener calls back into this object, so it has to leave the Ecu first.
    unsubscribe();
    tickConnection_.disconnect();
    calibrationConnection_.disconnect();
    volatileConnection_.disconnect();
}

void MetaObjectListener::setMetaObject(vellora::MetaObject* object)
{
    calibrationConnection_.disconnect();
    volatileConnection_.disconnect();
    unsubscribe();
    ranges_.clear();
    object_ = object;
    if (object)
        ranges_.addObject(*object);
    connectRanges();
    // The first sample of the new object then counts as a change even if its bytes equal the old
    // object's last ones.
    hasLastValue_ = false;
    if (enabled_)
        subscribe();
    dirty_ = true;
}

void MetaObjectListener::setHolder(vellora::ICalibration* holder)
{
    calibrationConnection_.disconnect();
    volatileConnection_.disconnect();
    // Must come before holder_ changes: unsubscribe removes the listener from the Ecu that holder_
    // points to.
    unsubscribe();
    holder_ = holder;
    connectRanges();
    if (enabled_)
        subscribe();
    hasLastValue_ = false;
    dirty_ = true;
}

void MetaObjectListener::connectRanges()
{
    if (!holder_ || !object_.get())
        return;
    calibrationConnection_ =
        holder_->calChanged.connect(this, &MetaObjectListener::onRangesChanged);
    volatileConnection_ =
        holder_->volatileChanged.connect(this, &MetaObjectListener::onRangesChanged);
}

void MetaObjectListener::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        tickConnection_.disconnect();
        unsubscribe();
        return;
    }
    if (!tickConnection_.isConnected())
        tickConnection_ = tick_->connect(this, &MetaObjectListener::onTick);
    subscribe();
    dirty_ = true;
}

void MetaObjectListener::subscribe()
{
    if (subscribed_)
        return;
    auto* ecu = dynamic_cast<vellora::Ecu*>(holder_);
    auto* channel = dynamic_cast<vellora::Parameter*>(object_.get());
    if (!ecu || !channel)
        return;
    const vellora::EcuDataRef range = channel->address(-1, holder_);
    if (!range.hasAddress())
        return;
    vellora::DataListener listener;
    listener.callback =
        vellora::DataListenerCallback::of<MetaObjectListener, &MetaObjectListener::onLiveValue>(
            this);
    listener.address = range.address;
    // A range of size 0 is still registered with one byte.
    listener.size = std::max<std::uint32_t>(range.size, 1);
    listener.page = range.page;
    // On refusal subscribed_ stays false, so the next subscribe() tries again.
    if (!ecu->addDataListener(listener))
        return;
    ecu->commsApi().dataListenersChanged();
    listener_ = listener;
    subscribed_ = true;
}

void MetaObjectListener::unsubscribe()
{
    if (!subscribed_)
        return;
    subscribed_ = false;
    if (auto* ecu = dynamic_cast<vellora::Ecu*>(holder_)) {
        ecu->removeDataListener(*listener_);
        ecu->commsApi().dataListenersChanged();
    }
    listener_.reset();
}

void MetaObjectListener::onRangesChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    if (ranges_.touches(changes))
        dirty_ = true;
}

void MetaObjectListener::onLiveValue(const vellora::DataListenerRecord& record, std::uint32_t,
                                     std::uint32_t)
{
    // Filled with zeros so that short records compare cleanly: a 2-byte sample is compared as its
    // 2 bytes and 14 zeros. Longer records are cut to 16 bytes, and a record without data counts
    // as all zeros.
    std::array<std::uint8_t, 16> sample{};
    if (record.data)
        std::memcpy(sample.data(), record.data, std::min<std::size_t>(record.size, sample.size()));
    if (hasLastValue_ && sample == lastValue_)
        return;
    lastValue_ = sample;
    hasLastValue_ = true;
    dirty_ = true;
}

void MetaObjectListener::onTick()
{
    if (!dirty_ || !enabled_ || !callback_)
        return;
    // The callback may delete this listener; the guarded pointer tells so before dirty_ is
    // written.
    const korr::GuardedPtr<MetaObjectListener> self(this);
    const bool taken = callback_(*this);
    if (self.get() && taken)
        dirty_ = false;
}

vellora::Var MetaObjectListener::value()
{
    vellora::MetaObject* object = object_.get();
    if (!object)
        return {};
    return object->getReal(0, holder_);
}

} // namespace txcore
