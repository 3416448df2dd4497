#include "core/foundation/base/WinApiException.h"

#include "platform/errors/WinError.h"

#include <cerrno>

namespace korr {

String winErrorText(std::uint32_t code)
{
    std::string text = platform::winErrorSystemText(code);
    if (!text.empty())
        return String(text);
    if (code >= 12000 && code <= 12500)
        return String(translate("WinHTTP Error: %0")).arg(code);
    return String(translate("WinApi Error: %0")).arg(code);
}

String lastWinErrorText()
{
    // Read before anything else can change it.
    const int err = errno;
    return winErrorText(platform::winErrorFromErrno(err));
}

WinApiException::WinApiException(std::uint32_t code)
    : Exception(winErrorText(code)), errorCode_(code)
{}

WinApiException::WinApiException(const String& text, std::uint32_t code)
    : Exception(text + L"\r\n\r\n" + winErrorText(code)), errorCode_(code)
{}

RegistryException::RegistryException(const String& text)
    : WinApiException(text, platform::lastError())
{}

RegistryException::RegistryException(std::uint32_t code) : WinApiException(code) {}

RegistryException::RegistryException(const String& text, std::uint32_t code)
    : WinApiException(text, code)
{}

WinApiException::WinApiException(MessageTag, const String& message, std::uint32_t code)
    : Exception(message), errorCode_(code)
{}

} // namespace korr
