// A seed-and-key library as ECU vendors ship them, for the tests: the key is
// the seed with each byte XORed with the resource and its position; a key
// buffer smaller than the seed gives status 2. Built twice, once without
// the privileges function.
#include <cstdint>

extern "C" {

#ifndef SEEDKEY_KEY_ONLY
__attribute__((visibility("default"))) std::int32_t
XCP_GetAvailablePrivileges(std::uint8_t* privileges)
{
    // CAL/PAG, DAQ and PGM.
    *privileges = 0x01 | 0x04 | 0x10;
    return 0;
}
#endif

__attribute__((visibility("default"))) std::int32_t
XCP_ComputeKeyFromSeed(std::uint8_t resource, std::uint8_t seedLength, const std::uint8_t* seed,
                       std::uint8_t* keyLength, std::uint8_t* key)
{
    if (*keyLength < seedLength)
        return 2;
    for (std::uint8_t i = 0; i < seedLength; ++i)
        key[i] = static_cast<std::uint8_t>(seed[i] ^ resource ^ i);
    *keyLength = seedLength;
    return 0;
}
}
