#pragma once
// A view that offers a default style sheet: a docked window takes the sheet
// of its active tab's view as the fallback of its own sheet, so that the
// view's "best_width" and "best_height" size the window unless the layout
// sets them. Views implement it. Main thread only.
namespace korr::gui::wx {
class StyleSheet;
}

namespace txcore {

class IDefaultStyleProvider
{
public:
    virtual ~IDefaultStyleProvider() = default;
    virtual korr::gui::wx::StyleSheet& defaultStyleSheet() = 0;
};

} // namespace txcore
