#pragma once
// The recording settings and recording triggers of an STF logger root (the
// CAN transmit setup beside them is in CanTxSetup.h).
//
// Two layouts exist, chosen by the logger type:
//  - types 25, 28, 30 and 31 keep every member in a value of its own on the
//    logger root, up to two trigger sets (items 142) and a stand-alone
//    condition (item 248);
//  - types 3, 12, 15 and 16 pack flags into 1050 and 10025, keep four words
//    (10017, 10018, 10026, 10027), a list of trigger sets, and take members
//    6003 and 6026 from the packed rate codes of their kind-4 and kind-5
//    sources.
// Type 29 keeps only member 6026 (0); other types keep an empty record.
//
// A trigger set holds its mode and two conditions in its two children 110;
// a condition names its channel by channel number (255: the beacon), by a
// reference to the channel's item or by the channel's name.
//
// A new record holds the defaults below; a value missing from the store
// reads as 0 (8033 as 5000, 10026 and 10027 as 1408). Nothing here throws for
// bad store contents. One thread at a time, like the session.
#include "analysis/logs/CanTxSetup.h"
#include "analysis/logs/StfChannels.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace lumo {

// One trigger condition: a comparison of a channel against a threshold.
struct TriggerCondition
{
    bool present = false;
    std::uint8_t comparison = 0; // 1057; kind 2 sets a bit of the mode byte
    double threshold = std::numeric_limits<double>::quiet_NaN(); // 1056, engineering units
    std::uint64_t member13500 = 0;                               // the channel sensor's mask
    stf::ChannelPtr channel; // none: the condition has no channel
};

// A trigger set: its mode and its start and stop conditions.
struct TriggerSet
{
    bool present = false;
    std::uint8_t mode = 0; // 1058 of child 110 index 0
    TriggerCondition start;
    TriggerCondition stop;
};

// One port of a logger bus: a block shared between copies, a byte and two
// words, whose meaning is the logger setup's.
struct LoggerPortBlock
{
    std::shared_ptr<const void> shared;
    std::uint8_t byte = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

// A bus of the logger: two halves of a flag byte and a port each; all zero
// when new. Copies share the halves' blocks.
struct LoggerBusRecord
{
    struct Half
    {
        std::uint8_t flag = 0;
        LoggerPortBlock port;
    };
    std::array<Half, 2> halves{};
};

// The recording settings of a logger setup. Members whose meaning is the
// logger's are named by the value that stores them. Copies share the shared
// parts; a move takes the bus list over.
class RecordingSettings
{
public:
    RecordingSettings() = default;

    // Sets every trigger condition's member 13500 from its channel's sensor
    // mask, 0 for a channel without sensor or no channel.
    void refreshTriggerConditions();
    // Every trigger condition of the record: the trigger sets' start and
    // stop conditions, then the stand-alone condition.
    std::vector<TriggerCondition*> conditions();

    bool recordingEnable = false;
    // The CAN identifier of 1124 / 1144 (bit 29: extended).
    std::uint32_t rateCode = 0;
    std::uint8_t member6003 = 0;
    std::uint32_t member10011 = 9600;
    std::uint8_t member6026 = 11;
    std::uint8_t member6008 = 0;
    std::uint8_t member6009 = 0;
    std::uint8_t member6063 = 0;
    std::uint8_t member6064 = 0;
    bool flag6045 = false;
    bool flag6066 = false;
    bool flag6067 = false;
    bool flag6069 = false;
    bool flag6114 = false;
    std::uint16_t member8033 = 5000;
    std::uint8_t member6123 = 0;
    std::uint8_t member10054A = 0; // bits 0-7 of 10054
    std::uint8_t member10054B = 0; // bits 8-15 of 10054
    // Types 25 to 31: the first and second trigger set (each with its
    // presence flag); types 3 to 16: the list of trigger sets.
    std::vector<TriggerSet> triggerSets;
    TriggerCondition standalone; // item 248

    // Types 3, 12, 15 and 16.
    bool secondEnable = false;                           // bit 3 of 1050
    bool furtherFlag = false;                            // bit 7 of 1050, inverted
    std::array<bool, 6> flags10025{};                    // bits 0 to 5 of 10025
    std::array<std::uint16_t, 2> words10017{};           // 10017, 10018
    std::array<std::uint16_t, 2> words10026{1408, 1408}; // 10026, 10027
    // The rate code fields of the kind-5 sources (bits 11-15 and 4-10).
    std::uint8_t member6003Second = 0;
    std::uint8_t member6026Second = 0;

    // The logger's buses, kept for the logger setup (not stored here).
    std::array<LoggerBusRecord, 2> buses{};
    std::vector<LoggerBusRecord> busList;
    std::shared_ptr<const void> sharedSettings;

    // The protocol of the first serial stream (10: one hundred serial
    // channels, else 28) and the two serial option bytes.
    std::uint8_t serialProtocol = 0;
    std::array<std::uint8_t, 2> serialOptions{};
};

// The name the logger setup gives the record.
using LoggerSettingsRecord = RecordingSettings;

namespace stf {

inline constexpr std::uint16_t VID_RECORDING_ENABLE = 6013;
inline constexpr std::uint16_t VID_SETTINGS_6003 = 6003;
inline constexpr std::uint16_t VID_SETTINGS_10011 = 10011;
inline constexpr std::uint16_t VID_SETTINGS_6026 = 6026;
inline constexpr std::uint16_t VID_SETTINGS_6008 = 6008;
inline constexpr std::uint16_t VID_SETTINGS_6009 = 6009;
inline constexpr std::uint16_t VID_SETTINGS_6063 = 6063;
inline constexpr std::uint16_t VID_SETTINGS_6064 = 6064;
inline constexpr std::uint16_t VID_SETTINGS_6045 = 6045;
inline constexpr std::uint16_t VID_SETTINGS_6066 = 6066;
inline constexpr std::uint16_t VID_SETTINGS_6067 = 6067;
inline constexpr std::uint16_t VID_SETTINGS_6069 = 6069;
inline constexpr std::uint16_t VID_SETTINGS_6114 = 6114;
inline constexpr std::uint16_t VID_SETTINGS_8033 = 8033;
inline constexpr std::uint16_t VID_SETTINGS_6123 = 6123;
inline constexpr std::uint16_t VID_SETTINGS_10054 = 10054;
inline constexpr std::uint16_t VID_SETTINGS_FLAGS = 1050; // types 3 to 16
inline constexpr std::uint16_t VID_SETTINGS_10025 = 10025;
inline constexpr std::uint16_t VID_SETTINGS_10017 = 10017;
inline constexpr std::uint16_t VID_SETTINGS_10018 = 10018;
inline constexpr std::uint16_t VID_SETTINGS_10026 = 10026;
inline constexpr std::uint16_t VID_SETTINGS_10027 = 10027;

inline constexpr std::uint16_t VID_TRIGGER_MODE = 1058;
inline constexpr std::uint16_t VID_COMPARISON = 1057;
inline constexpr std::uint16_t VID_THRESHOLD = 1056;
inline constexpr std::uint16_t VID_THRESHOLD_RAW = 1089;
inline constexpr std::uint16_t VID_CHANNEL_NUMBER = 1062;

// The channel number of the beacon channel.
inline constexpr std::uint8_t kBeaconChannelNumber = 255;

// Whether the logger type stores its settings value by value (25, 28, 30,
// 31) or packed (3, 12, 15, 16).
bool hasSeparateSettings(std::uint16_t loggerType);
bool hasPackedSettings(std::uint16_t loggerType);

// What reading and writing the settings need of the file.
struct SettingsContext
{
    ChannelLists* lists = nullptr; // the sources, outputs and logger root
    ChannelPtr beacon;             // the file's beacon channel, or none
};

// The settings of the logger root; the record is made empty first.
void readSettings(const SettingsContext& context, RecordingSettings& settings);
// Writes the settings to the logger root, their trigger conditions
// refreshed first; false when the library refuses an item.
bool writeSettings(const SettingsContext& context, RecordingSettings& settings);

// The channel number a condition on the channel stores for the logger type
// (the logger's own numbering); none for a channel that the logger does not
// number.
std::optional<std::uint8_t> channelNumber(const SettingsContext& context, const Channel& channel);

} // namespace stf

} // namespace lumo
