#pragma once
// korr::gui::wx::DivBoxSizer: a titled section of a dialog: a vertical box
// that starts with a heading (a LabelDivider: the title and a line after it)
// and a gap of defaultBorder() pixels; the caller's items follow. Main
// thread only.
#include "core/foundation/base/String.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

class LabelDivider;

class DivBoxSizer : public wxBoxSizer
{
public:
    DivBoxSizer(wxWindow* parent, const String& title);

    LabelDivider* heading() const { return heading_; }

private:
    LabelDivider* heading_;
};

} // namespace korr::gui::wx
