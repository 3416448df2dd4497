// Fuzz helpers for the logger data readers: a message sink that counts, and
// channel-sequence decoders built from schedule words taken from the input.
#pragma once

#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/EccPageStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace loggerfuzz {

// Counts the messages; an empty one is a fault.
struct CountingSink : korr::ECCStreamMessage
{
    int messages = 0;
    void message(const korr::String& text) override
    {
        if (text.empty())
            std::abort();
        ++messages;
    }
};

inline std::uint16_t word(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// The decoder of `words` schedule words (two bytes each, low byte first):
// record table entries for the table decoder, {rate code, record id} pairs
// (the rate code in the id's place of a pair's first word) for the compact
// one. A refused schedule is the constructor's korr::Exception.
inline std::unique_ptr<lumo::logger::ChannelSequenceDecoder>
decoderFromScheduleWords(lumo::logger::RecordChannelMap& channels, bool compact,
                         const std::uint8_t* schedule, std::size_t words)
{
    using namespace lumo::logger;
    if (compact) {
        std::vector<ChannelSequenceDecoderCompact::Entry> entries;
        for (std::size_t i = 0; i + 1 < words; i += 2)
            entries.push_back({std::uint8_t(word(schedule + 2 * i)), word(schedule + 2 * i + 2)});
        return std::make_unique<ChannelSequenceDecoderCompact>(channels, entries);
    }
    std::vector<std::uint16_t> table;
    for (std::size_t i = 0; i < words; ++i)
        table.push_back(word(schedule + 2 * i));
    return std::make_unique<ChannelSequenceDecoderTable>(channels, table);
}

// Bytes held by the channels: whole samples and the one being filled.
inline std::uint64_t bytesHeld(const lumo::logger::RecordChannelMap& channels)
{
    std::uint64_t held = 0;
    for (const auto& [id, channel] : channels)
        held += channel->sampleCount() * channel->sampleLength() + channel->fillCount();
    return held;
}

} // namespace loggerfuzz
