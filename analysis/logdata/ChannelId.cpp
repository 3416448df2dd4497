#include "analysis/logdata/ChannelId.h"

#include <algorithm>

namespace lumo {

bool ChannelId::isNull() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

korr::String channelIdText(const ChannelId& id)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "~{";
    for (const std::uint8_t b : id.bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return korr::String(text);
}

} // namespace lumo
