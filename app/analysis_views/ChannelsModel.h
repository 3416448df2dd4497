#pragma once
// lumo::ChannelsModel: the one list of channel names of a log context. Every
// listed channel name (info flag 0x4000, name not empty) of any loaded layer
// is one row, layer 0's channels first, then names first met in later
// layers; column 0 is the channel, then one column per layer with the
// cursor value of that layer's channel of the name.
//
// Settings are kept per name, not per channel object, and apply to every
// layer's channel of that name: colour (handed out from the palette's layer
// 0 colours in the order names are first touched, cycling round its rows),
// decimal places, view range, alarm limits, units, interpolation and zero
// offset. A name keeps its record while the model lives, so settings and
// colour survive closing and reopening a log.
//
// The model rebuilds on LogLoaded, LogClosed, LayerConfigChanged,
// LayersChanged and ChannelsChanged of its context, recomputes the ranges on LimitsChanged and
// refreshes the cursor values on CursorData. Built without a context it
// lists nothing, and every operation that needs the context returns its
// neutral value.
//
// Ranges are rounded outward to steps of 1, 2 or 5 times a power of ten
// (3..47 to 0..50, -3..47 to -5..50); a range with a bound or span that is
// not finite is not rounded and leaves the limits unset.
//
// Main thread only.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogFileEvents.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"
#include "core/units/UnitRef.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

class LogContext;
class Palette;
class Layer;

using ChannelName = korr::String;

// How a view-range bound is found.
enum class ViewRangeMode : std::int32_t
{
    Calculated = 0,
    Configured = 1,
    FullScale = 2,
    Fixed = 3,
    Rounded = 4,
};

struct ChannelLimit
{
    bool set = false;
    double value = 0.0;
    ViewRangeMode mode = ViewRangeMode::Calculated;

    friend bool operator==(const ChannelLimit&, const ChannelLimit&) = default;
};

// A minimum and a maximum, always read and written together.
struct ChannelLimits
{
    ChannelLimit minimum;
    ChannelLimit maximum;

    friend bool operator==(const ChannelLimits&, const ChannelLimits&) = default;
};

struct ChannelSettings
{
    korr::gui::wx::SmartColour colour;
    bool useGlobalColour = false;
    ChannelLimits alarm;
    // The view range resolved over all layers.
    ChannelLimits effectiveView;
    // The user's view range; unset bounds are automatic.
    ChannelLimits view;
    // The rounded range of the data over all layers.
    ChannelLimits data;
    // -1: automatic, else 0 to 20.
    int decimalPlaces = -1;
    korr::units::UnitRef baseUnits;
    korr::units::UnitRef displayUnits;
    // The unit every layer's channel of the name is in, or one named "mixed".
    korr::units::UnitRef commonUnit;
    // -2: each channel's own default, else an LCInterpolation value.
    int interpolation = -2;
    bool zeroOffset = true;
};

// The name of an interpolation value: "Undefined" (-1), "Default" (-2),
// "MultiSelect" (-3), "Hold", "Linear", "Cosine", "Cubic" (0 to 3); empty for
// any other value.
korr::String interpolationName(int value);

// The range rounded outward; nothing when a bound or the span is not finite.
std::optional<std::pair<double, double>> roundChannelRange(double lo, double hi);

class ChannelsModel : public korr::Model,
                      public korr::EventHandler<events::LogLoaded>,
                      public korr::EventHandler<events::LogClosed>,
                      public korr::EventHandler<events::LimitsChanged>,
                      public korr::EventHandler<events::CursorData>,
                      public korr::EventHandler<events::LayerConfigChanged>,
                      public korr::EventHandler<events::LayersChanged>,
                      public korr::EventHandler<events::ChannelsChanged>
{
public:
    // Registers with the context's events and rebuilds. Neither is owned;
    // both outlive the model.
    ChannelsModel(LogContext* context, Palette* palette);
    ~ChannelsModel() override;

    // ---- Rows ----
    // -1 when no row has the name.
    int findRow(const ChannelName& name) const;
    korr::ModelIndex indexOf(const ChannelName& name) const;
    std::optional<ChannelName> nameAt(const korr::ModelIndex& index) const;
    const std::deque<ChannelName>& names() const { return rows_; }
    // Removes every row, announcing one removal of them all (nothing for
    // none).
    void removeAll();

    // ---- Settings ----
    // The record, made on first use with the next palette colour.
    ChannelSettings& settings(const ChannelName& name);
    // The colour and whether it is drawn on every layer (the model-wide
    // flag, else the record's).
    std::pair<korr::gui::wx::SmartColour, bool> colour(const ChannelName& name);
    using korr::Model::colour;
    void setColour(const ChannelName& name, const korr::gui::wx::SmartColour& colour);
    void setGlobalColour(const ChannelName& name, bool on);
    void setGlobalColourAll(bool on);
    bool globalColourAll() const { return globalColourAll_; }
    int decimalPlaces(const ChannelName& name);
    void setDecimalPlaces(const ChannelName& name, int places);
    void setViewRange(const ChannelName& name, const ChannelLimits& range);
    void setAlarmLimits(const ChannelName& name, const ChannelLimits& limits);
    void setDisplayUnits(const ChannelName& name, const korr::units::UnitRef& unit);
    void setInterpolation(const ChannelName& name, int interpolation);
    void setZeroOffset(const ChannelName& name, bool on);
    void setGlobalZeroOffset(bool on);
    bool globalZeroOffset() const { return globalZeroOffset_; }

    // name + " [" + unitsText + "]", or the name when there is no unit text.
    korr::String channelLabel(const ChannelName& name);
    // The display units when set, else the common unit, as the context's
    // units show it: the unit's symbol ("°" for "angle:degrees"); a display
    // unit they do not know gives the empty text, a common unit they do not
    // know its id ("mixed" among them).
    korr::String unitsText(const ChannelName& name);
    // The cursor sample of the name in the layer as a double; 0 when there
    // is none.
    double cursorValue(const ChannelName& name, int layer) const;
    // Empty without the layer or its data; "-" when the layer has no value
    // of the name, or (beyond layer 0) the cursor lies outside its data.
    korr::String cursorText(const ChannelName& name, int layer);
    // The context's channel of that name (its main layer's).
    LogChannelPtr findChannel(const ChannelName& name) const;

    // ---- Work ----
    void rebuild();
    void recomputeRanges(const std::vector<ChannelName>& names);
    void refreshUnits();
    void refreshCursorValues();

    // ---- Model ----
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;

    // ---- Events ----
    void handleEvent(const events::LogLoaded&) override { rebuild(); }
    void handleEvent(const events::LogClosed&) override { rebuild(); }
    void handleEvent(const events::LayerConfigChanged&) override { rebuild(); }
    void handleEvent(const events::LayersChanged&) override { rebuild(); }
    // A log's channel list changed (its math channels were built, a channel
    // was renamed): the rows follow.
    void handleEvent(const events::ChannelsChanged&) override { rebuild(); }
    void handleEvent(const events::LimitsChanged&) override;
    void handleEvent(const events::CursorData&) override { refreshCursorValues(); }

    korr::Signal<> cursorValuesChanged;
    korr::Signal<> channelsChanged;
    korr::Signal<> settingsChanged;
    korr::Signal<> alarmLimitsChanged;
    korr::Signal<> unitsChanged;
    // (old name, new name), after a rebuild, for each channel whose key had
    // another name at the rebuild before and whose old name no channel has
    // any more; in the order the channels were found.
    korr::Signal<const ChannelName&, const ChannelName&> channelRenamed;
    korr::Signal<const ChannelName&> interpolationChanged;
    korr::Signal<bool> globalColourAllChanged;

private:
    // The loaded layers' channels, layer by layer.
    std::vector<std::pair<Layer*, std::vector<LogChannelPtr>>> loadedChannels() const;
    void accumulateRanges(LogChannel& channel, ChannelSettings& record);
    void applyInterpolation(LogChannel& channel, int interpolation);
    // (the name's zero offset, the global one) to every loaded channel: the
    // two flags the channel keeps for the channel list.
    void handZeroOffsets();
    std::vector<ChannelName> rowNames() const;
    void changedSettings();

    LogContext* context_ = nullptr;
    Palette* palette_ = nullptr;
    std::deque<ChannelName> rows_;
    std::map<ChannelName, ChannelSettings> settings_;
    // The name each channel key had at the last rebuild (a key stays with
    // its channel through new descriptions; channels without a key are not
    // followed).
    std::map<ChannelId, ChannelName> lastNames_;
    struct CursorEntry
    {
        korr::TypedNumber value;
        bool outside = false;
    };
    std::vector<std::map<ChannelName, CursorEntry>> cursorTables_;
    int nextColour_ = 0;
    bool globalColourAll_ = false;
    bool globalZeroOffset_ = true;
};

} // namespace lumo
