#include "gui/widgets/EditBorderStyle.h"

#include <wx/defs.h>

namespace korr::gui::wx {

long editBorderStyle(long style)
{
    const long border = style & wxBORDER_MASK;
    if (border == wxBORDER_DEFAULT || border == wxBORDER_NONE)
        return style;
    return (style & ~long(wxBORDER_MASK)) | wxBORDER_THEME;
}

} // namespace korr::gui::wx
