#include "ecu/objects/EcuObject.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/Dimensions.h"

#include <algorithm>
#include <cmath>

namespace vellora {

bool EcuObject::accept(korr::Visitor& visitor)
{
    return acceptAs<EcuObject, VdfItem>(this, visitor);
}

int EcuObject::siteCount(ICalibration* calibration) const
{
    std::int64_t count = 1;
    for (int i = 0, n = axisCount(calibration); i < n; ++i) {
        MetaObject* a = axisAt(i, calibration);
        count *= a ? std::max(a->siteCount(calibration), 0) : 0;
        if (count > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return static_cast<int>(count);
}

EcuDataRef EcuObject::address(int element, ICalibration* calibration) const
{
    if (base_ == EcuDataRef::kNoAddress)
        return EcuDataRef{EcuDataRef::kNoAddress, elementSize_, page_};
    if (element < 0)
        element = 0;
    const std::uint64_t offset =
        std::uint64_t(element) * (std::uint64_t(elementSize_) + std::uint64_t(gap_));
    return EcuDataRef{static_cast<std::uint32_t>(base_ + offset), elementSize_, page_};
}

std::uint32_t EcuObject::rawType(ICalibration* calibration) const
{
    if (rawType_ == 0)
        rawType_ = dataTypeFromNumber(dataType_).code;
    return rawType_;
}

EndianMode EcuObject::endianMode() const
{
    if (endianMode_ != EndianMode::Unset)
        return endianMode_;
    if (dataTypeFromNumber(dataType_).bigEndian)
        return EndianMode::BigEndian;
    return vdf_ ? vdf_->endianMode() : EndianMode::LittleEndian;
}

bool EcuObject::isBit(ICalibration* calibration) const
{
    return rawType(calibration) == VarType::Bool || (mask_ != 0 && (mask_ & (mask_ - 1)) == 0);
}

Enumeration* EcuObject::enumeration(ICalibration* calibration) const
{
    return vdf_ ? vdf_->enumerationAt(enumerationIndex()) : nullptr;
}

void EcuObject::setAddress(std::uint32_t base, std::uint32_t elementSize, std::uint16_t gap)
{
    base_ = base;
    elementSize_ = elementSize;
    gap_ = gap;
    buildRawField();
    if (vdf_)
        vdf_->objectsChanged();
}

void EcuObject::setDataType(std::uint32_t number)
{
    dataType_ = number;
    rawType_ = 0;
    buildRawField();
}

void EcuObject::setRawType(std::uint32_t code)
{
    const std::uint8_t number = storageTypeCode(code, dataTypeFromNumber(dataType_).bigEndian);
    if (number != 255)
        dataType_ = number;
    rawType_ = code;
    buildRawField();
}

void EcuObject::setMask(std::uint64_t mask)
{
    storeMask(mask);
    buildRawField();
}

void EcuObject::buildRawField(const korr::String& swizzle)
{
    const bool isSignedField = isSigned() || (rawType() & VarType::SignedBit);
    field_ = RawField::build(std::min<std::uint32_t>(elementSize_, 8), endianMode(), swizzle, 0,
                             mask_, shift_, isSignedField);
}

bool EcuObject::readElement(int element, EcuRaw& raw, std::uint8_t* status,
                            ICalibration* calibration) const
{
    ICalibration* cal = resolve(calibration);
    const EcuDataRef ref = address(element, cal);
    std::uint8_t data[8] = {};
    std::uint8_t states[8] = {};
    if (!cal || !ref.hasAddress() || ref.size == 0 || ref.size > 8 ||
        !cal->readBytes(ref, data, states)) {
        if (status)
            *status = ICalibration::kNoDataState;
        return false;
    }
    raw = EcuRaw(data, ref.size);
    if (status)
        *status = states[0];
    return true;
}

Var EcuObject::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    EcuRaw raw;
    if (!readElement(element, raw, status, calibration))
        return Var();
    return decodeRaw(raw);
}

void EcuObject::getRaws(int first, int count, Var* raws, std::uint8_t* statuses,
                        ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const std::uint64_t size = elementSize_;
    const std::uint64_t stride = size + gap_;
    if (!cal || first < 0 || count <= 0 || base_ == EcuDataRef::kNoAddress || size == 0 ||
        size > 8) {
        MetaObject::getRaws(first, count, raws, statuses, calibration);
        return;
    }
    constexpr std::uint64_t kChunkBytes = 1024;
    std::uint8_t data[kChunkBytes];
    std::uint8_t states[kChunkBytes];
    std::uint64_t values[kChunkBytes];
    const std::uint32_t type = rawType(cal);
    const std::uint64_t perChunk = std::max<std::uint64_t>((kChunkBytes - size) / stride + 1, 1);
    for (int done = 0; done < count;) {
        int n = int(std::min<std::uint64_t>(perChunk, std::uint64_t(count - done)));
        const int element = first + done;
        const std::uint64_t start = std::uint64_t(base_) + std::uint64_t(element) * stride;
        std::uint64_t span = std::uint64_t(n - 1) * stride + size;
        // As far as the calibration reads the bytes as it reads each
        // element's; elements beyond go element by element.
        if (start + span <= EcuDataRef::kNoAddress) {
            const std::uint64_t whole = cal->wholeReadSize(EcuDataRef{
                static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(span), page_});
            if (whole < span)
                n = whole >= size ? int((whole - size) / stride + 1) : 0;
        }
        if (n == 0) {
            MetaObject::getRaws(element, 1, raws + done, statuses ? statuses + done : nullptr, cal);
            ++done;
            continue;
        }
        span = std::uint64_t(n - 1) * stride + size;
        const EcuDataRef ref{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(span),
                             page_};
        // A chunk that reaches the last address (no address) or beyond, where
        // element addresses wrap, goes element by element.
        if (start + span > EcuDataRef::kNoAddress || !cal->readBytes(ref, data, states)) {
            MetaObject::getRaws(element, n, raws + done, statuses ? statuses + done : nullptr, cal);
            done += n;
            continue;
        }
        field_.extractRun(data, std::size_t(stride), unsigned(size), std::size_t(n), values);
        for (int i = 0; i < n; ++i) {
            raws[done + i] = Var(values[i], type);
            if (statuses)
                statuses[done + i] = states[std::size_t(i) * stride];
        }
        done += n;
    }
}

EncodedWrite EcuObject::encodeElement(const Var& raw, int element, ICalibration* calibration) const
{
    ICalibration* cal = resolve(calibration);
    const EcuDataRef ref = address(element, cal);
    if (!cal || raw.isUndefined() || !ref.hasAddress() || ref.size == 0 || ref.size > 8)
        return EncodedWrite::refused();
    const std::uint32_t type = rawType(cal);
    const Var value = type ? raw.convertedTo(type) : raw;
    std::uint64_t word = field_.insert(value.payload());
    const std::uint64_t bytesMask =
        ref.size >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * ref.size)) - 1;
    const std::uint64_t fieldBits = field_.insert(field_.valueMask) & bytesMask;
    if (fieldBits != bytesMask) {
        // The field shares its bytes with others: keep their bits.
        std::uint8_t old[8] = {};
        if (cal->readBytes(ref, old, nullptr)) {
            const std::uint64_t oldWord = EcuRaw(old, ref.size).word();
            word = (oldWord & ~fieldBits) | (word & fieldBits);
        }
    }
    std::vector<std::uint8_t> bytes(ref.size);
    for (std::uint32_t i = 0; i < ref.size; ++i)
        bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return EncodedWrite::ofRange(ref, std::move(bytes));
}

bool EcuObject::setRaw(const Var& raw, int element, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const EncodedWrite encoded = encodeElement(raw, element, cal);
    if (encoded.kind != EncodedWrite::Kind::Ranges)
        return false;
    const EncodedWrite::Range& range = encoded.ranges.front();
    return cal->writeBytes(range.range, range.bytes.data(), 0, 0);
}

Var EcuObject::adjustRaw(const Var& raw, double amount)
{
    const std::uint32_t type = rawType();
    if (Enumeration* e = enumeration())
        return e->step(raw, static_cast<int>(std::lround(amount)));
    if (isBit()) {
        if (amount < 0)
            return Var(0, type);
        if (amount > 0)
            return type == VarType::Bool ? Var(1, type) : Var(mask_ ? mask_ : 1, type);
        return raw;
    }
    const Var value = type ? raw.convertedTo(type) : raw;
    if (value.isFloating())
        return limitToRawType(value + Var::ofDouble(amount));
    const std::int64_t steps = truncateToInt64(std::round(amount));
    // In a wide signed type, so that the sum is clamped rather than wrapped.
    Var moved;
    if (value.isSigned() || !(value.size() >= 8))
        moved = Var::ofDouble(value.toDouble() + double(steps));
    else
        moved = Var::ofDouble(double(value.payload()) + double(steps));
    return limitToRawType(moved);
}

namespace {

// The extremes of a raw type limited to a field's value mask.
void fieldExtremes(std::uint32_t type, const RawField& field, Var& minimum, Var& maximum)
{
    minimum = Var::typeMinimum(type);
    maximum = Var::typeMaximum(type);
    if (type & (VarType::FloatingBit | VarType::BoolBit))
        return;
    const std::uint64_t mask = field.valueMask;
    if (mask == ~std::uint64_t(0))
        return;
    std::uint64_t top = mask;
    while (top & (top - 1))
        top &= top - 1;
    std::uint64_t widthMask = top | (top - 1);
    if (field.signMask) {
        const Var fieldMax(std::uint64_t(std::int64_t(top - 1)), type);
        const Var fieldMin(std::uint64_t(0) - top, type);
        if (fieldMax < maximum)
            maximum = fieldMax;
        if (fieldMin > minimum)
            minimum = fieldMin;
    } else {
        const Var fieldMax(widthMask, type);
        if (fieldMax < maximum)
            maximum = fieldMax;
    }
}

} // namespace

void EcuObject::rawRange(Var& minimum, Var& maximum, ICalibration* calibration)
{
    fieldExtremes(rawType(calibration), field_, minimum, maximum);
}

Var EcuObject::decodeRaw(const EcuRaw& raw) const
{
    return Var(field_.extract(raw), rawType());
}

EcuRaw EcuObject::encodeRaw(const Var& value, std::uint32_t type) const
{
    const unsigned bytes = std::min<unsigned>(type & VarType::SizeMask, 8);
    const Var typed = value.isDefined() ? value.convertedTo(type & 0xFF) : value;
    const std::uint64_t word = field_.insert(typed.payload());
    std::uint8_t data[8];
    for (unsigned i = 0; i < 8; ++i)
        data[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return EcuRaw(data, bytes);
}

bool EcuObject::matchesFilter(const std::vector<std::int32_t>& indices) const
{
    if (indices.empty())
        return true;
    for (std::int32_t index : indices) {
        if (index == -3)
            continue;
        if (index == -2)
            return true;
        if (index == -1 && profiles_.empty())
            return true;
        if (index >= 0 && std::find(profiles_.begin(), profiles_.end(), index) != profiles_.end())
            return true;
    }
    return false;
}

bool EcuObject::overlaps(const EcuObject& other) const
{
    if (&other == this)
        return false;
    return wholeDataRef().overlaps(other.wholeDataRef());
}

bool EcuObject::sharesBitsWith(const EcuObject& other) const
{
    if (!overlaps(other))
        return false;
    if (mask_ == 0 || other.mask_ == 0)
        return true;
    return (mask_ & other.mask_) != 0;
}

Var EcuObject::limitToRawType(const Var& value) const
{
    if (value.isUndefined())
        return value;
    const std::uint32_t type = rawType();
    if (type == 0)
        return value;
    if (type == VarType::Double)
        return value.convertedTo(type);
    const Var maximum = Var::typeMaximum(type);
    const Var minimum = Var::typeMinimum(type);
    Var limited = value;
    if (limited > maximum)
        limited = maximum;
    else if (limited < minimum)
        limited = minimum;
    limited.convertTo(type);
    return limited;
}

Var EcuObject::fitToField(const Var& value) const
{
    if (value.isUndefined() || value.isFloating())
        return value;
    return Var(field_.fit(value.payload()), value.type());
}

int EcuObject::siteOffset(const std::vector<std::uint32_t>& positions,
                          ICalibration* calibration) const
{
    if (positions.empty())
        return 0;
    std::vector<std::uint32_t> sizes;
    for (int i = 0; i < axisCount(calibration); ++i) {
        MetaObject* a = axisAt(i, calibration);
        sizes.push_back(a ? std::uint32_t(std::max(a->siteCount(calibration), 0)) : 0);
    }
    for (std::size_t i = 0; i < positions.size() && i < sizes.size(); ++i)
        if (positions[i] >= sizes[i])
            return std::max(siteCount(calibration) - 1, 0);
    const std::uint64_t offset = Dimensions(sizes).toOffset(positions, 1);
    return static_cast<int>(std::min<std::uint64_t>(offset, 0x7FFFFFFF));
}

bool EcuObject::isSiteInside(const SiteIndex& sites, ICalibration* calibration) const
{
    const int axes = axisCount(calibration);
    if (axes < 0 || axes > int(sites.index.size()) || sites.count != axes)
        return false;
    for (int i = 0; i < axes; ++i) {
        MetaObject* a = axisAt(i, calibration);
        if (!a ||
            sites.index[std::size_t(i)] >= std::uint32_t(std::max(a->siteCount(calibration), 0)))
            return false;
    }
    return true;
}

bool EcuObject::setSiteValue(const Var& value, const SiteIndex& sites, int kind,
                             ICalibration* calibration)
{
    if (kind < 0 || kind > LastWriteKind || value.isUndefined() || !isWritable(calibration) ||
        !isSiteInside(sites, calibration))
        return false;
    return writeScaled(value, sites, std::uint8_t(kind), calibration);
}

Var EcuObject::siteValue(const SiteIndex& sites, int kind, ICalibration* calibration)
{
    if (kind != RealValue || !isSiteInside(sites, calibration))
        return Var();
    return readScaled(sites, calibration);
}

} // namespace vellora
