#pragma once
// korr::LogMapHandler: automapping of one log map from live data. While the
// ECU streams, it follows which site of the base map the operating point is
// nearest to, averages the logged channel into that site's log-map cell with
// a weight that grows with the dwell time and with the closeness to the
// site, compares the average with the target and, with automapping on and
// enough weight gathered, moves the base map's value at the site by a step
// held within limits around the value the base map had when the handler
// took its snapshot.
//
// Made and owned by the log map's object model, which switches capturing on
// while the log map has live views and keeps the settings in its archive.
// Missing objects never throw: without a base map nothing is captured and
// nothing proposed; a missing target reads 0. Times are the samples' own
// stamps unless a clock is handed in. Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/ConversionMemo.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace vellora {
class Ecu;
class EcuObject;
class LogMap;
class Map;
class MetaObject;
class Parameter;
} // namespace vellora

namespace korr {

class Archive;
class IMetaObjectModel;

enum class LogMapModMethod : int
{
    Percentage = 0,
    Additive = 1,
};

// "Percentage", "Additive".
String logMapModMethodText(LogMapModMethod method);
// The method of a label; any other text gives Percentage.
LogMapModMethod logMapModMethodFromText(const String& text);

// One proposed change of the base map at the current site.
struct LogMapProposal
{
    vellora::Var currentRaw;
    vellora::Var currentScaled;
    vellora::Var proposedScaled;
    vellora::Var proposedRaw;
    vellora::Var baseRaw;
    vellora::Var baseScaled;
    double baseRawValue = 0.0;
    double baseScaledValue = 0.0;
    double proposedScaledValue = 0.0;
    double proposedPercentRaw = 0.0;
    double proposedChange = 0.0;
};

class LogMapHandler : public GuardedObject
{
public:
    // The object model of an object (the base map's, for its axis lookups);
    // null when there is none.
    using ModelResolver = std::function<IMetaObjectModel*(vellora::MetaObject*)>;
    // Milliseconds of a sample given its stamp in microseconds.
    using Clock = std::function<std::int64_t(std::uint64_t stampUs)>;

    // The live inputs, in the order of the listeners.
    enum class Feed : int
    {
        log = 0,
        x = 1,
        y = 2,
        secondary = 3,
        tertiary = 4,
    };

    static constexpr std::int32_t kNoSite = std::numeric_limits<std::int32_t>::min();

    // A null ECU makes a handler that hears of no ECU changes and reads no
    // cells.
    LogMapHandler(vellora::LogMap* logMap, vellora::Ecu* ecu, ModelResolver models = {});
    ~LogMapHandler() override;
    LogMapHandler(const LogMapHandler&) = delete;
    LogMapHandler& operator=(const LogMapHandler&) = delete;

    vellora::LogMap* logMap() const { return logMap_; }
    vellora::Ecu* ecu() const { return ecu_.get(); }
    vellora::Map* baseMap() const { return baseMap_; }
    vellora::Parameter* logChannel() const { return logChannel_; }
    vellora::EcuObject* xAxisChannel() const { return xAxisChannel_; }
    vellora::EcuObject* yAxisChannel() const { return yAxisChannel_; }

    // Replaces the time source (an empty one goes back to the stamps).
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // On (the default), the conversions of a sample (the average into the
    // logged channel's raw type and real, the base map's values at the site
    // and the proposal's limits) are remembered by their input as
    // ConversionMemo describes; off sends each one to its object. Both give
    // the same values bit for bit.
    void setRemembersConversions(bool on);
    bool remembersConversions() const { return remembersConversions_; }

    // Registers the listeners of the channels that exist with the ECU, or
    // unregisters them; nothing when unchanged.
    void setCapturing(bool on);
    bool isCapturing() const { return capturing_; }
    // The names the object model uses.
    void setActive(bool on) { setCapturing(on); }
    bool isActive() const { return capturing_; }

    // Stored only while a base map is bound.
    void setAutomappingEnabled(bool on);
    bool isAutomappingEnabled() const { return automappingEnabled_; }

    // Settings: stored; they act from the next sample on.
    void setTargetAccuracy(double value) { targetAccuracy_ = value; }
    void setWeightBeforeChange(double value) { weightBeforeChange_ = value; }
    void setModMultiplier(double value) { modMultiplier_ = value; }
    void setModOffset(double value) { modOffset_ = value; }
    void setModMethod(LogMapModMethod method) { modMethod_ = method; }
    void setMaxValueChangePositive(double value) { maxValueChangePositive_ = value; }
    void setMaxValueChangeNegative(double value) { maxValueChangeNegative_ = value; }
    void setMaxPercentChangePositive(double value) { maxPercentChangePositive_ = value; }
    void setMaxPercentChangeNegative(double value) { maxPercentChangeNegative_ = value; }
    double targetAccuracy() const { return targetAccuracy_; }
    double weightBeforeChange() const { return weightBeforeChange_; }
    double modMultiplier() const { return modMultiplier_; }
    double modOffset() const { return modOffset_; }
    LogMapModMethod modMethod() const { return modMethod_; }
    double maxValueChangePositive() const { return maxValueChangePositive_; }
    double maxValueChangeNegative() const { return maxValueChangeNegative_; }
    double maxPercentChangePositive() const { return maxPercentChangePositive_; }
    double maxPercentChangeNegative() const { return maxPercentChangeNegative_; }

    // The state the automapping view shows.
    std::int32_t siteX() const { return siteX_; }
    std::int32_t siteY() const { return siteY_; }
    double xDistance() const { return xDistance_; }
    double yDistance() const { return yDistance_; }
    bool secondaryInRange() const { return secondaryInRange_; }
    bool tertiaryInRange() const { return tertiaryInRange_; }
    std::int64_t arrivalTime() const { return arrivalTime_; }
    std::int64_t lastSampleTime() const { return lastSampleTime_; }
    std::int32_t removeTimeMs() const { return removeTimeMs_; }
    std::int32_t weightTimeMs() const { return weightTimeMs_; }
    double siteAccuracyPercent() const { return siteAccuracyPercent_; }
    double weight100Percent() const { return weight100Percent_; }
    double lastSampleWeight() const { return lastSampleWeight_; }
    double siteWeight() const { return siteWeight_; }
    double targetError() const { return targetError_; }
    double mapAdjustment() const { return mapAdjustment_; }
    double proposedChange() const { return proposedChange_; }
    double proposedPercentRaw() const { return proposedPercentRaw_; }
    // The base map's raw value at a site as the snapshot holds it
    // (undefined outside it).
    vellora::Var snapshotValue(int x, int y) const;

    // One live sample of a channel: its raw bytes and stamp. The ECU's
    // listeners end here.
    void feed(Feed feed, const std::uint8_t* bytes, std::uint32_t size, std::uint64_t stampUs);

    // The change the current average asks for at the current site.
    LogMapProposal computeProposal();
    void applyProposal(const LogMapProposal& proposal);
    void applyOneAdjustment() { applyProposal(computeProposal()); }
    // Sets every gathered weight to 0, keeping the averages; the y count
    // used (0 when an existing second axis has no elements).
    int resetCapture();

    // The settings under the current element (the caller's
    // "log_map_handler").
    void serialize(Archive& archive);

    // A cell (x, y) of the log map changed; -1, -1 for all of them.
    Signal<int, int> siteChanged;
    // After every sample of the logged channel that reached a site.
    Signal<> updated;

    // The distance factor of an offset in percent of a spacing.
    double distanceFactor(double distance) const;
    // The weight of a sample dt milliseconds after the arrival at the site.
    double sampleWeight(std::int64_t dt) const;

private:
    void bind();
    void takeSnapshot();
    void refillSnapshot();
    void registerListeners();
    void unregisterListeners();
    void onData(const vellora::DataListenerRecord& record, std::uint32_t timeLow,
                std::uint32_t timeHigh);
    std::int64_t timeOf(std::uint64_t stampUs) const;
    void track(AxisLookup* lookup, const vellora::Var& raw, std::int64_t time, double& distance,
               std::int32_t& site);
    bool inRange(vellora::Parameter* channel, double minimum, double maximum,
                 const vellora::Var& raw) const;
    void capture(const vellora::Var& raw, std::int64_t time);
    void storeCell(int x, int y, float value, float weight, std::uint8_t state);
    // The base map's and the logged channel's conversions, through their
    // memos while they remember.
    vellora::Var baseReal(const vellora::Var& raw);
    vellora::Var baseRaw(const vellora::Var& real);
    vellora::Var logReal(const vellora::Var& raw);
    // computeProposal once the memos were refreshed for the sample.
    LogMapProposal proposal();
    // storeCell for a cell known to hold `old` (the ECU and log map exist).
    void storeCellOver(float old, int x, int y, float value, float weight, std::uint8_t state);
    int snapshotColumns() const { return snapshotY_; }

    vellora::LogMap* logMap_;
    GuardedPtr<vellora::Ecu> ecu_;
    ModelResolver models_;
    Clock clock_;

    vellora::Map* baseMap_ = nullptr;
    vellora::Parameter* logChannel_ = nullptr;
    vellora::Parameter* secondaryChannel_ = nullptr;
    vellora::Parameter* tertiaryChannel_ = nullptr;
    vellora::EcuObject* xAxisChannel_ = nullptr;
    vellora::EcuObject* yAxisChannel_ = nullptr;
    bool remembersConversions_ = true;
    ConversionMemo baseMemo_;
    ConversionMemo logMemo_;
    // The parts of a proposal that follow from the snapshot at one site, the
    // base map's conversions and the limits alone, while they remember.
    struct SiteLimits
    {
        bool valid = false;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t generation = 0;
        std::array<std::uint64_t, 4> settings{};
        vellora::Var baseRaw, baseScaled, upper, lower, rawUpper, rawLower;
    };
    SiteLimits siteLimits_;
    std::array<std::uint64_t, 4> limitSettings() const;
    std::unique_ptr<AxisLookup> xLookup_;
    std::unique_ptr<AxisLookup> yLookup_;
    // The channel behind each listener, by Feed.
    std::array<vellora::EcuObject*, 5> channels_{};
    std::array<vellora::DataListener, 5> listeners_{};
    std::array<bool, 5> registered_{};

    bool capturing_ = false;
    bool automappingEnabled_ = false;
    LogMapModMethod modMethod_ = LogMapModMethod::Percentage;
    std::int32_t siteX_ = kNoSite;
    std::int32_t siteY_ = kNoSite;
    bool secondaryInRange_ = true;
    bool tertiaryInRange_ = true;
    bool limitWeight_ = true;
    std::int64_t arrivalTime_ = 0;
    std::int64_t lastSampleTime_ = 0;
    std::int32_t removeTimeMs_ = 200;
    std::int32_t weightTimeMs_ = 400;
    std::int32_t rampMs_ = 200;
    double xDistance_ = 0.0;
    double yDistance_ = 0.0;
    double maxValueChangePositive_ = 10.0;
    double maxPercentChangePositive_ = 50.0;
    double maxValueChangeNegative_ = 10.0;
    double maxPercentChangeNegative_ = 50.0;
    double siteAccuracyPercent_ = 75.0;
    double weight100Percent_ = 25.0;
    double targetAccuracy_ = 0.1;
    double modMultiplier_ = 1.0;
    double modOffset_ = 0.0;
    double weightBeforeChange_ = 100.0;
    double lastSampleWeight_ = 0.0;
    double siteWeight_ = 0.0;
    double targetError_ = 0.0;
    double mapAdjustment_ = 0.0;
    double proposedChange_ = 0.0;
    double proposedPercentRaw_ = 0.0;

    // The base map's raw values at x * y count + y, as first seen.
    int snapshotX_ = 0;
    int snapshotY_ = 0;
    std::vector<vellora::Var> baseSnapshot_;
};

} // namespace korr
