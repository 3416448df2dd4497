#pragma once
// korr::gui::wx::CategorySeparator: the thin rule under a group of a
// property form: a panel one pixel high in the system button-shadow colour
// (fixed when it is made), with an empty tool tip so that the tip of the
// form behind it does not show through. Main thread only.
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {

class CategorySeparator : public Panel
{
public:
    explicit CategorySeparator(wxWindow* parent);
};

} // namespace korr::gui::wx
