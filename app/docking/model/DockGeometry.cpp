#include "app/docking/model/DockGeometry.h"

#include <array>

namespace txcore {

namespace {

const std::array<const wchar_t*, 5> kStateNames = {L"Docked", L"Dragging", L"Floating", L"Hidden",
                                                   L"AutoHide"};

} // namespace

korr::String dockStateName(DockState state)
{
    const auto index = static_cast<std::int32_t>(state);
    if (index < 0 || index >= static_cast<std::int32_t>(kStateNames.size()))
        return korr::String(kStateNames[0]);
    return korr::String(kStateNames[std::size_t(index)]);
}

DockState dockStateFromName(const korr::String& name)
{
    for (std::size_t i = 0; i < kStateNames.size(); ++i)
        if (name.CmpNoCase(kStateNames[i]) == 0)
            return static_cast<DockState>(i);
    return DockState::Docked;
}

DockState dockStateFromInt(std::int64_t value)
{
    if (value < 0 || value >= static_cast<std::int64_t>(kStateNames.size()))
        return DockState::Docked;
    return static_cast<DockState>(value);
}

double axisFraction(double coordinate, std::int32_t extent, double previous)
{
    if (extent < 2)
        return previous;
    return coordinate / (static_cast<double>(extent) - 1.0);
}

} // namespace txcore
