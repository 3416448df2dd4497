#include "app/simulator/LogPlaybackFile.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace txcore {

namespace log_playback_detail {

// An unsigned number stored in 1 to 8 bytes, least significant first.
bool readUnsigned(const Zephrin5::LegacySession& session, std::uint16_t valueId, std::uint64_t& out)
{
    std::uint8_t bytes[8] = {};
    const std::uint64_t size = ZP5_getValue(session.currentItem(), valueId, bytes, sizeof bytes);
    if (size == 0 || size > sizeof bytes)
        return false;
    out = 0;
    for (std::uint64_t i = size; i-- > 0;)
        out = (out << 8) | bytes[i];
    return true;
}

// A double stored in its 8 bytes.
bool readDouble(const Zephrin5::LegacySession& session, std::uint16_t valueId, double& out)
{
    double value = 0;
    if (ZP5_getValue(session.currentItem(), valueId, &value, sizeof value) != sizeof value)
        return false;
    out = value;
    return true;
}

void readByte(const Zephrin5::LegacySession& session, std::uint16_t valueId, std::uint8_t& out)
{
    std::uint64_t value = 0;
    if (readUnsigned(session, valueId, value))
        out = std::uint8_t(value);
}

// Returns the session to the item that was current when it was made.
class ReturnToItem
{
public:
    explicit ReturnToItem(Zephrin5::LegacySession& session)
        : session_(session), bookmark_(ZP5_createBookmark(session.currentItem()))
    {}
    ~ReturnToItem()
    {
        if (bookmark_ < 0)
            return;
        session_.gotoBookmark(bookmark_);
        ZP5_removeBookmark(session_.handle(), bookmark_);
    }
    ReturnToItem(const ReturnToItem&) = delete;
    ReturnToItem& operator=(const ReturnToItem&) = delete;

private:
    Zephrin5::LegacySession& session_;
    std::int32_t bookmark_;
};

// Reads the sensor that the session's current output item refers to and
// appends it to the output; false when it refers to none of a known kind.
bool readSensor(Zephrin5::LegacySession& session, LogDataOutput& output)
{
    ReturnToItem back(session);
    if (!session.followReference(stf::kRefSensor))
        return false;
    korr::RCPtr<LogDataSensor> sensor;
    switch (ZP5_getTid(session.currentItem(), nullptr)) {
    case stf::kScalarSensor:
        sensor = korr::makeRC<LogDataSensorScalar>(&output);
        break;
    case stf::kFunctionSensor:
        sensor = korr::makeRC<LogDataSensorFunction>(&output);
        break;
    case stf::kBitmaskSensor:
        sensor = korr::makeRC<LogDataSensorBitmask>(&output);
        break;
    default:
        return false;
    }
    sensor->read(session);
    output.sensors.push_back(sensor);
    return true;
}

} // namespace log_playback_detail

using namespace log_playback_detail;

// ---- Sensors ----

void LogDataSensor::read(Zephrin5::LegacySession& session)
{
    readByte(session, stf::kValueShift, shift);
    readByte(session, stf::kValueSensorByte, extra);
    readDouble(session, stf::kValueLowerLimit, lowerLimit);
    readDouble(session, stf::kValueUpperLimit, upperLimit);
}

void LogDataSensorScalar::read(Zephrin5::LegacySession& session)
{
    LogDataSensor::read(session);
    readDouble(session, stf::kValueGain, gain);
    readDouble(session, stf::kValueOffset, offset);
}

void LogDataSensorBitmask::read(Zephrin5::LegacySession& session)
{
    LogDataSensor::read(session);
    std::uint64_t value = 0;
    if (readUnsigned(session, stf::kValueMask, value))
        mask = std::uint16_t(value);
    readDouble(session, stf::kValueGain, gain);
    readDouble(session, stf::kValueOffset, offset);
}

double LogDataSensorBitmask::convert(double raw) const
{
    const auto integer = raw >= 0 && raw < 4294967296.0 ? std::uint32_t(raw) : 0u;
    return double(integer & mask) * gain + offset;
}

void LogDataSensorFunction::read(Zephrin5::LegacySession& session)
{
    LogDataSensor::read(session);
    breakpoints.clear();
    const std::uint32_t count = ZP5_getItemCount(session.currentItem(), stf::kBreakpointKind);
    for (std::uint32_t i = 0; i < count; ++i) {
        ReturnToItem back(session);
        if (!session.enterItem(stf::kBreakpointKind, i))
            break;
        std::uint64_t x = 0;
        double y = 0;
        if (!readUnsigned(session, stf::kValueBreakpointX, x) ||
            !readDouble(session, stf::kValueBreakpointY, y)) {
            x = 0;
            y = 0;
        }
        breakpoints.emplace_back(std::uint16_t(x), y);
    }
    std::stable_sort(breakpoints.begin(), breakpoints.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

double LogDataSensorFunction::convert(double raw) const
{
    if (breakpoints.empty())
        return 0.0;
    const auto above = std::find_if(breakpoints.begin(), breakpoints.end(),
                                    [raw](const auto& point) { return point.first >= raw; });
    if (above == breakpoints.end())
        return breakpoints.back().second;
    if (above == breakpoints.begin())
        return above->second;
    const auto& [x, y] = *above;
    const auto& [xPrevious, yPrevious] = *(above - 1);
    if (x == xPrevious || y == yPrevious)
        return y;
    return (raw - xPrevious) / (double(x) - xPrevious) * (y - yPrevious) + yPrevious;
}

// ---- The file ----

bool LogPlaybackFile::readOutputData(Zephrin5::LegacySession& session, LogDataOutput& output,
                                     std::uint32_t ownIndex) const
{
    ReturnToItem back(session);
    // Outputs of other indexes may form a loop among themselves: each is
    // visited once.
    std::set<ZP5_Item*> visited{session.currentItem()};
    for (;;) {
        if (!session.followReference(stf::kRefDataSource))
            return false;
        ZP5_Item* target = session.currentItem();
        std::uint32_t index = 0;
        if (ZP5_getTid(target, &index) != stf::kOutputKind)
            break;
        if (index == ownIndex || !visited.insert(target).second)
            return false;
        if (!readSensor(session, output))
            return false;
    }

    std::u16string name;
    if (!session.getUtf16(stf::kValueName, name))
        return false;
    if (!session.leaveItem())
        return false;
    std::uint64_t rate = output.period;
    {
        ReturnToItem parent(session);
        if (!session.findChild(stf::kDataDescriptionKind, name))
            return false;
        std::uint64_t bytes = 0;
        if (readUnsigned(session, stf::kValueShift, bytes))
            output.byteSamples = bytes != 0;
        readUnsigned(session, stf::kValueRate, rate);
    }
    // An index past the table has no period: the output is refused rather
    // than played with a period of 0.
    if (rate >= stf::kRatePeriods.size())
        return false;
    output.period = stf::kRatePeriods[rate];

    if (!session.findChild(stf::kSampleDataKind, name))
        return false;
    std::uint64_t count = 0;
    if (!readUnsigned(session, stf::kValueSampleCount, count))
        return false;
    const void* bytes = ZP5_getValuePtr(session.currentItem(), stf::kValueSamples);
    if (!bytes)
        return false;
    // The count is believed only as far as the store holds bytes; no bytes
    // at all leave the output without data.
    count = std::min(count, ZP5_getValueSize(session.currentItem(), stf::kValueSamples));
    if (count == 0)
        return false;
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    output.samples.assign(first, first + count);
    return true;
}

bool LogPlaybackFile::load(const korr::String& path)
{
    outputs_.clear();
    try {
        Zephrin5::LegacySession session;
        if (session.open(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
            return false;
        return loadSession(session);
    } catch (const Zephrin5::Exception&) {
        return false;
    }
}

bool LogPlaybackFile::loadFromMemory(const void* image, std::uint64_t size)
{
    outputs_.clear();
    try {
        Zephrin5::LegacySession session;
        if (session.open(Zephrin5::Location::memory(image, size)) != ZP5_OK)
            return false;
        return loadSession(session);
    } catch (const Zephrin5::Exception&) {
        return false;
    }
}

bool LogPlaybackFile::loadSession(Zephrin5::LegacySession& session)
{
    topKind_ = 0;
    hasOutputs_ = 0;
    for (std::uint16_t kind = stf::kTopKindFirst; kind <= stf::kTopKindLast; ++kind) {
        if (kind == stf::kTopKindSkipped)
            continue;
        if (ZP5_getItemCount(session.currentItem(), kind) > 0) {
            topKind_ = kind;
            break;
        }
    }
    if (topKind_ == 0)
        return false;
    enterSetupSection(session);
    std::uint64_t value = 0;
    if (!readUnsigned(session, stf::kValueHasOutputs, value) || value == 0)
        return false;
    hasOutputs_ = std::uint32_t(value);
    readOutputs(session);
    return ZP5_getItemCount(session.currentItem(), stf::kOutputKind) > 0;
}

void LogPlaybackFile::enterSetupSection(Zephrin5::LegacySession& session) const
{
    if (session.gotoRoot())
        session.enterItem(topKind_, 0);
}

void LogPlaybackFile::readOutputs(Zephrin5::LegacySession& session)
{
    outputs_.clear();
    enterSetupSection(session);
    const std::uint32_t count = ZP5_getItemCount(session.currentItem(), stf::kOutputKind);
    for (std::uint32_t i = 0; i < count; ++i) {
        ReturnToItem back(session);
        if (!session.enterItem(stf::kOutputKind, i))
            break;
        std::uint64_t rate = 0;
        if (!readUnsigned(session, stf::kValueRate, rate) || session.hasValue(stf::kValueIgnored))
            continue;
        auto output = korr::makeRC<LogDataOutput>();
        output->period = std::uint32_t(std::min<std::uint64_t>(rate, 0xFFFFFFFFu));
        const std::u16string name = session.getString(stf::kValueName);
        output->name = korr::String::fromUtf16(name.data(), name.size());
        if (readSensor(session, *output) && readOutputData(session, *output, i))
            outputs_.push_back(output);
    }
}

void LogPlaybackFile::bind(const vellora::Vdf& definition)
{
    for (const korr::RCPtr<LogDataOutput>& output : outputs_) {
        vellora::VdfItem* item = definition.findItem(output->name);
        const vellora::EcuObject* object = item ? item->asEcuObject() : nullptr;
        if (object && object->baseAddress() != vellora::EcuDataRef::kNoAddress) {
            output->address = object->baseAddress();
            output->size = std::clamp<std::uint32_t>(object->elementSize(), 1, 8);
            output->type = object->rawType();
            output->page = object->page();
            output->placement = object->rawField();
            output->mask = object->mask();
            output->valueDescriptor = {std::uint32_t(output->address), output->type, output->size};
            output->secondRawValue = output->page;
        } else {
            output->address = -1;
            output->size = 1;
            output->type = 0;
            output->page = 0;
            output->placement = vellora::RawField();
            output->mask = 0;
            output->valueDescriptor = {0xFFFFFFFFu, 0, 1};
            output->secondRawValue = 0;
        }
    }
}

std::uint16_t LogPlaybackFile::rawSample(std::size_t index, std::uint64_t time,
                                         std::array<std::uint32_t, 3>* descriptor,
                                         std::uint32_t* secondRaw) const
{
    if (index >= outputs_.size())
        return 0;
    const LogDataOutput& output = *outputs_[index];
    const std::vector<std::uint8_t>& samples = output.samples;
    if (samples.empty() || output.period == 0)
        return 0;
    if (descriptor)
        *descriptor = output.valueDescriptor;
    if (secondRaw)
        *secondRaw = output.secondRawValue;
    const std::uint64_t n = time / output.period;
    const std::uint64_t count = samples.size();
    if (output.byteSamples)
        return samples[std::min<std::uint64_t>(n, count - 1)];
    if (count < 2)
        return 0;
    // Twice a number at or past the length would only be cut back below.
    std::uint64_t p = n < count ? 2 * n : count;
    if (p + 1 >= count)
        p = (count & ~std::uint64_t(1)) - 2;
    const auto sample = std::uint16_t((samples[p] << 8) | samples[p + 1]);
    const unsigned shift = output.sensors.empty() ? 0 : output.sensors.back()->shift % 32;
    return std::uint16_t(shift >= 16 ? 0 : sample >> shift);
}

LogPlaybackSample LogPlaybackFile::sampleAt(std::size_t index, std::uint64_t time) const
{
    LogPlaybackSample result;
    if (index >= outputs_.size())
        return result;
    const LogDataOutput& output = *outputs_[index];
    const std::uint64_t width =
        output.size >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * output.size)) - 1;
    result.value =
        korr::TypedNumber(output.placement.insert(rawSampleAt(index, time)) & width, output.size);
    result.range = {output.isBound() ? std::uint32_t(output.address)
                                     : vellora::EcuDataRef::kNoAddress,
                    output.size, output.page};
    result.mask = output.mask != 0 ? output.placement.insert(output.mask) & width : 0;
    return result;
}

} // namespace txcore
