// Arbitrary bytes as a mount table: the reader never crashes, every entry it
// gives has an absolute mount point, and no field is longer than the input.
#include "platform/mounts/Mounts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : korr::platform::parseMountTable(text)) {
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/')
            std::abort();
        if (entry.device.size() > size || entry.mountPoint.size() > size ||
            entry.type.size() > size || entry.options.size() > size)
            std::abort();
    }
    return 0;
}
