#pragma once
// lumo::LogMapBuilderOptions: what the log map builder reads from a log to
// fill a log map's sites, shared by the builder's dialog, the XY plot panel
// that previews the samples it takes and the plot requests (through a shared
// pointer).
//
// The value channel drives the sampling; X, Y and the filters are read
// `valueLatency` ms earlier than each value sample. `valueMin` and
// `valueMax` bound the values taken, unless both are equal. `windowSize`
// (ms) limits a site's accumulated weight, 0 for no limit. A filter whose
// channel name is empty or not found in the log takes no part; one that
// does excludes samples while its channel lies outside [filterMin,
// filterMax] and for `filterHold` ms after it left that range.
#include "app/analysis_views/ChannelsModel.h"

#include <array>

namespace lumo {

struct LogMapFilterOptions
{
    ChannelName filterChannel;
    double filterMin = 0.0;
    double filterMax = 0.0;
    double filterHold = 0.0;
};

struct LogMapBuilderOptions
{
    static constexpr std::size_t kFilterCount = 4;

    ChannelName xChannel;
    ChannelName yChannel;
    ChannelName valueChannel;
    double valueLatency = 0.0;
    double valueMin = 0.0;
    double valueMax = 0.0;
    double windowSize = 0.0;
    std::array<LogMapFilterOptions, kFilterCount> filters;
};

} // namespace lumo
