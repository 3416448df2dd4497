#pragma once
// The windows a docked window builds around its views, as the docked window
// sees them: the panel that holds everything, the caption with its buttons,
// the tab strip, the drag frame and the floating frame. They live in the
// windowed docking library; this library only declares what it asks of
// them and a table of factories that the windowed library fills; each dock
// area holds one (DockHooks.h), and a docked window makes its windows with
// the table of its area, when it joins its first one. A factory left empty
// makes nothing, and the docked window then shows nothing of that part:
// without a panel factory it keeps no windows at all, which is how layouts
// are read and laid out without a display.
//
// Every window made here belongs to the GUI window tree (the panel's
// children die with the panel); the docked window holds weak references
// to them and asks the interfaces only while the window is alive.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <functional>
#include <vector>

class wxSizer;
class wxTopLevelWindow;
class wxWindow;

namespace txcore {

class DockArea;
class DockedWindow;
class DockedWindowTabList;

// The panel of a docked window: the window of its caption, views and tab
// strip, with the frame border of placed areas.
class IDockedWindowPanel
{
public:
    virtual ~IDockedWindowPanel() = default;
    virtual wxWindow* panelWindow() = 0;
    // Called once when the panel is destroyed (the owner forgets it).
    virtual void setOwnerCallback(std::function<void()> callback) = 0;
    virtual void setFrameSizer(wxSizer* sizer) = 0;
    // Whether the owner's area is a placed area; null: none.
    virtual void setArea(DockArea* area) = 0;
    virtual void setBorderShown(bool on) = 0;
    // Pixels the border takes from each dimension (0 without a border).
    virtual int borderInset() = 0;
    virtual void updateResizeHandles() = 0;
    // The colour-scheme entries of the five frame colours: inactive border,
    // active border, outer ring, inner ring, background.
    virtual void bindColours(const std::vector<korr::String>& schemeKeys) = 0;
};

// One button of a caption (close, pin, or a tab's extra button).
class IDockCaptionButton
{
public:
    virtual ~IDockCaptionButton() = default;
    virtual void setVisible(bool on) = 0;
    virtual void setToggled(bool on) = 0;
    virtual bool isToggled() = 0;
    // Tells the caption that the button's look or visibility changed.
    virtual void announceChange() = 0;
};

struct DockCaptionButtonSpec
{
    korr::String icon;
    // The icon while a toggle button is on; empty for a push button.
    korr::String toggledIcon;
    korr::String tooltip;
    bool toggle = false;
    // The click (push button: false) or the new toggle state.
    std::function<void(bool)> callback;
};

// The title bar of a docked window.
class IDockCaption
{
public:
    virtual ~IDockCaption() = default;
    virtual wxWindow* captionWindow() = 0;
    // Added at the end of the caption's own buttons; the caption keeps it.
    virtual IDockCaptionButton* addButton(const DockCaptionButtonSpec& spec) = 0;
    virtual void setTitle(const korr::String& title) = 0;
    // The active tab's extra buttons (counted button records).
    virtual void setExtraButtons(const std::vector<korr::RCPtr<korr::RCObject>>& buttons) = 0;
    // Rebuilds the list of visible buttons.
    virtual void updateButtons() = 0;
    // Takes the active look from the current keyboard focus.
    virtual void refreshActive() = 0;
    virtual int minHeight() = 0;
};

// The tabs under the view.
class IDockTabStrip
{
public:
    virtual ~IDockTabStrip() = default;
    virtual wxWindow* stripWindow() = 0;
    // Forgets a tab drag of its own (tabs were dropped onto the window).
    virtual void forgetTabDrag() = 0;
    // Repaints at once.
    virtual void repaintNow() = 0;
};

struct DockedWindowChromeFactories
{
    // (parent window, owner) -> panel.
    std::function<IDockedWindowPanel*(wxWindow*, DockedWindow*)> panel;
    // (panel window, title, owner) -> caption, a child of the panel.
    std::function<IDockCaption*(wxWindow*, const korr::String&, DockedWindow*)> caption;
    // (panel window, tabs, owner) -> strip, a child of the panel.
    std::function<IDockTabStrip*(wxWindow*, DockedWindowTabList&, DockedWindow*)> tabStrip;
    // (area window, title, icon) -> the frame that follows the mouse.
    std::function<wxWindow*(wxWindow*, const korr::String&, const korr::gui::wx::Icon&)> dragFrame;
    // (area window, title) -> the floating frame (a tool frame).
    std::function<wxTopLevelWindow*(wxWindow*, const korr::String&)> floatFrame;
};

} // namespace txcore
