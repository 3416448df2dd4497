#pragma once
// TableInfo: the geometry of a 2D table graph. It maps the breakpoints of a
// one-row model (a table, or one slice of a map through its slice proxy) to
// horizontal positions and the values to vertical ones, both fractions 0..1
// of the plot (x 0 left, y 0 at the bottom of the visible value window),
// converts mouse positions back to breakpoints and values, and places the
// live operating point (the X axis's input value, handed in) on the curve.
//
// The X scale mode (ScaleMode) chooses the spacing: Default and NonLinear
// place breakpoints by their values, Fit and EvenSpace evenly. An axis whose
// first and last breakpoint are equal has no value positions (x 0). A table
// of one breakpoint sits at x 0 and is always the nearest.
//
// The visible value window is the range's [minimum, maximum] zoomed: span =
// range x zoom, low = minimum + (1 - scroll) x (range - span); scroll 0 is
// the top of the range, 1 the bottom.
//
// The model is held through a guarded pointer; once it has gone every
// answer is that of an empty table. Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "app/object_views/FollowEcuHandler.h"
#include "core/foundation/base/GuardedObject.h"

#include <optional>
#include <utility>
#include <vector>

namespace korr {

class IMetaObjectModel;
class SiteSelection;
class ViewRange;

struct ValueWindow
{
    double low = 0.0;
    double high = 0.0;
    double span = 0.0;
};

class TableInfo : public AxisLookup
{
public:
    explicit TableInfo(IMetaObjectModel* model = nullptr);
    TableInfo(const TableInfo&) = default;
    TableInfo& operator=(const TableInfo&) = default;

    // ---- Pure rules ----
    // (bk - b0) / (b(n-1) - b0); empty when the ends are equal (or n < 2).
    static std::vector<double> normalisedPositions(const std::vector<double>& breakpoints);
    static ValueWindow window(double minimum, double maximum, double zoom, double scroll);
    // The nearest of the positions to `fraction`, the first on a tie.
    static int nearestOf(const std::vector<double>& positions, double fraction);
    // floor(x / (width / (count - 1)) + 0.5) held to 0..count - 1 (0 for
    // fewer than two breakpoints or no width).
    static int nearestEven(double x, double width, int count);

    IMetaObjectModel* model() const { return model_.get(); }
    int count() const { return count_; }

    void setZoom(double zoom, double scroll);
    double zoom() const { return zoom_; }
    double scroll() const { return scroll_; }
    void setScaleMode(int mode);
    int scaleMode() const { return scaleMode_; }
    // Positions are computed again at the next query.
    void markStale() { stale_ = true; }

    double xOfIndex(int i);
    double xOfPosition(int i, double f);
    double yOfIndex(int i);
    double yOfPosition(int i, double f);
    bool hasSubstitute(int i) const;
    double yOfSubstitute(int i);
    int pixelX(int i, int left, int width) { return left + int(xOfIndex(i) * width); }
    int pixelY(int i, int top, int height) { return top + height - int(yOfIndex(i) * height); }
    int pixelYOfSubstitute(int i, int top, int height)
    {
        return top + height - int(yOfSubstitute(i) * height);
    }

    ValueWindow visibleWindow();
    double yOfValue(double v, double height);
    // Clamped to the visible window.
    double valueAtY(double y, double height);
    int nearestIndex(double x, double width);
    // The x in pixels of an X axis value (nothing when the axis cannot
    // place it).
    std::optional<double> xOfAxisValue(double value, double width);

    // The X input channel's live value as the ECU reports it, raw (none:
    // off line).
    void setLiveValue(std::optional<double> raw) { live_ = raw; }
    std::optional<double> liveValue() const { return live_; }
    // The live breakpoint and fraction, when there is a live value the axis
    // places.
    std::optional<std::pair<int, double>> livePosition();
    // (x, y) of the live point as fractions.
    std::optional<std::pair<double, double>> livePoint();
    // Applies the follow rule at the live position; whether it did.
    bool selectLive(FollowMode mode, SiteSelection& selection, bool* changed = nullptr);

    // Writes a value (scaled) to breakpoint i with state "changed".
    bool setValue(int i, double value);
    bool hasSubstitutes() const;
    // The model's range record (a default one without model).
    ViewRange& range();
    // The model's ranges derived again, the positions marked stale.
    void refresh();

private:
    double valueOf(int i) const;
    void ensurePositions();
    bool usesPositions() const { return scaleMode_ == 0 || scaleMode_ == 3; }

    GuardedPtr<IMetaObjectModel> model_;
    double zoom_ = 1.0;
    double scroll_ = 0.0;
    int count_ = 0;
    int scaleMode_ = 0;
    std::vector<double> positions_;
    bool stale_ = true;
    std::optional<double> live_;
};

} // namespace korr
