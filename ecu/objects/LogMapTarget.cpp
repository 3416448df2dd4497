#include "ecu/objects/LogMapTarget.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

namespace vellora {
namespace {

// The answers of a log map without a value type.
constexpr int kDecimalsWithoutType = 68;

Var zeroTo255Low()
{
    return Var(0, VarType::UInt8);
}

Var zeroTo255High()
{
    return Var(255, VarType::UInt8);
}

} // namespace

LogMapTarget::LogMapTarget(LogMap* logMap)
    : VdfItem(logMap ? logMap->displayName(nullptr) : korr::String(),
              logMap ? logMap->vdf() : nullptr),
      logMap_(logMap)
{
    update();
}

Parameter* LogMapTarget::valueType() const
{
    return logMap_ ? logMap_->loggedParameter() : nullptr;
}

Map* LogMapTarget::targetMap() const
{
    MetaObject* target = target_.get();
    return target ? target->asMap() : nullptr;
}

// ---- Shape ----

int LogMapTarget::axisCount(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->axisCount(calibration);
    return logMap_ ? logMap_->axisCount(calibration) : 0;
}

int LogMapTarget::siteCount(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->siteCount(calibration);
    return logMap_ ? logMap_->siteCount(calibration) : 0;
}

MetaObject* LogMapTarget::axis(int index, ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->axis(index, calibration);
    return logMap_ ? logMap_->axis(index, calibration) : nullptr;
}

MetaObject* LogMapTarget::axisSource(int index, ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->axisSource(index, calibration);
    return logMap_ ? logMap_->axisSource(index, calibration) : nullptr;
}

bool LogMapTarget::hasVariableAxis(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->hasVariableAxis(calibration);
    return logMap_ ? logMap_->hasVariableAxis(calibration) : false;
}

bool LogMapTarget::isWritable(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->isWritable(calibration);
    return true;
}

int LogMapTarget::dependencyCount() const
{
    if (MetaObject* target = target_.get())
        return target->dependencyCount() + 3;
    return 2;
}

MetaObject* LogMapTarget::getDependency(int index, ICalibration* calibration) const
{
    if (index <= 0)
        return VdfItem::getDependency(index, calibration);
    if (index == 1)
        return logMap_;
    MetaObject* target = target_.get();
    if (index == 2)
        return target;
    return target ? target->getDependency(index - 3, calibration) : nullptr;
}

// ---- Values ----

Var LogMapTarget::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->getRaw(element, status, calibration);
    ICalibration* cal = resolve(calibration);
    int row = 0, column = 0;
    if (!logMap_ || !cal || !logMap_->cellOf(element, row, column, cal))
        return Var();
    Var value;
    try {
        if (!cal->getLogMapTarget(*logMap_, row, column, value))
            return Var();
    } catch (const korr::Exception&) {
        // A calibration that keeps this log map's values in a target object
        // it knew earlier has no cells of its own.
        return Var();
    }
    return value;
}

Var LogMapTarget::peekRaw(int element, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->peekRaw(element, calibration);
    return getRaw(element, nullptr, calibration);
}

bool LogMapTarget::setRaw(const Var& raw, int element, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->setRaw(raw, element, calibration);
    ICalibration* cal = resolve(calibration);
    int row = 0, column = 0;
    if (raw.isUndefined() || !logMap_ || !cal || !logMap_->cellOf(element, row, column, cal))
        return false;
    try {
        return cal->setLogMapTarget(*logMap_, row, column, raw.convertedTo(logMap_->rawType(cal)));
    } catch (const korr::Exception&) {
        return false;
    }
}

EncodedWrite LogMapTarget::encodeElement(const Var& raw, int element,
                                         ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->encodeElement(raw, element, calibration);
    return EncodedWrite::throughObject();
}

Var LogMapTarget::getReal(int element, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->getReal(element, calibration);
    return realFromRaw(getRaw(element, nullptr, calibration), calibration);
}

korr::String LogMapTarget::getText(int element, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->getText(element, calibration);
    return VdfItem::getText(element, calibration);
}

bool LogMapTarget::setReal(const Var& real, int element, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->setReal(real, element, calibration);
    return VdfItem::setReal(real, element, calibration);
}

bool LogMapTarget::setText(const korr::String& text, int element, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->setText(text, element, calibration);
    return VdfItem::setText(text, element, calibration);
}

EcuDataRef LogMapTarget::address(int element, ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->address(element, calibration);
    return VdfItem::address(element, calibration);
}

std::uint32_t LogMapTarget::rawType(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->rawType(calibration);
    return logMap_ ? logMap_->rawType(calibration) : VarType::Float;
}

std::uint32_t LogMapTarget::realType() const
{
    if (MetaObject* target = target_.get())
        return target->realType();
    return VdfItem::realType();
}

// ---- Conversions and ranges ----

Var LogMapTarget::adjustRaw(const Var& raw, double amount)
{
    if (MetaObject* target = target_.get())
        return target->adjustRaw(raw, amount);
    return valueType() ? logMap_->adjustRaw(raw, amount) : raw;
}

Var LogMapTarget::realFromRaw(const Var& raw, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->realFromRaw(raw, calibration);
    return valueType() ? logMap_->realFromRaw(raw, calibration) : raw;
}

Var LogMapTarget::rawFromReal(const Var& real, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->rawFromReal(real, calibration);
    return valueType() ? logMap_->rawFromReal(real, calibration) : real;
}

korr::String LogMapTarget::rawToText(const Var& raw, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->rawToText(raw, calibration);
    return valueType() ? logMap_->rawToText(raw, calibration) : korr::String();
}

Var LogMapTarget::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->textToRaw(text, ok, calibration);
    if (valueType())
        return logMap_->textToRaw(text, ok, calibration);
    ok = false;
    return Var();
}

Var LogMapTarget::parseReal(const korr::String& text, bool& ok, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->parseReal(text, ok, calibration);
    return VdfItem::parseReal(text, ok, calibration);
}

korr::String LogMapTarget::formatReal(const Var& real, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->formatReal(real, calibration);
    return VdfItem::formatReal(real, calibration);
}

void LogMapTarget::rawRange(Var& minimum, Var& maximum, ICalibration* calibration)
{
    if (MetaObject* target = target_.get()) {
        target->rawRange(minimum, maximum, calibration);
        return;
    }
    if (valueType()) {
        logMap_->rawRange(minimum, maximum, calibration);
        return;
    }
    minimum = zeroTo255Low();
    maximum = zeroTo255High();
}

void LogMapTarget::realRange(Var& minimum, Var& maximum, int flag, ICalibration* calibration)
{
    if (MetaObject* target = target_.get()) {
        target->realRange(minimum, maximum, flag, calibration);
        return;
    }
    if (valueType()) {
        logMap_->realRange(minimum, maximum, flag, calibration);
        return;
    }
    minimum = zeroTo255Low();
    maximum = zeroTo255High();
}

Var LogMapTarget::realStep(const Var& raw, ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->realStep(raw, calibration);
    if (Parameter* type = valueType())
        return type->realStep(raw.convertedTo(type->rawType(calibration)), calibration);
    return Var::ofUInt32(1);
}

const UnitsRecord& LogMapTarget::unitsRecord(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->unitsRecord(calibration);
    if (Parameter* type = valueType())
        return type->unitsRecord(calibration);
    return VdfItem::unitsRecord(calibration);
}

korr::String LogMapTarget::units(ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->units(calibration);
    if (Parameter* type = valueType())
        return type->units(calibration);
    return VdfItem::units(calibration);
}

int LogMapTarget::decimals(ICalibration* calibration)
{
    if (MetaObject* target = target_.get())
        return target->decimals(calibration);
    if (Parameter* type = valueType())
        return type->decimals(calibration);
    return kDecimalsWithoutType;
}

bool LogMapTarget::isReadOnly(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->isReadOnly(calibration);
    return false;
}

bool LogMapTarget::isSigned(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->isSigned(calibration);
    Parameter* type = valueType();
    return type ? type->isSigned(calibration) : false;
}

bool LogMapTarget::isFloatingPoint(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->isFloatingPoint(calibration);
    Parameter* type = valueType();
    return type ? type->isFloatingPoint(calibration) : false;
}

bool LogMapTarget::isConvertibleToReal(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->isConvertibleToReal(calibration);
    Parameter* type = valueType();
    return type ? type->isConvertibleToReal(calibration) : false;
}

Enumeration* LogMapTarget::enumeration(ICalibration* calibration) const
{
    if (MetaObject* target = target_.get())
        return target->enumeration(calibration);
    Parameter* type = valueType();
    return type ? type->enumeration(calibration) : nullptr;
}

// ---- Resolution ----

void LogMapTarget::update()
{
    if (!logMap_)
        return;
    const korr::String wanted = logMap_->attribute("target_map");
    if (wanted.empty()) {
        target_.reset();
        return;
    }
    if (MetaObject* current = target_.get(); current && current->name() == wanted)
        return;
    Vdf* vdf = logMap_->vdf();
    EcuObject* found = nullptr;
    if (vdf) {
        found = vdf->findMap(wanted);
        if (!found)
            found = vdf->findTable(wanted);
    }
    target_ = found;
    if (!found)
        return;
    const korr::String logMapName = logMap_->name();
    if (logMap_->axisCount() != found->axisCount()) {
        target_.reset();
        korr::logging::logError("LogMapTarget: Target map '", wanted,
                                "' dimensionality does not match log map '", logMapName, "'.");
        return;
    }
    for (int i = 0; i < logMap_->axisCount(); ++i) {
        MetaObject* own = logMap_->axis(i);
        MetaObject* theirs = found->axisAt(i);
        const int ownSites = own ? own->siteCount() : 0;
        const int theirSites = theirs ? theirs->siteCount() : 0;
        if (ownSites != theirSites) {
            target_.reset();
            korr::logging::logError("LogMapTarget: Target map '", wanted, "' axis ", i,
                                    " size does not match log map '", logMapName, "'.");
            return;
        }
    }
}

} // namespace vellora
