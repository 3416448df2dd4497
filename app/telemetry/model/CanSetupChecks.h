#pragma once
// What the CAN telemetry and CAN receive windows show of their channels,
// without windows: the channel's name from the definition, the problem of a
// channel's messages, the CAN identifier as text, the "Show Info" report and
// the received words of a receive message.
//
// Channel names: the definition's system constants hold rows
// "CAN_CHANNEL_NAME", <channel>, <name>. The second cell is the channel's
// number as the option names count it ("ctele1 ...", "can1 rxid...": 1 for
// the first channel), in decimal; blanks around it are ignored and a
// leading "+" or zeros are allowed ("01" is channel 1), anything else in it
// names no channel. A row with fewer than three cells or an empty third
// cell names nothing; of several rows for one channel the last wins. The
// same rows name the channel of a telemetry and of a receive setup.
//
// Main thread only: everything reads the calibration the definition is bound
// to.
#include "app/telemetry/model/TelemetryDetails.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace korr {

class CANRxMessage;
class CanIdAccessor;
class CanTeleChannel;
class CANTeleMsg;

// The channel's name, or empty when no row names it.
String canChannelName(const vellora::Vdf& vdf, unsigned channelNumber);
// The name of the tab of the channel numbered n: its name, else "CAN <n>".
String canChannelTabName(const vellora::Vdf& vdf, unsigned channelNumber);

// A message without a disable option, or whose disable value is 0.
bool isCanMessageEnabled(const CANTeleMsg& message);
// The identifier of the message's accessor; 0 without one.
std::uint32_t canMessageId(const CANTeleMsg& message);

// The first problem of the channel's messages, or empty: two enabled
// messages with one identifier (compared by value, whatever their kinds),
// else enabled messages of both identifier kinds, else a current message
// (may be null) that is disabled. Messages are numbered from 1.
String canTelemetryProblem(const CanTeleChannel& channel, const CANTeleMsg* current);

// The identifier as the windows show it: "0x" and 8 (extended) or 3 upper-
// case hex digits with hexIds, else decimal. Empty without an accessor.
String canIdShownText(const CanIdAccessor* id, bool extended, bool hexIds);

// The "Show Info" report of a channel: the title names the channel (and its
// name), one section per message number, the footer the channel's speed and
// bit rate.
TelemetryDetails canTelemetryReport(const CanTeleChannel& channel);

// The received words of the message as "w1 w2 w3 w4": each word's raw value
// in upper-case hex, two digits a byte of its type, empty for a word without
// a parameter; words are read from the calibration.
String canRxWordsText(const CANRxMessage& message, vellora::ICalibration* calibration);

} // namespace korr
