#pragma once
// IMediatorFrameHost: what the ECU mediator asks of the main frame: its
// refreshes and its redraw lock, the views it tells about the ECU's
// definition and calibration, the start page and the status bar, the Auto
// Store command, the firmware upgrade, and the main thread's queue of calls.
// The main frame implements it; tests use a fake. Every operation but
// postToMainThread has a plain default (nothing), so that a host implements
// only what it shows. Main thread only.
#include <functional>

class IMediatorFrameHost
{
public:
    virtual ~IMediatorFrameHost() = default;

    // ---- Refreshes and the redraw lock ----
    virtual void refreshCommands() {}
    virtual void refreshTitle() {}
    // Redraws the whole frame (after a new definition).
    virtual void refreshFrame() {}
    // Locks and unlocks the top-level window's redraw.
    virtual void lockRedraw() {}
    virtual void unlockRedraw() {}

    // ---- The ECU's definition and calibration ----
    // The ECU's definition is about to change; the definition and the
    // calibration changed; the calibration alone was reset.
    virtual void definitionAboutToReset() {}
    virtual void definitionAndCalibrationChanged() {}
    virtual void calibrationReset() {}
    // Before a calibration is saved: an open notes editor of the
    // calibration stores its text into it.
    virtual void saveNotesIfOpen() {}
    // Closes the calibration's views; `offerSave` asks about unsaved
    // changes first. False when the user cancelled.
    virtual bool closeCalibrationViews(bool offerSave) { return true; }

    // ---- The connection ----
    // Closes the start page frame when it is open.
    virtual void closeStartPage() {}
    // The status bar's progress: a fraction, or -1.0 to hide it.
    virtual void setStatusProgress(double fraction) {}
    // A new connection: the connection views and the status bar start over.
    virtual void resetConnectionViews() {}
    // The comms monitor, when one is open, takes the frame's session.
    virtual void handSessionToCommsMonitor() {}
    virtual void resetStatusBar() {}
    // The explanation shown when an Ethernet ECU does not reply.
    virtual void showNoEthernetRepliesHint() {}

    // ---- Commands ----
    // The main frame's Auto Store command shows the state.
    virtual void autoStoreStateChanged(bool on) {}
    // A transaction ended because the unit is restricted to in-system
    // programming (error 24): the firmware upgrade it needs.
    virtual void autoFirmwareUpgrade() {}

    // ---- The main thread ----
    // Runs `call` on the main thread after the current event. No default: the
    // mediator posts from inside change notifications that the call must not
    // re-enter, so a host posts through its toolkit's queue, never inline.
    virtual void postToMainThread(std::function<void()> call) = 0;
};
