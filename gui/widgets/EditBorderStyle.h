#pragma once
// The border that edit-like panels take from the theme. Pure function.
namespace korr::gui::wx {

// The window style with an explicitly requested border (simple, sunken,
// raised, static or theme) replaced by the theme's border; a style that asks
// for no border or leaves the border to the window's default is returned
// unchanged.
long editBorderStyle(long style);

} // namespace korr::gui::wx
