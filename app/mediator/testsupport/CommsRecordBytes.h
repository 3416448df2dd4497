#pragma once
// One capture record packed as the capture file stores it, for the tests of
// the monitor's texts: kind, data kind, time, payload and an optional
// identifier after the payload.
#include "core/runtime/capture/CommsCapture.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace txcore {

class CommsRecordBytes
{
public:
    CommsRecordBytes(std::uint8_t type, std::uint16_t dataKind, std::vector<std::uint8_t> payload,
                     std::uint64_t time = 0, std::optional<std::uint32_t> id = std::nullopt)
    {
        const auto n = static_cast<std::uint32_t>(payload.size());
        const std::uint32_t length = korr::qcap::recordLength(n, id.has_value());
        bytes_.assign(length, 0);
        put(0, length);
        bytes_[4] = type;
        bytes_[5] = id ? 1 : 0;
        put(6, dataKind);
        put(8, time);
        put(16, n);
        if (n)
            std::memcpy(bytes_.data() + korr::qcap::kRecordHeadSize, payload.data(), n);
        if (id)
            put(korr::qcap::kRecordHeadSize + n, *id);
        put(length - 4, length);
    }

    korr::qcap::Record record() const { return korr::qcap::Record(bytes_.data()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    template <class T>
    void put(std::size_t offset, T value)
    {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
    }

    std::vector<std::uint8_t> bytes_;
};

} // namespace txcore
