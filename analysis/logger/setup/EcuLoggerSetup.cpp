/*
 * Turns the log codes of an ECU definition into the inputs, sensors and logged channels of a
 * setup. buildEcuLoggerSetup scans the definition into an EcuLogConfig, which also names the
 * codes, adds an input for a code and then passes that code's ECU objects to addObjectChannel.
 * That helper asks placeInLogWord where the object lies in the code's 2-byte word. Channels logged
 * earlier decide whether a later object is skipped, so the order of the codes matters.
 */
#include "analysis/logger/setup/EcuLoggerSetup.h"

#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumo {
// Named apart: the library builds in unity batches.
namespace ecusetup {
namespace {

using Fields = LogChannelInfoFields;

// The log code's value is one 2-byte word, stored most significant first.
constexpr std::int64_t kWordBytes = 2;
constexpr std::uint32_t kWordByteMask = 3;
// Value types of the logged channels.
constexpr std::uint8_t kFloatValue = 3;
constexpr std::uint8_t kSignedValue = 2;
constexpr std::uint8_t kUnsignedValue = 1;
// Lane codes of the sensors: the whole value, the low 16 bits, the high
// byte of the word.
constexpr std::uint8_t kLaneWhole = 10;
constexpr std::uint8_t kLaneWord = 0;
constexpr std::uint8_t kLaneHighByte = 9;
constexpr std::uint16_t kLinearSensor = 101;
constexpr std::uint16_t kTableSensor = 102;
constexpr std::int32_t kLargestShift = 1024;

// Saturates instead of wrapping when a 64-bit bit offset does not fit.
std::int32_t toInt32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Size and raw type are fixed at two bytes whatever the entry's own data size is. The logged
// channels copy both from this input, so a change here reaches them too.
LogChannelInfoPtr logCodeChannel(const EcuLogConfig& config, const vellora::LogCodeEntry& entry)
{
    LogChannelInfoPtr channel = LogChannelInfo::create();
    channel->name = config.channelName(entry.index);
    channel->sourceKind = inputkind::EcuLogCode;
    channel->flags |= Fields::kMostSignificantFirst;
    channel->logCodeIndex = entry.index;
    // The log code's value: an unsigned 2-byte word.
    channel->rawField.setRawType(2);
    channel->size = 2;
    channel->comcode = entry.commCode.encode16();
    channel->comcode32 = entry.commCode.value();
    return channel;
}

// The sensor of an object: its own description (name, sign, mask, range,
// unit, format) with its function table, or else its scaling.
korr::RCPtr<LogSensorInfo> objectSensor(vellora::EcuObject& object)
{
    korr::RCPtr<LogSensorInfo> sensor(new LogSensorInfo(object));
    // A function table takes priority: this returns before the bit string and linearity steps. As
    // below, the kind bits left by the constructor are cleared before the new kind is set.
    if (object.functionTable()) {
        sensor->setFlagBits(LogSensorInfo::kKindBits, false);
        sensor->setSensorKind(kTableSensor);
        return sensor;
    }
    if (sensor->flags() & LogSensorInfo::kBitString) {
        // A bit string shows through the object's scaling here.
        const vellora::ComType* value = object.asComType();
        sensor->setScaling(value ? value->scalingFunction() : vellora::RationalFunction());
    }
    const bool linear = sensor->scaling().isLinear();
    sensor->setFlagBits(LogSensorInfo::kKindBits, false);
    if (linear)
        sensor->setSensorKind(kLinearSensor);
    else
        sensor->setSensorKind(288);
    return sensor;
}

void addObjectChannel(LoggerSetupStu& setup, const vellora::LogCodeEntry& entry,
                      const LogChannelInfoPtr& source, vellora::EcuObject& object)
{
    // Compares with the object's plain name, over the channels of all codes handled so far.
    for (const LogChannelInfoPtr& logged : setup.loggedChannels().items())
        if (logged && logged->name == object.name())
            return;
    const vellora::EcuDataRef ref = object.wholeDataRef();
    const LogWordPlacement place = placeInLogWord(entry.dataRef.address, ref.address, ref.size);
    // Leaving here adds nothing to the setup, so a later code that has the object in its own word
    // can still log it.
    if (!place.inWord)
        return;

    LogChannelInfoPtr channel = LogChannelInfo::create();
    channel->setSource(source);
    vellora::EcuComCode own(ref.address, 0);
    // Both comcodes keep their initial values when setSize does not accept the object's size.
    if (own.setSize(ref.size)) {
        channel->comcode = own.encode16();
        channel->comcode32 = own.value();
    }
    channel->name = setup.uniqueLoggedName(object.name());
    channel->rawField = source->rawField;
    channel->size = source->size;
    channel->flags &= ~Fields::kMostSignificantFirst;
    channel->setNativeUnit(object.unitsRecord());
    channel->valueType = (object.rawType() & 0x40) ? kFloatValue
                         : object.isSigned()       ? kSignedValue
                                                   : kUnsignedValue;
    channel->bitOffset = place.bitOffset;
    channel->bitWidth = place.bitWidth;
    channel->bitMask = kWordByteMask;

    korr::RCPtr<LogSensorInfo> sensor = objectSensor(object);
    // The lane follows the data size of the log code, not of the object: a 4-byte object under a
    // 2-byte code gets kLaneWord.
    sensor->setLaneCode(entry.dataRef.size == 2   ? kLaneWord
                        : entry.dataRef.size == 1 ? kLaneHighByte
                                                  : kLaneWhole);
    // Non-zero only when the object runs past the end of the word. The limit of 1024 in
    // placeInLogWord keeps the 16-bit cast below lossless.
    if (place.shift != 0) {
        // applyShift composes the sensor's scaling with the object's own
        // conversion after the shift; the sensor already holds that
        // conversion, which must apply once, to the value shifted back.
        if (!(sensor->flags() & LogSensorInfo::kFunctionTable))
            sensor->setScaling(vellora::RationalFunction());
        sensor->applyShift(object, std::int16_t(place.shift));
    }
    channel->setSensor(sensor);
    setup.addSensor(sensor);
    setup.addLoggedChannel(channel);
}

} // namespace
} // namespace ecusetup

// The linear flag is applied first, and a log type may then overwrite its mode. With neither, the
// mode and both counts stay 0, so channelName calls index 0 "ECU Slow 1".
EcuLogConfig EcuLogConfig::fromScan(vellora::EcuLogCodeScan scan)
{
    EcuLogConfig config;
    config.entries = std::move(scan.entries);
    if (scan.hasLinearLog)
        config.mode = 1;
    if (scan.logType) {
        config.mode = vellora::logTypeMode(*scan.logType);
        switch (config.mode) {
        case 1:
            break;
        case 2:
            config.fastCount = 6;
            config.mediumCount = 8;
            break;
        case 3:
            config.fastCount = 24;
            break;
        default: // normal and any other log type
            config.fastCount = 7;
            break;
        }
    }
    return config;
}

EcuLogConfig EcuLogConfig::fromDefinition(const vellora::Vdf& vdf,
                                          vellora::ICalibration* calibration)
{
    return fromScan(vellora::scanEcuLogCodes(vdf, calibration));
}

// With mode 2 (6 fast, 8 medium), index 5 is "ECU Fast 6", index 6 gives j = 0 and "ECU Medium 1",
// and index 14 gives j = 8 and "ECU Slow 1". The counts are widened to signed 64 bits so that the
// comparisons and differences stay signed.
korr::String EcuLogConfig::channelName(int index) const
{
    const auto named = [](const wchar_t* format, std::int64_t n) {
        return korr::String(korr::String(format).arg(static_cast<long long>(n)));
    };
    const std::int64_t i = index;
    if (mode == 1)
        return named(L"ECU Log %0", i + 1);
    if (i < std::int64_t(fastCount))
        return named(L"ECU Fast %0", i + 1);
    const std::int64_t j = i - std::int64_t(fastCount);
    if (j < std::int64_t(mediumCount))
        return named(L"ECU Medium %0", j + 1);
    return named(L"ECU Slow %0", j - std::int64_t(mediumCount) + 1);
}

LogWordPlacement placeInLogWord(std::uint32_t logCodeAddress, std::uint32_t objectAddress,
                                std::uint32_t objectSize)
{
    LogWordPlacement place;
    const std::int64_t code = logCodeAddress;
    const std::int64_t address = objectAddress;
    const std::int64_t s = objectSize;
    place.inWord = s > 0 && address < code + ecusetup::kWordBytes && address + s > code;
    if (!place.inWord)
        return place;
    // n counts the bytes of the word after the object's last byte; when negative, the object's
    // bytes beyond the word. With the code at 0x1000, a 1-byte object at 0x1000 has n = 1 and bit
    // offset 8, one at 0x1001 has n = 0 and offset 0.
    const std::int64_t n = ecusetup::kWordBytes + code - s - address;
    if (s == 1) {
        place.bitOffset = ecusetup::toInt32(8 * n);
        place.bitWidth = 8;
    } else if (s == 2) {
        place.bitWidth = 16;
    } else if (n >= 0) {
        place.bitOffset = ecusetup::toInt32(8 * n);
        place.bitWidth = std::uint32_t(8 * (ecusetup::kWordBytes - n));
    } else {
        // With the code at 0x1000, a 4-byte object at 0x1000 has n = -2, so width 16 and shift 16.
        // At 0x1001, n = -3 leaves one byte in the word: width 8, shift 24.
        place.bitWidth = std::uint32_t(8 * std::min(s + n, ecusetup::kWordBytes));
        place.shift = std::int32_t(std::min<std::int64_t>(-8 * n, ecusetup::kLargestShift));
    }
    return place;
}

void buildEcuLoggerSetup(LoggerSetupStu& setup)
{
    setup.setSetupType(setuptype::EcuLogger);
    vellora::ICalibration* calibration = setup.ecuCalibration();
    if (!calibration)
        throw korr::InternalException(korr::translate("ECU calibration object required"));
    const vellora::Vdf* vdf = calibration->vdf();
    if (!vdf)
        throw korr::InternalException(korr::translate("ECU definition object required"));

    const EcuLogConfig config = EcuLogConfig::fromDefinition(*vdf, calibration);
    for (const vellora::LogCodeEntry& entry : config.entries) {
        const LogChannelInfoPtr input = ecusetup::logCodeChannel(config, entry);
        // The input is added before its objects are looked at, so it stays in the setup even when
        // none of them yields a logged channel.
        setup.addInput(input);
        for (vellora::EcuObject* object : entry.objects)
            if (object)
                ecusetup::addObjectChannel(setup, entry, input, *object);
    }
}

void installEcuLoggerSetup(LoggerSetupContentBuilder& builder)
{
    builder.setEcuLoggerBuilder(&buildEcuLoggerSetup);
}

} // namespace lumo
