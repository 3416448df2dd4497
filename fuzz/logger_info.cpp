// Logger info text: any bytes, parsed, then settled to a page geometry. The
// settled geometry is refused with a korr::Exception or opens the page reader
// on an image of two of its pages; an ECC size it replaced comes with
// exactly one warning.
#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logger/LoggerInfo.h"

#include "core/foundation/base/Exception.h"
#include "fuzz/LoggerFuzzInput.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using loggerfuzz::CountingSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lumo::logger::LoggerInfo info = lumo::logger::parseLoggerInfo(text);
    const std::uint32_t eccRead = info.eccSize;
    CountingSink sink;
    try {
        lumo::logger::settleLoggerInfoGeometry(info, "info", sink);
    } catch (const korr::Exception&) {
        return 0;
    }
    if (info.pageSize == 0 || info.pageSize % lumo::logger::kEccBlockSize != 0)
        std::abort();
    if (info.eccSize != 0 && info.eccSize < lumo::logger::expectedEccSize(info.pageSize))
        std::abort();
    if (sink.messages != (info.eccSize != eccRead ? 1 : 0))
        std::abort();
    // Small pages only: enough to see that the reader takes the geometry.
    const std::uint64_t raw = std::uint64_t{info.pageSize} + info.eccSize;
    if (raw <= 8192) {
        std::vector<std::uint8_t> image(2 * raw, 0xFF);
        korr::TConstMemRefStream source(image.data(), static_cast<std::uint32_t>(image.size()));
        lumo::logger::EccPageStream pages(source, info.pageSize, info.eccSize);
        std::vector<std::uint8_t> out(info.pageSize);
        if (pages.dataLength() != 2u * info.pageSize || !pages.read(out.data(), out.size()))
            std::abort();
    }
    return 0;
}
