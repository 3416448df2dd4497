#pragma once
// A layer: one lap of one open log file (or the whole log) as the analysis
// views overlay it. It knows its log file only through a guarded reference,
// so a layer outlives a closed log and keeps its last lap range.
//
// Besides its own state (lap range, alignment on a reference layer, the x
// shift set by the log views) a layer carries what the log file model hands
// every loaded layer: the shared cursor position, the cursor data it reports
// back for that position, the math information and libraries, and the list
// of track settings.
//
// Threads: a layer belongs to the main thread.
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logdata/XPosition.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/TypedNumber.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace lumo {

class LogFile;

// The shift of a layer along the x axis: a time and a distance.
struct LayerXShift
{
    TimeValue time = 0;
    double distance = 0.0;

    // Both equal; the distances as doubles.
    friend bool operator==(const LayerXShift&, const LayerXShift&) = default;
};

// What identifies a layer's view of its lap: the first value of the log
// file's lap entry (the lap's duration) and the x shift.
struct LayerDescription
{
    std::int64_t lapEntry = 0;
    LayerXShift shift;

    friend bool operator==(const LayerDescription&, const LayerDescription&) = default;
};

// One channel's value at the cursor: a typed value, and whether the cursor
// lies outside the channel's samples.
struct CursorSample
{
    korr::TypedNumber value;
    bool outside = false;
};

// The values a layer reports for a cursor position.
struct LayerCursorData
{
    XPosition position;
    std::vector<std::pair<korr::String, CursorSample>> values;
};

class Layer : public korr::RefCountedGuardedObject
{
public:
    // The whole log.
    static constexpr std::int32_t kAllLaps = -1;

    // Enabled, no shift and no alignment; the lap range is taken from the
    // log file when it lives.
    Layer(LogFile* logFile, std::int32_t lapIndex);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // A new layer with this one's values. Its changed signal is its own,
    // starting with this one's slots whose receivers live: listeners of this
    // layer hear the copy too, and later connections on either signal stay
    // with that signal.
    korr::RCPtr<Layer> copy() const;

    // The lap's start and end from the log file's lap information; left as
    // they are when the log file is gone.
    void refreshRange();
    // Refreshes the range; then the start relative to the reference layer's
    // start (0 for the reference layer itself).
    void alignTo(const Layer& reference);

    // Stores a different shift and, while the log file lives, has it emit
    // its layer-changed signal for this layer. An equal shift does nothing.
    void setXShift(const LayerXShift& shift);
    const LayerXShift& xShift() const { return shift_; }

    // Same log file, lap index and x shift.
    bool operator==(const Layer& other) const;

    LayerDescription description() const;
    // Null when the log file is gone.
    LogFile* logFile() const;

    std::int32_t lapIndex() const { return lapIndex_; }
    TimeValue start() const { return start_; }
    TimeValue end() const { return end_; }
    TRange<TimeValue> timeRange() const { return {start_, end_}; }
    TimeValue referenceStart() const { return referenceStart_; }
    TimeValue startOffset() const { return startOffset_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Whether the layer is drawn: its enabled flag.
    bool isVisible() const { return enabled_; }
    void setVisible(bool on) { enabled_ = on; }
    // The two parts of the x shift.
    TimeValue timeOffset() const { return shift_.time; }
    double distanceOffset() const { return shift_.distance; }

    // The layer's place in its layer set, given when the set is rebuilt; -1
    // until then.
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }

    // Whether the layer was made for that log file. Only the addresses are
    // compared, so a layer still answers for a file that is gone.
    bool refersTo(const LogFile* file) const { return file && logFile_.rawPointer() == file; }

    // ---- As the log file model uses a layer ----

    // The log file's name; empty when it is gone.
    korr::String name() const;
    // The log file lives, has finished loading and opened its data.
    bool isLoaded() const;
    // The log file's data source; null when the log file is gone or has none.
    LogDataSourcePtr dataSource() const;
    // Loaded with at least one channel: the layer owes cursor data for a new
    // cursor position.
    bool hasData() const;

    // Takes the cursor position. With notification the layer's cursor data
    // becomes incomplete until reportCursorData comes for it.
    void setCursor(const XPosition& position, bool notify);
    const XPosition& cursor() const { return cursor_; }
    // Stores the values for the cursor position, marks them complete and,
    // while the log file lives, has it send lumo::events::CursorData for
    // this layer.
    void reportCursorData(LayerCursorData data);
    bool hasCompletedCursorData() const { return cursorDataComplete_; }
    const LayerCursorData& cursorData() const { return cursorData_; }

    void setMathInfo(MathInfoPtr info) { mathInfo_ = std::move(info); }
    const MathInfoPtr& mathInfo() const { return mathInfo_; }
    void setMathLibraries(const MathLibrary& first, const MathLibrary& second);
    const MathLibrary& mathLibrary(int which) const { return libraries_[which != 0 ? 1 : 0]; }
    // The list of the track's settings that the layers are handed.
    void setTrackSettings(std::vector<korr::String> list) { trackSettings_ = std::move(list); }
    const std::vector<korr::String>& trackSettings() const { return trackSettings_; }

    // The start of the selected lap (0 for the whole log) with the x shift,
    // for the conversions between time and distance.
    LayerAlignment alignment() const;

    // Raised with this layer when it changes.
    korr::Signal1<Layer*> changed;

protected:
    // Disconnects the changed signal, then drops the log file.
    ~Layer() override;

private:
    korr::GuardedPtr<LogFile> logFile_;
    TimeValue start_ = 0;
    TimeValue end_ = 0;
    std::int32_t lapIndex_ = kAllLaps;
    TimeValue referenceStart_ = 0;
    TimeValue startOffset_ = 0;
    bool enabled_ = true;
    LayerXShift shift_;
    std::int32_t index_ = -1;

    XPosition cursor_;
    LayerCursorData cursorData_;
    bool cursorDataComplete_ = true;
    MathInfoPtr mathInfo_;
    MathLibrary libraries_[2];
    std::vector<korr::String> trackSettings_;
};

using LayerPtr = korr::RCPtr<Layer>;

// The label of the layer's lap: "All" for the whole log or a log without
// laps (or gone), "???" for another negative index, "Out" for the first
// lap, "In" for the last, else "Lap %0" with the index.
korr::String lapLabel(const Layer& layer);
inline korr::String layerLapText(const Layer& layer)
{
    return lapLabel(layer);
}

} // namespace lumo
