// Reads untrusted bytes as a channel's statistics cache file, for the stamp
// and the digest the bytes themselves name so that the reader gets past
// both; whatever it accepts writes back to the bytes it read.
#include "analysis/logdata/ChannelStatisticsCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t stamp = 0;
    if (size >= 8)
        std::memcpy(&stamp, data, 8);
    lumo::StatisticsCacheRecord record;
    lumo::StatisticsCacheRead read = lumo::decodeStatisticsCache(data, size, stamp, {}, record);
    if (read == lumo::StatisticsCacheRead::OtherDigest) {
        const std::string digest = record.digest;
        read = lumo::decodeStatisticsCache(data, size, stamp, digest, record);
    }
    if (read != lumo::StatisticsCacheRead::Ok)
        return 0;
    if (record.peaks.size() > lumo::StatisticsCacheRecord::kMaxPeakCount)
        std::abort();
    const std::vector<std::uint8_t> written = lumo::encodeStatisticsCache(record);
    if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0)
        std::abort();
    return 0;
}
