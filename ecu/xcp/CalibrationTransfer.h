#pragma once
// vellora::CalibrationTransfer: the calibration regions of one whole
// calibration read from or written to an XCP slave, with their bytes kept
// back to back, in region order, in a stream (a temporary file in use).
//
// The GUI side builds it (buildRegions, and fillFromCalibration before a
// write), hands a share to the calibration request on the XCP worker, and
// takes the bytes back after a read (applyToCalibration). The two sides
// never use it at the same time: the request holds it from its start to its
// completion. transferred() is what the request has moved so far.
//
// region(index) raises korr::InternalException "Invalid region" for an index
// out of range; a calibration that cannot give a region's bytes to a write
// raises korr::Exception, so that no made-up bytes reach the ECU.
#include "core/foundation/streams/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class ICalibration;

class CalibrationTransfer
{
public:
    struct Region
    {
        std::uint32_t address = 0;
        std::uint32_t size = 0;
        std::uint8_t addressExtension = 0;
        // Where the region's bytes start in the stream.
        std::uint64_t offset = 0;
    };

    static constexpr std::uint32_t kPieceSize = 2048;

    explicit CalibrationTransfer(std::unique_ptr<korr::TStream> stream);

    // One entry per calibration data region of the calibration's
    // definition, in definition order; offsets are the running sum of the
    // sizes. Replaces any earlier list and sets the total.
    void buildRegions(const ICalibration& calibration);
    // Appends each region's bytes from the calibration to the stream, then
    // puts the stream at its start.
    void fillFromCalibration(const ICalibration& calibration);
    // Writes the region's bytes from the stream into the calibration (as a
    // transfer, states kept); nothing when the stream cannot be put at the
    // region's offset.
    void applyToCalibration(std::size_t index, ICalibration& calibration);

    std::size_t regionCount() const { return regions_.size(); }
    const Region& region(std::size_t index) const;
    // For tests and the calibration requests' callers that set regions
    // without a definition.
    void setRegions(std::vector<Region> regions);

    korr::TStream& stream() { return *stream_; }
    std::uint64_t totalBytes() const { return total_; }
    std::uint64_t transferred() const { return transferred_; }
    void addTransferred(std::uint64_t bytes) { transferred_ += bytes; }
    // transferred / total; 1.0 when there is nothing to move.
    double fraction() const;

private:
    std::unique_ptr<korr::TStream> stream_;
    std::vector<Region> regions_;
    std::array<std::uint8_t, kPieceSize> scratch_{};
    std::uint64_t total_ = 0;
    std::uint64_t transferred_ = 0;
};

} // namespace vellora
