#pragma once
// korr::gui::wx::GradientEditorPanel: the gradient editor with the fields of
// its selected stop: the stop's index (a spin box), its colour, its position
// and its mid point (knob edits over 0..1), and "&Add Node" and
// "&Delete Node". The first and the last stop can be selected and
// recoloured but neither moved nor deleted: their position field and
// "&Delete Node" are disabled.
//
// Adding a node puts it half way between the selected stop and the one
// before it (between stops 0 and 1 when stop 0 is selected), in the colour
// the gradient already has there, with bias 0.5: the look does not change.
//
// Main thread only.
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Gradient.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {

class Button;
class ColourPicker;
class GradientEditor;
class SpinBox;
class SpinKnobEdit;

class GradientEditorPanel : public Panel
{
public:
    explicit GradientEditorPanel(wxWindow* parent);
    ~GradientEditorPanel() override;

    // Loads the gradient into the editor and brings the fields up to date.
    void setGradient(const Gradient& gradient);
    const Gradient& gradient() const;
    // The fields show the selected stop; run after every change.
    void updateControls();

    // The reactions to the fields and buttons.
    void selectNode(int index);
    void setNodeColour(const SmartColour& colour);
    void setNodePosition(double position);
    void setNodeMidPoint(double midPoint);
    void addNode();
    void deleteNode();

    GradientEditor* editor() const { return editor_; }
    SpinBox* indexField() const { return index_; }
    ColourPicker* colourField() const { return colour_; }
    SpinKnobEdit* positionField() const { return position_; }
    SpinKnobEdit* midPointField() const { return midPoint_; }
    Button* addButton() const { return add_; }
    Button* deleteButton() const { return delete_; }

private:
    GradientEditor* editor_ = nullptr;
    SpinBox* index_ = nullptr;
    ColourPicker* colour_ = nullptr;
    SpinKnobEdit* position_ = nullptr;
    SpinKnobEdit* midPoint_ = nullptr;
    Button* add_ = nullptr;
    Button* delete_ = nullptr;
    // Set while the fields are being filled: their change reports are not
    // the user's.
    bool updating_ = false;
};

} // namespace korr::gui::wx
