#pragma once
// The seed-and-key algorithm of an ECU's XCP unlock: the master asks for the
// resources a handler can unlock and for the key of a seed. The operations
// are those of the external seed-and-key functions of the XCP standard:
// status 0 is success, any other status is the algorithm's own and passes
// through unchanged. Implementations: XcpSeedAndKeyDLL (a vendor library).
// A handler is used by one thread at a time.
#include <cstdint>

namespace vellora {

class XcpSeedAndKey
{
public:
    virtual ~XcpSeedAndKey() = default;

    virtual bool isLoaded() const = 0;
    // resource: one bit of the XCP resource mask; keyLength holds the key
    // buffer's size on entry and the key's length on return.
    virtual std::int32_t computeKeyFromSeed(std::uint8_t resource, std::uint8_t seedLength,
                                            const std::uint8_t* seed, std::uint8_t* keyLength,
                                            std::uint8_t* key) = 0;
    // The resource mask the handler can unlock.
    virtual std::int32_t getAvailablePrivileges(std::uint8_t* privileges) = 0;

    // The same operations by their shorter names.
    std::int32_t computeKey(std::uint8_t resource, std::uint8_t seedLength,
                            const std::uint8_t* seed, std::uint8_t* keyLength, std::uint8_t* key)
    {
        return computeKeyFromSeed(resource, seedLength, seed, keyLength, key);
    }
    std::int32_t availablePrivileges(std::uint8_t* privileges)
    {
        return getAvailablePrivileges(privileges);
    }
};

} // namespace vellora
