#include "ecu/objects/UserScalar.h"

#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/values/ValueTexts.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vellora {
namespace user_scalar_detail {

using vdfversion::v3;

bool hasUnitsSet(const UnitsRecord& units)
{
    return !units.unit.empty() || !units.quantity.empty();
}

// Parent stages nest through other user scalars; a chain chosen at run time
// (dynamic parents) is not checked when it is made, so the depth is held
// here: past the longest accepted chain the parent stage is left out.
thread_local int userScalarDepth = 0;

class DepthGuard
{
public:
    DepthGuard() { ++userScalarDepth; }
    ~DepthGuard() { --userScalarDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool tooDeep() const { return userScalarDepth > UserScalar::kMaxParentChain + 1; }
};

double scalarParseDouble(const korr::String& text, bool& ok)
{
    const std::string narrow = text.toStdString();
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    ok = end != narrow.c_str();
    return value;
}

std::int32_t scalarParseInt32(const korr::String& text, bool& ok)
{
    const std::string narrow = text.toStdString();
    char* end = nullptr;
    const long long value = std::strtoll(narrow.c_str(), &end, 10);
    ok = end != narrow.c_str();
    return std::int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace user_scalar_detail
using namespace user_scalar_detail;

UserScalar::UserScalar() = default;

UserScalar::UserScalar(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}

UserScalar::UserScalar(const UserScalar& other)
    : VdfItem(other), m_(), c_(), scaleOptionFactor_(), scaleOptionAddend_(),
      offsetOptionFactor_(), offsetOptionAddend_(), defaultScale_(), defaultOffset_()
{
    *this = other;
}

UserScalar::~UserScalar() = default;

UserScalar& UserScalar::operator=(const UserScalar& other)
{
    if (this == &other)
        return *this;
    Vdf* own = vdf_;
    // The item part: texts, attributes, categories and the dynamic name.
    setDescription(other.description());
    setToolTip(other.toolTip());
    setIdentifiers(other.identifier(), other.longIdentifier(), other.displayIdentifier());
    for (const auto& [key, value] : std::map<korr::String, korr::String>(attributes()))
        removeAttribute(key);
    for (const auto& [key, value] : other.attributes())
        setAttribute(key, value);
    setOldNames(other.oldNames());
    for (std::int32_t category : other.categories())
        addCategory(category);
    setDynamicNameSource(other.dynamicNameSource());
    formatter_.reset();
    parent_ = -1;
    dynamicParent_.reset();
    dynamicParentValue_ = Var();
    dynamicParentCached_ = false;
    resetCache();
    vdf_ = own ? own : other.vdf_;
    name_ = other.name_;
    units_ = other.units_;
    formatString_ = other.formatString_;
    m_ = other.m_;
    c_ = other.c_;
    scaled_ = other.scaled_;
    floatingPoint_ = other.floatingPoint_;
    hasFunctionTable_ = other.hasFunctionTable_;
    functionTable_ = other.functionTable_;
    scaleOption_ = other.scaleOption_;
    offsetOption_ = other.offsetOption_;
    dynamicUnitsOption_ = other.dynamicUnitsOption_;
    scaleOptionFactor_ = other.scaleOptionFactor();
    scaleOptionAddend_ = other.scaleOptionAddend();
    offsetOptionFactor_ = other.offsetOptionFactor();
    offsetOptionAddend_ = other.offsetOptionAddend();
    scaleOptionMultiplies_ = other.scaleOptionMultiplies_;
    offsetOptionMultiplies_ = other.offsetOptionMultiplies_;
    scalingFlag_ = other.scalingFlag_;
    hidden_ = other.hidden_;
    if (other.formatter_)
        formatter_ = std::make_unique<NumberFormat>(formatString_);
    setParent(other.parent_);
    changed();
    return *this;
}

void UserScalar::changed()
{
    if (vdf_)
        vdf_->userScalarChanged();
}

// ---- Setters ----

void UserScalar::setM(const Var& m)
{
    m_ = m;
    resetCache();
    changed();
}

void UserScalar::setC(const Var& c)
{
    c_ = c;
    resetCache();
    changed();
}

void UserScalar::setUnits(const UnitsRecord& units)
{
    units_ = units;
    resetCache();
    changed();
}

void UserScalar::setScaled(bool on)
{
    scaled_ = on;
    changed();
}

void UserScalar::setFloatingPoint(bool on)
{
    floatingPoint_ = on;
    changed();
}

void UserScalar::setFormatString(const korr::String& text)
{
    formatString_ = text;
    if (text.empty())
        formatter_.reset();
    else
        formatter_ = std::make_unique<NumberFormat>(text);
    changed();
}

void UserScalar::setFunctionTable(FunctionTablePtr table)
{
    functionTable_ = std::move(table);
    hasFunctionTable_ = functionTable_ != nullptr;
    changed();
}

void UserScalar::setHidden(bool on)
{
    hidden_ = on;
    changed();
}

void UserScalar::setScalingFlag(bool on)
{
    scalingFlag_ = on;
    changed();
}

Var UserScalar::scaleOptionFactor() const
{
    return isOptionUserScalar() ? scaleOptionFactor_ : Var();
}

Var UserScalar::scaleOptionAddend() const
{
    return isOptionUserScalar() ? scaleOptionAddend_ : Var();
}

Var UserScalar::offsetOptionFactor() const
{
    return isOptionUserScalar() ? offsetOptionFactor_ : Var();
}

Var UserScalar::offsetOptionAddend() const
{
    return isOptionUserScalar() ? offsetOptionAddend_ : Var();
}

void UserScalar::setScaleOptionFactor(const Var& v)
{
    scaleOptionFactor_ = v;
    resetCache();
    changed();
}

void UserScalar::setScaleOptionAddend(const Var& v)
{
    scaleOptionAddend_ = v;
    resetCache();
    changed();
}

void UserScalar::setOffsetOptionFactor(const Var& v)
{
    offsetOptionFactor_ = v;
    resetCache();
    changed();
}

void UserScalar::setOffsetOptionAddend(const Var& v)
{
    offsetOptionAddend_ = v;
    resetCache();
    changed();
}

void UserScalar::setScaleOptionMultiplies(bool on)
{
    scaleOptionMultiplies_ = on;
    resetCache();
    changed();
}

void UserScalar::setOffsetOptionMultiplies(bool on)
{
    offsetOptionMultiplies_ = on;
    resetCache();
    changed();
}

void UserScalar::setDefaultScale(const Var& v)
{
    defaultScale_ = v;
    resetCache();
    changed();
}

void UserScalar::setDefaultOffset(const Var& v)
{
    defaultOffset_ = v;
    resetCache();
    changed();
}

void UserScalar::setDynamicUnitsOption(std::int32_t index)
{
    dynamicUnitsOption_ = index < 0 ? -1 : index;
    dynamicParent_.reset();
    dynamicParentCached_ = false;
    changed();
}

MetaObject* UserScalar::scaleOptionObject() const
{
    return scaleOption_ >= 0 && vdf_ ? vdf_->valueObjectAt(scaleOption_) : nullptr;
}

MetaObject* UserScalar::offsetOptionObject() const
{
    return offsetOption_ >= 0 && vdf_ ? vdf_->valueObjectAt(offsetOption_) : nullptr;
}

MetaObject* UserScalar::dynamicUnitsOptionObject() const
{
    return dynamicUnitsOption_ >= 0 && vdf_ ? vdf_->valueObjectAt(dynamicUnitsOption_) : nullptr;
}

bool UserScalar::isValid() const
{
    const auto names = [](std::int32_t index, MetaObject* object) {
        return index < 0 || object != nullptr;
    };
    const bool parentFound =
        parent_ < 0 || (vdf_ && vdf_->userScalarAt(parent_) != nullptr);
    return parentFound && names(scaleOption_, scaleOptionObject()) &&
           names(offsetOption_, offsetOptionObject()) &&
           names(dynamicUnitsOption_, dynamicUnitsOptionObject());
}

bool UserScalar::scales() const
{
    return active_ && (!vdf_ || vdf_->userScalarsActive());
}

void UserScalar::setActive(bool on)
{
    if (active_ != on) {
        active_ = on;
        changed();
    }
}

// ---- Parents ----

void UserScalar::setParent(std::int32_t index)
{
    const std::int32_t previous = parent_;
    parent_ = index < 0 ? -1 : index;
    if (parent_ >= 0 && vdf_) {
        int visited = 0;
        for (const UserScalar* next = vdf_->userScalarAt(parent_); next;
             next = next->parentUserScalar(nullptr)) {
            if (next == this || ++visited >= kMaxParentChain + 1) {
                parent_ = previous;
                throw RecursiveUserScalarException(
                    korr::translate("Cannot set a circular user scalar reference"));
            }
        }
    }
    changed();
}

UserScalar* UserScalar::parentUserScalar(ICalibration* calibration) const
{
    if (dynamicUnitsOption_ >= 0 && vdf_) {
        ICalibration* cal = calibration ? calibration : vdf_->calibration();
        MetaObject* option = cal ? dynamicUnitsOptionObject() : nullptr;
        Enumeration* enumeration = option ? option->enumeration(cal) : nullptr;
        if (option && enumeration) {
            const Var value = option->getRaw(0, nullptr, cal);
            if (dynamicParentCached_ && value.isIdentical(dynamicParentValue_) && dynamicParent_)
                return dynamicParent_.get();
            UserScalar* found = vdf_->findUserScalar(enumeration->textOf(value));
            // A user scalar never is its own parent.
            if (found == this)
                found = nullptr;
            dynamicParent_ = found;
            dynamicParentValue_ = value;
            dynamicParentCached_ = true;
            if (found)
                return found;
        }
    }
    if (parent_ >= 0 && vdf_)
        return vdf_->userScalarAt(parent_);
    return nullptr;
}

// ---- Units ----

void UserScalar::setDisplayUnits(const UnitsRecord& units)
{
    if (displayUnits_ == units)
        return;
    displayUnits_ = units;
    resetCache();
    changed();
}

void UserScalar::setOverrideUnits(const UnitsRecord& units)
{
    if (overrideUnits_ == units)
        return;
    overrideUnits_ = units;
    resetCache();
    changed();
}

void UserScalar::setUnitChoices(const UnitsRecord& overrideUnits, const UnitsRecord& displayUnits)
{
    setOverrideUnits(overrideUnits);
    setDisplayUnits(displayUnits);
}

UnitsRecord UserScalar::nativeUnits() const
{
    if (hasUnitsSet(overrideUnits_))
        return overrideUnits_;
    return inheritedUnits();
}

UnitsRecord UserScalar::inheritedUnits() const
{
    DepthGuard depth;
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(nullptr))
            return parent->unitsRecord(nullptr);
    return units_;
}

const UnitsRecord& UserScalar::unitsRecord(ICalibration* calibration) const
{
    ensureCache(calibration);
    if (hasUnitsSet(displayUnits_) && cache_.unitConversionActive)
        return displayUnits_;
    unitsAnswer_ = nativeUnits();
    return unitsAnswer_;
}

// ---- The cache ----

void UserScalar::resetCache()
{
    cache_ = Cache();
}

void UserScalar::ensureCache(ICalibration* calibration) const
{
    if (cache_.M.isUndefined() || cache_.C.isUndefined())
        rebuildCache(calibration, cache_, nullptr, nullptr);
}

Var UserScalar::optionValue(std::int32_t index, ICalibration* calibration,
                            const Var& noCalibration, double missing) const
{
    if (index < 0)
        return Var::ofDouble(0.0);
    ICalibration* cal = calibration ? calibration : (vdf_ ? vdf_->calibration() : nullptr);
    if (!cal)
        return noCalibration;
    MetaObject* object = vdf_ ? vdf_->valueObjectAt(index) : nullptr;
    if (!object)
        return Var::ofDouble(missing);
    return object->getReal(0, cal);
}

void UserScalar::rebuildCache(ICalibration* calibration, Cache& cache, const Var* scaleValue,
                              const Var* offsetValue) const
{
    cache = Cache();
    const Var s = scaleValue ? *scaleValue
                             : optionValue(scaleOption_, calibration, defaultScale_, 1.0);
    const Var t = offsetValue ? *offsetValue
                              : optionValue(offsetOption_, calibration, defaultOffset_, 0.0);
    cache.scaleOptionValue = s;
    cache.offsetOptionValue = t;
    auto stage = [](std::int32_t option, const Var& plain, const Var& value, const Var& k,
                    const Var& a, bool multiplies) {
        if (option < 0)
            return plain;
        Var base;
        if (multiplies)
            base = value * k;
        else
            base = value.payload() != 0 ? k / value : k;
        return base + a;
    };
    cache.M = stage(scaleOption_, m_, s, scaleOptionFactor_, scaleOptionAddend_,
                    scaleOptionMultiplies_);
    cache.C = stage(offsetOption_, c_, t, offsetOptionFactor_, offsetOptionAddend_,
                    offsetOptionMultiplies_);
    if (cache.M.payload() == 0)
        cache.M = Var::ofInt32(1);
    if (cache.C.isUndefined())
        cache.C = Var::ofInt32(0);

    auto noteDoubles = [&cache, this] {
        cache.converts = !conversionIsIdentity(cache);
        cache.doubles = cache.M.isDouble() && cache.C.isDouble() &&
                        (!cache.converts || (cache.M2.isDouble() && cache.C2.isDouble()));
        cache.m = cache.M.toDouble();
        cache.c = cache.C.toDouble();
        cache.m2 = cache.M2.toDouble();
        cache.c2 = cache.C2.toDouble();
    };
    noteDoubles();
    if (!hasUnitsSet(displayUnits_) || !vdf_ || !vdf_->unitSystem())
        return;
    const korr::units::UnitsModel& model = vdf_->unitSystem()->quantities;
    const UnitsRecord native = nativeUnits();
    korr::units::LinearConversion conversion;
    bool found = false;
    try {
        found = model.findConversion(native, displayUnits_, conversion);
        if (!found && hasUnitsSet(native)) {
            UnitsRecord completed = native;
            model.complete(completed);
            found = model.findConversion(completed, displayUnits_, conversion);
        }
    } catch (const std::exception&) {
        found = false;
    }
    if (found) {
        cache.M2 = Var::ofDouble(conversion.m);
        cache.C2 = Var::ofDouble(conversion.c);
        cache.unitConversionActive = true;
        noteDoubles();
    }
}

bool UserScalar::conversionIsIdentity(const Cache& cache) const
{
    const bool unitFactor =
        cache.M2.isFloating() ? cache.M2.toDouble() == 1.0 : cache.M2.payload() == 1;
    return unitFactor && cache.C2.payload() == 0;
}

// ---- Conversions ----

Var UserScalar::apply(const Var& raw, int site, ICalibration* calibration) const
{
    if (!scaled_)
        return raw;
    ensureCache(calibration);
    if (cache_.doubles && raw.isDefined() && !raw.isCommCode() && !hasFunctionTable_ && !hasParentReference()) {
        // The Var arithmetic below, without its dispatch.
        double v = raw.toDouble() * cache_.m + cache_.c;
        if (cache_.converts)
            v = v * cache_.m2 + cache_.c2;
        return Var::ofDouble(v);
    }
    DepthGuard depth;
    Var result = hasFunctionTable_ && functionTable_ ? functionTable_->lookup(raw)
                                                     : raw * cache_.M + cache_.C;
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(calibration))
            result = parent->apply(result, site, calibration);
    if (!conversionIsIdentity(cache_))
        result = result * cache_.M2 + cache_.C2;
    return result;
}

Var UserScalar::applyInverse(const Var& value, int site, ICalibration* calibration) const
{
    if (!scaled_)
        return value;
    DepthGuard depth;
    ensureCache(calibration);
    Var x = value;
    if (!conversionIsIdentity(cache_)) {
        const double m2 = cache_.M2.toDouble();
        const double c2 = cache_.C2.toDouble();
        if (m2 == 0.0)
            x = x * Var::ofDouble(1.0) + Var::ofDouble(-c2);
        else
            x = x * Var::ofDouble(1.0 / m2) + Var::ofDouble(-c2 / m2);
    }
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(calibration))
            x = parent->applyInverse(x, site, calibration);
    if (hasFunctionTable_ && functionTable_)
        return functionTable_->inverse(x);
    return (x - cache_.C) / cache_.M;
}

RationalFunction UserScalar::scalingInfo(ICalibration* calibration) const
{
    DepthGuard depth;
    ensureCache(calibration);
    RationalFunction result(cache_.M, cache_.C, Var::ofDouble(0.0), Var::ofDouble(1.0));
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(calibration))
            result = parent->scalingInfo(calibration).compose(result);
    if (!conversionIsIdentity(cache_))
        result = RationalFunction(cache_.M2, cache_.C2, Var::ofDouble(0.0), Var::ofDouble(1.0))
                     .compose(result);
    return result;
}

std::pair<Var, Var> UserScalar::linearScale(ICalibration* calibration) const
{
    DepthGuard depth;
    ensureCache(calibration);
    Var m = cache_.M, c = cache_.C;
    auto compose = [&](const Var& mo, const Var& co) {
        c = mo * c + co;
        m = mo * m;
    };
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(calibration)) {
            const auto [pm, pc] = parent->linearScale(calibration);
            compose(pm, pc);
        }
    compose(cache_.M2, cache_.C2);
    return {m, c};
}

bool UserScalar::isIncreasing(ICalibration* calibration) const
{
    return linearScale(calibration).first.toDouble() >= 0.0;
}

int UserScalar::decimals(ICalibration* calibration)
{
    DepthGuard depth;
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(calibration)) {
            const int d = parent->decimals(calibration);
            if (d >= 0)
                return d;
        }
    return formatter_ ? formatter_->fractionDigits() : -1;
}

bool UserScalar::isFloatingPoint(ICalibration* calibration) const
{
    DepthGuard depth;
    if (!depth.tooDeep())
        if (UserScalar* parent = parentUserScalar(calibration))
            return parent->isFloatingPoint(calibration);
    return floatingPoint_;
}

Var UserScalar::valueFromText(const korr::String& text, int site, ICalibration* calibration) const
{
    bool ok = false;
    if (parentUserScalar(nullptr) || floatingPoint_) {
        const double v = scalarParseDouble(text, ok);
        return applyInverse(Var::ofDouble(v), site, calibration);
    }
    if (!scaled_)
        return Var::ofDouble(scalarParseDouble(text, ok));
    return applyInverse(Var::ofInt32(scalarParseInt32(text, ok)), site, calibration);
}

Var UserScalar::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    scalarParseDouble(text, ok);
    return valueFromText(text, -1, calibration);
}

korr::String UserScalar::formatValue(const Var& value) const
{
    return formatter_ ? formatter_->format(value) : korr::String(valuetext::kNoValueText);
}

UserScalar::OptionSolution UserScalar::solveOptionValues(const Var& raw1, const Var& value1,
                                                         const Var& raw2, const Var& value2) const
{
    OptionSolution result;
    if (!isOptionUserScalar()) {
        result.error = korr::translate("Not an option user scalar");
        return result;
    }
    Cache cache;
    const Var one = Var::ofDouble(1.0), zero = Var::ofDouble(0.0);
    rebuildCache(nullptr, cache, &one, &zero);
    double y1 = value1.toDouble(), y2 = value2.toDouble();
    if (cache.unitConversionActive && !conversionIsIdentity(cache)) {
        const double m2 = cache.M2.toDouble(), c2 = cache.C2.toDouble();
        const double inv = m2 == 0.0 ? 1.0 : 1.0 / m2;
        const double off = m2 == 0.0 ? -c2 : -c2 / m2;
        y1 = y1 * inv + off;
        y2 = y2 * inv + off;
    }
    if (UserScalar* parent = parentUserScalar(nullptr)) {
        y1 = parent->applyInverse(Var::ofDouble(y1)).toDouble();
        y2 = parent->applyInverse(Var::ofDouble(y2)).toDouble();
    }
    const double x1 = raw1.toDouble(), x2 = raw2.toDouble();
    const double slope = (y2 - y1) / (x2 - x1);
    const double intercept = y1 - x1 * slope;

    result.scaleOptionValue = 1.0;
    if (scaleOption_ >= 0) {
        const double k1 = scaleOptionFactor_.toDouble(), a1 = scaleOptionAddend_.toDouble();
        if (scaleOptionMultiplies_)
            result.scaleOptionValue = (slope - a1) / k1;
        else if (slope - a1 == 0.0)
            result.error = korr::translate("Scalar divisor: divide by zero");
        else
            result.scaleOptionValue = k1 / (slope - a1);
    }
    result.offsetOptionValue = 0.0;
    if (offsetOption_ >= 0) {
        const double k2 = offsetOptionFactor_.toDouble(), a2 = offsetOptionAddend_.toDouble();
        if (offsetOptionMultiplies_)
            result.offsetOptionValue = (intercept - a2) / k2;
        else if (intercept - a2 == 0.0)
            result.error = korr::translate("Offset divisor: divide by zero");
        else
            result.offsetOptionValue = k2 / (intercept - a2);
    }
    result.ok = result.error.empty();
    return result;
}

// ---- MetaObject ----

korr::String UserScalar::text(TextKind kind) const
{
    if (kind == TextKind::DisplayName)
        return const_cast<UserScalar*>(this)->displayName();
    if (kind == TextKind::Name)
        return name();
    return VdfItem::text(kind);
}

MetaObject* UserScalar::getDependency(int kind, ICalibration* calibration) const
{
    if (kind <= 0)
        return VdfItem::getDependency(kind, calibration);
    switch (kind) {
    case 1:
        return parentUserScalar(calibration);
    case 2:
        return scaleOptionObject();
    case 3:
        return offsetOptionObject();
    case 4:
        return dynamicUnitsOptionObject();
    default:
        throw std::out_of_range("UserScalar::getDependency");
    }
}

void UserScalar::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    VdfItem::renumber(kind, oldIndex, newIndex);
    if (oldIndex < 0)
        return;
    const std::int32_t target = newIndex < 0 ? -1 : newIndex;
    if (kind == IndexKind::ValueObject) {
        for (std::int32_t* index : {&scaleOption_, &offsetOption_, &dynamicUnitsOption_})
            if (*index == oldIndex)
                *index = target;
    } else if (kind == IndexKind::UserScalar && parent_ == oldIndex) {
        parent_ = target;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

void UserScalar::transferTable(VdfArchive& ar)
{
    if (!hasFunctionTable_)
        return;
    if (ar.loading() || !functionTable_)
        functionTable_ = std::make_shared<FunctionTable>();
    transferFunctionTableRecord(ar, *functionTable_);
}

void UserScalar::transferLayoutA(VdfArchive& ar)
{
    const bool loading = ar.loading();
    const std::int32_t id = ar.version();
    ar.fixedText(name_, 20);
    ar.units(units_);
    auto single = [&](Var& v) {
        double d = v.toDouble();
        ar.floatAsDouble(d);
        if (loading)
            v = Var::ofDouble(d);
    };
    auto wide = [&](Var& v) {
        double d = v.toDouble();
        ar.float64(d);
        if (loading)
            v = Var::ofDouble(d);
    };
    single(m_);
    single(c_);
    ar.flag(scaled_);
    ar.flag(floatingPoint_);
    ar.flag(hasFunctionTable_);
    wide(scaleOptionFactor_);
    wide(scaleOptionAddend_);
    ar.flag(scaleOptionMultiplies_);
    ar.int32(scaleOption_);
    wide(offsetOptionFactor_);
    wide(offsetOptionAddend_);
    ar.flag(offsetOptionMultiplies_);
    ar.int32(offsetOption_);
    ar.int32(parent_);
    if (id <= v3(15)) {
        constexpr std::uint32_t kOldRecordSize = 207;
        const std::uint32_t used = ar.position() - ar.recordStart();
        if (used < kOldRecordSize)
            ar.zeroFill(kOldRecordSize - used);
    }
    if (id >= v3(27))
        ar.int32(dynamicUnitsOption_);
    if (id >= v3(29))
        ar.text(formatString_);
    transferTable(ar);
}

void UserScalar::transferLayoutB(VdfArchive& ar)
{
    ar.text(name_);
    ar.units(units_);
    ar.typedVar(m_);
    ar.typedVar(c_);
    ar.flag(scaled_);
    ar.flag(floatingPoint_);
    ar.typedVar(scaleOptionFactor_);
    ar.typedVar(scaleOptionAddend_);
    ar.flag(scaleOptionMultiplies_);
    ar.int32(scaleOption_);
    ar.typedVar(offsetOptionFactor_);
    ar.typedVar(offsetOptionAddend_);
    ar.flag(offsetOptionMultiplies_);
    ar.int32(offsetOption_);
    ar.int32(parent_);
    ar.flag(hasFunctionTable_);
    transferTable(ar);
    ar.int32(dynamicUnitsOption_);
    ar.text(formatString_);
    if (ar.version() >= v3(33)) {
        ar.flag(hidden_);
        transferIdentifiers(ar);
        transferAttributes(ar);
    }
}

void UserScalar::serializeRecord(VdfArchive& ar)
{
    ar.beginRecord();
    if (ar.version() <= v3(29))
        transferLayoutA(ar);
    else
        transferLayoutB(ar);
    if (ar.loading()) {
        scaleOption_ = scaleOption_ < 0 ? -1 : scaleOption_;
        offsetOption_ = offsetOption_ < 0 ? -1 : offsetOption_;
        parent_ = parent_ < 0 ? -1 : parent_;
        dynamicUnitsOption_ = dynamicUnitsOption_ < 0 ? -1 : dynamicUnitsOption_;
        if (!hasFunctionTable_)
            functionTable_.reset();
        formatter_.reset();
        if (!formatString_.empty())
            formatter_ = std::make_unique<NumberFormat>(formatString_);
        dynamicParent_.reset();
        dynamicParentCached_ = false;
        resetCache();
        nameLoaded();
        return;
    }
    reportVersionRules(ar);
}

void UserScalar::reportVersionRules(VdfArchive& ar) const
{
    const std::int32_t id = ar.version();
    auto named = [&](const char* text) {
        korr::String message(korr::translate(text));
        message.Replace("%0", name_);
        return message;
    };
    if (dynamicUnitsOption_ >= 0 && id < v3(27))
        ar.warn(named("Dynamic user scalar units cannot be stored in Vdf file versions < 3.27"));
    if (!formatString_.empty() && id < v3(29))
        ar.warn(named(
            "%0: Format strings cannot be stored for User Scalars in Vdf file versions < 3.29"));
    if (id >= v3(33))
        return;
    if (hidden_)
        ar.warn(named("User Scalar Hidden flag not supported in Vdf file versions < 3.33"));
    if (!attributes().empty())
        ar.warn(named("User Scalar Attributes not supported in Vdf file versions < 3.33"));
    if (!identifier().empty())
        ar.warn(korr::translate(
            "User Scalar: 'Identifier' field not supported in VDF versions prior to 3.33"));
    if (!longIdentifier().empty())
        ar.warn(korr::translate(
            "User Scalar: 'LongIdentifier' field not supported in VDF versions prior to 3.33"));
    if (!displayIdentifier().empty())
        ar.warn(korr::translate(
            "User Scalar: 'DisplayIdentifier' field not supported in VDF versions prior to 3.33"));
}

void UserScalar::serializeOldestRecord(VdfArchive& ar)
{
    auto fixedLatin1 = [&](korr::String& text, std::size_t size) {
        std::string bytes(size, '\0');
        if (!ar.loading()) {
            const std::wstring wide = text.toStdWString();
            for (std::size_t i = 0; i < wide.size() && i + 1 < size; ++i)
                bytes[i] = char(std::uint32_t(wide[i]) < 256 ? wide[i] : L'?');
        }
        ar.bytes(bytes.data(), size);
        if (ar.loading()) {
            std::wstring wide;
            for (std::size_t i = 0; i + 1 < size && bytes[i]; ++i)
                wide += wchar_t(std::uint8_t(bytes[i]));
            text = korr::String(wide);
        }
    };
    korr::String name = name_;
    korr::String units = units_.unit;
    fixedLatin1(name, 20);
    fixedLatin1(units, 6);
    float m = float(m_.toDouble()), c = float(c_.toDouble());
    ar.float32(m);
    ar.float32(c);
    bool scaled = scaled_, floating = floatingPoint_, table = hasFunctionTable_;
    ar.flag(scaled);
    ar.flag(floating);
    ar.flag(table);
    if (!ar.loading()) {
        if (table)
            transferTable(ar);
        return;
    }
    units_ = UnitsRecord(units);
    m_ = Var::ofDouble(m);
    c_ = Var::ofDouble(c);
    scaled_ = true;
    floatingPoint_ = floating;
    hasFunctionTable_ = table;
    scaleOption_ = offsetOption_ = parent_ = dynamicUnitsOption_ = -1;
    scaleOptionFactor_ = offsetOptionFactor_ = defaultScale_ = Var::ofInt32(1);
    scaleOptionAddend_ = offsetOptionAddend_ = defaultOffset_ = Var::ofInt32(0);
    scaleOptionMultiplies_ = offsetOptionMultiplies_ = true;
    formatString_ = korr::String();
    formatter_.reset();
    scalingFlag_ = true;
    hidden_ = false;
    displayUnits_ = overrideUnits_ = UnitsRecord();
    functionTable_.reset();
    transferTable(ar);
    name_ = name;
    resetCache();
    nameLoaded();
}

} // namespace vellora
