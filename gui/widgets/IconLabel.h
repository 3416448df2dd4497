#pragma once
// korr::gui::wx::IconLabel: an icon followed by a text, reporting a left
// press anywhere on it (the panel, the icon or the text) through `clicked`.
// The press still reaches the child it landed on. Colours set on the icon
// label apply to the icon's background and the text as well. Main thread
// only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

class wxBoxSizer;
class wxMouseEvent;

namespace korr::gui::wx {

class Icon;
class ImageWidget;
class Label;

class IconLabel : public Panel
{
public:
    IconLabel(wxWindow* parent, const Icon& icon, const String& text);

    ImageWidget* image() const { return image_; }
    Label* label() const { return label_; }

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    // The label's answer when the panel takes the font, else false.
    bool SetFont(const wxFont& font) override;

    Signal<> clicked;

private:
    void onLeftDown(wxMouseEvent& event);

    ImageWidget* image_ = nullptr;
    Label* label_ = nullptr;
    wxBoxSizer* row_ = nullptr;
};

} // namespace korr::gui::wx
