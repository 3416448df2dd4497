/*
 * Turns HRESULT codes into messages and exceptions. checkHresult wraps a failing code in a
 * ComError, and ComException builds its text from that object's message and description and keeps
 * a copy for the catcher. The firewall queries return fixed answers.
 */
#include "core/runtime/system/ComError.h"

#include "core/runtime/files/Files.h"
#include "platform/errors/WinError.h"

namespace korr {
namespace {

// Codes the dispatch interface defines: 0x80040200 and up in FACILITY_ITF.
constexpr std::uint32_t kDispatchFirst = 0x80040200u;
constexpr std::uint32_t kDispatchLast = 0x8004FFFFu;
// Win32 error codes wrapped as HRESULTs.
constexpr std::uint32_t kWin32Facility = 0x80070000u;

} // namespace

ComError::ComError(HResult code, String description)
    : code_(code), description_(std::move(description))
{}

String ComError::errorMessage() const
{
    // Compared as unsigned, since failure codes are negative as HResult. For example, 0x80040205
    // gives "IDispatch error #5", while 0x80070005 looks up the system text for 5 and falls
    // through to the hexadecimal form if that is empty.
    const std::uint32_t code = static_cast<std::uint32_t>(code_);
    if (code >= kDispatchFirst && code <= kDispatchLast)
        return String("IDispatch error #%0").arg(code - kDispatchFirst);
    if ((code & 0xFFFF0000u) == kWin32Facility) {
        const std::string text = platform::winErrorSystemText(code & 0xFFFFu);
        if (!text.empty())
            return String::fromUtf8(text).trimmed();
    }
    return String("Unknown error 0x%0").arg(code, 0, 16, '0');
}

ComException::ComException(const ComError& error)
    : Exception(error.description().empty()
                    ? error.errorMessage()
                    : error.errorMessage() + String("\n") + error.description()),
      error_(error)
{}

HResult checkHresult(HResult hr)
{
    // Success codes other than 0 pass too: 1 is returned as it is.
    if (hr < 0)
        throw ComException(ComError(hr));
    return hr;
}

Firewall::Query Firewall::Query::forThisProgram()
{
    Query query;
    query.programPath = executablePath();
    return query;
}

bool Firewall::isEnabled() const
{
    return false;
}

Firewall::Result Firewall::isPortAllowed(const Query&) const
{
    return {true, false};
}

} // namespace korr
