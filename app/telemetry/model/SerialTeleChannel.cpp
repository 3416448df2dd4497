#include "app/telemetry/model/SerialTeleChannel.h"

#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace korr {

namespace {

std::wregex namePattern(const char* format, unsigned channel)
{
    const String pattern = String(format).arg(channel);
    return std::wregex(pattern.toStdWString(),
                       std::regex_constants::extended | std::regex_constants::icase);
}

} // namespace

const char* SerialTeleChannel::settingSuffix(Setting setting)
{
    static constexpr const char* suffixes[SettingCount] = {
        " count",   " baud",        " chan 0", " channel",   " checksum all", " checksum inv",
        " disable", " uart enable", " header", " mode 9bit", " mode odd",     " mode parity"};
    return setting < SettingCount ? suffixes[setting] : "";
}

SerialTeleChannel::SerialTeleChannel(unsigned channel, vellora::Vdf& vdf)
    : TelemetryStream(vdf), channel_(channel)
{
    for (unsigned s = 0; s < SettingCount; ++s) {
        const String name = String("tele%1%2").arg(channel).arg(settingSuffix(Setting(s)));
        settings_[s] = vdf.findOption(name, false, true);
    }

    const std::wregex data = namePattern("^tele%1 data([0-9]{2})$", channel);
    const std::wregex flag = namePattern("^tele%1 data([0-9]{2}) bigend$", channel);
    for (int i = 0; i < vdf.optionCount(); ++i) {
        vellora::Option* option = vdf.optionAt(i);
        if (!option)
            continue;
        const String name = option->name();
        const std::wstring text = name.toStdWString();
        std::wsmatch match;
        const bool isData = std::regex_match(text, match, data);
        if (!isData && !std::regex_match(text, match, flag))
            continue;
        const unsigned number = unsigned(std::stoul(match[1].str()));
        if (number == 0)
            throw InvalidSerialTelemetrySetup(
                String(translate("Telemetry channel %1: '%2' names slot 0; slots count from 1."))
                    .arg(channel)
                    .arg(name));
        const unsigned index = number - 1;
        vellora::Option* taken = isData ? placeSlot(index, *option) : placeFlag(index, *option);
        if (taken)
            throw InvalidSerialTelemetrySetup(
                String(translate(
                    "Telemetry channel %1, offset %2 already occupied by '%3' when adding '%4'."))
                    .arg(channel)
                    .arg(index)
                    .arg(taken->name())
                    .arg(name));
    }
    fixedValuesEnabled_ = !definitionHasDefine(vdf, String("DISABLE_SERIAL_TELE_FIXED_VALS"));
}

unsigned SerialTeleChannel::leadingSlotCount() const
{
    unsigned count = 0;
    while (count < slotCount() && slotUsed(count))
        ++count;
    return count;
}

unsigned SerialTeleChannel::byteCount() const
{
    const unsigned leading = leadingSlotCount();
    vellora::Option* count = countOption();
    if (!count)
        return leading;
    // A negative count compares as a large unsigned number.
    const auto limit = static_cast<unsigned>(vellora::truncateToInt64(optionScaledValue(*count)));
    return std::min(leading, limit);
}

void SerialTeleChannel::syncByteCount()
{
    vellora::Option* count = countOption();
    if (!count)
        return;
    const unsigned leading = leadingSlotCount();
    if (optionScaledValue(*count) != double(leading))
        writeOptionInteger(*count, std::int32_t(leading));
}

void SerialTeleChannelList::rebuild(vellora::ICalibration* calibration)
{
    channels_.clear();
    calibration_ = calibration;
    vellora::Vdf* vdf = calibration ? calibration->vdf() : nullptr;
    if (!vdf)
        return;
    std::vector<RCPtr<SerialTeleChannel>> built;
    for (unsigned n = 1; n <= kMaxChannels; ++n) {
        RCPtr<SerialTeleChannel> channel = makeRC<SerialTeleChannel>(n, *vdf);
        if (channel->slotCount() == 0)
            break;
        built.push_back(std::move(channel));
    }
    channels_ = std::move(built);
}

SerialTeleChannel* SerialTeleChannelList::channelAt(unsigned index) const
{
    return index < channels_.size() ? channels_[index].get() : nullptr;
}

bool HasSerialTelemetry(vellora::ICalibration* calibration)
{
    try {
        SerialTeleChannelList list;
        list.rebuild(calibration);
        return list.count() > 0;
    } catch (const Exception& e) {
        logging::logWarning("Serial Telemetry Definition in ECU Definition File is Invalid:\n\n",
                            e.message());
        return false;
    }
}

} // namespace korr
