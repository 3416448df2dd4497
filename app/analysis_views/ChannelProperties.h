#pragma once
// What the channel properties dialog shows and writes, apart from its
// window: the information texts of a selection of channels
// (lumo::channelInfo) and the writing of the dialog's edits into the channels
// model for one or several channels (lumo::applyChannelEdits), with the view
// range fixes of its edits and of its "..." menu.
//
// A selection of several channels shows "[Multiple Selection]", a rate,
// sample count or format shared by all as "%0 [on all]" and differing ones as
// "Mixed". Edits of several channels write only the bounds whose boxes are
// determined, and never colour or units.
//
// Main thread only.
#include "analysis/logdata/LogChannel.h"
#include "app/analysis_views/ChannelsModel.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/units/UnitRef.h"

#include <vector>

namespace lumo {

struct ChannelInfoTexts
{
    korr::String title;
    korr::String type;
    korr::String rate;
    korr::String samples;
    korr::String format;
    // A single math channel: its maths state and formula.
    bool showMaths = false;
    bool mathsOk = false;
    korr::String mathsText;
    korr::String mathsIcon;
    korr::String formula;
    // -2 default, 0 to 3 a mode, -3 the names differ, -1 no channel.
    int interpolation = -1;
    int defaultInterpolation = -1;
    bool showZeroOffset = false;
    // 0 or 1, 2 when the names differ.
    int zeroOffset = 0;
};

// The channel's stored format: its raw width in bits and the raw type's
// description ("16-bit unsigned").
korr::String channelFormatText(const LogChannel& channel);
// Whether the dialog offers the zero offset for the channel: a logged channel
// (neither math, adjustment nor internal).
bool offersZeroOffset(const LogChannel& channel);
ChannelInfoTexts channelInfo(const std::vector<LogChannelPtr>& channels, ChannelsModel& model);

// The state of a three-state box: off, on, undetermined.
enum class BoxState
{
    Off = 0,
    On = 1,
    Mixed = 2,
};

// A bound's box (view range: "Auto", alarm limits: "Enabled") and its edit.
struct BoundEdit
{
    BoxState box = BoxState::Off;
    double value = 0.0;
};

struct ChannelPropertyEdits
{
    korr::gui::wx::SmartColour colour;
    bool globalColour = false;
    BoundEdit viewMinimum;
    BoundEdit viewMaximum;
    BoundEdit alarmMinimum;
    BoundEdit alarmMaximum;
    BoxState decimalsAuto = BoxState::On;
    int decimals = 0;
    bool baseUnitsEnabled = false;
    korr::units::UnitRef baseUnits;
    bool displayUnitsEnabled = false;
    korr::units::UnitRef displayUnits;
};

// An edit's text as a number the way the C library reads one (a text that
// is no number gives 0).
double readEditNumber(const korr::String& text);

// Writes the edits into the model: see the head comment.
void applyChannelEdits(ChannelsModel& model, const std::vector<LogChannelPtr>& channels,
                       const ChannelPropertyEdits& edits);
// Committing a view bound's edit: for every channel's name the stored bound
// takes the value with mode Fixed (its set flag and the other bound kept).
void fixViewBound(ChannelsModel& model, const std::vector<LogChannelPtr>& channels, bool maximum,
                  double value);
// The "..." menu's full scale (the channels' lower and upper limits) and
// calculated (their statistics) ranges: the smallest minimum and the largest
// maximum, stored with both modes FullScale or Calculated for every name
// (values as before); returns the pair for the edits.
std::pair<double, double> setFullScaleViewRange(ChannelsModel& model,
                                                const std::vector<LogChannelPtr>& channels);
std::pair<double, double> setCalculatedViewRange(ChannelsModel& model,
                                                 const std::vector<LogChannelPtr>& channels);

} // namespace lumo
