#pragma once
// korr::gui::wx::GradientEditor: a gradient shown as a strip with a marker
// per stop below it and, for the selected stop, a diamond at its mid point.
// Dragging a stop marker moves the stop (the first and the last stop stay
// where they are); dragging the diamond moves the mid point (the bias of the
// stop's node, t = 1 - m). Markers are found through a pick map of the
// marker band (GradientEditorGeometry.h), redrawn whenever the picture is.
//
// Every change of the selection or of the gradient made here is reported
// to the editor's panel (updateControls), when it has one. Main thread only.
#include "gui/controls/GradientEditorGeometry.h"
#include "gui/graphics/Gradient.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

class wxBitmap;
class wxMouseEvent;
class wxMouseCaptureLostEvent;

namespace korr::gui::wx {

class GradientEditorPanel;

class GradientEditor : public Panel
{
public:
    // The drag target: none, a stop index, or the mid-point marker.
    static constexpr int kDragNone = -1;
    static constexpr int kDragMidPoint = -2;

    explicit GradientEditor(wxWindow* parent, GradientEditorPanel* panel = nullptr);
    ~GradientEditor() override;

    const Gradient& gradient() const { return gradient_; }
    // Editing access; call invalidate() after a change.
    Gradient& editedGradient() { return gradient_; }
    // Takes the value; the selection is kept within the stops.
    void setGradient(const Gradient& gradient);

    int selected() const { return selected_; }
    // Clamped to the stops; repaints.
    void select(int index);
    // True for the inner stops (0 < index < stop count - 1).
    bool canMove(int index) const;
    // The picture and the pick map are drawn again; repaints.
    void invalidate();

    int dragTarget() const { return dragTarget_; }
    GradientEditorGeometry geometry() const;
    // What the client point hits (the pick map brought up to date first).
    GradientEditorHit hitTest(const wxPoint& client);
    const GradientPickMap& pickMap();

    // Mouse handling; public so that tests can feed it events.
    void onMouse(wxMouseEvent& event);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void paint(wxBitmap& bitmap);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void dragTo(int x);
    void changed();

    GradientEditorPanel* panel_;
    Gradient gradient_;
    int selected_ = 0;
    int dragTarget_ = kDragNone;
    wxPoint pressPoint_;
    Canvas canvas_;
    GradientPickMap pick_;
    bool pickDirty_ = true;
};

} // namespace korr::gui::wx
