#include "analysis/logger/Zr80mDecoder.h"

#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logger/SourceLookup.h"
#include "analysis/logger/TimeConversion.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/RawDataTypeCode.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace lumo {
namespace zr80m {
namespace {

// The bank types of one sample size: 0x10, 0x18, 0x20 and 0x28 plus size - 1.
constexpr unsigned kRecordBanks = 4;
constexpr unsigned kFirstBankType = 0x10;
constexpr unsigned kBankStride = 0x08;

korr::String hexText(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, unsigned(value));
    return korr::String(text);
}

std::uint32_t fieldAt(const std::uint8_t* p, std::size_t bytes, bool bigEndian)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned shift = unsigned(8 * (bigEndian ? bytes - 1 - i : i));
        value |= std::uint32_t(p[i]) << shift;
    }
    return value;
}

bool startsWith(const std::uint8_t* data, std::size_t size, const char* text)
{
    const std::size_t length = std::strlen(text);
    return size >= length && std::memcmp(data, text, length) == 0;
}

bool isFloatObject(const vellora::EcuObject& object)
{
    return (object.rawType() & vellora::VarType::FloatingBit) != 0;
}

bool isBigEndianObject(const vellora::EcuObject& object)
{
    return object.endianMode() == vellora::EndianMode::BigEndian;
}

} // namespace

SetupHeader readSetupHeader(const std::uint8_t* data, std::size_t size)
{
    if (!startsWith(data, size, kHeaderId))
        throw korr::Exception(korr::translate("Invalid setup header ID."));
    if (!startsWith(data, size, kHeaderVersion))
        throw korr::Exception(korr::translate("ZR80M LOG version not supported."));
    SetupHeader header;
    const std::size_t orderAt = std::strlen(kHeaderVersion);
    if (startsWith(data + orderAt, size - orderAt, "BE"))
        header.bigEndian = true;
    else if (!startsWith(data + orderAt, size - orderAt, "LE"))
        throw korr::Exception(korr::translate("Invalid setup header ID (must end with LE/BE)."));
    if (size < kHeaderSize)
        throw korr::Exception(
            korr::String(
                korr::translate("ZR80M setup header is truncated (%0 bytes, at least %1 needed)."))
                .arg(static_cast<unsigned long long>(size))
                .arg(static_cast<unsigned long long>(kHeaderSize)));
    const bool be = header.bigEndian;
    header.pageSize = std::uint16_t(fieldAt(data + 16, 2, be));
    header.eccSize = std::uint16_t(fieldAt(data + 18, 2, be));
    header.tickMicroseconds = fieldAt(data + 20, 4, be);
    const std::size_t count = fieldAt(data + 26, 2, be);
    const std::size_t needed = kHeaderSize + count * kChannelEntrySize;
    if (needed > size)
        throw korr::Exception(
            korr::String(korr::translate("ZR80M channel table exceeds the setup area (%0 channels "
                                         "need %1 bytes, the setup holds %2)."))
                .arg(static_cast<unsigned long long>(count))
                .arg(static_cast<unsigned long long>(needed))
                .arg(static_cast<unsigned long long>(size)));
    header.channels.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + kHeaderSize + i * kChannelEntrySize;
        header.channels.push_back({fieldAt(entry, 4, be), entry[4], entry[5]});
    }
    return header;
}

std::uint32_t comcodeSize(std::uint32_t comcode)
{
    return vellora::EcuComCode::decode32(comcode).size();
}

std::uint16_t recordIdFor(std::size_t index, std::uint32_t sampleSize,
                          const std::set<std::uint16_t>& taken)
{
    const unsigned low = unsigned(index & 0xFF);
    for (unsigned bank = 0; bank < kRecordBanks; ++bank) {
        const unsigned type = kFirstBankType + bank * kBankStride + (sampleSize - 1);
        const auto id = std::uint16_t(type << 8 | low);
        if (taken.count(id) == 0)
            return id;
    }
    throw korr::Exception(
        korr::String(korr::translate("Too many channels of %0 bytes for one record id (0x%1)."))
            .arg(sampleSize)
            .arg(hexText((kFirstBankType + sampleSize - 1) << 8 | low, 4)));
}

korr::String parameterName(std::uint32_t comcode)
{
    return korr::String("Param_0x") + hexText(comcode, 8);
}

korr::String sourceSuffix(std::uint16_t recordId)
{
    return korr::String("-src.") + hexText(recordId & 0xFF, 2);
}

ChannelLayout layoutFor(const vellora::EcuDataRef& reference,
                        const std::vector<vellora::EcuObject*>& covering, std::uint8_t maskOverride)
{
    ChannelLayout layout;
    layout.range = reference;
    for (vellora::EcuObject* object : covering) {
        const vellora::EcuDataRef own = object->address();
        if (own.page != reference.page || !own.overlaps(layout.range))
            continue;
        const std::uint64_t start = std::min(own.address, layout.range.address);
        const std::uint64_t end = std::max(own.end(), layout.range.end());
        // A value that does not fit one 8-byte sample with the others is
        // left out of the channel.
        if (end - start > 8)
            continue;
        layout.range.address = std::uint32_t(start);
        layout.range.size = std::uint32_t(end - start);
        layout.objects.push_back(object);
    }

    const auto& kept = layout.objects;
    const auto big = [](const vellora::EcuObject* o) { return isBigEndianObject(*o); };
    const auto floating = [](const vellora::EcuObject* o) { return isFloatObject(*o); };
    const bool anyBig = std::any_of(kept.begin(), kept.end(), big);
    const bool allBig = std::all_of(kept.begin(), kept.end(), big);
    const bool anyFloat = std::any_of(kept.begin(), kept.end(), floating);
    const bool allFloat = std::all_of(kept.begin(), kept.end(), floating);
    const bool whole = layout.range.address == reference.address &&
                       layout.range.size == reference.size && (allBig || !anyBig);
    layout.split = whole ? maskOverride != 0 : true;
    if (anyFloat && !allFloat)
        layout.split = true;
    if (!kept.empty() && allFloat && !layout.split)
        layout.floatingPoint = true;
    if (anyBig && !layout.split)
        layout.byteSwapped = true;

    if (maskOverride != 0) {
        layout.byteMask = maskOverride;
    } else if (layout.split) {
        layout.byteOffset = reference.address - layout.range.address;
        layout.byteMask = ((1u << reference.size) - 1) << layout.byteOffset;
    }
    return layout;
}

ObjectPlacement placementOf(const vellora::EcuObject& object, const vellora::EcuDataRef& range)
{
    ObjectPlacement placement;
    const vellora::EcuDataRef own = object.address();
    const unsigned size = unsigned(std::clamp<std::uint32_t>(own.size, 1, 8));
    const unsigned offset = own.address > range.address
                                ? unsigned(std::min<std::uint64_t>(own.address - range.address, 7))
                                : 0;
    const std::uint64_t mask =
        object.mask() & (size >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * size)) - 1);
    const unsigned lowBit = mask != 0 ? unsigned(std::countr_zero(mask)) : 0;
    // The byte that holds the value's lowest bit, in memory order.
    const unsigned byte =
        isBigEndianObject(object) ? offset + size - 1 - lowBit / 8 : offset + lowBit / 8;
    placement.bitStart = std::uint8_t(std::min(8 * byte + lowBit % 8, 63u));
    placement.bitLength = std::uint8_t(mask != 0 ? std::popcount(mask) : int(8 * size));
    const std::uint32_t raw = object.rawType();
    if (isFloatObject(object))
        placement.kind = (raw & vellora::VarType::SizeMask) == 8 ? 3 : 2;
    else
        placement.kind = object.isSigned() || (raw & vellora::VarType::SignedBit) ? 0 : 1;
    return placement;
}

} // namespace zr80m

namespace {

constexpr std::uint16_t TID_SENSOR = 101;
constexpr std::uint16_t VID_COMCODE = 10031;
// The rates of the source items are written against milliseconds, as the
// store output writes those of the channels.
constexpr korr::RationalU64 kRateBase{1, 1000};

std::string identifierText(const korr::Uuid& identifier)
{
    return "{" + identifier.toStdString() + "}";
}

void require(bool ok, const Zephrin5::Item& item)
{
    if (ok)
        return;
    const std::string text = item.handle() ? item.lastErrorText() : std::string();
    throw korr::Exception(korr::String(korr::translate("Zephrin Error: %0"))
                              .arg(text.empty() ? std::string("item not written") : text));
}

Zephrin5::Item appendRequired(const Zephrin5::Item& parent, std::uint16_t tid)
{
    const Zephrin5::Item child = parent.appendChild(tid);
    require(child.handle() != nullptr, parent);
    return child;
}

logger::LoggerInfo infoFrom(const vellora::Vdf& vdf)
{
    logger::LoggerInfo info;
    info.name = vdf.name();
    info.version = vdf.version();
    if (!vdf.identity().empty())
        info.identity = korr::String::fromUtf8(vdf.identity().toJson());
    return info;
}

} // namespace

DecodeZR80M::DecodeZR80M(const vellora::Vdf& vdf) : vdf_(vdf)
{
    setLoggerType(logger::kEcuLoggerType);
    setLoggerInfo(infoFrom(vdf));
}

DecodeZR80M::~DecodeZR80M() = default;

void DecodeZR80M::openSetup(const void* data, std::uint64_t size)
{
    session().create();
    outputChannels().clear();
    recordChannels().clear();
    setDecoder(nullptr);
    channelItemNames_.clear();
    nextSuffix_.clear();
    const Zephrin5::Item logger = appendRequired(rootItem(), loggerType());

    header_ = zr80m::readSetupHeader(
        static_cast<const std::uint8_t*>(data),
        std::size_t(std::min<std::uint64_t>(size, std::numeric_limits<std::size_t>::max())));
    const std::uint32_t tick = header_.tickMicroseconds;
    logger::checkTickPeriod(std::int64_t(tick) * 1000);
    setTickPeriod({tick, 1'000'000});
    logger::LoggerInfo info = loggerInfo();
    info.pageSize = header_.pageSize;
    info.eccSize = header_.eccSize;
    setLoggerInfo(info);

    std::set<std::uint16_t> taken;
    std::vector<logger::ChannelSequenceDecoderCompact::Entry> entries;
    entries.reserve(header_.channels.size());
    for (std::size_t i = 0; i < header_.channels.size(); ++i) {
        const zr80m::ChannelEntry& entry = header_.channels[i];
        const std::uint32_t sampleSize = zr80m::comcodeSize(entry.comcode);
        if (sampleSize == 0 || sampleSize > 8)
            throw korr::Exception(
                korr::String(korr::translate("Invalid sample size (%0 bytes) in comcode (0x%1)."))
                    .arg(sampleSize)
                    .arg(zr80m::hexText(entry.comcode, 8)));
        const std::uint16_t recordId = zr80m::recordIdFor(i, sampleSize, taken);
        taken.insert(recordId);
        entries.push_back({entry.rateCode, recordId});
        // The sample period in seconds, as whole microseconds over 1,000,000.
        const std::int64_t period = ToMicroseconds(
            {std::int64_t(logger::ticksPerSampleForRate(entry.rateCode)) * std::int64_t(tick),
             1'000'000});
        // The channel items hold the period as 32-bit microseconds.
        if (period > std::numeric_limits<std::int32_t>::max())
            throw korr::Exception(
                korr::String(
                    korr::translate("Sample period too long (%0 microseconds) for channel %1."))
                    .arg(static_cast<long long>(period))
                    .arg(static_cast<unsigned long long>(i)));
        defineChannel(logger, recordId, entry, LogRate::fromMicroseconds(period), period);
    }
    setDecoder(std::make_unique<logger::ChannelSequenceDecoderCompact>(recordChannels(), entries));
}

void DecodeZR80M::defineChannel(const Zephrin5::Item& logger, std::uint16_t recordId,
                                const zr80m::ChannelEntry& entry, const LogRate& rate,
                                std::int64_t periodMicroseconds)
{
    const vellora::EcuComCode code = vellora::EcuComCode::decode32(entry.comcode);
    const vellora::EcuDataRef reference = code.toDataRef();
    const std::vector<vellora::EcuObject*> covering = vdf_.objectsOverlapping(reference);
    const zr80m::ChannelLayout layout = zr80m::layoutFor(reference, covering, entry.maskOverride);

    korr::String name =
        covering.empty() ? zr80m::parameterName(entry.comcode) : covering.front()->name();
    name += zr80m::sourceSuffix(recordId);

    logger::RecordChannel& channel = logger::channelForRecord(recordChannels(), recordId);
    channel.setName(name);
    channel.setRate(rate);
    channel.setSampleLength(reference.size);
    channel.setLookup(stf::TID_SOURCE, false, false);
    channel.setReverse(false);
    channel.setByteMask(layout.byteMask);
    channel.setByteOffset(layout.byteOffset);

    // A split channel names the whole widened range; the code has no sizes
    // of 5 to 7 bytes, so such a range is written as 8.
    vellora::EcuComCode written = code;
    if (layout.split && entry.maskOverride == 0) {
        written = vellora::EcuComCode(layout.range.address,
                                      std::uint8_t(code.flags() & ~vellora::EcuComCode::kSizeMask));
        written.setSize(layout.range.size <= 4 ? layout.range.size : 8);
    }

    std::uint32_t kind = reference.size;
    if (layout.floatingPoint) {
        if (reference.size == 4)
            kind = kRawKindSingle;
        else if (reference.size == 8)
            kind = kRawKindDouble;
        else
            throw korr::Exception(korr::translate("Raw data type could not be handled"));
    }

    const Zephrin5::Item source = appendRequired(logger, stf::TID_SOURCE);
    require(stf::writeUtf16(source, stf::VID_NAME, name) &&
                stf::writeNarrow(source, stf::VID_IDENTITY, identifierText(channel.identifier())) &&
                stf::writeExact<std::uint32_t>(source, VID_COMCODE, written.value()),
            source);
    stf::writeRate(kRateBase, source, rate);
    require(stf::writeExact<std::uint8_t>(source, stf::VID_TYPE_CODE,
                                          rawDataTypeCode(kind, layout.byteSwapped)),
            source);
    if (layout.byteMask != 0)
        require(stf::writeExact<std::uint32_t>(source, stf::VID_BYTE_MASK, layout.byteMask),
                source);
    channel.setSourceItemPath(logger::SourceLookup::pathTo(source));

    if (layout.objects.empty()) {
        writeSensor(logger, source, name, recordId, periodMicroseconds, nullptr, layout.range);
        return;
    }
    for (vellora::EcuObject* object : layout.objects)
        writeSensor(logger, source, object->name(), recordId, periodMicroseconds, object,
                    layout.range);
}

korr::String DecodeZR80M::uniqueChannelItemName(const korr::String& name)
{
    // The number to try next is kept per name, so that many channels of one
    // object do not try every number before theirs again.
    korr::String unique = name;
    unsigned& next = nextSuffix_[name.toUtf16()];
    while (!channelItemNames_.insert(unique.toUtf16()).second)
        unique = name + korr::String(".") + korr::String(std::to_string(++next));
    return unique;
}

void DecodeZR80M::writeSensor(const Zephrin5::Item& logger, const Zephrin5::Item& source,
                              const korr::String& name, std::uint16_t recordId,
                              std::int64_t periodMicroseconds, vellora::EcuObject* object,
                              const vellora::EcuDataRef& range)
{
    const korr::String itemName = uniqueChannelItemName(name);
    LogSensorInfo plain;
    std::optional<LogSensorInfo> described;
    if (object)
        described.emplace(*object);
    LogSensorInfo& sensor = described ? *described : plain;
    // The sensor items are found by name: each channel item has its own.
    sensor.setName(itemName + korr::String("__") + zr80m::hexText(recordId, 4));
    const Zephrin5::Item sensorItem = appendRequired(logger, TID_SENSOR);
    require(sensor.writeToStore(sensorItem), sensorItem);

    const Zephrin5::Item output = appendRequired(logger, stf::TID_OUTPUT);
    const auto period = std::int32_t(periodMicroseconds);
    require(stf::writeUtf16(output, stf::VID_NAME, itemName) &&
                ZP5_createReference(output.handle(), stf::REF_SOURCE, stf::VID_NAME,
                                    source.handle()) == ZP5_OK &&
                ZP5_createReference(output.handle(), stf::REF_MATH, stf::VID_NAME,
                                    sensorItem.handle()) == ZP5_OK &&
                stf::writeExact<std::int32_t>(output, stf::VID_RATE_MICROSECONDS, period),
            output);
    if (!object)
        return;
    const zr80m::ObjectPlacement placement = zr80m::placementOf(*object, range);
    const bool littleEndian = !zr80m::isBigEndianObject(*object);
    require(stf::writeExact<std::uint8_t>(output, stf::VID_BYTE_ORDER, littleEndian ? 1 : 0) &&
                stf::writeExact<std::uint8_t>(output, stf::VID_BIT_START, placement.bitStart) &&
                stf::writeExact<std::uint8_t>(output, stf::VID_BIT_LENGTH, placement.bitLength) &&
                stf::writeExact<std::uint8_t>(output, stf::VID_ARITHMETIC, placement.kind),
            output);
    const korr::String units = object->units();
    if (!units.empty())
        require(stf::writeUtf16(output, stf::VID_UNITS, units), output);
}

bool DecodeZR80M::checkLoggerType()
{
    if (!requireLoggerItem())
        return false;
    writeEcuInfo();
    return true;
}

void DecodeZR80M::classify(logger::RecordChannel& channel)
{
    channel.setLookup(stf::TID_SOURCE, false, false);
}

} // namespace lumo
