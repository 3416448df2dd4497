// The main frame's window state between runs, its title, the store at the
// close, the start-up completion (command-line files, crash recovery, the
// last calibration), the files opened by kind, and the operations it
// forwards to its layouts.
#include "analysis/logs/LogFileKind.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameConversion.h"
#include "app/frame/DefinitionDrop.h"
#include "app/frame/FrameAspects.h"
#include "app/frame/FrameLayouts.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TaskDialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <wx/display.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
namespace fs = std::filesystem;
namespace np = korr::native_path;

namespace {

korr::String lowerExtension(const korr::String& path)
{
    const std::string name = np::toPath(path).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return korr::String();
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return korr::String::fromUtf8(ext);
}

korr::String baseNameOf(const korr::String& path)
{
    return np::fromPath(np::toPath(path).filename());
}

korr::String threePartVersion()
{
    static const korr::String text = [] {
        const auto v = korr::ModuleVersionInfo().fileVersion();
        return korr::String::fromUtf8(std::to_string(v[0]) + "." + std::to_string(v[1]) + "." +
                                      std::to_string(v[2]));
    }();
    return text;
}

// Moves a file aside: copied over the target, then deleted.
void moveAside(const korr::String& from, const korr::String& to)
{
    std::error_code error;
    if (!fs::exists(np::toPath(from), error))
        return;
    fs::copy_file(np::toPath(from), np::toPath(to), fs::copy_options::overwrite_existing, error);
    fs::remove(np::toPath(from), error);
}

} // namespace

bool isDroppedEcuDefinition(const korr::String& path, const vellora::EcuServices* services)
{
    const korr::String ext = lowerExtension(path);
    if (ext == korr::String(".vdf") || ext == korr::String(".a2l"))
        return true;
    return services ? vellora::isEcuDefArchiveFile(path, *services)
                    : vellora::isEcuDefArchiveFile(path);
}

bool AppMainFrame::lazyTabLoading()
{
    return services_.userSettings.lazyTabLoading();
}

void AppMainFrame::definitionAboutToReset()
{
    if (!built_ || tornDown_)
        return;
    newSession();
}

void AppMainFrame::setFullscreenOptions(std::uint32_t options)
{
    if (options == fullScreenOptions_)
        return;
    fullScreenOptions_ = options;
    if (IsFullScreen())
        showFullScreen(true);
}

void AppMainFrame::syncFullscreenChecks()
{
    if (!actions_)
        return;
    const CommandId ids[] = {cmd::fullscreenStatusBar, cmd::fullscreenMenuBar, cmd::fullscreenToolBar,
                             cmd::fullscreenDockedWindows};
    for (int i = 0; i < 4; ++i)
        AppActions::setChecked(actions_->find(ids[i]), (fullScreenOptions_ >> i) & 1u);
}

// ---- The window's state ----

void AppMainFrame::saveWindowState()
{
    korr::UserSettings& user = services_.userSettings;
    user.setMaximized(IsMaximized());
    const int display = wxDisplay::GetFromWindow(this);
    user.setDisplayIndex(display == wxNOT_FOUND ? 0 : display);
    if (!IsMaximized() && !IsIconized()) {
        const wxRect r = GetRect();
        user.setFramePosition(r.x, r.y);
        user.setFrameSize(r.width, r.height);
    }
    try {
        user.save();
    } catch (const std::exception& error) {
        // As for the workspace: logged and kept, never asked about.
        korr::logging::logError("Could not save settings file: ", error.what());
        korr::setLastMessage(korr::String(korr::translate("Could not save settings file.")) +
                             korr::String(" ") + korr::String::fromUtf8(error.what()));
    }
}

void AppMainFrame::restoreWindowState()
{
    const korr::UserSettings& user = services_.userSettings;
    AppActions::setChecked(actions_ ? actions_->find(cmd::updateUseBetaChannel) : nullptr,
                           user.updateUseBetaChannel());
    const int width = user.frameWidth();
    const int height = user.frameHeight();
    const int display = user.displayIndex();
    const bool displayKnown = display >= 0 && unsigned(display) < wxDisplay::GetCount();
    if (width >= 0 && height >= 0) {
        wxRect rect(user.frameX(), user.frameY(), width, height);
        if (displayKnown) {
            const wxRect client = wxDisplay(unsigned(display)).GetClientArea();
            if (!client.Contains(rect.GetTopLeft()))
                rect.SetTopLeft(client.GetTopLeft());
        }
        if (rect.width <= 0 || rect.height <= 0)
            rect.SetTopLeft(wxPoint(0, 0));
        SetSize(rect);
    } else {
        // Nothing stored yet: the first start opens on the display the
        // settings name (else the first one) at a size that holds the Quick
        // Start and the default tool windows beside the tabs, and that the
        // frame keeps when it is restored from maximized.
        const wxRect client = wxDisplay(displayKnown ? unsigned(display) : 0u).GetClientArea();
        SetSize(firstStartFrameRect(client, FromDIP(wxSize(1280, 800))));
    }
    // The maximized state comes back whether or not a size was stored: a
    // frame closed maximized on its first run stores no size.
    if (user.maximized())
        Maximize(true);
}

wxRect AppMainFrame::firstStartFrameRect(const wxRect& client, const wxSize& wanted)
{
    wxRect rect(wxPoint(0, 0), wanted);
    rect.width = std::min(rect.width, client.width);
    rect.height = std::min(rect.height, client.height);
    return rect.CentreIn(client);
}

void AppMainFrame::updateTitle()
{
    if (!mediator_)
        return;
    vellora::Ecu* e = mediatorEcu();
    korr::String text;
    if (!mediator_->fileName().empty())
        text = baseNameOf(mediator_->fileName());
    else if (e && e->calibration()) {
        text = korr::String(korr::translate("Untitled"));
        if (vellora::Vdf* vdf = e->vdf())
            text += korr::String(" ") + vdf->name().trimmed();
    }
    if (!text.empty()) {
        if (mediator_->isModified())
            text = korr::String(korr::translate("[Modified] ")) + text;
        if (!mediator_->serialNumber().empty())
            text += korr::String(korr::String(" - SN:%0").arg(mediator_->serialNumber()));
        if (e && e->calibration()) {
            const korr::String name = korr::String::fromUtf8(mediator_->calibrationName());
            if (!name.empty())
                text += korr::String(korr::String(" - Cal Name \"%0\"").arg(name));
        }
        text += korr::String(" - ");
    }
    text += productName() + korr::String(" ") + threePartVersion();
    if (GetTitle() != wxString(text))
        SetTitle(text);
}

// ---- The close and the start ----

void AppMainFrame::storeOnClose()
{
    if (documentPanel_ && mediatorEcu() && mediatorEcu()->vdf())
        (void)storeWorkingLayout();
    saveWorkspace();
    saveWindowState();
}

void AppMainFrame::completeStartup()
{
    wxBusyCursor busy;
    korr::String startupLayout;
    try {
        loadWorkspace();
        // The command line's files: the first layout opens last.
        std::vector<korr::String> files;
        for (const korr::String& file : services_.commandLineFiles) {
            const korr::String ext = lowerExtension(file);
            if (ext.empty())
                continue;
            korr::logging::logInfo("Startup: command line file ", file.toUtf8());
            if (ext == korr::String(".qxt")) {
                if (startupLayout.empty())
                    startupLayout = file;
            } else {
                files.push_back(file);
            }
        }
        for (const korr::String& file : files)
            openFiles({file});
        bool restored = false;
        if (!services_.comStarted) {
            const korr::String backupCal = korr::userDataPath(korr::String("backup.cal"), false);
            const korr::String backupQxt = korr::userDataPath(korr::String("backup.qxt"), false);
            if (np::isFile(backupCal)) {
                const int answer = gw::AppMessageBox(
                    korr::String(korr::translate(
                        "It looks like TXv4 crashed when you were last using it.\n\nWould you "
                        "like to try and recover your calibration and template?")),
                    wxYES_NO | wxICON_QUESTION, this);
                if (answer == wxID_YES && mediator_ && mediator_->restoreCal(backupCal)) {
                    restored = true;
                    if (np::isFile(backupQxt))
                        (void)loadLayoutFiles({backupQxt}, false);
                }
                moveAside(backupCal, korr::userDataPath(korr::String("backup_copy.cal"), false));
                moveAside(backupQxt, korr::userDataPath(korr::String("backup_copy.qxt"), false));
            }
            korr::UserSettings& user = services_.userSettings;
            if (!restored && mediator_ && mediator_->fileName().empty() &&
                user.openLastFileAtStartup()) {
                korr::RecentFileList& recent = user.recentFiles();
                const korr::String last = recent.lastFile();
                if (!last.empty()) {
                    // A file that brings the program down is not opened again.
                    recent.setLastFile(korr::String());
                    recent.save();
                    if (mediator_->open(last, false)) {
                        recent.setLastFile(last);
                        recent.save();
                    }
                }
            }
        }
        if (!startupLayout.empty())
            openFiles({startupLayout});
    } catch (const std::exception& error) {
        const korr::String text =
            korr::String(korr::translate("An error occured during startup:\n%1"))
                .arg(korr::String::fromUtf8(error.what()));
        korr::logging::logError(text.toUtf8());
        if (!services_.comStarted)
            gw::AppWarningMessageBox(text, wxOK, this);
        else
            korr::setLastMessage(text);
    }
    // The list may have been seeded or changed while starting.
    rebuildRecentFilesMenu();
    layoutReady_ = true;
    startupFinished.emit();
    // The splash went before the layout was ready: the start page waited.
    if (startPagePending_) {
        startPagePending_ = false;
        if (services_.userSettings.showStartPage())
            showStartPage();
    }
}

// ---- Files opened by kind ----

void AppMainFrame::openFiles(const std::vector<korr::String>& files)
{
    if (files.empty())
        return;
    Raise();
    korr::String path = files.front();
    korr::String ext = lowerExtension(path);
    // Links (desktop link files and symbolic links) lead to regular files
    // only.
    std::error_code linkError;
    if (ext == korr::String(".lnk") || fs::is_symlink(np::toPath(path), linkError)) {
        const korr::String target = korr::resolveShellLink(path);
        if (!target.empty() && target != path && np::isFile(target)) {
            path = target;
            ext = lowerExtension(path);
        }
    }
    // A definition is offered for installation, later and outside the drop.
    if (HandleDropEcuDefinition(this, path))
        return;
    // A package installs from a copy, so that the dropped file itself is
    // never touched (nor held open) while the installation runs.
    if (ext == korr::String(".txpkg")) {
        korr::String copy;
        try {
            copy = korr::GenerateTemporaryFileName(korr::String("pkg"));
        } catch (const std::exception&) {
            copy.clear();
        }
        if (copy.empty() || !korr::copyFile(path, copy, true)) {
            if (!copy.empty())
                korr::deleteFile(copy);
            gw::showError(korr::translate(korr::String(L"Couldn't open package: ")) + path, wxOK,
                          this);
            return;
        }
        packageRequested.emit(copy);
        korr::deleteFile(copy);
        return;
    }
    const auto in = [&](std::initializer_list<const char*> list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const char* e) { return ext == korr::String(e); });
    };
    const bool calibration = in({".cal", ".zucal", ".jcal", ".fcal", ".vintacal", ".jevtune"});
    const bool layout = in({".qxt", ".jevlayout"});
    const bool aspect = isAspectFile(path);
    const bool extension = isDefinitionExtensionFile(path);
    if (calibration) {
        if (mediator_)
            (void)mediator_->open(path, false);
        return;
    }
    if (aspect) {
        openAspectFile(*this, path);
        return;
    }
    if (extension) {
        offerDefinitionExtension(*this, path);
        return;
    }
    if (layout) {
        vellora::Ecu* e = session_ ? session_->ecu() : nullptr;
        if (!e || !e->calibration()) {
            gw::AppMessageBox(korr::String(korr::translate(
                                  "Could not load layout - you do not have an open calibration.")),
                              wxOK, this);
            return;
        }
        const int answer = gw::AppCustomMessageBox(
            korr::String(korr::translate("Replace existing layout with '%0'?"))
                .arg(baseNameOf(path)),
            wxICON_QUESTION,
            {{5039, korr::String(korr::translate("&Replace"))},
             {5118, korr::String(korr::translate("&Add"))},
             {5101, korr::String(korr::translate("&Cancel"))}});
        if (answer != 5039 && answer != 5118)
            return;
        if (answer == 5039 && documentPanel_)
            documentPanel_->clearPages();
        if (!loadLayoutFiles({path}, false))
            gw::AppMessageBox(korr::String(korr::translate("Could not load the layout.")), wxOK,
                              this);
        else if (answer == 5039)
            (void)saveWorkingLayout();
        return;
    }
    if (ext == korr::String(".cvt")) {
        (void)installConversionTemplate(*this, path);
        return;
    }
    // A firmware image goes to the firmware wizard (the open one when it
    // still stands on its first page).
    if (in({".fin", ".bin"})) {
        if (mediator_)
            mediator_->uploadFirmwareFile(path);
        return;
    }
    // A log plays in the log transport; firmware images are never taken
    // for logs. Packages, aspects, extensions, conversion templates and
    // firmware come with their installers.
    if (!in({".fin", ".bin", ".cvt", ".txpkg"})) {
        lumo::LogFileKind kind = lumo::logkind::Unknown;
        try {
            kind = lumo::detectLogFileKind(path);
        } catch (const std::exception&) {
            // Unreadable or too short to tell: no log.
        }
        if (kind >= 2 && kind <= 12) {
            playbackLogFile(path);
            return;
        }
    }
    if (!ext.empty())
        gw::AppMessageBox(
            korr::String(korr::translate("You cannot drop files of type '%1' onto %2"))
                .arg(ext)
                .arg(productName()),
            wxOK, this);
}

void AppMainFrame::promptInstallEcuDefinition(const korr::String& path)
{
    gw::TaskDialogInfo info;
    info.title = productName();
    info.icon = gw::findImageEntry("png", "question.48x48.png", 100)
                    ? gw::loadIcon("question.48x48.png")
                    : gw::Icon();
    info.heading = korr::String(korr::translate("Install ECU definition file?"));
    info.text = path;
    gw::TaskDialogInfo::addButton(
        info.commandLinks, 5100, korr::String(korr::translate("Install %0")).arg(baseNameOf(path)),
        0, 0, gw::findImageEntry("png", "tick.png", 100) ? gw::loadIcon("tick.png") : gw::Icon(),
        korr::String(korr::translate("File will be archived in the ECU definition store.")));
    gw::TaskDialogInfo::addButton(info.buttons, 5101, korr::String(), 0, 2304);
    int answer = 0;
    {
        gw::TaskDialog dialog(this, info);
        answer = dialog.ShowModal();
    }
    if (answer != 5100)
        return;
    try {
        vellora::EcuInstallHandler& store = installStore();
        // A dropped A2L file is read through the application's selection
        // first, so that what its reading reports shows in "A2L Messages"
        // (also when the store then refuses it).
        if (lowerExtension(path) == korr::String(".a2l") && services_.selectDefinition) {
            vellora::EcuIdentity file;
            file.setString("Path", path.toUtf8());
            try {
                (void)services_.selectDefinition(file, nullptr);
            } catch (const std::exception& error) {
                korr::logging::logWarning(error.what());
            }
        }
        (void)vellora::installEcuFromPath(store, path);
        auto notice = std::make_shared<gw::Notification>();
        notice->level = 3;
        notice->message =
            korr::String(korr::translate("ECU definition installed: %0")).arg(baseNameOf(path));
        gw::NotificationController::instance().add(notice);
    } catch (const std::exception& error) {
        gw::showError(korr::String(korr::translate("Could not install the ECU definition:\n%0"))
                          .arg(korr::String::fromUtf8(error.what())),
                      wxOK, this);
    }
}

// ---- The layouts (FrameLayouts) ----

bool AppMainFrame::saveLayoutFile(const korr::String& path)
{
    return layouts_->saveLayoutFile(path);
}

bool AppMainFrame::loadLayoutFiles(const std::vector<korr::String>& paths, bool internal)
{
    return layouts_->loadLayoutFiles(paths, internal);
}

korr::String AppMainFrame::workingLayoutPathPerVersion() const
{
    return layouts_->workingLayoutPathPerVersion();
}

korr::String AppMainFrame::workingLayoutPathAllVersions() const
{
    return layouts_->workingLayoutPathAllVersions();
}

korr::String AppMainFrame::workingLayoutPath() const
{
    return layouts_->workingLayoutPath();
}

bool AppMainFrame::saveWorkingLayout()
{
    return layouts_->saveWorkingLayout();
}

bool AppMainFrame::storeWorkingLayout()
{
    return layouts_->storeWorkingLayout();
}

bool AppMainFrame::loadWorkingLayout()
{
    return layouts_->loadWorkingLayout();
}

bool AppMainFrame::loadWorkingLayoutFile(const korr::String& path)
{
    return layouts_->loadWorkingLayoutFile(path);
}

bool AppMainFrame::showSwitchWorkingLayoutDialog(const korr::String& workingPath,
                                                 const korr::String& lastSaved)
{
    return layouts_->showSwitchWorkingLayoutDialog(workingPath, lastSaved);
}

void AppMainFrame::switchWorkingLayoutNotification(const korr::String& workingPath,
                                                   const korr::String& lastSaved)
{
    layouts_->switchWorkingLayoutNotification(workingPath, lastSaved);
}

bool AppMainFrame::backupLayout(const korr::String& path)
{
    return layouts_->backupLayout(path);
}

bool AppMainFrame::isQuietLayoutSwitch() const
{
    return layouts_->isQuietLayoutSwitch();
}

korr::String AppMainFrame::layoutBackupName(const korr::String& fileName)
{
    return FrameLayouts::layoutBackupName(fileName);
}

const korr::String& AppMainFrame::lastLayoutBackup() const
{
    return layouts_->lastLayoutBackup();
}

bool AppMainFrame::openLayoutFile(const korr::String& path)
{
    return layouts_->openLayoutFile(path);
}

bool AppMainFrame::saveCurrentTabFile(const korr::String& path)
{
    return layouts_->saveCurrentTabFile(path);
}

korr::String AppMainFrame::currentTabLayoutText()
{
    return layouts_->currentTabLayoutText();
}

bool AppMainFrame::addLayoutText(const korr::String& text)
{
    return layouts_->addLayoutText(text);
}

const korr::String& AppMainFrame::layoutNotes() const
{
    return layouts_->layoutNotes();
}

void AppMainFrame::setLayoutNotes(const korr::String& notes)
{
    layouts_->setLayoutNotes(notes);
}

const korr::String& AppMainFrame::layoutFileName() const
{
    return layouts_->layoutFileName();
}

const korr::String& AppMainFrame::lastLoadedLayout() const
{
    return layouts_->lastLoadedLayout();
}

bool AppMainFrame::layoutChanged() const
{
    return layouts_->layoutChanged();
}

void AppMainFrame::setLayoutChanged()
{
    layouts_->setLayoutChanged();
}

void AppMainFrame::restoreWorkingLayoutIfNone()
{
    layouts_->restoreIfNone();
}

void AppMainFrame::setAutoSaveLayoutMode(int mode)
{
    layouts_->setAutoSaveLayoutMode(mode);
}

void AppMainFrame::syncAutoSaveLayoutChecks()
{
    layouts_->syncAutoSaveLayoutChecks();
}

korr::String AppMainFrame::workspaceFilePath()
{
    return FrameLayouts::workspaceFilePath();
}

void AppMainFrame::archiveWorkspace(korr::Archive& archive)
{
    layouts_->archiveWorkspace(archive);
}

void AppMainFrame::saveWorkspace()
{
    layouts_->saveWorkspace();
}

void AppMainFrame::loadWorkspace()
{
    layouts_->loadWorkspace();
}

void AppMainFrame::resetWorkspace()
{
    layouts_->resetWorkspace();
}

void AppMainFrame::onViewReset()
{
    layouts_->onViewReset();
}

void AppMainFrame::loadTabButtons()
{
    layouts_->loadTabButtons();
}

void AppMainFrame::rebuildTabButtons()
{
    layouts_->rebuildTabButtons();
}

bool AppMainFrame::saveTabButtons()
{
    return layouts_->saveTabButtons();
}

TabButtonSet* AppMainFrame::tabButtons() const
{
    return layouts_->tabButtons();
}

const std::vector<std::unique_ptr<gw::Action>>& AppMainFrame::tabButtonCommands() const
{
    return layouts_->tabButtonCommands();
}

void AppMainFrame::openLayoutFromButton(const korr::String& path)
{
    layouts_->openLayoutFromButton(path);
}

void AppMainFrame::onLayoutFileButtons()
{
    layouts_->onLayoutFileButtons();
}

void AppMainFrame::onOpenLayout()
{
    layouts_->onOpenLayout();
}

void AppMainFrame::onSaveLayout()
{
    layouts_->onSaveLayout();
}

bool AppMainFrame::saveLayoutAs()
{
    return layouts_->saveLayoutAs();
}

void AppMainFrame::onImportV3Templates()
{
    layouts_->onImportV3Templates();
}

void AppMainFrame::importLegacyTemplates(const std::vector<korr::String>& paths)
{
    layouts_->importLegacyTemplates(paths);
}

void AppMainFrame::onRevertToLastWorkingLayout()
{
    layouts_->onRevertToLastWorkingLayout();
}

void AppMainFrame::onDeleteWorkingLayout()
{
    layouts_->onDeleteWorkingLayout();
}

ILayoutModelHost& AppMainFrame::layoutModelHost()
{
    return *layouts_;
}

gw::TabControl* AppMainFrame::tabControl()
{
    return layouts_->tabControl();
}

} // namespace txcore
