#include "ecu/objects/Axis.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

namespace vellora {

korr::String Axis::text(int kind) const
{
    switch (kind) {
    case 0:
    case 4:
        return name_;
    case 2:
        return korr::String("vellora::Axis");
    default:
        return korr::String();
    }
}

Var Axis::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    if (status)
        *status = 0;
    if (element < 0 || std::uint32_t(element) >= count_)
        return Var();
    if (kind_ == kList)
        return std::size_t(element) < values_.size() ? Var::ofDouble(values_[std::size_t(element)])
                                                     : Var();
    if (kind_ == kReference) {
        Table* table = vdf_ ? vdf_->tableAt(sourceTable_) : nullptr;
        return table ? table->getReal(element, calibration) : Var();
    }
    return Var::ofDouble(start_ + double(element) * (step_ == 0.0 ? 1.0 : step_));
}

Var Axis::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    return Var::fromTypedRest(text, VarType::Double, &ok);
}

MetaObject* Axis::getDependency(int index, ICalibration* calibration) const
{
    return index == 0 ? source() : nullptr;
}

ICalibration* Axis::calibration() const
{
    return vdf_ ? vdf_->calibration() : nullptr;
}

MetaObject* Axis::source() const
{
    return vdf_ ? vdf_->parameterAt(channel_) : nullptr;
}

} // namespace vellora
