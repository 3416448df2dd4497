/*
 * Joins a gradient editor to the fields and buttons that edit its selected stop. The gradient and
 * the selection live in the editor; the panel keeps no copy of either. A user's change runs from a
 * field's signal to one of the node methods, which alters the editor's gradient, and
 * updateControls carries the editor's state back into the fields. The updating_ flag breaks the
 * loop between those two directions.
 */
#include "gui/controls/GradientEditorPanel.h"

#include "gui/controls/ColourPicker.h"
#include "gui/controls/GradientEditor.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/SpinKnobEdit.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

GradientEditorPanel::GradientEditorPanel(wxWindow* parent) : Panel(parent)
{
    // The controls are created with the panel as parent, and wxWidgets destroys child windows with
    // their parent, so the destructor has nothing to delete.
    editor_ = new GradientEditor(this, this);
    // The range 0 to 100 is a starting value; updateControls at the end of the constructor
    // replaces it with the real stop indices.
    index_ = new SpinBox(this, 0, 100, 0);
    colour_ = new ColourPicker(this, wxBORDER_THEME);
    position_ = new SpinKnobEdit(this, wxBORDER_THEME);
    midPoint_ = new SpinKnobEdit(this, wxBORDER_THEME);
    add_ = new Button(this, translate(String("&Add Node")));
    delete_ = new Button(this, translate(String("&Delete Node")));

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    const auto pair = [&](const char* label, wxWindow* field) {
        grid->Add(new Label(this, translate(String(label))), 0, wxTOP | wxEXPAND, 5);
        grid->Add(field, 0, wxTOP | wxEXPAND, 5);
    };
    pair("Node Index", index_);
    pair("Node Colour", colour_);
    pair("Position", position_);
    pair("Mid Point", midPoint_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(add_, 0, wxRIGHT | wxEXPAND, 5);
    buttons->Add(delete_, 0, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the editor all spare height, while the fields and buttons keep theirs.
    column->Add(editor_, 1, wxEXPAND);
    column->Add(grid, 0, wxTOP | wxEXPAND, 5);
    column->Add(buttons, 0, wxTOP | wxEXPAND, 5);
    SetSizerAndFit(column);

    // The handlers capture this and check updating_, so values written by updateControls are not
    // taken for edits and sent back into the gradient.
    index_->valueChanged.connect([this](int value) {
        if (!updating_)
            selectNode(value);
    });
    position_->valueChanged.connect([this](double value) {
        if (!updating_)
            setNodePosition(value);
    });
    midPoint_->valueChanged.connect([this](double value) {
        if (!updating_)
            setNodeMidPoint(value);
    });
    colour_->colourChanged.connect([this](const SmartColour& colour) {
        if (!updating_)
            setNodeColour(colour);
    });
    add_->clicked.connect([this] { addNode(); });
    delete_->clicked.connect([this] { deleteNode(); });
    updateControls();
}

GradientEditorPanel::~GradientEditorPanel() = default;

void GradientEditorPanel::setGradient(const Gradient& gradient)
{
    editor_->setGradient(gradient);
    updateControls();
}

const Gradient& GradientEditorPanel::gradient() const
{
    return editor_->gradient();
}

void GradientEditorPanel::updateControls()
{
    const Gradient& g = editor_->gradient();
    const int selected = editor_->selected();
    const bool movable = editor_->canMove(selected);
    updating_ = true;
    colour_->setColour(g.stopNode(selected).colour);
    position_->setValue(g.stopPosition(selected));
    midPoint_->setValue(midPointOfBias(g.stopNode(selected).bias()));
    position_->Enable(movable);
    delete_->Enable(movable);
    // The range is set before the value, so that the index of a newly added stop already lies
    // within it.
    index_->setRange(0, g.stopCount() - 1);
    index_->setValue(selected);
    updating_ = false;
}

void GradientEditorPanel::selectNode(int index)
{
    editor_->select(index);
    // The fields are filled from the editor's own selection, not from index, so they show the stop
    // the editor settled on.
    updateControls();
}

void GradientEditorPanel::setNodeColour(const SmartColour& colour)
{
    const int selected = editor_->selected();
    editor_->editedGradient().node(selected).colour = colour;
    // A colour moves no stop and changes no selection, so a repaint is enough and the fields are
    // not refilled.
    editor_->invalidate();
}

void GradientEditorPanel::setNodePosition(double position)
{
    const int selected = editor_->selected();
    // Repeats the check behind the disabled field, because this method is public and can be called
    // without it.
    if (!editor_->canMove(selected))
        return;
    // The index may differ after the move, so the returned one is selected and the selection stays
    // with the same stop.
    const int moved = editor_->editedGradient().setStopPosition(selected, position);
    editor_->select(moved);
    updateControls();
}

void GradientEditorPanel::setNodeMidPoint(double midPoint)
{
    // The field holds the mid point, the node its bias: 0.3 is stored as 0.7. The field is not
    // refilled here, so it keeps the entered number even where the bias was limited.
    editor_->editedGradient().node(editor_->selected()).setBias(biasOfMidPoint(midPoint));
    editor_->invalidate();
}

void GradientEditorPanel::addNode()
{
    Gradient& g = editor_->editedGradient();
    // i is the right-hand end of the segment to split. Stop 0 has nothing before it, so it uses
    // the segment from 0 to 1, which needs at least two stops.
    const int i = editor_->selected() == 0 ? 1 : editor_->selected();
    const double x = (g.stopPosition(i - 1) + g.stopPosition(i)) / 2.0;
    // The colour is sampled before the insertion, while the gradient still has its old stops.
    // Between stops at 0.25 and 0.75 that is the colour at 0.5.
    const GradientNode node(SmartColour(g.colourAt(x)), 0.5);
    const int added = g.insertStop(x, node);
    editor_->select(added);
    updateControls();
}

void GradientEditorPanel::deleteNode()
{
    const int selected = editor_->selected();
    if (!editor_->canMove(selected))
        return;
    // Removal shifts the following stops down by one, so the same index then names the stop that
    // came after the deleted one.
    editor_->editedGradient().removeStop(selected);
    // select() keeps the selection within the stops that are left.
    editor_->select(selected);
    updateControls();
}

} // namespace korr::gui::wx
