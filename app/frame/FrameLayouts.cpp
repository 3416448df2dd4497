// The main frame's layouts: whole-layout files written and read, the working
// layout of each definition stored when it leaves and restored when it comes
// back, the workspace file of the side-docked windows, the window's state
// between runs, the title, the start-up completion (command-line files,
// crash recovery, the last calibration) and the files opened by kind.
#include "analysis/logs/LogFileKind.h"
#include "app/controllers/ControllerManager.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/file_browser/InstalledLayouts.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/DefinitionDrop.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/TabButtonSet.h"
#include "app/frame/TabButtonsDialog.h"
#include "app/layout_model/LayoutFileInfo.h"
#include "app/layout_model/LegacyTemplate.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/IWorkPage.h"
#include "app/wizards/UserWizardModel.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TaskDialog.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;
namespace fs = std::filesystem;

namespace {

fs::path pathOf(const korr::String& text)
{
    return fs::path(text.toUtf8());
}

bool fileExists(const korr::String& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(pathOf(path), error);
}

// The same file by identity (device and inode), not by name.
bool sameFile(const korr::String& a, const korr::String& b)
{
    std::error_code error;
    return fileExists(a) && fileExists(b) && fs::equivalent(pathOf(a), pathOf(b), error);
}

korr::String trimmed(const korr::String& text)
{
    return text.trimmed();
}

korr::String lowerExtension(const korr::String& path)
{
    const std::string name = pathOf(path).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return korr::String();
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return korr::String::fromUtf8(ext);
}

korr::String fileNameOf(const korr::String& path)
{
    return korr::String::fromUtf8(pathOf(path).filename().string());
}

// The program's version, all four parts.
korr::String fullVersionText()
{
    return korr::ModuleVersionInfo().fileVersionText();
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
    if (!fs::exists(pathOf(from), error))
        return;
    fs::copy_file(pathOf(from), pathOf(to), fs::copy_options::overwrite_existing, error);
    fs::remove(pathOf(from), error);
}

// The question asked when a changed working layout would be discarded.
class StoreLayoutDialog : public wxDialog
{
public:
    StoreLayoutDialog(wxWindow* parent, const korr::String& title)
        : wxDialog(parent, wxID_ANY, title)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY,
                                    korr::String(korr::translate("The tabs layout has changed.\n\n"
                                                                 "Store current layout as the "
                                                                 "default?"))),
                   0, wxALL, 12);
        ask = new wxRadioButton(this, wxID_ANY, korr::String(korr::translate("Always Ask")),
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        save = new wxRadioButton(this, wxID_ANY, korr::String(korr::translate("Always Save")));
        discard =
            new wxRadioButton(this, wxID_ANY, korr::String(korr::translate("Always Discard")));
        ask->SetValue(true);
        for (wxRadioButton* radio : {ask, save, discard})
            sizer->Add(radio, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto* saveButton = new wxButton(this, wxID_YES, korr::String(korr::translate("&Save")));
        auto* discardButton =
            new wxButton(this, wxID_NO, korr::String(korr::translate("&Discard")));
        buttons->Add(saveButton, 0, wxRIGHT, 8);
        buttons->Add(discardButton);
        sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 12);
        for (int id : {wxID_YES, wxID_NO})
            Bind(
                wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); }, id);
        saveButton->SetDefault();
        SetSizerAndFit(sizer);
    }

    wxRadioButton* ask;
    wxRadioButton* save;
    wxRadioButton* discard;
};

} // namespace

// ---- Whole-layout files ----

bool AppMainFrame::saveLayoutFile(const korr::String& path)
{
    if (!session_ || !documentPanel_)
        return false;
    wxBusyCursor busy;
    try {
        korr::ArchiveXmlDoc doc(path, korr::ArchiveWrite);
        {
            SessionContextScope context(doc, session_.get());
            korr::ArchiveElement root(L"template", doc);
            korr::String version = fullVersionText();
            korr::transferAttribute(doc, L"txversion", version);
            std::uint64_t stamp = korr::fileTimeNow();
            korr::transferAttribute(doc, L"timestamp", stamp);
            korr::String name = layoutFileName_;
            korr::transferAttribute(doc, L"filename", name);
            vellora::Vdf* vdf = session_->vdf();
            korr::String identity =
                vdf ? korr::String::fromUtf8(vdf->identity().toJson()) : korr::String("{}");
            korr::transferElement(doc, L"identity", identity);
            korr::String notes = layoutNotes_;
            korr::transferElement(doc, L"notes", notes);
            session_->serialize(doc);
            if (wizardModel_)
                serializeWizardTree(doc, *wizardModel_);
            documentPanel_->save(doc);
        }
        doc.commit();
    } catch (const std::exception& error) {
        return layoutArchiveFailed("An error occurred whilst saving the layout.", error, true);
    }
    return true;
}

bool AppMainFrame::layoutArchiveFailed(const char* what, const std::exception& error, bool)
{
    korr::logging::logError(what, " ", error.what());
    gw::AppDetailedMessageBox(korr::String(korr::translate(what)),
                              korr::String::fromUtf8(error.what()), wxICON_ERROR,
                              {{wxID_OK, korr::String(korr::translate("OK"))}});
    return false;
}

bool AppMainFrame::loadLayoutFiles(const std::vector<korr::String>& paths, bool internal)
{
    if (!session_ || !session_->ecu() || !documentPanel_)
        return false;
    wxBusyCursor busy;
    const auto started = std::chrono::steady_clock::now();
    lastLoadedLayout_ = korr::String();
    layoutFileName_ = korr::String();
    const auto finish = [this] {
        if (documentPanel_) {
            if (documentPanel_->isLoadingOverlayShown())
                documentPanel_->showLoadingOverlay(false);
            documentPanel_->ensureOneTab();
        }
        rebuildUserObjectMenu();
    };
    try {
        for (const korr::String& path : paths) {
            if (!fileExists(path))
                continue;
            korr::ArchiveXmlDoc doc(path, korr::ArchiveRead);
            SessionContextScope context(doc, session_.get());
            korr::ArchiveElement root(L"template", doc);
            if (!root)
                continue;
            korr::String dropped;
            korr::transferAttribute(doc, L"txversion", dropped);
            std::uint64_t stamp = 0;
            korr::transferAttribute(doc, L"timestamp", stamp);
            korr::transferAttribute(doc, L"filename", layoutFileName_);
            korr::transferElement(doc, L"identity", dropped);
            layoutNotes_ = korr::String();
            korr::transferElement(doc, L"notes", layoutNotes_);
            session_->serialize(doc);
            if (wizardModel_)
                serializeWizardTree(doc, *wizardModel_);
            documentPanel_->load(doc);
        }
        if (!paths.empty()) {
            lastLoadedLayout_ = paths.front();
            // A layout of the program's own folders keeps no file name.
            if (!internal) {
                const std::string first = pathOf(paths.front()).lexically_normal().string();
                const auto inside = [&](const korr::String& folder) {
                    const std::string f = pathOf(folder).lexically_normal().string();
                    return !f.empty() && first.compare(0, f.size(), f) == 0;
                };
                if (!inside(korr::userDataFolder()) &&
                    !inside(korr::commonDataPath(korr::String(), false)))
                    layoutFileName_ = paths.front();
            }
        }
        updateTitle();
        rebuildWizardsMenu();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (mediator_)
            mediator_->statusMessages().add(
                korr::String(korr::translate("Tabs loaded in %0 s")).arg(seconds),
                vellora::CommsMsgInfo);
        if (!(paths.size() == 1 && sameFile(paths.front(), workingLayoutPath())))
            (void)saveWorkingLayout();
        finish();
        return true;
    } catch (const std::exception& error) {
        (void)layoutArchiveFailed("An error occurred whilst loading the tabs.", error, false);
        finish();
        return false;
    }
}

namespace {

// The head of every layout: versions and identity.
void writeLayoutHead(korr::Archive& archive, vellora::Vdf* vdf)
{
    korr::String version = fullVersionText();
    korr::transferAttribute(archive, L"txversion", version);
    std::uint64_t stamp = korr::fileTimeNow();
    korr::transferAttribute(archive, L"timestamp", stamp);
    korr::String identity =
        vdf ? korr::String::fromUtf8(vdf->identity().toJson()) : korr::String("{}");
    korr::transferElement(archive, L"identity", identity);
}

} // namespace

bool AppMainFrame::saveCurrentTabFile(const korr::String& path)
{
    if (!session_ || !documentPanel_ || documentPanel_->currentPage().isNull())
        return false;
    wxBusyCursor busy;
    try {
        korr::ArchiveXmlDoc doc(path, korr::ArchiveWrite);
        {
            SessionContextScope context(doc, session_.get());
            korr::ArchiveElement root(L"template", doc);
            writeLayoutHead(doc, session_->vdf());
            session_->serialize(doc);
            serializeControllers(doc, ControllerManager::instance());
            documentPanel_->writeCurrentTab(doc);
        }
        doc.commit();
    } catch (const std::exception& error) {
        gw::showError(
            korr::String(korr::translate("An error occurred whilst saving the layout:\n\n%1"))
                .arg(korr::String::fromUtf8(error.what())),
            wxOK, this);
        return false;
    }
    return true;
}

korr::String AppMainFrame::currentTabLayoutText()
{
    if (!session_ || !documentPanel_ || documentPanel_->currentPage().isNull())
        return korr::String();
    korr::ArchiveXmlDoc doc(korr::ArchiveWrite);
    {
        SessionContextScope context(doc, session_.get());
        korr::ArchiveElement root(L"template", doc);
        writeLayoutHead(doc, session_->vdf());
        documentPanel_->writeCurrentTab(doc);
    }
    std::string text;
    doc.toText(text);
    return korr::String::fromUtf8(text);
}

bool AppMainFrame::addLayoutText(const korr::String& text)
{
    if (!session_ || !documentPanel_ || text.empty())
        return false;
    try {
        korr::ArchiveXmlDoc doc(korr::ArchiveRead);
        doc.loadString(text);
        SessionContextScope context(doc, session_.get());
        korr::ArchiveElement root(L"template", doc);
        if (!root)
            return false;
        documentPanel_->load(doc);
    } catch (const std::exception& error) {
        return layoutArchiveFailed("An error occurred whilst loading the tabs.", error, false);
    }
    return true;
}

// ---- Working layouts ----

korr::String AppMainFrame::workingLayoutPathPerVersion() const
{
    vellora::Vdf* vdf = mediator_ && mediator_->ecu() ? mediator_->ecu()->vdf() : nullptr;
    if (!vdf)
        return korr::String();
    korr::String name = korr::String("default.") + vdf->name();
    const korr::String version = vdf->version();
    if (!version.empty())
        name += korr::String(".") + version;
    return korr::userDataPath(korr::String("templates"), true) + korr::String("/") + name +
           korr::String(".qxt");
}

korr::String AppMainFrame::workingLayoutPathAllVersions() const
{
    vellora::Vdf* vdf = mediator_ && mediator_->ecu() ? mediator_->ecu()->vdf() : nullptr;
    if (!vdf)
        return korr::String();
    const korr::String folder = services_.userSettings.workingLayoutsFolder();
    if (folder.empty())
        return korr::String();
    std::error_code error;
    fs::create_directories(pathOf(folder), error);
    return folder + korr::String("/default.") + trimmed(vdf->name()) + korr::String(".qxt");
}

korr::String AppMainFrame::workingLayoutPath() const
{
    return services_.userSettings.workingLayoutPerVersion() ? workingLayoutPathPerVersion()
                                                            : workingLayoutPathAllVersions();
}

bool AppMainFrame::saveWorkingLayout()
{
    if (documentPanel_ && documentPanel_->pageCount() == 0)
        return false;
    const korr::String path = workingLayoutPath();
    if (path.empty() || !saveLayoutFile(path))
        return false;
    if (session_)
        session_->setLastWorkingLayout(path);
    layoutChanged_ = false;
    return true;
}

bool AppMainFrame::storeWorkingLayout()
{
    if ((documentPanel_ && documentPanel_->pageCount() == 0) || !mediator_ ||
        workingLayoutPath().empty())
        return false;
    const korr::TabsSaveMode mode = services_.userSettings.tabsSaveMode();
    if (mode == korr::TabsSaveMode::alwaysDiscard)
        return false;
    if (mode == korr::TabsSaveMode::alwaysSave)
        return saveWorkingLayout();
    if (!layoutChanged_ || helpGeneration_)
        return false;
    StoreLayoutDialog dialog(this, productName());
    const int answer = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (answer != wxID_YES && answer != wxID_NO)
        return false;
    if (dialog.discard->GetValue())
        setAutoSaveLayoutMode(int(korr::TabsSaveMode::alwaysDiscard));
    else if (dialog.save->GetValue())
        setAutoSaveLayoutMode(int(korr::TabsSaveMode::alwaysSave));
    return answer == wxID_YES && saveWorkingLayout();
}

bool AppMainFrame::loadWorkingLayout()
{
    if (!documentPanel_)
        return false;
    loadTabButtons();
    documentPanel_->clearPages();
    korr::String path = workingLayoutPath();
    if (path.empty())
        return false;
    if (!fileExists(path) && !services_.userSettings.workingLayoutPerVersion())
        path = workingLayoutPathPerVersion();
    vellora::Vdf* vdf = mediator_ && mediator_->ecu() ? mediator_->ecu()->vdf() : nullptr;
    if (!fileExists(path) && vdf && !helpGeneration_)
        path = installedDefaultLayoutPath(vdf->identity());
    const bool exists = fileExists(path);
    bool notify = false;
    korr::String lastSaved;
    if (!helpGeneration_ && session_) {
        lastSaved = session_->lastWorkingLayout();
        if (fileExists(lastSaved) && exists && lastSaved != path) {
            if (!isQuietLayoutSwitch())
                return showSwitchWorkingLayoutDialog(path, lastSaved);
            notify = true;
        } else if (fileExists(lastSaved) && !exists) {
            // The definition's own layout is missing: the one saved last
            // for its ECU name is offered.
            if (!isQuietLayoutSwitch())
                return showSwitchWorkingLayoutDialog(path, lastSaved);
            notify = true;
        }
    }
    if (!exists && !helpGeneration_ && vdf) {
        // No layout of its own: the user picks one, or starts empty.
        LayoutFileBrowser browser(this, services_.userSettings,
                                  korr::String(korr::translate("Open Layout for %0"))
                                      .arg(vdf->identity().empty()
                                               ? trimmed(vdf->name())
                                               : vdf->identity().displayNameOrUnknown()),
                                  false);
        browser.setCancelLabel(korr::String(korr::translate("Use Empty Layout")));
        browser.setEcuIdentity(
            vdf->identity().empty()
                ? vellora::EcuIdentity::legacy(trimmed(vdf->name()), trimmed(vdf->version()))
                : vdf->identity());
        path = browser.runModal() == wxID_OK ? browser.selectedPath() : korr::String();
        const bool result = loadWorkingLayoutFile(fileExists(path) ? path : korr::String());
        if (notify)
            switchWorkingLayoutNotification(path, lastSaved);
        return result;
    }
    const bool result = loadWorkingLayoutFile(exists ? path : korr::String());
    if (notify)
        switchWorkingLayoutNotification(path, lastSaved);
    return result;
}

bool AppMainFrame::isQuietLayoutSwitch() const
{
    return services_.userSettings.switchLayoutNotification();
}

korr::String AppMainFrame::layoutBackupName(const korr::String& fileName)
{
    std::string rest = fileName.toUtf8();
    std::string parts[4];
    for (int i = 3; i >= 1; --i) {
        const std::size_t dot = rest.rfind('.');
        if (dot == std::string::npos)
            break;
        parts[i] = rest.substr(dot);
        rest.erase(dot);
    }
    parts[0] = rest;
    // Parts taken from the end: the extension is the last one found.
    std::vector<std::string> found;
    for (int i = 1; i <= 3; ++i)
        if (!parts[i].empty())
            found.push_back(parts[i]);
    std::string middle[2];
    std::string extension;
    if (!found.empty()) {
        extension = found.back();
        found.pop_back();
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        middle[2 - found.size() + i] = found[i];
    const auto trim = [](const std::string& text) {
        return korr::String::fromUtf8(text).trimmed().toUtf8();
    };
    return korr::String::fromUtf8(trim(parts[0]) + trim(middle[0]) + trim(middle[1]) + extension);
}

bool AppMainFrame::backupLayout(const korr::String& path)
{
    try {
        const fs::path folder = pathOf(korr::documentsFolder()) / "Backup";
        std::error_code error;
        fs::create_directories(folder, error);
        const korr::String name = layoutBackupName(fileNameOf(path));
        fs::path target = folder / name.toUtf8();
        // Made unique: " (n)" after the stem.
        for (int n = 1; fs::exists(target, error); ++n)
            target = folder / (pathOf(name).stem().string() + " (" + std::to_string(n) + ")" +
                               pathOf(name).extension().string());
        if (!fs::copy_file(pathOf(path), target, fs::copy_options::overwrite_existing, error))
            throw korr::Exception(korr::String::fromUtf8(error.message()));
        lastLayoutBackup_ = korr::String::fromUtf8(target.string());
        auto notice = std::make_shared<gw::Notification>();
        notice->level = 3;
        notice->message =
            korr::String(korr::translate("A backup of the working layout was created"));
        const korr::String backup = lastLayoutBackup_;
        wxWeakRef<AppMainFrame> self(this);
        notice->buttons.push_back({korr::String(korr::translate("Explore")), korr::String(),
                                   [backup] { (void)korr::showInExplorer(backup); }, false});
        notice->buttons.push_back({korr::String(korr::translate("Revert to Backup")),
                                   korr::String(),
                                   [self, backup] {
                                       if (self)
                                           (void)self->openLayoutFile(backup);
                                   },
                                   true});
        gw::NotificationController::instance().add(notice);
        return true;
    } catch (const std::exception& error) {
        auto notice = std::make_shared<gw::Notification>();
        notice->level = 1;
        notice->message =
            korr::String(korr::translate("<b>Error saving layout backup</b><p>%0</p><p>%1</p>"))
                .arg(path)
                .arg(korr::String::fromUtf8(error.what()));
        gw::NotificationController::instance().add(notice);
        return false;
    }
}

bool AppMainFrame::showSwitchWorkingLayoutDialog(const korr::String& workingPath,
                                                 const korr::String& lastSaved)
{
    LayoutFileInfo last(lastSaved);
    try {
        last.read();
    } catch (const std::exception&) {
        // The name the path gives.
    }
    vellora::Vdf* vdf = session_ ? session_->vdf() : nullptr;
    const korr::String ecuName = vdf ? vdf->name().trimmed() : korr::String();
    const bool exists = fileExists(workingPath);
    const bool quietBefore = isQuietLayoutSwitch();
    korr::String text = korr::String(korr::translate("Loading layout for: %0\n")).arg(ecuName);
    if (exists)
        text += korr::String(korr::translate("There is a working layout for \"%0\" but the last "
                                             "saved working layout was for \"%1\"."))
                    .arg(ecuName)
                    .arg(last.ecuDisplayName()) +
                korr::String(korr::translate("\n\n%0 can be configured to use a single working "
                                             "layout per ECU type (all versions) in General "
                                             "Preferences."))
                    .arg(productName());
    else
        text += korr::String(korr::translate("Working layout for %0 was not found.")).arg(ecuName);
    enum
    {
        kUseLast = 5201,
        kUseOld = 5202,
        kSelect = 5203
    };
    const auto icon = [](const char* name) {
        return gw::findImageEntry("png", name, 100) ? gw::loadIcon(name) : gw::Icon();
    };
    gw::TaskDialogInfo info;
    info.title = productName();
    info.icon = icon("tab.48x48.png");
    info.heading = korr::String(korr::translate("Switch to last saved working layout?"));
    info.text = text;
    gw::TaskDialogInfo::addButton(
        info.commandLinks, kUseLast,
        korr::String(korr::translate("Use last saved working layout (%0)"))
            .arg(last.ecuDisplayName()),
        0, 0, icon("swap-horiz.png"),
        exists ? korr::String(korr::translate("A backup of the working layout for \"%0\" will be "
                                              "created."))
                     .arg(ecuName)
               : korr::String());
    if (exists && !quietBefore)
        gw::TaskDialogInfo::addButton(
            info.commandLinks, kUseOld,
            korr::String(korr::translate("Use old working layout for %0")).arg(ecuName), 0, 0,
            icon("history.png"), korr::String(korr::translate("Load the existing layout")));
    gw::TaskDialogInfo::addButton(
        info.commandLinks, kSelect,
        korr::String(korr::translate("Select a Layout for %0")).arg(ecuName), 0, 0,
        icon("folder-open.png"),
        korr::String(korr::translate("Browse for an alternative layout file.")));
    gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
    info.verificationText = korr::String(korr::translate("Don't show again"));
    info.verificationTip =
        korr::String(korr::translate("In future, a less intrusive notification will be shown."));
    info.verificationChecked = quietBefore;
    int answer = wxID_CANCEL;
    {
        gw::TaskDialog dialog(this, info);
        answer = dialog.ShowModal();
        services_.userSettings.setSwitchLayoutNotification(dialog.isVerificationChecked());
    }
    switch (answer) {
    case kUseLast:
        if (exists)
            (void)backupLayout(workingPath);
        return loadWorkingLayoutFile(lastSaved);
    case kUseOld:
        return loadWorkingLayoutFile(workingPath);
    case kSelect:
        onOpenLayout();
        return false;
    default:
        // Standing in for the load, the dialog's Cancel loads the definition's
        // own layout; from the notification (after that load) it loads
        // nothing.
        if (!quietBefore)
            return loadWorkingLayoutFile(exists ? workingPath : korr::String());
        return false;
    }
}

void AppMainFrame::switchWorkingLayoutNotification(const korr::String& workingPath,
                                                   const korr::String& lastSaved)
{
    gw::NotificationController& notices = gw::NotificationController::instance();
    if (gw::NotificationPtr old = notices.find("switch_working_layout"))
        notices.remove(old);
    auto notice = std::make_shared<gw::Notification>();
    notice->id = "switch_working_layout";
    LayoutFileInfo last(lastSaved);
    try {
        last.read();
        notice->level = 3;
        notice->message = korr::String(korr::translate("<b>Switch to Last Saved Working "
                                                       "Layout?</b><br/><p>Last saved layout: "
                                                       "%0</p>"))
                              .arg(last.ecuDisplayName());
        wxWeakRef<AppMainFrame> self(this);
        notice->buttons.push_back({korr::String(korr::translate("Switch")), korr::String(),
                                   [self, workingPath, lastSaved] {
                                       if (!self)
                                           return;
                                       (void)self->backupLayout(workingPath);
                                       (void)self->openLayoutFile(lastSaved);
                                   },
                                   true});
        notice->buttons.push_back({korr::String(korr::translate("More Options...")), korr::String(),
                                   [self, workingPath, lastSaved] {
                                       if (self)
                                           (void)self->showSwitchWorkingLayoutDialog(workingPath,
                                                                                     lastSaved);
                                   },
                                   false});
    } catch (const std::exception& error) {
        notice->level = 2;
        notice->message =
            korr::String(korr::translate("<b>Error Loading Layout Information</b><br/><p>%0</p>"))
                .arg(korr::String::fromUtf8(error.what()));
    }
    notices.add(notice);
}

bool AppMainFrame::loadWorkingLayoutFile(const korr::String& path)
{
    if (!documentPanel_)
        return false;
    bool result = true;
    {
        wxWindowUpdateLocker hold(documentPanel_.get());
        documentPanel_->clearPages();
        if (!path.empty())
            result = loadLayoutFiles({path}, true);
        layoutChanged_ = false;
        if (documentPanel_)
            documentPanel_->ensureOneTab();
        rebuildUserObjectMenu();
    }
    return result;
}

bool AppMainFrame::openLayoutFile(const korr::String& path)
{
    if (!documentPanel_)
        return false;
    documentPanel_->clearPages();
    return loadLayoutFiles({path}, true);
}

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

void AppMainFrame::restoreWorkingLayoutIfNone()
{
    if (!built_ || tornDown_ || restorePending_)
        return;
    // Posted: the resets come from inside the definition's and the
    // calibration's change notices.
    restorePending_ = true;
    wxWeakRef<AppMainFrame> self(this);
    CallAfter([self] {
        if (!self)
            return;
        self->restorePending_ = false;
        if (self->tornDown_ || !self->documentPanel_ || !self->documentPanel_->canCreateTabs())
            return;
        // Only a panel left without a page to show gets the layout back: a
        // current tab that is no work page (the PC logging page, the log
        // transport) is the user's, and a running log on it must go on.
        if (self->documentPanel_->currentPage().isNull() || self->documentPanel_->pageCount() == 0)
            (void)self->loadWorkingLayout();
    });
}

void AppMainFrame::setAutoSaveLayoutMode(int mode)
{
    if (autoSaveModeGuard_)
        return;
    autoSaveModeGuard_ = true;
    if (mode != int(services_.userSettings.tabsSaveMode())) {
        services_.userSettings.setTabsSaveMode(static_cast<korr::TabsSaveMode>(mode));
        try {
            services_.userSettings.save();
        } catch (const std::exception& error) {
            korr::logging::logError("Could not save settings file: ", error.what());
        }
    }
    syncAutoSaveLayoutChecks();
    autoSaveModeGuard_ = false;
}

void AppMainFrame::syncAutoSaveLayoutChecks()
{
    if (!actions_)
        return;
    const int mode = int(services_.userSettings.tabsSaveMode());
    const char* ids[] = {"actions/autoSaveLayoutAlwaysAsk", "actions/autoSaveLayoutAlwaysSave",
                         "actions/autoSaveLayoutAlwaysDiscard"};
    // A check set here reaches the commands' handlers, which the guard
    // keeps from changing the mode.
    const bool before = autoSaveModeGuard_;
    autoSaveModeGuard_ = true;
    for (int i = 0; i < 3; ++i)
        AppActions::setChecked(actions_->find(ids[i]), mode == i);
    autoSaveModeGuard_ = before;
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
    const char* ids[] = {"actions/fullscreenStatusBar", "actions/fullscreenMenuBar",
                         "actions/fullscreenToolBar", "actions/fullscreenDockedWindows"};
    for (int i = 0; i < 4; ++i)
        AppActions::setChecked(actions_->find(ids[i]), (fullScreenOptions_ >> i) & 1u);
}

// ---- The workspace ----

korr::String AppMainFrame::workspaceFilePath()
{
    return korr::userDataFolder() + korr::String("/workspace.xml");
}

void AppMainFrame::archiveWorkspace(korr::Archive& archive)
{
    wxBusyCursor busy;
    SessionContextScope context(archive, session_.get());
    bool hasLayout = true;
    {
        korr::ArchiveElement workspace(L"workspace", archive);
        if (!workspace)
            hasLayout = false;
        else {
            if (archive.loading())
                hasLayout = archive.hasElement(L"layout");
            {
                korr::ArchiveElement layout(L"layout", archive);
                if (layout && dockArea_) {
                    // The windows of the layout (the document panel among
                    // them) live in the dock area.
                    const WindowArchiveScope parent(archive, dockArea_.get());
                    dockArea_->serialize(archive);
                }
            }
            korr::transferAttribute(archive, L"fullscreenopt", fullScreenOptions_);
            fullScreenOptions_ &= 0xFu;
            korr::ArchiveElement tools(L"tool_windows", archive);
            if (tools) {
                // The virtual pot box comes with the live-trim window.
                bool potBox = false;
                korr::transferAttribute(archive, L"virtual_potbox", potBox);
            }
        }
    }
    syncFullscreenChecks();
    if (archive.loading() && !hasLayout)
        resetWorkspace();
}

void AppMainFrame::saveWorkspace()
{
    wxBusyCursor busy;
    try {
        korr::ArchiveXmlDoc doc(workspaceFilePath(), korr::ArchiveWrite);
        archiveWorkspace(doc);
        doc.commit();
    } catch (const std::exception& error) {
        // Written at the close: the failure is logged and kept as the last
        // error text; no box holds the close up.
        korr::logging::logError("Saving the workspace: ", error.what());
        korr::setLastMessage(
            korr::String(
                korr::translate("An error occurred whilst saving the workspace layout:\n\n%1"))
                .arg(korr::String::fromUtf8(error.what())));
    }
}

void AppMainFrame::loadWorkspace()
{
    korr::String path = workspaceFilePath();
    if (!fileExists(path))
        path = korr::commonDataPath(korr::String("workspace.xml"), false);
    wxBusyCursor busy;
    if (documentPanel_)
        documentPanel_->clearPages();
    if (!fileExists(path))
        return;
    try {
        wxWindowUpdateLocker lock(this);
        korr::ArchiveXmlDoc doc(path, korr::ArchiveRead);
        archiveWorkspace(doc);
        // The document stays in the workspace whatever the file held.
        if (documentPanel_)
            documentPanel_->dockIntoWorkspace();
        if (dockArea_) {
            dockArea_->layout();
            dockArea_->Refresh();
        }
        updateTitle();
    } catch (const std::exception& error) {
        korr::logging::logError("Loading the workspace: ", error.what());
        gw::AppMessageBox(korr::String(korr::translate(
                              "Could not load the workspace layout.\r\nSetting to default.")),
                          wxOK | wxICON_WARNING, this);
        resetWorkspace();
    }
    Layout();
}

void AppMainFrame::resetWorkspace()
{
    wxBusyCursor busy;
    std::error_code error;
    fs::remove(pathOf(workspaceFilePath()), error);
    (void)storeWorkingLayout();
    newSession();
    if (documentPanel_)
        documentPanel_->dockIntoWorkspace();
    (void)loadWorkingLayout();
}

void AppMainFrame::onViewReset()
{
    if (korr::silentModeDepth() == 0 &&
        gw::AppMessageBox(korr::String(korr::translate(
                              "Reset Workspace?\n\nThis will reset the side-docked window "
                              "layout.\n\nContinue?")),
                          wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        return;
    resetWorkspace();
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
    AppActions::setChecked(actions_ ? actions_->find("actions/updateUseBetaChannel") : nullptr,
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
        text = fileNameOf(mediator_->fileName());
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
            if (fileExists(backupCal)) {
                const int answer = gw::AppMessageBox(
                    korr::String(korr::translate(
                        "It looks like TXv4 crashed when you were last using it.\n\nWould you "
                        "like to try and recover your calibration and template?")),
                    wxYES_NO | wxICON_QUESTION, this);
                if (answer == wxID_YES && mediator_ && mediator_->restoreCal(backupCal)) {
                    restored = true;
                    if (fileExists(backupQxt))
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
    if (ext == korr::String(".lnk") || fs::is_symlink(pathOf(path), linkError)) {
        const korr::String target = korr::resolveShellLink(path);
        if (!target.empty() && target != path && fileExists(target)) {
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
    if (calibration) {
        if (mediator_)
            (void)mediator_->open(path, false);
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
                .arg(fileNameOf(path)),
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
        info.commandLinks, 5100, korr::String(korr::translate("Install %0")).arg(fileNameOf(path)),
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
        vellora::EcuInstallHandler& store = services_.installHandler
                                                ? *services_.installHandler
                                                : vellora::EcuInstallHandler::instance();
        (void)vellora::installEcuFromPath(store, path);
        auto notice = std::make_shared<gw::Notification>();
        notice->level = 3;
        notice->message =
            korr::String(korr::translate("ECU definition installed: %0")).arg(fileNameOf(path));
        gw::NotificationController::instance().add(notice);
    } catch (const std::exception& error) {
        gw::showError(korr::String(korr::translate("Could not install the ECU definition:\n%0"))
                          .arg(korr::String::fromUtf8(error.what())),
                      wxOK, this);
    }
}

// ---- Tab buttons ----

void AppMainFrame::loadTabButtons()
{
    vellora::Vdf* vdf = mediator_ && mediator_->ecu() ? mediator_->ecu()->vdf() : nullptr;
    tabButtons_ = vdf ? TabButtonSet::loadFor(*vdf) : nullptr;
    rebuildTabButtons();
}

void AppMainFrame::onLayoutFileButtons()
{
    if (!tabButtons_)
        return;
    TabButtonsDialog dialog(this, *tabButtons_, services_.userSettings);
    if (dialog.runModal() != wxID_OK)
        return;
    *tabButtons_ = dialog.set();
    rebuildTabButtons();
    (void)saveTabButtons();
}

bool AppMainFrame::saveTabButtons()
{
    vellora::Vdf* vdf = mediator_ && mediator_->ecu() ? mediator_->ecu()->vdf() : nullptr;
    if (!tabButtons_ || !vdf)
        return false;
    return tabButtons_->save(TabButtonSet::filePath(*vdf));
}

void AppMainFrame::rebuildTabButtons()
{
    for (const std::unique_ptr<gw::Action>& command : tabButtonCommands_) {
        if (toolBar_)
            toolBar_->DeleteTool(command->id());
        if (menus_.layoutFileButtons)
            if (wxMenuItem* item = menus_.layoutFileButtons->FindItem(command->id()))
                menus_.layoutFileButtons->Destroy(item);
    }
    tabButtonCommands_.clear();
    if (!tabButtons_)
        return;
    for (const TabButtonItem& button : tabButtons_->buttons().items()) {
        auto command = std::make_unique<gw::Action>();
        command->set(this, TabButtonSet::buttonLabel(button.path), button.path, button.icon);
        const korr::String path = button.path;
        command->triggered.connect(
            this, [this, path](bool, gw::ActionEventArgs&) { openLayoutFromButton(path); });
        if (toolBar_)
            command->addToAuiToolBar(*toolBar_);
        if (menus_.layoutFileButtons)
            command->addToMenu(*menus_.layoutFileButtons);
        tabButtonCommands_.push_back(std::move(command));
    }
    if (toolBar_)
        toolBar_->Realize();
}

void AppMainFrame::openLayoutFromButton(const korr::String& path)
{
    if (!documentPanel_ || !fileExists(path))
        return;
    documentPanel_->clearPages();
    (void)loadLayoutFiles({path}, false);
}

// ---- The layout commands ----

void AppMainFrame::onOpenLayout()
{
    vellora::Vdf* vdf = session_ ? session_->vdf() : nullptr;
    if (!documentPanel_ || !vdf)
        return;
    LayoutFileBrowser browser(this, services_.userSettings,
                              korr::String(korr::translate("Open Layout")), false);
    browser.setEcuName(vdf->identity().empty()
                           ? vellora::EcuIdentity::legacy(trimmed(vdf->name()), korr::String())
                           : vdf->identity());
    if (browser.defaultPanel())
        browser.defaultPanel()->setCurrentLayoutPath(layoutFileName_);
    browser.selectBrowsePage();
    if (browser.runModal() != wxID_OK)
        return;
    wxBusyCursor busy;
    const std::vector<korr::String> paths = browser.selectedPaths();
    if (paths.empty() || paths.front().empty())
        return;
    const bool installed = browser.isInstalledPageSelected();
    if (browser.closeExistingLayout() && documentPanel_)
        documentPanel_->clearPages();
    if (!loadLayoutFiles(paths, installed))
        return;
    if (installed) {
        // An installed layout is not the user's file.
        layoutFileName_.clear();
        updateTitle();
    } else {
        browser.rememberFolder(browser.browsedFolder());
    }
}

void AppMainFrame::onSaveLayout()
{
    (void)saveLayoutAs();
}

bool AppMainFrame::saveLayoutAs()
{
    if (!documentPanel_ || !session_)
        return false;
    vellora::Vdf* vdf = session_->vdf();
    LayoutFileBrowser browser(this, services_.userSettings,
                              korr::String(korr::translate("Save Layout")), true);
    browser.setNotes(layoutNotes_);
    browser.clearSaveCurrentTabOnly();
    korr::String name = layoutFileName_;
    if (name.empty() && vdf)
        name = korr::String("Layout.") + trimmed(vdf->name()) +
               (vdf->version().empty() ? korr::String() : korr::String(".") + vdf->version()) +
               korr::String(".qxt");
    browser.setFileName(name);
    if (vdf) {
        browser.setEcuIdentity(vdf->identity());
        browser.setEcuNameAndVersion(trimmed(vdf->name()), trimmed(vdf->version()));
    }
    if (browser.runModal() != wxID_OK)
        return false;
    wxBusyCursor busy;
    const korr::String path = browser.selectedPath();
    if (path.empty())
        return false;
    layoutNotes_ = browser.notes();
    const korr::String before = layoutFileName_;
    bool written = false;
    if (browser.saveCurrentTabOnly()) {
        written = saveCurrentTabFile(path);
    } else {
        layoutFileName_ = path;
        written = saveLayoutFile(path);
        if (!written)
            layoutFileName_ = before;
    }
    if (written)
        browser.rememberFolder(browser.browsedFolder());
    updateTitle();
    return written;
}

void AppMainFrame::onImportV3Templates()
{
    vellora::Vdf* vdf = session_ ? session_->vdf() : nullptr;
    if (!documentPanel_ || !session_)
        return;
    korr::String filter("All KORR Template Files (*.qtp)|*.qtp");
    korr::String folder;
    if (vdf) {
        const korr::String name = trimmed(vdf->name());
        const korr::String version = trimmed(vdf->version());
        const korr::String part = version.empty() ? version : korr::String(".") + version;
        filter = korr::String("%0 Templates|*.%1%2.qtp|All %1 Templates|*.%1.*.qtp|All Template "
                              "Files (*.qtp)|*.qtp")
                     .arg(vdf->identity().empty() ? name : vdf->identity().displayNameOrUnknown())
                     .arg(name)
                     .arg(part);
    }
    wxFileDialog dialog(this, korr::String(korr::translate("Import TXv3 Templates")), folder,
                        wxString(), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    std::vector<korr::String> paths;
    for (const wxString& p : chosen)
        paths.push_back(korr::String(p));
    importLegacyTemplates(paths);
}

void AppMainFrame::importLegacyTemplates(const std::vector<korr::String>& paths)
{
    if (!documentPanel_ || !session_)
        return;
    wxBusyCursor busy;
    vellora::Vdf* vdf = session_->vdf();
    try {
        for (const korr::String& path : paths) {
            LegacyTemplate legacy;
            if (!loadLegacyTemplate(path, legacy))
                continue;
            IWorkPage* page = documentPanel_->addWorkPage(legacyTemplateTabTitle(legacy, path));
            if (!page)
                continue;
            addLegacyTemplateViews(legacy, page, vdf);
        }
    } catch (const korr::Exception& error) {
        gw::AppMessageBox(
            korr::String(korr::translate("An error occurred whilst importing the template.")) +
                korr::String("\n\n") + korr::String::fromUtf8(error.what()),
            wxOK | wxICON_ERROR, this);
    }
    if (documentPanel_)
        documentPanel_->ensureOneTab();
}

int AppMainFrame::addLegacyTemplateViews(const LegacyTemplate& legacy, IWorkPage* page,
                                         vellora::Vdf* vdf)
{
    if (!vdf || !page)
        return 0;
    wxWindowUpdateLocker hold(this);
    int added = 0;
    for (const LegacyTemplateRecord& record : legacy.records) {
        const korr::String name = korr::String::fromUtf8(record.name).trimmed();
        vellora::MetaObject* object = nullptr;
        korr::String why;
        wxWindow* view = nullptr;
        switch (record.kind) {
        case 'T':
        case 'C':
            object = vdf->findTable(name);
            if (object)
                view = record.kind == 'T' ? Views::addGrid(session_.get(), object, page, &why)
                                          : Views::addGraph(session_.get(), object, page, &why);
            break;
        case 'M':
        case 'G':
        case 'I':
            object = vdf->findMap(name);
            if (!object)
                break;
            if (record.kind == 'M')
                view = Views::addGrid(session_.get(), object, page, &why);
            else if (record.kind == 'G')
                view = Views::addGraph(session_.get(), object, page, &why);
            else
                view = Views::addSlice(session_.get(), object, page, -1, 0, &why);
            break;
        case 'X':
            object = vdf->findLogMap(name);
            if (object)
                view = Views::addGrid(session_.get(), object, page, &why);
            break;
        default:
            // The other kinds add no view here.
            break;
        }
        if (view)
            ++added;
        else if (object && !why.empty())
            setStatusText(why);
    }
    return added;
}

void AppMainFrame::onRevertToLastWorkingLayout()
{
    if (!session_ || !session_->vdf() || !documentPanel_)
        return;
    if (gw::AppMessageBox(korr::String(korr::translate(
                              "Are you sure you want to revert to the last working layout?")),
                          wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        return;
    documentPanel_->clearPages();
    (void)loadWorkingLayout();
}

void AppMainFrame::onDeleteWorkingLayout()
{
    vellora::Vdf* vdf = session_ ? session_->vdf() : nullptr;
    if (!vdf)
        return;
    const int answer = gw::AppCustomMessageBox(
        korr::String(
            korr::translate("Are you sure you want to delete to the last working layout for "
                            "%0?\nThis will also delete layout file buttons for this ECU.\n\nThe "
                            "current calibration will be closed during this process."))
            .arg(vdf->name()),
        wxICON_QUESTION,
        {{5118, korr::String(korr::translate("&Yes, but save a copy"))},
         {wxID_YES, korr::String(korr::translate("Yes"))},
         {wxID_NO, korr::String(korr::translate("&No"))}});
    if (answer != 5118 && answer != wxID_YES)
        return;
    if (answer == 5118) {
        const korr::String before = layoutFileName_;
        onSaveLayout();
        if (layoutFileName_ == before || !fileExists(layoutFileName_))
            return;
    }
    const korr::String path = workingLayoutPath();
    const korr::String buttons = TabButtonSet::filePath(*vdf);
    if (!closeCalibration(true))
        return;
    std::error_code error;
    fs::remove(pathOf(path), error);
    fs::remove(pathOf(buttons), error);
}

} // namespace txcore
