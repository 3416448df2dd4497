#pragma once
// korr::gui::wx::ButtonEdit: a single-line text field with a push button
// beside it, the base of the toolkit's pickers (file and folder fields, unit
// selectors). The field stretches; the button keeps its label's width. With
// H the height of "Tp" in the GUI font, the button is at least
// (max(label width, H) + 8) x (H + 8) and the field at least 2 x (H + 8).
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {

class Button;
class TextEdit;

class ButtonEdit : public Panel
{
public:
    ButtonEdit(wxWindow* parent, const String& text, const String& buttonLabel, long textStyle = 0);

    TextEdit* textEdit() const { return textEdit_; }
    Button* button() const { return button_; }
    // The field's current text.
    String text() const;
    // Shows the text in the field.
    virtual void setValue(const String& text);

    // The same font on the field and the button when the panel's changed.
    bool SetFont(const wxFont& font) override;

protected:
    // The panel's tooltip text goes to the field too.
    void DoSetToolTip(wxToolTip* tip) override;

private:
    TextEdit* textEdit_ = nullptr;
    Button* button_ = nullptr;
};

} // namespace korr::gui::wx
