#include "core/ports/KvaserChannels.h"

#include "core/ports/KvaserBitrate.h"
#include "platform/kvaser/CanLib.h"

namespace korr {

namespace kv = platform::kvaser;

int kvaserChannelCount()
{
    const kv::CanLibFunctions* lib = kv::canLib();
    if (!lib)
        return 0;
    int count = 0;
    if (lib->canGetNumberOfChannels(&count) != kv::canOK)
        return 0;
    return count >= 1 && count <= 300 ? count : 0;
}

String kvaserChannelName(int channel)
{
    if (const kv::CanLibFunctions* lib = kv::canLib()) {
        // 512 bytes of UTF-16, of which at most 255 characters are read.
        char16_t buffer[256] = {};
        if (lib->canGetChannelData(channel, kv::canCHANNELDATA_DEVDESCR_UNICODE, buffer,
                                   sizeof(buffer)) == kv::canOK) {
            std::size_t length = 0;
            while (length < 255 && buffer[length] != 0)
                ++length;
            if (length > 0)
                return String::fromUtf16(buffer, length);
        }
    }
    return String(translate("Kvaser CAN Port %0")).arg(static_cast<long long>(channel) + 1);
}

bool kvaserChannelIsVirtual(int channel)
{
    const kv::CanLibFunctions* lib = kv::canLib();
    if (!lib)
        return false;
    std::uint32_t cardType = 0;
    return lib->canGetChannelData(channel, kv::canCHANNELDATA_CARD_TYPE, &cardType,
                                  sizeof(cardType)) == kv::canOK
           && cardType == kv::canHWTYPE_VIRTUAL;
}

int kvaserBitrateConstant(std::uint64_t bitrate)
{
    return kvaserBitrateLookup(bitrate).constant;
}

} // namespace korr
