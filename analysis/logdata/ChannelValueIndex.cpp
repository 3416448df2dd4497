#include "analysis/logdata/ChannelValueIndex.h"

#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/SampleCursor.h"

#include <algorithm>

namespace lumo {

namespace {

constexpr std::uint64_t kValueIndexMaximumEntries = 1024;
constexpr std::uint64_t kValueIndexSamplesPerEntry = 64;

} // namespace

std::uint64_t valueIndexSize(std::uint64_t sampleCount)
{
    return std::min(kValueIndexMaximumEntries, sampleCount / kValueIndexSamplesPerEntry);
}

std::uint64_t valueIndexSize(const LogChannel& channel)
{
    return valueIndexSize(channel.sampleCount());
}

void buildValueIndex(ValueIndex& index, const korr::RCPtr<LogChannel>& channel)
{
    index.clear();
    if (!channel)
        return;
    const std::uint64_t count = channel->sampleCount();
    const std::uint64_t entries = valueIndexSize(count);
    if (entries == 0)
        return;
    const std::uint64_t step = count / entries;
    index.reserve(entries);

    SampleCursor cursor(channel);
    cursor.seekIndex(0);
    while (cursor.hasCurrent()) {
        const vellora::Var value = vellora::Var::fromTypedNumber(cursor.currentEntry());
        index.push_back({value, static_cast<std::uint64_t>(cursor.index())});
        if (!cursor.advance(step))
            break;
        if (vellora::Var::fromTypedNumber(cursor.currentEntry()) < value)
            break;
    }
}

std::uint64_t findInValueIndex(const ValueIndex& index, const vellora::Var& value)
{
    if (index.empty())
        return 0;
    const auto at = std::lower_bound(
        index.begin(), index.end(), value,
        [](const ValueIndexEntry& entry, const vellora::Var& v) { return entry.value < v; });
    if (at == index.end())
        return index.back().sample;
    if (at->value == value || at == index.begin())
        return at->sample;
    return std::prev(at)->sample;
}

} // namespace lumo
