#pragma once
// The statistics cache file of one channel of one log: the computed range,
// mean, deviation, decimal places and peak data of the channel, kept beside
// the last-write time of the log file and the digest text of the channel's
// settings, so that a later load of the same, unchanged log finds them
// without a scan.
//
// Layout, every number little-endian:
//   stamp            8  last-write time of the log file (file time)
//   stampSize        4  always 8
//   digestLength     4  bytes of the digest text
//   digest           digestLength  the settings digest (narrow text)
//   autoLow, autoHigh, mean, standardDeviation   8 each, doubles
//   decimals         4  int32
//   peakCount        4  entries that follow (at most kMaxPeakCount)
//   peakBucketSize   4  int32
//   peaks            8 per entry: value float32, index int32
//
// Plain functions; any thread. Reading takes the whole file as bytes and
// never trusts a length in it beyond the bytes that are there.
#include "analysis/logdata/LogChannel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

struct StatisticsCacheRecord
{
    static constexpr std::uint32_t kMaxPeakCount = 8'388'607;

    std::uint64_t stamp = 0;
    std::uint32_t stampSize = 8;
    std::string digest;
    double autoLow = 0.0;
    double autoHigh = 0.0;
    double mean = 0.0;
    double standardDeviation = 0.0;
    std::int32_t decimals = 0;
    std::int32_t peakBucketSize = 0;
    std::vector<PeakEntry> peaks;
};

std::vector<std::uint8_t> encodeStatisticsCache(const StatisticsCacheRecord& record);

enum class StatisticsCacheRead
{
    Ok,
    // Another stamp, or a stamp size other than 8: the file is out of date.
    Stale,
    // Written for other settings of the channel.
    OtherDigest,
    // Short, a length beyond the bytes left, too many peaks.
    Broken,
};

// Reads the bytes of a cache file written for the log's current last-write
// time `stamp` and the settings digest `digest`. `out` is complete only for
// Ok.
StatisticsCacheRead decodeStatisticsCache(const std::uint8_t* bytes, std::size_t size,
                                          std::uint64_t stamp, const std::string& digest,
                                          StatisticsCacheRecord& out);

// The largest file a valid cache can be (a digest of up to kMaxDigest
// bytes and the most peaks).
constexpr std::size_t kMaxStatisticsDigest = 4096;
constexpr std::uint64_t kMaxStatisticsCacheFile =
    16 + kMaxStatisticsDigest + 44 + 8ull * StatisticsCacheRecord::kMaxPeakCount;

} // namespace lumo
