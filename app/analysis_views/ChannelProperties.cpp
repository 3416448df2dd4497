/*
 * Fills the channel properties view from a selection of channels and writes its edits back to the
 * channels model. Reading reduces the selection to one value per field, with a marker where the
 * channels differ. Writing works per channel name: it takes a copy of the stored limits, changes
 * the bounds concerned and hands the whole record back through the model's setters. Null channels
 * in a selection are skipped, and a name shared by several channels is written once.
 */
#include "app/analysis_views/ChannelProperties.h"

#include "analysis/logs/LogChannelInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace lumo {

namespace {

using korr::String;

// "%0 [on all]" when every text agrees, "Mixed" otherwise; the text itself
// for one channel.
String sharedText(const std::vector<String>& texts)
{
    if (texts.empty())
        return String();
    if (texts.size() == 1)
        return texts.front();
    // Comparing each text with the first is enough to show that all agree: "10", "10" gives "10
    // [on all]", while "10", "20" gives "Mixed".
    for (const String& text : texts)
        if (text != texts.front())
            return String("Mixed");
    return String("%0 [on all]").arg(texts.front());
}

String typeText(const LogChannelInfo& info)
{
    // Tested before the math flag, so a channel with both reads "Adjustment".
    if (info.flags & LogChannelInfoFields::kAdjustment)
        return String("Adjustment");
    if (info.flags & LogChannelInfoFields::kMathChannel)
        return String("Math");
    return String("Logged");
}

// Keeps the first occurrence of each name in selection order, because settings belong to names,
// not to channels. The search is linear, which suits a selection but not a large list.
std::vector<ChannelName> namesOf(const std::vector<LogChannelPtr>& channels)
{
    std::vector<ChannelName> names;
    for (const LogChannelPtr& channel : channels)
        if (channel && std::find(names.begin(), names.end(), channel->name()) == names.end())
            names.push_back(channel->name());
    return names;
}

void applyBound(ChannelLimit& limit, const BoundEdit& edit, bool setWhenOn)
{
    // The boxes have opposite senses. For view bounds setWhenOn is false, so a ticked box clears
    // the bound; for alarms it is true, so a ticked box sets it. Mixed counts as not ticked here,
    // so with several channels the caller leaves such a bound out.
    limit.set = (edit.box == BoxState::On) == setWhenOn;
    limit.value = edit.value;
}

} // namespace

String channelFormatText(const LogChannel& channel)
{
    const LogChannelInfoPtr info = channel.description();
    if (!info)
        return String();
    // The width is in bytes: 2 gives "16-bit". The description follows with no separator added.
    const int bits = info->rawField.storageWidth() * 8;
    return String(std::to_string(bits) + "-bit") + info->rawField.describe();
}

bool offersZeroOffset(const LogChannel& channel)
{
    const LogChannelInfoPtr info = channel.description();
    if (!info)
        return false;
    constexpr std::uint32_t notLogged = LogChannelInfoFields::kMathChannel |
                                        LogChannelInfoFields::kAdjustment |
                                        LogChannelInfoFields::kInternal;
    // One of these flags is enough to rule the offset out.
    return (info->flags & notLogged) == 0;
}

ChannelInfoTexts channelInfo(const std::vector<LogChannelPtr>& channels, ChannelsModel& model)
{
    ChannelInfoTexts texts;
    // Channels without a description are dropped here, so the code below may use description()
    // unchecked.
    std::vector<LogChannelPtr> live;
    for (const LogChannelPtr& channel : channels)
        if (channel && channel->description())
            live.push_back(channel);
    if (live.empty())
        return texts;
    std::vector<String> rates, samples, formats;
    for (const LogChannelPtr& channel : live) {
        rates.push_back(channel->description()->rateText());
        samples.push_back(String(std::to_string(channel->sampleCount())));
        formats.push_back(channelFormatText(*channel));
    }
    texts.rate = sharedText(rates);
    texts.samples = sharedText(samples);
    texts.format = sharedText(formats);
    // Title, type and maths state make sense for one channel only. Several channels get a fixed
    // title and leave the other fields at their defaults.
    if (live.size() == 1) {
        LogChannel& channel = *live.front();
        const LogChannelInfoPtr info = channel.description();
        texts.title = channel.name();
        texts.type = typeText(*info);
        if (info->flags & LogChannelInfoFields::kMathChannel) {
            texts.showMaths = true;
            String message, detail;
            channel.lastError(message, detail);
            // An empty message is how the channel reports that its maths has no error; the detail
            // text is not shown.
            texts.mathsOk = message.empty();
            texts.mathsText = texts.mathsOk ? String("Maths OK") : message;
            texts.mathsIcon = String(texts.mathsOk ? "tick.png" : "warning.png");
            texts.formula = info->script;
        }
    } else {
        texts.title = String("[Multiple Selection]");
    }
    // Per name: interpolation, default interpolation and zero offset.
    bool first = true;
    for (const LogChannelPtr& channel : live) {
        const ChannelSettings& record = model.settings(channel->name());
        const int own = static_cast<int>(channel->description()->interpolation);
        const int zero = record.zeroOffset ? 1 : 0;
        // The first channel sets the values, and the later ones can only confirm them or turn them
        // into the marker for "differs".
        if (first) {
            texts.interpolation = record.interpolation;
            texts.defaultInterpolation = own;
            texts.zeroOffset = zero;
            first = false;
        } else {
            // -3 marks differing interpolations. Two channels with 1 and 2 give -3, and a third
            // with 1 differs from -3 and so leaves it there.
            if (texts.interpolation != record.interpolation)
                texts.interpolation = -3;
            if (texts.defaultInterpolation != own)
                texts.defaultInterpolation = -3;
            // 2 is the third state beside 0 and 1. No channel can equal it, so it stays once
            // reached.
            if (texts.zeroOffset != zero)
                texts.zeroOffset = 2;
        }
        // One channel that offers the offset is enough to show it for the whole selection.
        texts.showZeroOffset = texts.showZeroOffset || offersZeroOffset(*channel);
    }
    return texts;
}

double readEditNumber(const String& text)
{
    const std::string bytes = text.toStdString();
    // Reads the leading number and ignores the rest: "12.5 km" gives 12.5, and a text without a
    // number gives 0. The decimal sign follows the C locale.
    return std::strtod(bytes.c_str(), nullptr);
}

// A single channel takes all the edits. Several take only limits and decimal places, and of these
// only the fields whose box is not Mixed, so values that differed between channels and were not
// touched survive.
void applyChannelEdits(ChannelsModel& model, const std::vector<LogChannelPtr>& channels,
                       const ChannelPropertyEdits& edits)
{
    const std::vector<ChannelName> names = namesOf(channels);
    if (names.empty())
        return;
    // Counts channels, not names: two channels with the same name take the path for several.
    if (channels.size() == 1) {
        const ChannelName& name = names.front();
        // Cannot be null: names holds an entry, and with one channel it came from this one.
        LogChannel& channel = *channels.front();
        model.setColour(name, edits.colour);
        model.setGlobalColour(name, edits.globalColour);
        // The copy keeps the parts of the limits that are not edited here, such as the mode of
        // each bound.
        ChannelLimits view = model.settings(name).view;
        applyBound(view.minimum, edits.viewMinimum, false);
        applyBound(view.maximum, edits.viewMaximum, false);
        model.setViewRange(name, view);
        ChannelLimits alarm = model.settings(name).alarm;
        applyBound(alarm.minimum, edits.alarmMinimum, true);
        applyBound(alarm.maximum, edits.alarmMaximum, true);
        model.setAlarmLimits(name, alarm);
        if (edits.displayUnitsEnabled)
            model.setDisplayUnits(name, edits.displayUnits);
        // The order of the tests matters, because setUnit changes the channel and must run only
        // for an enabled, non-empty unit. The model refreshes its units only when setUnit reports
        // success.
        if (edits.baseUnitsEnabled && !edits.baseUnits.isEmpty() &&
            channel.setUnit(edits.baseUnits))
            model.refreshUnits();
        // -1 stands for automatic decimal places; the number in the edit is then ignored.
        model.setDecimalPlaces(name, edits.decimalsAuto == BoxState::On ? -1 : edits.decimals);
        return;
    }
    for (const ChannelName& name : names) {
        ChannelLimits view = model.settings(name).view;
        if (edits.viewMinimum.box != BoxState::Mixed)
            applyBound(view.minimum, edits.viewMinimum, false);
        if (edits.viewMaximum.box != BoxState::Mixed)
            applyBound(view.maximum, edits.viewMaximum, false);
        // With both boxes Mixed nothing was changed, so the setter is not called at all.
        if (edits.viewMinimum.box != BoxState::Mixed || edits.viewMaximum.box != BoxState::Mixed)
            model.setViewRange(name, view);
        ChannelLimits alarm = model.settings(name).alarm;
        if (edits.alarmMinimum.box != BoxState::Mixed)
            applyBound(alarm.minimum, edits.alarmMinimum, true);
        if (edits.alarmMaximum.box != BoxState::Mixed)
            applyBound(alarm.maximum, edits.alarmMaximum, true);
        if (edits.alarmMinimum.box != BoxState::Mixed || edits.alarmMaximum.box != BoxState::Mixed)
            model.setAlarmLimits(name, alarm);
        if (edits.decimalsAuto != BoxState::Mixed)
            model.setDecimalPlaces(name, edits.decimalsAuto == BoxState::On ? -1 : edits.decimals);
    }
}

void fixViewBound(ChannelsModel& model, const std::vector<LogChannelPtr>& channels, bool maximum,
                  double value)
{
    for (const ChannelName& name : namesOf(channels)) {
        ChannelLimits view = model.settings(name).view;
        // Refers into the local copy, so the change reaches the model only through setViewRange.
        // The other bound goes back as it was.
        ChannelLimit& bound = maximum ? view.maximum : view.minimum;
        bound.value = value;
        bound.mode = ViewRangeMode::Fixed;
        model.setViewRange(name, view);
    }
}

namespace {

// Combines the bounds of the selected channels into one range and switches both view bounds of
// each name to the given mode. The range is returned to the caller and not stored: only the modes
// go into the settings. For example, (0, 100) and (-5, 40) give (-5, 100).
template <class Bounds>
std::pair<double, double> setViewRangeFrom(ChannelsModel& model,
                                           const std::vector<LogChannelPtr>& channels,
                                           ViewRangeMode mode, Bounds bounds)
{
    // Start values that any finite bound replaces.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const LogChannelPtr& channel : channels) {
        if (!channel || !channel->description())
            continue;
        const auto [a, b] = bounds(*channel);
        // Each end is judged alone, so a channel with a NaN or infinite lower bound can still
        // contribute its upper one.
        if (std::isfinite(a))
            lo = std::min(lo, a);
        if (std::isfinite(b))
            hi = std::max(hi, b);
    }
    // Catches the case where no usable range was found, for instance when lo is still infinite,
    // and returns 0 to 0.
    if (!(lo <= hi))
        lo = hi = 0.0;
    // Also covers channels without a description: they add nothing to the range but still get the
    // mode.
    for (const ChannelName& name : namesOf(channels)) {
        ChannelLimits view = model.settings(name).view;
        view.minimum.mode = mode;
        view.maximum.mode = mode;
        model.setViewRange(name, view);
    }
    return {lo, hi};
}

} // namespace

// Takes the limits from the channel description, not from the samples. Calling info-> unchecked is
// allowed because setViewRangeFrom passes on only channels with a description.
std::pair<double, double> setFullScaleViewRange(ChannelsModel& model,
                                                const std::vector<LogChannelPtr>& channels)
{
    return setViewRangeFrom(model, channels, ViewRangeMode::FullScale, [](LogChannel& channel) {
        const LogChannelInfoPtr info = channel.description();
        return std::pair(info->lowerLimit(), info->upperLimit());
    });
}

// Takes the range from the channel's statistics instead of its described limits.
std::pair<double, double> setCalculatedViewRange(ChannelsModel& model,
                                                 const std::vector<LogChannelPtr>& channels)
{
    return setViewRangeFrom(model, channels, ViewRangeMode::Calculated,
                            [](LogChannel& channel) { return channel.statistics().range; });
}

} // namespace lumo
