#pragma once
// Notifications ("toasts"): small message windows that fade in at the
// bottom-right corner of the main window with an icon, an HTML message, a
// close button and optional action buttons, and go away when the user
// dismisses them, their owner closes them or their auto-close delay ends.
// A toast takes the main window's font; its action buttons are text buttons
// sized to their captions.
//
// The one NotificationController keeps the open notifications in the order
// they were added and stacks their windows upward from the main window's
// corner, the first added lowest. Each window is a NotificationPopupFrame
// holding a NotificationPanel, which draws the content and animates the
// frame's transparency (300 ms fades, shown at alpha 248).
//
// The message is HTML. A caller that puts an outside text into it (an error
// message, a file name) passes it through notificationText first.
//
// Under a display without compositor the frames stay opaque; the alpha
// values are still worked out and can be read.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"
#include "gui/windows/ToastFader.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/event.h>
#include <wx/weakref.h>

class wxHtmlLinkEvent;

namespace korr::gui::wx {

class Button;
class HtmlView;
class ImageWidget;
class NotificationController;
class NotificationPanel;
class ShadowDecoratorFrame;

struct NotificationButton
{
    String label;
    String toolTip;
    std::function<void()> action;
    // A dismissing button closes the notification before its action runs and
    // is drawn highlighted.
    bool dismiss = false;
};

// Made with std::make_shared (the object and its count in one allocation);
// it can hand out shared references to itself.
struct Notification : std::enable_shared_from_this<Notification>
{
    Notification();

    // 1 error, 2 warning, 3 information.
    int level = 3;
    // Empty: the level's icon.
    Icon icon;
    // HTML.
    String message;
    // A new UUID in text form; callers may replace it.
    std::string id;
    std::vector<NotificationButton> buttons;
    // Called with the target of a link clicked in the message.
    std::function<void(const String&)> linkCallback;
    // The panel showing it; empty while no window shows it.
    wxWeakRef<NotificationPanel> panel;
};

using NotificationPtr = std::shared_ptr<Notification>;

// The colours of a dismissing (highlighted) button: the window colour moved
// 80 % toward the highlight, with the highlight's text; where that pair
// reads at less than kNotificationButtonContrast, the background moves
// further from the text (toward black under a light text, white under a dark
// one) in steps of 5 % until it does.
inline constexpr double kNotificationButtonContrast = 4.5;
struct NotificationButtonColours
{
    RgbaColour background;
    RgbaColour text;
};
NotificationButtonColours highlightedButtonColours(const RgbaColour& window,
                                                   const RgbaColour& highlight,
                                                   const RgbaColour& highlightText);

// The name of the image shown for a level without an icon of its own:
// "error.png" (1), "warning.png" (2), "info.png" (any other).
std::string notificationIconName(int level);

// A plain text made safe for a notification's HTML message.
String notificationText(const String& plain);

class NotificationController : public wxEvtHandler, public GuardedObject
{
public:
    static NotificationController& instance();

    NotificationController(const NotificationController&) = delete;
    NotificationController& operator=(const NotificationController&) = delete;

    // Raises korr::Exception "NotificationController: main window already
    // set" while one is set (a main window that was destroyed counts as
    // none). Follows the window's size, move, activation and paint.
    void setMainWindow(wxWindow* window);
    bool hasMainWindow() const { return mainWindow_.get() != nullptr; }
    wxWindow* mainWindow() const { return mainWindow_.get(); }

    // Appends it and shows its toast unless a panel already shows it.
    void add(const NotificationPtr& notification);
    // Removes every entry of it from the list and closes its toast; how many
    // entries there were.
    std::size_t remove(const NotificationPtr& notification);
    NotificationPtr find(const std::string& id) const;
    const std::vector<NotificationPtr>& notifications() const { return notifications_; }

    // One re-layout for a burst of size events, run by a posted call.
    void postDeferredUpdate();
    bool updatePending() const { return updatePending_; }
    // Stacks the toasts from the main window's bottom-right corner.
    void relayout();
    // How many re-layouts ran (for tests).
    int relayoutCount() const { return relayoutCount_; }

private:
    NotificationController() = default;

    void showToast(const NotificationPtr& notification);

    wxWeakRef<wxWindow> mainWindow_;
    OwnerFollower follower_{
        {[this] { postDeferredUpdate(); }, [this] { relayout(); }, [this] { relayout(); }}};
    std::vector<NotificationPtr> notifications_;
    bool updatePending_ = false;
    int relayoutCount_ = 0;
};

// The borderless frame of one toast, floating on the main window.
class NotificationPopupFrame : public Frame
{
public:
    explicit NotificationPopupFrame(wxWindow* mainWindow);
};

class NotificationPanel : public Panel
{
public:
    static constexpr int kFadeMs = 300;
    static constexpr int kTickMs = ToastFader::kTickMs;
    static constexpr int kShownAlpha = 248;

    NotificationPanel(NotificationController& controller, const NotificationPtr& notification,
                      NotificationPopupFrame* frame);
    ~NotificationPanel() override;

    void fadeIn();
    void fadeOut();
    // Forgets the notification (the controller drops it), then fades out
    // when shown, else hides at once.
    void close();
    // Stops the timer, hides the panel and its frame, and destroys the frame
    // from a later main-thread call.
    void hide();
    void setAlpha(int alpha);
    void setAutoClose(int milliseconds);
    // 0 without a frame or while hidden; the fade's value while fading; the
    // target alpha otherwise.
    int currentAlpha();
    // One tick of the fade and auto-close timer (every 30 ms while running).
    void onTimer();

    void setTargetAlpha(int alpha) { targetAlpha_ = alpha; }
    int targetAlpha() const { return targetAlpha_; }
    // The alpha last given to the frame.
    int alpha() const { return fader_.opacity(); }
    bool fading() const { return fader_.fading(); }
    bool fadingIn() const { return fader_.fadingIn(); }
    bool timerRunning() const { return fader_.timerRunning(); }
    int autoCloseMs() const { return autoCloseMs_; }
    const std::string& iconName() const { return iconName_; }
    // The window showing the icon, null when no icon resulted.
    ImageWidget* iconWindow() const { return iconWindow_; }
    NotificationPopupFrame* popupFrame() const { return frame_; }
    HtmlView* htmlView() const { return html_; }
    Button* closeButton() const { return closeButton_; }
    const std::vector<Button*>& buttons() const { return buttons_; }
    ShadowDecoratorFrame* shadow() const { return shadow_; }

    // Alpha at `elapsed` ms of a fade of `length` ms towards `target`.
    static int fadeAlpha(std::uint64_t elapsed, int length, int target, bool fadingIn)
    {
        return ToastFader::fadeAlpha(elapsed, length, target, fadingIn);
    }

private:
    void layoutContent();
    // Takes the notification out of the controller's list, once.
    void forgetNotification();
    void onLinkClicked(wxHtmlLinkEvent& event);

    NotificationController& controller_;
    std::weak_ptr<Notification> notification_;
    ImageWidget* iconWindow_ = nullptr;
    HtmlView* html_ = nullptr;
    Button* closeButton_ = nullptr;
    std::vector<Button*> buttons_;
    wxColour backgroundColour_;
    NotificationPopupFrame* frame_;
    ShadowDecoratorFrame* shadow_ = nullptr;
    std::string iconName_;
    int targetAlpha_ = 255;
    ToastFader fader_;
    int autoCloseMs_ = 0;
};

// For callers: each works on the controller's instance.
NotificationPtr showInformationNotification(const String& message,
                                            const std::vector<NotificationButton>& buttons = {});
NotificationPtr showWarningNotification(const String& message,
                                        const std::vector<NotificationButton>& buttons = {});
NotificationPtr showErrorNotification(const String& message,
                                      const std::vector<NotificationButton>& buttons = {});
NotificationPtr showNotification(int level, const Icon& icon, const String& message,
                                 const std::vector<NotificationButton>& buttons = {});
void closeNotification(const NotificationPtr& notification);
void closeNotificationById(const std::string& id);
void setNotificationAutoClose(const NotificationPtr& notification, int milliseconds);

} // namespace korr::gui::wx
