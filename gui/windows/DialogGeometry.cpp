/*
 * Turns a window's rectangle into four comma-separated numbers and back, and moves that text in
 * and out of the settings, either directly or through a property whose two lambdas call the same
 * pair of functions.
 */
#include "gui/windows/DialogGeometry.h"

#include "core/models/properties/SettingsProperty.h"

#include <wx/display.h>
#include <wx/weakref.h>

#include <sstream>

namespace korr::gui::wx {

String geometryText(const wxTopLevelWindow& window)
{
    const wxRect rect = window.GetRect();
    std::ostringstream out;
    out << rect.x << ',' << rect.y << ',' << rect.width << ',' << rect.height;
    return String(out.str());
}

bool applyGeometryText(wxTopLevelWindow& window, const String& text)
{
    std::istringstream in(text.toUtf8());
    int x, y, w, h;
    char c1, c2, c3;
    if (!(in >> x >> c1 >> y >> c2 >> w >> c3 >> h) || c1 != ',' || c2 != ',' || c3 != ',')
        return false;
    // An empty or huge size is refused before the window is touched: "10,20,0,600" fails here,
    // "10,20,800,600" passes.
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000)
        return false;
    const wxRect rect(x, y, w, h);
    // One visible corner is enough. On a single 1920 x 1080 display at the origin,
    // "-100,50,800,600" is accepted through its bottom right corner (699, 649).
    if (wxDisplay::GetFromPoint(rect.GetTopLeft()) == wxNOT_FOUND &&
        wxDisplay::GetFromPoint(rect.GetBottomRight()) == wxNOT_FOUND)
        return false;
    window.SetSize(rect);
    return true;
}

void restoreGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key)
{
    // A missing key yields an empty text, which fails to parse and leaves the window as it is.
    applyGeometryText(window, settings.value(key, String()).toString());
}

void saveGeometry(const wxTopLevelWindow& window, ISettings& settings, const String& key)
{
    settings.setValue(key, geometryText(window));
}

std::shared_ptr<SettingsPropertyLambda> GeometrySetting(const String& key, wxTopLevelWindow* window)
{
    wxWeakRef<wxTopLevelWindow> ref(window);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [ref]() -> Variant {
            if (!ref)
                return Variant(Variant::null);
            return Variant(geometryText(*ref));
        },
        [ref](const Variant& value) {
            if (ref)
                applyGeometryText(*ref, value.toString());
        });
}

std::shared_ptr<SettingsPropertyLambda> GeometrySetting(wxTopLevelWindow* window, const String& key)
{
    return GeometrySetting(key, window);
}

} // namespace korr::gui::wx
