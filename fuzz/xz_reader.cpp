// XZ decompression: any bytes decompress or raise LzmaException, and the
// output never passes the limit given.
#include "core/foundation/compression/Xz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kLimit = 4u << 20;
    korr::TConstMemRefStream source(data, static_cast<std::uint32_t>(size));
    korr::TStdStringStream target;
    try {
        korr::xzDecompress(source, target, kLimit);
    } catch (const korr::LzmaException&) {
    }
    if (target.size() > kLimit)
        std::abort();
    return 0;
}
