#pragma once
// korr::gui::wx::PropertyGridPanel: a property grid above a description box
// that explains the selected property: its name in bold, its identifier in
// small print, an empty line and its hint. A splitter divides the two: the
// box is 80 pixels high, scaled by the DPI as its text is, and the grid
// takes the rest until the sash is dragged. Application panels derive from
// it. The box has the theme's surface and text: the window colours the grid
// shows in the light theme, the button face and text in the dark one
// (descriptionColours).
//
// The panel remembers, by display text, which top-level categories the user
// expanded or collapsed; restoreExpansion applies that to a rebuilt model
// (a category whose name changed keeps the tree's default). Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <map>
#include <wx/colour.h>

namespace korr {
class ModelIndex;
class ModelSelection;
} // namespace korr

namespace korr::gui::wx {

class PropertyGrid;
class RichTextEdit;
class Splitter;

// The background and text colour of the description box, from the system
// colours `system` answers: entries 5 and 8 (window and window text), in the
// dark theme 15 and 18 (button face and text). A text that does not stand
// out from the background by 4.5 : 1 (a platform's odd pair) gives way to
// black or white.
struct DescriptionColours
{
    wxColour background;
    wxColour text;
};
DescriptionColours descriptionColours(bool darkTheme,
                                      const std::function<wxColour(int entry)>& system);

class PropertyGridPanel : public Panel
{
public:
    // The unscaled height of the description box.
    static constexpr int kDescriptionHeight = 80;

    explicit PropertyGridPanel(wxWindow* parent, long style = wxBORDER_NONE);
    ~PropertyGridPanel() override;

    Splitter* splitter() const { return splitter_; }
    PropertyGrid* grid() const { return grid_; }
    RichTextEdit* description() const { return description_; }

    // Shows the first selected row in the description box.
    void updateDescription();
    // Notes a top-level category's expansion (column 0 of depth 0 only).
    void rememberExpansion(const ModelIndex& index, bool expanded);
    // Expands or collapses every remembered top-level category.
    void restoreExpansion();
    const std::map<String, bool>& expansionByName() const { return expansionByName_; }

    void SetFocusFromKbd() override;

    // The panel's window style: tab traversal added, a themed border
    // simple under a custom theme.
    static long panelStyle(long style, bool customTheme);

private:
    Splitter* splitter_ = nullptr;
    PropertyGrid* grid_ = nullptr;
    RichTextEdit* description_ = nullptr;
    std::map<String, bool> expansionByName_;
};

} // namespace korr::gui::wx
