#include "ecu/objects/MetaObject.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vellora {

MetaObject::MetaObject(const MetaObject& other)
    : korr::GuardedObject(other), word_(other.word_), mask_(other.mask_),
      effectiveMask_(other.effectiveMask_), firstText_(other.firstText_),
      secondText_(other.secondText_), decimalsCache_(other.decimalsCache_),
      decimalsChangeCount_(other.decimalsChangeCount_), option_(other.option_)
{}

MetaObject::~MetaObject() = default;

bool MetaObject::accept(korr::Visitor& visitor)
{
    return korr::visitOrThrow<MetaObject>(visitor, this);
}

EcuDataRef MetaObject::address(int element, ICalibration* calibration) const
{
    return EcuDataRef{EcuDataRef::kNoAddress, 1, 0};
}

MetaObject* MetaObject::axisSource(int index, ICalibration* calibration) const
{
    MetaObject* object = axis(index, calibration);
    if (!object)
        return nullptr;
    if (Axis* a = object->asAxis())
        return a->source();
    return object;
}

namespace {
const UnitsRecord& emptyUnitsRecord()
{
    static const UnitsRecord record;
    return record;
}
} // namespace

const UnitsRecord& MetaObject::unitsRecord(ICalibration* calibration) const
{
    return emptyUnitsRecord();
}

const UnitsRecord& MetaObject::ownUnitsRecord() const
{
    return emptyUnitsRecord();
}

korr::String MetaObject::units(ICalibration* calibration)
{
    return unitsRecord(calibration).unit;
}

Var MetaObject::parseReal(const korr::String& text, bool& ok, ICalibration* calibration)
{
    const Var raw = textToRaw(text, ok, calibration);
    return ok ? realFromRaw(raw, calibration) : Var();
}

korr::String MetaObject::formatReal(const Var& real, ICalibration* calibration)
{
    return rawToText(rawFromReal(real, calibration), calibration);
}

bool MetaObject::setReal(const Var& real, int element, ICalibration* calibration)
{
    const Var raw = rawFromReal(real, calibration);
    return raw.isDefined() && setRaw(raw, element, calibration);
}

bool MetaObject::setText(const korr::String& text, int element, ICalibration* calibration)
{
    bool ok = false;
    const Var raw = textToRaw(text, ok, calibration);
    return ok && raw.isDefined() && setRaw(raw, element, calibration);
}

bool MetaObject::setSiteValue(const Var&, const SiteIndex&, int, ICalibration*)
{
    return false;
}

Var MetaObject::siteValue(const SiteIndex&, int, ICalibration*)
{
    return Var();
}

void MetaObject::getRaws(int first, int count, Var* raws, std::uint8_t* statuses,
                         ICalibration* calibration)
{
    for (int i = 0; i < count; ++i)
        raws[i] = getRaw(first + i, statuses ? statuses + i : nullptr, calibration);
}

void MetaObject::realsFromRaws(const Var* raws, double* reals, int count, ICalibration* calibration)
{
    for (int i = 0; i < count; ++i)
        reals[i] = realFromRaw(raws[i], calibration).toDouble();
}

void MetaObject::rawsFromReals(const double* reals, Var* raws, int count, ICalibration* calibration)
{
    for (int i = 0; i < count; ++i)
        raws[i] = rawFromReal(Var::ofDouble(reals[i]), calibration);
}

Var MetaObject::getReal(int element, ICalibration* calibration)
{
    return realFromRaw(getRaw(element, nullptr, calibration), calibration);
}

korr::String MetaObject::getText(int element, ICalibration* calibration)
{
    return rawToText(getRaw(element, nullptr, calibration), calibration);
}

int MetaObject::decimals(ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const std::int64_t count = cal ? std::int64_t(cal->changeCount()) : -1;
    if (decimalsCache_ < 0 || decimalsChangeCount_ != count) {
        decimalsCache_ = computeDecimals(cal);
        decimalsChangeCount_ = count;
    }
    return decimalsCache_;
}

int MetaObject::computeDecimals(ICalibration* calibration)
{
    if (!isFloatingPoint(calibration))
        return 0;
    const std::uint32_t raw = rawType(calibration);
    if (raw & VarType::FloatingBit)
        return 3;
    const double step = realStep(Var(0, raw), calibration).toDouble();
    if (!std::isfinite(step) || step == 0.0)
        return 3;
    return decimalsForStep(step);
}

int decimalsForStep(double step)
{
    step = std::fabs(step);
    if (!std::isfinite(step) || step >= 10.0)
        return 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.8f", step);
    const char* separator = std::strpbrk(text, ".,");
    if (!separator)
        return 0;
    int last = 0;
    for (int i = 1; separator[i] >= '0' && separator[i] <= '9'; ++i)
        if (separator[i] != '0')
            last = i;
    if (step >= 1.0)
        return last > 0 ? 1 : 0;
    return last;
}

std::uint32_t integerTypeForRange(double low, double high)
{
    const bool negative = low < 0 || high < 0;
    const double largest = std::max(std::fabs(low), std::fabs(high));
    std::uint32_t size = 8;
    if (negative) {
        if (largest <= 128.0)
            size = 1;
        else if (largest <= 32768.0)
            size = 2;
        else if (largest <= 2147483648.0)
            size = 4;
    } else {
        if (largest <= 255.0)
            size = 1;
        else if (largest <= 65535.0)
            size = 2;
        else if (largest <= 4294967295.0)
            size = 4;
    }
    return (negative ? VarType::SignedBit : 0) | size;
}

Var MetaObject::adjustReal(const Var& real, double amount)
{
    if (real.isCommCode() || real.isUndefined())
        return real;
    if (real.isDouble()) {
        const double v = real.asDouble();
        return Var::ofDouble(v + v / 100.0 * amount);
    }
    if (real.isFloat()) {
        const float v = real.asFloat();
        return Var::ofFloat(static_cast<float>(v + v / 100.0 * amount));
    }
    const std::int64_t v = static_cast<std::int64_t>(real.payload());
    const double delta =
        real.isSigned() ? double(v) / 100.0 * amount : double(real.payload()) / 100.0 * amount;
    return Var(real.payload() + std::uint64_t(truncateToInt64(delta)), real.type());
}

Var MetaObject::realStep(const Var& raw, ICalibration* calibration)
{
    return Var::ofUInt32(1);
}

korr::String MetaObject::name() const
{
    return const_cast<MetaObject*>(this)->displayName(nullptr);
}

Var MetaObject::decodeRaw(const EcuRaw& raw) const
{
    return Var(raw.word(), raw.length);
}

EcuRaw MetaObject::encodeRaw(const Var& value, std::uint32_t type) const
{
    const unsigned bytes = std::min<unsigned>(type & VarType::SizeMask, 8);
    std::uint8_t data[8];
    for (unsigned i = 0; i < 8; ++i)
        data[i] = static_cast<std::uint8_t>(value.payload() >> (8 * i));
    return EcuRaw(data, bytes);
}

int MetaObject::elementAt(std::uint32_t address, AxisPositions* positions) const
{
    const EcuDataRef base = this->address(-1);
    if (!base.hasAddress() || address < base.address)
        return -1;
    const std::uint64_t stride = std::uint64_t(base.size) + std::uint64_t(elementGap());
    if (stride == 0)
        return -1;
    std::uint64_t flat = (std::uint64_t(address) - base.address) / stride;
    if (flat >= std::uint64_t(std::max(siteCount(), 0)))
        return -1;
    const int element = static_cast<int>(flat);
    const int axes = axisCount();
    AxisPositions found;
    found.count = std::min(axes, 3);
    for (int i = axes - 1; i >= 0; --i) {
        MetaObject* a = axis(i);
        std::uint64_t n = a ? std::uint64_t(std::max(a->siteCount(), 0)) : 0;
        if (isStaticLayout() && a && a->asAxis() && a->asAxis()->fixedCount() != 0)
            n = a->asAxis()->fixedCount();
        if (n == 0)
            return -1;
        if (i < 3)
            found.index[std::size_t(i)] = static_cast<std::uint32_t>(flat % n);
        flat /= n;
    }
    if (positions)
        *positions = found;
    return element;
}

bool MetaObject::positionsOf(int element, AxisPositions& positions, ICalibration* calibration) const
{
    positions = AxisPositions();
    if (element < 0)
        return false;
    const int axes = axisCount(calibration);
    AxisPositions found;
    found.count = std::min(axes, 3);
    std::uint64_t rest = std::uint64_t(element);
    for (int i = axes - 1; i >= 0; --i) {
        MetaObject* a = axis(i, calibration);
        const int n = a ? a->siteCount(calibration) : 0;
        if (n <= 0)
            return false;
        if (i < 3)
            found.index[std::size_t(i)] = static_cast<std::uint32_t>(rest % std::uint64_t(n));
        rest /= std::uint64_t(n);
    }
    positions = found;
    return true;
}

std::uint64_t MetaObject::byteSize(ICalibration* calibration) const
{
    const int sites = siteCount(calibration);
    if (sites <= 0)
        return 0;
    const std::uint64_t element = address(-1, calibration).size;
    return std::uint64_t(sites) * (element + std::uint64_t(elementGap())) -
           std::uint64_t(elementGap());
}

bool MetaObject::isInRegionA() const
{
    const EcuDataRef ref = address(-1);
    return vdf() && ref.hasAddress() && vdf()->isInRegion(ref.address);
}

bool MetaObject::isInRegionB() const
{
    const EcuDataRef ref = address(-1);
    return vdf() && ref.hasAddress() && vdf()->isLiveAddress(ref.address);
}

bool MetaObject::hasVariableAxis(ICalibration* calibration) const
{
    for (int i = 0; i < axisCount(calibration); ++i)
        if (MetaObject* a = axis(i, calibration); a && a->hasVariableAxis(calibration))
            return true;
    return false;
}

EcuDataRef MetaObject::wholeDataRef(ICalibration* calibration) const
{
    EcuDataRef ref = address(-1, calibration);
    if (!ref.hasAddress())
        return ref;
    const std::uint64_t size = byteSize(calibration);
    ref.size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    return ref;
}

} // namespace vellora
