#include "app/grids/GridPanelTypes.h"

#include <algorithm>
#include <cmath>

namespace korr {

void registerEnum(EnumRegistry<FollowMode>& registry)
{
    registry.setDefault(FollowMode::Off);
    registry.add(FollowMode::Off, "Disabled");
    registry.add(FollowMode::Hard, "Hard Selection");
    registry.add(FollowMode::Soft, "Soft Selection");
}

void registerEnum(EnumRegistry<TrailMode>& registry)
{
    registry.setDefault(TrailMode::Default);
    registry.add(TrailMode::Default, "Default");
    registry.add(TrailMode::Enabled, "Yes");
    registry.add(TrailMode::Disabled, "No");
}

void registerEnum(EnumRegistry<PositionBoxMode>& registry)
{
    registry.setDefault(PositionBoxMode::Default);
    registry.add(PositionBoxMode::Default, "Default");
    registry.add(PositionBoxMode::Show, "Show");
    registry.add(PositionBoxMode::Hide, "Hide");
}

void registerEnum(EnumRegistry<TextContrastMode>& registry)
{
    registry.setDefault(TextContrastMode::Default);
    registry.add(TextContrastMode::Default, "Default");
    registry.add(TextContrastMode::Auto, "Auto");
    registry.add(TextContrastMode::Disabled, "Disabled");
}

void registerEnum(EnumRegistry<ScalingMode>& registry)
{
    registry.setDefault(ScalingMode::Normal);
    for (int n = 1; n <= 5; ++n)
        registry.add(ScalingMode(n), String(scalingModeName(ScalingMode(n))));
}

void registerEnum(EnumRegistry<UserTextAlign>& registry)
{
    registry.setDefault(UserTextAlign::Left);
    registry.add(UserTextAlign::Left, "Left");
    registry.add(UserTextAlign::Center, "Center");
    registry.add(UserTextAlign::Right, "Right");
}

void registerEnum(EnumRegistry<DecimalPlaces>& registry)
{
    registry.setDefault(DecimalPlaces::Auto);
    registry.add(DecimalPlaces::Auto, "Auto");
    for (int n = 0; n <= 8; ++n)
        registry.add(DecimalPlaces(n), toString(unsigned(n)));
}

double clampFontSize(double size)
{
    if (!std::isfinite(size))
        return GridPanelLimits::kMinFontSize;
    return std::clamp(size, GridPanelLimits::kMinFontSize, GridPanelLimits::kMaxFontSize);
}

int clampCellSize(int size)
{
    return std::clamp(size, 0, GridPanelLimits::kMaxCellSize);
}

double clampTrailSeconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0.0;
    // 2^64 microseconds are far beyond any session; a year is plenty.
    return std::min(seconds, 365.0 * 24 * 3600);
}

} // namespace korr
