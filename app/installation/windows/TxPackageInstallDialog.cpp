#include "app/installation/windows/TxPackageInstallDialog.h"

#include "app/installation/PackageEntryName.h"
#include "app/installation/windows/FileConflictDialog.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/model/StandardItemModel.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PageContainerSizer.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

// The entry's name without its first folder word: "set\a.qxt" of
// "tab_buttons\set\a.qxt".
String withoutFolderWord(const String& name)
{
    const std::size_t slash = name.find(L'\\');
    return slash == String::npos ? name : String(name.Mid(slash + 1));
}

// The destination of `name` (a "\"-separated name) below `folder`; empty
// when the name may not reach the disk.
String destinationBelow(const String& folder, const String& name)
{
    const String relative = packageEntryDiskPath(name);
    return relative.empty() ? String() : korr::combinePath(folder, relative);
}

// The last part of a "\"-separated name.
String lastPart(const String& name)
{
    const std::size_t slash = name.rfind(L'\\');
    return slash == String::npos ? name : String(name.Mid(slash + 1));
}

String lowerExtension(const String& name)
{
    const String part = lastPart(name);
    const std::size_t dot = part.rfind(L'.');
    return dot == String::npos ? String() : String(part.Mid(dot)).Lower();
}

} // namespace

// The conflicts of a run, resolved through the dialog's question.
class TxPackageInstallDialog::Conflicts : public FileConflictHost
{
public:
    explicit Conflicts(TxPackageInstallDialog& dialog) : dialog_(dialog) {}

    ConflictAnswer ask(const FileConflict& conflict, const String&, int remaining,
                       bool& forAll) override
    {
        return dialog_.ask_ ? dialog_.ask_(&dialog_, conflict, remaining, forAll)
                            : ConflictAnswer::Cancel;
    }
    int extract(const FileConflict& conflict, const String& path) override
    {
        return dialog_.extractTo(conflict.entryIndex, path);
    }
    void report(int code, const String& name) override { dialog_.report(code, name); }

private:
    TxPackageInstallDialog& dialog_;
};

TxPackageInstallDialog::TxPackageInstallDialog(wxWindow* parent, std::unique_ptr<TxPackage> package,
                                               korr::GuardedPtr<vellora::Vdf> definition,
                                               IPackageInstallHost& host)
    : Dialog(parent, korr::translate(String(L"Install Package"))), package_(std::move(package)),
      definition_(definition), host_(host), ask_(askFileConflict)
{
    korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/pages"), this);
    backup_ = package_->isBackup();
    const int border = gw::scaleByDpiValue(this, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    pages_ = new gw::PageContainerSizer();
    top->Add(pages_, 1, wxEXPAND | wxALL, border);

    optionsPage_ = new wxPanel(this);
    korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/pageOptions"), optionsPage_);
    auto* options =
        new gw::DivBoxSizer(optionsPage_, korr::translate(String(L"Package Install Options")));
    const auto addCheck = [&](const String& text, const char* helpId, bool on) {
        auto* box = new gw::CheckBox(optionsPage_, text);
        korr::AssignHelpId(korr::defineHelpId(helpId), box);
        box->SetValue(on);
        options->Add(box, 0, wxALL, border);
        return box;
    };

    if (backup_) {
        information_ = new gw::IconLabel(
            optionsPage_, gw::loadIcon("info.png"),
            korr::translate(String(
                L"This is a backup restoration package.\n\nIt will overwrite all of your user "
                L"settings.")));
        korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/information"), information_);
        options->Add(information_, 0, wxEXPAND | wxALL, border);
    } else {
        // Without a firmware update to hand it to, the firmware stays in
        // the package and the other parts install on their own.
        const bool firmware = package_->hasFirmware() && host_.firmwareUpdateAvailable();
        if (firmware)
            upgradeFirmware_ = addCheck(korr::translate(String(L"Upgrade firmware")),
                                        "TxPackageInstallDialog/upgradeFirmwareCheck", true);
        if (package_->hasVdf()) {
            installDefinitions_ = addCheck(korr::translate(String(L"Install ECU Definitions")),
                                           "TxPackageInstallDialog/installEcuDefinitions", true);
            // Firmware always comes with its definitions and templates.
            installDefinitions_->Enable(!firmware);
        }
        if (package_->hasConversionTemplates()) {
            installTemplates_ = addCheck(korr::translate(String(L"Install Conversion Templates")),
                                         "TxPackageInstallDialog/installConversionTemplates", true);
            installTemplates_->Enable(!firmware);
        }
        if (package_->hasDefaultTabs())
            installDefaultTabs_ = addCheck(korr::translate(String(L"Install default tabs")),
                                           "TxPackageInstallDialog/installDefaultTabs", true);
        if (package_->hasTabButtons()) {
            installTabButtons_ = addCheck(korr::translate(String(L"Install tab buttons")),
                                          "TxPackageInstallDialog/installTabButtons", true);
            options->Add(
                new gw::Label(optionsPage_,
                              korr::translate(String(L"Tab buttons: Tabs installation folder"))),
                0, wxLEFT | wxRIGHT | wxTOP, border);
            tabsFolder_ = new gw::DirBrowseEdit(optionsPage_, String(L"..."));
            korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/tabButtonsInstallFolder"),
                               tabsFolder_);
            tabsFolder_->setValue(host_.tabLayoutFolder());
            options->Add(tabsFolder_, 0, wxEXPAND | wxALL, border);
            installTabButtons_->changed.connect([this](bool on) { tabsFolder_->Enable(on); });
        }
        if (package_->hasColourSchemes()) {
            // A program without a colour scheme of its own cannot take one.
            const bool colours = host_.canApplyColourScheme();
            installColours_ = addCheck(korr::translate(String(L"Install colour settings")),
                                       "TxPackageInstallDialog/installColourSettings", colours);
            installColours_->Enable(colours);
        }
        const vellora::Vdf* vdf = definition_.get();
        if (vdf && (installDefaultTabs_ || installTabButtons_)) {
            const String name = String::fromUtf8(vdf->identity().name()).trimmed();
            const String version = String::fromUtf8(vdf->identity().version()).trimmed();
            const String own = String::fromUtf8(vdf->identity().name()) +
                               String::fromUtf8(vdf->identity().version());
            if (String::fromUtf8(package_->identity().displayName()) != own)
                convertTabs_ = addCheck(
                    korr::translate(String(L"Convert tabs to %0.%1")).arg(name).arg(version),
                    "TxPackageInstallDialog/convertTabs", false);
        }
        promptOverwrites_ = addCheck(korr::translate(String(L"Prompt for file overwrites")),
                                     "TxPackageInstallDialog/promptOverwrites", true);
    }
    optionsPage_->SetSizer(options);
    pages_->addPage(optionsPage_);

    details_ = new gw::StandardItemGrid(this);
    korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/pageDetails"), details_);
    details_->itemModel().setColumnTitles({korr::translate(String(L"File"))});
    pages_->addPage(details_);
    pages_->setCurrentPage(optionsPage_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    installButton_ = new gw::Button(this, korr::translate(String(L"&Install")));
    korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/installButton"), installButton_);
    installButton_->clicked.connect([this] { onInstallButton(); });
    cancelButton_ = new gw::Button(this, korr::translate(String(L"&Cancel")), 0, wxID_CANCEL);
    korr::AssignHelpId(korr::defineHelpId("TxPackageInstallDialog/cancelButton"), cancelButton_);
    buttons->Add(installButton_, 0, wxRIGHT, border);
    buttons->Add(cancelButton_, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, border);

    SetSizer(top);
    SetSize(gw::scaleByDpiValue(this, 400), gw::scaleByDpiValue(this, 400));
    CentreOnParent();
}

TxPackageInstallDialog::~TxPackageInstallDialog() = default;

bool TxPackageInstallDialog::checked(const gw::CheckBox* box)
{
    return box && box->GetValue();
}

bool TxPackageInstallDialog::detailsShown() const
{
    return pages_->currentItem() && pages_->currentItem()->GetWindow() == details_;
}

void TxPackageInstallDialog::onInstallButton()
{
    if (running_) {
        accept();
        return;
    }
    startInstall();
}

void TxPackageInstallDialog::startInstall()
{
    if (checked(upgradeFirmware_) && host_.firmwareUpdateRunning()) {
        gw::AppWarningMessageBox(
            korr::translate(String(L"Firmware Programming already in progress.")), wxOK, this);
        return;
    }
    cancelled_ = false;
    if (tabsFolder_) {
        const String folder = tabsFolder_->path();
        if (folder.empty()) {
            gw::AppWarningMessageBox(
                korr::translate(String(L"You must select a folder to store the tabs in.")), wxOK,
                this);
            return;
        }
        if (!korr::createDirectories(folder)) {
            gw::AppWarningMessageBox(
                korr::translate(String(L"Could not create selected folder to store the tabs in.")),
                wxOK, this);
            return;
        }
    }
    pages_->setCurrentPage(details_);
    SetTitle(korr::translate(String(L"Installing Package...")));
    installButton_->Enable(false);
    installButton_->SetLabel(korr::translate(String(L"&Ok")));
    running_ = true;
    (void)(backup_ ? restoreBackup() : install());
}

void TxPackageInstallDialog::report(int code, const String& name)
{
    // Cancel may be pressed between files; the other windows stay disabled.
    wxSafeYield(this, true);
    if (code != 0)
        lastFailure_ = code;
    rows_.push_back({code, name});
    auto item = korr::makeRC<korr::StandardModelItem>(name, int(korr::kDefaultModelFlags.bits()));
    item->setIcon(korr::Variant(gw::loadIcon(code != 0 ? "warning.png" : "tick.png").bitmap(this)));
    details_->addItem(item);
    details_->scrollToBottom();
}

void TxPackageInstallDialog::finish()
{
    installButton_->Enable(true);
    cancelButton_->Enable(false);
    report(lastFailure_, korr::translate(String(L"Completed")));
    SetTitle(korr::translate(String(L"Package Install Complete")));
    finished_ = true;
}

void TxPackageInstallDialog::reject()
{
    if (!cancelButton_->IsEnabled())
        return;
    cancelled_ = true;
    Dialog::reject();
}

bool TxPackageInstallDialog::handleEscape()
{
    reject();
    return true;
}

void TxPackageInstallDialog::onClose(wxCloseEvent& event)
{
    // Left only through its buttons.
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    Dialog::onClose(event);
}

int TxPackageInstallDialog::extractTo(std::int64_t index, const String& path)
{
    if (path.empty())
        return int(Package::UnsafeName);
    return int(package_->extract(index, path));
}

bool TxPackageInstallDialog::extractAndReport(const PackageEntry& entry, const String& path,
                                              const String& name, int* code)
{
    const int result = extractTo(entry.index, path);
    if (code)
        *code = result;
    report(result, name);
    return !cancelled_;
}

bool TxPackageInstallDialog::install()
{
    // The name and version tab files are converted for.
    String name, version;
    if (const vellora::Vdf* vdf = definition_.get()) {
        name = String::fromUtf8(vdf->identity().name());
        version = String::fromUtf8(vdf->identity().version());
    } else {
        name = package_->readText(String(L"name"));
        version = package_->readText(String(L"version"));
    }
    const bool convert = checked(convertTabs_);
    const String temp = host_.temporaryFolder();
    const String user = host_.userFolder();
    request_ = FirmwareUpdateRequest();
    bool hasFirmware = false;

    if (checked(upgradeFirmware_)) {
        for (const PackageEntry& entry : package_->entries(String(L"fin\\*.*"))) {
            hasFirmware = true;
            const String shown = withoutFolderWord(entry.name);
            const String path = destinationBelow(temp, shown);
            int code = 0;
            if (!extractAndReport(entry, path, shown, &code))
                return false;
            if (code != 0)
                continue;
            const String ext = lowerExtension(shown);
            if (ext == L".fin")
                request_.firstFirmware = path;
            else if (ext == L".bin")
                request_.secondFirmware = path;
        }
    }

    if (checked(installDefinitions_)) {
        const String store = host_.definitionStoreFolder();
        for (const PackageEntry& entry : package_->entries(String(L"vdf\\*.vdf"))) {
            const String shown = withoutFolderWord(entry.name);
            if (!extractAndReport(entry, destinationBelow(store, shown), shown))
                return false;
        }
        for (const PackageEntry& entry : package_->entries(String(L"vdf_install\\*.vdf"))) {
            const String shown = withoutFolderWord(entry.name);
            const String path = destinationBelow(store, shown);
            int code = int(Package::UnsafeName);
            if (!path.empty()) {
                // The installed file stays whole until the new one is complete.
                const bool replaced = replaceWithExtracted(
                    path,
                    [&](const String& to) {
                        code = extractTo(entry.index, to);
                        return code == 0;
                    },
                    host_.restoreOperations());
                if (replaced)
                    code = host_.registerDefinition(path) ? 0 : 1;
                else if (code == 0)
                    code = 1;
            }
            report(code, shown);
            if (cancelled_)
                return false;
        }
    }

    if (checked(installColours_) && installColours_->IsEnabled()) {
        for (const PackageEntry& entry : package_->entries(String(L"qcm\\*"))) {
            const String shown = withoutFolderWord(entry.name);
            const String path = destinationBelow(temp, shown);
            int code = extractTo(entry.index, path);
            if (code == 0 && !host_.applyColourScheme(path))
                code = 1;
            report(code, shown);
            if (cancelled_)
                return false;
        }
    }

    std::vector<FileConflict> conflicts;
    const bool prompt = checked(promptOverwrites_);
    const auto conflictOrExtract = [&](const PackageEntry& entry, const String& path,
                                       const String& shown) {
        if (prompt && !path.empty() && korr::pathExists(path)) {
            conflicts.push_back({int(entry.index), shown, path});
            return true;
        }
        return extractAndReport(entry, path, shown);
    };

    if (checked(installTemplates_)) {
        const String folder = korr::combinePath(user, String(L"conversion templates"));
        bool made = false;
        for (const PackageEntry& entry : package_->entries(String(L"conv\\*.cvt"))) {
            if (!made)
                made = korr::createDirectories(folder);
            const String shown = withoutFolderWord(entry.name);
            if (!conflictOrExtract(entry, destinationBelow(folder, shown), shown))
                return false;
        }
    }

    if (checked(upgradeFirmware_)) {
        for (const PackageEntry& entry : package_->entries(String(L"cal\\*.cal"))) {
            const String shown = withoutFolderWord(entry.name);
            const String path = destinationBelow(temp, shown);
            int code = 0;
            if (!extractAndReport(entry, path, shown, &code))
                return false;
            if (code == 0)
                request_.calibration = path;
        }
    }

    {
        const String folder = korr::combinePath(user, String(L"custom_icons"));
        bool made = false;
        for (const PackageEntry& entry : package_->entries(String(L"icons\\*.png"))) {
            if (!made)
                made = korr::createDirectories(folder);
            const String shown = withoutFolderWord(entry.name);
            if (!extractAndReport(entry, destinationBelow(folder, shown), shown))
                return false;
        }
    }

    std::map<String, String> layoutMap;
    std::vector<String> tabButtonFiles;
    bool reloadTabs = false;
    if (checked(installTabButtons_)) {
        const String tabs = tabsFolder_->path();
        const String buttonsFolder = korr::combinePath(user, String(L"tab_buttons"));
        bool made = false;
        for (const PackageEntry& entry : package_->entries(String(L"tab_buttons\\*.*"))) {
            const String shown = withoutFolderWord(entry.name);
            const String ext = lowerExtension(shown);
            String path;
            if (ext == L".qxt") {
                path = destinationBelow(tabs, shown);
                if (convert && !path.empty())
                    path = convertTabFileName(path, name, version, String(L".qxt"));
                layoutMap[shown] = path;
            } else {
                if (!made)
                    made = korr::createDirectories(buttonsFolder);
                path = destinationBelow(buttonsFolder, lastPart(shown));
                if (ext == L".qtb" && !path.empty()) {
                    if (convert)
                        path = convertTabFileName(path, name, version, String(L".qtb"));
                    tabButtonFiles.push_back(path);
                    reloadTabs = true;
                }
            }
            if (!conflictOrExtract(entry, path, shown))
                return false;
        }
    }

    if (checked(installDefaultTabs_)) {
        const String folder = korr::combinePath(user, String(L"templates"));
        bool made = false;
        for (const PackageEntry& entry : package_->entries(String(L"default_tabs\\*.qxt"))) {
            if (!made)
                made = korr::createDirectories(folder);
            const String shown = withoutFolderWord(entry.name);
            String path = destinationBelow(folder, shown);
            if (convert && !path.empty())
                path = convertTabFileName(path, name, version, String(L".qxt"));
            reloadTabs = true;
            if (!extractAndReport(entry, path, shown))
                return false;
        }
    }

    wxSafeYield(this, true);
    if (cancelled_)
        return false;
    if (!conflicts.empty()) {
        Conflicts host(*this);
        resolveFileConflicts(conflicts, host, tabButtonFiles, layoutMap);
        if (cancelled_)
            return false;
    }

    for (const String& file : tabButtonFiles) {
        std::vector<PackageTabButton> buttons;
        if (!host_.readTabButtons(file, buttons)) {
            report(1, korr::fileName(file));
            continue;
        }
        std::vector<String> layouts;
        for (const PackageTabButton& button : buttons) {
            const auto found = layoutMap.find(button.layout);
            layouts.push_back(found != layoutMap.end() ? found->second : String(L"error"));
        }
        if (!host_.writeTabButtons(file, layouts, file))
            report(1, korr::fileName(file));
    }
    if (reloadTabs)
        host_.reloadTabLayout();

    if (!hasFirmware) {
        finish();
        return true;
    }
    request_.passwords = package_->passwordBytes();
    request_.erase = package_->eraseCal();
    request_.convert = package_->convertCal() || (request_.calibration.empty() && !request_.erase);
    request_.forceVerify = package_->forceVerifyEcuInfo();
    finish();
    endModal(wxID_OK);
    host_.startFirmwareUpdate(request_);
    return true;
}

bool TxPackageInstallDialog::restoreBackup()
{
    if (!host_.prepareRestore())
        return false;
    StagedRestore restore(host_.restoreOperations());
    const String user = host_.userFolder();
    const String store = host_.definitionStoreFolder();
    const auto add = [&](const String& root, const String& pattern) {
        for (const PackageEntry& entry : package_->entries(pattern)) {
            const String shown = withoutFolderWord(entry.name);
            const String relative = packageEntryDiskPath(shown);
            if (relative.empty()) {
                // The restore refuses the whole set for one bad name; the
                // row says which.
                report(int(Package::UnsafeName), shown);
                continue;
            }
            restore.add(root, relative,
                        [this, entry, shown](RestoreFileOperations&, const String& staged) {
                            const int code = extractTo(entry.index, staged);
                            report(code, shown);
                            return code == 0 && !cancelled_;
                        });
        }
    };
    add(user, String(L"user_files\\*.*"));
    if (cancelled_)
        return false;
    add(store, String(L"common_vdf\\*"));
    if (cancelled_)
        return false;
    const bool restored = lastFailure_ == 0 && restore.run();
    if (cancelled_)
        return false;
    if (!restored) {
        report(1, korr::translate(String(L"Nothing was restored: %0"))
                      .arg(restore.error().empty()
                               ? korr::translate(String(L"a file of the package is damaged"))
                               : restore.error()));
        finish();
        return true;
    }
    host_.finishRestore();
    finish();
    return true;
}

int installPackage(wxWindow* parent, const String& path, korr::GuardedPtr<vellora::Vdf> definition,
                   IPackageInstallHost& host)
{
    auto package = std::make_unique<TxPackage>(nullptr, host.packageKey());
    try {
        package->open(path);
    } catch (const korr::Exception&) {
        gw::showError(korr::translate(String(L"Couldn't open package: ")) + path, wxOK, parent);
        return wxID_NONE;
    }
    auto* dialog = new TxPackageInstallDialog(parent, std::move(package), definition, host);
    const int answer = gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    dialog->Destroy();
    return answer;
}

} // namespace txcore
