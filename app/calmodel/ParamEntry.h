#pragma once
// ParamEntry: the display limits of one channel of the parameter list or of
// a gauge: its object, a view range (the bar or gauge scale) and an alarm
// range (values outside it show in red), each a lower and an upper limit
// with an enabled flag, and whether the scale is centred on zero. The flags
// say which of these the entry offers. Least form: the live value, rate and
// texts come with the parameter list. Plain value type; main thread.
//
// As a row of the parameter list it also keeps the update rate, the decimal
// places (-1: the object's own), whether the row is expanded and active, and
// the live value with the lowest and highest value seen since it was set.
#include "app/calmodel/ChannelScript.h"
#include "app/calmodel/SimWaveform.h"
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"

#include <cstdint>

#include <memory>
#include <optional>

namespace vellora {
class Ecu;
class MetaObject;
} // namespace vellora

namespace korr {

class Archive;

// One range as an entry keeps it. The values are raw values of any type.
struct LimitRange
{
    bool lowerEnabled = false;
    vellora::Var lower = vellora::Var::ofDouble(0.0);
    bool upperEnabled = false;
    vellora::Var upper = vellora::Var::ofDouble(0.0);
};

// The simulated waveform of the row (SimWaveform) comes with the entry: its
// settings stay when the entry is bound to another channel.
struct ParamEntry : SimWaveform
{
    // What an entry offers (flags).
    enum : unsigned
    {
        OffersZeroAtCenter = 1,
        OffersViewRange = 2,
        OffersAlarmRange = 4,
        // The view range's limits are always on: no "Enabled" boxes.
        ViewRangeAlwaysEnabled = 8,
    };

    vellora::MetaObject* object = nullptr;
    unsigned flags = OffersZeroAtCenter | OffersViewRange | OffersAlarmRange;
    LimitRange alarmRange;
    LimitRange viewRange;
    bool centerZero = false;

    // ---- as a row of the parameter list ----
    // Live-data update rate, 0 (fastest) to 7 (slowest); 3 is the default.
    int rate = 3;
    int decimalPlaces = -1;
    bool expanded = false;
    bool active = true;
    std::optional<double> value;
    std::optional<double> minimum;
    std::optional<double> maximum;
    // The engine that makes the channel script's state, handed in by the
    // entry's owner (null: the text is kept but never run).
    IChannelScriptEngine* scriptEngine = nullptr;
    // The channel script; null while the entry has none.
    std::unique_ptr<ParamEntryScriptData> scriptData;

    // A non-empty text becomes the script (made on first use); an empty one
    // drops the script altogether.
    void setScript(const korr::String& text);
    korr::String script() const;
    // The script's raw value for the simulated ECU object, 0.0 without one.
    double calculateRaw(vellora::Ecu* ecu);

    // Points the entry at `object`. The object it has already changes
    // nothing; another one resets the decimal places, forgets the live
    // value with its minimum and maximum and fills the ranges' disabled
    // bounds from the object's own range (initRanges).
    void bind(vellora::MetaObject* target);
    // Writes the object's minimum and maximum into the bounds of both
    // ranges that are not enabled; nothing without an object.
    void initRanges();
    // 1 below an enabled alarm minimum, else 2 above an enabled alarm
    // maximum, else 0.
    int alarmState(double v) const;
    // An element "limits" with the parts `flags` offers: "alarm_range"
    // (OffersAlarmRange), "view_range" (OffersViewRange), and within the
    // latter "center_zero" (OffersZeroAtCenter as well). Each range holds
    // "min" and "max" with "enabled", "value_t" and "value".
    void serializeLimits(Archive& archive);

    // Stores a value and extends the minimum and maximum with it; whether
    // it differed from the last one (NaN is not kept).
    bool update(double v)
    {
        if (v != v)
            return false;
        const bool changed = !value || *value != v;
        value = v;
        if (!minimum || v < *minimum)
            minimum = v;
        if (!maximum || v > *maximum)
            maximum = v;
        return changed;
    }
};

} // namespace korr
