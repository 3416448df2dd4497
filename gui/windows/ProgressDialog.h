#pragma once
// korr::gui::wx::ProgressDialog: the dialog of a long operation. An optional
// "Progress" heading, a one-line message or (ShowLog) a scrolling coloured
// log, a status line, a gauge and one button: "&Abort" while the work runs,
// "&OK" once finish() was called. The work runs elsewhere; its owner feeds
// the dialog through the setters (or connects its signals to them) and stops
// on `aborted`.
//
// abort() emits `aborted` and then rejects the dialog, so that its slots run
// while the dialog still exists. The close box and Escape go through the
// Dialog's own handling and never emit `aborted`; neither does anything once
// the dialog has finished. After finish the button closes the dialog:
// accept() when it is modal, Destroy() when it is not.
//
// The log keeps following new lines only while its end is visible, so a user
// who scrolled up keeps the view. Each line ends in exactly one line break
// ("\n": GTK's text buffer would keep "\r\n" as two characters). It shows
// at least kProgressLogLines whole lines and is always as high as its frame
// and a whole number of lines, so that no line shows cut in half (the
// pixels left over go to the gap below it). Errors are RGB(170, 0, 0) and
// warnings RGB(170, 170, 0), chosen against the colour the log is really
// drawn on (progressLogColour): on a dark log the lightness is inverted,
// giving (255, 85, 85) and (255, 255, 85), and a colour that would read
// poorly on the log is moved in lightness until it reads.
//
// The minimum size is 400 x 180 scaled to the display, or the best size when
// larger. Main thread only; workers reach it through signals delivered on
// the main thread.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"

#include <wx/textctrl.h>

class wxBoxSizer;

namespace korr::gui::wx {

// The least number of whole lines the log shows.
inline constexpr int kProgressLogLines = 8;
// The least contrast of a log line's text against what it is drawn on.
inline constexpr double kProgressLogContrast = 4.5;

// The height a log of `available` pixels takes: its frame and as many whole
// lines as fit, so that none shows cut; all of `available` when not even
// one line fits or the line height is not positive.
int progressLogHeight(int available, int lineHeight, int frameHeight);

// True when text on `surface` should be dark: the surface's luminance
// 0.587 G + 0.299 R + 0.114 B, summed in that order in double precision and
// truncated, is above 127.
bool isLightSurface(const wxColour& surface);

// The colour of a log level's text (`colour` is its form on a light log) on
// a log drawn in `surface`: `colour` itself on a light surface; on a dark one
// the colour of the same hue and saturation with the lightness L replaced by
// 1 - L. Where that form stands out from the surface by less than
// kProgressLogContrast, its lightness goes on away from the surface's in
// steps of 1 % (darker on a light surface, lighter on a dark one) until it
// does: a dark yellow on white, for instance, becomes an olive. On a
// surface near the middle that the luminance sum misjudges, where even
// white or black on that side does not read, the other form goes the other
// way instead (grey 128 counts as dark, yet takes a dark red).
wxColour progressLogColour(const wxColour& colour, const wxColour& surface);

class Button;
class Label;
class ProgressBar;
class RichTextEdit;

class ProgressDialog : public Dialog
{
public:
    // Bits of the options argument.
    enum Options : int
    {
        ShowLog = 1,   // a multi-line log instead of the one-line message
        ExtraArea = 2, // an area above the main column for the owner (extraSizer)
        NoHeading = 4, // no "Progress" heading
    };
    // Message levels of addMessage; any other level is plain text.
    enum Level : int
    {
        ErrorLevel = 1,
        WarningLevel = 2,
        PlainLevel = 3,
    };

    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    ProgressDialog(wxWindow* parent, const String& title, int options = 0,
                   wxWindowID id = wxID_ANY, long style = kStyle, const Icon& abortIcon = Icon());

    // Shows the dialog and paints it at once, so that it appears even while
    // the caller keeps the main thread busy.
    bool Show(bool show = true) override;

    // One-line message: its text (the level ignored). Log: level 1 and 2 in
    // the error and warning styles, anything else plain. `update` repaints
    // the changed control at once.
    void addMessage(const String& text, int level = PlainLevel, bool update = false);
    // Appends a line in `attr` (without a log: addMessage(text, 3, true)).
    void appendStyledLine(const String& text, const wxTextAttr& attr);
    // The log's default style, or a default style without a log.
    wxTextAttr defaultTextAttr() const;
    // The colour the log is drawn on (its background as the toolkit draws
    // it: the theme's window colour in a custom theme, GTK's otherwise);
    // the window colour without a log.
    wxColour logBackground() const;

    void setStatus(const String& text);
    void setRange(int range);
    // Passes the value to the gauge unless it is the one passed last.
    void setValue(int value);
    // Negative or NaN: the gauge pulses. Otherwise range x fraction (above 1
    // counts as 1), truncated, through setValue.
    void setProgress(double fraction);
    // The gauge's error state.
    void setErrorState();

    // Marks the work done: the button reads "&OK" and the gauge is full.
    virtual void finish();
    // Emits `aborted`, then rejects the dialog.
    virtual void abort();
    // abort() unless finished.
    void abortIfRunning();
    // The button: abort while running; once finished, accept (modal) or
    // destroy (modeless).
    void onAbortClicked();

    bool isFinished() const { return finished_; }
    // The value last given to the gauge; -1 after a pulse.
    int lastValue() const { return lastValue_; }

    wxBoxSizer* extraSizer() const { return extraSizer_; }
    RichTextEdit* log() const { return log_; }
    Label* messageLabel() const { return messageLabel_; }
    Label* statusLabel() const { return statusLabel_; }
    ProgressBar* gauge() const { return gauge_; }
    wxBoxSizer* contentSizer() const { return contentSizer_; }
    Button* abortButton() const { return abortButton_; }
    wxBoxSizer* buttonSizer() const { return buttonSizer_; }
    const wxTextAttr& errorAttr() const { return errorAttr_; }
    const wxTextAttr& warningAttr() const { return warningAttr_; }

    // Emitted when the running operation is aborted.
    Signal<> aborted;

protected:
    // Whether the log's last position is in view.
    virtual bool logEndVisible() const;
    // Scrolls the log to its last position.
    virtual void showLogEnd();

private:
    // Appends text plus one line break to the log, following it when its
    // end was in view; answers the position the text starts at.
    long appendLogLine(const String& text);
    // The error and warning styles for the log's background, made again
    // when the background changed since they were made.
    void updateLevelStyles();

    wxBoxSizer* extraSizer_ = nullptr;
    RichTextEdit* log_ = nullptr;
    Label* messageLabel_ = nullptr;
    Label* statusLabel_ = nullptr;
    ProgressBar* gauge_ = nullptr;
    wxBoxSizer* contentSizer_ = nullptr;
    Button* abortButton_ = nullptr;
    wxBoxSizer* buttonSizer_ = nullptr;
    bool finished_ = false;
    int lastValue_ = 0;
    wxTextAttr defaultAttr_;
    wxTextAttr errorAttr_;
    wxTextAttr warningAttr_;
    wxColour levelSurface_;
};

} // namespace korr::gui::wx
