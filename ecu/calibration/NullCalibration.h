#pragma once
// vellora::NullCalibration: the calibration that stands for none, beside a
// definition read on its own (a definition searched in a folder, say): it
// gives its definition and holds no data, so every read fails (objects then
// answer their no-data state) and every write is refused. Its change count
// never moves. Main thread, like the definition it holds.
#include "ecu/objects/ICalibration.h"

#include <memory>

namespace vellora {

class NullCalibration : public ICalibration
{
public:
    explicit NullCalibration(std::shared_ptr<Vdf> definition = nullptr)
        : definition_(std::move(definition))
    {}

    Vdf* vdf() const override { return definition_.get(); }
    const std::shared_ptr<Vdf>& definition() const { return definition_; }
    std::uint32_t changeCount() const override { return 0; }
    bool readBytes(const EcuDataRef&, std::uint8_t*, std::uint8_t* = nullptr) const override
    {
        return false;
    }
    bool writeBytes(const EcuDataRef&, const std::uint8_t*, std::uint8_t, std::uint8_t) override
    {
        return false;
    }

private:
    std::shared_ptr<Vdf> definition_;
};

} // namespace vellora
