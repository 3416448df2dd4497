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
// The colour field is the colour picker, which the picker installs through
// colourFieldFactory(); without a factory the row holds an empty panel.
// Main thread only.
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Gradient.h"
#include "gui/widgets/Panel.h"

#include <functional>

namespace korr::gui::wx {

class Button;
class GradientEditor;
class SpinBox;
class SpinKnobEdit;

class GradientEditorPanel : public Panel
{
public:
    // The node colour field: its window and how it is shown a colour.
    struct ColourField
    {
        wxWindow* window = nullptr;
        std::function<void(const SmartColour&)> show;
    };
    // Makes the field on `parent` (style wxBORDER_THEME); the field calls
    // `picked` with each colour the user chooses.
    using ColourFieldFactory = std::function<ColourField(
        wxWindow* parent, std::function<void(const SmartColour&)> picked)>;
    static ColourFieldFactory& colourFieldFactory();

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
    wxWindow* colourField() const { return colour_.window; }
    SpinKnobEdit* positionField() const { return position_; }
    SpinKnobEdit* midPointField() const { return midPoint_; }
    Button* addButton() const { return add_; }
    Button* deleteButton() const { return delete_; }
    // The colour last shown in the colour field.
    const SmartColour& shownColour() const { return shownColour_; }

private:
    GradientEditor* editor_ = nullptr;
    SpinBox* index_ = nullptr;
    ColourField colour_;
    SpinKnobEdit* position_ = nullptr;
    SpinKnobEdit* midPoint_ = nullptr;
    Button* add_ = nullptr;
    Button* delete_ = nullptr;
    SmartColour shownColour_;
    // Set while the fields are being filled: their change reports are not
    // the user's.
    bool updating_ = false;
};

} // namespace korr::gui::wx
