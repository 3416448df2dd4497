#pragma once
// Turns the lengths of a style sheet into pixels for one window and font.
//
// The delegate answers pixels per unit; makeDelegate measures on the window
// (its whole size, its DPI and fonts) and throws korr::Exception
// "StyleContext unit not handled" for a unit outside the enumeration. Each
// unit's factor is asked once and kept: a context serves one window and font
// as they were when first asked. Main thread only.
#include "gui/graphics/StyleSheet.h"

#include <array>
#include <functional>
#include <string_view>

class wxWindow;
class wxFont;

namespace korr::gui::wx {

class StyleContext
{
public:
    using Delegate = std::function<double(StyleUnit)>;

    explicit StyleContext(Delegate delegate);

    static Delegate makeDelegate(wxWindow* window, const wxFont& font);

    double unitFactor(StyleUnit unit);
    // number x unit factor of the entry found along the parents, else fallback.
    double pixels(const StyleSheet& sheet, std::string_view name, double fallback);
    // The entry's number without conversion, else fallback.
    double value(const StyleSheet& sheet, std::string_view name, double fallback) const;

private:
    Delegate delegate_;
    std::array<double, styleUnitCount> cache_;
};

} // namespace korr::gui::wx
