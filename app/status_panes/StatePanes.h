#pragma once
// The state panes of the main window's status bar that show a mode of the
// workbench, in the order the bar places them: extended limits, freeze, hold
// mode, coarse/fine adjustment, key mode, PC logging, automatic storing and
// the EE (non-volatile store) state; the comms pane is CommsStatePane.h.
//
// Each is made on the status bar with no other argument and fixes its size
// at construction (bold font, line height of the default GUI font):
//   ExtendedLimitsPane   the width of "_EXT_"               line height + 4
//   FreezeStatePane      line height + 6                    line height + 4
//   HoldStatePane        the width of "012345678901"        line height + 4
//   CoarseFineStatePane  the width of "012345678"           line height + 4
//   KeyModeStatePane     the width of "012345678901234"     line height + 4
//   PcLoggingStatePane   the width of "012345678901234"     line height + 4
//   AutoStoreStatePane   the width of "012345678901234"     line height + 4
//   EEStatePane          24 x 16 scaled by the screen's DPI, bold 8 points
//
// Until they are attached to their source (attach, which the status bar
// does with the main frame's StatePaneSource) they show their normal state:
// "EXT", the freeze picture on the button face, "Hold OFF", "Fine", "Key
// Mode OFF", "PC Logging OFF", the bare background of a calibration without
// an automatic-storing object and the bare EE pane; a double click then does
// nothing. Attached, each follows the signal of the object whose state it
// shows and repaints when it fires; its double click changes that state:
//
//   ExtendedLimitsPane   the mediator's extended-limits flag: "EXT" white on
//                        red in the even seconds since local midnight while
//                        the flag is on (it holds the shared animation timer
//                        then, and lets go on the first tick after the flag
//                        went off); double click inverts the flag
//   FreezeStatePane      the frame's freeze flag: white picture on red while
//                        frozen; tool tip "Freeze %0." (ON/OFF) and " Toggle
//                        with " the freeze command's shortcut when it has
//                        one; double click toggles
//   HoldStatePane        the hold mode: "Hold Min", "Hold Max" white on red;
//                        double click cycles Off, Min, Max, Off
//   CoarseFineStatePane  the frame's coarse flag: "Coarse" white on red;
//                        double click toggles
//   KeyModeStatePane     the key-mode switch: "Key Mode ON" white on red;
//                        double click toggles
//   PcLoggingStatePane   its state (setState): 0 double click starts PC
//                        logging or offers to set it up, 1 and 2 stop it
//   AutoStoreStatePane   the mediator's automatic-storing object: "Auto Store
//                        ON" white on black, "Auto Store OFF" white on red,
//                        blank without the object; double click toggles it
//                        when there is one
//   EEStatePane          the mediator's EE checksum error: "EE" white on red;
//                        double click commits the calibration to the ECU's
//                        non-volatile memory while the ECU is connected
//
// Main thread only.
#include "app/status_panes/StatePane.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

namespace korr::gui::wx {
class AnimTimer;
}

namespace txcore {

// The extended-limits look for the flag at `secondsSinceMidnight`.
StatePaneLook extendedLimitsLook(bool on, int secondsSinceMidnight);

class ExtendedLimitsPane : public StatePane
{
public:
    explicit ExtendedLimitsPane(wxWindow* parent);
    ~ExtendedLimitsPane() override;
    void attach(StatePaneSource& source) override;
    StatePaneLook look() const override;
    bool holdsAnimTimer() const;
    // The shared animation timer's tick while the pane holds it.
    void onTick();

protected:
    void doubleClickAction() override;

private:
    bool flag() const;
    void onFlagChanged();
    void releaseTimer();

    korr::RefCountedGuardedPtr<korr::gui::wx::AnimTimer> timer_;
    korr::SignalConnectionTemporary tick_;
};

class FreezeStatePane : public StatePane
{
public:
    explicit FreezeStatePane(wxWindow* parent);
    // The freeze picture on the button face; frozen, the picture in white
    // on red.
    StatePaneLook look() const override;
    // The tool tip: "Freeze %0." with "ON" or "OFF", then " Toggle with "
    // and the shortcut when there is one.
    static korr::String toolTipFor(bool frozen, const korr::String& shortcut = {});

    void attach(StatePaneSource& source) override;
    // The freeze flag as its owner reports it: stored, the tool tip follows,
    // the pane repaints at once.
    void setFrozen(bool frozen);
    bool frozen() const { return frozen_; }

protected:
    void paintPane(wxDC& dc) override;
    void doubleClickAction() override;

private:
    void updateToolTip();

    korr::gui::wx::Icon icon_;
    bool frozen_ = false;
};

class HoldStatePane : public StatePane
{
public:
    explicit HoldStatePane(wxWindow* parent);
    void attach(StatePaneSource& source) override;
    StatePaneLook look() const override;

protected:
    void doubleClickAction() override;
};

class CoarseFineStatePane : public StatePane
{
public:
    explicit CoarseFineStatePane(wxWindow* parent);
    void attach(StatePaneSource& source) override;
    StatePaneLook look() const override;

protected:
    void doubleClickAction() override;
};

class KeyModeStatePane : public StatePane
{
public:
    explicit KeyModeStatePane(wxWindow* parent);
    void attach(StatePaneSource& source) override;
    StatePaneLook look() const override;

protected:
    void doubleClickAction() override;
};

class PcLoggingStatePane : public StatePane
{
public:
    explicit PcLoggingStatePane(wxWindow* parent);
    // 0: not logging; 1: "PC Logging OFF" white on orange; 2: "PC Logging
    // ON" white on green, bold. Stores the state and repaints at once.
    void setState(int state);
    int state() const { return state_; }
    StatePaneLook look() const override;

protected:
    void doubleClickAction() override;

private:
    int state_ = 0;
};

class AutoStoreStatePane : public StatePane
{
public:
    explicit AutoStoreStatePane(wxWindow* parent);
    StatePaneLook look() const override;

protected:
    void doubleClickAction() override;
};

class EEStatePane : public StatePane
{
public:
    explicit EEStatePane(wxWindow* parent);
    void attach(StatePaneSource& source) override;
    StatePaneLook look() const override;
    // The tool tip with and without the checksum error.
    static korr::String toolTipFor(bool checksumError);

protected:
    void doubleClickAction() override;

private:
    bool checksumError() const;
};

} // namespace txcore
