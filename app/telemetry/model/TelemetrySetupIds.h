#pragma once
// Item keys and value ids of the telemetry setup files (".sts" serial and
// ".cts" CAN setups), shared by their writers and readers.
#include <cstdint>

namespace korr::teleids {

// Items.
constexpr std::uint16_t kDetailsItem = 198;
constexpr std::uint16_t kSlotGroupItem = 100;
constexpr std::uint16_t kDescriptionItem = 107;
constexpr std::uint16_t kTableEntryItem = 108;
constexpr std::uint16_t kEnumerationItem = 120;

// Header values of the details item.
constexpr std::uint16_t kHeaderByte = 6018;
constexpr std::uint16_t kChecksumAll = 6095;
constexpr std::uint16_t kChecksumInverted = 6019;
constexpr std::uint16_t kBaud = 10011;
constexpr std::uint16_t kByteCount = 6020;
constexpr std::uint16_t kMode9Bit = 6021;
constexpr std::uint16_t kModeOdd = 6022;
constexpr std::uint16_t kModeParity = 6023;
constexpr std::uint16_t kUartEnable = 6024;
constexpr std::uint16_t kChannel = 6025;
constexpr std::uint16_t kFrameSize = 6026;

// Slot groups.
constexpr std::uint16_t kSlotIndex = 8000;
constexpr std::uint16_t kCode = 10030;
constexpr std::uint16_t kFirstCode = 10031;
constexpr std::uint16_t kWidth = 1044;
constexpr std::uint16_t kFixedValue = 13502;
constexpr std::uint16_t kFixedGroup = 1040;

// Descriptions and the shared records.
constexpr std::uint16_t kName = 1002;
constexpr std::uint16_t kUnits = 1004;
constexpr std::uint16_t kBigEndian = 6055;
constexpr std::uint16_t kSigned = 1009;
constexpr std::uint16_t kRealValued = 1008;
constexpr std::uint16_t kFormat = 1016;
constexpr std::uint16_t kScalingFlag = 1010;
constexpr std::uint16_t kSecondFlag = 6045;
constexpr std::uint16_t kMask16 = 1048;
constexpr std::uint16_t kMask64 = 13500;
constexpr std::uint16_t kDecimals = 6100;
constexpr std::uint16_t kCodeKind = 6062;
// Marks a description whose scaling is stored in the rational form.
constexpr std::uint16_t kRationalMark = 12011;
constexpr std::uint16_t kMinimum = 1005;
constexpr std::uint16_t kMaximum = 1006;
constexpr std::uint16_t kMinimumType = 6059;
constexpr std::uint16_t kMinimumRaw = 13503;
constexpr std::uint16_t kMaximumType = 6061;
constexpr std::uint16_t kMaximumRaw = 13505;
constexpr std::uint16_t kEntryInput = 1025;
constexpr std::uint16_t kEntryInputType = 6056;
constexpr std::uint16_t kEntryInputRaw = 13502;
constexpr std::uint16_t kEntryOutput = 1031;

// Reference kinds of a parameter reference record.
constexpr std::uint16_t kFirstReference = 1;
constexpr std::uint16_t kSecondReference = 65;

} // namespace korr::teleids
