#pragma once
// korr::gui::wx::PaneSizing: how a splitter divides its length between two
// panes, and the text it keeps that division under in the settings. Both
// splitters (SplitterLayout, a sizer, and Splitter, a panel) hold one; it
// knows no windows, so the rules are tested over plain numbers.
//
// The first and second size select the mode (a negative size is "not
// fixed"): neither fixed shares the length equally, one fixed keeps that
// pane's size and gives the other the rest, both fixed keep their ratio.
// The state text is "first,second" in decimal; reading it never fails: a
// missing part stays -1 and a part that is not a number reads as 0.
// Arithmetic is done on wide whole numbers, so any stored pair (also extreme
// ones from an edited settings file) gives lengths within the available
// length.
#include "core/foundation/base/String.h"

#include <optional>
#include <utility>

namespace korr::gui::wx {

// A pane's own minimum along the split; the clamp uses it only when both
// panes exist.
struct PaneMinimums
{
    int first = -1;
    int second = -1;
};

struct PaneLengths
{
    int first = 0;
    int second = 0;
    bool operator==(const PaneLengths&) const = default;
};

struct PaneSizing
{
    bool sideBySide = false;
    int minimumPaneSize = 24;
    int firstSize = -1;
    int secondSize = -1;
    int sashThickness = 5;
    // The length along the split less the sash, as of the last layout.
    int available = 0;

    bool firstFixed() const { return firstSize >= 0; }
    bool secondFixed() const { return secondSize >= 0; }

    // The lengths for a splitter `total` pixels long along the split; sets
    // `available`. `panes` is null unless both panes exist.
    PaneLengths layoutLengths(int total, const PaneMinimums* panes);
    // Raises the first pane to its minimum and keeps the second's room; when
    // both minimums do not fit, each pane gets its minimum.
    void clampLengths(int& first, int& second, const PaneMinimums& panes) const;
    // The sash was dragged to `position` (the first pane's length): clamps it
    // and records the new sizes in the current mode.
    void sashMoved(int& position, const PaneMinimums* panes);

    String stateText() const;
};

// The sizes a state text asks for; none for an empty text and for "-1,-1"
// (the text of a splitter never moved), which change nothing.
std::optional<std::pair<int, int>> parseSplitterState(const String& text);

} // namespace korr::gui::wx
