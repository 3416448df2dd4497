#pragma once
// TrailHandler: where the live operating point of a table or map has been.
// It keeps one trail value in 0..1 per site, raised towards 1 where the
// samples of the axis channels land and decaying back to 0 over the trail
// time, for the grid and graph views to draw. A plain member of its view; it
// knows nothing of drawing.
//
// Samples are the raw values of the X and Y axis channels with their time
// stamps (microseconds, from the caller's clock). A sample of one axis is
// decoded by that axis's input channel and, once both axes are ready (an
// axis without a channel is always ready; a table has no Y channel), the
// site it falls on is raised: the whole site to 1 (deposit mode 0), or the
// four sites around the point weighted by their bilinear shares (deposit
// mode 1). Before that every value above 0 decays by the elapsed time over
// the trail time, at least by 2^-23, unless trails are infinite. After a
// reset or a size change the next sample only records its time, so the
// first decay never uses a stale elapsed time.
//
// The trail time is stored in microseconds, unsigned: a negative or
// not-a-number time in seconds is held at 0 (trails then vanish at the next
// sample); one beyond the count's range at its largest value.
//
// Each setter and reset emits `changed` and reloads an open configuration
// dialog. Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>
#include <wx/weakref.h>

namespace txcore {
class AppView;
}

namespace korr {

class IMetaObjectModel;
class TrailConfigDialog;

// 0 follows the user preference "Grid Trails", 1 enabled, 2 disabled.
enum class TrailMode : int
{
    Default = 0,
    Enabled = 1,
    Disabled = 2,
};

class TrailHandler
{
public:
    TrailHandler();
    // Destroys an open dialog first.
    ~TrailHandler();
    TrailHandler(const TrailHandler&) = delete;
    TrailHandler& operator=(const TrailHandler&) = delete;

    void setSize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The lookups of the model's axes 0 and 1 (none for a null model).
    void setAxisLookups(IMetaObjectModel* model);
    void resetLookups();
    AxisLookup& xLookup() { return xLookup_; }
    AxisLookup& yLookup() { return yLookup_; }

    // A sample of one axis channel; true when the trail values changed.
    // Without an input channel on that axis nothing happens (false).
    bool addSampleX(const vellora::EcuRaw& raw, std::uint64_t time);
    bool addSampleY(const vellora::EcuRaw& raw, std::uint64_t time);
    // The same with the channel's raw value already decoded.
    bool addSampleX(const vellora::Var& raw, std::uint64_t time);
    bool addSampleY(const vellora::Var& raw, std::uint64_t time);
    // The decay and the deposit at time `time` with the samples held.
    bool addSample(std::uint64_t time);

    // A new trail starts only when both axes have sent a value again.
    void clearReceived() { xReceived_ = yReceived_ = false; }

    void setTrailMode(TrailMode mode);
    TrailMode trailMode() const { return trailMode_; }
    // Mode 1 true, 2 false, 0 the user preference "Grid Trails".
    bool trailsEnabled() const;
    void setDepositMode(int mode) { depositMode_ = mode; }
    int depositMode() const { return depositMode_; }
    void setTrailTime(double seconds);
    double trailTime() const { return double(trailTime_) / 1000000.0; }
    std::uint64_t trailTimeMicroseconds() const { return trailTime_; }
    void setInfinite(bool infinite);
    bool infinite() const { return infinite_; }

    // Every value to 0; the next sample only records its time.
    void reset();
    // The value of site (column, row); 0 outside the grid.
    double trailValue(int column, int row) const;
    const std::vector<float>& values() const { return values_; }

    // Opens (once) and shows the dialog that edits these settings for the view.
    void showConfigDialog(txcore::AppView* view);
    // Shows or hides an open dialog.
    void showDialogWithView(bool show);
    TrailConfigDialog* dialog() const;

    Signal<> changed;

private:
    void settingChanged();
    bool axisReady(const AxisLookup& lookup, bool received) const;

    vellora::Var xSample_;
    vellora::Var ySample_;
    std::uint64_t xTime_ = 0;
    std::uint64_t yTime_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool xReceived_ = false;
    bool yReceived_ = false;
    TrailMode trailMode_ = TrailMode::Default;
    int depositMode_ = 0;
    std::uint64_t trailTime_ = 2000000;
    std::vector<float> values_;
    std::uint64_t lastUpdate_ = 0;
    bool skipNext_ = true;
    bool infinite_ = true;
    AxisLookup xLookup_{nullptr, 0};
    AxisLookup yLookup_{nullptr, 1};
    wxWeakRef<wxWindow> dialog_;
};

} // namespace korr
