// A log run of arbitrary pages: byte 0 chooses the ECC size (bit 0: 8 bytes
// per page of 256, else none) and the decoder (bit 1: compact), byte 1 the
// number of schedule words that follow (two bytes each, as in the decoder
// target); the rest is the raw image, walked page by page with its run ids,
// beacons, status records and frame data. Refused schedules and invalid
// pages are korr::Exceptions; anything else is a fault, and so are more
// beacons stored than the limit, channels holding more bytes than the image
// had, or status channels beyond the record ids a page can name.
#include "analysis/logger/LoggerProcessor.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "fuzz/LoggerFuzzInput.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace lumo::logger;

namespace {

// The run side alone: no setup is read.
class RunProcessor : public LoggerProcessor
{
public:
    bool checkLoggerType() override { return true; }
    void classify(RecordChannel&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool ecc = data[0] & 1;
    const bool compact = data[0] & 2;
    const std::size_t words = std::min<std::size_t>(data[1], (size - 2) / 2);
    const std::uint8_t* schedule = data + 2;
    const std::uint8_t* image = schedule + 2 * words;
    const auto imageSize = std::uint32_t(data + size - image);

    RunProcessor processor;
    processor.setPageGeometry(256, ecc ? 8 : 0);
    processor.setTickPeriod({1, 100});
    try {
        processor.setDecoder(loggerfuzz::decoderFromScheduleWords(processor.recordChannels(),
                                                                  compact, schedule, words));
    } catch (const korr::Exception&) {
        return 0;
    }
    try {
        korr::TConstMemRefStream source(image, imageSize);
        processor.processLogRun(source, 0);
    } catch (const korr::Exception&) {
        // An unreadable page, a data index beyond the frame.
    }
    if (processor.runBeacons().size() > LoggerProcessor::kMaxStoredBeacons ||
        processor.runBeacons().size() > processor.beaconsSeen())
        std::abort();
    if (loggerfuzz::bytesHeld(processor.recordChannels()) > imageSize)
        std::abort();
    // Each status entry takes at least 3 of a record's 12 bytes.
    std::uint64_t statusSamples = 0;
    for (const auto& [id, pair] : processor.statusPairs()) {
        if (pair.value->sampleCount() != pair.time->sampleCount())
            std::abort();
        statusSamples += pair.value->sampleCount();
    }
    if (statusSamples > imageSize / 3)
        std::abort();
    return 0;
}
