#pragma once
// txcore::StatusBar: the status bar at the bottom of the main frame. It has
// eleven fields:
//
//   0      the status text (takes the width the others leave), shown by a
//          toolkit label placed 5 % of the DPI scale into the field
//   1      89 pixels: the progress gauge of the running ECU operation
//   2..9   each the width of its state pane minus 2: extended limits,
//          freeze, hold, coarse/fine, key mode, PC logging, auto store, EE
//   10     the width of the comms pane plus 20
//
// The widths are taken once, at construction, from the panes' sizes. The
// status text is set as on any status bar (SetStatusText(text, 0)); the bar
// copies it into its label. The bar installs itself as the frame's status
// bar and paints its own background (in the theme's button face while a
// colour theme is in force).
//
// Progress (setProgress, from the ECU mediator): a fraction in [0, 1) shows
// the gauge at the whole-number part of 100 x fraction; 1 or more, or a
// negative fraction, ends the operation: the gauge stays shown for "ui_fps"
// ticks of the shared animation timer (about a second) and is hidden on the
// tick after them. A new fraction below 1 during that countdown cancels it.
// The gauge is handed values within its range only (a negative end shows an
// empty gauge, more than 1 a full one).
//
// setSession attaches the comms pane to the session ECU's comms status and
// the auto-store pane to its calibration changes and resets; a null session
// or one without an ECU leaves the previous connections in place.
//
// Main thread only: the mediator's handlers and the animation timer's ticks
// arrive there.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <array>
#include <vector>
#include <wx/statusbr.h>

class wxFrame;
class wxGauge;

namespace korr::gui::wx {
class AnimTimer;
class Label;
} // namespace korr::gui::wx

namespace txcore {

class AutoStoreStatePane;
class CoarseFineStatePane;
class CommsStatePane;
class EEStatePane;
class ExtendedLimitsPane;
class FreezeStatePane;
class HoldStatePane;
class KeyModeStatePane;
class PcLoggingStatePane;
class Session;
class StatePane;
class StatePaneSource;

class StatusBar : public wxStatusBar, public korr::GuardedObject
{
public:
    static constexpr int kFieldCount = 11;
    static constexpr int kGaugeField = 1;
    static constexpr int kFirstPaneField = 2;
    static constexpr int kGaugeWidth = 89;
    static constexpr int kGaugeHeight = 15;
    static constexpr int kGaugeRange = 100;

    // The field widths for the nine panes' widths, in field order (the
    // comms pane last).
    static std::array<int, kFieldCount> fieldWidths(const std::array<int, 9>& paneWidths);
    // Where the label starts in a field that starts at `fieldX`, at a DPI
    // scale in percent (100 at 96 dots per inch).
    static int labelX(int fieldX, int dpiScale) { return fieldX + dpiScale * 5 / 100; }

    explicit StatusBar(wxFrame* frame);
    ~StatusBar() override;

    void setSession(Session* session);
    // Attaches every pane to the source of its state (which outlives the
    // bar).
    void attachPanes(StatePaneSource& source);
    void setProgress(double fraction);
    // The shared animation timer's tick while a finished progress counts
    // down.
    void onProgressTick();

    korr::gui::wx::Label* label() const { return label_; }
    wxGauge* gauge() const { return gauge_; }
    // The nine panes in field order (the comms pane last).
    const std::array<StatePane*, 9>& panes() const { return panes_; }
    CommsStatePane* commsPane() const;
    AutoStoreStatePane* autoStorePane() const;
    FreezeStatePane* freezePane() const;
    // Ticks left before a finished progress is hidden; -1 when none runs.
    int hideCountdown() const { return hideCountdown_; }
    bool holdsAnimTimer() const;

protected:
    // The library's handling, then field 0's text into the label.
    void DoUpdateStatusText(int field) override;

private:
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void releaseTimer();

    korr::gui::wx::Label* label_ = nullptr;
    wxGauge* gauge_ = nullptr;
    std::array<StatePane*, 9> panes_{};
    std::vector<korr::SignalConnectionTemporary> commsConnections_;
    std::vector<korr::SignalConnectionTemporary> calibrationConnections_;
    int hideCountdown_ = -1;
    korr::RefCountedGuardedPtr<korr::gui::wx::AnimTimer> timer_;
    korr::SignalConnectionTemporary tick_;
};

} // namespace txcore
