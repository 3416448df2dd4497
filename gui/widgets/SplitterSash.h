#pragma once
// korr::gui::wx::SplitterSash: the bar between a splitter's two panes. A
// press captures the mouse and shows a SplitterHint; each move emits
// `dragged` with the new first-pane length (receivers clamp it in place);
// the release, or the loss of the capture, destroys the hint and emits
// `released` exactly once per drag. The sash never takes the focus and
// paints only its background. Its splitter owns it as a child window and
// places it; it starts hidden. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxPaintEvent;

namespace korr::gui::wx {

class SplitterHint;

class SplitterSash : public Panel
{
public:
    // `parent` is the window the panes lie in.
    explicit SplitterSash(wxWindow* parent);
    ~SplitterSash() override;

    bool sideBySide() const { return sideBySide_ != 0; }
    // The size-west-east cursor and a minimum width of the default border
    // when side by side; else size-north-south and a minimum height.
    void setSideBySide(bool sideBySide);

    // The first pane's length; the splitter's layout and the drag write it.
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }

    bool dragging() const;
    // The hint of the drag in progress, else null.
    SplitterHint* hint() const { return hint_; }

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    Signal<int&> dragged;
    Signal<> released;

private:
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onSashPaint(wxPaintEvent& event);
    void showHint();
    void destroyHint();

    int sideBySide_ = 0;
    int position_ = 0;
    int dragStartPosition_ = 0;
    int pressX_ = 0;
    int pressY_ = 0;
    SplitterHint* hint_ = nullptr;
};

} // namespace korr::gui::wx
