#include "app/installation/windows/InstalledEcuPanel.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Splitter.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ProgressDialog.h"
#include "platform/shell/Launch.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

constexpr long kInstalledGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;

bool launchProgram(const std::vector<std::string>& argv)
{
    const InstalledEcuPanel::Launcher launcher = InstalledEcuPanel::LauncherHook::get();
    if (argv.empty())
        return false;
    return launcher ? launcher(argv) : korr::platform::launchDetached(argv);
}

korr::String deleteFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const korr::Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return korr::String::fromUtf8(e.what());
    } catch (...) {
        return korr::String("Unspecified Exception");
    }
}

} // namespace

InstalledEcuPanel::InstalledEcuPanel(wxWindow* parent, vellora::EcuInstallHandler* store)
    : gw::Panel(parent), store_(store ? store : &vellora::EcuInstallHandler::instance()),
      names_(new EcuNameModel), versions_(new EcuVersionModel),
      sortedVersions_(new korr::ModelProxySort)
{
    sortedVersions_->setSourceModel(versions_.get());
    sortedVersions_->setSortPolicy(versions_.get());
    sortedVersions_->setSort(0, korr::ModelSortMode::Ascending);

    splitter_ = new gw::Splitter(this);
    namesGrid_ = new gw::ModelGridAuto(splitter_, kInstalledGridStyle, names_.get());
    versionsGrid_ = new gw::ModelGridAuto(splitter_, kInstalledGridStyle, sortedVersions_.get());
    namesGrid_->SetName("InstalledEcuPanel/namesGrid");
    versionsGrid_->SetName("InstalledEcuPanel/versionsGrid");
    korr::AssignHelpId(korr::defineHelpId("InstalledEcuPanel/namesGrid"), namesGrid_);
    korr::AssignHelpId(korr::defineHelpId("InstalledEcuPanel/versionsGrid"), versionsGrid_);
    namesGrid_->headerView();
    // The versions' headers re-sort the versions.
    gw::HeaderView* header = versionsGrid_->headerView();
    header->setSortable(true);
    header->setSortOrder(0, korr::ModelSortMode::Ascending);
    header->sortChanged.connect(this, [this](int column, int order) {
        sortedVersions_->setSort(column, static_cast<korr::ModelSortMode>(
                                             order == 1 || order == 2 ? order : 0));
    });
    splitter_->setWindows(namesGrid_, versionsGrid_, true);
    splitter_->setPaneSizes(gw::scaleByDpiValue(this, 160), -1);

    installedOnly_ = new gw::CheckBox(this, korr::String("Show installed only"));
    installedOnly_->SetValue(true);
    install_ = new gw::Button(this, korr::String("Install..."));
    uninstall_ = new gw::Button(this, korr::String("Uninstall"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(installedOnly_, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(install_, 0);
    buttons->AddSpacer(5);
    buttons->Add(uninstall_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(splitter_, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND | wxTOP, 5);
    SetSizer(column);

    store_->changed.connect(this, [this] { refresh(); });
    installedOnly_->toggled.connect(this, [this] { onInstalledOnlyToggled(); });
    namesGrid_->selectionChanged.connect(this, [this] { fillVersions(namesGrid_->currentRow()); });
    versionsGrid_->activated.connect(this, [this](korr::ModelIndex index) { onActivated(index); });
    versionsGrid_->contextMenuRequested.connect(
        this, [this](korr::ModelIndex index) { onVersionsContextMenu(index); });
    install_->clicked.connect(this, [this] {
        if (installAction) {
            installAction();
            return;
        }
        WxInstallPrompts prompts(this);
        korr::ISettings& settings = korr::userSettings();
        LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::make(
            prompts, settings, LocalEcuLoadPolicy::defaultTemporaryFolder());
        ChooseInstallAndLoad(policy);
    });
    uninstall_->clicked.connect(this, [this] { uninstallSelected(); });

    refresh();

    // The grids keep their columns in the user settings (when the program
    // has them; otherwise the default columns). After the first fill: a
    // model reset gives the columns their widths by content again.
    columns_.push_back(korr::gridLayoutSetting(*namesGrid_, L"InstalledEcuPanel/namesGrid"));
    columns_.push_back(korr::gridLayoutSetting(*versionsGrid_, L"InstalledEcuPanel/versionsGrid"));
    if (korr::ISettings* settings = korr::installedUserSettings())
        for (const auto& property : columns_)
            property->load(*settings);
}

InstalledEcuPanel::~InstalledEcuPanel()
{
    if (korr::ISettings* settings = korr::installedUserSettings())
        for (const auto& property : columns_)
            property->save(*settings);
    // The properties hold the grids.
    columns_.clear();
    // The grids let go of the models before the models go.
    namesGrid_->setModel(nullptr);
    versionsGrid_->setModel(nullptr);
    scanned_.reset();
    sortedVersions_->setSourceModel(nullptr);
}

InstalledEcuMap InstalledEcuPanel::sourceMap()
{
    if (installedOnly_->GetValue())
        return store_->installationsByName();
    return scanned_ ? *scanned_ : InstalledEcuMap{};
}

void InstalledEcuPanel::refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    wxBusyCursor busy;
    const EcuNameVersionPair remembered = selectedNameVersion();
    names_->items().clear();
    names_->emitReset();
    versions_->items().clear();
    versions_->emitReset();
    if (duringRefresh)
        duringRefresh();
    if (!installedOnly_->GetValue() && (!scanned_ || scanned_->empty())) {
        InstalledEcuMap result;
        // The scan runs an event loop: the panel may be destroyed meanwhile
        // (its dialog closed), together with its scanner.
        korr::GuardedPtr<InstalledEcuPanel> self(this);
        const Scanner scan = scanner_;
        const bool ok = scan ? scan(this, result)
                             : getAllVdfFiles(this, result, EcuFilterOptions::fromBits(7), store_);
        if (!self)
            return;
        if (!ok) {
            // The scan was cancelled or failed: back to the installed list.
            scanned_.reset();
            installedOnly_->SetValue(true);
            refreshing_ = false;
            refresh();
            return;
        }
        scanned_ = std::move(result);
    }
    for (const korr::String& name : sortedEcuNames(sourceMap()))
        names_->items().push_back(name);
    names_->emitReset();
    refreshing_ = false;
    if (!remembered.first.empty())
        selectNameVersion(remembered.first, remembered.second);
}

void InstalledEcuPanel::onInstalledOnlyToggled()
{
    scanned_.reset();
    refresh();
}

void InstalledEcuPanel::fillVersions(int namesRow)
{
    versions_->items().clear();
    if (names_->isValidRow(namesRow)) {
        const InstalledEcuMap map = sourceMap();
        auto it = map.find(names_->at(namesRow).toUtf8());
        if (it != map.end())
            for (const vellora::InstalledEcu& entry : sortedEcuVersions(it->second))
                versions_->items().push_back(entry);
    }
    versions_->emitReset();
}

bool InstalledEcuPanel::selectNameVersion(const std::string& name, const std::string& version)
{
    const korr::String wanted = korr::String::fromUtf8(name);
    int namesRow = -1;
    for (int row = 0; row < names_->count(); ++row)
        if (names_->at(row) == wanted) {
            namesRow = row;
            break;
        }
    if (namesRow < 0)
        return false;
    namesGrid_->selectRow(namesRow);
    fillVersions(namesRow);
    const std::vector<int>& order = sortedVersions_->permutation();
    for (std::size_t shown = 0; shown < order.size(); ++shown) {
        const vellora::InstalledEcu& entry = versions_->at(order[shown]);
        if (entry.identity.name() == name && entry.identity.version() == version) {
            versionsGrid_->selectRow(static_cast<int>(shown));
            versionsGrid_->scrollToRootIndex(korr::ModelIndex(order[shown], 0));
            return true;
        }
    }
    return false;
}

bool InstalledEcuPanel::selectInstalled(const vellora::EcuIdentity& identity)
{
    vellora::InstalledEcu found;
    if (!store_->findInstallation({identity}, found))
        return false;
    return selectNameVersion(found.identity.name(), found.identity.version());
}

int InstalledEcuPanel::selectedVersionRow() const
{
    const korr::ModelSelection selection = versionsGrid_->selection();
    if (selection.isEmpty())
        return -1;
    const int shown = selection.first().row();
    const std::vector<int>& order = sortedVersions_->permutation();
    if (shown < 0 || static_cast<std::size_t>(shown) >= order.size())
        return -1;
    const int row = order[static_cast<std::size_t>(shown)];
    return versions_->isValidRow(row) ? row : -1;
}

std::optional<vellora::InstalledEcu> InstalledEcuPanel::selectedInstalledEcu() const
{
    const int row = selectedVersionRow();
    if (row < 0)
        return std::nullopt;
    return versions_->at(row);
}

EcuNameVersionPair InstalledEcuPanel::selectedNameVersion() const
{
    if (auto entry = selectedInstalledEcu())
        return {entry->identity.name(), entry->identity.version()};
    const korr::ModelSelection names = namesGrid_->selection();
    if (!names.isEmpty() && names_->isValidRow(names.first().row()))
        return {names_->at(names.first().row()).toUtf8(), std::string()};
    return {};
}

void InstalledEcuPanel::onActivated(const korr::ModelIndex& index)
{
    if (!index.isValid())
        return;
    versionsGrid_->selectRow(index.row());
    if (auto entry = selectedInstalledEcu())
        activated(entry->identity);
}

void InstalledEcuPanel::installSelectedIfNeeded()
{
    const std::optional<vellora::InstalledEcu> entry = selectedInstalledEcu();
    if (!entry || store_->isInstalled({entry->identity}))
        return;
    const korr::String installed = entry->installPath;
    const korr::String path = !installed.empty() && korr::isRegularFile(installed)
                                  ? installed
                                  : entry->originalPath;
    try {
        vellora::installEcuFromPath(*store_, path);
    } catch (const korr::Exception& e) {
        gw::showError(korr::String("ECU Definition Installation Error\n\n") + e.message(), wxOK,
                      this);
    }
}

void InstalledEcuPanel::uninstallSelected()
{
    const std::optional<vellora::InstalledEcu> entry = selectedInstalledEcu();
    if (!entry)
        return;
    const korr::String path = entry->installPath.empty() ? korr::String()
                                                         : entry->fullInstallPath(*store_);
    if (path.empty() || !korr::isRegularFile(path)) {
        vellora::InstalledEcu gone = *entry;
        gone.uninstall(*store_);
        return;
    }
    const TaskPrompt prompt =
        uninstallPrompt(*entry, path, store_->isAutoInstallActive(), korr::isReadOnlyFile(path));
    WxInstallPrompts prompts(this);
    const korr::DialogAnswer answer = prompts.askTask(prompt);
    if (answer == korr::DialogAnswer::Ok) { // "Uninstall"
        vellora::InstalledEcu chosen = *entry;
        chosen.uninstall(*store_);
    } else if (answer == korr::DialogAnswer::Delete) {
        DeleteInstalledEcu(*store_, *entry, this);
    }
}

wxMenu* InstalledEcuPanel::makeVersionsMenu(int row)
{
    if (row < 0 || !versions_->isValidRow(row))
        return nullptr;
    const vellora::InstalledEcu entry = versions_->at(row);
    auto* menu = new gw::MenuPopup();
    wxWeakRef<InstalledEcuPanel> self(this);
    menu->appendItemWithIcon(korr::String("Open containing folder"), gw::loadIcon("search.png"),
                             [self, entry] {
                                 if (self)
                                     self->openContainingFolder(entry);
                             });
    if (!definitionEditCommand().empty())
        menu->appendItemWithIcon(korr::String("Edit"), gw::loadIcon("txj.png"), [self, entry] {
            if (self)
                self->editDefinition(entry);
        });
    return menu;
}

void InstalledEcuPanel::onVersionsContextMenu(const korr::ModelIndex& index)
{
    if (!index.isValid())
        return;
    const std::vector<int>& order = sortedVersions_->permutation();
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= order.size())
        return;
    std::unique_ptr<wxMenu> menu(makeVersionsMenu(order[static_cast<std::size_t>(index.row())]));
    if (menu)
        PopupMenu(menu.get());
}

void InstalledEcuPanel::openContainingFolder(const vellora::InstalledEcu& entry)
{
    const korr::String path = korr::absolutePath(entry.fullInstallPath(*store_));
    launchProgram(korr::platform::desktopShowItemArguments(path.toUtf8()));
}

void InstalledEcuPanel::editDefinition(const vellora::InstalledEcu& entry)
{
    launchProgram(editCommandArguments(definitionEditCommand(), entry.fullInstallPath(*store_)));
}

bool InstalledEcuPanel::getAllVdfFiles(wxWindow* parent, InstalledEcuMap& result,
                                       EcuFilterOptions filter, vellora::EcuInstallHandler* store)
{
    result.clear();
    vellora::EcuInstallHandler& handler = store ? *store : vellora::EcuInstallHandler::instance();
    const korr::String folder = handler.folder();
    // The scan keeps the services it starts with.
    const vellora::EcuServicesPtr servicesRecord = handler.services();
    const vellora::EcuServices& services = *servicesRecord;

    wxBusyCursor busy;
    wxWeakRef<gw::ProgressDialog> dialog(new gw::ProgressDialog(parent, korr::String(korr::appName)));
    dialog->addMessage(korr::String("Scanning ECU definition files..."),
                       gw::ProgressDialog::PlainLevel, true);
    dialog->setProgress(-1.0);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto progress = std::make_shared<std::atomic<double>>(-1.0);
    auto pending = std::make_shared<std::atomic<bool>>(false);
    // Only the main thread touches the dialog's weak reference: the worker
    // hands over counted pointers to it.
    auto shown = std::make_shared<wxWeakRef<gw::ProgressDialog>>(dialog);
    dialog->aborted.connect(dialog.get(), [cancel] { cancel->store(true); });

    InstalledEcuMap found;
    bool ok = false;
    std::atomic<bool> done{false};
    {
        wxWindowDisabler disabler(dialog.get());
        dialog->Show();
        wxGUIEventLoop loop;
        std::thread worker([&] {
            try {
                ok = scanDefinitionFolder(
                    folder, filter, found, cancel.get(),
                    [&, shownStep = std::size_t(0)](std::size_t n, std::size_t total) mutable {
                        progress->store(total ? double(n) / double(total) : 1.0);
                        // The bar moves in hundredths: a step that changes
                        // nothing on screen posts nothing.
                        const std::size_t step = total ? n * 100 / total : 100;
                        if (step == shownStep)
                            return;
                        shownStep = step;
                        // One update waits at a time: it shows the latest
                        // count, and the main thread is not flooded.
                        if (pending->exchange(true))
                            return;
                        wxTheApp->CallAfter([shown, progress, pending] {
                            pending->store(false);
                            if (*shown)
                                (*shown)->setProgress(progress->load());
                        });
                    },
                    services);
            } catch (...) {
                ok = false;
            }
            done = true;
            wxTheApp->CallAfter([&loop] {
                if (loop.IsRunning())
                    loop.Exit();
            });
        });
        while (!done)
            loop.Run();
        worker.join();
        wxTheApp->ProcessPendingEvents();
    }
    // Closing the dialog other than by its end cancels the scan.
    const bool cancelled = cancel->load() || !dialog || !dialog->IsShown();
    if (dialog)
        dialog->Destroy();
    if (!ok || cancelled) {
        result.clear();
        return false;
    }
    result = std::move(found);
    return true;
}

bool DeleteInstalledEcu(vellora::EcuInstallHandler& store, const vellora::InstalledEcu& entry,
                        wxWindow* parent)
{
    try {
        deleteInstalledEcuFile(store, entry);
        return false;
    } catch (...) {
        gw::showError(deleteFailureText(std::current_exception()), wxOK, parent);
        return true;
    }
}

} // namespace txcore
