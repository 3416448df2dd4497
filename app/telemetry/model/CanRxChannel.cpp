/*
 * Builds the receive channels of a definition by looking up objects under names made from channel
 * and message numbers. The list creates channels in ascending order; each channel first builds its
 * identifier table, whose standard list then decides how many messages it creates. Messages take
 * their accessors from that table and look up flags and words themselves, and all of these may be
 * null.
 */
#include "app/telemetry/model/CanRxChannel.h"

#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

namespace korr {

CANRxMessage::CANRxMessage(const CanIdTable& table, unsigned channel, unsigned number,
                           vellora::Vdf& vdf)
    : number_(number), standard_(CanIdTable::at(table.standardIds(), number)),
      mask_(CanIdTable::at(table.idMasks(), number)),
      extended_(CanIdTable::at(table.extendedIds(), number)),
      extendedMask_(CanIdTable::at(table.extendedIdMasks(), number))
{
    // The flag names use a two-digit number and the word names below an unpadded one: "CAN1 RXID
    // Extended03" but "CAN1 RX3 W1".
    extendedFlag_ = vdf.findOption(
        String("CAN%1 RXID Extended%2").arg(channel).arg(number, 2, 10, '0'), false, true);
    maskExtendedFlag_ = vdf.findOption(
        String("CAN%1 RXIDM Extended%2").arg(channel).arg(number, 2, 10, '0'), false, true);
    for (unsigned w = 0; w < kWordCount; ++w)
        words_[w] = vdf.findParameter(String("CAN%1 RX%2 W%3").arg(channel).arg(number).arg(w + 1),
                                      false, true);
}

bool CANRxMessage::isExtended() const
{
    if (!extendedFlag_)
        return false;
    // An undefined flag value counts as not extended.
    const vellora::Var value = extendedFlag_->readScaled({});
    return value.isDefined() && value.toDouble() != 0.0;
}

CanIdAccessor* CANRxMessage::idAccessor() const
{
    if (isExtended() && extended_)
        return extended_.get();
    return standard_.get();
}

vellora::Parameter* CANRxMessage::word(unsigned index) const
{
    return index < kWordCount ? words_[index] : nullptr;
}

CANRxChannel::CANRxChannel(unsigned channel, vellora::Vdf& vdf)
    : channel_(channel), table_(vdf, channel, CanIdTable::Form::Receive)
{
    // The list is indexed by the two-digit number; index 0 is no message.
    const std::size_t length = table_.standardIds().size();
    // Index 0 is not counted, and the test for an empty list keeps the unsigned subtraction from
    // wrapping around.
    const unsigned count = length > 0 ? unsigned(length - 1) : 0;
    for (unsigned n = 1; n <= count; ++n)
        messages_.push_back(makeRC<CANRxMessage>(table_, channel, n, vdf));
}

CANRxMessage* CANRxChannel::messageAt(unsigned index) const
{
    return index < messages_.size() ? messages_[index].get() : nullptr;
}

void CANRxChannelList::rebuild(vellora::ICalibration* calibration)
{
    // The old channels go first and the new ones are collected in a local list, so an exception
    // from the identifier table leaves this list empty rather than half filled.
    channels_.clear();
    calibration_ = calibration;
    vellora::Vdf* vdf = calibration ? calibration->vdf() : nullptr;
    if (!vdf)
        return;
    std::vector<RCPtr<CANRxChannel>> built;
    for (unsigned n = 1; n <= kMaxChannels; ++n) {
        RCPtr<CANRxChannel> channel = makeRC<CANRxChannel>(n, *vdf);
        // The first channel without messages ends the search, so channel 3 is not looked at when
        // channel 2 has none.
        if (channel->messageCount() == 0)
            break;
        built.push_back(std::move(channel));
    }
    channels_ = std::move(built);
}

CANRxChannel* CANRxChannelList::channelAt(unsigned index) const
{
    return index < channels_.size() ? channels_[index].get() : nullptr;
}

bool HasCanRX(vellora::ICalibration* calibration)
{
    try {
        // A temporary list is built just for the answer. A null calibration gives no channels and
        // therefore false, without a warning.
        CANRxChannelList list;
        list.rebuild(calibration);
        return list.channelCount() > 0;
    } catch (const Exception& e) {
        logging::logWarning("CAN Telemetry Definition in ECU Definition File is Invalid:\n\n",
                            e.message());
        return false;
    }
}

} // namespace korr
