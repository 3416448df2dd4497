#pragma once
// ViewRange: the value interval a calibration object's graphs scale to and
// its colours spread over. It keeps four candidate intervals (the object's
// full limits, the span of its current data, the definition's fixed
// interval and a user interval) and picks one by its range mode. The object
// model fills the candidates; the graphs, renderers and property pages read
// minimum() and maximum().
//
// The mode numbers are korr::RangeMode's (app/settings/UserSettings.h): 0
// not set, 1 Preferred, 2 None, 3 Auto, 4 Fixed, 5 User. A range whose mode
// is not set follows the user's default range mode preference ("Range
// Mode"), then its own default mode (Preferred), then Auto. The range asks
// its owner for the preference (setPreference: the object model asks its
// session) each time it derives its interval; a range without an owner
// has no preference.
//
// Every setter marks the range stale; the current interval is derived again
// on the next read. No operation throws. Main thread only.
#include <functional>

namespace vellora {
class MetaObject;
} // namespace vellora

namespace korr {

enum class RangeMode; // app/settings/UserSettings.h

class ViewRange
{
public:
    // The user's default range mode as the range's owner knows it.
    using Preference = std::function<RangeMode()>;

    ViewRange();
    // A copy takes the values, not the owner's preference: it has none
    // until its own owner gives one. An assignment keeps the preference of
    // the range assigned to.
    ViewRange(const ViewRange& other);
    ViewRange& operator=(const ViewRange& other);

    // Where the preference comes from (empty: none). Marks the range stale.
    void setPreference(Preference preference);
    // The preference now, or "not set" without a source.
    RangeMode preference() const;

    // The help text of the property that selects the mode.
    static const wchar_t* modeHelpText();

    // Each stores the pair in order: the smaller as the minimum.
    void setFullRange(double a, double b);
    void setDataRange(double a, double b);
    void setFixedRange(double a, double b);
    void setUserMinimum(double value);
    void setUserMaximum(double value);
    void setMode(RangeMode mode);
    void setDefaultMode(RangeMode mode);

    double userMinimum() const { return userMinimum_; }
    double userMaximum() const { return userMaximum_; }
    RangeMode mode() const { return mode_; }
    RangeMode defaultMode() const { return defaultMode_; }
    // The mode the current interval follows (see the file comment).
    RangeMode effectiveMode() const;

    double fullMinimum() const { return fullMinimum_; }
    double fullMaximum() const { return fullMaximum_; }
    double dataMinimum() const { return dataMinimum_; }
    double dataMaximum() const { return dataMaximum_; }
    double fixedMinimum() const { return fixedMinimum_; }
    double fixedMaximum() const { return fixedMaximum_; }
    bool isStale() const { return stale_; }
    // Marks the range stale without changing a value.
    void invalidate() { stale_ = true; }

    // The current interval, derived first when stale.
    double minimum();
    double maximum();
    void bounds(double& minimum, double& maximum);

    // Widens the fixed interval on both sides by its width x (factor - 1),
    // then clamps both ends into the full interval.
    void widenFixed(double factor);
    // Widens the fixed interval on both sides by `amount`, the ends held
    // inside the full interval. A NaN width or amount leaves the interval.
    void widenFixedBy(double amount);
    // widenFixed(1.1); then, with an object, widenFixedBy the width of its
    // scaled values of the raw values 0 and 255.
    void fitFixedToObject(vellora::MetaObject* object);
    // Copies the fixed interval into the current one.
    void resetCurrentToFixed();

private:
    void refresh();

    Preference preference_;
    RangeMode mode_;
    RangeMode defaultMode_;
    bool stale_ = true;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    double userMinimum_ = 0.0;
    double userMaximum_ = 0.0;
    double fullMinimum_ = 0.0;
    double fullMaximum_ = 0.0;
    double dataMinimum_ = 0.0;
    double dataMaximum_ = 0.0;
    double fixedMinimum_ = 0.0;
    double fixedMaximum_ = 0.0;
};

// The name the object models' range record goes by elsewhere.
using MetaObjectRange = ViewRange;

} // namespace korr
