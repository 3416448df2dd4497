#pragma once
// The items and values of a WB10 setup in the store, and the small reads and
// writes the assembly passes share. Fragment stores are outside input: reads
// accept an integer value of 1, 2 or 4 bytes (little-endian) and count any
// other size as absent; nothing here throws.
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <optional>

namespace lumo::wb10 {

// Type ids.
inline constexpr std::uint16_t kTidLogger = 9;
inline constexpr std::uint16_t kTidInput = 100;
inline constexpr std::uint16_t kTidScalar = 101;
inline constexpr std::uint16_t kTidFunction = 102;
inline constexpr std::uint16_t kTidLogging = 103;
inline constexpr std::uint16_t kTidScreen = 105;
inline constexpr std::uint16_t kTidOutput = 107;
inline constexpr std::uint16_t kTidFunctionPoint = 108;
inline constexpr std::uint16_t kTidElement = 109;
inline constexpr std::uint16_t kTidAlarmLimit = 110;
inline constexpr std::uint16_t kTidReference = 112;
inline constexpr std::uint16_t kTidAlarm = 131;
inline constexpr std::uint16_t kTidSetupText = 138;
inline constexpr std::uint16_t kTidKey = 152;
inline constexpr std::uint16_t kTidRecord1 = 161;
inline constexpr std::uint16_t kTidSettings = 178;
inline constexpr std::uint16_t kTidGear = 200;
inline constexpr std::uint16_t kTidRecord2 = 205;
inline constexpr std::uint16_t kTidSerialFragment = 222;
inline constexpr std::uint16_t kTidCanFragment = 224;
inline constexpr std::uint16_t kTidFurtherFragment = 225;
inline constexpr std::uint16_t kTidState = 226;

// Value ids.
inline constexpr std::uint16_t kVidName = 1002;
inline constexpr std::uint16_t kVidLow = 1005;
inline constexpr std::uint16_t kVidHigh = 1006;
inline constexpr std::uint16_t kVidText = 1007;
inline constexpr std::uint16_t kVidGain = 1011;
inline constexpr std::uint16_t kVidOffset = 1012;
inline constexpr std::uint16_t kVidFormat = 1016;
inline constexpr std::uint16_t kVidKind = 1019;
inline constexpr std::uint16_t kVidWidth = 1020;
inline constexpr std::uint16_t kVidHeight = 1021;
inline constexpr std::uint16_t kVidX = 1022;
inline constexpr std::uint16_t kVidY = 1023;
inline constexpr std::uint16_t kVidPointX = 1025;
inline constexpr std::uint16_t kVidNumber = 1029;
inline constexpr std::uint16_t kVidPointY = 1031;
inline constexpr std::uint16_t kVidFontName = 1037;
inline constexpr std::uint16_t kVidOutputFlag = 1040;
inline constexpr std::uint16_t kVidWord = 1041;
inline constexpr std::uint16_t kVidMark = 1045;
inline constexpr std::uint16_t kVidMark2 = 1046;
inline constexpr std::uint16_t kVidRate = 1050;
inline constexpr std::uint16_t kVidReferenceNumber = 1052;
inline constexpr std::uint16_t kVidKeyZero = 1054;
inline constexpr std::uint16_t kVidThreshold = 1056;
inline constexpr std::uint16_t kVidComparison = 1057;
inline constexpr std::uint16_t kVidAlarmMode = 1058;
inline constexpr std::uint16_t kVidLoggingMode = 1089;
inline constexpr std::uint16_t kVidMask = 1090;
inline constexpr std::uint16_t kVidGearFunction = 1097;
inline constexpr std::uint16_t kVidVisible = 1104;
inline constexpr std::uint16_t kVidRectFlag1 = 1105;
inline constexpr std::uint16_t kVidRectFlag2 = 1106;
inline constexpr std::uint16_t kVidValueStyle = 1107;
inline constexpr std::uint16_t kVidCanId = 1124;
inline constexpr std::uint16_t kVidSetupText = 1135;
inline constexpr std::uint16_t kVidKeyAction = 1138;
inline constexpr std::uint16_t kVidKeyType = 1139;
inline constexpr std::uint16_t kVidLabelFlag = 1141;
inline constexpr std::uint16_t kVidCanIdExtended = 1144;
inline constexpr std::uint16_t kVidCanLogIndex = 6006;
inline constexpr std::uint16_t kVidFlag = 6013;
inline constexpr std::uint16_t kVidFontSize = 8001;
inline constexpr std::uint16_t kVidColour = 10001;
inline constexpr std::uint16_t kVidColour2 = 10002;
inline constexpr std::uint16_t kVidColour3 = 10003;
inline constexpr std::uint16_t kVidColour4 = 10004;
inline constexpr std::uint16_t kVidColour5 = 10005;
inline constexpr std::uint16_t kVidColour6 = 10006;
inline constexpr std::uint16_t kVidElementZero = 10012;
inline constexpr std::uint16_t kVidCircumference = 12000;

// Reference ids.
inline constexpr std::uint16_t kRefFirst = 1;
inline constexpr std::uint16_t kRefLastInput = 64;
inline constexpr std::uint16_t kRefSensor = 65;
inline constexpr std::uint16_t kRefDisplay = 66;

// Reference chains deeper than this are not followed: no setup comes near
// it, and it keeps a hostile fragment from exhausting the stack.
inline constexpr int kMaxWalkDepth = 256;

// Reads.
std::optional<std::uint32_t> readUInt(const Zephrin5::Item& item, std::uint16_t vid);
std::optional<double> readDouble(const Zephrin5::Item& item, std::uint16_t vid);
korr::String readName(const Zephrin5::Item& item);
korr::String readText(const Zephrin5::Item& item, std::uint16_t vid);
// Holds a CAN identifier (vid 1124 or 1144).
bool hasCanId(const Zephrin5::Item& item);
std::uint16_t tidOf(const Zephrin5::Item& item, std::uint32_t* index = nullptr);

// Writes (the library's answer ignored: a refused value only leaves the
// setup without it).
void setU8(const Zephrin5::Item& item, std::uint16_t vid, std::uint8_t value);
void setU16(const Zephrin5::Item& item, std::uint16_t vid, std::uint16_t value);
void setU32(const Zephrin5::Item& item, std::uint16_t vid, std::uint32_t value);
void setDouble(const Zephrin5::Item& item, std::uint16_t vid, double value);
void setText(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& text);
void setName(const Zephrin5::Item& item, const korr::String& name);
// A reference keyed by the target's name, as the logger resolves it.
void link(const Zephrin5::Item& from, std::uint16_t referenceId, const Zephrin5::Item& target);
Zephrin5::Item reference(const Zephrin5::Item& from, std::uint16_t referenceId);

// Children found by their values, through the session's cursor (its current
// item is left as it was).
// The output (tid 107) of that name, ignoring case; none when absent.
Zephrin5::Item outputByName(Zephrin5::LegacySession& session, const Zephrin5::Item& parent,
                            const korr::String& name);
// The screen (tid 105) of that 16-bit number.
Zephrin5::Item screenByNumber(Zephrin5::LegacySession& session, const Zephrin5::Item& parent,
                              std::uint16_t number);
// The key (tid 152) of that type. The generated keys store their type as a
// byte (the logger's form), so keys are matched by value, of any width.
Zephrin5::Item keyByType(const Zephrin5::Item& screen, std::uint8_t type);
// The first child of the tid with that exact name.
Zephrin5::Item childByName(const Zephrin5::Item& parent, std::uint16_t tid,
                           const korr::String& name);

// Case-insensitive comparison of the ASCII letters, as the logger compares names.
bool equalsNoCase(const korr::String& a, const korr::String& b);

} // namespace lumo::wb10
