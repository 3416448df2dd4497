#pragma once
// The window that follows an installer download of the updater: the release
// notes of the new version, the download's progress and outcome, and, once the
// installer is there and trusted, the offer to install it. Installing starts
// the installer as a detached process and asks the main window to close so
// that the installer can replace the running program. Main thread only.
//
// The dialog knows the download only through UpdateDownload (the update
// checker's shared progress implements it) and checks and starts the installer
// through InstallerStart, so both can be replaced in tests.
//
// Starting the installer: its SHA-256 and its signature are checked again
// right before the start (the file may have been swapped since the download);
// only then is it made executable and started from an argument vector, never
// from a command line a shell would read. A start that fails is reported in
// an error box, and the main window then stays open.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"
#include "gui/windows/AppUpdateFeed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korr {
class ISettings;
}

namespace korr::gui::wx {

class Button;
class HtmlView;
class Label;
class ProgressBar;

// A running (or finished) installer download.
class UpdateDownload
{
public:
    using Snapshot = UpdateDownloadSnapshot;

    virtual ~UpdateDownload() = default;

    virtual Snapshot snapshot() const = 0;
    // Ends a download under way; the dialog hears of it no more.
    virtual void cancel() = 0;

    // The outcome, once, on the main thread: the item's error is empty when
    // the download and its checks succeeded.
    Signal1<AppUpdateItem> finished;
};

// How an installer is checked and started.
struct InstallerStart
{
    // Empty when the item's installer is trusted (its file has the item's
    // SHA-256 and a valid signature), otherwise the reason. Nothing is
    // started without an empty answer. verifyDownloadedInstaller with the
    // application's settings when empty.
    std::function<String(const AppUpdateItem& item)> verify;
    // Starts the program of the argument vector detached; false when it could
    // not be started. The platform's detached start when empty.
    std::function<bool(const std::vector<std::string>& argv)> launch;
};

// Checks the installer of the item once more (`verify`) and starts it: it is
// made executable for its owner only once the check passed, then started.
// Throws korr::Exception with the reason when the check fails and
// korr::WinApiException "CreateProcess" when it cannot be started.
void startInstaller(const AppUpdateItem& item, const InstallerStart& start);

class AppUpdaterProgressDialog : public Dialog
{
public:
    static constexpr const char* kGeometryKey = "AppUpdaterProgressDialog/geometry";

    // The settings keep the window's geometry (the user's settings when none
    // are given).
    AppUpdaterProgressDialog(wxWindow* parent, const AppUpdateItem& item,
                             std::shared_ptr<UpdateDownload> progress, InstallerStart start,
                             ISettings* settings = nullptr);
    // Cancels the download and keeps the geometry.
    ~AppUpdaterProgressDialog() override;

    // Once the download finished well: posts the installer's start
    // (startInstaller; when it started the main window is asked to close,
    // otherwise the reason is shown in an error box), then ends the dialog as
    // accepted.
    void accept() override;

    // Each tick of the animation timer.
    void onProgressTick();
    // The download's outcome.
    void onFinished(const AppUpdateItem& item);

    const AppUpdateItem& item() const { return item_; }
    // The bar shows no amount but a running pulse.
    bool pulsing() const { return pulsing_; }
    // The page the release notes are shown in.
    const wxString& notesPage() const { return notesPage_; }

    Label* whatsNewLabel = nullptr;
    HtmlView* htmlView = nullptr;
    Label* updatingLabel = nullptr;
    Label* statusLabel = nullptr;
    ProgressBar* progressBar = nullptr;
    Button* installButton = nullptr;
    Button* cancelButton = nullptr;

private:
    AppUpdateItem item_;
    std::shared_ptr<UpdateDownload> progress_;
    InstallerStart start_;
    ISettings* settings_ = nullptr;
    wxString notesPage_;
    bool pulsing_ = false;
    bool ready_ = false;
    SignalConnectionTemporary tickConnection_;
    SignalConnectionTemporary finishedConnection_;
};

} // namespace korr::gui::wx
