#pragma once
// FollowEcuHandler: the live operating point of a table or map on its axes.
// It subscribes to the live values of the axis input channels of the shown
// object with the model's ECU (one data listener per axis, at most two),
// decodes each sample with the channel, hands it to its delegate (the view,
// which feeds its trails and repaints on the next animation tick), and on
// request turns the latest values into axis positions and moves the view's
// site selection there by the follow mode:
//
// - hard (1): the selection becomes the one live site (row yi, column xi);
//   a selection that already is that site only has its cursor brought there;
// - soft (2): the selection's live position becomes (xi + xf, yi + yf), its
//   weights spread over the four sites around it; an unchanged live
//   position only brings the cursor to (yi, xi).
//
// A plain member object of its view. Main thread only: the samples arrive
// through the ECU's data listeners on the main thread.
#include "app/calmodel/AxisLookup.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vellora {
class Ecu;
}

namespace korr {

class IMetaObjectModel;
class SiteSelection;

// 0 off, 1 hard selection, 2 soft selection.
enum class FollowMode : int
{
    Off = 0,
    Hard = 1,
    Soft = 2,
};

// One live value of an axis channel: its raw bytes, its time stamp
// (microseconds) and the axis (0 X, 1 Y).
struct FollowSample
{
    vellora::EcuRaw raw;
    std::uint64_t time = 0;
    int kind = 0;
};

class IFollowEcuDelegate
{
public:
    virtual ~IFollowEcuDelegate() = default;
    virtual void onFollowSample(const FollowSample& sample) = 0;
};

class FollowEcuHandler
{
public:
    FollowEcuHandler() = default;
    ~FollowEcuHandler();
    FollowEcuHandler(const FollowEcuHandler&) = delete;
    FollowEcuHandler& operator=(const FollowEcuHandler&) = delete;

    // Unsubscribes, takes the model and the delegate and makes one record
    // per axis of the model's object (at most two), then subscribes. A null
    // model leaves the handler without a live-data source.
    void attach(IMetaObjectModel* model, IFollowEcuDelegate* delegate);
    void subscribe();
    void unsubscribe();
    bool isSubscribed(int axis) const;

    // True when the mode changed.
    bool setFollowMode(FollowMode mode);
    FollowMode followMode() const { return mode_; }

    // The index and fraction of axis 0 or 1 as last refreshed; (0, 0) for
    // an axis without a record.
    std::pair<int, double> position(int axis) const;
    int axisCount() const { return int(axes_.size()); }

    // Refreshes both positions from the latest values, then applies `mode`
    // to the selection; true when the selection changed (never for mode 0).
    bool applyFollow(SiteSelection& selection, FollowMode mode);
    // The rule alone, for a position already known.
    static bool applyFollowMode(SiteSelection& selection, FollowMode mode, int xi, double xf,
                                int yi, double yf);

    // A live value as the ECU delivers it (the listener's callback).
    void onData(const vellora::DataListenerRecord& record, std::uint32_t timeLow,
                std::uint32_t timeHigh);

private:
    struct AxisRecord
    {
        explicit AxisRecord(IMetaObjectModel* model, int axis) : lookup(model, axis), axis(axis) {}
        AxisLookup lookup;
        // Empty callback: not subscribed.
        vellora::DataListener listener;
        int axis = 0;
        vellora::Var value;
        int index = 0;
        double fraction = 0.0;
        std::uint64_t time = 0;
        bool updated = false;
    };
    void refresh(AxisRecord& record);

    GuardedPtr<vellora::Ecu> ecu_;
    IMetaObjectModel* model_ = nullptr;
    IFollowEcuDelegate* delegate_ = nullptr;
    FollowMode mode_ = FollowMode::Off;
    std::vector<AxisRecord> axes_;
};

} // namespace korr
