// A stand-in for the Kvaser CANlib driver library, built as libcanlib.so.1 for
// the tests that load it by its name. It reports the channel count the
// environment gives (KORR_CANLIB_STUB_CHANNELS), and only once the library has
// been initialised exactly once: before that, or after a second
// initialisation, it answers canERR_NOTINITIALIZED (-8).
#include <cstddef>
#include <cstdlib>

namespace {
int initialisations = 0;
}

extern "C" {

__attribute__((visibility("default"))) void canInitializeLibrary()
{
    ++initialisations;
}

__attribute__((visibility("default"))) int canGetNumberOfChannels(int* count)
{
    if (initialisations != 1)
        return -8;
    const char* text = std::getenv("KORR_CANLIB_STUB_CHANNELS");
    *count = text ? std::atoi(text) : 0;
    return 0;
}

__attribute__((visibility("default"))) int canGetChannelData(int, int, void*, std::size_t)
{
    return -3;
}

} // extern "C"
