#pragma once
// korr::gui::wx::BitmapButton: a button that shows an icon, with optional
// hover and disabled icons, on the button face (system colour entry 15; its
// text colour entry 18), and reports clicks with `clicked`.
//
// Like every button of the toolkit it is drawn by the toolkit (a
// ButtonBase), and it keeps the bitmap interface of the GUI library's bitmap
// buttons (SetBitmapLabel, SetBitmapCurrent, SetBitmapPressed,
// SetBitmapDisabled, SetBitmapFocus and their getters). It is no Button:
// wxDynamicCast to Button does not match.
//
// A click emits `clicked` when a slot is connected, and then the wxEVT_BUTTON
// event ends at the button; without slots the event goes on to the parent.
// Icons give bitmaps per window, so updateBitmaps() takes them again after a
// change of display scale or theme.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/ButtonBase.h"

namespace korr::gui::wx {

class BitmapButton : public ButtonBase, public GuardedObject
{
public:
    BitmapButton(wxWindow* parent, const Icon& icon, long style = 0);
    ~BitmapButton() override;

    // The icon is ButtonBase's (setIcon: the normal bitmap, left of any
    // label).
    // The bitmap shown under the mouse; an empty icon leaves the shown one.
    void setHoverIcon(const Icon& icon);
    const Icon& hoverIcon() const { return hoverIcon_; }
    // The bitmap of the disabled button; an empty icon leaves the shown one.
    void setDisabledIcon(const Icon& icon);
    const Icon& disabledIcon() const { return disabledIcon_; }

    // Takes the normal bitmap from the icon (left of any label), then the
    // hover and the disabled bitmap from their icons where set.
    virtual void updateBitmaps();

    // Emitted when the button is clicked.
    Signal<> clicked;

protected:
    // Emits `clicked` when it has slots (the event ends here), else lets the
    // event go on to the parent.
    virtual void onClicked(wxCommandEvent& event);
    // The button face fills what the platform's face leaves.
    wxColour underlayColour() const override { return GetBackgroundColour(); }

    // Sets a bitmap of the icon for this window; an empty icon sets nothing
    // (an invalid bitmap would drop every image of the button).
    void setStateBitmap(const Icon& icon, ButtonImageState state);

private:
    void onButtonEvent(wxCommandEvent& event) { onClicked(event); }

    Icon hoverIcon_;
    Icon disabledIcon_;
};

} // namespace korr::gui::wx
