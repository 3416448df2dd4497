#include "ecu/xcp/CalibrationTransfer.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>

namespace vellora {

namespace calibration_transfer_detail {
constexpr int kFromStart = 0;
} // namespace calibration_transfer_detail

CalibrationTransfer::CalibrationTransfer(std::unique_ptr<korr::TStream> stream)
    : stream_(std::move(stream))
{
    if (!stream_)
        throw korr::InternalException("CalibrationTransfer: no stream");
}

void CalibrationTransfer::buildRegions(const ICalibration& calibration)
{
    std::vector<Region> regions;
    if (const Vdf* definition = calibration.vdf()) {
        for (int i = 0; i < definition->regionCount(); ++i) {
            const vellora::Region* source = definition->regionAt(i);
            if (!source || !source->isCalibrationData())
                continue;
            Region entry;
            entry.address = source->start();
            entry.size = source->size();
            entry.addressExtension = std::uint8_t(source->addressExtension());
            regions.push_back(entry);
        }
    }
    setRegions(std::move(regions));
}

void CalibrationTransfer::setRegions(std::vector<Region> regions)
{
    std::uint64_t offset = 0;
    for (Region& region : regions) {
        region.offset = offset;
        offset += region.size;
    }
    regions_ = std::move(regions);
    total_ = offset;
    transferred_ = 0;
}

void CalibrationTransfer::fillFromCalibration(const ICalibration& calibration)
{
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        const Region& region = regions_[i];
        std::uint32_t done = 0;
        while (done < region.size) {
            const std::uint32_t n = std::min(region.size - done, kPieceSize);
            EcuDataRef ref;
            ref.address = region.address + done;
            ref.size = n;
            ref.page = region.addressExtension;
            if (!calibration.readBytes(ref, scratch_.data()))
                throw korr::Exception(
                    korr::String(korr::translate("The calibration holds no data at address 0x%0"))
                        .argHex8(ref.address));
            stream_->write(scratch_.data(), n);
            done += n;
        }
    }
    stream_->seek(0, calibration_transfer_detail::kFromStart);
}

void CalibrationTransfer::applyToCalibration(std::size_t index, ICalibration& calibration)
{
    const Region& entry = region(index);
    if (!stream_->seek(std::int64_t(entry.offset), calibration_transfer_detail::kFromStart))
        return;
    std::uint32_t done = 0;
    while (done < entry.size) {
        const std::uint32_t n = std::min(entry.size - done, kPieceSize);
        stream_->read(scratch_.data(), n);
        EcuDataRef ref;
        ref.address = entry.address + done;
        ref.size = n;
        ref.page = entry.addressExtension;
        calibration.writeBytes(ref, scratch_.data(), ICalibration::kTransferState, 0);
        done += n;
    }
}

const CalibrationTransfer::Region& CalibrationTransfer::region(std::size_t index) const
{
    if (index >= regions_.size())
        throw korr::InternalException(korr::translate("Invalid region"));
    return regions_[index];
}

double CalibrationTransfer::fraction() const
{
    if (total_ == 0)
        return 1.0;
    return double(transferred_) / double(total_);
}

} // namespace vellora
