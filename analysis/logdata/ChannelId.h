#pragma once
// The 16-byte key of a log channel: copied from its description's identity
// when the channel object is made (a new description draws a random one), and
// named by a description that reads another channel as its source. Keys
// compare byte by byte; the all-zero key means "no key".
#include "core/foundation/base/String.h"
#include "core/foundation/values/Uuid.h"

#include <array>
#include <compare>
#include <cstdint>

namespace lumo {

struct ChannelId
{
    ChannelId() = default;
    explicit ChannelId(const korr::Uuid& uuid) : bytes(uuid.bytes()) {}

    bool isNull() const;
    korr::Uuid toUuid() const { return korr::Uuid::fromBytes(bytes.data()); }

    friend bool operator==(const ChannelId&, const ChannelId&) = default;
    friend std::strong_ordering operator<=>(const ChannelId&, const ChannelId&) = default;

    std::array<std::uint8_t, 16> bytes{};
};

// "~{" and the 32 upper-case hexadecimal digits of the bytes in order, with no
// closing brace: the name under which a channel is also found by its key.
korr::String channelIdText(const ChannelId& id);

} // namespace lumo
