// URLs as an update feed names them: every text is taken apart or refused
// with the URL error, and what is asked for is an http or https URL on a
// host and port, in printable ASCII.
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/http/HttpClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);
    try {
        const korr::winhttp::Url url(text);
        const std::string asked = url.requestUrl();
        if (url.host().empty() || url.port() == 0 || url.path().empty() || url.path()[0] != '/')
            __builtin_trap();
        for (unsigned char c : asked)
            if (c <= ' ' || c >= 0x7F)
                __builtin_trap();
        if (asked.rfind(url.isHttps() ? "https://" : "http://", 0) != 0)
            __builtin_trap();
        // What is asked for reads back as itself.
        if (korr::winhttp::Url(korr::String::fromUtf8(asked)).requestUrl() != asked)
            __builtin_trap();
    } catch (const korr::WinApiException&) {
    }
    return 0;
}
