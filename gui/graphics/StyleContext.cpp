/*
 * Works out how many pixels one unit of a style length is worth and scales style sheet entries by
 * it. pixels finds the entry, passes its unit to unitFactor, and that turns to the delegate on the
 * first request and to its own cache afterwards. The delegate built by makeDelegate keeps a plain
 * pointer to the window, so the window must outlive every context that uses it.
 */
#include "gui/graphics/StyleContext.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/DcDpi.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korr::gui::wx {

namespace {

double textWidth(wxWindow* window, const wxFont& font, const wxString& text)
{
    wxClientDC dc(window);
    if (font.IsOk())
        dc.SetFont(font);
    return dc.GetTextExtent(text).GetWidth();
}

} // namespace

StyleContext::StyleContext(Delegate delegate) : delegate_(std::move(delegate))
{
    // NaN marks a factor not asked yet. Zero could not, because it is a real answer: a window of
    // width 0 gives 0 for Vw.
    cache_.fill(std::numeric_limits<double>::quiet_NaN());
}

StyleContext::Delegate StyleContext::makeDelegate(wxWindow* window, const wxFont& font)
{
    return [window, font](StyleUnit unit) -> double {
        switch (unit) {
        // A bare number counts as pixels, so "12" and "12px" both give 12.
        case StyleUnit::None:
        case StyleUnit::Px:
            return 1;
        case StyleUnit::Dp:
            return dpiPercent(window) / 100.0;
        case StyleUnit::Ch:
            return textWidth(window, font, wxS("0"));
        case StyleUnit::Em:
            // The width of an em dash in the given font stands for one em; Rem measures the same
            // character in the window's own font.
            return textWidth(window, font, wxString(wchar_t(0x2014)));
        case StyleUnit::Rem:
            return textWidth(window, window->GetFont(), wxString(wchar_t(0x2014)));
        case StyleUnit::Vw:
            return window->GetSize().GetWidth() / 100.0;
        case StyleUnit::Vh:
            return window->GetSize().GetHeight() / 100.0;
        // For an 800 x 600 window Vmin is 6 and Vmax is 8.
        case StyleUnit::Vmin: {
            const wxSize s = window->GetSize();
            return std::min(s.GetWidth(), s.GetHeight()) / 100.0;
        }
        case StyleUnit::Vmax: {
            const wxSize s = window->GetSize();
            return std::max(s.GetWidth(), s.GetHeight()) / 100.0;
        }
        case StyleUnit::Percent:
            return 0.01;
        }
        throw Exception(String("StyleContext unit not handled"));
    };
}

double StyleContext::unitFactor(StyleUnit unit)
{
    const int i = static_cast<int>(unit);
    // Checked before the cache is touched, since such a value would index outside the array.
    if (i < 0 || i >= styleUnitCount)
        return delegate_(unit); // the delegate reports the unit it cannot handle
    if (std::isnan(cache_[std::size_t(i)]))
        cache_[std::size_t(i)] = delegate_(unit);
    return cache_[std::size_t(i)];
}

double StyleContext::pixels(const StyleSheet& sheet, std::string_view name, double fallback)
{
    const StyleValue* v = sheet.find(findStyleKey(name));
    if (!v)
        return fallback;
    return v->number * unitFactor(v->unit);
}

double StyleContext::value(const StyleSheet& sheet, std::string_view name, double fallback) const
{
    const StyleValue* v = sheet.find(findStyleKey(name));
    return v ? v->number : fallback;
}

} // namespace korr::gui::wx
