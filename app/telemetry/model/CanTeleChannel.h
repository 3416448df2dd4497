#pragma once
// The CAN telemetry setup of a calibration's definition, from object names
// (compared without regard to case, alternative names included).
//
// korr::CanTeleChannel N: the channel options "ctele<N> speed", " bit rate",
// " rate" and " enable" (each null when absent), the identifier table
// (telemetry form, CanIdTable.h) and its messages, indexed by message number
// - 1 (null for a number without data slots).
//
// korr::CANTeleMsg n of channel N: a telemetry stream whose data slots are the
// options "ctele<N> m<nn><w|b><k>" (nn two digits, k counted from 1; a word
// slot k starts at byte 2k - 2, a byte slot at byte k - 1), with byte-order
// flags "ctele<N> m<nn>.<b> lsb" or, failing that, " bigend" for byte
// numbers b = 1..8, the extended flag (" id<n> ext", " Extended<nn>",
// " id<nn> ext", the first that exists), the rate (" m<nn> rate", else
// " rate<n>"), the byte count (" m<nn> bytes") and the disable option
// (" m<nn> disable"). Its identifier is the table's standard or, for an
// extended message that has one, extended accessor at n.
//
// Building raises InvalidCTeleSetup for two slot options starting at one
// byte, for a slot numbered 0 (it would start before the message) and for a
// slot starting at byte 64 or later (past the longest, CAN FD, frame);
// message number 00 is ignored. A data slot's raw value is a comms code.
//
// korr::CanTeleChannelList: channels 1, 2, ... up to the first without
// messages (at most 255). Everything is rebuilt, never updated, and keeps
// plain pointers to options of the definition, which it must not outlive.
// Main thread only.
#include "app/telemetry/model/CanIdTable.h"
#include "app/telemetry/model/TelemetryErrors.h"
#include "app/telemetry/model/TelemetryStream.h"

#include <vector>

namespace vellora {
class ICalibration;
}

namespace Zephrin5 {
struct Location;
}

namespace korr {

class CanTeleChannel;
class DbcMessage;
class DbcNetwork;

class CANTeleMsg : public TelemetryStream
{
public:
    // Bytes a message may reach: those of a CAN FD frame.
    static constexpr unsigned kMaxBytes = 64;

    CANTeleMsg(const CanIdTable& table, unsigned channel, unsigned number, vellora::Vdf& vdf);
    CANTeleMsg(const CANTeleMsg&) = delete;
    CANTeleMsg& operator=(const CANTeleMsg&) = delete;

    unsigned slotWidth(unsigned index) const override;
    // The byte-count option's value when the message has one, else
    // computedByteCount.
    unsigned byteCount() const override;
    bool fixedValuesEnabled() const override { return fixedValuesEnabled_; }
    // The clipboard form: element "ctele_msg" with the message's settings
    // and one "slot" child per data slot.
    String messageText() const override;
    // Applies a text of messageText's form; anything else changes nothing.
    void applyMessageText(const String& text) override;

    unsigned messageNumber() const { return number_; }
    bool isExtended() const;
    // The extended accessor for an extended message that has one, else the
    // standard accessor; either may be null.
    CanIdAccessor* idAccessor() const;
    CanIdAccessor* standardId() const { return standard_.get(); }
    CanIdAccessor* extendedId() const { return extended_.get(); }
    // The bytes up to the last used slot, a 2-byte value at an even index
    // counted whole.
    unsigned computedByteCount() const;
    // Writes computedByteCount to the byte-count option when it differs.
    void syncByteCount();

    vellora::Option* extendedOption() const { return extendedFlag_; }
    vellora::Option* rateOption() const { return rate_; }
    vellora::Option* byteCountOption() const { return bytes_; }
    vellora::Option* disableOption() const { return disable_; }

    // Adds the message to the network as DBC message "CTele<N>_M<n>": its
    // identifier (bit 31 set when extended), size (the byte-count option's
    // value, else 8) and one signal per description of each slot group.
    // A signal's byte order and start bit follow the order the message
    // sends the value's bytes in: Intel when least significant first.
    DbcMessage& toDbcMessage(DbcNetwork& network, const CanTeleChannel& channel) const;

    // Places a slot option while the channel is built: the option already at
    // the byte, or null.
    vellora::Option* addSlot(unsigned offset, vellora::Option& option)
    {
        return placeSlot(offset, option);
    }

private:
    // The slot's code names a valid 2-byte value.
    bool refersToWord(unsigned index) const;

    unsigned number_;
    RCPtr<CanIdAccessor> standard_;
    RCPtr<CanIdAccessor> extended_;
    vellora::Option* extendedFlag_ = nullptr;
    vellora::Option* rate_ = nullptr;
    vellora::Option* bytes_ = nullptr;
    vellora::Option* disable_ = nullptr;
    bool fixedValuesEnabled_ = true;
};

class CanTeleChannel : public RCObject
{
public:
    static constexpr unsigned kMaxMessages = 99;

    // Throws InvalidCTeleSetup.
    CanTeleChannel(unsigned channel, vellora::Vdf& vdf);
    CanTeleChannel(const CanTeleChannel&) = delete;
    CanTeleChannel& operator=(const CanTeleChannel&) = delete;

    unsigned channelNumber() const { return channel_; }
    vellora::Vdf& definition() const { return vdf_; }
    // The length of the message list, gaps included.
    unsigned messageCount() const { return unsigned(messages_.size()); }
    // Null for a gap or past the end.
    CANTeleMsg* messageAt(unsigned index) const;
    const CanIdTable& idTable() const { return table_; }

    vellora::Option* speedOption() const { return speed_; }
    vellora::Option* bitRateOption() const { return bitRate_; }
    vellora::Option* rateOption() const { return rate_; }
    vellora::Option* enableOption() const { return enable_; }

    // The setup file (".cts") of the channel: writes it, saved through a
    // temporary file renamed over the path. Throws InvalidCTeleSetup for a
    // slot whose value is more than 2 bytes, korr::Exception naming the path
    // when the file cannot be written.
    void exportSetup(const String& path) const;
    // Reads a setup file into the calibration the definition is bound to and
    // appends the parameter names the definition lacks to `missing`. Throws
    // korr::Exception, changing nothing, for a file it cannot use.
    void importSetup(const String& path, std::vector<String>& missing);
    // The same from a file or a store image in memory.
    void importSetup(const Zephrin5::Location& source, std::vector<String>& missing);

private:
    unsigned channel_;
    vellora::Vdf& vdf_;
    CanIdTable table_;
    std::vector<RCPtr<CANTeleMsg>> messages_;
    vellora::Option* speed_ = nullptr;
    vellora::Option* bitRate_ = nullptr;
    vellora::Option* rate_ = nullptr;
    vellora::Option* enable_ = nullptr;
};

// Writes the channel as a DBC file (network "<ECU>_CTele<N>", node the ECU
// definition's name made a DBC name), skipping messages whose identifier and
// byte count are both 0; false when the file cannot be written.
bool exportCanTelemetryDbc(const CanTeleChannel& channel, const String& path);

class CanTeleChannelList
{
public:
    static constexpr unsigned kMaxChannels = 255;

    // Replaces the channels by those of the calibration's definition; none
    // for a null calibration or one without a definition. Lets
    // InvalidCTeleSetup through, leaving the list empty.
    void rebuild(vellora::ICalibration* calibration);

    vellora::ICalibration* calibration() const { return calibration_; }
    unsigned channelCount() const { return unsigned(channels_.size()); }
    // Null past the end.
    CanTeleChannel* channelAt(unsigned index) const;

private:
    vellora::ICalibration* calibration_ = nullptr;
    std::vector<RCPtr<CanTeleChannel>> channels_;
};

// The definition of the calibration declares a CAN telemetry channel; an
// invalid declaration is logged as a warning and answers false.
bool HasCanTelemetry(vellora::ICalibration* calibration);

} // namespace korr
