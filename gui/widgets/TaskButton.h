#pragma once
// korr::gui::wx::TaskButton: the large "task" button that start pages,
// wizards and task dialogs offer their choices with (a command link): an
// icon, a title in the heading style and below it a multi-line note and an
// extra text. It is a borderless Button that paints itself through a Canvas
// and reports clicks as Button does (`clicked`, else wxEVT_BUTTON to the
// parent).
//
// Fonts: the title in the heading font at 12 points (HeadingStyle: GTK has
// no text style theme), the note and the extra text in the same face at 9
// points. Colours: the title in the heading colour of the face it is drawn
// on (taskButtonFace; HeadingStyle.h), the note RGB 0, 51, 153, the extra
// text black; in the dark theme note and extra in the window text (entry 8).
//
// Size (fixed at construction, the minimum size too): 10 × 10, plus the
// icon's width + 5 beside it; the title's height, and a column as wide as
// the title + 42; with a note 5 + its height, the column at least the
// note's width + 24; with an extra text likewise 5 + its height and its
// width + 24; then half a character height of the last font measured (the
// extra text's, else the note's, else the title's).
//
// Painting: white (dark theme: entry 12) with a frame only while hovered or
// focused: in the light theme an anti-aliased frame of three shapes (a
// gradient fill inset 2, an inner gradient outline inset 1.5 with radius 1
// and a one-pixel border inset 0.5 with radius 2) in the colours of
// taskButtonColourSet; in the dark theme a rectangle over the whole button
// (entry 16 when hovered, else 15) outlined in entry 13 when focused, else
// 16. Entering, leaving, gaining and losing the focus repaint it (every
// mouse event passes one handler and goes on to the button); the background
// is never erased: the erase event ends at the button, whatever the canvas
// is set to.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonPainter.h"
#include "gui/widgets/Canvas.h"

#include <optional>
#include <vector>
#include <wx/colour.h>
#include <wx/font.h>

class wxEraseEvent;
class wxFocusEvent;
class wxImage;
class wxMouseEvent;

namespace korr::gui::wx {

// What a task button shows.
struct TaskDescription
{
    Icon icon;
    String title;
    // Split into lines at line feeds; empty lines are kept.
    String note;
    String extra;
};

// The colours of the light frame, each as RGB: the outer border, the fill
// from top to bottom and the inner outline from top to bottom.
struct TaskButtonColourSet
{
    wxColour border;
    wxColour fillTop;
    wxColour fillBottom;
    wxColour innerTop;
    wxColour innerBottom;
};

// The light frame's colours of a state; none when neither hovered nor
// focused (no frame).
std::optional<TaskButtonColourSet> taskButtonColourSet(bool hovered, bool focused);

// The face the texts of a task button stand on: white, in the light theme
// while hovered or focused the frame's fill halfway down; in the dark theme
// entry 12, while hovered entry 16, while focused entry 15.
wxColour taskButtonFace(bool hovered, bool focused, bool dark, const SystemColourLookup& system);

// Paints the background and the frame of a task button over the whole
// image (RGB, no alpha); `system` answers the system colours of the dark
// theme. An image of no pixels stays as it is.
void paintTaskButtonFrame(wxImage& image, bool hovered, bool focused, bool dark,
                          const SystemColourLookup& system);

class TaskButton : public Button
{
public:
    TaskButton(wxWindow* parent, wxWindowID id, const TaskDescription& task);
    ~TaskButton() override;

    const TaskDescription& task() const { return task_; }
    const std::vector<String>& noteLines() const { return noteLines_; }
    int noteLineHeight() const { return noteLineHeight_; }
    bool isHovered() const { return hovered_; }
    const wxFont& titleFont() const { return titleFont_; }
    const wxFont& noteFont() const { return noteFont_; }
    const wxFont& extraFont() const { return extraFont_; }
    // The title's colour on the face at rest (neither hovered nor focused).
    const wxColour& titleColour() const { return titleColour_; }
    const wxColour& noteColour() const { return noteColour_; }
    const wxColour& extraColour() const { return extraColour_; }
    const Canvas& canvas() const { return canvas_; }

    // Draws the button into the bitmap (the canvas's background layer).
    void draw(wxBitmap& bitmap);

private:
    void setFontsAndColours();
    void computeSize();
    void repaint();
    void onEraseBackground(wxEraseEvent& event);
    void onFocus(wxFocusEvent& event);
    void onMouse(wxMouseEvent& event);

    TaskDescription task_;
    wxFont titleFont_;
    wxFont noteFont_;
    wxFont extraFont_;
    wxColour titleColour_;
    wxColour noteColour_;
    wxColour extraColour_;
    std::vector<String> noteLines_;
    int noteLineHeight_ = 0;
    bool hovered_ = false;
    Canvas canvas_;
};

} // namespace korr::gui::wx
