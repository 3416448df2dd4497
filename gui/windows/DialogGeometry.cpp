#include "gui/windows/DialogGeometry.h"

#include <wx/display.h>

#include <sstream>

namespace korr::gui::wx {

void restoreGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key)
{
    const std::string text = settings.value(key, String()).toString().toUtf8();
    std::istringstream in(text);
    int x, y, w, h;
    char c1, c2, c3;
    if (!(in >> x >> c1 >> y >> c2 >> w >> c3 >> h) || c1 != ',' || c2 != ',' || c3 != ',')
        return;
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000)
        return;
    const wxRect rect(x, y, w, h);
    if (wxDisplay::GetFromPoint(rect.GetTopLeft()) == wxNOT_FOUND &&
        wxDisplay::GetFromPoint(rect.GetBottomRight()) == wxNOT_FOUND)
        return;
    window.SetSize(rect);
}

void saveGeometry(const wxTopLevelWindow& window, ISettings& settings, const String& key)
{
    const wxRect rect = window.GetRect();
    std::ostringstream out;
    out << rect.x << ',' << rect.y << ',' << rect.width << ',' << rect.height;
    settings.setValue(key, String(out.str()));
}

} // namespace korr::gui::wx
