/*
 * Builds toast windows, stacks them at the main window's corner and closes them along two paths. A
 * show function fills a Notification and passes it to the controller's add, which lists it, builds
 * frame and panel, places the stack and starts the fade-in. Closing from outside runs remove,
 * close and fadeOut; an elapsed delay runs onTimer, fadeOut and hide. Both paths pass through
 * forgetNotification, which cuts the link between panel and notification before it calls remove,
 * so the mutual calls end. The controller's list holds strong references, while panels hold weak
 * ones.
 */
#include "gui/windows/Notification.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourContrast.h"
#include "core/foundation/values/Uuid.h"
#include "core/foundation/xml/XmlTextWriter.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/windows/CloseGlyph.h"
#include "gui/windows/ShadowDecoratorFrame.h"

#include <algorithm>
#include <wx/html/htmlcell.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// Theme colours of the toast (entries of the system colour table).
constexpr int kBackground = wxSYS_COLOUR_WINDOW;           // 5
constexpr int kCloseGlyph = wxSYS_COLOUR_WINDOWTEXT;       // 8
constexpr int kHighlight = wxSYS_COLOUR_HIGHLIGHT;         // 13
constexpr int kHighlightText = wxSYS_COLOUR_HIGHLIGHTTEXT; // 14
constexpr int kButtonFace = wxSYS_COLOUR_BTNFACE;          // 15

// Measured in the panel's font to get the message width: 65 characters, so the width follows the
// font instead of a fixed pixel count.
const char* const kWidthSample =
    "1234567890 1234567890 1234567890 1234567890 1234567890 1234567890";

// Gives the #RRGGBB form that the bgcolor and text attributes in layoutContent need.
wxString htmlColour(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_HTML_SYNTAX);
}

} // namespace

// The mix works per channel: a window value of 255 and a highlight value of 0 give 51 at 0.8. That
// is only the starting ground, which groundUnderText may still move; the text colour is returned
// unchanged.
NotificationButtonColours highlightedButtonColours(const RgbaColour& window,
                                                   const RgbaColour& highlight,
                                                   const RgbaColour& highlightText)
{
    // Away from the text: darker under a light text, lighter under a dark one.
    return {ui::groundUnderText(RgbaColour::mix(window, highlight, 0.8), highlightText,
                                kNotificationButtonContrast),
            highlightText};
}

Notification::Notification() : id(Uuid(Uuid::CreateNew).toString().ToStdString()) {}

std::string notificationIconName(int level)
{
    switch (level) {
    case 1:
        return "error.png";
    case 2:
        return "warning.png";
    default:
        return "info.png";
    }
}

String notificationText(const String& plain)
{
    return XmlTextWriter::escapeHtmlText(plain);
}

// --- controller -----------------------------------------------------------

NotificationController& NotificationController::instance()
{
    static NotificationController controller;
    return controller;
}

// The check comes before any change, so a refused call leaves the current window set and followed.
void NotificationController::setMainWindow(wxWindow* window)
{
    if (hasMainWindow())
        throw Exception("NotificationController: main window already set");
    mainWindow_ = window;
    follower_.follow(window);
}

void NotificationController::add(const NotificationPtr& notification)
{
    if (!notification)
        return;
    // Listed before the toast is built, because showToast calls relayout, which places only what
    // is in the list.
    notifications_.push_back(notification);
    if (!notification->panel)
        showToast(notification);
}

std::size_t NotificationController::remove(const NotificationPtr& given)
{
    // A copy: `given` may be an element of the list.
    const NotificationPtr notification = given;
    if (!notification)
        return 0;
    // Erased before the panel is closed: close() comes back into remove() through
    // forgetNotification. That inner call finds no entry and a null panel, so it goes no deeper,
    // and the count returned here is still the outer one.
    const std::size_t removed = std::erase(notifications_, notification);
    if (NotificationPanel* panel = notification->panel.get())
        panel->close();
    // The toasts above the removed one move down.
    postDeferredUpdate();
    return removed;
}

// Callers may replace ids, so two entries can share one; the one added first wins. An unknown id
// gives null.
NotificationPtr NotificationController::find(const std::string& id) const
{
    for (const auto& notification : notifications_)
        if (notification->id == id)
            return notification;
    return nullptr;
}

void NotificationController::postDeferredUpdate()
{
    // updatePending_ marks a call as already posted, and relayout clears it when it runs.
    postOnce(this, updatePending_, &NotificationController::relayout);
}

void NotificationController::relayout()
{
    // Cleared ahead of the early returns; otherwise a run without a main window would leave the
    // flag set and hold back later posts.
    updatePending_ = false;
    wxWindow* main = mainWindow_.get();
    if (!main)
        return;
    ++relayoutCount_;
    // The owner's paints and moves come here too: with no toast there is
    // nothing to place, and nothing to ask of the window system.
    if (notifications_.empty())
        return;
    // The client area's origin in screen coordinates plus its size is its bottom-right corner on
    // the screen.
    const wxPoint corner = main->ClientToScreen(wxPoint(0, 0)) + main->GetClientSize();
    // Ten pixels at 100 percent, 15 at 150 percent.
    const int margin = dpiPercent(main) * 10 / 100;
    const int x = corner.x - margin;
    int y = corner.y - margin;
    // Example at 100 percent with the corner at (1000, 800): x is 990 and y starts at 790. A toast
    // of 300 x 80 goes to (690, 710), then y drops by 90 to 700, which is the bottom edge of the
    // next toast. Right edges line up whatever the widths.
    for (const auto& notification : notifications_) {
        NotificationPanel* panel = notification->panel.get();
        // An entry without a panel takes no room in the stack.
        if (!panel)
            continue;
        NotificationPopupFrame* frame = panel->popupFrame();
        const wxSize size = frame->GetSize();
        frame->Move(x - size.x, y - size.y);
        y -= size.y + margin;
    }
}

void NotificationController::showToast(const NotificationPtr& notification)
{
    wxWindow* main = mainWindow_.get();
    // Without a main window the notification stays listed but gets no panel, and relayout passes
    // over it.
    if (!main)
        return;
    auto* frame = new NotificationPopupFrame(main);
    // The toast reads in the main window's font (a frame inherits nothing
    // of its owner by itself); its controls inherit it from the frame.
    frame->SetFont(main->GetFont());
    auto* panel = new NotificationPanel(*this, notification, frame);
    // Linked before relayout, which finds the frame through this reference. The same reference
    // keeps add() from building a second toast.
    notification->panel = panel;
    panel->setTargetAlpha(NotificationPanel::kShownAlpha);
    // The panel's constructor has already fitted it to its content. The frame must have that size
    // before relayout, which computes the position from it, and fadeIn comes last so that the
    // toast appears in its final place.
    frame->SetClientSize(panel->GetSize());
    relayout();
    panel->fadeIn();
}

// --- frame ------------------------------------------------------------------

NotificationPopupFrame::NotificationPopupFrame(wxWindow* mainWindow)
    : Frame(mainWindow, "NotificationPanel", wxDefaultPosition, wxDefaultSize, "NotificationPanel")
{
    setPaintMenuSeparator(false);
}

// --- panel ------------------------------------------------------------------

NotificationPanel::NotificationPanel(NotificationController& controller,
                                     const NotificationPtr& notification,
                                     NotificationPopupFrame* frame)
    : Panel(frame, "NotificationPanel", wxTAB_TRAVERSAL), controller_(controller),
      notification_(notification), backgroundColour_(systemColour(kBackground)), frame_(frame),
      fader_(*this, frame, [this] { onTimer(); })
{
    const SmartColour background(kBackground);
    setBackgroundSmartColour(background);

    const int dpi = dpiPercent(this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    Icon icon = notification->icon;
    // An icon without a drawing source counts as not given, and the level chooses one. If loading
    // that gives no source either, the toast is built without an icon window.
    if (!icon.drawingSource()) {
        iconName_ = notificationIconName(notification->level);
        icon = loadIcon(iconName_);
    } else {
        iconName_ = icon.name().ToStdString();
    }
    if (icon.drawingSource()) {
        const wxBitmap bitmap = icon.bitmap(dpi);
        if (bitmap.IsOk()) {
            iconWindow_ = new ImageWidget(this, wxBitmapBundle(bitmap));
            row->Add(iconWindow_, 0, wxALL, 5 * dpi / 100);
        }
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    // No border: the message is part of the toast, not a field (a custom
    // theme would otherwise frame it).
    html_ = new HtmlView(this, wxDefaultPosition, wxDefaultSize,
                         wxHW_SCROLLBAR_NEVER | wxBORDER_NONE, "htmlWindow");
    html_->SetBackgroundColour(backgroundColour_);
    // The message in the panel's font size (the HTML view's own default is
    // the GUI library's normal font).
    html_->SetStandardFonts(GetFont().GetPointSize());
    html_->Bind(wxEVT_HTML_LINK_CLICKED, &NotificationPanel::onLinkClicked, this);
    column->Add(html_, 0, wxALL, 5 * dpi / 100);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    for (std::size_t i = 0; i < notification->buttons.size(); ++i) {
        const NotificationButton& entry = notification->buttons[i];
        // A text button: it shows its caption and takes the caption's size
        // plus the button's padding in the panel's font.
        auto* button = new Button(this, entry.label);
        if (!entry.toolTip.empty())
            button->SetToolTip(entry.toolTip);
        if (entry.dismiss) {
            // The highlighted look; GTK's native button has no colours for
            // its hover and pressed states (14 and 13 in the toolkit-drawn
            // button).
            const NotificationButtonColours colours = highlightedButtonColours(
                toRgba(systemColour(kBackground)), toRgba(systemColour(kHighlight)),
                toRgba(systemColour(kHighlightText)));
            button->SetBackgroundColour(toColour(colours.background));
            button->SetForegroundColour(toColour(colours.text));
        }
        const bool dismiss = entry.dismiss;
        std::function<void()> action = entry.action;
        // A weak reference, so that the button's handler does not keep the notification alive. The
        // action is copied for a similar reason: it still runs after the notification is gone.
        std::weak_ptr<Notification> weak = notification;
        // Removing the notification closes this very panel, but hide() leaves the frame's
        // destruction to a later call, so the button and its captured action still exist when the
        // action runs afterwards.
        button->clicked.connect([this, dismiss, action, weak] {
            if (dismiss)
                if (NotificationPtr n = weak.lock())
                    controller_.remove(n);
            if (action)
                action();
        });
        buttonRow->Add(button, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5 * dpi / 100);
        buttons_.push_back(button);
    }
    // Holds only the stretch spacer in this case and was not handed to a parent sizer, so it is
    // deleted here; otherwise the column takes ownership.
    if (buttons_.empty())
        delete buttonRow;
    else
        column->Add(buttonRow, 0, wxEXPAND | wxALL, 5 * dpi / 100);
    row->Add(column, 1, wxEXPAND);

    // At 150 percent this is a 36 pixel button around a 24 pixel glyph.
    const int closeSize = 24 * dpi / 100;
    closeButton_ =
        new Button(this, wxBitmapBundle(closeGlyph(16 * dpi / 100, systemColour(kCloseGlyph))),
                   wxID_ANY, wxBU_EXACTFIT | wxBORDER_NONE);
    closeButton_->SetMinSize(wxSize(closeSize, closeSize));
    closeButton_->SetBackgroundColour(backgroundColour_);
    closeButton_->SetForegroundColour(systemColour(kButtonFace));
    closeButton_->clicked.connect([this] { close(); });
    row->Add(closeButton_, 0, wxALIGN_TOP | wxALL, 2 * dpi / 100);

    SetSizer(row);
    // Needs the sizer set just before, since it fits the panel through GetSizer().
    layoutContent();

    shadow_ = new ShadowDecoratorFrame(frame, 16 * dpi / 100);
}

// Covers a panel destroyed without hide(), for example together with its frame: the timer must not
// call into it any more. After forgetNotification the weak reference is empty and there is no link
// left to clear.
NotificationPanel::~NotificationPanel()
{
    fader_.stopTimer();
    if (NotificationPtr n = notification_.lock())
        n->panel = nullptr;
}

// Sizes the HTML view to its message, then the panel to the view. The view has no scrollbars, so
// its minimum size has to hold the whole content.
void NotificationPanel::layoutContent()
{
    NotificationPtr notification = notification_.lock();
    const String message = notification ? notification->message : String();
    const int width = GetTextExtent(kWidthSample).x;
    html_->SetSize(width, -1);
    html_->SetPage("<html><body bgcolor=\"" + htmlColour(backgroundColour_) + "\" text=\"" +
                   htmlColour(systemColour(kCloseGlyph)) + "\">" + message + "</body></html>");
    wxHtmlContainerCell* cell = html_->GetInternalRepresentation();
    int contentWidth = width;
    int contentHeight = 0;
    if (cell) {
        // Line breaks, and so the height, are known only after a layout at a given width.
        cell->Layout(width);
        // Content that cannot wrap may be wider than the sample. With a sample of 400 pixels and a
        // cell needing 520 the view becomes 520 wide; a short message still gets 400.
        contentWidth = std::max(width, cell->GetMaxTotalWidth());
        contentHeight = cell->GetHeight();
    }
    html_->SetMinSize(wxSize(contentWidth, contentHeight));
    html_->SetSize(contentWidth, contentHeight);
    // Fits the panel to the sizer's minimum, the size showToast and fadeIn then give to the frame.
    GetSizer()->SetSizeHints(this);
    Layout();
}

void NotificationPanel::onLinkClicked(wxHtmlLinkEvent& event)
{
    // The locked pointer keeps the notification, and with it the callback being run, alive even if
    // the callback closes the toast.
    NotificationPtr notification = notification_.lock();
    if (notification && notification->linkCallback)
        notification->linkCallback(String(event.GetLinkInfo().GetHref()));
}

int NotificationPanel::currentAlpha()
{
    if (!frame_ || !frame_->IsShown())
        return 0;
    if (fader_.fading())
        return fader_.fadeOpacity(targetAlpha_);
    return targetAlpha_;
}

void NotificationPanel::setAlpha(int alpha)
{
    fader_.setOpacity(alpha);
}

void NotificationPanel::fadeIn()
{
    Show();
    frame_->SetClientSize(GetSize());
    // Made fully transparent before it is shown, so it does not flash up at an earlier opacity.
    // Showing without activation leaves the keyboard focus where the user is working.
    setAlpha(0);
    frame_->ShowWithoutActivating();
    fader_.startFade(true, kFadeMs);
}

void NotificationPanel::fadeOut()
{
    fader_.startFade(false, kFadeMs);
}

// One timer and one clock serve both the fades and the auto-close delay. A running fade takes the
// whole tick, so the delay is looked at only between fades.
void NotificationPanel::onTimer()
{
    if (fader_.fading()) {
        const std::uint64_t elapsed = fader_.elapsedMs();
        setAlpha(fadeAlpha(elapsed, kFadeMs, targetAlpha_, fader_.fadingIn()));
        if (elapsed >= std::uint64_t(kFadeMs)) {
            // With a delay set the timer keeps running after the fade-in, as it has to measure
            // that delay next.
            if (autoCloseMs_ == 0)
                fader_.stopTimer();
            fader_.endFade();
            // The delay counts from the end of the fade-in. With 5000 ms, the fade-out starts at
            // the first tick past 5000 ms after that point and takes another 300 ms.
            fader_.restartClock();
            // The end of a fade-out is where the toast really goes: hide() drops the notification
            // and the frame.
            if (!fader_.fadingIn()) {
                fader_.stopTimer();
                hide();
            }
        }
        return;
    }
    if (autoCloseMs_ > 0) {
        if (!fader_.timerRunning())
            fader_.startTimer();
        else if (fader_.elapsedMs() > std::uint64_t(autoCloseMs_))
            fadeOut();
    }
}

void NotificationPanel::setAutoClose(int milliseconds)
{
    // Zero, or a negative value raised to zero, means no auto-close.
    autoCloseMs_ = std::max(0, milliseconds);
    fader_.restartClock();
    if (!fader_.timerRunning())
        fader_.startTimer();
}

// Both links are cut before remove() is called. If the panel were still set, remove() would call
// close() again and the two would recurse. The local pointer keeps the notification alive
// meanwhile, and a second call finds the weak reference empty and does nothing.
void NotificationPanel::forgetNotification()
{
    if (NotificationPtr notification = notification_.lock()) {
        notification_.reset();
        notification->panel = nullptr;
        controller_.remove(notification);
    }
}

void NotificationPanel::close()
{
    // The entry leaves the list before the fade, so the other toasts can move down while this one
    // fades. An auto-closing toast instead keeps its place until its fade ends.
    forgetNotification();
    if (IsShown()) {
        fadeOut();
    } else {
        fader_.endFade();
        hide();
    }
}

void NotificationPanel::hide()
{
    // A toast that closes by itself (its auto-close delay) takes its
    // notification out of the list too, so the list holds only open ones.
    forgetNotification();
    fader_.stopTimer();
    Hide();
    if (!frame_)
        return;
    frame_->Hide();
    // hide() can run inside the panel's own timer tick or a button's handler, so destroying the
    // frame here would pull the panel away from under its caller.
    destroyLater(frame_);
}

// --- functions for callers --------------------------------------------------

NotificationPtr showNotification(int level, const Icon& icon, const String& message,
                                 const std::vector<NotificationButton>& buttons)
{
    auto notification = std::make_shared<Notification>();
    notification->level = level;
    notification->icon = icon;
    notification->message = message;
    notification->buttons = buttons;
    // The fields must be filled before add(), because the panel reads icon, message and buttons
    // while it is built. linkCallback is read at each click, so a caller can still set it on the
    // returned pointer.
    NotificationController::instance().add(notification);
    return notification;
}

NotificationPtr showInformationNotification(const String& message,
                                            const std::vector<NotificationButton>& buttons)
{
    // The empty icon makes the panel take the image of the level.
    return showNotification(3, Icon(), message, buttons);
}

NotificationPtr showWarningNotification(const String& message,
                                        const std::vector<NotificationButton>& buttons)
{
    return showNotification(2, Icon(), message, buttons);
}

NotificationPtr showErrorNotification(const String& message,
                                      const std::vector<NotificationButton>& buttons)
{
    return showNotification(1, Icon(), message, buttons);
}

void closeNotification(const NotificationPtr& notification)
{
    NotificationController::instance().remove(notification);
}

void closeNotificationById(const std::string& id)
{
    if (NotificationPtr notification = NotificationController::instance().find(id))
        NotificationController::instance().remove(notification);
}

// The delay is kept by the panel, not the notification, so this has no effect on a notification
// without a toast.
void setNotificationAutoClose(const NotificationPtr& notification, int milliseconds)
{
    if (notification)
        if (NotificationPanel* panel = notification->panel.get())
            panel->setAutoClose(milliseconds);
}

} // namespace korr::gui::wx
