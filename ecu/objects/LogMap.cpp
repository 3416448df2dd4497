/*
 * Turns element reads and writes into cell accesses on a calibration, and leaves conversion
 * between raw, real and text values to the logged parameter. The base map and parameters are held
 * as indices and looked up in the definition at each use, so renumber has to keep those indices
 * current. A read goes through cellOf to the calibration's logMapCell, and getReal then hands the
 * result to realFromRaw. Settings travel as an ordered record through VdfArchive or as named
 * attributes through korr::Archive; both loading paths bring numbers back into range afterwards.
 */
#include "ecu/objects/LogMap.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/VdfArchive.h"

#include <stdexcept>

namespace vellora {
namespace {

// Each call gives a different identifier, so two log maps built by the first two constructors
// never share one; a copy takes over its source's instead.
korr::String newLogMapIdentifier()
{
    return korr::Uuid(korr::Uuid::CreateNew).toString();
}

} // namespace

// These texts are stored in object archives and read back by logMapFilterTypeFromText with an
// exact comparison. Changing the wording on one side only would make stored bell-shaped filters
// load as Proportional.
korr::String logMapFilterTypeText(LogMapFilterType type)
{
    return type == LogMapFilterType::BellShaped ? korr::String("Bell Shaped")
                                                : korr::String("Proportional");
}

LogMapFilterType logMapFilterTypeFromText(const korr::String& text)
{
    return text == "Bell Shaped" ? LogMapFilterType::BellShaped : LogMapFilterType::Proportional;
}

// ---------------------------------------------------------------------------
// LogMap
// ---------------------------------------------------------------------------

LogMap::LogMap() : uuid_(newLogMapIdentifier()) {}

LogMap::LogMap(const korr::String& name, Vdf* vdf)
    : VdfItem(name, vdf), uuid_(newLogMapIdentifier())
{}

// The members are listed by hand, so a new setting has to be added here too; left out, clone()
// would silently give it its default. target_ stays null in the copy, because a target is built
// with a pointer to its own log map.
LogMap::LogMap(const LogMap& other)
    : VdfItem(other), baseMap_(other.baseMap_), logParameter_(other.logParameter_),
      secondaryEnabled_(other.secondaryEnabled_), secondary_(other.secondary_),
      secondaryMin_(other.secondaryMin_), secondaryMax_(other.secondaryMax_),
      tertiaryEnabled_(other.tertiaryEnabled_), tertiary_(other.tertiary_),
      tertiaryMin_(other.tertiaryMin_), tertiaryMax_(other.tertiaryMax_),
      removeTime_(other.removeTime_), weightTime_(other.weightTime_),
      siteAccuracy_(other.siteAccuracy_), weight100_(other.weight100_),
      filterType_(other.filterType_), filterLimit_(other.filterLimit_),
      useModMap_(other.useModMap_), maxAbsChange_(other.maxAbsChange_),
      maxPercentChange_(other.maxPercentChange_), maxAbsChangeNeg_(other.maxAbsChangeNeg_),
      maxPercentChangeNeg_(other.maxPercentChangeNeg_), uuid_(other.uuid_)
{}

LogMap::~LogMap() = default;

korr::String LogMap::text(TextKind kind) const
{
    return kind == TextKind::ClassText ? uuid_ : VdfItem::text(kind);
}

// Looked up anew at each call, so no Map pointer is kept that could go stale when the definition
// changes. Null without a definition.
Map* LogMap::baseMap() const
{
    return vdf_ ? vdf_->mapAt(baseMap_) : nullptr;
}

Parameter* LogMap::loggedParameter() const
{
    return vdf_ ? vdf_->parameterAt(logParameter_) : nullptr;
}

Parameter* LogMap::secondaryParameter() const
{
    // The enabled flag is tested first, so a disabled parameter reads as null even while its index
    // is still held in secondary_.
    return secondaryEnabled_ && vdf_ ? vdf_->parameterAt(secondary_) : nullptr;
}

Parameter* LogMap::tertiaryParameter() const
{
    return tertiaryEnabled_ && vdf_ ? vdf_->parameterAt(tertiary_) : nullptr;
}

void LogMap::setBaseMap(MetaObject* object)
{
    baseMap_ = object ? object->vdfIndex() : -1;
}

void LogMap::setLoggedParameter(MetaObject* object)
{
    logParameter_ = object ? object->vdfIndex() : -1;
}

void LogMap::setSecondaryParameter(MetaObject* object)
{
    // Switching off later through setSecondaryEnabled keeps this index, so switching on again
    // restores the same parameter. Passing null here drops the index as well.
    secondary_ = object ? object->vdfIndex() : -1;
    secondaryEnabled_ = secondary_ != -1;
}

void LogMap::setTertiaryParameter(MetaObject* object)
{
    tertiary_ = object ? object->vdfIndex() : -1;
    tertiaryEnabled_ = tertiary_ != -1;
}

void LogMap::setFilterType(std::int32_t type)
{
    // Any integer is accepted: 5 becomes BellShaped and -3 becomes Proportional, so filterType_
    // always holds one of the two enumerators.
    filterType_ = type >= 1 ? LogMapFilterType::BellShaped : LogMapFilterType::Proportional;
}

int LogMap::axisCount(ICalibration* calibration) const
{
    return baseMap() ? 2 : 0;
}

int LogMap::siteCount(ICalibration* calibration) const
{
    Map* map = baseMap();
    return map ? map->siteCount(calibration) : 0;
}

MetaObject* LogMap::axis(int index, ICalibration* calibration) const
{
    Map* map = baseMap();
    return map ? map->axisAt(index, calibration) : nullptr;
}

// Elements count row by row. With 8 columns, element 19 gives row 19 / 8 = 2 and column 19 % 8 =
// 3. On false, row and column are left as the caller set them.
bool LogMap::cellOf(int element, int& row, int& column, ICalibration* calibration) const
{
    Map* map = baseMap();
    if (!map || element < 0)
        return false;
    // Axis 1 supplies the columns, and its site count is the row width. The check on width also
    // keeps the division below from dividing by zero.
    MetaObject* columns = map->axisAt(1, calibration);
    const int width = columns ? columns->siteCount(calibration) : 0;
    if (width <= 0)
        return false;
    row = element / width;
    column = element % width;
    return true;
}

Var LogMap::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    int row = 0, column = 0;
    if (!loggedParameter() || !cal || !cellOf(element, row, column, cal))
        return Var();
    float value = 0.0f;
    float count = 0.0f;
    // A cell can be present and still have no weight, which means nothing was collected there; it
    // reads as undefined rather than as its stored number.
    if (!cal->logMapCell(*this, row, column, value, count, status) || count <= 0)
        return Var();
    return Var::ofFloat(value);
}

// Needs no logged parameter, only a calibration and a valid cell position. The value is stored as
// a float whatever type raw arrives in.
bool LogMap::setRaw(const Var& raw, int element, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    int row = 0, column = 0;
    if (!cal || !cellOf(element, row, column, cal))
        return false;
    float old = 0.0f;
    float count = 0.0f;
    // The existing cell is read only for its weight; old is not used further. A weight of 12.5 is
    // kept, while 0.4 or a failed read becomes 1. Without this minimum, a cell written with weight
    // 0 would come back from getRaw as undefined.
    if (!cal->logMapCell(*this, row, column, old, count, nullptr) || count < 1)
        count = 1;
    const float value = float(raw.convertedTo(VarType::Float).asFloat());
    return cal->setLogMapCell(*this, row, column, value, count, ICalibration::kTransferState);
}

Var LogMap::realFromRaw(const Var& raw, ICalibration* calibration)
{
    if (raw.isUndefined())
        return Var();
    // Cells hold floats, but the parameter's conversion works on its own raw type, so the value is
    // converted to that type first. With no logged parameter, raw and real are the same number.
    if (Parameter* p = loggedParameter())
        return p->realFromRaw(raw.convertedTo(p->rawType(calibration)), calibration);
    return raw;
}

Var LogMap::rawFromReal(const Var& real, ICalibration* calibration)
{
    if (real.isUndefined())
        return Var();
    // The result is in the parameter's raw type, not float; setRaw does the conversion to float
    // when the value is stored.
    if (Parameter* p = loggedParameter())
        return p->rawFromReal(real, calibration);
    return real;
}

Var LogMap::adjustRaw(const Var& raw, double amount)
{
    if (raw.isUndefined())
        return Var();
    if (Parameter* p = loggedParameter())
        return p->adjustRaw(raw.convertedTo(p->rawType()), amount);
    return raw;
}

korr::String LogMap::rawToText(const Var& raw, ICalibration* calibration)
{
    if (raw.isUndefined())
        return {};
    if (Parameter* p = loggedParameter())
        return p->rawToText(raw.convertedTo(p->rawType(calibration)), calibration);
    return {};
}

Var LogMap::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    // Empty text is valid input meaning "no value": ok is true and the result undefined. This
    // differs from the failure below, where ok is false because no parameter can interpret the
    // text.
    if (text.empty()) {
        ok = true;
        return Var();
    }
    if (Parameter* p = loggedParameter())
        return p->textToRaw(text, ok, calibration);
    ok = false;
    return Var();
}

void LogMap::rawRange(Var& minimum, Var& maximum, ICalibration* calibration)
{
    if (Parameter* p = loggedParameter()) {
        p->rawRange(minimum, maximum, calibration);
        return;
    }
    minimum = Var(0, VarType::UInt8);
    maximum = Var(255, VarType::UInt8);
}

void LogMap::realRange(Var& minimum, Var& maximum, int flag, ICalibration* calibration)
{
    if (Parameter* p = loggedParameter()) {
        p->realRange(minimum, maximum, flag, calibration);
        return;
    }
    minimum = Var::ofDouble(0.0);
    maximum = Var::ofDouble(1.0);
}

std::uint32_t LogMap::rawType(ICalibration* calibration) const
{
    if (Parameter* p = loggedParameter())
        return p->rawType(calibration);
    return VarType::Float;
}

Var LogMap::getReal(int element, ICalibration* calibration)
{
    // An empty cell stays undefined through both steps, since realFromRaw returns undefined for
    // undefined input.
    return realFromRaw(getRaw(element, nullptr, calibration), calibration);
}

int LogMap::decimals(ICalibration* calibration)
{
    if (Parameter* p = loggedParameter())
        return p->decimals(calibration);
    return VdfItem::decimals(calibration);
}

// Indices 1 to 4 can give null, for instance 3 while the secondary parameter is disabled, so
// callers have to check the result. Index 0 and negative ones are left to VdfItem.
MetaObject* LogMap::getDependency(int index, ICalibration* calibration) const
{
    switch (index) {
    case 1:
        return baseMap();
    case 2:
        return loggedParameter();
    case 3:
        return secondaryParameter();
    case 4:
        return tertiaryParameter();
    default:
        if (index <= 0)
            return VdfItem::getDependency(index, calibration);
        throw std::out_of_range("LogMap::getDependency");
    }
}

void LogMap::refresh()
{
    // Tests target_ directly instead of calling target(), which would create one merely to update
    // it.
    if (target_)
        target_->update();
}

// Called when an object's index changes. Each reference is compared on its own, so a parameter
// used both as logged and as secondary is followed in both places. The enabled flags are not
// consulted, which keeps a disabled parameter's remembered index correct too.
void LogMap::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    VdfItem::renumber(kind, oldIndex, newIndex);
    if (kind == IndexKind::Parameter) {
        if (logParameter_ == oldIndex)
            logParameter_ = newIndex;
        if (secondary_ == oldIndex)
            secondary_ = newIndex;
        if (tertiary_ == oldIndex)
            tertiary_ = newIndex;
    } else if (kind == IndexKind::Map && baseMap_ == oldIndex) {
        baseMap_ = newIndex;
    }
}

void LogMap::setVdf(Vdf* vdf)
{
    // The base part goes first, so vdf_ already names the new definition when the target is told
    // about it.
    VdfItem::setVdf(vdf);
    if (target_)
        target_->setVdf(vdf);
}

LogMapTarget& LogMap::target()
{
    if (!target_)
        target_ = std::make_unique<LogMapTarget>(this);
    return *target_;
}

bool LogMap::isEqual(const LogMap& other) const
{
    return baseMap_ == other.baseMap_ && logParameter_ == other.logParameter_ &&
           secondaryEnabled_ == other.secondaryEnabled_ && secondary_ == other.secondary_ &&
           secondaryMin_ == other.secondaryMin_ && secondaryMax_ == other.secondaryMax_ &&
           tertiaryEnabled_ == other.tertiaryEnabled_ && tertiary_ == other.tertiary_ &&
           tertiaryMin_ == other.tertiaryMin_ && tertiaryMax_ == other.tertiaryMax_ &&
           removeTime_ == other.removeTime_ && weightTime_ == other.weightTime_ &&
           siteAccuracy_ == other.siteAccuracy_ && weight100_ == other.weight100_ &&
           filterType_ == other.filterType_ && filterLimit_ == other.filterLimit_ &&
           useModMap_ == other.useModMap_ && maxAbsChange_ == other.maxAbsChange_ &&
           maxPercentChange_ == other.maxPercentChange_ &&
           maxAbsChangeNeg_ == other.maxAbsChangeNeg_ &&
           maxPercentChangeNeg_ == other.maxPercentChangeNeg_ && name_ == other.name_;
}

// ---- Records -----------------------------------------------------------------

void LogMap::transferSettings(VdfArchive& ar, bool current)
{
    if (current)
        ar.text(name_);
    else
        ar.fixedText(name_, 20);
    ar.int32(baseMap_);
    ar.int32(logParameter_);
    ar.int32(removeTime_);
    ar.int32(weightTime_);
    // The record has no enabled flag of its own: -1 stands for disabled. A secondary index 7 that
    // is switched off is therefore written as -1, and the remembered 7 does not survive a save and
    // load.
    std::int32_t secondary = secondaryEnabled_ ? secondary_ : -1;
    std::int32_t tertiary = tertiaryEnabled_ ? tertiary_ : -1;
    ar.int32(secondary);
    if (current)
        ar.int32(tertiary);
    ar.float64(secondaryMin_);
    ar.float64(secondaryMax_);
    if (current) {
        ar.float64(tertiaryMin_);
        ar.float64(tertiaryMax_);
    }
    ar.uint16(siteAccuracy_);
    ar.uint16(weight100_);
    // The filter type passes through a plain integer, so that a loaded number is mapped by
    // setFilterType before it becomes an enumerator.
    std::int32_t filter = std::int32_t(filterType_);
    ar.int32(filter);
    ar.uint16(filterLimit_);
    ar.flag(useModMap_);
    ar.float64(maxAbsChange_);
    ar.float64(maxPercentChange_);
    ar.float64(maxAbsChangeNeg_);
    ar.float64(maxPercentChangeNeg_);
    // Loading wrote straight into the fields, past the setters, so the limits are applied here. A
    // secondary of -5 becomes -1 and disabled, a remove time of -50 becomes 0, and a site accuracy
    // of 250 becomes 100.
    if (ar.loading()) {
        secondary_ = secondary < 0 ? -1 : secondary;
        secondaryEnabled_ = secondary >= 0;
        // Older records carry no tertiary parameter, so the local still holds what was derived
        // from this object. Without the guard, a disabled tertiary index would be overwritten with
        // -1.
        if (current) {
            tertiary_ = tertiary < 0 ? -1 : tertiary;
            tertiaryEnabled_ = tertiary >= 0;
        }
        setFilterType(filter < 0 ? 0 : filter);
        if (removeTime_ < 0)
            removeTime_ = 0;
        if (weightTime_ < 0)
            weightTime_ = 0;
        siteAccuracy_ = clampPercent(siteAccuracy_);
        weight100_ = clampPercent(weight100_);
        filterLimit_ = clampPercent(filterLimit_);
    }
}

void LogMap::serializeRecord(VdfArchive& ar)
{
    // Current records are handled whole by serialize, including the steps after loading, hence the
    // early return.
    if (ar.version() >= vdfversion::kCurrent) {
        serialize(ar);
        return;
    }
    serializeVdfItemPart(ar);
    transferSettings(ar, false);
    // The padding belongs to the record, so it is passed before the loaded name and target are
    // dealt with.
    if (ar.version() <= vdfversion::v3(15))
        ar.padLegacyRecord();
    if (ar.loading()) {
        nameLoaded();
        refresh();
    }
}

void LogMap::serialize(VdfArchive& ar)
{
    serializeVdfItemPart(ar);
    transferSettings(ar, true);
    if (ar.loading()) {
        nameLoaded();
        refresh();
    }
}

void LogMap::serialize(korr::Archive& archive)
{
    // References are stored by name because an index only has meaning within one definition. A
    // disabled secondary or tertiary parameter resolves to null and is written as an empty name,
    // which reads back as disabled.
    korr::String base, logged, secondary, tertiary;
    if (!archive.loading()) {
        if (Map* map = baseMap())
            base = map->name();
        if (Parameter* p = loggedParameter())
            logged = p->name();
        if (Parameter* p = secondaryParameter())
            secondary = p->name();
        if (Parameter* p = tertiaryParameter())
            tertiary = p->name();
    }
    korr::String filter = logMapFilterTypeText(filterType_);
    korr::transferAttribute(archive, L"name", name_);
    korr::transferAttribute(archive, L"uuidstr", uuid_);
    korr::transferAttribute(archive, L"remove_time_ms", removeTime_);
    korr::transferAttribute(archive, L"weight_time_ms", weightTime_);
    korr::transferAttribute(archive, L"secondary_param_min", secondaryMin_);
    korr::transferAttribute(archive, L"secondary_param_max", secondaryMax_);
    korr::transferAttribute(archive, L"tertiary_param_min", tertiaryMin_);
    korr::transferAttribute(archive, L"tertiary_param_max", tertiaryMax_);
    korr::transferAttribute(archive, L"site_accuracy_percent", siteAccuracy_);
    korr::transferAttribute(archive, L"weight_100_percent", weight100_);
    korr::transferAttribute(archive, L"filter_limit", filterLimit_);
    korr::transferAttribute(archive, L"filter_type", filter);
    korr::transferAttribute(archive, L"use_mod_map", useModMap_);
    korr::transferAttribute(archive, L"max_absolute_change", maxAbsChange_);
    korr::transferAttribute(archive, L"max_percent_change", maxPercentChange_);
    korr::transferAttribute(archive, L"max_absolute_change_neg", maxAbsChangeNeg_);
    korr::transferAttribute(archive, L"max_percent_change_neg", maxPercentChangeNeg_);
    korr::transferAttribute(archive, L"map_base", base);
    korr::transferAttribute(archive, L"log_param", logged);
    korr::transferAttribute(archive, L"secondary_param", secondary);
    korr::transferAttribute(archive, L"tertiary_param", tertiary);
    if (!archive.loading())
        return;
    filterType_ = logMapFilterTypeFromText(filter);
    // Passing the field through its own setter applies the lower limit of 0 to the value just
    // loaded.
    setRemoveTime(removeTime_);
    setWeightTime(weightTime_);
    siteAccuracy_ = clampPercent(siteAccuracy_);
    weight100_ = clampPercent(weight100_);
    filterLimit_ = clampPercent(filterLimit_);
    // Names can only be resolved against a definition; without one, the indices and enabled flags
    // keep their earlier values. An empty name gives -1 without a lookup, and the flags follow
    // from whether an index was found.
    if (vdf_) {
        baseMap_ = base.empty() ? -1 : vdf_->indexOf(VdfObjectId::Map, base);
        logParameter_ = logged.empty() ? -1 : vdf_->indexOf(VdfObjectId::Parameter, logged);
        secondary_ = secondary.empty() ? -1 : vdf_->indexOf(VdfObjectId::Parameter, secondary);
        tertiary_ = tertiary.empty() ? -1 : vdf_->indexOf(VdfObjectId::Parameter, tertiary);
        secondaryEnabled_ = secondary_ != -1;
        tertiaryEnabled_ = tertiary_ != -1;
    }
    nameLoaded();
}

} // namespace vellora
