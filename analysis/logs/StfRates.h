#pragma once
// The log rate of an STF channel as its items store it, and the packed rate
// code that logger sources carry besides.
//
// Rate values of an item, read in this order:
//   13513 (uint64)  the period in ticks of the file's time unit;
//   10015 (int32)   the period in microseconds when positive; -1 automatic
//                   (kind 255), -2 none (254), -3 variable (253);
//   1050  (uint8)   a code of the rate table (1 ms to 300 s); 255 or
//                   absent: no code.
// The kinds are stored numbers (LogRate's constants). Values of another
// width count as absent.
//
// A packed rate code takes one of two forms: bit 29 clear, the code x 32 in
// a 16-bit value (1059; 1124 on the display loggers 23 and 26); bit 29 set,
// the code x 8 in a 32-bit value (1143; 1144 on the display loggers).
// Writing one form deletes the other.
//
// Plain functions on the item; the caller's thread, like the session.
#include "analysis/logs/LogRate.h"
#include "core/foundation/values/Rational.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <array>
#include <cstdint>
#include <optional>

namespace lumo::stf {

inline constexpr std::uint16_t VID_RATE_TICKS = 13513;
inline constexpr std::uint16_t VID_RATE_MICROSECONDS = 10015;
inline constexpr std::uint16_t VID_RATE_TABLE = 1050;
inline constexpr std::uint16_t VID_RATE_CODE_SHORT = 1059;
inline constexpr std::uint16_t VID_RATE_CODE_LONG = 1143;
inline constexpr std::uint16_t VID_DISPLAY_RATE_CODE_SHORT = 1124;
inline constexpr std::uint16_t VID_DISPLAY_RATE_CODE_LONG = 1144;

// Bit 29 of a packed rate code selects its long form.
inline constexpr std::uint32_t kLongRateCodeBit = 1u << 29;

// The periods of the rate table in milliseconds, by code.
inline constexpr std::array<std::uint32_t, 17> kRateTableMilliseconds = {
    1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 30000, 60000, 120000, 300000};

// Whether the logger type stores its rate codes in the display loggers'
// value ids.
inline bool isDisplayLoggerType(std::uint16_t loggerType)
{
    return loggerType == 23 || loggerType == 26;
}

// The rate of the item: fixed from 13513 (ticks x time unit; off for 0),
// else from a value of 10015 that is not 0, else from the table code of
// 1050 (off without one). A negative 10015 other than -1, -2 and -3 throws
// korr::Exception "Unknown log rate %0" with the value.
LogRate readRate(const korr::RationalU64& timeUnit, const Zephrin5::Item& item);

// Writes the rate: for a fixed rate 13513 (the period in whole ticks) when
// the item has it already or the time unit is not 1/1000 s, else (and for
// every other kind, which would otherwise read back as fixed) deletes it;
// then by kind
// 1050 and 10015 (off deletes both). A kind without a stored form throws
// korr::Exception "stf::File::writeRate: Log rate type not handled."; a
// fixed period of whole milliseconds beyond 32 bits throws
// korr::narrow_cast_error.
void writeRate(const korr::RationalU64& timeUnit, const Zephrin5::Item& item, const LogRate& rate);

// The form of a packed code read first when an item holds both.
enum class RateCodeForm
{
    Long,
    Short
};

// The packed code of the item, none without one (the display loggers'
// value ids when `displayLogger`); the long form first unless `preferred`
// says otherwise.
std::optional<std::uint32_t> readRateCode(const Zephrin5::Item& item, bool displayLogger = false,
                                          RateCodeForm preferred = RateCodeForm::Long);
// Writes the code in its form and deletes the other form.
void writeRateCode(const Zephrin5::Item& item, std::uint32_t code, bool displayLogger = false);

// The CAN identifier of a logger settings item (bit 29: an extended
// identifier), the display loggers' packed code read short form first: 1124
// (16 bits) gives the identifier >> 5, else 1144 (32 bits) gives (value >> 3)
// with bit 29 set, else 0.
std::uint32_t readCanIdentifier(const Zephrin5::Item& item);
// writeRateCode of the display loggers: an extended identifier deletes 1124
// and stores 1144 = identifier x 8; a standard one deletes 1144 and stores
// 1124 = identifier x 32 (0x7FF: 0xFFE0).
void writeCanIdentifier(const Zephrin5::Item& item, std::uint32_t identifier);

} // namespace lumo::stf
