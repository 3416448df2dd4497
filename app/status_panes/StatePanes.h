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
// They show their normal state: "EXT", the freeze picture on the button
// face, "Hold OFF", "Fine", "Key Mode OFF", "PC Logging OFF", the bare
// background of a calibration without an automatic-storing object, and the
// bare EE pane. The sources of the other states (the mediator's flags, the
// hold-mode handler, the key-mode setting) are attached by the subsystems
// that own them; until then a double click does nothing. The PC-logging pane
// takes its state from whoever drives logging (setState), the freeze pane
// from the owner of the freeze flag (setFrozen, toggle). A plain
// refresh of the auto-store pane repaints its state. Main thread only.
#include "app/status_panes/StatePane.h"
#include "gui/graphics/Icon.h"

#include <functional>

namespace txcore {

class ExtendedLimitsPane : public StatePane
{
public:
    explicit ExtendedLimitsPane(wxWindow* parent);
    StatePaneLook look() const override;
};

class FreezeStatePane : public StatePane
{
public:
    explicit FreezeStatePane(wxWindow* parent);
    // The freeze picture on the button face; frozen, the picture in white
    // on red.
    StatePaneLook look() const override;
    // The tool tip: "Freeze %0." with "ON" or "OFF".
    static korr::String toolTipFor(bool frozen);

    // The freeze flag of the ECU object, as its owner reports it: stored,
    // the tool tip follows, the pane repaints at once.
    void setFrozen(bool frozen);
    bool frozen() const { return frozen_; }
    // A double click asks the owner to toggle the flag.
    std::function<void()> toggle;

protected:
    void paintPane(wxDC& dc) override;
    void doubleClickAction() override;

private:
    korr::gui::wx::Icon icon_;
    bool frozen_ = false;
};

class HoldStatePane : public StatePane
{
public:
    explicit HoldStatePane(wxWindow* parent);
    StatePaneLook look() const override;
};

class CoarseFineStatePane : public StatePane
{
public:
    explicit CoarseFineStatePane(wxWindow* parent);
    StatePaneLook look() const override;
};

class KeyModeStatePane : public StatePane
{
public:
    explicit KeyModeStatePane(wxWindow* parent);
    StatePaneLook look() const override;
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

private:
    int state_ = 0;
};

class AutoStoreStatePane : public StatePane
{
public:
    explicit AutoStoreStatePane(wxWindow* parent);
    StatePaneLook look() const override;
};

class EEStatePane : public StatePane
{
public:
    explicit EEStatePane(wxWindow* parent);
    StatePaneLook look() const override;
};

} // namespace txcore
