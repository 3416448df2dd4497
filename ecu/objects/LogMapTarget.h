#pragma once
// vellora::LogMapTarget: binds a log map to the map its results are meant to
// correct, named by the log map's attribute "target_map", and checks that
// the two have the same shape. Owned by its log map (created on first use);
// a copy shares the log map and the target reference.
//
// update() drops a target of another shape and writes one of two lines at
// error level to the trace log; the log map keeps working. Without a target
// the object behaves as its log map. Main thread only.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class LogMapTarget : public VdfItem
{
public:
    // Takes the log map's display name and definition, then update().
    explicit LogMapTarget(LogMap* logMap);
    LogMapTarget(const LogMapTarget&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<LogMapTarget, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<LogMapTarget>(*this);
    }
    LogMapTarget* asLogMapTarget() override { return this; }
    LogMap* logMap(ICalibration* calibration = nullptr) override { return logMap_; }
    VdfObjectId objectId() const override { return VdfObjectId::LogMapTarget; }
    const char* className() const override { return "vellora::LogMapTarget"; }

    // The target map's when there is one, else the log map's.
    int axisCount(ICalibration* calibration = nullptr) const override;
    int siteCount(ICalibration* calibration = nullptr) const override;
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override;
    // True without a target, else the target's.
    bool isWritable(ICalibration* calibration = nullptr) const override;
    // 2 without a target; with one, 3 more than the target's.
    int dependencyCount() const override;
    // 0 or below as VdfItem; 1 the log map; 2 the target (null without); 3
    // and above the target's dependency i - 3 (null without target).
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;

    // Re-reads "target_map": an empty text clears the target; the current
    // target's own name changes nothing; otherwise the map of that name is
    // looked up and dropped again (with the trace line) when its axis count
    // or the site count of an axis differs from the log map's.
    void update();
    LogMap* logMapObject() const { return logMap_; }
    // The target map, or null.
    Map* targetMap() const { return target_.get(); }

private:
    LogMap* logMap_ = nullptr;
    korr::GuardedPtr<Map> target_;
};

} // namespace vellora
