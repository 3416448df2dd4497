// The engine history log image: any bytes load or are refused with an
// exception, never a crash, a hang or a huge allocation; a loaded image then
// takes edited settings (bin counts from the input, any size) through
// writeSettings and clearAll. The image never changes size, and its bins
// never reach past it.
//
// Input: byte 0 chooses the signature put in front (bit 0 and 1: none,
// version 1, version 2), byte 1 the slot whose bin count is set to bytes 2
// and 3 (little-endian), the rest is the image after the signature.
#include "app/installation/EngineHistoryLogImage.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/EngineHistoryLog.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > (1u << 18))
        return 0;
    std::vector<std::uint8_t> image;
    switch (data[0] & 3) {
    case 1:
        image.assign(reinterpret_cast<const std::uint8_t*>("EHL FILE V0.01"),
                     reinterpret_cast<const std::uint8_t*>("EHL FILE V0.01") + 14);
        break;
    case 2:
        image.assign(reinterpret_cast<const std::uint8_t*>("EHL FILE V0.02"),
                     reinterpret_cast<const std::uint8_t*>("EHL FILE V0.02") + 14);
        break;
    default:
        break;
    }
    image.insert(image.end(), data + 4, data + size);
    auto record = std::make_shared<vellora::EngineHistoryLog>();
    record->setData(image.data(), int(image.size()));

    txcore::EngineHistoryLogImage log;
    try {
        log.load(record);
    } catch (const korr::Exception&) {
        if (log.hasData())
            std::abort();
        return 0;
    }
    const std::size_t length = log.record()->data().size();
    const int slot = data[1] % txcore::kEhlSlotCount;
    log.settings().histograms[std::size_t(slot)].binCount = std::uint16_t(data[2] | data[3] << 8);
    log.settings().histograms[0].pedalFilter.setRaw8(data[1]);
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<std::uint8_t> before = log.record()->data();
        try {
            log.writeSettings();
        } catch (const korr::Exception&) {
            // Nothing changes on a failed write.
            if (log.record()->data() != before)
                std::abort();
        }
        if (log.record()->data().size() != length)
            std::abort();
        try {
            log.clearAll();
        } catch (const korr::Exception&) {
            std::abort();
        }
    }
    std::size_t bins = 0;
    for (const txcore::EHLHistogram& histogram : log.data().histograms)
        bins += histogram.bins.size();
    if (log.version() == txcore::EHLVersionId::V2 && bins > 255 && !log.anyHistogramChanged())
        std::abort();
    return 0;
}
