#pragma once
// The text form of copied windows: an XML archive with one element
// "components" holding one "component" element per window (its kind in
// "class" and its own archive form, views included).
//
// The text comes from the clipboard, that is from any program, so reading
// is bounded: at most kMaxPasteTextChars characters, at most
// kMaxPastedWindows windows (the rest are left out), and components nested
// no deeper than the layouts' nesting limit (LayoutNestingScope). Text that
// is no such archive raises the archive's korr::Exception; a component that
// cannot be read is reported through the archive and left out. Main thread
// only.
#include "app/docking/model/DockComponent.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <functional>

namespace korr {
class Archive;
}

namespace txcore {

class DockArea;
class IViewSession;

inline constexpr std::size_t kMaxPasteTextChars = 16u * 1024u * 1024u;
inline constexpr std::size_t kMaxPastedWindows = 1000;

// The components as the text, with the area as their owner.
korr::String writeWindowsText(const DockComponentRefs& components, DockArea* area,
                              IViewSession* session, wxWindow* parent);

// The windows of the text, made for the area (not inserted); `report`
// receives the archive's reports. Throws korr::Exception for text that is
// no archive of windows or is too long.
DockComponentRefs readWindowsText(const korr::String& text, DockArea* area, IViewSession* session,
                                  wxWindow* parent,
                                  const std::function<void(const korr::String&)>& report = {});

} // namespace txcore
