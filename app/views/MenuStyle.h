#pragma once
// Which base items a view's context menu gets: the view's own menu (with the
// "Current Tab" submenu), the full menu without it, or the reduced menu of
// properties and float only.
namespace txcore {

enum class MenuStyle : int
{
    View = 0,
    Full = 1,
    Reduced = 2,
};

} // namespace txcore
