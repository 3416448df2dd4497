#include "gui/windows/AppUpdaterProgressDialog.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NumberText.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/ui/ColourText.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/InstallerTrust.h"
#include "platform/shell/Launch.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>

namespace korr::gui::wx {
namespace {

constexpr int kUpdateBarRange = 1000;
// Caption, system menu, close box and resizable border.
constexpr long kUpdateDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

String htmlColourText(const wxColour& colour)
{
    return colourHexText(RgbaColour{colour.Red(), colour.Green(), colour.Blue(), 255});
}

} // namespace

void startInstaller(const AppUpdateItem& item, const InstallerStart& start)
{
    // Digest and signature first: a file that changed since the download is
    // not ours.
    String problem;
    if (start.verify)
        problem = start.verify(item);
    else if (!verifyDownloadedInstaller(item, problem, appSettings()) && problem.empty())
        problem = translate("The installer is not signed.");
    if (!problem.empty())
        throw Exception(problem);

    // Executable only now that it passed the checks.
    std::error_code error;
    std::filesystem::permissions(item.filePath.toUtf8(), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    if (error)
        throw WinApiException(String("CreateProcess"), std::uint32_t(error.value()));

    const std::vector<std::string> argv{item.filePath.toUtf8()};
    const bool started = start.launch ? start.launch(argv) : platform::launchDetached(argv);
    if (!started)
        throw WinApiException(String("CreateProcess"), std::uint32_t(errno ? errno : ENOEXEC));
}

AppUpdaterProgressDialog::AppUpdaterProgressDialog(wxWindow* parent, const AppUpdateItem& item,
                                                   std::shared_ptr<UpdateDownload> progress,
                                                   InstallerStart start, ISettings* settings)
    : Dialog(parent, String(translate("Update %0")).arg(appName()), kUpdateDialogStyle),
      item_(item), progress_(std::move(progress)), start_(std::move(start)), settings_(settings)
{
    whatsNewLabel = new Label(this, String(translate("Whats new in %0")).arg(item_.version));
    htmlView = new HtmlView(this);
    updatingLabel = new Label(this, String(translate("Updating to %0")).arg(item_.version));
    statusLabel = new Label(this, translate("Connecting..."));
    progressBar = new ProgressBar(this, wxID_ANY, kUpdateBarRange, wxGA_HORIZONTAL);
    installButton = makeLabelledOkButton(this, translate("Install"));
    installButton->Disable();
    installButton->Hide();
    cancelButton = makeCancelButton(this);

    const int border = FromDIP(10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(whatsNewLabel, 0, wxEXPAND | wxBOTTOM, border / 2);
    column->Add(htmlView, 1, wxEXPAND | wxBOTTOM, border);
    column->Add(progressBar, 0, wxEXPAND | wxBOTTOM, border / 2);
    column->Add(updatingLabel, 0, wxEXPAND | wxBOTTOM, border / 2);
    column->Add(statusLabel, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(installButton, 0, wxRIGHT, border / 2);
    buttons->Add(cancelButton, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxLEFT | wxTOP | wxRIGHT, border);
    top->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(top);

    tickConnection_ =
        AnimTimer::shared()->tick.connect(this, &AppUpdaterProgressDialog::onProgressTick);
    if (progress_)
        finishedConnection_ =
            progress_->finished.connect(this, &AppUpdaterProgressDialog::onFinished);

    const wxColour text = isDarkTheme() ? wxColour(200, 200, 200) : GetForegroundColour();
    notesPage_ = String("<html><body bgcolor=\"%0\" text=\"%1\">")
                     .arg(htmlColourText(systemColour(5)))
                     .arg(htmlColourText(text)) +
                 item_.whatsNew + "</body></html>";
    htmlView->SetPage(notesPage_);

    SetSize(scaleByDpi(this, 480, 480));
    Centre(wxBOTH);
    if (!settings_)
        settings_ = &userSettings();
    restoreGeometry(*this, *settings_, kGeometryKey);
}

AppUpdaterProgressDialog::~AppUpdaterProgressDialog()
{
    tickConnection_.disconnect();
    finishedConnection_.disconnect();
    if (progress_)
        progress_->cancel();
    saveGeometry(*this, *settings_, kGeometryKey);
    progress_.reset();
}

void AppUpdaterProgressDialog::onProgressTick()
{
    if (!progress_)
        return;
    const UpdateDownload::Snapshot snapshot = progress_->snapshot();
    if (snapshot.complete) {
        pulsing_ = false;
        progressBar->setValue(kUpdateBarRange);
    } else if (snapshot.total != 0) {
        pulsing_ = false;
        const std::uint64_t done = std::min(snapshot.done, snapshot.total);
        progressBar->setValue(int(done * kUpdateBarRange / snapshot.total));
        const String status = String(translate("%0 of %1"))
                                  .arg(byteSizeText(snapshot.done))
                                  .arg(byteSizeText(snapshot.total));
        if (statusLabel->text() != status)
            statusLabel->SetLabel(status);
    } else {
        pulsing_ = true;
        progressBar->pulse();
    }
}

void AppUpdaterProgressDialog::onFinished(const AppUpdateItem& item)
{
    if (!item.error.empty()) {
        updatingLabel->SetLabel(translate("Download Failed"));
        statusLabel->SetLabel(item.error);
        statusLabel->SetToolTip(item.error);
        cancelButton->SetLabel(translate("Close"));
        installButton->Disable();
        Layout();
        return;
    }
    item_ = item;
    ready_ = true;
    const bool reused = progress_ && progress_->snapshot().alreadyDownloaded;
    updatingLabel->SetLabel(reused ? translate("Installer was already downloaded")
                                   : translate("Download completed"));
    statusLabel->SetLabel(
        String(translate("%0 %1 is ready to install")).arg(item_.name).arg(item_.version));
    installButton->Enable();
    installButton->Show();
    Layout();
    // The GUI library yields inside the request, which needs a running loop.
    if (wxEventLoopBase::GetActive())
        RequestUserAttention(wxUSER_ATTENTION_INFO);
}

void AppUpdaterProgressDialog::accept()
{
    // Only a finished, checked download is started: the file is there from
    // the download's start, and Enter must not run half an installer.
    if (ready_ && !item_.filePath.empty()) {
        MessageDelegateServer::instance().post(makeMessageDelegate(
            [](const AppUpdateItem& item, const InstallerStart& start) {
                // A refused or failed start is the user's to read, not the
                // end of the program; the main window then stays open.
                try {
                    startInstaller(item, start);
                } catch (const Exception& e) {
                    showError(e.message());
                    return;
                }
                if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
                    top->Close(false);
            },
            item_, start_));
    }
    Dialog::accept();
}

} // namespace korr::gui::wx
