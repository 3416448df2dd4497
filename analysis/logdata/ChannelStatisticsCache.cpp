#include "analysis/logdata/ChannelStatisticsCache.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lumo {

namespace {

class Writer
{
public:
    template <class T>
    void put(T value)
    {
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(b, b + sizeof(T));
        bytes.insert(bytes.end(), b, b + sizeof(T));
    }
    std::vector<std::uint8_t> bytes;
};

class Reader
{
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : at_(bytes), left_(size) {}

    template <class T>
    bool get(T& value)
    {
        if (left_ < sizeof(T))
            return false;
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, at_, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(b, b + sizeof(T));
        std::memcpy(&value, b, sizeof(T));
        at_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }
    bool text(std::size_t length, std::string& out)
    {
        if (length > left_)
            return false;
        out.assign(reinterpret_cast<const char*>(at_), length);
        at_ += length;
        left_ -= length;
        return true;
    }
    std::size_t left() const { return left_; }

private:
    const std::uint8_t* at_;
    std::size_t left_;
};

} // namespace

std::vector<std::uint8_t> encodeStatisticsCache(const StatisticsCacheRecord& record)
{
    Writer w;
    w.bytes.reserve(60 + record.digest.size() + 8 * record.peaks.size());
    w.put(record.stamp);
    w.put(record.stampSize);
    w.put(static_cast<std::uint32_t>(record.digest.size()));
    w.bytes.insert(w.bytes.end(), record.digest.begin(), record.digest.end());
    w.put(record.autoLow);
    w.put(record.autoHigh);
    w.put(record.mean);
    w.put(record.standardDeviation);
    w.put(record.decimals);
    w.put(static_cast<std::uint32_t>(record.peaks.size()));
    w.put(record.peakBucketSize);
    for (const PeakEntry& peak : record.peaks) {
        w.put(peak.value);
        w.put(peak.index);
    }
    return std::move(w.bytes);
}

StatisticsCacheRead decodeStatisticsCache(const std::uint8_t* bytes, std::size_t size,
                                          std::uint64_t stamp, const std::string& digest,
                                          StatisticsCacheRecord& out)
{
    Reader r(bytes, size);
    if (!r.get(out.stamp) || !r.get(out.stampSize))
        return StatisticsCacheRead::Broken;
    if (out.stamp != stamp || out.stampSize != 8)
        return StatisticsCacheRead::Stale;
    std::uint32_t digestLength = 0;
    if (!r.get(digestLength) || !r.text(digestLength, out.digest))
        return StatisticsCacheRead::Broken;
    if (out.digest != digest)
        return StatisticsCacheRead::OtherDigest;
    std::uint32_t peakCount = 0;
    if (!r.get(out.autoLow) || !r.get(out.autoHigh) || !r.get(out.mean) ||
        !r.get(out.standardDeviation) || !r.get(out.decimals) || !r.get(peakCount) ||
        !r.get(out.peakBucketSize))
        return StatisticsCacheRead::Broken;
    if (peakCount > StatisticsCacheRecord::kMaxPeakCount || r.left() / 8 < peakCount)
        return StatisticsCacheRead::Broken;
    out.peaks.resize(peakCount);
    for (PeakEntry& peak : out.peaks) {
        r.get(peak.value);
        r.get(peak.index);
    }
    return StatisticsCacheRead::Ok;
}

} // namespace lumo
