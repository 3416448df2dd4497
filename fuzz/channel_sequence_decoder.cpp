// Channel-sequence decoders built from arbitrary bytes and run over the rest
// of them. Byte 0 chooses the decoder (bit 0: compact) and byte 1 the number
// of schedule words (up to 255, two bytes each, low byte first): record table
// entries for the table decoder, {rate code, record id} pairs (the rate code
// in the id's place of a pair's first word) for the compact one. The bytes
// after them are pages, cut where byte 2 says, with a flush between pages
// when bit 1 of byte 0 is set.
//
// A refused schedule is a korr::Exception (korr::InternalException for the
// compact decoder's entry count). Otherwise every byte offered ends up in a
// channel (whole samples plus the one being filled), the completed cycles
// never account for more bytes than were offered, and after the last flush
// each channel holds as many samples as its share of the completed frames.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/DataReader.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/LoggerFuzzInput.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace lumo::logger;
using loggerfuzz::bytesHeld;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool compact = data[0] & 1;
    const bool flushBetweenPages = data[0] & 2;
    const std::size_t words = std::min<std::size_t>(data[1], (size - 3) / 2);
    const std::uint8_t* schedule = data + 3;
    const std::size_t pageSize = 1 + data[2];

    RecordChannelMap channels;
    std::unique_ptr<ChannelSequenceDecoder> decoder;
    // How often each channel comes in one frame.
    std::map<const RecordChannel*, std::uint64_t> perFrame;
    try {
        decoder = loggerfuzz::decoderFromScheduleWords(channels, compact, schedule, words);
    } catch (const korr::Exception&) {
        return 0;
    }
    for (const auto& entry : decoder->schedule())
        ++perFrame[entry.channel];
    if (decoder->scheduleSize() == 0 || decoder->scheduleSize() > kMaxSchedulePositions ||
        decoder->frameSize() == 0)
        std::abort();

    const std::uint8_t* page = schedule + 2 * words;
    const std::uint8_t* end = data + size;
    std::uint64_t offered = 0;
    while (page < end) {
        const std::size_t n = std::min<std::size_t>(pageSize, std::size_t(end - page));
        const std::uint64_t before = bytesHeld(channels);
        DataReader reader(page, n);
        decoder->decode(reader);
        if (!reader.atEnd() || bytesHeld(channels) != before + n)
            std::abort();
        offered += n;
        if (std::uint64_t(decoder->completedCycles()) * decoder->frameSize() > offered)
            std::abort();
        if (decoder->tickAtOffset(std::uint32_t(n)) > decoder->ticksPerCycle() ||
            decoder->currentTick() >= decoder->ticksPerCycle())
            std::abort();
        if (flushBetweenPages)
            decoder->flush();
        page += n;
    }
    decoder->flush();
    if (decoder->position() != 0)
        std::abort();
    for (const auto& [channel, count] : perFrame)
        if (channel->fillCount() != 0 ||
            channel->sampleCount() != count * decoder->completedCycles())
            std::abort();
    return 0;
}
