/*
 * Keeps one row and one settings record per channel name, merged over the loaded layers of a log
 * context, and shows them as a table model. A rebuild, run by the constructor and by the context's
 * log, layer and channel events, collects the names, replaces the rows, then derives ranges, units
 * and cursor tables from the channels. Records are reached through settings(), which makes one on
 * first touch, so even reading a label can add a record and use up a palette colour. The setters
 * return early on an equal value; otherwise they store it, bring what depends on it up to date and
 * then signal, so listeners read finished state.
 */
#include "app/analysis_views/ChannelsModel.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogContext.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileModel.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logdata/Palette.h"
#include "analysis/logs/LogChannelInfo.h"
#include "core/units/UnitQuantity.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace lumo {

namespace {

// Decides whether a name gets a row. A channel without the flag still gets a settings record in
// rebuild and so takes its turn in the palette.
constexpr std::uint32_t kListedFlag = LogChannelInfoFields::kShown;

// Stands in as the unit id when layers disagree. unitsText passes it through the common unit path,
// where an id the units do not know is shown as it is.
const korr::String& mixedUnitText()
{
    static const korr::String text("mixed");
    return text;
}

// 1, 2, 5 or 10 times the power of ten below |x| (1 for 0), with x's sign.
double roundingStep(double x)
{
    // Brings the magnitude into 1 to 10 and keeps the removed power of ten in scale. For 44 that
    // is 4.4 and 10, so the step is 5 * 10 = 50; for 0.03 it is 3 and 0.01, so the step is 0.05.
    // An infinite value would never leave the first loop, so the caller has to rule it out.
    double magnitude = std::fabs(x);
    if (magnitude == 0.0)
        magnitude = 1.0;
    double scale = 1.0;
    while (magnitude > 10.0) {
        magnitude /= 10.0;
        scale *= 10.0;
    }
    while (magnitude < 1.0) {
        magnitude *= 10.0;
        scale /= 10.0;
    }
    double step = 1.0;
    if (magnitude > 5.0)
        step = 10.0;
    else if (magnitude > 2.0)
        step = 5.0;
    else if (magnitude > 1.0)
        step = 2.0;
    step *= scale;
    return x < 0 ? -step : step;
}

} // namespace

korr::String interpolationName(int value)
{
    switch (value) {
    case -1:
        return korr::String("Undefined");
    case -2:
        return korr::String("Default");
    case -3:
        return korr::String("MultiSelect");
    case 0:
        return korr::String("Hold");
    case 1:
        return korr::String("Linear");
    case 2:
        return korr::String("Cosine");
    case 3:
        return korr::String("Cubic");
    default:
        return korr::String();
    }
}

std::optional<std::pair<double, double>> roundChannelRange(double lo, double hi)
{
    // A span that is not finite would scale by tens for ever.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo))
        return std::nullopt;
    // Bounds may come in either order. After the swap the span is not negative, so the steps below
    // are positive and floor and ceil round outward.
    if (lo > hi)
        std::swap(lo, hi);
    // A range on one side of zero takes one step from its span: 3..47 has span 44 and step 50,
    // giving 0..50. An empty span uses step 1, so 7.3..7.3 becomes 7..8 while 7..7 stays as it is.
    if (lo >= 0 || hi <= 0) {
        const double s = roundingStep(hi - lo);
        return std::make_pair(std::floor(lo / s) * s, std::ceil(hi / s) * s);
    }
    // Across zero each side takes a step from its own size, so a small side is not stretched by a
    // large one. For -3..47 the steps are 5 and 50, giving -5..50; the span's step of 50 would
    // give -50..50.
    const double sLo = roundingStep(-lo);
    const double sHi = roundingStep(hi);
    return std::make_pair(std::floor(lo / sLo) * sLo, std::ceil(hi / sHi) * sHi);
}

ChannelsModel::ChannelsModel(LogContext* context, Palette* palette)
    : context_(context), palette_(palette)
{
    if (context_)
        context_->addEventHandler(this);
    rebuild();
}

ChannelsModel::~ChannelsModel()
{
    // The context holds a pointer to this model from the constructor on, so it must be taken back
    // while the context still lives.
    if (context_)
        context_->removeEventHandler(this);
}

// ---- Rows ----

int ChannelsModel::findRow(const ChannelName& name) const
{
    const auto it = std::find(rows_.begin(), rows_.end(), name);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

korr::ModelIndex ChannelsModel::indexOf(const ChannelName& name) const
{
    const int row = findRow(name);
    return row < 0 ? korr::ModelIndex() : korr::ModelIndex(row, 0);
}

std::optional<ChannelName> ChannelsModel::nameAt(const korr::ModelIndex& index) const
{
    if (index.row() < 0 || std::size_t(index.row()) >= rows_.size())
        return std::nullopt;
    return rows_[std::size_t(index.row())];
}

void ChannelsModel::removeAll()
{
    // The count is taken before clearing because the announcement needs the old last row, and
    // listeners already see an empty model when it arrives. The settings records stay, so a name
    // that comes back finds its old colour and limits.
    const int count = int(rows_.size());
    rows_.clear();
    if (count > 0)
        rowsRemoved(korr::ModelIndex::root(), 0, count - 1);
}

// ---- Settings ----

ChannelSettings& ChannelsModel::settings(const ChannelName& name)
{
    // Looks before inserting, since only a new record may take a colour. The returned reference
    // stays valid while other names are added, because a std::map does not move its elements;
    // callers rely on this when they hold a record across further calls.
    auto it = settings_.find(name);
    if (it != settings_.end())
        return it->second;
    ChannelSettings& record = settings_[name];
    if (palette_) {
        // The wrap is tested before use, so three palette rows hand out 0, 1, 2, 0 and a palette
        // that has become shorter is not read past its end.
        if (nextColour_ >= palette_->channelCount())
            nextColour_ = 0;
        record.colour = palette_->colour(nextColour_, 0);
        ++nextColour_;
    }
    return record;
}

std::pair<korr::gui::wx::SmartColour, bool> ChannelsModel::colour(const ChannelName& name)
{
    ChannelSettings& record = settings(name);
    return {record.colour, globalColourAll_ || record.useGlobalColour};
}

void ChannelsModel::changedSettings()
{
    settingsChanged();
    emitReset();
}

void ChannelsModel::setColour(const ChannelName& name, const korr::gui::wx::SmartColour& colour)
{
    ChannelSettings& record = settings(name);
    if (record.colour == colour)
        return;
    record.colour = colour;
    changedSettings();
}

void ChannelsModel::setGlobalColour(const ChannelName& name, bool on)
{
    ChannelSettings& record = settings(name);
    if (record.useGlobalColour == on)
        return;
    record.useGlobalColour = on;
    changedSettings();
}

void ChannelsModel::setGlobalColourAll(bool on)
{
    if (globalColourAll_ == on)
        return;
    globalColourAll_ = on;
    // The specific signal goes out before the general settings signal and the reset; the flag is
    // already stored, so a listener of any of them reads the new value.
    globalColourAllChanged(on);
    changedSettings();
}

int ChannelsModel::decimalPlaces(const ChannelName& name)
{
    if (!context_)
        return 0;
    // A stored value of 0 or more wins. Otherwise the places come from the current layer's channel
    // of the name, whichever layer is being shown, and are 0 when that layer is not loaded or its
    // channel has no info.
    const int stored = settings(name).decimalPlaces;
    if (stored >= 0)
        return stored;
    Layer* main = context_->currentLayer();
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file || !main->isLoaded())
        return 0;
    const LogChannelPtr channel = file->channelByName(name);
    const LogChannelInfoPtr info = channel ? channel->info() : nullptr;
    return info ? std::max(0, info->decimalPlaces()) : 0;
}

void ChannelsModel::setDecimalPlaces(const ChannelName& name, int places)
{
    if (!context_)
        return;
    // Storing -1 brings back the automatic places. The value is not limited here; cursorText
    // clamps it where it formats a number itself.
    ChannelSettings& record = settings(name);
    if (record.decimalPlaces == places)
        return;
    record.decimalPlaces = places;
    changedSettings();
}

void ChannelsModel::setViewRange(const ChannelName& name, const ChannelLimits& range)
{
    ChannelSettings& record = settings(name);
    if (record.view == range)
        return;
    record.view = range;
    // The effective range is derived from the stored one, so it has to be recomputed before anyone
    // is told. Other names keep their ranges.
    recomputeRanges({name});
    emitReset();
    settingsChanged();
}

void ChannelsModel::setAlarmLimits(const ChannelName& name, const ChannelLimits& limits)
{
    ChannelSettings& record = settings(name);
    if (record.alarm == limits)
        return;
    record.alarm = limits;
    emitReset();
    alarmLimitsChanged();
}

void ChannelsModel::setDisplayUnits(const ChannelName& name, const korr::units::UnitRef& unit)
{
    ChannelSettings& record = settings(name);
    if (record.displayUnits == unit)
        return;
    record.displayUnits = unit;
    refreshUnits();
    recomputeRanges(rowNames());
    refreshCursorValues();
    emitReset();
    unitsChanged();
}

void ChannelsModel::applyInterpolation(LogChannel& channel, int interpolation)
{
    // -2 is no LCInterpolation value but means the channel's own default, so it resets the channel
    // instead of being cast. Any other value is cast as it stands and has to be a valid one.
    if (interpolation == -2)
        channel.resetIntSetting();
    else
        channel.setIntSetting(static_cast<LCInterpolation>(interpolation));
}

void ChannelsModel::setInterpolation(const ChannelName& name, int interpolation)
{
    ChannelSettings& record = settings(name);
    if (record.interpolation == interpolation)
        return;
    record.interpolation = interpolation;
    // Reaches the channels loaded now, in every layer that has the name. Channels loaded later get
    // the stored value from rebuild.
    for (auto& [layer, channels] : loadedChannels())
        for (const LogChannelPtr& channel : channels)
            if (channel->name() == name)
                applyInterpolation(*channel, interpolation);
    emitReset();
    interpolationChanged(name);
}

void ChannelsModel::setZeroOffset(const ChannelName& name, bool on)
{
    ChannelSettings& record = settings(name);
    if (record.zeroOffset == on)
        return;
    record.zeroOffset = on;
    handZeroOffsets();
    emitReset();
}

void ChannelsModel::setGlobalZeroOffset(bool on)
{
    if (globalZeroOffset_ == on)
        return;
    globalZeroOffset_ = on;
    handZeroOffsets();
    emitReset();
}

void ChannelsModel::handZeroOffsets()
{
    // Hands both flags to every loaded channel, listed or not, so a change of either the name's
    // flag or the global one can use the same pass.
    for (const auto& [layer, channels] : loadedChannels())
        for (const LogChannelPtr& channel : channels)
            channel->setListFlags(settings(channel->name()).zeroOffset, globalZeroOffset_);
}

korr::String ChannelsModel::unitsText(const ChannelName& name)
{
    const ChannelSettings& record = settings(name);
    const bool display = !record.displayUnits.isEmpty();
    const korr::units::UnitRef& unit = display ? record.displayUnits : record.commonUnit;
    if (unit.unit.empty())
        return korr::String();
    // Without a context there are no units to ask: a display unit cannot be confirmed and gives
    // nothing, while the common unit falls back to its id.
    if (!context_)
        return display ? korr::String() : unit.unit;
    // The unit's shown symbol ("°" for degrees); a display unit the units
    // do not know shows nothing, a common one its id ("mixed" among them).
    const korr::units::UnitsModel& units = context_->logFileModel().impl().unitsModel();
    if (display && !units.findUnit(unit))
        return korr::String();
    return units.displayText(unit);
}

korr::String ChannelsModel::channelLabel(const ChannelName& name)
{
    const korr::String units = unitsText(name);
    if (units.empty())
        return name;
    return korr::String(name.toUtf8() + " [" + units.toUtf8() + "]");
}

double ChannelsModel::cursorValue(const ChannelName& name, int layer) const
{
    // The index comes from a view's column and may lie beyond the tables, which have the size of
    // the last rebuild or refresh. Unlike cursorText, this returns a sample's value even when it
    // is marked as outside.
    if (layer < 0 || std::size_t(layer) >= cursorTables_.size())
        return 0.0;
    const auto& table = cursorTables_[std::size_t(layer)];
    const auto it = table.find(name);
    return it == table.end() ? 0.0 : it->second.value.toDouble();
}

korr::String ChannelsModel::cursorText(const ChannelName& name, int layer)
{
    if (!context_ || layer < 0)
        return korr::String();
    Layer* l = context_->layers().layer(std::size_t(layer));
    if (!l || !l->dataSource())
        return korr::String();
    const korr::String none("-");
    if (std::size_t(layer) >= cursorTables_.size())
        return none;
    const auto& table = cursorTables_[std::size_t(layer)];
    const auto it = table.find(name);
    // Layer 0 still shows its sample when the cursor is outside its data; later layers show the
    // dash instead.
    if (it == table.end() || (it->second.outside && layer > 0))
        return none;
    const int places = decimalPlaces(name);
    LogFile* file = l->logFile();
    const LogChannelPtr channel = file ? file->channelByName(name) : nullptr;
    const LogChannelInfoPtr info = channel ? channel->info() : nullptr;
    korr::String text;
    if (info) {
        text = info->valueText(it->second.value, places);
    } else {
        char buffer[64];
        // The stored places have no upper limit, so they are clamped to 20 before they become the
        // precision. With 2 places 3.14159 is written as 3.14.
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(places, 0, 20),
                      it->second.value.toDouble());
        text = korr::String(buffer);
    }
    return text.empty() ? none : text;
}

LogChannelPtr ChannelsModel::findChannel(const ChannelName& name) const
{
    return context_ ? context_->findChannel(name) : nullptr;
}

// ---- Work ----

std::vector<std::pair<Layer*, std::vector<LogChannelPtr>>> ChannelsModel::loadedChannels() const
{
    std::vector<std::pair<Layer*, std::vector<LogChannelPtr>>> result;
    if (!context_)
        return result;
    const Layers& layers = context_->layers();
    for (std::size_t i = 0; i < layers.count(); ++i) {
        Layer* layer = layers.layer(i);
        LogFile* file = layer ? layer->logFile() : nullptr;
        // A layer without a log or not yet loaded leaves no entry, so a position in the result is
        // not a layer index. The order of the layers is kept, and rebuild depends on it to list
        // layer 0's names first.
        if (!file || !layer->isLoaded())
            continue;
        result.emplace_back(layer, file->channels());
    }
    return result;
}

std::vector<ChannelName> ChannelsModel::rowNames() const
{
    return std::vector<ChannelName>(rows_.begin(), rows_.end());
}

void ChannelsModel::rebuild()
{
    if (!context_) {
        removeAll();
        cursorTables_.clear();
        emitReset();
        return;
    }
    const auto loaded = loadedChannels();

    // 1. The names in layer order, renames against the last rebuild.
    std::map<ChannelId, ChannelName> names;
    std::vector<ChannelName> collected;
    std::set<ChannelName> seen;
    std::vector<std::pair<ChannelName, ChannelName>> renames;
    for (const auto& [layer, channels] : loaded) {
        for (const LogChannelPtr& channel : channels) {
            const ChannelName name = channel->name();
            const ChannelId& key = channel->key();
            // A channel without a key cannot be followed through a rename. If a key turns up
            // twice, emplace keeps the first name.
            if (!key.isNull())
                names.emplace(key, name);
            ChannelSettings& record = settings(name);
            // The first channel met with a name stands for it: the rename check and the row are
            // decided there, and the same name in a later layer adds no second row.
            if (seen.insert(name).second) {
                // Compares with the names of the rebuild before, so lastNames_ may be replaced
                // only after this loop. A key that had "RPM" and now has "Engine RPM" gives the
                // pair (RPM, Engine RPM). The new name has a record of its own; nothing here moves
                // the old one's settings.
                const auto old = key.isNull() ? lastNames_.end() : lastNames_.find(key);
                if (old != lastNames_.end() && old->second != name)
                    renames.emplace_back(old->second, name);
                const LogChannelInfoPtr info = channel->info();
                if (info && (info->flags & kListedFlag) != 0 && !name.empty())
                    collected.push_back(name);
            }
            // Runs for every channel, also for repeated and unlisted names, because a freshly
            // loaded channel does not yet know the setting stored under its name.
            applyInterpolation(*channel, record.interpolation);
        }
    }
    lastNames_ = std::move(names);

    // 2. A rename whose old name is still some channel's is no rename.
    std::erase_if(renames, [&](const auto& pair) { return seen.count(pair.first) != 0; });

    // 3. The rows.
    removeAll();
    // The rows are in place before the insertion is announced, so a listener can read them at
    // once. An empty list announces nothing, as its last row would be -1.
    rows_.assign(collected.begin(), collected.end());
    if (!rows_.empty())
        rowsInserted(korr::ModelIndex::root(), 0, int(rows_.size()) - 1);
    emitReset();

    // 4. Ranges and units.
    recomputeRanges(rowNames());
    refreshUnits();
    handZeroOffsets();

    // 5. The cursor tables, then the announcements.
    cursorTables_.assign(context_->layers().count(), {});
    // Goes out with the new rows but blank cursor tables, one per layer whether loaded or not, so
    // that the table index is the layer index. The refresh after it fills them and sends its own
    // signal.
    channelsChanged();
    refreshCursorValues();
    for (const auto& [from, to] : renames)
        channelRenamed(from, to);
    // Repeats the reset because ranges, units and cursor values were filled in after the first
    // one.
    emitReset();
}

void ChannelsModel::recomputeRanges(const std::vector<ChannelName>& names)
{
    const std::set<ChannelName> wanted(names.begin(), names.end());
    for (const ChannelName& name : wanted) {
        ChannelSettings& record = settings(name);
        // accumulateRanges widens whatever is marked as set, so old results must be unmarked
        // first; otherwise a range could grow but never shrink. A name with no loaded channel ends
        // up unset.
        record.data.minimum.set = record.data.maximum.set = false;
        record.effectiveView.minimum.set = record.effectiveView.maximum.set = false;
    }
    for (const auto& [layer, channels] : loadedChannels())
        for (const LogChannelPtr& channel : channels)
            if (wanted.count(channel->name()) != 0)
                accumulateRanges(*channel, settings(channel->name()));
}

void ChannelsModel::accumulateRanges(LogChannel& channel, ChannelSettings& record)
{
    const LogChannel::Statistics statistics = channel.statistics();
    double lo = statistics.range.first;
    double hi = statistics.range.second;
    // Merges with the rounded range of the layers before. If layer 0 gave 0..50 and this one has
    // 10..62, the merged 0..62 has step 100 and becomes 0..100.
    if (record.data.minimum.set)
        lo = std::min(lo, record.data.minimum.value);
    if (record.data.maximum.set)
        hi = std::max(hi, record.data.maximum.value);
    const auto rounded = roundChannelRange(lo, hi);
    // A range that cannot be rounded contributes nothing, and the results of earlier layers stay
    // as they are.
    if (!rounded)
        return;
    record.data.minimum = {true, rounded->first, ViewRangeMode::Calculated};
    record.data.maximum = {true, rounded->second, ViewRangeMode::Calculated};

    const LogChannelInfoPtr info = channel.info();
    const auto resolve = [&](const ChannelLimit& limit, bool minimum) {
        const double roundedBound = minimum ? rounded->first : rounded->second;
        // The flag must be asked before the mode, because an unset bound also carries Calculated
        // by default. For data of 3..47 an unset minimum gives the rounded 0, while one set to
        // Calculated gives the exact 3.
        if (!limit.set)
            return roundedBound;
        switch (limit.mode) {
        case ViewRangeMode::Calculated:
            return minimum ? statistics.range.first : statistics.range.second;
        case ViewRangeMode::Configured:
            return info ? (minimum ? info->displayMinimum() : info->displayMaximum())
                        : roundedBound;
        case ViewRangeMode::FullScale:
            return info ? (minimum ? info->lowerLimit() : info->upperLimit()) : roundedBound;
        case ViewRangeMode::Fixed:
            return limit.value;
        case ViewRangeMode::Rounded:
            return roundedBound;
        }
        // Reached when the mode holds a number outside the enumerators, which its integer type
        // permits; it is then treated like Configured.
        return info ? (minimum ? info->displayMinimum() : info->displayMaximum()) : roundedBound;
    };
    double viewLo = resolve(record.view.minimum, true);
    double viewHi = resolve(record.view.maximum, false);
    // Later layers widen the view to cover every layer. Testing the minimum is enough, since both
    // flags are cleared together and set together.
    if (record.effectiveView.minimum.set) {
        viewLo = std::min(record.effectiveView.minimum.value, viewLo);
        viewHi = std::max(record.effectiveView.maximum.value, viewHi);
    }
    record.effectiveView.minimum = {true, viewLo, record.view.minimum.mode};
    record.effectiveView.maximum = {true, viewHi, record.view.maximum.mode};
}

void ChannelsModel::refreshUnits()
{
    // Clears every record, also those of names no longer loaded, so that none keeps a unit from a
    // closed log.
    for (auto& [name, record] : settings_)
        record.commonUnit = korr::units::UnitRef();
    std::set<ChannelName> first;
    for (const auto& [layer, channels] : loadedChannels()) {
        for (const LogChannelPtr& channel : channels) {
            const ChannelName name = channel->name();
            const LogChannelInfoPtr info = channel->info();
            const korr::units::UnitRef unit = info ? info->unitForValues() : korr::units::UnitRef();
            ChannelSettings& record = settings(name);
            // The first channel sets the unit and a differing one turns it into "mixed", which
            // then stays: km/h, mph, km/h ends as mixed. A channel without info counts as having
            // an empty unit, so it too differs from one with a unit.
            if (first.insert(name).second)
                record.commonUnit = unit;
            else if (!(record.commonUnit == unit))
                record.commonUnit = korr::units::UnitRef(mixedUnitText());
        }
    }
}

void ChannelsModel::refreshCursorValues()
{
    if (context_) {
        const Layers& layers = context_->layers();
        cursorTables_.resize(layers.count());
        for (std::size_t i = 0; i < layers.count(); ++i) {
            Layer* layer = layers.layer(i);
            if (!layer || !layer->dataSource())
                continue;
            auto& table = cursorTables_[i];
            // Emptied before filling, so a name the layer no longer reports loses its value.
            table.clear();
            for (const auto& [name, sample] : layer->cursorData().values)
                table[name] = CursorEntry{sample.value, sample.outside};
            // The values the layer's log read for the targets of this layer
            // (they come in the order of the targets).
            LogFile* file = layer->logFile();
            if (!file)
                continue;
            const std::vector<CursorTarget> targets = file->cursorTargets();
            const LayerCursorData read = file->cursorValues();
            // Targets and values belong together by position, so the shorter list ends the loop.
            // These entries are written last and replace a value of the same name taken from the
            // layer's own cursor data.
            for (std::size_t t = 0; t < targets.size() && t < read.values.size(); ++t)
                if (targets[t].layer == static_cast<std::int32_t>(i) &&
                    !read.values[t].first.empty())
                    table[read.values[t].first] =
                        CursorEntry{read.values[t].second.value, read.values[t].second.outside};
        }
    }
    // Sent even without a context, when no table was touched.
    cursorValuesChanged();
}

void ChannelsModel::handleEvent(const events::LimitsChanged&)
{
    // Rows and units do not depend on the limits and stay untouched. Recomputing sends no signal
    // of its own, so listeners hear of this event through the cursor signal alone.
    recomputeRanges(rowNames());
    refreshCursorValues();
}

// ---- Model ----

int ChannelsModel::rowCount(const korr::ModelIndex&) const
{
    return int(rows_.size());
}

int ChannelsModel::columnCount(const korr::ModelIndex&) const
{
    // One column per cursor table after the channel column, so column c shows layer c - 1. Without
    // a context the tables are empty and just the channel column remains.
    return int(cursorTables_.size()) + 1;
}

korr::String ChannelsModel::columnTitle(int column, const korr::ModelIndex&) const
{
    if (column == 0)
        return korr::String("Channel");
    if (!context_ || column < 0)
        return korr::String();
    Layer* layer = context_->layers().layer(std::size_t(column - 1));
    return layer ? lapLabel(*layer) : korr::String();
}

korr::String ChannelsModel::text(const korr::ModelIndex& index, int) const
{
    const std::optional<ChannelName> name = nameAt(index);
    if (!name)
        return korr::String();
    // The model interface is const, but the label and cursor texts go through settings(), which
    // may add a record. Names that have a row already got theirs in rebuild.
    auto* self = const_cast<ChannelsModel*>(this);
    if (index.column() == 0)
        return self->channelLabel(*name);
    return self->cursorText(*name, index.column() - 1);
}

} // namespace lumo
