#pragma once
// txcore::CommsStatePane: the status bar's pane of the connection to the
// ECU. The status bar hands it every comms status word the ECU object
// reports (setCommsStatus); the word selects one of six pane states:
//
//   bit 0 clear              0 "Disconnected"  no fill, the pane's text colour
//   bit 0, bit 4             3 "Offline"       blinks red/white
//   bit 0, bit 3 (no 4)      4 "Errors"        red, white text
//   bit 0, bit 1 (no 3, 4)   2 "Online"        green, white text
//   bit 0 alone              1 "Connecting"    green, white text
//   (before the first word)  5                 green, no label, no icon
//
// The constructor starts in state 5 and applies an empty word, so a new pane
// shows "Disconnected". Each state has its icon at the left edge and its
// tool tip; the fill starts 5 pixels right of the icon, the short label in
// the bold font 6 pixels right of it and 1 pixel from the top.
//
// In state 3 the pane holds the shared animation timer and flips between red
// with white text and white with red text every 500 ms or more. A repeated
// report of state 3 keeps the blink running; leaving state 3 lets go of the
// timer (no ticks are taken while nothing blinks). Main thread only.
#include "app/status_panes/StatePane.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/time/Clocks.h"
#include "gui/graphics/Icon.h"

#include <cstdint>
#include <string>

namespace korr::gui::wx {
class AnimTimer;
}

namespace txcore {

// The pane state of a comms status word (see the table above).
int commsPaneState(std::uint32_t status);

// The fixed parts of a pane state: short label, tool tip (both translated)
// and icon name; for states outside 0 to 5 those of state 5.
struct CommsPaneText
{
    korr::String label;
    korr::String toolTip;
    std::string icon;
};
CommsPaneText commsPaneText(int state);

// The fill (invalid: none) and the text colour of a state; `highlight` is
// the blink phase of state 3. State 0's text takes `paneText`.
struct CommsPaneColours
{
    wxColour fill;
    wxColour text;
};
CommsPaneColours commsPaneColours(int state, bool highlight, const wxColour& paneText);

class CommsStatePane : public StatePane
{
public:
    explicit CommsStatePane(wxWindow* parent);
    ~CommsStatePane() override;

    // The ECU object's comms status word: the pane state, icon and tool tip
    // follow; the pane and its parent repaint.
    void setCommsStatus(std::uint32_t status);

    int paneState() const { return state_; }
    bool highlightPhase() const { return highlight_; }
    bool holdsAnimTimer() const;
    StatePaneLook look() const override;

    // The blink step of a timer tick, given the milliseconds on the pane's
    // stopwatch: in state 3 from 500 ms on the phase flips and the stopwatch
    // starts again.
    void blinkStep(std::uint64_t elapsedMs);

protected:
    void paintPane(wxDC& dc) override;

private:
    void onBlinkTick();
    void releaseTimer();
    void repaintWithParent();

    int state_ = 5;
    korr::gui::wx::Icon icon_;
    korr::String toolTip_;
    korr::StopWatch stopwatch_;
    bool highlight_ = true;
    korr::RefCountedGuardedPtr<korr::gui::wx::AnimTimer> timer_;
    korr::SignalConnectionTemporary tick_;
};

} // namespace txcore
