#include "ecu/definition/InternalLoggingSetup.h"

#include "ecu/definition/EcuLogCodes.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

// The raw value truncated toward zero is 0 (NaN counts as 0).
bool truncatesToZero(const Var& raw)
{
    if (raw.isFloating())
        return !(std::fabs(raw.toDouble()) >= 1.0);
    return raw.payload() == 0;
}

} // namespace

Var InternalLoggingChannel::value(ICalibration* calibration) const
{
    if (!dataObject)
        return {};
    return dataObject->getRaw(0, nullptr, calibration);
}

bool InternalLoggingChannel::bigEndian() const
{
    return !dataObject || dataObject->endianMode() == EndianMode::BigEndian;
}

int InternalLoggingSetup::slotCount() const
{
    return channels_.empty() ? 0 : channels_.back().index + 1;
}

int InternalLoggingSetup::group1Size() const
{
    switch (formatCode_) {
    case kFormatLinear:
        return slotCount();
    case kFormatV006:
        return 6;
    case kFormatZr80:
        return 24;
    default:
        return 7;
    }
}

int InternalLoggingSetup::group2Size() const
{
    return formatCode_ == kFormatV006 ? 8 : 0;
}

int InternalLoggingSetup::groupOf(int index) const
{
    const std::int64_t first = group1Size();
    if (index < first)
        return 1;
    if (index < first + group2Size())
        return 2;
    return 3;
}

std::int64_t InternalLoggingSetup::logRate(ICalibration* calibration) const
{
    if (!rateItem_)
        return 0;
    const Var raw = rateItem_->getRaw(0, nullptr, calibration);
    if (raw.isUndefined())
        return 0;
    if (raw.isFloating()) {
        const double value = std::trunc(raw.toDouble());
        // NaN and values beyond the range read as no rate.
        if (!(std::fabs(value) < 9.0e18))
            return 0;
        return std::int64_t(value);
    }
    if (raw.isSigned())
        return std::int64_t(raw.payload());
    const std::uint64_t value = raw.payload();
    return value > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(value);
}

std::vector<InternalLoggingSetup> internalLoggingSetups(const Vdf& vdf, ICalibration* calibration)
{
    InternalLoggingSetup setup;
    vdf.forEachItem([&](VdfItem& item) {
        const std::uint32_t number = logCodeNumber(item.name());
        if (number == 0)
            return;
        InternalLoggingChannel channel;
        channel.item = &item;
        channel.index = int(number - 1);
        const Var raw = item.getRaw(0, nullptr, calibration);
        if (!raw.isUndefined() && !truncatesToZero(raw))
            channel.logAddress = raw.toComCode();
        setup.channels_.push_back(channel);
    });
    if (setup.channels_.empty())
        return {};
    // By slot; of two items on one slot the first in definition order stays.
    std::stable_sort(setup.channels_.begin(), setup.channels_.end(),
                     [](const InternalLoggingChannel& a, const InternalLoggingChannel& b) {
                         return a.index < b.index;
                     });
    setup.channels_.erase(std::unique(setup.channels_.begin(), setup.channels_.end(),
                                      [](const InternalLoggingChannel& a,
                                         const InternalLoggingChannel& b) {
                                          return a.index == b.index;
                                      }),
                          setup.channels_.end());
    for (InternalLoggingChannel& channel : setup.channels_) {
        if (channel.logAddress.isEmpty())
            continue;
        const std::vector<EcuObject*> objects =
            vdf.objectsOverlapping(channel.logAddress.toDataRef());
        if (!objects.empty())
            channel.dataObject = objects.front();
    }

    const bool linear =
        vdf.findSystemConstant("linear_log") != nullptr || vdf.findItem("linear_log") != nullptr;
    if (linear)
        setup.formatCode_ = InternalLoggingSetup::kFormatLinear;
    else if (const auto* row = vdf.findSystemConstant("LOG_TYPE"); row && row->size() >= 2)
        setup.formatCode_ = logTypeMode((*row)[1]);
    setup.rateItem_ = vdf.findItem("log rate", Vdf::kIgnoreCase);
    std::vector<InternalLoggingSetup> setups;
    setups.push_back(std::move(setup));
    return setups;
}

} // namespace vellora
