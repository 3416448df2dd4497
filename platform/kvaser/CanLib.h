#pragma once
// Stands in for linking the Kvaser CANlib driver library: the Linux library
// (libcanlib.so.1) is loaded with dlopen on first use, its functions looked up
// by name into a table, and the library initialised once. Without the library
// there is no table, and callers see no Kvaser channels. Tests install a table
// of their own.
#include <cstddef>

namespace korr::platform::kvaser {

// CANlib's status: 0 (canOK) or a negative error.
using CanStatus = int;
constexpr CanStatus canOK = 0;

// Channel data items used here.
constexpr int canCHANNELDATA_DEVDESCR_UNICODE = 25;

struct CanLibFunctions
{
    void (*canInitializeLibrary)();
    CanStatus (*canGetNumberOfChannels)(int* count);
    CanStatus (*canGetChannelData)(int channel, int item, void* buffer, std::size_t size);
};

// The loaded library's table, or null when the library or one of its
// functions is missing.
const CanLibFunctions* canLib();

// Installs a table (tests); null returns to the library. Not owned.
void setCanLib(const CanLibFunctions* table);

} // namespace korr::platform::kvaser
