#include "gui/windows/AppUpdater.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/App.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/AppUpdaterProgressDialog.h"
#include "gui/windows/InstallerTrust.h"
#include "gui/windows/TaskDialog.h"
#include "gui/windows/Toaster.h"

#include <filesystem>
#include <system_error>
#include <wx/app.h>
#include <wx/utils.h>

namespace korr::gui::wx {

namespace {

constexpr int kFadeMs = 300;
// Bottom right of the owner's client area, 1 pixel from its edges.
constexpr int kToasterPlacement = wxRIGHT | wxBOTTOM;
constexpr int kToasterOffset = 1;

wxWindow* updaterTopWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The dialog's view of the checker's download.
class ProgressDownload : public UpdateDownload
{
public:
    explicit ProgressDownload(std::shared_ptr<AppUpdateProgressShared> progress)
        : progress_(std::move(progress))
    {
        connection_ =
            progress_->finished.connect([this](const AppUpdateItem& item) { finished(item); });
    }
    ~ProgressDownload() override { connection_.disconnect(); }

    Snapshot snapshot() const override { return progress_->snapshot(); }
    void cancel() override { progress_->closeDownload(); }

private:
    std::shared_ptr<AppUpdateProgressShared> progress_;
    SignalConnectionTemporary connection_;
};

} // namespace

AppUpdater::AppUpdater(ISettings* settings)
    : checker(std::make_shared<AppUpdateCheckerPrivate>(settings)), settings_(settings)
{
    checker->updateInfo.connect(this, &AppUpdater::onCheckResult);
}

AppUpdater::~AppUpdater()
{
    closeNotice();
    checker.reset();
}

ISettings& AppUpdater::settings() const
{
    return settings_ ? *settings_ : appSettings();
}

void AppUpdater::checkForUpdatesAuto(const String& url)
{
    if (!updatesEnabled()) {
        logging::logInfo("Check for updates is disabled");
        return;
    }
    logging::logInfo("Checking for updates (auto): ", url);
    checker->check(url, false);
}

void AppUpdater::checkForUpdates(const String& url)
{
    logging::logInfo("Checking for updates: ", url);
    checker->check(url, true);
}

bool AppUpdater::updatesEnabled() const
{
    return settings().value(kEnabledKey, Variant(true)).toBool();
}

void AppUpdater::setUpdatesEnabled(bool enabled)
{
    settings().setValue(kEnabledKey, Variant(enabled));
}

void AppUpdater::onCheckResult(const AppUpdateInfo& info)
{
    if (info.items.empty())
        return;
    const AppUpdateItem& item = info.items.front();
    try {
        if (!item.error.empty()) {
            logging::logError("Update check fail: ", item.error);
            if (info.manual)
                showCheckError(item.error);
            return;
        }
        const bool newer = AppUpdateVersion(item.version) > AppUpdateVersion(appVersion());
        if (newer && info.manual)
            promptUpdate(item);
        else if (newer)
            showUpdateNotification(item);
        else if (info.manual)
            showUpToDate();
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        const String text = own ? own->message() : String(e.what());
        logging::logError("Update check exception: ", text);
        if (info.manual)
            showCheckError(text);
    }
}

void AppUpdater::closeNotice()
{
    if (SimpleToaster* shown = toaster.get())
        shown->close();
    if (notification) {
        closeNotification(notification);
        notification.reset();
    }
}

void AppUpdater::showCheckError(const String& text)
{
    showNotice(
        {1, nullptr,
         String(translate("<b>Update Check Error</b><br/>An error occurred whilst checking for "
                          "updates:<br/>%0"))
             .arg(notificationText(text)),
         translate("Update Check Error"),
         String(translate("An error occurred whilst checking for updates:\n\n%0")).arg(text),
         "error.48x48.png", false},
        nullptr);
}

void AppUpdater::showUpToDate()
{
    showNotice(
        {3, nullptr,
         String(translate("<b>No Updates Available</b><br/>You are already up to "
                          "date.<br/>%0 %1"))
             .arg(notificationText(appName()))
             .arg(notificationText(appVersion())),
         translate("No Updates Available"),
         String(translate("You are already up to date.\n\n%0 %1")).arg(appName()).arg(appVersion()),
         "tick.48x48.png", false},
        nullptr);
}

void AppUpdater::showUpdateNotification(const AppUpdateItem& item)
{
    showNotice(
        {3, "app-update.png",
         String(translate("<b>Update Available</b><br/>%0 version %1 is available to "
                          "download."))
             .arg(notificationText(appName()))
             .arg(notificationText(item.version)),
         translate("Update Available"),
         String(translate("%0 version %2 available to download.")).arg(appName()).arg(item.version),
         "app-update.48x48.png", true},
        &item);
}

void AppUpdater::showNotice(const Notice& notice, const AppUpdateItem* item)
{
    closeNotice();
    // The action runs later, from a click: only while this updater lives.
    GuardedPtr<AppUpdater> self(this);
    const AppUpdateItem offered = item ? *item : AppUpdateItem();
    auto install = [self, offered] {
        if (AppUpdater* updater = self.get())
            updater->downloadAndInstall(offered);
    };

    if (NotificationController::instance().hasMainWindow()) {
        std::vector<NotificationButton> buttons;
        if (notice.offersDownload) {
            buttons.push_back({translate("Download & Install Update..."), String(), install, true});
            buttons.push_back({translate("Remind Me Later"), String(), {}, true});
        }
        if (notice.icon)
            notification =
                showNotification(notice.level, loadIcon(notice.icon), notice.html, buttons);
        else if (notice.level == 1)
            notification = showErrorNotification(notice.html, buttons);
        else
            notification = showInformationNotification(notice.html, buttons);
        return;
    }

    wxWindow* owner = updaterTopWindow();
    if (!owner) {
        logging::logWarning("AppUpdater: no window to show the notice on: ", notice.title);
        return;
    }
    auto* shown = new SimpleToaster(owner);
    toaster = shown;
    shown->setPlacement(kToasterOffset, kToasterOffset, kToasterPlacement);
    shown->setDestroyOnHide(true);
    shown->setSemiTransparent();
    shown->setText(notice.title, notice.text);
    shown->setIcon(loadIcon(notice.toasterIcon));
    if (notice.offersDownload) {
        shown->setButtonLabel(translate("Download & Install Update..."));
        shown->buttonClicked.connect(install);
    }
    shown->layout();
    shown->show(kFadeMs, 1);
}

void AppUpdater::promptUpdate(const AppUpdateItem& item)
{
    TaskDialogInfo info;
    info.title = appName();
    info.heading = String(translate("Update %0?")).arg(appName());
    info.text = translate("An newer version is available to download.");
    info.icon = loadIcon("app-update.48x48.png");
    // The update link answers Yes.
    TaskDialogInfo::addButton(info.commandLinks, wxID_YES,
                              String(translate("Update to version %0")).arg(item.version), 0, 0,
                              loadIcon("go.png"),
                              String(translate("You are currently running version %0"))
                                  .arg(AppUpdateVersion(appVersion()).shortText()));
    TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, translate("Cancel"), 0,
                              ButtonDescription::kMiddle);
    info.verificationText = translate("Check for updates automatically");
    info.verificationChecked = updatesEnabled();

    int answer = wxID_CANCEL;
    bool automatic = info.verificationChecked;
    {
        TaskDialog dialog(updaterTopWindow(), info);
        answer = dialog.ShowModal();
        automatic = dialog.isVerificationChecked();
    }
    setUpdatesEnabled(automatic);
    if (answer == wxID_YES)
        downloadAndInstall(item);
}

String AppUpdater::downloadsFolder() const
{
    return downloadsFolder_.empty() ? specialFolder(7) : downloadsFolder_;
}

AppUpdaterProgressDialog* AppUpdater::progressDialog() const
{
    return static_cast<AppUpdaterProgressDialog*>(progressDialog_.get());
}

void AppUpdater::downloadAndInstall(const AppUpdateItem& item)
{
    closeNotice();
    wxBusyCursor busy;

    AppUpdateItem download = item;
    const String folder = downloadsFolder();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::u8path(folder.toUtf8()), ignored);
    download.filePath = combinePath(folder, installerFileName(item.name, item.version));

    const std::shared_ptr<AppUpdateProgressShared> progress =
        checker->downloadAndCheckUpdate(download);

    // Checked again right before the start, with the same pinned key.
    ISettings* keys = settings_;
    InstallerStart start;
    start.verify = [keys](const AppUpdateItem& installer) {
        String problem;
        const ISettings& settings = keys ? *keys : appSettings();
        if (!verifyDownloadedInstaller(installer, problem, settings) && problem.empty())
            problem = translate("The installer is not signed.");
        return problem;
    };
    auto* dialog = new AppUpdaterProgressDialog(updaterTopWindow(), download,
                                                std::make_shared<ProgressDownload>(progress),
                                                std::move(start), keys);
    dialog->destroyOnClose = true;
    progressDialog_ = dialog;
    dialog->Show();
}

} // namespace korr::gui::wx
