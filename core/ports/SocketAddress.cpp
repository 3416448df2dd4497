#include "core/ports/SocketAddress.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WinApiException.h"

#include <cstring>

namespace korr {

ResolvedIPv4 pickIPv4(const platform::AddressLookup& lookup, const char* host, const char* service,
                      int socketType, int protocol)
{
    ResolvedIPv4 resolved;
    if (lookup.error != 0) {
        logging::logError("getaddrinfo failed with error: ", std::to_string(lookup.error));
    } else {
        bool haveAddress = false;
        bool havePort = false;
        for (const platform::AddressEntry& entry : lookup.entries) {
            if (!entry.ipv4)
                continue;
            if (!haveAddress) {
                resolved.address = entry.address;
                haveAddress = true;
            }
            if (!havePort &&
                (!service || entry.socketType == socketType || entry.protocol == protocol)) {
                resolved.port = entry.port;
                havePort = true;
            }
        }
    }
    if (resolved.address == 0 && host && std::strcmp(host, "localhost") == 0)
        resolved.address = 0x7F000001;
    return resolved;
}

ResolvedIPv4 resolveIPv4(const char* host, const char* service, int socketType, int protocol)
{
    return pickIPv4(platform::lookUpIPv4(host, service), host, service, socketType, protocol);
}

std::string socketErrorText(int code)
{
    return "error " + std::to_string(code) + ": " +
           winErrorText(static_cast<std::uint32_t>(code)).toUtf8();
}

} // namespace korr
