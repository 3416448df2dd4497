#pragma once
// The request record of an XY plot (lumo::XYPlotSettings) and its parts:
// the channel and range of each axis, the optional point filter and, in
// per-layer mode, the layers to plot. The panel keeps one, the plot thread
// its pending request and its working copy.
//
// Colours are packed words: red in the lowest byte, then green, blue and
// alpha.
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogMapBuilderOptions.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logs/TimeValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

class LogContextImpl;

using PackedColour = std::uint32_t;

constexpr PackedColour packColour(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                  std::uint8_t a = 255)
{
    return PackedColour(r) | PackedColour(g) << 8 | PackedColour(b) << 16 | PackedColour(a) << 24;
}

struct XYPlotRange
{
    double min = 0.0;
    double max = 0.0;
    friend bool operator==(const XYPlotRange&, const XYPlotRange&) = default;
};

struct XYPlotAxisChannel
{
    ChannelName name;
    bool useUserRange = false;
    XYPlotRange autoRange;
    XYPlotRange userRange;

    const XYPlotRange& range() const { return useUserRange ? userRange : autoRange; }
    // The context's value range of the channel into autoRange (0 to 0 for a
    // channel it does not know); true when it changed.
    bool updateRange(LogContextImpl& context);
};

// The view range of a channel over the context's logs (the channel list's
// resolved range), low end first; 0 to 0 for a channel no log has.
XYPlotRange channelValueRange(LogContextImpl& context, const ChannelName& name);

struct XYPlotCondition
{
    enum Operator : std::int32_t
    {
        kEqual = 0,
        kNotEqual = 1,
        kLessOrEqual = 2,
        kGreaterOrEqual = 3,
        kLess = 4,
        kGreater = 5,
    };
    bool enabled = false;
    ChannelName channel;
    double value = 0.0;
    std::int32_t op = kEqual;

    // The comparison of a channel value with `value`; a NaN passes only
    // "!=".
    bool test(double channelValue) const;
};

struct XYPlotPointFilter
{
    enum Combiner : std::int32_t
    {
        kOr = 0,
        kXor = 1,
        kAnd = 2,
        kAndNot = 3,
    };
    XYPlotCondition a;
    XYPlotCondition b;
    std::int32_t combiner = kOr;

    // Whether a point passes, given each condition's result (only enabled
    // conditions count).
    bool combine(bool resultA, bool resultB) const;
};

struct XYPlotLayer
{
    LogDataSourcePtr dataSource;
    LayerPtr layer;
    PackedColour colour = packColour(0, 0, 0);
};

struct XYPlotSettings
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    // 0 circle, 1 diamond, 2 square, anything else a circle of one pixel.
    std::int32_t markerKind = 2;
    double markerSize = 3.0;
    bool markerFilled = true;
    XYPlotAxisChannel xAxis;
    XYPlotAxisChannel yAxis;
    XYPlotAxisChannel valueAxis;
    std::shared_ptr<const LogMapBuilderOptions> logMapOptions;
    // The active gradient at 256 even steps, index 0 the low end.
    std::array<PackedColour, 256> colourTable{};
    // In the context's time base; empty (start not before end) for the
    // whole log.
    TRange<TimeValue> range;
    LayerAlignment alignment;
    XYPlotPointFilter pointFilter;
    bool solidColour = false;
    PackedColour solidColourValue = packColour(0, 0, 0);
    bool density = true;
    double densityBlur = 0.0;
    bool densityAsPoints = true;
    bool showRegression = false;
    PackedColour regressionColour = packColour(255, 0, 0);
    bool perLayer = false;

    // Resolved by the thread when the request is posted.
    LogChannelPtr xChannel;
    LogChannelPtr yChannel;
    LogChannelPtr valueChannel;
    LogDataSourcePtr dataSource;
    std::vector<XYPlotLayer> layers;
};

// The panel's name of the same record.
using XYPlotRequest = XYPlotSettings;

// The blur radius (cells) and marker size (pixels) a plot takes at most.
constexpr double kXYPlotMaxBlur = 64.0;
constexpr double kXYPlotMaxMarkerSize = 256.0;

} // namespace lumo
