#include "app/frame/LayoutFileBrowser.h"

#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileBrowserToolBar.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/layout_model/LayoutFileInfoPanel.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace fs = std::filesystem;
namespace np = korr::native_path;
namespace gw = korr::gui::wx;

namespace {

// The working area of the display that shows the middle of the rectangle,
// else of the first display.
wxRect displayAreaOf(const wxRect& rect)
{
    int display =
        wxDisplay::GetFromPoint(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    if (display == wxNOT_FOUND)
        display = 0;
    return wxDisplay(unsigned(display)).GetClientArea();
}

korr::String tr(const char* text)
{
    return korr::String(korr::translate(text));
}

// Paths go to and come from the system byte for byte: a name's bytes that
// are no UTF-8 travel as U+DC80-U+DCFF.
fs::path pathOf(const korr::String& path)
{
    return np::toPath(path);
}

korr::String pathText(const fs::path& path)
{
    return np::fromPath(path);
}

bool isFolder(const korr::String& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(pathOf(path), error);
}

} // namespace

korr::String withLayoutExtension(const korr::String& path)
{
    std::string extension = pathOf(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".qxt" ? path : path + korr::String(".qxt");
}

// ---- The list's rows ----

DefaultLayoutModelTraits::DefaultLayoutModelTraits()
{
    Field& versionField = addField(tr("Version"));
    versionField.id = DefaultLayoutModel::versionId;
    versionField.displayTextFunction = &DefaultLayoutModelTraits::version;
    Field& dateField = addField(tr("Date"));
    dateField.id = DefaultLayoutModel::dateId;
    dateField.displayTextFunction = &DefaultLayoutModelTraits::date;
    dateField.dataFunctions[korr::SortRole] = [](const LayoutFileInfo& info) {
        return korr::Variant(std::uint64_t(info.timestamp));
    };
}

korr::String DefaultLayoutModelTraits::version(const LayoutFileInfo& info)
{
    const korr::String name = info.ecuDisplayName().trimmed();
    return name.empty() ? tr("Any") : name;
}

korr::String DefaultLayoutModelTraits::date(const LayoutFileInfo& info)
{
    return info.timeText;
}

int DefaultLayoutModelTraits::compare(const LayoutFileInfo& a, const LayoutFileInfo& b,
                                      int column) const
{
    const korr::ModelIndex index(0, column);
    const korr::Variant x = fieldData(a, index, korr::SortRole);
    const korr::Variant y = fieldData(b, index, korr::SortRole);
    if (!x.isEmpty() && !x.isNull() && !y.isEmpty() && !y.isNull())
        return korr::Variant::compare(x, y);
    return fieldText(a, index, korr::DisplayRole).CmpNoCase(fieldText(b, index, korr::DisplayRole));
}

void DefaultLayoutModel::assign(std::vector<LayoutFileInfo> rows)
{
    items_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    emitReset();
}

void DefaultLayoutModel::sortRows(int column, bool ascending)
{
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    sort(this, order, column,
         ascending ? korr::ModelSortMode::Ascending : korr::ModelSortMode::Descending);
    std::deque<LayoutFileInfo> sorted;
    for (int row : order)
        sorted.push_back(std::move(items_[std::size_t(row)]));
    items_ = std::move(sorted);
    emitReset();
}

// ---- The installed and working layouts ----

DefaultLayoutPanel::DefaultLayoutPanel(wxWindow* parent, korr::UserSettings& settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "LayoutFileBrowser/pageDefaultTabs"),
      settings_(settings), model_(new DefaultLayoutModel)
{
    installed_ =
        new wxRadioButton(this, wxID_ANY, tr("Installed Layouts"), wxDefaultPosition, wxDefaultSize,
                          wxRB_GROUP, wxDefaultValidator, "DefaultLayoutPanel/factoryTabs");
    allWorking_ = new wxRadioButton(this, wxID_ANY, tr("All Working Layouts"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator,
                                    "DefaultLayoutPanel/workingLayoutAll");
    ecu_ = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "DefaultLayoutPanel/workingLayoutCurrentEcu");
    ecu_->Hide();
    installed_->SetValue(true);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 200),
                           wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator,
                           "DefaultLayoutPanel/list");
    list_->AppendColumn(model_->columnTitle(DefaultLayoutModel::versionColumn), wxLIST_FORMAT_LEFT,
                        FromDIP(220));
    list_->AppendColumn(model_->columnTitle(DefaultLayoutModel::dateColumn), wxLIST_FORMAT_LEFT,
                        FromDIP(140));
    list_->ShowSortIndicator(sortColumn_, sortAscending_);
    // The columns' widths as the user left them.
    const korr::String widths = settings_.textValue(korr::String("DefaultLayoutPanel/columns"));
    if (!widths.empty()) {
        wxArrayString parts = wxSplit(widths, ',');
        for (std::size_t i = 0; i < parts.size() && i < 2; ++i) {
            long width = 0;
            if (parts[i].ToLong(&width) && width > 10 && width < 4000)
                list_->SetColumnWidth(int(i), int(width));
        }
    }
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* radio : {installed_, allWorking_, ecu_}) {
        radios->Add(radio, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, FromDIP(12));
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            userSelected_ = false;
            refresh();
        });
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(radios, 0, wxALL, FromDIP(6));
    sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    SetSizer(sizer);

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        if (!filling_)
            userSelected_ = true;
        const long row = event.GetIndex();
        if (!model_->isValidRow(int(row)))
            return;
        selectedPath_ = model_->at(int(row)).path;
        selectionChanged.emit(model_->at(int(row)));
    });
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
        if (list_->GetSelectedItemCount() > 0)
            return;
        selectedPath_.clear();
        selectionChanged.emit(LayoutFileInfo());
    });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                [this](wxListEvent& event) { activateRow(int(event.GetIndex())); });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
        const int column = event.GetColumn();
        if (column < 0)
            return;
        sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
        sortColumn_ = column;
        list_->ShowSortIndicator(sortColumn_, sortAscending_);
        const korr::String keep = selectedPath_;
        model_->sortRows(sortColumn_, sortAscending_);
        fillList();
        for (int i = 0; i < model_->count(); ++i)
            if (model_->at(i).path == keep)
                selectRow(i);
    });

    installedFolder_ = korr::commonDataPath(korr::String("tabs/generic"), false);
    workingFolder_ = korr::userDataFolder() + korr::String("/templates");
}

DefaultLayoutPanel::~DefaultLayoutPanel()
{
    stopEnumeration();
    stopping_.clear();
    korr::String widths;
    for (int i = 0; i < list_->GetColumnCount(); ++i) {
        if (i)
            widths += korr::String(",");
        widths += korr::String(std::to_string(list_->GetColumnWidth(i)));
    }
    settings_.setValue(korr::String("DefaultLayoutPanel/columns"), korr::Variant(widths));
}

korr::String DefaultLayoutPanel::installedFolder() const
{
    return installedFolder_;
}

korr::String DefaultLayoutPanel::workingFolder() const
{
    return workingFolder_;
}

void DefaultLayoutPanel::setFolders(const korr::String& installed, const korr::String& working)
{
    installedFolder_ = installed;
    workingFolder_ = working;
}

void DefaultLayoutPanel::setEcuIdentity(const korr::String& ecuName, const korr::String& ecuVersion)
{
    ecuName_ = ecuName.trimmed();
    ecuVersion_ = ecuVersion.trimmed();
    if (ecuName_.empty()) {
        if (ecu_->GetValue())
            installed_->SetValue(true);
        ecu_->Hide();
    } else {
        ecu_->SetLabel(tr("%0 Working Layouts").arg(ecuName_));
        ecu_->Show();
        ecu_->SetValue(true);
    }
    Layout();
    userSelected_ = false;
    refresh();
}

DefaultLayoutPanel::Source DefaultLayoutPanel::source() const
{
    if (ecu_->IsShown() && ecu_->GetValue())
        return ecuWorkingLayouts;
    return allWorking_->GetValue() ? allWorkingLayouts : installedLayouts;
}

void DefaultLayoutPanel::setSource(Source source)
{
    (source == ecuWorkingLayouts   ? ecu_
     : source == allWorkingLayouts ? allWorking_
                                   : installed_)
        ->SetValue(true);
    userSelected_ = false;
    refresh();
}

void DefaultLayoutPanel::stopEnumeration()
{
    if (!thread_)
        return;
    // Asked to stop; it ends by itself and is released when it says so.
    thread_->result.disconnect(this);
    thread_->requestStop();
    stopping_.push_back(std::move(thread_));
}

void DefaultLayoutPanel::refresh()
{
    bool fellBack = false;
    for (;;) {
        wxBusyCursor busy;
        stopEnumeration();
        model_->clear();
        selectedPath_.clear();
        const Source from = source();
        const korr::String folder = from == installedLayouts ? installedFolder_ : workingFolder_;
        korr::String patterns("*.qxt");
        if (from == ecuWorkingLayouts)
            patterns = ecuFilePattern(ecuName_, korr::String("*"), korr::String(".qxt")) +
                       korr::String(";") +
                       ecuFilePattern(ecuName_, korr::String(), korr::String(".qxt"));
        const std::vector<korr::String> paths = listLayoutFiles(folder, patterns);
        if (paths.empty() && from == ecuWorkingLayouts) {
            // Nothing of this ECU yet: the installed layouts instead.
            installed_->SetValue(true);
            ecu_->Disable();
            fellBack = true;
            continue;
        }
        if (!fellBack)
            ecu_->Enable();
        // The names at once; the rest when the worker has read them.
        std::vector<LayoutFileInfo> rows;
        for (const korr::String& path : paths)
            rows.emplace_back(path);
        model_->assign(std::move(rows));
        fillList();
        busy_ = false;
        if (!paths.empty()) {
            ++generation_;
            busy_ = true;
            thread_ = std::make_unique<DefaultLayoutEnumeratorThread>(paths, generation_);
            thread_->result.connect(
                this, [this](std::shared_ptr<EnumeratedLayouts> result) { takeResult(result); });
            DefaultLayoutEnumeratorThread* started = thread_.get();
            thread_->finished.connect(this, [this, started] {
                CallAfter([this, started] {
                    if (thread_.get() == started)
                        thread_.reset();
                    std::erase_if(stopping_,
                                  [started](const auto& t) { return t.get() == started; });
                });
            });
            thread_->start();
        }
        applyAutomaticSelection();
        return;
    }
}

void DefaultLayoutPanel::takeResult(const std::shared_ptr<EnumeratedLayouts>& result)
{
    if (!result || result->generation != generation_)
        return;
    busy_ = false;
    std::vector<LayoutFileInfo> rows = result->layouts;
    for (LayoutFileInfo& info : rows)
        info.current = !currentPath_.empty() && info.path == currentPath_;
    const korr::String keep = userSelected_ ? selectedPath_ : korr::String();
    model_->assign(std::move(rows));
    model_->sortRows(sortColumn_, sortAscending_);
    fillList();
    if (!keep.empty()) {
        for (int i = 0; i < model_->count(); ++i)
            if (model_->at(i).path == keep) {
                filling_ = true;
                list_->SetItemState(long(i), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                filling_ = false;
            }
        return;
    }
    applyAutomaticSelection();
}

void DefaultLayoutPanel::fillList()
{
    filling_ = true;
    list_->DeleteAllItems();
    for (int i = 0; i < model_->count(); ++i) {
        const LayoutFileInfo& info = model_->at(i);
        korr::String first = DefaultLayoutModelTraits::version(info);
        if (info.current)
            first += tr(" (current)");
        const long row = list_->InsertItem(long(i), first);
        list_->SetItem(row, 1, DefaultLayoutModelTraits::date(info));
    }
    filling_ = false;
    if (selectedPath_.empty() || list_->GetSelectedItemCount() == 0) {
        selectedPath_.clear();
    }
}

void DefaultLayoutPanel::applyAutomaticSelection()
{
    if (userSelected_)
        return;
    int row = -1;
    if (source() == installedLayouts)
        row = chooseInstalledLayout(rows(), ecuName_, ecuVersion_);
    else
        row = chooseWorkingLayout(rows(), ecuName_);
    if (row < 0)
        return;
    filling_ = true;
    selectRow(row);
    filling_ = false;
}

void DefaultLayoutPanel::selectRow(int row)
{
    if (!model_->isValidRow(row)) {
        for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = list_->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            list_->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        selectedPath_.clear();
        selectionChanged.emit(LayoutFileInfo());
        return;
    }
    list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(row);
    // The toolkit reports the selection through its event; a row already
    // selected reports nothing, so the state is set here as well.
    if (selectedPath_ != model_->at(row).path) {
        selectedPath_ = model_->at(row).path;
        selectionChanged.emit(model_->at(row));
    }
}

void DefaultLayoutPanel::activateRow(int row)
{
    if (!model_->isValidRow(row))
        return;
    selectedPath_ = model_->at(row).path;
    activated.emit(selectedPath_);
}

std::vector<LayoutFileInfo> DefaultLayoutPanel::rows() const
{
    return {model_->items().begin(), model_->items().end()};
}

LayoutFileInfo DefaultLayoutPanel::selectedInfo() const
{
    for (const LayoutFileInfo& info : model_->items())
        if (!selectedPath_.empty() && info.path == selectedPath_)
            return info;
    return LayoutFileInfo();
}

// ---- The browser ----

LayoutFileBrowser::LayoutFileBrowser(wxWindow* parent, korr::UserSettings& settings,
                                     const korr::String& title, bool saveMode,
                                     const korr::String& fileName)
    : gw::Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY,
                 "LayoutFileBrowser"),
      settings_(settings), saveMode_(saveMode)
{
    infoSplit_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_LIVE_UPDATE | wxSP_3DSASH);
    tabs_ = new wxNotebook(infoSplit_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                           "LayoutFileBrowser/tabs");
    if (!saveMode_) {
        defaults_ = new DefaultLayoutPanel(tabs_, settings_);
        tabs_->AddPage(defaults_, tr("Installed Layouts"));
    }
    browsePage_ = new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              "LayoutFileBrowser/pageBrowse");
    browser_ = new FileBrowserPanel(browsePage_);
    browser_->SetName("LayoutFileBrowser/fileBrowser");
    browser_->setFilter(korr::String("*.qxt"));
    toolBar_ = new FileBrowserToolBar(browsePage_);
    toolBar_->SetName("LayoutFileBrowser/toolBar");
    toolBar_->setFileTypes(korr::String(".qxt"));
    toolBar_->setFavouritesFolder(korr::userDataPath(korr::String("favourites/layouts"), false));
    toolBar_->setPanel(browser_);
    toolBar_->buildTools();
    toolBar_->setRootFolder(settings_.layoutsFolder());
    toolBar_->setFolderWord(tr("layout"));
    toolBar_->fillEcuNames();
    toolBar_->fillEcuVersions();
    toolBar_->addFavouritePlaces();
    auto* browseSizer = new wxBoxSizer(wxVERTICAL);
    browseSizer->Add(toolBar_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(4));
    browseSizer->Add(browser_, 1, wxEXPAND | wxALL, FromDIP(4));
    browsePage_->SetSizer(browseSizer);
    tabs_->AddPage(browsePage_, tr("Browse"));

    auto* side = new wxPanel(infoSplit_);
    info_ = new LayoutFileInfoPanel(side);
    auto* sideSizer = new wxBoxSizer(wxVERTICAL);
    sideSizer->Add(info_, 1, wxEXPAND | wxALL, FromDIP(4));
    if (saveMode_) {
        sideSizer->Add(new wxStaticText(side, wxID_ANY, tr("Notes")), 0, wxLEFT | wxTOP,
                       FromDIP(4));
        notes_ =
            new wxTextCtrl(side, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, FromDIP(80)),
                           wxTE_MULTILINE, wxDefaultValidator, "LayoutFileBrowser/notesEdit");
        sideSizer->Add(notes_, 0, wxEXPAND | wxALL, FromDIP(4));
    } else {
        // Open mode shows the notes in the preview, read only.
        notes_ = info_->notesText();
    }
    side->SetSizer(sideSizer);
    // The preview keeps its width; the lists take what the dialog gains.
    // Sizes follow the text's resolution (a desktop at 150 % draws larger
    // text without a larger window scale).
    infoSplit_->SplitVertically(tabs_, side, -gw::scaleByDpiValue(this, 330));
    infoSplit_->SetMinimumPaneSize(FromDIP(120));
    infoSplit_->SetSashGravity(1.0);

    option_ = new wxCheckBox(
        this, wxID_ANY, saveMode_ ? tr("Save Current Tab Only") : tr("Close Existing Layout"),
        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
        saveMode_ ? "LayoutFileBrowser/saveCurrentTabOnly" : "LayoutFileBrowser/replaceTabs");
    option_->SetValue(!saveMode_);
    accept_ = new wxButton(this, wxID_OK, saveMode_ ? tr("&Save") : tr("&Open"), wxDefaultPosition,
                           wxDefaultSize, 0, wxDefaultValidator, "LayoutFileBrowser/acceptButton");
    cancel_ = new wxButton(this, wxID_CANCEL, tr("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "LayoutFileBrowser/cancelButton");
    accept_->SetDefault();
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(option_, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    bottom->Add(accept_, 0, wxRIGHT, FromDIP(6));
    bottom->Add(cancel_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(infoSplit_, 1, wxEXPAND | wxALL, FromDIP(6));
    sizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(sizer);
    // Wide enough for the Browse page's whole tool bar beside the preview,
    // but never wider than the screen.
    const wxSize wanted = gw::scaleByDpi(this, 1100, 560);
    const wxRect screen = wxGetClientDisplayRect();
    SetSize(wxSize(std::min(wanted.x, screen.width), std::min(wanted.y, screen.height)));
    SetMinSize(gw::scaleByDpi(this, 560, 360));
    // Over its parent until the kept geometry says otherwise; moved inside
    // the screen when the parent is near its edge.
    CentreOnParent();
    SetPosition(clampWindowGeometry(GetRect(), screen, GetMinSize()).GetPosition());

    // The dialog's own button handling accepts on wxID_OK and rejects on
    // wxID_CANCEL.
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        showPageInfo();
    });
    if (defaults_) {
        defaults_->selectionChanged.connect(this, [this](const LayoutFileInfo& info) {
            if (isInstalledPageSelected())
                info_->setLayoutFileInfo(info);
        });
        defaults_->activated.connect(this, [this](const korr::String&) { endModal(wxID_OK); });
    }
    browser_->fileSelected.connect(this, [this](const korr::String& path) {
        if (!saveMode_)
            previewFile(path);
    });
    browser_->folderChanged.connect(this, [this](const korr::String&) {
        if (!saveMode_)
            previewFile(korr::String());
    });
    browser_->fileActivated.connect(this, [this](const korr::String&) { accept(); });

    // The folder: the one used last, else the layouts' base folder.
    korr::String start = settings_.lastTabs();
    if (start.empty() || !isFolder(start))
        start = settings_.layoutsFolder();
    {
        std::error_code error;
        fs::create_directories(pathOf(start), error);
    }
    browser_->setFolder(start);
    fillPlaces();
    // The first size is the one for a large display: a smaller one (or a
    // larger text scale) gets no more than it has.
    {
        const wxSize area = displayAreaOf(GetRect()).GetSize();
        SetSize(wxSize(std::min(GetSize().x, area.x), std::min(GetSize().y, area.y)));
    }
    loadState();
    {
        // The tools show the options the state file gave the panel.
        const FileBrowserPanel::Options options = browser_->options();
        toolBar_->setShowFolderTree(options.showFolderTree);
        toolBar_->setShowPlaces(options.showPlaces);
        toolBar_->setUseEcuFolders(options.useEcuFolders);
        toolBar_->setUseVersionFolders(options.useVersionFolders);
    }
    if (!fileName.empty())
        setFileName(fileName);
}

LayoutFileBrowser::~LayoutFileBrowser()
{
    saveState();
    if (previewThread_) {
        previewThread_->result.disconnect(this);
        previewThread_->requestStop();
    }
    previewThread_.reset();
    stopping_.clear();
}

korr::String LayoutFileBrowser::stateFilePath() const
{
    return korr::userDataFolder() +
           korr::String(saveMode_ ? "/save_layout_browser.xml" : "/open_layout_browser.xml");
}

bool parseLayoutBrowserState(const korr::String& xml, LayoutBrowserState& state)
{
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"settings", in);
        if (!root)
            return false;
        LayoutBrowserState read = state;
        korr::transferAttribute(in, L"use_ecu_folders", read.useEcuFolders);
        korr::transferAttribute(in, L"use_version_folders", read.useVersionFolders);
        korr::transferAttribute(in, L"show_folder_tree", read.showFolderTree);
        korr::transferAttribute(in, L"show_places", read.showPlaces);
        korr::transferAttribute(in, L"geometry", read.geometry);
        korr::transferAttribute(in, L"split_state", read.splitState);
        korr::transferAttribute(in, L"info_splitter", read.infoSplitter);
        state = read;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<wxRect> parseWindowGeometry(const korr::String& text)
{
    const wxArrayString parts = wxSplit(text, ',');
    if (parts.size() != 4)
        return std::nullopt;
    long values[4] = {};
    for (std::size_t i = 0; i < 4; ++i)
        if (!parts[i].ToLong(&values[i]) || values[i] < -1000000 || values[i] > 1000000)
            return std::nullopt;
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return wxRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
}

std::optional<int> parseSashPosition(const korr::String& text, int length, int minPane)
{
    long value = 0;
    if (!wxString(text).ToLong(&value))
        return std::nullopt;
    minPane = std::max(minPane, 1);
    if (length < 2 * minPane)
        return std::nullopt;
    return int(std::clamp<long>(value, minPane, length - minPane));
}

wxRect clampWindowGeometry(wxRect rect, const wxRect& area, const wxSize& minSize)
{
    rect.width = std::max(rect.width, minSize.x);
    rect.height = std::max(rect.height, minSize.y);
    if (area.width > 0)
        rect.width = std::min(rect.width, area.width);
    if (area.height > 0)
        rect.height = std::min(rect.height, area.height);
    rect.x = std::clamp(rect.x, area.x, std::max(area.x, area.GetRight() + 1 - rect.width));
    rect.y = std::clamp(rect.y, area.y, std::max(area.y, area.GetBottom() + 1 - rect.height));
    return rect;
}

void LayoutFileBrowser::loadState()
{
    const std::optional<std::string> bytes =
        korr::readFileUpTo(stateFilePath(), kMaxLayoutBrowserStateBytes);
    if (!bytes)
        return;
    const FileBrowserPanel::Options now = browser_->options();
    LayoutBrowserState state;
    state.useEcuFolders = now.useEcuFolders;
    state.useVersionFolders = now.useVersionFolders;
    state.showFolderTree = now.showFolderTree;
    state.showPlaces = now.showPlaces;
    if (!parseLayoutBrowserState(korr::String::fromUtf8(*bytes), state))
        return;
    FileBrowserPanel::Options options;
    options.showPlaces = state.showPlaces;
    options.showFolderTree = state.showFolderTree;
    options.useEcuFolders = state.useEcuFolders;
    options.useVersionFolders = state.useVersionFolders;
    browser_->setOptions(options);
    if (const std::optional<wxRect> geometry = parseWindowGeometry(state.geometry))
        SetSize(clampWindowGeometry(*geometry, displayAreaOf(*geometry), GetMinSize()));
    // A splitter not laid out yet (too small for its two panes) is no longer
    // than the dialog; it keeps a position it cannot take yet until it has
    // its size.
    const auto lengthOf = [this](const wxSplitterWindow* split) {
        const int own = split->GetClientSize().x;
        return own >= 2 * split->GetMinimumPaneSize() ? own : GetClientSize().x;
    };
    if (browser_->hasFolderSplit()) {
        const wxSplitterWindow* split = browser_->folderSplitter();
        if (const std::optional<int> sash =
                parseSashPosition(state.splitState, lengthOf(split), split->GetMinimumPaneSize()))
            browser_->setFolderSplitPosition(*sash);
    }
    if (const std::optional<int> sash = parseSashPosition(state.infoSplitter, lengthOf(infoSplit_),
                                                          infoSplit_->GetMinimumPaneSize()))
        infoSplit_->SetSashPosition(*sash);
    if (browser_->fileList())
        browser_->fileList()->refresh();
}

void LayoutFileBrowser::saveState()
{
    try {
        korr::ArchiveXml out(stateFilePath(), korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"settings", out);
            FileBrowserPanel::Options options = browser_->options();
            korr::transferAttribute(out, L"use_ecu_folders", options.useEcuFolders);
            korr::transferAttribute(out, L"use_version_folders", options.useVersionFolders);
            korr::transferAttribute(out, L"show_folder_tree", options.showFolderTree);
            korr::transferAttribute(out, L"show_places", options.showPlaces);
            const wxRect r = GetRect();
            korr::String geometry(wxString::Format("%d,%d,%d,%d", r.x, r.y, r.width, r.height));
            korr::transferAttribute(out, L"geometry", geometry);
            if (browser_->hasFolderSplit()) {
                korr::String folders(wxString::Format("%d", browser_->folderSplitPosition()));
                korr::transferAttribute(out, L"split_state", folders);
            }
            korr::String split(wxString::Format("%d", infoSplit_->GetSashPosition()));
            korr::transferAttribute(out, L"info_splitter", split);
        }
        out.commit();
    } catch (const std::exception&) {
        // The state is a convenience: a failed write changes nothing else.
    }
}

void LayoutFileBrowser::fillPlaces()
{
    FilePlacesPanel* places = browser_->places();
    if (!places)
        return;
    wxWindowUpdateLocker frozen(this);
    FilePlacesModel& model = places->places();
    while (model.count() > 0)
        model.removeRow(model.count() - 1);
    // A folder that is gone (the last layout folder, a desktop without a
    // Documents folder) is no place.
    const auto add = [places](const korr::ShellPath& path) {
        if (path.isValid())
            places->addPlace(path, std::nullopt);
    };
    const korr::String last = settings_.lastTabs();
    if (!last.empty())
        add(korr::ShellPath::fromPath(last));
    add(korr::ShellPath::specialFolder(korr::csidlDesktopDirectory));
    add(korr::ShellPath::specialFolder(korr::csidlPersonal));
    add(korr::ShellPath::specialFolder(korr::csidlDrives));
    add(korr::ShellPath::specialFolder(korr::csidlNetwork));
    places->Refresh();
}

void LayoutFileBrowser::rememberFolder(const korr::String& folder)
{
    if (folder.empty())
        return;
    settings_.setLastTabs(folder);
    settings_.save();
}

void LayoutFileBrowser::setNotes(const korr::String& notes)
{
    notes_->ChangeValue(notes);
}

korr::String LayoutFileBrowser::notes() const
{
    return korr::String(notes_->GetValue());
}

void LayoutFileBrowser::setFileName(const korr::String& path)
{
    if (path.empty())
        return;
    const fs::path p = pathOf(path);
    if (p.has_parent_path() && isFolder(pathText(p.parent_path())))
        browser_->setFolder(pathText(p.parent_path()));
    std::string name = p.filename().string();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.size() > 4 && lower.ends_with(".qxt")) {
        const std::size_t dot = name.find('.');
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
    }
    browser_->setFileName(korr::pathFromNativeBytes(name));
}

void LayoutFileBrowser::setEcuIdentity(const vellora::EcuIdentity& identity)
{
    setEcuNameAndVersion(korr::String::fromUtf8(identity.name()),
                         korr::String::fromUtf8(identity.version()));
}

void LayoutFileBrowser::setEcuName(const vellora::EcuIdentity& identity)
{
    setEcuNameAndVersion(korr::String::fromUtf8(identity.name()), korr::String());
}

void LayoutFileBrowser::setEcuNameAndVersion(const korr::String& name, const korr::String& version)
{
    if (defaults_)
        defaults_->setEcuIdentity(name, version);
}

void LayoutFileBrowser::setCancelLabel(const korr::String& label)
{
    cancel_->SetLabel(label);
    Layout();
}

void LayoutFileBrowser::selectBrowsePage()
{
    tabs_->SetSelection(std::size_t(tabs_->FindPage(browsePage_)));
    showPageInfo();
}

void LayoutFileBrowser::clearSaveCurrentTabOnly()
{
    if (saveMode_)
        option_->SetValue(false);
}

bool LayoutFileBrowser::isInstalledPageSelected() const
{
    return defaults_ && tabs_->GetCurrentPage() == defaults_;
}

korr::String LayoutFileBrowser::selectedPath() const
{
    if (isInstalledPageSelected())
        return defaults_->selectedPath();
    const korr::String path = browser_->selectedPath();
    return saveMode_ && !path.empty() && !isFolder(path) ? withLayoutExtension(path) : path;
}

korr::String LayoutFileBrowser::browsedFolder() const
{
    return browser_->folder();
}

bool LayoutFileBrowser::saveCurrentTabOnly() const
{
    return saveMode_ && option_->GetValue();
}

bool LayoutFileBrowser::closeExistingLayout() const
{
    return saveMode_ || option_->GetValue();
}

void LayoutFileBrowser::showPageInfo()
{
    if (isInstalledPageSelected())
        info_->setLayoutFileInfo(defaults_->selectedInfo());
    else
        info_->setLayoutFileInfo(fileInfo_);
    if (!saveMode_)
        notes_ = info_->notesText();
}

void LayoutFileBrowser::previewFile(const korr::String& path)
{
    wxBusyCursor busy;
    wxWindowUpdateLocker frozen(this);
    if (previewThread_) {
        previewThread_->result.disconnect(this);
        previewThread_->requestStop();
        stopping_.push_back(std::move(previewThread_));
    }
    previewPath_ = path;
    if (!np::isFile(path)) {
        fileInfo_ = LayoutFileInfo();
        info_->setLayoutFileInfo(fileInfo_);
        return;
    }
    info_->setLayoutFileInfo(LayoutFileInfo(path));
    info_->setNotesText(tr("Reading File..."));
    ++generation_;
    previewThread_ = std::make_unique<DefaultLayoutEnumeratorThread>(
        std::vector<korr::String>{path}, generation_);
    previewThread_->result.connect(
        this, [this](std::shared_ptr<EnumeratedLayouts> result) { takePreview(result); });
    DefaultLayoutEnumeratorThread* started = previewThread_.get();
    previewThread_->finished.connect(this, [this, started] {
        CallAfter([this, started] {
            if (previewThread_.get() == started)
                previewThread_.reset();
            std::erase_if(stopping_, [started](const auto& t) { return t.get() == started; });
        });
    });
    previewThread_->start();
}

void LayoutFileBrowser::takePreview(const std::shared_ptr<EnumeratedLayouts>& result)
{
    if (!result || result->generation != generation_ || result->layouts.size() != 1 ||
        result->layouts.front().path != previewPath_)
        return;
    fileInfo_ = result->layouts.front();
    if (!isInstalledPageSelected())
        info_->setLayoutFileInfo(fileInfo_);
}

void LayoutFileBrowser::prepareToShow()
{
    // The folder may have changed since the dialog was made.
    if (browser_->fileList())
        browser_->fileList()->refresh();
    showPageInfo();
}

int LayoutFileBrowser::ShowModal()
{
    prepareToShow();
    return gw::Dialog::ShowModal();
}

int LayoutFileBrowser::runModal()
{
    prepareToShow();
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

void LayoutFileBrowser::accept()
{
    if (!isInstalledPageSelected() && browser_->fileName().trimmed().empty())
        return;
    korr::String path = selectedPath();
    if (path.empty())
        return;
    if (isFolder(path)) {
        browser_->setFolder(path);
        browser_->setFileName(korr::String());
        return;
    }
    if (saveMode_) {
        path = withLayoutExtension(path);
        if (np::isFile(path) &&
            gw::AppMessageBox(tr("\"%1\" already exists.  Overwrite?")
                                  .arg(korr::displayPathText(pathText(pathOf(path).filename()))),
                              wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
            return;
        if (path != browser_->selectedPath())
            browser_->setFileName(pathText(pathOf(path).filename()));
        endModal(wxID_OK);
        return;
    }
    if (!np::isFile(path)) {
        gw::AppMessageBox(tr("Selected file does not exist."), wxOK | wxICON_WARNING, this);
        return;
    }
    endModal(wxID_OK);
}

} // namespace txcore
