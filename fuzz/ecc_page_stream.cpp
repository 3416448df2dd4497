// Raw flash pages: any bytes, read through EccPageStream with page and ECC
// sizes taken from the input (whole blocks of 256 with a byte of ECC size, or
// any two 32-bit numbers, which the geometry check mostly refuses). The
// stream either hands out its data length in pieces, or fails on page 0 with
// its one error text, or raises a stream error; it never reads past its page.
#include "analysis/logger/EccPageStream.h"

#include "core/foundation/base/Exception.h"
#include "fuzz/LoggerFuzzInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using loggerfuzz::CountingSink;

std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    const std::uint8_t mode = data[0];
    std::uint32_t pageSize, eccSize;
    if (mode & 1) {
        pageSize = 256u * (1u + data[1] % 16);
        eccSize = data[2];
    } else {
        pageSize = u32(data + 1);
        eccSize = u32(data + 5);
    }
    const std::uint8_t* image = data + 10;
    const auto imageSize = static_cast<std::uint32_t>(size - 10);
    // Bit 1: a length of its own, half the image.
    const std::uint64_t length = (mode & 2) ? imageSize / 2 : 0;
    korr::TConstMemRefStream source(image, imageSize);
    CountingSink sink;
    try {
        lumo::logger::EccPageStream stream(source, pageSize, eccSize, length, &sink);
        const std::uint64_t total = stream.dataLength();
        if (total > imageSize || total % pageSize != 0)
            std::abort();
        std::vector<std::uint8_t> out(std::min<std::uint64_t>(total, 1u << 16));
        std::uint64_t done = 0;
        std::size_t chunk = 1 + data[9];
        while (done < total) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>({chunk, total - done, out.size()}));
            if (!stream.read(out.data(), n)) {
                if (stream.error().toStdString() != "Page 0 corrupted." || stream.pageNumber() != 0)
                    std::abort();
                break;
            }
            done += n;
            chunk = chunk * 3 % 5000 + 1;
        }
        if (source.position() > (length ? length : imageSize))
            std::abort();
        if (done == total && stream.pageNumber() * std::uint64_t{pageSize} != total)
            std::abort();
    } catch (const korr::Exception&) {
        // A refused geometry.
    }
    return 0;
}
