#pragma once
// The enumerations the grid panels show as properties and their text
// tables (names compared without regard to case; an unknown name reads as
// the table's fallback): the follow mode, trail mode, position box, text
// contrast, fuel scaling mode, text alignment and decimal places. The colour
// mode, the range mode and the yes/no/default choice are the settings' own
// (PreferenceTypes.h). Also the rule by which a "Default" yes/no choice
// resolves against a preference, and the limits the panels hold layout
// values to. Tables are made on first use and then only read.
#include "app/calmodel/ScalingMode.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/DefaultedEnumPolicy.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/TrailHandler.h"
#include "app/settings/UserSettings.h"
#include "core/models/properties/ChoicePolicies.h"

namespace korr {

// "Auto" (-1) or 0 to 8 decimals.
enum class DecimalPlaces : int
{
    Auto = -1,
};

void registerEnum(EnumRegistry<FollowMode>& registry);
void registerEnum(EnumRegistry<TrailMode>& registry);
void registerEnum(EnumRegistry<PositionBoxMode>& registry);
void registerEnum(EnumRegistry<TextContrastMode>& registry);
void registerEnum(EnumRegistry<ScalingMode>& registry);
void registerEnum(EnumRegistry<UserTextAlign>& registry);
void registerEnum(EnumRegistry<DecimalPlaces>& registry);

// A "Default" choice takes the preference; a preference of "Default" counts
// as yes.
inline bool resolveYesNoDefault(YesNoDefault value, YesNoDefault preference)
{
    if (value == YesNoDefault::defaultChoice)
        value = preference;
    return value != YesNoDefault::no;
}

// The limits a panel holds its sizes to, whatever a layout file says.
namespace GridPanelLimits {
inline constexpr double kMinFontSize = 7.0;
inline constexpr double kMaxFontSize = 24.0;
inline constexpr int kMaxCellSize = 2000;
inline constexpr double kMaxSoftRange = 16.0;
} // namespace GridPanelLimits

double clampFontSize(double size);
int clampCellSize(int size);
// Seconds to the trail handler's microseconds: negative and NaN give 0, very
// long times are held at what the count can carry.
double clampTrailSeconds(double seconds);

} // namespace korr
