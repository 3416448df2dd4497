#pragma once
// Failures of system calls carry a Windows error code and the system's text
// for it (see platform/errors).
#include "core/foundation/base/Exception.h"

#include <cstdint>

namespace korr {

// The system's text for an error code; "WinHTTP Error: %0" for 12000..12500
// and "WinApi Error: %0" for other codes the system has no text for.
String winErrorText(std::uint32_t code);
// The text of the calling thread's last system error: errno as its Windows
// code (ERROR_GEN_FAILURE where none fits), through winErrorText, so that it
// always yields a text. Read it right after the failed call.
String lastWinErrorText();

class WinApiException : public Exception
{
public:
    explicit WinApiException(std::uint32_t code);
    // Message: the text, two line breaks, then the code's text.
    WinApiException(const String& text, std::uint32_t code);
    WinApiException(const WinApiException&) = default;

    std::uint32_t errorCode() const { return errorCode_; }

protected:
    struct MessageTag
    {};
    WinApiException(MessageTag, const String& message, std::uint32_t code);

private:
    std::uint32_t errorCode_;
};

// A failure of the registry.
class RegistryException : public WinApiException
{
public:
    // The code is the calling thread's last error at this moment.
    explicit RegistryException(const String& text);
    explicit RegistryException(std::uint32_t code);
    RegistryException(const String& text, std::uint32_t code);
    RegistryException(const RegistryException&) = default;
};

} // namespace korr
