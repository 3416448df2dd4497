#pragma once
// txcore::DockCaption: the title bar of a docked window, drawn entirely by
// the program: the active tab's icon and title, a row of small buttons at
// its right end (the caption's own, then the active tab's further left; the
// first visible one is the rightmost) and an active or inactive look that
// follows the keyboard focus into and out of the caption's parent. Presses
// beside the buttons start docking drags through the owner. Without an
// owner (the drag frame's) it has no buttons and starts no drags.
//
// Its font is the window's with the point size of the default GUI font,
// raised to the user setting "font/min_pt_size"; it is worked out again on
// the settings-changed event. Its height is fixed: 16 pixels scaled to the
// display, or the font's text height + 4 when that is more.
//
// Colours: a text and background pair for the active and one for the
// inactive state, process-wide, follow the user's colour scheme entries
// "Preferences/FrameCaptionText", "Preferences/FrameCaptionTextInactive",
// "Preferences/FrameCaptionBackground" and
// "Preferences/FrameCaptionBackgroundInactive"; a caption made while an entry
// is not defined (yet, or any more) shows the theme's pair the scheme starts
// from (black on golden yellow, the button text on the button face) until a
// later caption finds the entry. Whatever the pair, the title is drawn to
// stand out from its background by at least 4.5:1, disabled too
// (captionColours).
//
// Mouse: a pressed button stays the hot button and keeps the mouse capture
// until the left button is released, wherever the pointer goes; leaving it
// only clears its hover look, and coming back shows the pressed look again.
// The release ends the press wherever it happens and clicks only inside the
// button; losing the capture ends the press without a click. The second
// press of a double click is a press like the first. A button callback may
// destroy the caption.
//
// Main thread only.
#include "app/docking/DockButton.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

#include <vector>
#include <wx/bitmap.h>
#include <wx/window.h>

class wxDC;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxPaintEvent;

namespace korr::gui::wx {
class SettingsChangedEvent;
}

namespace txcore {

class IDockCaptionOwner;
struct CaptionPalette;

class DockCaption : public wxWindow, public korr::GuardedObject
{
public:
    // `owner` may be null.
    DockCaption(wxWindow* parent, const korr::String& title, IDockCaptionOwner* owner);
    ~DockCaption() override;

    const korr::String& title() const { return title_; }
    void setTitle(const korr::String& title);
    const korr::gui::wx::Icon& icon() const { return icon_; }
    void setIcon(const korr::gui::wx::Icon& icon);
    bool isActive() const { return active_; }
    IDockCaptionOwner* owner() const { return owner_; }

    // A push button, appended to the caption's own buttons.
    korr::RCPtr<DockButton> addButton(const korr::gui::wx::Icon& icon,
                                      DockButton::ClickCallback onClick,
                                      const korr::String& tooltip);
    // A toggle button, initially off, appended likewise.
    korr::RCPtr<DockButton> addToggleButton(const korr::gui::wx::Icon& icon,
                                            const korr::gui::wx::Icon& toggledIcon,
                                            DockButton::ToggleCallback onToggle,
                                            const korr::String& tooltip);
    // The active tab's buttons, shown left of the caption's own.
    void setExtraButtons(const std::vector<korr::RCPtr<DockButton>>& buttons);
    const std::vector<korr::RCPtr<DockButton>>& buttons() const { return buttons_; }
    const std::vector<korr::RCPtr<DockButton>>& extraButtons() const { return extraButtons_; }
    // The visible own buttons, then the visible extra ones.
    const std::vector<DockButton*>& visibleButtons() const { return visibleButtons_; }
    void rebuildVisibleButtons();
    // The button under the pointer or being pressed, or null.
    DockButton* hotButton() const { return hotButton_.get(); }

    // `active` from the window that has the keyboard focus now.
    void refreshActiveFromFocus();
    // The minimum width becomes at least the title's width + 4.
    void fitWidthToTitle();

    // Accepted fonts also set the height; the containing sizer lays out.
    bool SetFont(const wxFont& font) override;

    // The caption's point size: the default GUI font's, raised to the
    // user's minimum.
    static int captionPointSize();
    // The four caption colours as the scheme (or the theme) gives them and
    // the grey of disabled icons, now.
    static CaptionPalette palette();

    // Draws the whole caption into the context (the paint handler's
    // buffer), laying out the buttons on the way.
    void paintCaption(wxDC& dc);

private:
    void onFocusChanged(wxWindow* focused);
    void updateCaptionFont();
    void updateHeight();
    korr::RCPtr<DockButton> appendButton(korr::RCPtr<DockButton> button,
                                         const korr::String& tooltip);
    DockButton* visibleButtonAt(const wxPoint& point) const;
    void releaseCapture();
    void showTooltip(const korr::String& tooltip);

    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onSettingsChanged(korr::gui::wx::SettingsChangedEvent& event);

    korr::String title_;
    bool active_ = false;
    korr::gui::wx::Icon icon_;
    IDockCaptionOwner* owner_;
    std::vector<korr::RCPtr<DockButton>> buttons_;
    std::vector<korr::RCPtr<DockButton>> extraButtons_;
    std::vector<korr::SignalConnectionTemporary> extraConnections_;
    std::vector<DockButton*> visibleButtons_;
    korr::RCPtr<DockButton> hotButton_;
    korr::String shownTooltip_;
    korr::SignalConnectionTemporary focusConnection_;
    wxBitmap paintBuffer_;
};

} // namespace txcore
