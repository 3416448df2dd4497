#include "ecu/transactions/EcuErrorText.h"

#include <array>
#include <cstddef>

namespace vellora {

namespace {

struct FlagWord
{
    EcuError flag;
    const char* word;
};

constexpr std::array<FlagWord, 4> kQualifiers{{
    {ecuerror::kAborted, "Aborted"},
    {ecuerror::kTx, "TX"},
    {ecuerror::kRx, "RX"},
    {ecuerror::kVerify, "Verify"},
}};

constexpr std::array<FlagWord, 8> kPortConditions{{
    {ecuerror::kParity, "Parity"},
    {ecuerror::kFraming, "Framing"},
    {ecuerror::kBreak, "Break"},
    {ecuerror::kIo, "IO"},
    {ecuerror::kOverrun, "Overrun"},
    {ecuerror::kTimeout, "Timeout"},
    {ecuerror::kPartialRead, "Partial read"},
    {ecuerror::kMode, "Mode"},
}};

// The texts of error numbers 1 to 58, in order.
constexpr std::array<const char*, 58> kNumberTexts{{
    "No command executed",
    "Invalid port",
    "Port settings error",
    "Port in use",
    "ECU definition file error",
    "Incorrect ECU type",
    "Aborted by ECU",
    "Aborted by user",
    "ECU is secured",
    "Already in progress",
    "'Not Running Flag' is set",
    "Nothing to download",
    "Failed writing file",
    "An exception occurred",
    "Request could not be created",
    "Operation not supported",
    "Operation failed",
    "Write failed",
    "Calibration verification failed",
    "Calibration checksum verification failed",
    "Disconnected",
    "ECU pointer error",
    "Read Failed",
    "ECU is ISP restricted",
    "Invalid response from ECU",
    "File read",
    "Erase failed",
    "Busy",
    "Serial number already set to the same value.",
    "Serial number has been programmed too many times.  The processor must be replaced.",
    "Port changed.",
    // The negative answers of XCP units.
    "Command processor synchronization",
    "Command rejected because DAQ is running",
    "Command rejected because PGM is running",
    "Command syntax invalid",
    "Command syntax valid but command parameter(s) out of range",
    "The memory location is write protected",
    "The memory location is not accessible",
    "Selected page not available",
    "Selected page mode not available",
    "Selected segment not valid",
    "Sequence error",
    "DAQ configuration not valid",
    "Memory overflow error",
    "Generic error",
    "The slave internal program verify routine detected an error",
    "Access to the requested resource is temporarily not possible",
    "Unknown sub command or not implemented optional sub command",
    "There was a change of the synchronization status inbetween the last upload of clock "
    "information and start of measurement",
    "Debugger",
    "EPK verification failed",
    "Base ECU version mismatch",
    "Unit Not Commissioned",
    "Failed to verify serial number after programming",
    "Closed connection",
    "Requested write exceeds transport layer limits",
    "Unsupported file type",
    "File access",
}};

template <std::size_t N>
korr::String joinedWords(EcuError code, const std::array<FlagWord, N>& words, const char* separator)
{
    korr::String text;
    for (const FlagWord& entry : words) {
        if (!(code & entry.flag))
            continue;
        if (!text.empty())
            text += separator;
        text += korr::translate(korr::String(entry.word));
    }
    return text;
}

void appendPart(korr::String& text, const korr::String& part)
{
    if (part.empty())
        return;
    if (!text.empty())
        text += ": ";
    text += part;
}

} // namespace

korr::String ecuErrorText(EcuError code)
{
    if (code == ecuerror::kSuccess)
        return korr::translate(korr::String("Successful"));

    korr::String text = joinedWords(code, kQualifiers, " ");
    if (text.empty() && (code & ecuerror::kUnspecified))
        text = korr::translate(korr::String("Unspecified"));

    appendPart(text, joinedWords(code, kPortConditions, ", "));

    const EcuError number = code & ecuerror::kKindMask;
    if (number >= 1 && number <= kNumberTexts.size())
        appendPart(text, korr::translate(korr::String(kNumberTexts[number - 1])));
    return text;
}

korr::String ecuErrorMessage(EcuError code)
{
    return korr::translate(korr::String("Error: ")) + ecuErrorText(code);
}

} // namespace vellora
