#pragma once
// LoadingOverlay ("LoadingOverlay"): the panel that covers the document
// panel while tabs load. Its background follows "System/AppWorkspace"; it
// shows "Loading..." (translated) centred, between two stretching spacers,
// in a 14-point "Segoe UI SemiLight" when the font enumerator knows that
// face, else in a 14-point Swiss font; the text colour is the even mix of
// the background and the system button text (overlayTextColour).
//
// On GTK a child window has neither a clip-siblings style nor a composited
// or animated show: the overlay is raised above its siblings and shown at
// once. Main thread only.
#include "core/foundation/ui/ColourText.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {
class Label;
}

namespace txcore {

// The overlay's text colour for its background and the button text colour.
korr::RgbaColour overlayTextColour(const korr::RgbaColour& background,
                                   const korr::RgbaColour& buttonText);

class LoadingOverlay : public korr::gui::wx::Panel
{
public:
    // The face asked for first, and the point size.
    static constexpr const char* kFace = "Segoe UI SemiLight";
    static constexpr int kPointSize = 14;

    explicit LoadingOverlay(wxWindow* parent);
    ~LoadingOverlay() override;

    korr::gui::wx::Label* label() const { return label_; }

private:
    void applyColours();

    korr::gui::wx::Label* label_ = nullptr;
};

} // namespace txcore
