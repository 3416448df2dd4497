#pragma once
// vellora::DataStream: a stream of comms-code values along one axis; a new
// one is named "Data Stream". Main thread only.
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"

namespace vellora {

class DataStream : public ComType
{
public:
    DataStream() : DataStream(korr::String("Data Stream"), nullptr) {}
    DataStream(const korr::String& name, Vdf* vdf) : ComType(name, vdf)
    {
        axis_.setVdf(vdf);
        setCommCode(true);
    }
    DataStream(const DataStream&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<DataStream, ComType>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<DataStream>(*this);
    }
    // Data streams have no kind number of their own.
    VdfObjectId objectId() const override { return VdfObjectId::Undefined; }
    const char* className() const override { return "vellora::DataStream"; }
    int axisCount(ICalibration* calibration = nullptr) const override { return 1; }
    MetaObject* axisAt(int index, ICalibration* calibration = nullptr) const override
    {
        return index == 0 ? const_cast<Axis*>(&axis_) : nullptr;
    }
    bool isCommCode(ICalibration* calibration = nullptr) const override { return true; }
    void setVdf(Vdf* vdf) override
    {
        ComType::setVdf(vdf);
        axis_.setVdf(vdf);
    }

    // The ComType record, the element count (16-bit, also the axis count),
    // then (versioned form) the function table part.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;

    std::uint16_t elementCount() const { return elementCount_; }
    // Also the axis count.
    void setElementCount(std::uint16_t count)
    {
        elementCount_ = count;
        axis_.setCount(count);
    }

private:
    Axis axis_;
    std::uint16_t elementCount_ = 1;
};

} // namespace vellora
