/*
 * Brings a container's tick period and setup into a form the log processor can use. One function
 * converts the rational period to whole nanoseconds to have it checked; the other passes
 * compressed bytes through the container, stores the result on disk and opens the session on that
 * path. Both report a refusal by throwing korr::Exception.
 */
#include "analysis/logger/EthernetEcuLogContainer.h"

#include "analysis/logger/FlashPageGeometry.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/ReplacingFile.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <limits>

namespace lumo::logger {

korr::RationalS64 checkedTickPeriod(const IEthernetEcuLogContainer& container)
{
    korr::RationalS64 period = container.tickPeriod();
    std::int64_t nanoseconds = 0;
    // The lowest 64-bit value has no positive counterpart, so negating it would overflow. Such a
    // period, like one with a zero denominator, leaves nanoseconds at 0 and is refused below.
    if (period.denominator != 0 && period.numerator != std::numeric_limits<std::int64_t>::min() &&
        period.denominator != std::numeric_limits<std::int64_t>::min()) {
        period.normalise();
        // Exact in 128 bits; a period beyond 64-bit nanoseconds is still a
        // positive one.
        const __int128 exact = __int128(period.numerator) * 1'000'000'000 / period.denominator;
        // Clamping before the narrowing keeps a huge period from wrapping to a negative one. A
        // period of 500/1,000,000 s gives 500,000 ns, while 1/2,000,000,000 s truncates to 0 and
        // is refused.
        nanoseconds =
            std::int64_t(std::clamp<__int128>(exact, std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max()));
    }
    checkTickPeriod(nanoseconds);
    return period;
}

void openDecompressedSetup(IEthernetEcuLogContainer& container, const void* data,
                           std::uint64_t size, const korr::String& storePath,
                           Zephrin5::Session& session)
{
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw korr::Exception(
            korr::String(korr::translate("Compressed setup too large (%0 bytes)."))
                .arg(static_cast<unsigned long long>(size)));
    }
    korr::TConstMemRefStream compressed(data, static_cast<std::uint32_t>(size));
    const std::vector<std::uint8_t> store = container.decompressSetup(compressed);
    {
        // The inner block ends the file stream's lifetime before the session opens the same path.
        korr::ReplacingFileStream file;
        file.openFor(storePath, korr::TFileStream::ModeWrite | korr::TFileStream::ModeCreate);
        std::uint64_t written = 0;
        while (written < store.size()) {
            // The write takes a 32-bit count, so a larger store goes out in pieces of at most 1
            // GiB.
            const auto chunk = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(store.size() - written, 1u << 30));
            file.write(store.data() + written, chunk);
            written += chunk;
        }
        file.commit();
    }
    const int result = session.open(Zephrin5::Location::path(storePath.toUtf16()));
    if (result != 0) {
        throw korr::Exception(
            korr::String(korr::translate("Failed to open decompressed zephrin file (%0)"))
                .arg(result));
    }
}

} // namespace lumo::logger
