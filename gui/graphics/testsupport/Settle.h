#pragma once
// Letting the GUI library and the display catch up with a window test: the
// waits every GUI test shares (the waits without a display, for pending
// events, idle handlers and polled conditions, are in testing/TestSupport.h).
//
// A settle runs rounds of the event loop. Each round first waits until the
// display has handled every request the test made so far (a round trip to
// the X server: the events it sends in answer, input that wxUIActionSimulator
// made included, are then queued), then runs the GUI library's yield (the
// display's events: input, sizes, exposures; then the application's pending
// events) and, as the round asks, the pending events the yield posted and
// the idle handlers. A yield inside a yield does nothing.
// What GTK does on its frame clock (size allocation, painting) may need more
// turns than a round trip: wait for it with settleUntil or settleSteady on
// what the test needs.
//
// Main thread only, with the GUI application object; without GTK loaded the
// round trip is left out.
#include "testing/TestSupport.h"

#include <chrono>
#include <functional>

class wxWindow;

namespace korr::testing {

// What one round runs after the round trip.
enum class Round
{
    // The yield alone.
    Yield,
    // The yield, then the pending events it posted.
    YieldPending,
    // The yield, the pending events, then the idle handlers (deferred
    // layout, windows destroyed meanwhile).
    YieldPendingIdle,
};

// How long a test waits for the display to do what a display may not do
// (give a window the focus, deliver a simulated press) before it takes the
// display for one that does not (and skips what needs it).
inline constexpr std::chrono::milliseconds kDisplayWait = std::chrono::seconds(2);

// Waits until the display has handled every request made so far.
void syncDisplay();

// Runs one round.
void settleRound(Round round = Round::YieldPending);

// Runs `rounds` rounds: after a call that shows, moves or sizes a window,
// or after synthetic input.
void settle(int rounds = 3, Round round = Round::YieldPending);

// Runs rounds until `condition` holds, checking it after each; false when it
// still does not after `bound`.
bool settleUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds bound = kEventWait,
                 Round round = Round::YieldPending);

// Runs rounds until `settled` has held after `steady` rounds in a row (a
// layout GTK finishes over several turns of its frame clock, a scroll
// position that has to stop moving); false when that has not happened after
// `bound`.
bool settleSteady(const std::function<bool()>& settled, int steady = 5,
                  std::chrono::milliseconds bound = kEventWait, Round round = Round::Yield);

// Whether GTK has given the window the height the GUI library laid it out
// with (GTK allocates sizes when its frame clock next runs). True without
// GTK.
bool allocatedAsLaidOut(wxWindow* window);

} // namespace korr::testing
