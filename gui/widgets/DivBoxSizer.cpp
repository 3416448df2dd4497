/*
 * Builds a vertical box whose first items are a full-width heading and a fixed gap below it.
 */
#include "gui/widgets/DivBoxSizer.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Label.h"

namespace korr::gui::wx {

DivBoxSizer::DivBoxSizer(wxWindow* parent, const String& title)
    : wxBoxSizer(wxVERTICAL), heading_(new LabelDivider(parent, title))
{
    Add(heading_, 0, wxEXPAND, 0);
    AddSpacer(defaultBorder());
}

} // namespace korr::gui::wx
