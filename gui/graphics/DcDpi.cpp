#include "gui/graphics/DcDpi.h"

#include <wx/dc.h>

namespace korr::gui::wx {

int dpiPercent(int ppi)
{
    if (ppi <= 0)
        return 100;
    return (ppi * 100 + 48) / 96;
}

wxSize dcDpiPercent(const wxDC& dc)
{
    const wxSize ppi = dc.GetPPI();
    return wxSize(dpiPercent(ppi.x), dpiPercent(ppi.y));
}

} // namespace korr::gui::wx
