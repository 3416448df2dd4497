#pragma once
// txcore::UiObserver: for a test that drives the running program from
// another process with real input events alone, a read-only account of what
// the program shows and what its simulated ECU holds; that process has no
// other way to see the program's check boxes, grid cells, status panes or
// the simulator's memory.
//
// Off unless the environment variable "KORR_UI_OBSERVER" names a folder:
// start-up makes no observer without it. With it, whenever a file "ask"
// appears in that folder (looked for every 50 ms by a timer, which also runs
// in modal loops and while a menu is open), the observer writes the account
// to "ui.json" there (under a temporary name, renamed into place), then
// removes "ask": a client makes "ask", waits until it is gone and reads
// "ui.json". The observer reads nothing the client writes ("ask"'s contents
// are ignored) and changes nothing in the program.
//
// The account (describeUi) is one JSON object; rectangles are [x, y, width,
// height] in screen pixels, flags are 0 or 1:
//   "windows"  the GUI library's shown top-level windows, each a window
//              object: "type" (the most derived class), "title" (top-level
//              windows), "label" (a task button's title, with "note"),
//              "name", "enabled", "focus", "screen" and
//              its shown child windows in "children"; besides, by kind:
//              "checked" (check boxes), "value" (text fields, code editors,
//              choices, the toolkit's combo boxes), "items" (choices and
//              combo boxes; a list's items: "text",
//              "selected", "screen"), "cells" (grids: each visible cell's
//              "row", "column", "text", "screen", and "selected"; a
//              calibration grid adds its "colourMode" and "paints", how
//              often it painted),
//              "pane" (a status bar's state pane: the text it shows),
//              "fields" (a status bar's texts), "buttons" (a dock caption's
//              buttons: "tip", "screen"), "tools" (a tool bar's: "label",
//              "tip", "enabled", "screen"), "lanes" (a log view's lanes:
//              "screen", "plot" and "traces": "channel", "colour" as
//              "#rrggbb", "samples" and, once drawn, "plotted" [low, high];
//              "markers": the screen columns of the marker lines drawn), with
//              "rulerMarkers" (the ruler's markers drawn: "x", "colour"),
//              "rows" (a list control's rows in sight: "text" of the
//              first column, "selected", "screen"),
//              "gaugeLabel", "gaugeValue", "gaugeAlarm" and "gaugeDraws" (a
//              number gauge's last drawing: its texts, its alarm state 0, 1
//              below or 2 above, and how often it was drawn),
//              "picture" and "file" (an image view: whether it holds a
//              picture, the file name it records), "source" and "playback"
//              (a media view: its file, "playing", "paused", "stopped" or
//              "none" without a player)
//   "native"   the toolkit's own shown windows (message boxes, file
//              choosers): "title", "screen", "widgets" (each "kind",
//              "text", "enabled", "checked", "screen")
//   "menuBar"  the main window's menu titles: "label", "enabled", "screen"
//   "menus"    the open menus: "screen", "items" (each "kind", "text",
//              "enabled", "checked", "submenu", "screen")
//   "ecu"      while the serial simulator runs: its memory "regions", each
//              "start", "size" and "bytes" (hexadecimal, two digits a byte)
//   "image"    the calibration the main window's ECU holds (also off line):
//              its definition's "regions" in the same form, and
//              "serialTelemetry", whether that definition declares a valid
//              serial telemetry channel
//
// Main thread only.
#include <memory>
#include <string>
#include <wx/event.h>
#include <wx/timer.h>

namespace txcore {

class UiObserver : public wxEvtHandler
{
public:
    static constexpr const char* kVariable = "KORR_UI_OBSERVER";
    static constexpr int kIntervalMs = 50;

    // Null unless the variable names a folder.
    static std::unique_ptr<UiObserver> fromEnvironment();

    explicit UiObserver(std::string folder);
    ~UiObserver() override;
    UiObserver(const UiObserver&) = delete;
    UiObserver& operator=(const UiObserver&) = delete;

    // Writes the answer when asked; the timer's tick.
    void answerIfAsked();

    const std::string& folder() const { return folder_; }

private:
    void onTimer(wxTimerEvent& event);

    std::string folder_;
    wxTimer timer_;
};

// The account, as compact JSON.
std::string describeUi();

} // namespace txcore
