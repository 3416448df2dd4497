#pragma once
// The CAN receive setup of a calibration's definition, from object names.
//
// korr::CANRxChannel N: its identifier table (receive form "can<N> rxid...",
// CanIdTable.h) and one message per number from 1 up to the highest number
// that has standard identifier options; a number between without them is a
// message without an identifier accessor.
//
// korr::CANRxMessage n of channel N: the four identifier accessors at n of
// the table (standard, mask, extended, extended mask; each may be absent),
// the extended flag "CAN<N> RXID Extended<nn>" and the mask's extended flag
// "CAN<N> RXIDM Extended<nn>" (nn two digits), and the four received words,
// the parameters "CAN<N> RX<n> W1" to "W4". Names are matched without regard
// to case, alternative names included.
//
// korr::CANRxChannelList: channels 1, 2, ... up to the first without messages
// (at most 255). Building lets InvalidCTeleSetup of the identifier table
// through. Everything is rebuilt, never updated, and keeps plain pointers to
// objects of the definition, which it must not outlive. Main thread only.
#include "app/telemetry/model/CanIdTable.h"

#include <array>
#include <memory>
#include <vector>

namespace vellora {
class ICalibration;
class Option;
class Parameter;
class Vdf;
} // namespace vellora

namespace korr {

class CANRxMessage : public RCObject
{
public:
    static constexpr unsigned kWordCount = 4;

    CANRxMessage(const CanIdTable& table, unsigned channel, unsigned number, vellora::Vdf& vdf);

    unsigned messageIndex() const { return number_ - 1; }
    unsigned messageNumber() const { return number_; }
    CanIdAccessor* standardId() const { return standard_.get(); }
    CanIdAccessor* idMask() const { return mask_.get(); }
    CanIdAccessor* extendedId() const { return extended_.get(); }
    CanIdAccessor* extendedIdMask() const { return extendedMask_.get(); }

    // The extended flag exists and is not zero.
    bool isExtended() const;
    // The extended accessor for an extended message that has one, else the
    // standard accessor; either may be null.
    CanIdAccessor* idAccessor() const;
    // The received word (index 0 to 3), or null.
    vellora::Parameter* word(unsigned index) const;
    vellora::Option* extendedOption() const { return extendedFlag_; }
    vellora::Option* maskExtendedOption() const { return maskExtendedFlag_; }

private:
    unsigned number_;
    RCPtr<CanIdAccessor> standard_;
    RCPtr<CanIdAccessor> mask_;
    RCPtr<CanIdAccessor> extended_;
    RCPtr<CanIdAccessor> extendedMask_;
    vellora::Option* extendedFlag_ = nullptr;
    vellora::Option* maskExtendedFlag_ = nullptr;
    std::array<vellora::Parameter*, kWordCount> words_{};
};

class CANRxChannel : public RCObject
{
public:
    CANRxChannel(unsigned channel, vellora::Vdf& vdf);

    unsigned channelNumber() const { return channel_; }
    unsigned messageCount() const { return unsigned(messages_.size()); }
    // Null past the end.
    CANRxMessage* messageAt(unsigned index) const;
    const CanIdTable& idTable() const { return table_; }

private:
    unsigned channel_;
    CanIdTable table_;
    std::vector<RCPtr<CANRxMessage>> messages_;
};

class CANRxChannelList
{
public:
    static constexpr unsigned kMaxChannels = 255;

    // Replaces the channels by those of the calibration's definition; none
    // without a calibration or definition.
    void rebuild(vellora::ICalibration* calibration);

    vellora::ICalibration* calibration() const { return calibration_; }
    unsigned channelCount() const { return unsigned(channels_.size()); }
    // Null past the end.
    CANRxChannel* channelAt(unsigned index) const;

private:
    vellora::ICalibration* calibration_ = nullptr;
    std::vector<RCPtr<CANRxChannel>> channels_;
};

// The definition of the calibration declares a CAN receive channel; an
// invalid declaration is logged as a warning and answers false.
bool HasCanRX(vellora::ICalibration* calibration);

} // namespace korr
