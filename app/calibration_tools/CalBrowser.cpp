#include "app/calibration_tools/CalBrowser.h"

#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileBrowserToolBar.h"
#include "app/file_browser/FileNameText.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/help/HelpIdRegistry.h"
#include "app/settings/CalBrowserSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellPath.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace txcore {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

namespace {

String tr(const char* text)
{
    return korr::translate(String(text));
}

// Paths go to and come from the system byte for byte: a name's bytes that
// are no UTF-8 travel as U+DC80-U+DCFF.
fs::path pathOf(const String& path)
{
    return korr::native_path::toPath(path);
}

String text(const fs::path& path)
{
    return korr::native_path::fromPath(path);
}

bool isFolder(const String& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(pathOf(path), error);
}

bool exists(const String& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(pathOf(path), error);
}

String joined(const String& folder, const String& name)
{
    return text(pathOf(folder) / pathOf(name));
}

bool isAspect(int kind)
{
    return (kind & (CalBrowser::Aspect | CalBrowser::AspectX)) != 0;
}

bool isProfile(int kind)
{
    return !isAspect(kind) && (kind & CalBrowser::Profile) != 0;
}

// The base calibration folder: "base_cal", else "last_cal", else the
// default folder (made, kept and the settings saved).
String baseCalibrationFolder(korr::UserSettings& settings)
{
    korr::UserFolders& folders = settings.folders();
    if (!folders.baseCal.empty())
        return folders.baseCal;
    if (!folders.lastCal.empty())
        return folders.lastCal;
    const String made = settings.calibrationsFolder();
    settings.save();
    return made;
}

korr::UserSettings& settingsOr(korr::UserSettings* settings)
{
    return settings ? *settings : korr::UserSettings::instance();
}

} // namespace

CalBrowser::CalBrowser(wxWindow* parent, const String& title, int kind, bool saving,
                       const String& initialPath, korr::UserSettings* settings)
    : gw::Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "CalBrowser"),
      settings_(settings), kind_(kind), saving_(saving)
{
    const bool foldersOnly = (kind_ & FolderOnly) != 0;
    toolBar_ = new FileBrowserToolBar(this);
    toolBar_->setFileTypes(fileTypes(kind_));
    toolBar_->setFavouritesFolder(korr::userDataPath(String("favourites/cal"), true));

    panel_ = new FileBrowserPanel(this, foldersOnly);
    if (!foldersOnly) {
        splitter_ = new gw::SplitterLayout(this);
        notesLabel_ = new wxStaticText(this, wxID_ANY, tr("Notes"));
        notesEdit_ = new gw::RichTextEdit(
            this, String(), wxTE_MULTILINE | wxBORDER_NONE | (saving_ ? 0 : wxTE_READONLY),
            String("CalBrowser/notesEdit"));
        auto* notes = new wxBoxSizer(wxVERTICAL);
        notes->Add(notesLabel_, 0, wxLEFT | wxTOP | wxBOTTOM, FromDIP(4));
        notes->Add(notesEdit_, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(4));
        splitter_->split(panel_, notes);
        splitter_->setPaneSizes(-1, gw::scaleByDpiValue(this, 80));
    }
    toolBar_->setPanel(panel_);

    if (!foldersOnly)
        osDialogButton_ = new wxButton(this, wxID_ANY, tr("OS File Dialog"));
    acceptButton_ = new wxButton(
        this, wxID_OK, saving_ ? tr("&Save") : (foldersOnly ? tr("&Select") : tr("&Open")));
    cancelButton_ = new wxButton(this, wxID_CANCEL, tr("&Cancel"));
    acceptButton_->SetDefault();

    toolBar_->buildTools();
    const auto& ids = korr::helpIdRegistry.CalBrowser;
    korr::AssignHelpId(*ids.toolbar, toolBar_);
    korr::AssignHelpId(*ids.fileBrowser, panel_);
    if (notesEdit_)
        korr::AssignHelpId(*ids.notes, notesEdit_);
    if (osDialogButton_)
        korr::AssignHelpId(*ids.osFileDialogButton, osDialogButton_);
    korr::AssignHelpId(*ids.acceptButton, acceptButton_);
    korr::AssignHelpId(*ids.cancelButton, cancelButton_);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolBar_, 0, wxEXPAND);
    if (splitter_)
        sizer->Add(splitter_, 1, wxEXPAND);
    else
        sizer->Add(panel_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (osDialogButton_)
        buttons->Add(osDialogButton_, 0);
    buttons->AddStretchSpacer();
    buttons->Add(acceptButton_, 0);
    buttons->AddSpacer(5);
    buttons->Add(cancelButton_, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
    {
        // Wide enough for the whole tool bar, never larger than the display
        // it opens on.
        wxSize wanted = gw::scaleByDpi(this, 640, 480);
        wanted.x = std::max(wanted.x, toolBar_->GetBestSize().x + FromDIP(8));
        const wxRect screen = wxGetClientDisplayRect();
        SetSize(wxSize(std::min(wanted.x, screen.width), std::min(wanted.y, screen.height)));
    }
    Centre(wxBOTH);

    const String root = rootFolder();
    toolBar_->setRootFolder(root);
    toolBar_->setFolderWord(folderWord());

    if (!initialPath.empty()) {
        showInitialPath(initialPath);
    } else {
        korr::UserFolders& folders = this->settings().folders();
        String start = isAspect(kind_)    ? folders.lastAspect
                       : isProfile(kind_) ? folders.lastProfile
                                          : folders.lastCal;
        if (start.empty())
            start = root;
        panel_->navigate(start, true, true);
    }

    if (osDialogButton_)
        osDialogButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { runOsFileDialog(); });
    panel_->activated.connect(this, [this] { (void)activate(); });
    panel_->folderChanged.connect(this, [this](const String& folder) {
        toolBar_->onPanelFolderChanged(korr::ShellPath::fromPath(folder));
        if (!saving_)
            previewNotes(String());
    });
    panel_->fileSelected.connect(this, [this](const String& file) {
        if (!saving_)
            previewNotes(file);
    });
    toolBar_->rootFolderChanged.connect(this,
                                        [this](const String& root) { onRootFolderChanged(root); });
    toolBar_->favouritesChanged.connect(this, [this] { fillPlaces(); });

    toolBar_->fillEcuNames();
    toolBar_->fillEcuVersions();
    toolBar_->applyNameFilter();

    loadViewState();
    fillPlaces();
}

CalBrowser::~CalBrowser()
{
    saveViewState();
    if (panel_)
        panel_->activated.disconnect(this);
}

korr::UserSettings& CalBrowser::settings() const
{
    return settingsOr(settings_);
}

String CalBrowser::fileTypes(int kind)
{
    String types;
    const std::pair<int, const char*> extensions[] = {
        {Aspect, ".aspect"}, {AspectX, ".aspectx"}, {Profile, ".qpr"}, {Calibration, ".cal"}};
    for (const auto& [flag, extension] : extensions) {
        if ((kind & flag) == 0)
            continue;
        if (!types.empty())
            types += ";";
        types += extension;
    }
    return types;
}

String CalBrowser::wildcardLabel(int kind)
{
    if (kind & Calibration)
        return tr("Calibration Files (%0)|%0");
    if (isAspect(kind))
        return tr("Aspect Files (%0)|%0");
    return tr("Profile Files (%0)|%0");
}

String CalBrowser::rootFolder()
{
    korr::UserSettings& store = settings();
    korr::UserFolders& folders = store.folders();
    if (isAspect(kind_)) {
        if (!folders.baseAspects.empty())
            return folders.baseAspects;
        if (!folders.lastAspect.empty())
            return folders.lastAspect;
        const String made = store.aspectsFolder();
        store.save();
        return made;
    }
    if (isProfile(kind_)) {
        if (!folders.baseProfile.empty())
            return folders.baseProfile;
        if (!folders.lastProfile.empty())
            return folders.lastProfile;
        const String made = store.profilesFolder();
        store.save();
        return made;
    }
    return baseCalibrationFolder(store);
}

String CalBrowser::folderWord() const
{
    if (isAspect(kind_))
        return tr("aspect");
    if (isProfile(kind_))
        return tr("profile");
    return tr("calibration");
}

void CalBrowser::showInitialPath(const String& path)
{
    if (isFolder(path)) {
        panel_->navigate(path, true, true);
        return;
    }
    const fs::path file = pathOf(path);
    const String parent = text(file.parent_path());
    const String name = text(file.filename());
    if (!parent.empty())
        panel_->navigate(parent, true, true);
    if (!name.empty())
        panel_->setFileName(name);
}

int CalBrowser::ShowModal()
{
    if (wxTextCtrl* name = panel_->nameEdit()) {
        name->SetFocus();
        name->SelectAll();
    }
    if (storedRect_) {
        SetSize(*storedRect_);
        storedRect_.reset();
    }
    const int code = gw::runModalLoop(*this, [this] { return wxDialog::ShowModal(); });
    return code == wxID_OK ? wxID_OK : wxID_CANCEL;
}

String CalBrowser::path() const
{
    return panel_->selectedPath(toolBar_->nameSuffix());
}

String CalBrowser::folder() const
{
    return panel_->currentFolder();
}

bool CalBrowser::setFolder(const String& folder)
{
    const String trimmed = folder.trimmed();
    if (trimmed.empty())
        return false;
    fs::path path = pathOf(trimmed);
    if (path.is_relative()) {
        const String shown = panel_->currentFolder();
        if (shown.empty())
            return false;
        path = pathOf(shown) / path;
    }
    const String wanted = text(path);
    if (!isFolder(wanted))
        return false;
    return panel_->navigate(wanted, false, false);
}

String CalBrowser::notes() const
{
    return notesEdit_ ? notesEdit_->text() : String();
}

void CalBrowser::setNotes(const String& text)
{
    if (notesEdit_)
        notesEdit_->setText(text);
}

void CalBrowser::setEcu(const vellora::EcuIdentity& identity)
{
    // A definition that is not installed (a unit's own) is offered beside
    // the installed ones, so that it can be chosen.
    const String name = String::fromUtf8(identity.name());
    wxComboBox* names = toolBar_->nameSelector();
    if (!name.empty() && names && names->FindString(name, true) == wxNOT_FOUND) {
        std::vector<vellora::InstalledEcu> listed;
        try {
            listed = vellora::EcuInstallHandler::instance().installations();
        } catch (const korr::Exception&) {
            // A store that cannot be read lists only the unit's.
        }
        vellora::InstalledEcu own;
        own.identity = identity;
        listed.push_back(own);
        toolBar_->fillEcuNames(listed);
    }
    toolBar_->setEcuName(String::fromUtf8(identity.name()));
    toolBar_->setEcuVersion(String::fromUtf8(identity.version()));
}

void CalBrowser::setEcu(const vellora::Vdf& definition)
{
    setEcu(definition.identity());
}

void CalBrowser::lockEcu(const vellora::EcuIdentity& identity)
{
    toolBar_->lockEcu(identity);
}

void CalBrowser::setEcuName(const String& name)
{
    toolBar_->setEcuName(name);
}

void CalBrowser::setEcuVersion(const String& version)
{
    toolBar_->setEcuVersion(version);
}

void CalBrowser::setFileName(const String& name)
{
    panel_->setFileName(name);
}

void CalBrowser::accept()
{
    if (kind_ & FolderOnly) {
        const String chosen = path();
        panel_->navigate(chosen, false, true);
        if (isFolder(chosen))
            endModal(wxID_OK);
        else
            gw::AppMessageBox(tr("Selected folder does not exist."), wxOK | wxICON_WARNING, this);
        return;
    }
    (void)activate();
}

bool CalBrowser::activate()
{
    if (panel_->fileName().trimmed().empty())
        return false;
    const String chosen = path();
    if (isFolder(chosen)) {
        panel_->navigate(chosen, false, false);
        panel_->setFileName(String());
        return false;
    }
    if (!saving_) {
        if (exists(chosen)) {
            endModal(wxID_OK);
            return true;
        }
        gw::AppMessageBox(tr("Selected file does not exist."), wxOK | wxICON_WARNING, this);
        return false;
    }
    if (exists(chosen) && korr::silentModeDepth() == 0) {
        String question = tr("\"%1\" already exists.  Overwrite?");
        question.Replace("%1", korr::displayPathText(panel_->fileName()));
        if (gw::AppMessageBox(question, wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
            return false;
    }
    endModal(wxID_OK);
    return true;
}

void CalBrowser::runOsFileDialog()
{
    String wildcard = wildcardLabel(kind_);
    wildcard.Replace("%0", toolBar_->namePattern());
    const long style =
        saving_ ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    gw::FileDialog dialog(this, GetTitle(), wxString(panel_->currentFolder()), wxString(),
                          wxString(wildcard), style, "filedlg");
    Hide();
    const int result = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (result == wxID_OK) {
        const fs::path chosen = pathOf(dialog.path());
        panel_->navigate(text(chosen.parent_path()), false, false);
        panel_->setFileName(text(chosen.filename()));
    }
    endModal(result == wxID_OK ? wxID_OK : wxID_CANCEL);
}

void CalBrowser::fillPlaces()
{
    wxWindowUpdateLocker frozen(this);
    panel_->clearPlaces();
    const String root = rootFolder();
    if (!root.empty())
        panel_->addPlace(text(pathOf(root).filename()), korr::ShellPath::fromPath(root));
    if (FilePlacesPanel* places = panel_->places())
        addUserPlaces(*places);
    toolBar_->addFavouritePlaces();
}

void CalBrowser::previewNotes(const String& file)
{
    if (!notesEdit_)
        return;
    wxBusyCursor busy;
    wxWindowUpdateLocker frozen(this);
    std::error_code error;
    if (!file.empty() && fs::is_regular_file(pathOf(file), error))
        notesEdit_->setText(vellora::readCalibrationNotes(file));
    else
        notesEdit_->setText(String());
}

void CalBrowser::onRootFolderChanged(const String& root)
{
    korr::UserFolders& folders = settings().folders();
    if (isAspect(kind_))
        folders.baseAspects = root;
    else if (isProfile(kind_))
        folders.baseProfile = root;
    else
        folders.baseCal = root;
    settings().save();
    toolBar_->setRootFolder(root);
    fillPlaces();
}

void CalBrowser::loadViewState()
{
    const String file = korr::CalBrowserSettings::filePath();
    std::optional<korr::CalBrowserViewState> state;
    try {
        state = korr::CalBrowserSettings::readViewState(file);
    } catch (const std::exception&) {
        state.reset();
    }
    if (!state) {
        // Without a state the panel keeps its own panes; the tools show
        // them, so that what is written at the end is what the user saw.
        const FileBrowserPanel::Options& shown = panel_->options();
        toolBar_->setShowFolderTree(shown.showFolderTree);
        toolBar_->setShowPlaces(shown.showPlaces);
        return;
    }
    toolBar_->setShowPlaces(state->showPlaces.value_or(toolBar_->showPlaces()));
    toolBar_->setShowFolderTree(state->showFolderTree.value_or(toolBar_->showFolderTree()));
    toolBar_->setUseEcuFolders(state->useEcuFolders.value_or(toolBar_->useEcuFolders()));
    toolBar_->setUseVersionFolders(
        state->useVersionFolders.value_or(toolBar_->useVersionFolders()));
    toolBar_->applyEcuFolders();
    // The stored geometry is applied when the browser is shown.
    if (state->geometry) {
        // Fitted to the display that shows its middle, else the first.
        const std::optional<gw::SavedGeometry> saved = gw::parseGeometryText(*state->geometry);
        int display = wxNOT_FOUND;
        if (saved) {
            const auto middle = [](int at, int size) {
                const long long m = (long long)at + std::max(size, 0) / 2;
                return int(std::clamp<long long>(m, INT_MIN, INT_MAX));
            };
            display = wxDisplay::GetFromPoint(
                wxPoint(middle(saved->x, saved->width), middle(saved->y, saved->height)));
        }
        const wxRect area =
            wxDisplay(unsigned(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
        storedRect_ = fitStoredGeometry(*state->geometry, GetMinSize(), area, gw::dpiPercent(this));
    }
    // The splitter's sizes are pixels of the text scale they were kept at.
    const std::optional<gw::SavedGeometry> saved =
        state->geometry ? gw::parseGeometryText(*state->geometry) : std::nullopt;
    const bool sameScale =
        !saved || saved->dpiPercent <= 0 || saved->dpiPercent == gw::dpiPercent(this);
    if (splitter_ && state->splitState && sameScale) {
        // No pane longer than the browser is high.
        const int length = storedRect_ ? storedRect_->height : GetClientSize().y;
        if (const std::optional<String> checked =
                checkedSplitState(*state->splitState, length, splitter_->sizing().minimumPaneSize))
            splitter_->setState(*checked);
    }
}

std::optional<String> CalBrowser::checkedSplitState(const String& text, int length, int minPane)
{
    const wxArrayString parts = wxSplit(wxString(text), ',', '\0');
    if (parts.size() != 2)
        return std::nullopt;
    minPane = std::max(minPane, 1);
    if (length < 2 * minPane)
        return std::nullopt;
    long sizes[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!parts[i].ToLong(&sizes[i]) || sizes[i] < -1)
            return std::nullopt;
        if (sizes[i] >= 0)
            sizes[i] = std::clamp<long>(sizes[i], minPane, length - minPane);
    }
    if (sizes[0] < 0 && sizes[1] < 0)
        return std::nullopt;
    return String(wxString::Format("%ld,%ld", sizes[0], sizes[1]));
}

void CalBrowser::saveViewState()
{
    korr::CalBrowserViewState state;
    state.showPlaces = toolBar_->showPlaces();
    state.showFolderTree = toolBar_->showFolderTree();
    state.useEcuFolders = toolBar_->useEcuFolders();
    state.useVersionFolders = toolBar_->useVersionFolders();
    state.geometry = gw::geometryText(this);
    if (splitter_)
        state.splitState = splitter_->stateText();
    try {
        korr::CalBrowserSettings::writeViewState(korr::CalBrowserSettings::filePath(), state);
    } catch (const std::exception&) {
        // The browser works without its view state.
    }
}

std::optional<wxRect> CalBrowser::fitStoredGeometry(const String& text, const wxSize& least,
                                                    const wxRect& area, int dpiPercent)
{
    const std::optional<gw::SavedGeometry> saved = gw::parseGeometryText(text);
    if (!saved || saved->width <= 0 || saved->height <= 0 || area.width <= 0 || area.height <= 0)
        return std::nullopt;
    wxRect rect(saved->x, saved->y, saved->width, saved->height);
    // A size kept at another text scale grows or shrinks with it.
    if (saved->dpiPercent > 0 && dpiPercent > 0 && saved->dpiPercent != dpiPercent) {
        const auto scaled = [&](int size) {
            const long long s = (long long)size * dpiPercent / saved->dpiPercent;
            return int(std::clamp<long long>(s, 1, INT_MAX));
        };
        rect.width = scaled(rect.width);
        rect.height = scaled(rect.height);
    }
    rect.width = std::min(std::max(rect.width, least.x), area.width);
    rect.height = std::min(std::max(rect.height, least.y), area.height);
    const long long right = (long long)area.x + area.width - rect.width;
    const long long bottom = (long long)area.y + area.height - rect.height;
    rect.x = int(std::clamp<long long>(rect.x, area.x, std::max<long long>(area.x, right)));
    rect.y = int(std::clamp<long long>(rect.y, area.y, std::max<long long>(area.y, bottom)));
    return rect;
}

bool CalBrowser::useEcuFolders()
{
    return korr::CalBrowserSettings::useEcuFolders();
}

bool CalBrowser::useVersionFolders()
{
    return korr::CalBrowserSettings::useVersionFolders();
}

void CalBrowser::setUseEcuFolders(bool on)
{
    korr::CalBrowserSettings::setUseEcuFolders(on);
}

void CalBrowser::setUseVersionFolders(bool on)
{
    korr::CalBrowserSettings::setUseVersionFolders(on);
}

String CalBrowser::calibrationFilePath(const String& folder, const String& baseName,
                                       const String& ecuName, const String& version,
                                       korr::UserSettings* settings)
{
    String where = folder;
    if (where.empty()) {
        where = baseCalibrationFolder(settingsOr(settings));
        if (where.empty())
            throw korr::Exception(
                tr("Base calibration folder not configured (see general preferences)."));
        // The folder names are always trimmed, and never a way out of the
        // base folder.
        const String ecuFolder = ecuFolderName(ecuName, true);
        if (useEcuFolders() && !ecuFolder.empty()) {
            where = joined(where, ecuFolder);
            const String versionFolder = ecuFolderName(version, true);
            if (useVersionFolders() && !versionFolder.empty())
                where = joined(where, versionFolder);
        }
    }
    // The file name's parts follow the program-wide trimming; their
    // separators become '_'.
    const String suffix = vellora::ecuFileExtension(ecuFolderName(ecuName, false),
                                                    ecuFolderName(version, false), String("cal"));
    return joined(where, baseName + String(".") + suffix);
}

String CalBrowser::calibrationFilePath(const String& folder, const String& baseName,
                                       const vellora::EcuIdentity& identity,
                                       korr::UserSettings* settings)
{
    return calibrationFilePath(folder, baseName, String::fromUtf8(identity.name()),
                               String::fromUtf8(identity.version()), settings);
}

} // namespace txcore
