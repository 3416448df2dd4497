#pragma once
// vellora::Region: a memory region of the ECU that a definition describes:
// its kind, start address, size and address extension, and whether a
// calibration keeps its bytes. Kinds 0 to 4, 6 and 7 hold calibration data;
// 5 and 8 are live memory. Main thread only.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class Region : public VdfItem
{
public:
    Region() = default;
    Region(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    Region(const Region&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Region, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Region>(*this); }
    Region* asRegion() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Undefined; }
    const char* className() const override { return "vellora::Region"; }

    std::int32_t kind() const { return kind_; }
    void setKind(std::int32_t kind) { kind_ = kind; }
    bool isPresent() const { return present_; }
    // Whether a calibration keeps the region's bytes.
    void setPresent(bool on) { present_ = on; }
    std::uint32_t start() const { return start_; }
    std::uint32_t size() const { return size_; }
    void setRange(std::uint32_t start, std::uint32_t size)
    {
        start_ = start;
        size_ = size;
    }
    std::uint16_t addressExtension() const { return extension_; }
    void setAddressExtension(std::uint16_t extension) { extension_ = extension; }

    // Present and of kind 0 to 4, 6 or 7.
    bool isCalibrationData() const;
    // Kind 5 or 8.
    bool isLiveKind() const { return kind_ == 5 || kind_ == 8; }
    // Size not 0 and start <= address < start + size.
    bool contains(std::uint32_t address) const
    {
        return size_ != 0 && address >= start_ &&
               std::uint64_t(address) < std::uint64_t(start_) + size_;
    }

private:
    std::int32_t kind_ = 0;
    bool present_ = true;
    std::uint32_t start_ = 0;
    std::uint32_t size_ = 0;
    std::uint16_t extension_ = 0;
};

} // namespace vellora
