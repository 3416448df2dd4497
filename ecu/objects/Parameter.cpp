/*
 * Finds a parameter's modifier map in the definition, keeps the stored map number right when maps
 * move, hands the parameter to the installed map programmer and tracks recorded extremes. The
 * stored number is one above the map index, so the code subtracts 1 before it looks up or
 * compares.
 */
#include "ecu/objects/Parameter.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ExceptionReporter.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"

#include <stdexcept>

namespace vellora {

MetaObject* Parameter::getDependency(int index, ICalibration* calibration) const
{
    if (index < 3)
        return ComType::getDependency(index, calibration);
    if (index == 3)
        return vdf_ && modifierMap_ ? vdf_->mapAt(std::int64_t(modifierMap_) - 1) : nullptr;
    throw std::out_of_range("Channel::getDependency");
}

void Parameter::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    ComType::renumber(kind, oldIndex, newIndex);
    // With modifierMap_ at 5, moving map 4 to index 7 stores 8. A negative new index stores 0, so
    // the parameter stops being a modifier.
    if (kind == IndexKind::Map && modifierMap_ != 0 && std::int32_t(modifierMap_) - 1 == oldIndex)
        modifierMap_ = newIndex < 0 ? 0 : std::uint16_t(newIndex + 1);
}

bool Parameter::programMap()
{
    const MapProgrammerHook::Value programmer = MapProgrammerHook::get();
    if (!programmer) {
        korr::ui::reportException(korr::Exception(korr::translate("Invalid ECU.")));
        return false;
    }
    return programmer(*this);
}

void Parameter::resetMinMax()
{
    const std::uint32_t type = rawType();
    if (type & VarType::FloatingBit) {
        recordedMin_ = Var::ofDouble(1e10);
        recordedMax_ = Var::ofDouble(-1e10);
    } else {
        recordedMin_ = Var::typeMaximum(type);
        recordedMax_ = Var::typeMinimum(type);
    }
}

void Parameter::recordValue(const Var& value)
{
    if (value.isUndefined())
        return;
    // Both tests run for a value, because the first one after resetMinMax() has to replace both
    // extremes.
    if (value < recordedMin_)
        recordedMin_ = value;
    if (value > recordedMax_)
        recordedMax_ = value;
}

} // namespace vellora
