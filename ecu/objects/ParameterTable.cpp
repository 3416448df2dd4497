/*
 * Keeps a list of parameter indices and a parallel cache of the pointers they resolve to, and
 * forwards value operations to those parameters. A new list, another definition or a renumbered
 * parameter leads to resolve(), which rebuilds the cache and the axis count. Reads pick the
 * parameter by element; conversions, texts and ranges carry no element and use the one at position
 * 0.
 */
#include "ecu/objects/ParameterTable.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

namespace vellora {

void ParameterTable::resolve()
{
    // The cache takes the size of the list and starts as null, so without a definition the
    // elements have no parameter instead of an outdated pointer.
    resolved_.assign(indices_.size(), nullptr);
    axis_.setCount(std::int32_t(indices_.size()));
    if (!vdf_)
        return;
    for (std::size_t i = 0; i < indices_.size(); ++i)
        resolved_[i] = indices_[i] < 0 ? nullptr : vdf_->parameterAt(indices_[i]);
}

void ParameterTable::setParameters(const std::vector<std::int16_t>& indices)
{
    indices_ = indices;
    resolve();
}

void ParameterTable::setVdf(Vdf* vdf)
{
    // The cached pointers came from the previous definition, so they go before the base class and
    // the axis switch to the new one.
    resolved_.clear();
    VdfItem::setVdf(vdf);
    axis_.setVdf(vdf);
    resolve();
}

void ParameterTable::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    VdfItem::renumber(kind, oldIndex, newIndex);
    axis_.renumber(kind, oldIndex, newIndex);
    if (kind != IndexKind::Parameter)
        return;
    // A parameter may fill several elements, so the loop does not stop at the first match.
    // Removing parameter 5 turns {5, 2, 5} into {-1, 2, -1}. The oldIndex >= 0 test keeps empty
    // elements from matching a negative old index.
    for (std::int16_t& index : indices_)
        if (index == oldIndex && oldIndex >= 0)
            index = std::int16_t(newIndex < 0 ? -1 : newIndex);
    resolve();
}

// A negative element is treated as element 0. The result is also null when the position is valid
// but its index resolved to nothing.
Parameter* ParameterTable::parameterAt(int element) const
{
    // One axis: the element is its own first axis position.
    const std::uint32_t position = element < 0 ? 0 : std::uint32_t(element);
    if (position & 0x8000 || position >= resolved_.size())
        return nullptr;
    return resolved_[position];
}

Var ParameterTable::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    if (Parameter* p = parameterAt(element))
        return p->getRaw(0, status, calibration);
    // The status is optional: peekRaw() passes null.
    if (status)
        *status = 7;
    return Var();
}

Var ParameterTable::realFromRaw(const Var& raw, ICalibration* calibration)
{
    Parameter* p = currentParameter();
    return p ? p->realFromRaw(raw, calibration) : raw;
}

Var ParameterTable::rawFromReal(const Var& real, ICalibration* calibration)
{
    Parameter* p = currentParameter();
    return p ? p->rawFromReal(real, calibration) : real;
}

korr::String ParameterTable::rawToText(const Var& raw, ICalibration* calibration)
{
    Parameter* p = currentParameter();
    return p && raw.isDefined() ? p->rawToText(raw, calibration) : korr::String();
}

Var ParameterTable::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    if (Parameter* p = currentParameter())
        return p->textToRaw(text, ok, calibration);
    ok = false;
    return Var();
}

Var ParameterTable::adjustRaw(const Var& raw, double amount)
{
    if (Parameter* p = currentParameter())
        return p->adjustRaw(raw, amount);
    return MetaObject::adjustReal(raw, amount);
}

void ParameterTable::rawRange(Var& minimum, Var& maximum, ICalibration* calibration)
{
    if (Parameter* p = currentParameter())
        return p->rawRange(minimum, maximum, calibration);
    minimum = Var::ofInt32(0);
    maximum = Var::ofInt32(1);
}

void ParameterTable::realRange(Var& minimum, Var& maximum, int flag, ICalibration* calibration)
{
    if (Parameter* p = currentParameter())
        return p->realRange(minimum, maximum, flag, calibration);
    minimum = Var::ofDouble(0.0);
    maximum = Var::ofDouble(1.0);
}

std::uint32_t ParameterTable::rawType(ICalibration* calibration) const
{
    if (!resolved_.empty() && resolved_.front())
        return resolved_.front()->rawType(calibration);
    return VarType::Double;
}

MetaObject* ParameterTable::getDependency(int index, ICalibration* calibration) const
{
    if (index <= 0)
        return VdfItem::getDependency(0, calibration);
    if (index == 1)
        return axis_.getDependency(0, calibration);
    const std::size_t k = std::size_t(index - 2);
    if (k >= indices_.size() || !vdf_)
        return nullptr;
    // Looked up by index in the definition, not taken from resolved_. Index 4, for example, gives
    // the parameter of indices_[2].
    return vdf_->parameterAt(indices_[k] < 0 ? -1 : indices_[k]);
}

} // namespace vellora
