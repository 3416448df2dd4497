#pragma once
// vellora::comms::CalXferStream: the regions of a calibration as one
// transfer stream, read from or written to in region order. A region takes
// part when it is calibration data (present, kinds 0-4, 6 and 7). In a
// region whose layout kind is not 2 a range stops before the trailer (tail
// length) while more than the trailer is left; the trailer comes next.
// Reads fill what the regions do not cover with the fill byte.
//
// size() counts every region of the definition, also those the walk skips
// (the block header announces it); transferSize() is what the walk really
// moves, which is the total to count progress and completion against.
//
// The calibration is not owned and must outlive the stream; one thread at a
// time.
#include "ecu/commsapi/XferStream.h"
#include "ecu/memory/EcuDataRef.h"

namespace vellora {
class ICalibration;
class Region;
} // namespace vellora

namespace vellora::comms {

class CalXferStream : public XferStream
{
public:
    explicit CalXferStream(ICalibration* calibration) : calibration_(calibration) {}

    std::uint64_t size() override;
    // The bytes a walk from the first region to the end moves.
    std::uint64_t transferSize() const;
    void read(SmallBuffer& out, std::int32_t length) override;
    std::int32_t readPadded(SmallBuffer& out, std::int32_t length, std::uint8_t fill) override;
    void write(const std::uint8_t* data, std::int32_t length) override;
    bool hasMore() override;
    void close() override {}
    void seek(std::uint64_t position) override { position_ = position; }
    std::uint64_t position() override { return position_; }

    int regionIndex() const { return index_; }

private:
    int regionCount() const;
    Region* region(int index) const;
    static bool usable(const Region& region);
    void skip();
    // The next range of the current region; false when there is none.
    bool nextRange(EcuDataRef& range);

    ICalibration* calibration_;
    int index_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace vellora::comms
