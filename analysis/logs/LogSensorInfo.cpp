#include "analysis/logs/LogSensorInfo.h"

#include "analysis/logs/SampleBlock.h"
#include "core/foundation/archive/Archive.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitStore.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/StoreItems.h"
#include "ecu/values/TypedNumberArchive.h"

#include <bit>
#include <cmath>

namespace lumo {
namespace {

using vellora::Var;

constexpr std::uint16_t kVidName = 1002;
constexpr std::uint16_t kVidUnit = 1004;
constexpr std::uint16_t kVidMinimum = 1005;
constexpr std::uint16_t kVidMaximum = 1006;
constexpr std::uint16_t kVidSigned = 1009;
constexpr std::uint16_t kVidLane = 1010;
constexpr std::uint16_t kVidFormat = 1016;
constexpr std::uint16_t kVidWord = 1041;
constexpr std::uint16_t kVidMask16 = 1048;
constexpr std::uint16_t kVidNotExpression = 1135;
constexpr std::uint16_t kVidInverse = 1142;
constexpr std::uint16_t kVidSecondText = 4003;
constexpr std::uint16_t kVidExpression = 4007;
constexpr std::uint16_t kVidRawType = 6050;
constexpr std::uint16_t kVidByteOrder = 6055;
constexpr std::uint16_t kVidKind = 8064;
constexpr std::uint16_t kVidMask32 = 10016;
constexpr std::uint16_t kVidMask64 = 13500;

// Value 8064 with this kind: the item's own type id is the kind.
constexpr std::uint16_t kOwnKind = 252;

// The value at its exact width into `out`; false, leaving it, otherwise.
template <class T>
bool readExact(ZP5_Item* item, std::uint16_t vid, T& out)
{
    T value{};
    if (ZP5_getValue(item, vid, &value, sizeof value) != sizeof value)
        return false;
    out = value;
    return true;
}

// The text value into `out` when the item holds one.
bool readText(const Zephrin5::Item& item, std::uint16_t vid, korr::String& out)
{
    if (!item.hasValue(vid))
        return false;
    const std::u16string text = item.utf16(vid);
    out = korr::String::fromUtf16(text.data(), text.size());
    return true;
}

} // namespace

bool SensorExpression::setUpFromItem(const Zephrin5::Item& item)
{
    return !item.isDetached();
}

std::uint32_t LogSensorInfoMixin::kindFlag(std::uint16_t kind)
{
    switch (kind) {
    case 101:
        return kKindScaling;
    case 102:
        return kKindLookupTable;
    case 120:
        return kKindUnitQuantity;
    case 125:
        return kKindWord;
    case 126:
        return kKindMasked;
    case 130:
        return kKindExpression;
    case 132:
        return kKindUserScalar;
    case 144:
    case 166:
        return kKindPlain;
    case 288:
        return kKindRationalScaling;
    default:
        return 0;
    }
}

bool LogSensorInfoMixin::readFromItem(const Zephrin5::Item& item)
{
    ZP5_Item* h = item.handle();
    // Every kind bit goes, that of kind 120 too: a description read again
    // from an item of another kind must not keep the old kind's bit.
    flags_ &= ~kKindBits;
    itemIndex_ = -1;

    std::uint16_t named = kOwnKind;
    const bool kindNamed = readExact(h, kVidKind, named) && named != kOwnKind;
    if (kindNamed) {
        kind_ = named;
    } else {
        std::uint32_t index = 0;
        kind_ = item.isDetached() ? 0 : ZP5_getTid(h, &index);
        itemIndex_ = std::int32_t(index);
    }
    bookmark_ = item.isDetached() ? -1 : ZP5_createBookmark(h);

    const std::uint32_t kindBit = kindFlag(kind_);
    if (kindBit == 0)
        return false;
    flags_ |= kindBit;

    readText(item, kVidName, name_);
    readText(item, kVidSecondText, secondText_);
    korr::String unitText;
    if (readText(item, kVidUnit, unitText))
        unitRef_ = korr::units::UnitRef::fromScriptId(unitText);
    readText(item, kVidFormat, formatText_);

    if (std::uint8_t inverse = 0; readExact(h, kVidInverse, inverse)) {
        if (inverse)
            flags_ |= kInverseScaling;
        else
            flags_ &= ~kInverseScaling;
    }

    std::uint8_t lane = 0;
    readExact(h, kVidLane, lane);
    setLaneCode(lane);
    rawSize_ = lane != 0 ? 1 : 2;

    if (std::uint8_t isSigned = 0; readExact(h, kVidSigned, isSigned))
        setSigned(isSigned != 0);

    if (std::uint8_t number = 0; readExact(h, kVidRawType, number)) {
        rawTypeCode_ = vellora::rawTypeToTypeCode(number);
        if (rawTypeCode_ != 0) {
            rawSize_ = rawTypeCode_ & vellora::VarType::SizeMask;
            setSigned((rawTypeCode_ & vellora::VarType::SignedBit) != 0);
        }
        if (rawSize_ == 2)
            laneCode_ = kLaneLow16;
        else if (laneCode_ == kLaneLow16)
            laneCode_ = kLaneWhole;
    }

    readExact(h, kVidMinimum, minimum_);
    readExact(h, kVidMaximum, maximum_);

    setScaling(vellora::readScalingItem(item, kind_ == vellora::kRationalScalingItem));

    if (kind_ == 125)
        readExact(h, kVidWord, word_);

    mask_ = 0;
    if (kind_ == 126) {
        std::uint16_t mask16 = 0;
        if (readExact(h, kVidMask16, mask16))
            mask_ = mask16;
    }
    if (std::uint32_t mask32 = 0; readExact(h, kVidMask32, mask32))
        mask_ = mask32;
    readExact(h, kVidMask64, mask_);

    if (std::uint8_t order = 0; readExact(h, kVidByteOrder, order))
        setByteOrder(true, order != 0);

    Zephrin5::Item source = item;
    if (kindNamed) {
        Zephrin5::Item found(ZP5_findShallow(h, kind_, 0, nullptr, 0));
        if (found.handle()) {
            if (found.isDetached())
                return true;
            source = found;
        }
    }

    switch (kind_) {
    case vellora::kFunctionTableItem:
        lookupTable_ = vellora::readFunctionTableItem(source);
        break;
    case 132:
        userScalarBookmark_ = ZP5_createBookmark(source.handle());
        break;
    case 120:
        if (const korr::units::UnitQuantity* quantity =
                korr::units::quantityFromItem(source, korr::units::UnitSystem::instance()))
            unitQuantity_ = quantity->id;
        else
            unitQuantity_.clear();
        break;
    case 130:
        if (source.hasValue(kVidNotExpression))
            return false;
        readText(source, kVidExpression, expressionText_);
        expression_.setUpFromItem(source);
        if (!expression_.hasExpression())
            expression_.setText(expressionText_);
        break;
    default:
        break;
    }
    return true;
}

std::uint64_t LogSensorInfoMixin::applyMask(std::uint64_t value) const
{
    value &= mask_;
    const std::uint64_t top = sensorbits::topBit(mask_);
    if (isSigned() && (value & top))
        value |= ~(top - 1);
    return value;
}

korr::TypedNumber LogSensorInfoMixin::toPhysical(const korr::TypedNumber& raw) const
{
    Var x = Var::fromTypedNumber(raw);
    if (mask_ != 0) {
        if (x.isFloating())
            x = Var::ofInt64(vellora::truncateToInt64(x.toDouble()));
        const std::uint64_t masked = applyMask(x.payload());
        x.setPayload(masked);
        // A value extended from the mask's top bit is negative: its type
        // says so, or it would read as a large unsigned number.
        if (isSigned() && (masked & sensorbits::topBit(mask_)))
            x = x.makeSigned();
    }
    Var y = scaling_.evaluate(x);
    if (flags_ & kKindLookupTable)
        y = lookupTable_.realFromRaw(y);
    korr::TypedNumber out = y.toTypedNumber();
    out.extra = raw.extra;
    return out;
}

double LogSensorInfoMixin::toPhysicalDoubleGeneral(double raw) const
{
    Var y = scaling_.evaluate(Var::ofDouble(raw));
    if (flags_ & kKindLookupTable)
        y = lookupTable_.realFromRaw(y);
    return y.toDouble();
}

void LogSensorInfoMixin::toPhysicalBlock(const std::uint64_t* raws, std::size_t count,
                                         unsigned size, double* out) const
{
    const Decoding decoding = this->decoding();
    const bool linear = linearDouble_ && !(flags_ & kKindLookupTable);
    if (size != 2 || !linear) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = toPhysicalDouble(double(decoding.decode(raws[i], size)));
        return;
    }
    // 2-byte samples, the common case, without a branch per sample. Each
    // step is the one of decode with constants in place of its choices: the
    // lane field (a byte lane sign-extended from bit 7 when signed), the
    // mask, the extension from 16 bits, then from the mask's top bit. Only
    // the low 16 bits of a sample and of the mask matter (a lane byte starts
    // at bit 8 at most), and after the extension from 16 bits every bit
    // above bit 15 equals bit 15: a mask's top bit above 15 changes nothing,
    // and every result lies in the 32-bit range. So the steps run in 32
    // bits, which the compiler can do several samples at a time.
    const bool byteLane = decoding.lane >= 1 && decoding.lane <= 9;
    const unsigned shift = byteLane ? decoding.lane - 1u : 0u;
    const std::uint32_t fieldMask = byteLane ? 0xFF : 0xFFFF;
    const std::uint32_t fieldSign = byteLane && decoding.isSigned ? 0x80 : 0;
    const std::uint32_t mask = decoding.mask ? std::uint32_t(decoding.mask & 0xFFFF) : 0xFFFF;
    const std::uint32_t sign16 = decoding.isSigned ? 0x8000 : 0;
    const std::uint64_t top64 =
        decoding.mask && decoding.isSigned ? sensorbits::topBit(decoding.mask) : 0;
    const std::uint32_t top = top64 <= 0x8000 ? std::uint32_t(top64) : 0;
    const std::uint32_t reverse = decoding.reverse ? ~std::uint32_t(0) : 0;
    // A decoded sample is an integer: always finite.
    const double gain = gain_;
    const double offset = offset_;
    const auto convert = [&](const std::uint64_t* in, double* to, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t raw = std::uint32_t(in[i]) & 0xFFFF;
            const std::uint32_t swapped = ((raw & 0xFF) << 8) | (raw >> 8);
            std::uint32_t x = raw ^ ((raw ^ swapped) & reverse);
            x = (((x >> shift) & fieldMask) ^ fieldSign) - fieldSign;
            x &= mask;
            x = (x ^ sign16) - sign16;
            x |= -(x & top);
            to[i] = double(std::int32_t(x)) * gain + offset;
        }
    };
    // Whole runs of a fixed length, then the rest.
    constexpr std::size_t kRun = 256;
    std::size_t done = 0;
    for (; done + kRun <= count; done += kRun)
        convert(raws + done, out + done, kRun);
    convert(raws + done, out + done, count - done);
}

korr::TypedNumber LogSensorInfoMixin::toRaw(const korr::TypedNumber& physical, unsigned size) const
{
    Var value = Var::fromTypedNumber(physical);
    if (flags_ & kKindLookupTable)
        value = lookupTable_.inverse(value);
    if (!scaling_.isIdentity())
        value = Var::ofDouble(scaling_.inverse(value.toDouble()));
    if (mask_ != 0 || laneCode_ != kLaneWhole) {
        namespace T = vellora::VarType;
        const std::uint32_t type = isSigned() ? (size == 1                 ? T::Int8
                                                 : laneCode_ == kLaneLow16 ? T::Int16
                                                                           : T::Int64)
                                              : (size == 1 ? T::UInt8 : T::UInt64);
        value.convertTo(type);
        if (mask_ != 0)
            value.setPayload(value.payload() & mask_);
    }
    if (!value.isFloating() && hasByteLane() && size != 1)
        value.setPayload(value.payload() << (laneCode_ - 1));
    korr::TypedNumber out = value.toTypedNumber();
    out.extra = physical.extra;
    return out;
}

namespace {

// Sign extension from bit `k` (nothing for k of 63 and more).
std::uint64_t extendFromBit(std::uint64_t value, unsigned k)
{
    if (k >= 63)
        return value;
    const std::uint64_t bit = std::uint64_t(1) << k;
    return (value & bit) ? value | ~(bit - 1) : value;
}

} // namespace

void LogSensorInfoMixin::convertBlock(SampleBlock& block) const
{
    const std::uint32_t code = block.layout().valueType;
    if (code >= 0x8000 && code <= 0x8008) {
        block.decodeAll();
        convertInPlace(block);
        return;
    }
    const std::size_t count = block.count();
    if (block.decoded.size() < count)
        block.decoded.resize(count);
    const bool hasReader = block.reader() != nullptr;
    const bool reverse =
        (flags_ & (kByteOrderGiven | kBigEndian)) == (kByteOrderGiven | kBigEndian);

    if (code == korr::TypedNumber::kFloat) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t bits = hasReader ? block.readSample(i).value & 0xFFFFFFFF : 0;
            if (reverse)
                bits = sensorbits::reverseLowBytes(bits, 4);
            if (mask_ != 0)
                bits &= mask_ & 0xFFFFFFFF;
            Var y = scaling_.evaluate(Var(bits, vellora::VarType::Float));
            if (flags_ & kKindLookupTable)
                y = lookupTable_.realFromRaw(y);
            block.decoded[i] = y.toTypedNumber().pack();
        }
        return;
    }

    const unsigned width = sampleWidth(code);
    if (width < 1 || width > 8)
        return;
    const Decoding decoding = this->decoding();
    const bool isSigned = this->isSigned();
    const std::uint32_t type = width == 1 ? 1 : width == 2 ? 2 : width <= 4 ? 4 : 8;
    const std::uint32_t typeCode = isSigned ? type | vellora::VarType::SignedBit : type;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t raw = hasReader ? block.readSample(i).value : 0;
        const std::int64_t v = decoding.decode(raw, width);
        Var y = scaling_.evaluate(Var(std::uint64_t(v), typeCode));
        if (flags_ & kKindLookupTable)
            y = lookupTable_.realFromRaw(y);
        block.decoded[i] = y.toTypedNumber().pack();
    }
}

void LogSensorInfoMixin::convertInPlace(SampleBlock& block) const
{
    namespace T = vellora::VarType;
    const std::size_t count = std::min(block.count(), block.decoded.size());
    if (count == 0)
        return;
    const unsigned top = mask_ != 0 ? unsigned(63 - std::countl_zero(mask_)) : 0;
    const bool identity = scaling_.isIdentity();
    const unsigned bits = block.bitCount();
    for (std::size_t i = 0; i < count; ++i) {
        const korr::TypedNumber entry = korr::TypedNumber::unpack(block.decoded[i].data());
        std::uint32_t t = entry.type & 0xFF;
        std::uint64_t v = entry.value;
        if (mask_ != 0) {
            if (t & T::FloatingBit) {
                if (t == T::Double || t == T::Float)
                    v = std::uint64_t(entry.toInt64());
                v &= mask_;
                t = T::Int64;
                if (isSigned())
                    v = extendFromBit(v, top);
            } else {
                v &= mask_;
                if (isSigned()) {
                    if (!(t & 0x60))
                        t |= T::SignedBit;
                    v = extendFromBit(v, top);
                } else if ((t & 0xC0) == 0x80 && bits > 0) {
                    v = extendFromBit(v, bits - 1);
                }
            }
        }
        Var y(v, t);
        if (!identity)
            y = scaling_.evaluate(y);
        if (flags_ & kKindLookupTable)
            y = lookupTable_.realFromRaw(y);
        block.decoded[i] = y.toTypedNumber().pack();
    }
}

namespace {

const wchar_t* const kSensorScalingNames[4] = {L"m", L"c", L"rm", L"rc"};
const wchar_t* const kSensorAdjustedNames[4] = {L"m_adjusted", L"c_adjusted", L"rm_adjusted",
                                                L"rc_adjusted"};

} // namespace

void LogSensorInfoMixin::serialize(korr::Archive& archive)
{
    const bool loading = archive.loading();
    korr::transferAttribute(archive, L"name", name_);
    std::uint32_t size = rawSize_;
    if (korr::transferAttribute(archive, L"size", size) && loading) {
        rawSize_ = size;
        if (size == 1)
            laneCode_ = 1;
    }
    if (korr::ArchiveAttribute attribute(L"bitmask", archive); attribute)
        vellora::archiveUInt64(archive, mask_);
    korr::transferAttribute(archive, L"min", minimum_);
    korr::transferAttribute(archive, L"max", maximum_);
    bool isSigned = this->isSigned();
    if (korr::transferAttribute(archive, L"signed", isSigned) && loading)
        setSigned(isSigned);

    Var terms[4] = {scaling_.a(), scaling_.b(), scaling_.c(), scaling_.d()};
    for (int i = 0; i < 4; ++i)
        vellora::archiveTypedNumber(archive, kSensorScalingNames[i], terms[i]);

    korr::transferAttribute(archive, L"unit", unitRef_.unit);
    korr::transferAttribute(archive, L"unit_quantity", unitRef_.quantity);
    korr::transferAttribute(archive, L"math_function", expressionText_);
    korr::transferAttribute(archive, L"format_str", formatText_);

    if (loading) {
        if (korr::ArchiveAttribute attribute(L"endian_swap", archive); attribute) {
            bool swap = false;
            korr::transfer(archive, swap);
            setByteOrder(true, swap);
        }
        if (korr::ArchiveElement scalar(L"scalar", archive); scalar) {
            for (int i = 0; i < 4; ++i) {
                vellora::archiveTypedNumber(archive, kSensorScalingNames[i], terms[i]);
                vellora::archiveTypedNumber(archive, kSensorAdjustedNames[i], terms[i]);
            }
        }
        setScaling(vellora::RationalFunction(terms[0], terms[1], terms[2], terms[3]));
        vellora::FunctionTablePtr table;
        if (vellora::archiveFunctionTable(archive, table) && table)
            setLookupTable(*table);
        return;
    }
    if (flags_ & kByteOrderGiven) {
        bool swap = (flags_ & kBigEndian) != 0;
        korr::transferAttribute(archive, L"endian_swap", swap);
    }
    if (flags_ & kKindLookupTable) {
        vellora::FunctionTablePtr table = std::make_shared<vellora::FunctionTable>(lookupTable_);
        vellora::archiveFunctionTable(archive, table);
    }
}

void LogSensorInfoMixin::setSigned(bool on)
{
    if (on)
        flags_ |= kSigned;
    else
        flags_ &= ~kSigned;
    if (rawTypeCode_ == 0)
        return;
    if (rawTypeCode_ & vellora::VarType::FloatingBit) {
        if (rawTypeCode_ & vellora::VarType::SignedBit)
            flags_ |= kSigned;
        else
            flags_ &= ~kSigned;
    } else if (on) {
        rawTypeCode_ |= vellora::VarType::SignedBit;
    } else {
        rawTypeCode_ &= ~vellora::VarType::SignedBit;
    }
}

bool LogSensorInfoMixin::hasLookupTable() const
{
    return (flags_ & kKindLookupTable) && !lookupTable_.empty();
}

double LogSensorInfoMixin::laneScale() const
{
    return hasByteLane() ? std::ldexp(1.0, laneCode_ - 1) : 1.0;
}

void LogSensorInfoMixin::setScaling(const vellora::RationalFunction& scaling)
{
    scaling_ = scaling;
    // The common stored form, doubles (a x + b) / (0 x + 1), runs as plain
    // double arithmetic: the same operations the Var path performs.
    linearDouble_ = scaling.a().isDouble() && scaling.b().isDouble() &&
                    scaling.c().isIdentical(Var::ofDouble(0.0)) &&
                    scaling.d().isIdentical(Var::ofDouble(1.0));
    gain_ = scaling.a().isDouble() ? scaling.a().asDouble() : 1.0;
    offset_ = scaling.b().isDouble() ? scaling.b().asDouble() : 0.0;
}

void LogSensorInfoMixin::setByteOrder(bool given, bool bigEndian)
{
    flags_ &= ~(kByteOrderGiven | kBigEndian);
    if (given)
        flags_ |= kByteOrderGiven | (bigEndian ? kBigEndian : 0);
}

LogSensorInfo::LogSensorInfo(vellora::EcuObject& object, const LogMapEntryRef& entry)
{
    setName(object.name());
    const std::uint32_t size = object.elementSize();
    setRawSize(size);
    setRawTypeCode(object.rawType());
    setSigned(object.isSigned());
    setMask(object.mask());
    setUnitRef(object.unitsRecord());
    if (vellora::ComType* value = object.asComType()) {
        // A table replaces the linear scaling.
        if (const vellora::FunctionTable* table = value->functionTable())
            setLookupTable(*table);
        else
            setScaling(vellora::RationalFunction(value->scale(), value->offset(),
                                                 Var::ofDouble(0.0), Var::ofDouble(1.0)));
        setFormatText(value->displayFormat());
        setRange(object.minimum().toDouble(), object.maximum().toDouble());
    }
    vellora::EndianMode order = object.endianMode();
    if (order == vellora::EndianMode::Unset && object.vdf())
        order = object.vdf()->endianMode();
    setLaneCode(laneCodeFor(object.baseAddress(), size, int(order), entry));
}

std::uint8_t LogSensorInfo::laneCodeFor(std::uint32_t objectAddress, std::uint32_t objectSize,
                                        int byteOrderCode, const LogMapEntryRef& entry)
{
    if (entry.size == 2)
        return kLaneLow16;
    if (entry.size != 1)
        return kLaneWhole;
    // The high byte of a 2-byte object lies at its own address in the order
    // of code 2 (most significant byte first), else at the address after it.
    const std::uint64_t high = std::uint64_t(objectAddress) + (byteOrderCode == 2 ? 0 : 1);
    return objectSize == 2 && entry.address == high ? 9 : 1;
}

} // namespace lumo
