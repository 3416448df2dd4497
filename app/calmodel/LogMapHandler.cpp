/*
 * Turns logged samples into weighted averages in a log map's cells and, with automapping on, into
 * changes of the base map. Samples arrive through onData and feed: axis samples move the current
 * site, secondary and tertiary samples open or close a gate, and a log sample is averaged into the
 * site's cell under the state the others left behind. From the averaged value, capture derives the
 * error against the target, and proposal derives a base map value limited around a snapshot of
 * that map. bind must run again whenever the calibration or definition is reset, since channels,
 * axis lookups and remembered conversions all depend on it.
 */
#include "app/calmodel/LogMapHandler.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/EcuRaw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korr {

namespace {

using vellora::Var;

// The first index is x, the second y. A negative number would wrap to a huge unsigned index, so
// callers check or clamp the site first.
vellora::SiteIndex sitesOf(int x, int y)
{
    vellora::SiteIndex sites;
    sites.count = 2;
    sites.index[0] = std::uint32_t(x);
    sites.index[1] = std::uint32_t(y);
    return sites;
}

// A missing axis counts as one site, so a map with 12 columns and no y axis is handled as 12 x 1.
// A negative count becomes 0.
int axisCount(vellora::MetaObject* object, int axis, vellora::ICalibration* cal)
{
    vellora::MetaObject* a = object ? object->axis(axis, cal) : nullptr;
    return a ? std::max(a->siteCount(cal), 0) : 1;
}

} // namespace

String logMapModMethodText(LogMapModMethod method)
{
    return method == LogMapModMethod::Additive ? String("Additive") : String("Percentage");
}

// Text other than "Additive", the empty one included, gives Percentage.
LogMapModMethod logMapModMethodFromText(const String& text)
{
    return text == String("Additive") ? LogMapModMethod::Additive : LogMapModMethod::Percentage;
}

// Callbacks and serials are set before bind so that a later registration finds complete listeners.
// The snapshot is taken last because it needs the base map that bind finds.
LogMapHandler::LogMapHandler(vellora::LogMap* logMap, vellora::Ecu* ecu, ModelResolver models)
    : logMap_(logMap), ecu_(ecu), models_(std::move(models))
{
    if (logMap_) {
        removeTimeMs_ = logMap_->removeTime();
        weightTimeMs_ = logMap_->weightTime();
        rampMs_ = weightTimeMs_ - removeTimeMs_;
        siteAccuracyPercent_ = logMap_->siteAccuracy();
        weight100Percent_ = logMap_->weight100();
        maxValueChangePositive_ = logMap_->maxAbsoluteChange();
        maxPercentChangePositive_ = logMap_->maxPercentChange();
        maxValueChangeNegative_ = logMap_->maxNegativeAbsoluteChange();
        maxPercentChangeNegative_ = logMap_->maxNegativePercentChange();
    }
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        listeners_[i].callback =
            vellora::DataListenerCallback::of<LogMapHandler, &LogMapHandler::onData>(this);
        // The serial is the slot in channels_ and comes back with each record; onData casts it to
        // the Feed.
        listeners_[i].serial = std::uint32_t(i);
    }
    bind();
    if (ecu) {
        // The ECU's signal carries the log map that changed, so changes of other log maps are
        // filtered out here.
        ecu->logMapChanged.connect(this, [this](vellora::LogMap* map, int x, int y) {
            if (map == logMap_)
                siteChanged(x, y);
        });
        ecu->calibrationReset.connect(this, [this] { bind(); });
        ecu->definitionReset.connect(this, [this] { bind(); });
    }
    takeSnapshot();
}

// The listeners' callbacks point at this object, so they have to leave the ECU before it goes.
LogMapHandler::~LogMapHandler()
{
    if (capturing_)
        unregisterListeners();
}

// ---- Binding ---------------------------------------------------------------

void LogMapHandler::bind()
{
    // Looks up all channels afresh, but touches the listeners only when one of the five has
    // changed. The comparison with the old pointers has to come before they are overwritten.
    vellora::Ecu* ecu = ecu_.get();
    vellora::Parameter* log = logMap_ ? logMap_->loggedParameter() : nullptr;
    vellora::Map* base = logMap_ ? logMap_->baseMap() : nullptr;
    vellora::Parameter* secondary = logMap_ ? logMap_->secondaryParameter() : nullptr;
    vellora::Parameter* tertiary = logMap_ ? logMap_->tertiaryParameter() : nullptr;
    bool changed = log != logChannel_ || base != baseMap_ || secondary != secondaryChannel_ ||
                   tertiary != tertiaryChannel_;
    logChannel_ = log;
    baseMap_ = base;
    secondaryChannel_ = secondary;
    tertiaryChannel_ = tertiary;
    // Another definition or image: nothing remembered holds.
    baseMemo_.bind(baseMap_);
    logMemo_.bind(logChannel_);
    if (baseMap_) {
        IMetaObjectModel* model = models_ ? models_(baseMap_) : nullptr;
        xLookup_ = std::make_unique<AxisLookup>(model, 0);
        yLookup_ = std::make_unique<AxisLookup>(model, 1);
        // A base map of unchanged size keeps its snapshot, so after a calibration reset the change
        // limits still lie around the values read earlier.
        if (axisCount(baseMap_, 0, ecu) != snapshotX_ || axisCount(baseMap_, 1, ecu) != snapshotY_)
            refillSnapshot();
    } else {
        xLookup_.reset();
        yLookup_.reset();
    }
    vellora::EcuObject* xChannel = xLookup_ ? xLookup_->inputChannel() : nullptr;
    vellora::EcuObject* yChannel = yLookup_ ? yLookup_->inputChannel() : nullptr;
    changed = changed || xChannel != xAxisChannel_ || yChannel != yAxisChannel_;
    xAxisChannel_ = xChannel;
    yAxisChannel_ = yChannel;
    if (!changed)
        return;
    // Removal comes before the new registration because registerListeners overwrites the address,
    // size and page in the same listener records that removal hands to the ECU.
    if (capturing_)
        unregisterListeners();
    // Without a channel the gate stands open. With one it stays closed until its first sample has
    // been found in range, so no log sample counts before that.
    secondaryInRange_ = secondaryChannel_ == nullptr;
    tertiaryInRange_ = tertiaryChannel_ == nullptr;
    // The order has to match the Feed values, by which feed picks the channel that decodes a
    // sample.
    channels_ = {logChannel_, xAxisChannel_, yAxisChannel_, secondaryChannel_, tertiaryChannel_};
    if (capturing_)
        registerListeners();
}

// Proposals made from now on are limited around the base map's present values, so changes already
// written no longer use up the allowed range.
void LogMapHandler::takeSnapshot()
{
    refillSnapshot();
}

// A base map whose size changed is read again: a snapshot of zeros would
// hold every change to 0 and let automapping write zeros into the map.
void LogMapHandler::refillSnapshot()
{
    vellora::Ecu* ecu = ecu_.get();
    // The kept limits were computed from the old snapshot.
    siteLimits_.valid = false;
    if (!baseMap_) {
        // With both sizes 0, snapshotValue answers undefined for every site.
        snapshotX_ = 0;
        snapshotY_ = 0;
        baseSnapshot_.clear();
        return;
    }
    snapshotX_ = axisCount(baseMap_, 0, ecu);
    snapshotY_ = axisCount(baseMap_, 1, ecu);
    // Stored column by column, y running fastest: with 4 rows, site (2, 1) lies at 2 x 4 + 1 = 9.
    // snapshotValue uses the same formula.
    baseSnapshot_.assign(std::size_t(snapshotX_) * std::size_t(snapshotY_), Var());
    for (int x = 0; x < snapshotX_; ++x)
        for (int y = 0; y < snapshotY_; ++y)
            baseSnapshot_[std::size_t(x) * std::size_t(snapshotY_) + std::size_t(y)] =
                baseMap_->readRaw(sitesOf(x, y), ecu);
}

// Undefined outside the snapshot; proposal then takes the current value as the base of its limits.
Var LogMapHandler::snapshotValue(int x, int y) const
{
    if (x < 0 || y < 0 || x >= snapshotX_ || y >= snapshotY_)
        return Var();
    return baseSnapshot_[std::size_t(x) * std::size_t(snapshotY_) + std::size_t(y)];
}

// ---- Listeners -------------------------------------------------------------

void LogMapHandler::registerListeners()
{
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu)
        return;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        vellora::EcuObject* channel = channels_[i];
        // Skipping slots already registered makes a repeated call harmless to them.
        if (!channel || registered_[i])
            continue;
        const vellora::EcuDataRef ref = channel->address(-1, ecu);
        vellora::DataListener& listener = listeners_[i];
        listener.address = ref.address;
        listener.size = ref.size;
        listener.page = ref.page;
        try {
            registered_[i] = ecu->addDataListener(listener);
        } catch (const vellora::DuplicateDataListenerException&) {
            // A duplicate leaves only this slot unregistered: the remaining channels are still
            // added, and unregisterListeners will not remove a listener that was not added here.
            registered_[i] = false;
        }
    }
}

void LogMapHandler::unregisterListeners()
{
    vellora::Ecu* ecu = ecu_.get();
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (registered_[i] && ecu)
            ecu->removeDataListener(listeners_[i]);
        // Cleared even when the ECU is gone, so the slots can be registered again.
        registered_[i] = false;
    }
}

void LogMapHandler::setCapturing(bool on)
{
    if (on == capturing_)
        return;
    capturing_ = on;
    if (on)
        registerListeners();
    else
        unregisterListeners();
}

// Both memos are emptied on either change, so nothing remembered earlier is used after switching
// back on.
void LogMapHandler::setRemembersConversions(bool on)
{
    remembersConversions_ = on;
    baseMemo_.clear();
    logMemo_.clear();
}

// The direct path needs a base map, which callers check. The remembering path expects baseMemo_ to
// be refreshed already, as capture and computeProposal do.
Var LogMapHandler::baseReal(const Var& raw)
{
    return remembersConversions_ ? baseMemo_.realFromRaw(raw)
                                 : baseMap_->realFromRaw(raw, ecu_.get());
}

Var LogMapHandler::baseRaw(const Var& real)
{
    return remembersConversions_ ? baseMemo_.rawFromReal(real)
                                 : baseMap_->rawFromReal(real, ecu_.get());
}

Var LogMapHandler::logReal(const Var& raw)
{
    return remembersConversions_ ? logMemo_.realFromRaw(raw)
                                 : logChannel_->realFromRaw(raw, ecu_.get());
}

void LogMapHandler::setAutomappingEnabled(bool on)
{
    if (baseMap_)
        automappingEnabled_ = on;
}

void LogMapHandler::onData(const vellora::DataListenerRecord& record, std::uint32_t timeLow,
                           std::uint32_t timeHigh)
{
    if (record.serial >= listeners_.size() || !record.data)
        return;
    // The stamp comes in two 32-bit halves of microseconds. Widening the high half before the
    // shift keeps its bits.
    feed(Feed(record.serial), record.data, record.size, (std::uint64_t(timeHigh) << 32) | timeLow);
}

// Without a clock, microseconds are cut to whole milliseconds: 1999 gives 1. The result is
// compared with removeTimeMs_ and weightTimeMs_, so a clock has to answer in milliseconds too.
std::int64_t LogMapHandler::timeOf(std::uint64_t stampUs) const
{
    return clock_ ? clock_(stampUs) : std::int64_t(stampUs / 1000);
}

// ---- Samples ---------------------------------------------------------------

void LogMapHandler::feed(Feed which, const std::uint8_t* bytes, std::uint32_t size,
                         std::uint64_t stampUs)
{
    const auto index = std::size_t(which);
    if (index >= channels_.size() || !bytes)
        return;
    vellora::EcuObject* channel = channels_[index];
    if (!channel)
        return;
    // At most 8 bytes are decoded, however long the record is.
    const Var raw = channel->decodeRaw(vellora::EcuRaw(bytes, std::min<std::size_t>(size, 8)));
    const std::int64_t time = timeOf(stampUs);
    switch (which) {
    case Feed::log:
        capture(raw, time);
        break;
    case Feed::x:
        track(xLookup_.get(), raw, time, xDistance_, siteX_);
        break;
    case Feed::y:
        track(yLookup_.get(), raw, time, yDistance_, siteY_);
        break;
    case Feed::secondary:
        secondaryInRange_ = inRange(secondaryChannel_, logMap_->secondaryMinimum(),
                                    logMap_->secondaryMaximum(), raw);
        break;
    case Feed::tertiary:
        tertiaryInRange_ =
            inRange(tertiaryChannel_, logMap_->tertiaryMinimum(), logMap_->tertiaryMaximum(), raw);
        break;
    }
}

// Updates one axis of the current site from an axis sample. A sample without a usable position
// leaves the last site and distance standing.
void LogMapHandler::track(AxisLookup* lookup, const Var& raw, std::int64_t time, double& distance,
                          std::int32_t& site)
{
    if (!baseMap_ || !lookup || !lookup->inputChannel())
        return;
    int index = -1;
    double offset = 0.0;
    if (!lookup->positionFromRaw(raw, &index, &offset) || index < 0 || std::isnan(offset))
        return;
    // The distance is in percent of the site spacing and has no sign: offsets of -0.2 and 0.2 both
    // give 20.
    distance = std::fabs(offset) * 100.0;
    // Only a change of site restarts the dwell time. Both axes share arrivalTime_, so a move along
    // either one restarts it.
    if (index != site) {
        arrivalTime_ = time;
        site = index;
    }
}

// The limits are converted to raw and compared there, both ends included. No channel means no
// restriction.
bool LogMapHandler::inRange(vellora::Parameter* channel, double minimum, double maximum,
                            const Var& raw) const
{
    if (!channel)
        return true;
    vellora::Ecu* ecu = ecu_.get();
    const Var low = channel->rawFromReal(Var::ofDouble(minimum), ecu);
    const Var high = channel->rawFromReal(Var::ofDouble(maximum), ecu);
    return raw >= low && raw <= high;
}

// Full weight near the site, then a straight fall to 0 at half the site accuracy. With sa = 80 and
// w = 20, d = 10 gives 60 / 60 = 1, d = 25 gives 30 / 60 = 0.5 and d = 40 gives 0. Beyond that the
// result would be negative, which capture prevents by rejecting such distances first.
double LogMapHandler::distanceFactor(double d) const
{
    const double sa = siteAccuracyPercent_;
    const double w = weight100Percent_;
    if (d < w / 2.0)
        return 1.0;
    // Without a ramp between the two widths, the division below would be by 0 or a negative
    // number.
    if (sa - w <= 0.0)
        return 0.0;
    return (sa - 2.0 * d) / (sa - w);
}

// Multiplies both distance factors by a time factor that rises while the input stays at the site.
// With a remove time of 100 ms and a weight time of 300 ms, dt = 200 gives 100 / 200 = 0.5, and
// from 300 on it is 1. capture has already dropped samples at or below the remove time, for which
// the factor would be 0 or less.
double LogMapHandler::sampleWeight(std::int64_t dt) const
{
    double t = 1.0;
    if (dt < weightTimeMs_) {
        t = double(dt - removeTimeMs_);
        if (rampMs_ != 0)
            t /= double(rampMs_);
    }
    return distanceFactor(xDistance_) * t * distanceFactor(yDistance_);
}

// Averages one log sample into the current cell, then stores the average or turns it into a base
// map change. The checks run from cheap state to dwell time, and each one that fails leaves the
// cell untouched.
void LogMapHandler::capture(const Var& raw, std::int64_t time)
{
    lastSampleWeight_ = 0.0;
    if (!baseMap_)
        return;
    // Both axes must have delivered a position before a cell can be chosen.
    if (siteX_ == kNoSite || siteY_ == kNoSite) {
        siteWeight_ = 0.0;
        updated();
        return;
    }
    vellora::Ecu* ecu = ecu_.get();
    float v = 0.0f;
    float w = 0.0f;
    if (!ecu || !ecu->logMapCell(*logMap_, siteX_, siteY_, v, w)) {
        updated();
        return;
    }
    // Set before the range checks, so the stored weight is shown for the current site even when
    // the sample is rejected.
    siteWeight_ = w;
    const double limit = siteAccuracyPercent_ / 2.0;
    if (xDistance_ >= limit || yDistance_ >= limit || !secondaryInRange_ || !tertiaryInRange_) {
        updated();
        return;
    }
    // applyProposal later uses this time as the new arrival time.
    lastSampleTime_ = time;
    const double x = raw.toDouble();
    const std::int64_t dt = lastSampleTime_ - arrivalTime_;
    if (dt < 0 || dt <= removeTimeMs_)
        return;
    const double h = sampleWeight(dt);
    const double m = double(w) + h;
    // An empty cell and a sample of weight 0 would otherwise divide by 0.
    if (m == 0.0)
        return;
    double newValue = 0.0;
    double newWeight = 0.0;
    const float vw = v * w;
    if (limitWeight_ && m > weightBeforeChange_) {
        // e is the weight above the cap, and it is taken from the old average's share. For a cap
        // of 10, v = 50, w = 9.5, x = 60 and h = 1, e is 0.5 and the value (475 + 60 - 25) / 10 =
        // 51, at weight 10. Old values thus fade instead of holding the average fixed.
        const double e = m - weightBeforeChange_;
        const double numerator = e > w ? x * h : double(vw) + x * h - double(v) * e;
        newValue = numerator / weightBeforeChange_;
        newWeight = weightBeforeChange_;
    } else {
        // The plain weighted mean: v = 50 at weight 4 and a sample of 60 at weight 1 give 260 / 5
        // = 52 at weight 5.
        newValue = (double(vw) + x * h) / m;
        newWeight = m;
    }
    lastSampleWeight_ = h;
    siteWeight_ = newWeight;
    if (remembersConversions_) {
        // Both memos are refreshed before the first conversion, since logReal and proposal use
        // them as they are.
        const auto holder = ConversionMemo::Holder::of(ecu);
        logMemo_.refresh(holder);
        baseMemo_.refresh(holder);
    }

    double scaled = 0.0;
    if (logChannel_) {
        // The mean of raw samples can have a fraction, so it takes the channel's raw type before
        // the conversion to real.
        const Var average = Var::ofDouble(newValue).convertedTo(logChannel_->rawType(ecu));
        scaled = logReal(average).toDouble();
    } else {
        scaled = newValue;
    }
    const Var target = logMap_->target().readScaled(sitesOf(siteX_, siteY_), ecu);
    // An undefined target counts as 0, which makes the whole logged value the error.
    const double targetValue = target.isUndefined() ? 0.0 : target.toDouble();
    targetError_ = scaled - targetValue;
    // An error of 4 with multiplier 0.5 and offset 1 gives 3, read by proposal as percent or as an
    // absolute amount. It has to be set before proposal runs.
    mapAdjustment_ = targetError_ * modMultiplier_ + modOffset_;

    const LogMapProposal proposed = proposal();
    proposedChange_ = proposed.proposedChange;
    proposedPercentRaw_ = proposed.proposedPercentRaw;

    // The cell still holds v: nothing between its read and here writes it.
    if (!automappingEnabled_ || newWeight < weightBeforeChange_ ||
        targetAccuracy_ >= std::fabs(targetError_)) {
        // The cell goes on collecting while automapping is off, the weight is too small or the
        // error lies within the accuracy. A weight equal to weightBeforeChange_ is enough, which
        // matters because limitWeight_ holds it at exactly that value.
        storeCellOver(v, siteX_, siteY_, float(newValue), float(newWeight), 1);
    } else {
        // Weight 0 makes the next counted sample start a fresh average, since the old one was
        // measured with the base value about to be replaced.
        storeCellOver(v, siteX_, siteY_, float(newValue), 0.0f, 1);
        applyProposal(proposed);
    }
    updated();
}

void LogMapHandler::storeCell(int x, int y, float value, float weight, std::uint8_t state)
{
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu || !logMap_)
        return;
    float old = 0.0f;
    float oldWeight = 0.0f;
    if (!ecu->logMapCell(*logMap_, x, y, old, oldWeight)) {
        // With no old value to compare, the change signal is let through.
        ecu->setLogMapCell(*logMap_, x, y, value, weight, state);
        return;
    }
    storeCellOver(old, x, y, value, weight, state);
}

void LogMapHandler::storeCellOver(float old, int x, int y, float value, float weight,
                                  std::uint8_t state)
{
    vellora::Ecu* ecu = ecu_.get();
    // The cell's own change signal reaches siteChanged; only whole-number
    // moves are worth a redraw, so the signal is held back otherwise.
    if (std::trunc(old) == std::trunc(value)) {
        // From 12.3 to 12.9 the signal is held back, from 12.9 to 13.0 it goes out. A change of
        // weight alone is not signalled. The blocker ends with this scope, after the write.
        const SignalBlocker blocker(siteChanged);
        ecu->setLogMapCell(*logMap_, x, y, value, weight, state);
        return;
    }
    ecu->setLogMapCell(*logMap_, x, y, value, weight, state);
}

// ---- Proposals -------------------------------------------------------------

std::array<std::uint64_t, 4> LogMapHandler::limitSettings() const
{
    // Bit patterns: a limit of -0.0 gives other limits than one of 0.0.
    std::array<std::uint64_t, 4> bits{};
    const double values[] = {maxValueChangePositive_, maxValueChangeNegative_,
                             maxPercentChangePositive_, maxPercentChangeNegative_};
    // The list must hold exactly as many doubles as the array has elements, as the copied size is
    // taken from the list.
    std::memcpy(bits.data(), values, sizeof values);
    return bits;
}

// The entry for callers outside capture: it refreshes the memo that capture has already refreshed
// for its own call.
LogMapProposal LogMapHandler::computeProposal()
{
    if (baseMap_ && remembersConversions_)
        baseMemo_.refresh(ConversionMemo::Holder::of(ecu_.get()));
    return proposal();
}

// Adjusts the current value, limits the result first in real units and then in raw percent, and
// reports the outcome without writing it. Both limits are measured from the snapshot, so repeated
// small changes cannot add up beyond them.
LogMapProposal LogMapHandler::proposal()
{
    LogMapProposal p;
    if (!baseMap_)
        return p;
    vellora::Ecu* ecu = ecu_.get();
    // Before a position is known, the figures are those of the first site.
    const vellora::SiteIndex sites = sitesOf(std::max(siteX_, 0), std::max(siteY_, 0));
    p.currentRaw = baseMap_->readRaw(sites, ecu);
    p.currentScaled = baseReal(p.currentRaw);
    // A current value of 40 with an adjustment of 5 becomes 42 as a percentage and 45 as an
    // addition.
    if (modMethod_ == LogMapModMethod::Percentage)
        p.proposedScaled =
            p.currentScaled + p.currentScaled * Var::ofDouble(mapAdjustment_ / 100.0);
    else
        p.proposedScaled = p.currentScaled + Var::ofDouble(mapAdjustment_);
    p.proposedRaw = baseRaw(p.proposedScaled);

    // The snapshot's value, its real and the limits around both; kept for
    // the site while the snapshot, the base map's remembered conversions
    // and the limits stay (a missing snapshot value takes the current one,
    // and conversions that are not remembered are asked again, each time).
    SiteLimits& limits = siteLimits_;
    const Var snapshot = snapshotValue(siteX_, siteY_);
    const bool keep = remembersConversions_ && baseMemo_.remembers() && snapshot.isDefined();
    if (!keep || !limits.valid || limits.x != siteX_ || limits.y != siteY_ ||
        limits.generation != baseMemo_.generation() || limits.settings != limitSettings()) {
        limits.baseRaw = snapshot.isUndefined() ? p.currentRaw : snapshot;
        limits.baseScaled = baseReal(limits.baseRaw);
        limits.upper = limits.baseScaled + Var::ofDouble(maxValueChangePositive_);
        limits.lower = limits.baseScaled - Var::ofDouble(maxValueChangeNegative_);
        const double bv = limits.baseRaw.toDouble();
        // For a base raw value of 200 and 10 percent each way, the limits are 220 and 180. They
        // take the base's raw type so that they can be compared and written as raw values.
        limits.rawUpper = Var::ofDouble((maxPercentChangePositive_ + 100.0) * bv / 100.0)
                              .convertedTo(limits.baseRaw.type());
        limits.rawLower = Var::ofDouble((100.0 - maxPercentChangeNegative_) * bv / 100.0)
                              .convertedTo(limits.baseRaw.type());
        // Limits that may not be kept are marked invalid, which forces their computation on the
        // next call.
        limits.valid = keep;
        limits.x = siteX_;
        limits.y = siteY_;
        limits.generation = baseMemo_.generation();
        limits.settings = limitSettings();
    }
    p.baseRaw = limits.baseRaw;
    p.baseScaled = limits.baseScaled;

    if (p.proposedScaled > limits.upper) {
        p.proposedScaled = limits.upper;
        p.proposedRaw = baseRaw(p.proposedScaled);
    } else if (p.proposedScaled < limits.lower) {
        p.proposedScaled = limits.lower;
        p.proposedRaw = baseRaw(p.proposedScaled);
    }

    const Var& b = p.baseRaw;
    const double bv = b.toDouble();
    // The raw limits come second and can only tighten a result the real limits have let through:
    // with a base of 200 and an upper limit of 220, a raw 230 becomes 220.
    if (p.proposedRaw > b && p.proposedRaw > limits.rawUpper)
        p.proposedRaw = limits.rawUpper;
    else if (p.proposedRaw < b && p.proposedRaw < limits.rawLower)
        p.proposedRaw = limits.rawLower;

    p.baseScaledValue = p.baseScaled.toDouble();
    // Converted back from the final raw value, so the reported change includes the raw type's
    // resolution and the percent limit.
    p.proposedScaledValue = baseReal(p.proposedRaw).toDouble();
    p.proposedChange = p.proposedScaledValue - p.baseScaledValue;
    p.baseRawValue = bv;
    // For a base of 0 the percentage keeps its initial value, as no ratio exists. From 200 to 210
    // it is 5.
    if (bv != 0.0)
        p.proposedPercentRaw = (p.proposedRaw.toDouble() - bv) / bv * 100.0;
    return p;
}

// Writes the proposal to the base map and restarts collecting at the site. An undefined or
// unchanged raw value is not written, but the cell's weight and the dwell time are reset all the
// same.
void LogMapHandler::applyProposal(const LogMapProposal& proposal)
{
    if (!baseMap_ || siteX_ == kNoSite || siteY_ == kNoSite)
        return;
    vellora::Ecu* ecu = ecu_.get();
    if (!proposal.proposedRaw.isUndefined() && proposal.proposedRaw != proposal.currentRaw)
        baseMap_->writeRaw(proposal.proposedRaw, sitesOf(siteX_, siteY_), ValueState::Changed, ecu);
    float value = 0.0f;
    float weight = 0.0f;
    if (ecu && ecu->logMapCell(*logMap_, siteX_, siteY_, value, weight))
        storeCell(siteX_, siteY_, value, 0.0f, 1);
    // The dwell time starts over, so samples count again only once the remove time has passed
    // under the new value.
    arrivalTime_ = lastSampleTime_;
}

// Sets the weight of logged cells to 0 and keeps their values. The result is the log map's row
// count, not the number of cells cleared, and is returned even without an ECU.
int LogMapHandler::resetCapture()
{
    if (!logMap_)
        return 0;
    vellora::Ecu* ecu = ecu_.get();
    const int xCount = axisCount(logMap_, 0, ecu);
    const int yCount = axisCount(logMap_, 1, ecu);
    if (yCount == 0 || !ecu)
        return yCount;
    for (int y = 0; y < yCount; ++y) {
        for (int x = 0; x < xCount; ++x) {
            float value = 0.0f;
            float weight = 0.0f;
            if (!ecu->logMapCell(*logMap_, x, y, value, weight) || weight == 0.0f)
                continue;
            {
                // The signal is blocked during the write and sent once by hand below; storeCell
                // would hold it back here, because the value stays the same.
                const SignalBlocker blocker(siteChanged);
                ecu->setLogMapCell(*logMap_, x, y, value, 0.0f, 0);
            }
            siteChanged(x, y);
        }
    }
    return yCount;
}

// ---- Archive ---------------------------------------------------------------

void LogMapHandler::serialize(Archive& archive)
{
    // The log map's own limits are set before the elements are read, so that stored limits take
    // precedence over them.
    if (archive.loading() && logMap_) {
        maxValueChangePositive_ = logMap_->maxAbsoluteChange();
        maxValueChangeNegative_ = logMap_->maxNegativeAbsoluteChange();
        maxPercentChangePositive_ = logMap_->maxPercentChange();
        maxPercentChangeNegative_ = logMap_->maxNegativePercentChange();
    }
    transferElement(archive, L"target_accuracy", targetAccuracy_);
    transferElement(archive, L"err_weight", weightBeforeChange_);
    transferElement(archive, L"mod_method", modMethod_);
    // err_m holds the offset and err_c the multiplier. Exchanging the two names would exchange the
    // values in settings already stored.
    transferElement(archive, L"err_m", modOffset_);
    transferElement(archive, L"err_c", modMultiplier_);
    transferElement(archive, L"max_abs_change", maxValueChangePositive_);
    transferElement(archive, L"max_abs_change_neg", maxValueChangeNegative_);
    transferElement(archive, L"max_percent_change", maxPercentChangePositive_);
    transferElement(archive, L"max_percent_change_neg", maxPercentChangeNegative_);
}

} // namespace korr
