#pragma once
// korr::gui::wx::KnobEdit: a text field with a knob (AbstractKnobEdit).
// Main thread only.
#include "gui/widgets/AbstractKnobEdit.h"

namespace korr::gui::wx {

class KnobEdit : public AbstractKnobEdit
{
public:
    explicit KnobEdit(wxWindow* parent, long style = 0) : AbstractKnobEdit(parent, style) {}
};

} // namespace korr::gui::wx
