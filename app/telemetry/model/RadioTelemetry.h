#pragma once
// Radio telemetry: a base-station receiver, itself an ECU, holds the bytes of
// the CAN messages a car sends it in receive buffers, parameters named
// "candata<c>_m<nn><w|b><k>" (c = 1..15 the CANDATA channel, nn = 01..98 the
// message, k the slot from 1: a word slot k at byte 2k - 2, a byte slot at
// byte k - 1; names compared without regard to case).
//
// korr::CanDataChannelList: the CANDATA channels of a receiver definition,
// indexed by channel number - 1 (null for a number without buffers); each
// channel's messages by message number - 1, each message's buffers by byte
// offset (8 to start with, a later name for a byte replacing an earlier one).
//
// korr::generateRadioTelemetry writes, for a transmitting calibration's CAN
// telemetry, a copy of the receiver's definition with one parameter per
// transmitted value (category "generated_radio_telemetry" under "generated",
// emptied first, so a second run replaces the first run's parameters) and a
// calibration aspect that sets the receiver's own CAN telemetry to forward the
// buffers with the transmitter's identifiers and rates. Transmitter channel
// i pairs with CANDATA channel i, message j with message j; pairs missing a
// side are skipped. The new parameters are appended to the copy's parameter
// table, each at its buffer's memory.
//
// A receiver parameter of one signal (makeReceiverParameter) lies in the one
// 16-bit buffer word the signal's bits fall in (none when they span two
// words or the word has no buffer); its name is the signal's "korr_name"
// (else its name) + " (CAN<n>)", " (CAN<n>.1)", ... until free; a signal
// narrower than 16 bits gets the bits of its word as the mask and its factor
// divided by 2^(lowest mask bit). It is reciprocal only when the signal has a
// non-zero "korr_reciprocal" attribute (the export never writes one), and
// shows decimals unless a "korr_is_float_output" attribute is 0. Main thread
// only.
#include "app/telemetry/model/CanDbc.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuDataRef.h"

#include <array>
#include <vector>

namespace vellora {
class ICalibration;
class Parameter;
class Vdf;
} // namespace vellora

namespace korr {

class CanTeleChannel;

class CANDATAMessage : public RCObject
{
public:
    explicit CANDATAMessage(unsigned number) : number_(number), slots_(8, nullptr) {}

    unsigned messageNumber() const { return number_; }
    const std::vector<vellora::Parameter*>& slots() const { return slots_; }
    // Null past the end or for an empty byte.
    vellora::Parameter* slotAt(unsigned offset) const;
    // Places the parameter at the byte, replacing the one there.
    void setSlot(unsigned offset, vellora::Parameter& parameter);

private:
    unsigned number_;
    std::vector<vellora::Parameter*> slots_;
};

class CANDATAChannel : public RCObject
{
public:
    static constexpr unsigned kMaxMessage = 98;

    explicit CANDATAChannel(unsigned number) : number_(number) {}

    unsigned channelNumber() const { return number_; }
    unsigned messageCount() const { return unsigned(messages_.size()); }
    CANDATAMessage* messageAt(unsigned index) const;
    // The message of the number, created when absent.
    CANDATAMessage& message(unsigned number);

private:
    unsigned number_;
    std::vector<RCPtr<CANDATAMessage>> messages_;
};

class CanDataChannelList
{
public:
    static constexpr unsigned kMaxChannels = 15;

    void build(const vellora::Vdf& definition);

    unsigned channelCount() const { return unsigned(channels_.size()); }
    // Null past the end or for a number without buffers.
    CANDATAChannel* channelAt(unsigned index) const;

private:
    std::vector<RCPtr<CANDATAChannel>> channels_;
};

// At least one CANDATA channel has at least one message.
bool hasCanDataChannels(const vellora::Vdf& definition);

// The buffer words of one CANDATA message for one transmitted message.
struct RadioWordMap
{
    static constexpr unsigned kWords = 4;

    RadioWordMap(const DbcMessage& message, const CANDATAMessage& buffers);

    const DbcMessage* message = nullptr;
    std::array<vellora::Parameter*, kWords> words{};
    std::array<vellora::EcuDataRef, kWords> memory{};
};

// Where a signal's bits lie in the 8 message bytes: byte k of the image
// holds bits 8k..8k+7. Zero for a signal outside the 8 bytes.
std::uint64_t dbcSignalImage(const DbcSignal& signal);
// The buffer word (0..3) that alone holds the signal's bits; -1 when none or
// several do.
int dbcSignalWord(const DbcSignal& signal);

// The new parameter of the receiver copy for the signal, or null.
vellora::Parameter* makeReceiverParameter(const RadioWordMap& map, vellora::Vdf& receiver,
                                          unsigned transmitterChannel, const DbcSignal& signal);

// Writes the receiver definition copy to `definitionPath` (in the file
// version of the transmitter's definition) and then the aspect to
// `aspectPath` (its form chosen by the extension). False, writing no aspect,
// when the definition file cannot be written; throws korr::Exception naming
// the path when the aspect cannot be saved (the definition file then stays).
// Lets InvalidCTeleSetup of the transmitter's telemetry through.
bool generateRadioTelemetry(const vellora::Vdf& receiver, vellora::ICalibration& transmitter,
                            const String& definitionPath, const String& aspectPath);

} // namespace korr
