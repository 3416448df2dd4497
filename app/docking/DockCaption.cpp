/*
 * Draws a dock caption and turns mouse events on it into button clicks or into select and drag
 * calls to its owner. The visible buttons of two lists are gathered into one; painting gives them
 * their rectangles, and the mouse handlers look buttons up by those. The hot button carries a
 * press from button-down to release or loss of the capture, with the mouse captured meanwhile.
 * Focus changes decide whether the active colours are used. The owner's select call and the button
 * callbacks may destroy the caption, so the handlers test a guarded pointer before they go on.
 */
#include "app/docking/DockCaption.h"

#include "app/docking/DockCaptionLayout.h"
#include "app/docking/IDockCaptionOwner.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/settings/FontSettings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/ScreenMetrics.h"

#include <algorithm>
#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

using korr::RCPtr;
using korr::String;
using korr::gui::wx::Icon;
using korr::gui::wx::SmartColour;

namespace {

// The caption colours, shared by every caption. Kept for the life of the
// process: the colour-scheme entries they follow may go at exit in any order.
// Until a scheme entry is there each follows its default, which comes in
// pairs from the theme that read in the light and the dark theme alike (the
// scheme's own defaults): black on golden yellow for the active caption,
// the button text on the button face for an inactive one. The system's
// caption colours are no such pairs on GTK.
struct CaptionColourSet
{
    // Either system or named is set, the other is null; the constructor takes the system name
    // first and turns to named only without it.
    struct Entry
    {
        const wchar_t* scheme;
        const wchar_t* system;
        const wchar_t* named;
        SmartColour colour;
    };
    // palette() reads these by position: active text, inactive text, active background, inactive
    // background. A change of order has to be made there too.
    Entry entries[4] = {
        {L"FrameCaptionText", nullptr, L"Black", {}},
        {L"FrameCaptionTextInactive", L"ButtonText", nullptr, {}},
        {L"FrameCaptionBackground", nullptr, L"GoldenYellow", {}},
        {L"FrameCaptionBackgroundInactive", L"ButtonFace", nullptr, {}},
    };
    CaptionColourSet()
    {
        for (Entry& entry : entries) {
            if (entry.system)
                korr::gui::wx::setDefaultSystemColour(entry.colour, String(entry.system));
            else
                korr::gui::wx::setDefaultNamedColour(entry.colour, String(entry.named));
        }
    }
};

CaptionColourSet& captionColourSet()
{
    // Built at first use; only the pointer is static, so no destructor runs for the set at exit.
    static auto* set = new CaptionColourSet;
    return *set;
}

// Each colour follows its scheme entry when it is defined, and its default
// when it is not (again, when the entry it followed went away).
void bindCaptionColours()
{
    // Runs before the first captionColourSet() call below, whose constructor sets defaults that
    // refer to system colours.
    korr::gui::wx::ensureSystemColourSource();
    auto& preferences = korr::gui::wx::ColourGroupPreferences::instance();
    for (CaptionColourSet::Entry& entry : captionColourSet().entries) {
        korr::gui::wx::IColourSource* scheme = preferences.find(String(entry.scheme));
        // This runs for each new caption, so a colour that already follows its entry, or already
        // has its default, is left alone.
        if (scheme) {
            if (entry.colour.source() != scheme)
                entry.colour.setSource(scheme);
        } else if (!entry.colour.isDefault()) {
            entry.colour.resetToDefault();
        }
    }
}

} // namespace

DockCaption::DockCaption(wxWindow* parent, const String& title, IDockCaptionOwner* owner)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
               "panel"),
      title_(title), owner_(owner)
{
    bindCaptionColours();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    updateCaptionFont();
    // Needed although SetFont also sets the height: updateCaptionFont returns early when the font
    // has the right size already, and the height would then never be set.
    updateHeight();
    Bind(wxEVT_PAINT, &DockCaption::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &DockCaption::onLeftDown, this);
    // The second press of a quick pair comes as a double click alone: it is
    // a press all the same (a close box clicked right after another one at
    // the same place, a pin toggled twice).
    Bind(wxEVT_LEFT_DCLICK, &DockCaption::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &DockCaption::onLeftUp, this);
    Bind(wxEVT_MOTION, &DockCaption::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &DockCaption::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DockCaption::onCaptureLost, this);
    Bind(korr::gui::wx::KORR_EVT_SETTINGS_CHANGED, &DockCaption::onSettingsChanged, this);
    if (korr::gui::wx::App* app = korr::gui::wx::App::instance())
        focusConnection_ = app->focusChanged.connect(
            this, [this](wxWindow*, wxWindow* focused) { onFocusChanged(focused); });
    // The signal reports later changes only, so the state at creation is read from the present
    // focus.
    refreshActiveFromFocus();
}

DockCaption::~DockCaption()
{
    focusConnection_.disconnect();
    // wxWidgets requires a window to give up the mouse capture before it is destroyed.
    releaseCapture();
    // The button may outlive the caption (a tab's own buttons do): its
    // press ends here, without a click.
    if (hotButton_)
        hotButton_->cancelPress();
    // Buttons can outlive the caption through other references, and the connected functions hold a
    // pointer to it, so both kinds of connection are cut.
    for (const korr::SignalConnectionTemporary& connection : extraConnections_)
        connection.disconnect();
    for (const RCPtr<DockButton>& button : buttons_)
        button->changed.disconnect(this);
    hotButton_.reset();
    // These are plain pointers, so they go before the two lists whose references keep the buttons
    // alive.
    visibleButtons_.clear();
    extraButtons_.clear();
    buttons_.clear();
}

void DockCaption::setTitle(const String& title)
{
    title_ = title;
    Refresh();
}

void DockCaption::setIcon(const Icon& icon)
{
    icon_ = icon;
    Refresh();
}

RCPtr<DockButton> DockCaption::appendButton(RCPtr<DockButton> button, const String& tooltip)
{
    button->setTooltip(tooltip);
    button->changed.connect(this, [this] { Refresh(); });
    // The list and the returned pointer share the button, so the caller can go on changing its
    // state later.
    buttons_.push_back(button);
    rebuildVisibleButtons();
    return button;
}

RCPtr<DockButton> DockCaption::addButton(const Icon& icon, DockButton::ClickCallback onClick,
                                         const String& tooltip)
{
    return appendButton(korr::makeRC<DockButton>(icon, std::move(onClick)), tooltip);
}

RCPtr<DockButton> DockCaption::addToggleButton(const Icon& icon, const Icon& toggledIcon,
                                               DockButton::ToggleCallback onToggle,
                                               const String& tooltip)
{
    return appendButton(korr::makeRC<DockButton>(icon, toggledIcon, std::move(onToggle)), tooltip);
}

// A pressed button that is also in the new list keeps its press and the capture, so handing in the
// same list in mid-press does not lose the click.
void DockCaption::setExtraButtons(const std::vector<RCPtr<DockButton>>& buttons)
{
    for (const korr::SignalConnectionTemporary& connection : extraConnections_)
        connection.disconnect();
    extraConnections_.clear();
    // A press on a button that leaves the caption ends without a click.
    if (hotButton_ &&
        std::find(buttons_.begin(), buttons_.end(), hotButton_) == buttons_.end() &&
        std::find(buttons.begin(), buttons.end(), hotButton_) == buttons.end()) {
        hotButton_->cancelPress();
        hotButton_.reset();
        releaseCapture();
    }
    extraButtons_ = buttons;
    for (const RCPtr<DockButton>& button : extraButtons_)
        extraConnections_.push_back(button->changed.connect(this, [this] { Refresh(); }));
    // The assignment above may have freed buttons that the visible list still points to, so it has
    // to be rebuilt before anything reads it.
    rebuildVisibleButtons();
}

void DockCaption::rebuildVisibleButtons()
{
    visibleButtons_.clear();
    // The caption's own buttons come before the extra ones; this order decides which rectangle of
    // the layout each one gets.
    for (const auto* list : {&buttons_, &extraButtons_}) {
        for (const RCPtr<DockButton>& button : *list) {
            if (button->isVisible())
                visibleButtons_.push_back(button.get());
        }
    }
    Refresh();
}

void DockCaption::refreshActiveFromFocus()
{
    // Focus anywhere inside the parent counts, not just on the caption itself.
    active_ = korr::gui::wx::isSameOrInside(GetParent(), wxWindow::FindFocus());
}

void DockCaption::onFocusChanged(wxWindow* focused)
{
    // When no window has the focus the caption keeps its last look instead of turning inactive.
    if (!GetParent() || !focused)
        return;
    const bool active = korr::gui::wx::isSameOrInside(GetParent(), focused);
    if (active == active_)
        return;
    active_ = active;
    Refresh();
    // Paints at once instead of waiting for the event loop to get to it.
    Update();
}

void DockCaption::fitWidthToTitle()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // A title 80 pixels wide asks for 84. The minimum is only raised here: a shorter title later
    // does not shrink it.
    const int width = dc.GetTextExtent(title_).x + 4;
    const wxSize minimum = GetMinSize();
    SetMinSize(wxSize(std::max(minimum.x, width), minimum.y));
}

int DockCaption::captionPointSize()
{
    return korr::applyMinFontSize(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize());
}

CaptionPalette DockCaption::palette()
{
    // The colours are read anew at each paint, so a change in the scheme shows with the next one.
    const CaptionColourSet& set = captionColourSet();
    CaptionPalette palette;
    palette.activeText = korr::gui::wx::toColour(set.entries[0].colour);
    palette.inactiveText = korr::gui::wx::toColour(set.entries[1].colour);
    palette.activeBackground = korr::gui::wx::toColour(set.entries[2].colour);
    palette.inactiveBackground = korr::gui::wx::toColour(set.entries[3].colour);
    palette.greyText = korr::gui::wx::systemColour(wxSYS_COLOUR_GRAYTEXT);
    return palette;
}

void DockCaption::updateCaptionFont()
{
    const int points = captionPointSize();
    wxFont font = GetFont();
    // Only the size is adjusted, the face stays. Returning here when it fits also spares the
    // parent a new layout.
    if (!font.IsOk() || font.GetPointSize() == points)
        return;
    font.SetPointSize(points);
    SetFont(font);
    Refresh();
}

bool DockCaption::SetFont(const wxFont& font)
{
    if (!wxWindow::SetFont(font))
        return false;
    // The new height has to be set before the sizer lays out, because the sizer reads the minimum
    // size.
    updateHeight();
    if (wxSizer* sizer = GetContainingSizer())
        sizer->Layout();
    return true;
}

void DockCaption::updateHeight()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // A fixed sample is measured instead of the title, so captions with the same font and
    // resolution are equally high whatever their titles.
    const int textHeight = dc.GetTextExtent(captionHeightSample()).y;
    const int height = captionHeight(korr::gui::wx::dcDpiPercent(dc).x, textHeight);
    // Equal minimum and maximum pin the height. The width goes back to -1, so fitWidthToTitle has
    // to come after this to have an effect.
    SetMinSize(wxSize(-1, height));
    SetMaxSize(wxSize(-1, height));
}

void DockCaption::paintCaption(wxDC& dc)
{
    const CaptionColours colours = captionColours(palette(), active_, IsEnabled());
    // Set before any button is drawn, as the icon colour also goes into the hover fill. Hidden
    // buttons get it too and have the right colour when they appear.
    for (const auto* list : {&extraButtons_, &buttons_}) {
        for (const RCPtr<DockButton>& button : *list)
            button->setIconColour(colours.icon);
    }

    const wxRect client(wxPoint(0, 0), GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.background));
    // The whole client area is filled because the background style leaves the erasing to the paint
    // handler.
    dc.DrawRectangle(client);

    const int percent = korr::gui::wx::dcDpiPercent(dc).x;
    const CaptionButtonLayout layout =
        layoutCaptionButtons(client, int(visibleButtons_.size()),
                             korr::gui::wx::scaleByDcDpi(dc, 16, 16), captionButtonGap(percent));
    for (size_t i = 0; i < visibleButtons_.size(); ++i) {
        // Besides placing the drawing, these rectangles are what visibleButtonAt tests until the
        // next paint.
        visibleButtons_[i]->setRect(layout.rects[i]);
        visibleButtons_[i]->draw(dc, this, colours.background);
    }

    // -1 stands for no icon; the start is worked out again below once a valid bitmap is known.
    int titleStart = captionTitleStart(-1);
    const wxBitmap iconBitmap = icon_.isEmpty() ? wxBitmap() : icon_.bitmapFor(this);
    if (iconBitmap.IsOk()) {
        // Centred in the height: a 16-pixel icon in a caption of 24 is drawn at y 4.
        dc.DrawBitmap(iconBitmap, 2, (client.height - iconBitmap.GetHeight()) / 2, true);
        titleStart = captionTitleStart(iconBitmap.GetWidth());
    }

    dc.SetFont(GetFont());
    dc.SetTextForeground(colours.text);
    const int available = layout.titleRight - titleStart;
    // With the title's right end at 60 and its start at 22 there are 38 pixels; when the buttons
    // leave none, no title is drawn.
    if (available < 1)
        return;
    const int textHeight = dc.GetTextExtent(title_).y;
    const int y = (client.height - textHeight) / 2;
    wxDCClipper clip(dc, wxRect(titleStart, y, available, textHeight));
    // The shortening measures through this dc, so the font has to be selected before it. The clip
    // above keeps whatever still runs over away from the buttons.
    const String shown = captionTitleText(
        title_, available, [&dc](const String& text) { return dc.GetTextExtent(text).x; });
    dc.DrawText(shown, titleStart, y);
}

void DockCaption::onPaint(wxPaintEvent&)
{
    korr::gui::wx::BufferedPaintDC dc(paintBuffer_, this);
    paintCaption(dc);
}

DockButton* DockCaption::visibleButtonAt(const wxPoint& point) const
{
    for (DockButton* button : visibleButtons_) {
        if (button->rect().Contains(point))
            return button;
    }
    return nullptr;
}

void DockCaption::releaseCapture()
{
    // ReleaseMouse may only be called by the window that holds the capture.
    if (HasCapture())
        ReleaseMouse();
}

void DockCaption::showTooltip(const String& tooltip)
{
    // Each mouse move comes through here, so an unchanged text is not set again.
    if (tooltip == shownTooltip_)
        return;
    shownTooltip_ = tooltip;
    if (tooltip.IsEmpty())
        UnsetToolTip();
    else
        SetToolTip(tooltip);
}

void DockCaption::onLeftDown(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    korr::GuardedPtr<DockCaption> self(this);
    if (owner_) {
        if (event.ControlDown()) {
            // A press with Control goes to the owner alone: it neither presses a button nor starts
            // a drag.
            owner_->selectForLayoutEditor();
            return;
        }
        owner_->select();
        // Selecting may have destroyed the caption; no member may be touched then.
        if (!self)
            return;
    }
    // Looked up after the selection, which may have changed the buttons.
    if (DockButton* button = visibleButtonAt(point)) {
        button->press();
        button->updateHover(point);
        // With the capture the release arrives here even when the pointer has left the caption.
        if (!HasCapture())
            CaptureMouse();
        if (hotButton_ && hotButton_.get() != button)
            hotButton_->clearHover();
        hotButton_ = button;
        Refresh();
        return;
    }
    // Reached only when no button lies under the point. This is the last step, so nothing is read
    // from the caption after the owner has taken over.
    if (owner_)
        owner_->startDrag(event.GetButton(), ClientToScreen(point));
}

void DockCaption::onMotion(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    DockButton* under = visibleButtonAt(point);
    // Done before the early returns, so that the tip also goes when the pointer moves off a button
    // onto the bare caption.
    showTooltip(under ? under->tooltip() : String());
    if (!hotButton_ && !under)
        return;
    // A pressed button stays hot until the release, wherever the pointer
    // goes: only its look follows the pointer.
    if (hotButton_ && hotButton_->isPressed()) {
        hotButton_->updateHover(point);
        Refresh();
        return;
    }
    if (hotButton_.get() != under) {
        if (hotButton_)
            hotButton_->clearHover();
        hotButton_ = under;
        if (!under) {
            releaseCapture();
            Refresh();
            return;
        }
    }
    // Here a button is under the pointer and is the hot one, since the branch above returned when
    // there was none.
    hotButton_->updateHover(point);
    Refresh();
}

void DockCaption::onLeave(wxMouseEvent&)
{
    if (!hotButton_)
        return;
    hotButton_->clearHover();
    // A pressed button stays hot, because onLeftUp needs it to end the press; an unpressed one is
    // let go.
    if (!hotButton_->isPressed())
        hotButton_.reset();
    Refresh();
}

void DockCaption::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // No release comes to end the press: it ends here, without a click.
    if (!hotButton_)
        return;
    // The press is cancelled before the reference goes, as the button may live on elsewhere and
    // would stay pressed.
    hotButton_->cancelPress();
    hotButton_.reset();
    Refresh();
}

void DockCaption::onLeftUp(wxMouseEvent& event)
{
    if (!hotButton_)
        return;
    // Asked for before the callbacks run, as the caption may be gone afterwards.
    Refresh();
    // The capture is given up first, so a callback that opens another window does not find the
    // mouse still held here.
    releaseCapture();
    // This reference keeps the button alive while its callbacks run, even if they destroy the
    // caption and its lists.
    const RCPtr<DockButton> button = hotButton_;
    korr::GuardedPtr<DockCaption> self(this);
    button->release(event.GetPosition());
    if (!self)
        return;
    button->clearHover();
    hotButton_.reset();
    Refresh();
}

void DockCaption::onSettingsChanged(korr::gui::wx::SettingsChangedEvent& event)
{
    // Skipping lets other handlers see the event as well; the system's font size may have changed
    // with the settings, so it is compared again.
    event.Skip();
    updateCaptionFont();
}

} // namespace txcore
