#pragma once
// The events of the log data engine that the log files, the layer sets and
// the log file model deliver to their listeners (korr::EventHandler<E>), all
// on the main thread.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/XPosition.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace lumo::events {

// The layers of the current layer set changed; `firstChanged` is set when
// the main layer is another one (it was there before and differs now, or is
// gone).
struct LayersChanged
{
    bool firstChanged = false;
};

// The configuration (style) of a layer changed; -1 for every layer.
struct LayerConfigChanged
{
    std::int32_t layer = -1;
};

// The shared cursor moved.
struct CursorChanged
{
    XPosition cursor;
};

// A layer has reported its values for the cursor position.
struct CursorData
{
    korr::RCPtr<Layer> layer;
};

// No layer owes cursor data any more.
struct CursorDataAll
{
    bool value = false;
};

// The track (its points, its state or its message) changed.
struct TrackChanged
{};

// A log file has finished loading: with the error text when it failed;
// `firstLoad` is false for a reload.
struct LogLoaded
{
    bool success = false;
    korr::String error;
    // The same as the log file's error signal carries it.
    LogFileError result;
    korr::RCPtr<LogFile> log;
    korr::RCPtr<Layer> layer;
    bool firstLoad = true;
};

// A log file was closed; the layer that showed it.
struct LogClosed
{
    korr::RCPtr<LogFile> log;
    korr::RCPtr<Layer> layer;
};

// The channels of a log changed.
struct ChannelsChanged
{
    korr::RCPtr<LogFile> log;
};

// The user's preferred distance unit changed, or the distance scale of a
// log (`log`; null for the user's unit).
struct DistanceScaleChanged
{
    korr::RCPtr<LogFile> log;
};

// A log file took a new name.
struct LogFileRenamed
{
    korr::RCPtr<LogFile> log;
    korr::String oldName;
};

// The time or distance offsets of a log changed.
struct OffsetsChanged
{
    korr::RCPtr<LogFile> log;
};

// The laps of a log changed.
struct LapDataChanged
{
    korr::RCPtr<LogFile> log;
};

// A channel of a log changed (its data or its description); sent once per
// channel and notification.
struct ChannelChanged
{
    korr::RCPtr<LogFile> log;
    korr::RCPtr<LogChannel> channel;
};

// New peak data of a channel; once per channel and notification.
struct PeakDataChanged
{
    korr::RCPtr<LogFile> log;
    korr::RCPtr<LogChannel> channel;
};

// The base units of a log's channels changed.
struct BaseUnitsChanged
{
    korr::RCPtr<LogFile> log;
};

// The limits (ranges, statistics) of a log's channels changed.
struct LimitsChanged
{
    korr::RCPtr<LogFile> log;
};

// A view asks the others to show a channel as the selected one (sent by
// the log file model).
struct ChannelSelected
{
    korr::RCPtr<LogChannel> channel;
};

} // namespace lumo::events
