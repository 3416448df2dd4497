#pragma once
// korr::SerialTeleChannel: serial telemetry stream N of an ECU definition,
// built from option names. Its setting options are "tele<N>" followed by a
// suffix (" count", " baud", ...; each null when the definition lacks it); its
// data slots are the options named "tele<N> dataNN" and their byte-order
// flags "tele<N> dataNN bigend" (NN two digits, slot NN at index NN - 1),
// names compared without regard to case. Every slot is one byte wide.
//
// Building throws InvalidSerialTelemetrySetup when two options claim one slot
// (names differing only in case), and when an option names slot 00, which
// comes before the first byte of the stream.
//
// korr::SerialTeleChannelList: the channels of a calibration's definition,
// channel 1 first, up to the first number without data options (at most 255).
// HasSerialTelemetry answers whether a calibration's definition declares a
// channel; an invalid definition is logged as a warning and answers false.
//
// Channels are rebuilt, never updated; they keep plain pointers to options of
// the definition and must not outlive it. Main thread only.
#include "app/telemetry/model/TelemetryErrors.h"
#include "app/telemetry/model/TelemetryStream.h"

#include <array>
#include <vector>

namespace vellora {
class ICalibration;
}

namespace Zephrin5 {
class LegacySession;
struct Location;
} // namespace Zephrin5

namespace korr {

class SerialTeleChannel : public TelemetryStream
{
public:
    enum Setting : unsigned
    {
        Count,
        Baud,
        AlternativePort,
        Channel,
        ChecksumAll,
        ChecksumInverted,
        Disable,
        UartEnable,
        Header,
        Mode9Bit,
        ModeOdd,
        ModeParity,
        SettingCount
    };
    // The suffix of a setting's option name (" count", " baud", ...).
    static const char* settingSuffix(Setting setting);

    SerialTeleChannel(unsigned channel, vellora::Vdf& vdf);

    unsigned slotWidth(unsigned) const override { return 1; }
    // The leading used slots, held to the count option's value when there is one.
    unsigned byteCount() const override;
    bool fixedValuesEnabled() const override { return fixedValuesEnabled_; }
    String messageText() const override { return {}; }
    void applyMessageText(const String&) override {}

    unsigned channelNumber() const { return channel_; }
    vellora::Option* setting(Setting which) const { return settings_[which]; }
    vellora::Option* countOption() const { return settings_[Count]; }
    vellora::Option* baudOption() const { return settings_[Baud]; }
    vellora::Option* alternativePortOption() const { return settings_[AlternativePort]; }
    vellora::Option* channelOption() const { return settings_[Channel]; }
    vellora::Option* checksumAllOption() const { return settings_[ChecksumAll]; }
    vellora::Option* checksumInvertedOption() const { return settings_[ChecksumInverted]; }
    vellora::Option* disableOption() const { return settings_[Disable]; }
    vellora::Option* uartEnableOption() const { return settings_[UartEnable]; }
    vellora::Option* headerOption() const { return settings_[Header]; }
    vellora::Option* mode9BitOption() const { return settings_[Mode9Bit]; }
    vellora::Option* modeOddOption() const { return settings_[ModeOdd]; }
    vellora::Option* modeParityOption() const { return settings_[ModeParity]; }

    // The used slots from slot 0 up to the first empty or zero one.
    unsigned leadingSlotCount() const;
    // Writes leadingSlotCount to the count option when its value differs.
    void syncByteCount();

    // ---- Setup files (".sts", layout in TeleDetails.h) ----
    // Writes the setup into a new file at the path, replacing it whole;
    // korr::Exception naming the path when it cannot be saved (the file is
    // then left as it was). The domain errors of the parameter builder pass.
    void exportSetup(const String& path) const;
    // Appends the details item under the session's root and writes the
    // settings and the slot groups there; the current item is the root again
    // afterwards.
    void writeSetup(Zephrin5::LegacySession& session) const;
    // Reads the file whole, then writes the options of this channel that
    // exist: the settings and every data slot (a slot the file leaves out
    // becomes empty; a code that the slot's option cannot hold too). Names
    // of the file that `definition` lacks are returned in `missing`.
    // korr::Exception "Failed to open file", "Failed to locate telemetry
    // details in the file" or "Calibration is not bound to ECU definition.",
    // each before any option is written.
    void importSetup(const String& path, std::vector<String>& missing,
                     const vellora::Vdf& definition);
    void importSetup(const Zephrin5::Location& source, std::vector<String>& missing,
                     const vellora::Vdf& definition);

private:
    unsigned channel_;
    std::array<vellora::Option*, SettingCount> settings_{};
    bool fixedValuesEnabled_ = true;
};

class SerialTeleChannelList
{
public:
    static constexpr unsigned kMaxChannels = 255;

    // Replaces the channels by those of the calibration's definition; none
    // for a null calibration or one without a definition. Lets
    // InvalidSerialTelemetrySetup through, leaving the list empty.
    void rebuild(vellora::ICalibration* calibration);

    vellora::ICalibration* calibration() const { return calibration_; }
    unsigned count() const { return unsigned(channels_.size()); }
    // Null past the end.
    SerialTeleChannel* channelAt(unsigned index) const;

private:
    vellora::ICalibration* calibration_ = nullptr;
    std::vector<RCPtr<SerialTeleChannel>> channels_;
};

bool HasSerialTelemetry(vellora::ICalibration* calibration);

} // namespace korr
