#pragma once
// The GUI half of the updater, one per application: it starts update checks,
// tells the user what they found (a notification when the main window holds
// the notifications, else a toaster on the top window), asks before an update
// and opens the download dialog. The network half is AppUpdateCheckerPrivate.
//
// Texts from outside (an error, a version from the feed) are escaped before
// they go into a notification's HTML.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/windows/AppUpdateChecker.h"
#include "gui/windows/Notification.h"

#include <functional>
#include <memory>
#include <wx/weakref.h>

namespace korr {
class ISettings;
}

namespace korr::gui::wx {

class AppUpdaterProgressDialog;
class SimpleToaster;

class AppUpdater : public GuardedObject
{
public:
    static constexpr const char* kEnabledKey = "updates/enabled";

    // "updates/enabled" and the pinned installer key live in `settings`
    // (the application's settings when null).
    explicit AppUpdater(ISettings* settings = nullptr);
    // Closes the toaster or notification it shows.
    ~AppUpdater() override;
    AppUpdater(const AppUpdater&) = delete;
    AppUpdater& operator=(const AppUpdater&) = delete;

    // Checks when updatesEnabled; the result is only shown when an update
    // is there.
    void checkForUpdatesAuto(const String& url);
    // The user asked: every result is shown.
    void checkForUpdates(const String& url);

    bool updatesEnabled() const;
    void setUpdatesEnabled(bool enabled);

    void onCheckResult(const AppUpdateInfo& info);
    void showUpdateNotification(const AppUpdateItem& item);
    // The task dialog that offers the update.
    void promptUpdate(const AppUpdateItem& item);
    void showCheckError(const String& text);
    void showUpToDate();
    void closeNotice();
    // Stores the installer in the Downloads folder, starts (or reuses) its
    // download and opens the download dialog. The checker's exceptions reach
    // the caller.
    void downloadAndInstall(const AppUpdateItem& item);

    std::shared_ptr<AppUpdateCheckerPrivate> checker;
    wxWeakRef<SimpleToaster> toaster;
    NotificationPtr notification;

    // Where installers are stored: the user's Downloads folder unless set.
    void setDownloadsFolder(const String& folder) { downloadsFolder_ = folder; }
    String downloadsFolder() const;
    // The download dialog opened last, while it lives.
    AppUpdaterProgressDialog* progressDialog() const;

private:
    ISettings& settings() const;
    // The notice of one kind: a notification with the main window, else a
    // toaster on the top window.
    struct Notice
    {
        int level;
        const char* icon;
        String html;
        String title;
        String text;
        const char* toasterIcon;
        bool offersDownload;
    };
    void showNotice(const Notice& notice, const AppUpdateItem* item);

    ISettings* settings_;
    String downloadsFolder_;
    wxWeakRef<wxWindow> progressDialog_;
};

} // namespace korr::gui::wx
