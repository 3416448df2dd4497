#pragma once
// korr::gui::wx::ToggleButton: a push button that stays pressed. It keeps
// its own value (drawn by the toolkit's button base, a checked button shows
// its pressed face and its pressed bitmap) and has the ten colour roles of
// ButtonBase.
//
// A user click (mouse, Space, Enter) inverts the value and then, in this
// order: emits `valueChanged`, refreshes, sends wxEVT_TOGGLEBUTTON with the
// button's id, the new value as its integer and the button as object, and
// emits `toggled`. It sends no wxEVT_BUTTON and no `clicked`. SetValue
// emits `valueChanged` only when the value changes; Command sets the value
// from the event's integer and processes the event. An update-UI handler
// that sets a check state sets the value.
//
// The styles wxBU_LEFT, wxBU_RIGHT, wxBU_TOP and wxBU_BOTTOM move the label
// to that side of the face (ButtonBase draws every button's label so).
//
// The application's scriptable toggle control derives from it. Main thread
// only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Button.h"

namespace korr::gui::wx {

class ToggleButton : public Button
{
public:
    ToggleButton(wxWindow* parent, const String& label);
    ToggleButton(wxWindow* parent, const Icon& icon, const String& label);

    bool GetValue() const { return value_; }
    void SetValue(bool on);

    // Emitted after a user toggle, with the new value.
    Signal<bool> toggled;
    // Emitted on every change of the value.
    Signal<bool> valueChanged;

    bool isPushed() const override { return GetValue(); }
    bool performClick() override;
    void Command(wxCommandEvent& event) override;
    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

protected:
    ButtonImageState GetNormalState() const override
    {
        return GetValue() ? State_Pressed : State_Normal;
    }

private:
    bool value_ = false;
};

} // namespace korr::gui::wx
