#include "app/file_operations/CalScannerDialog.h"

#include "app/file_operations/CalScanner.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/objects/ICalibration.h"
#include "gui/graphics/DcDpi.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cmath>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;

// ---- The found files ----

CalScannerFieldTraits::CalScannerFieldTraits()
{
    addField(korr::translate("Name")).displayTextFunction = [](const korr::String& path) {
        return text(path, 0);
    };
    addField(korr::translate("Path")).displayTextFunction = [](const korr::String& path) {
        return text(path, 1);
    };
}

korr::String CalScannerFieldTraits::text(const korr::String& path, int column)
{
    switch (column) {
    case 0:
        return korr::fileName(path);
    case 1:
        return korr::folderOf(path);
    default:
        return korr::String();
    }
}

void CalScannerFileModel::sort(const korr::Model* requester, std::vector<int>& rows, int column,
                               korr::ModelSortMode mode) const
{
    if (mode != korr::ModelSortMode::Ascending && mode != korr::ModelSortMode::Descending)
        return;
    const korr::Model* from = requester ? requester : this;
    std::vector<std::pair<korr::String, int>> keyed;
    keyed.reserve(rows.size());
    std::vector<int> unmapped;
    for (int row : rows) {
        const int own = from->mapIndexTo(korr::ModelIndex(row, column), this).row();
        if (isValidRow(own))
            keyed.emplace_back(CalScannerFieldTraits::text(at(own), column), row);
        else
            unmapped.push_back(row);
    }
    const bool ascending = mode == korr::ModelSortMode::Ascending;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        const int c = a.first.CmpNoCase(b.first);
        return ascending ? c < 0 : c > 0;
    });
    std::size_t i = 0;
    for (; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
    for (int row : unmapped)
        rows[i++] = row;
}

korr::String CalScannerPlace::baseCalFolder() const
{
    return user ? user->folders().baseCal : korr::String();
}

korr::String CalScannerPlace::scanFolder() const
{
    return (settings ? *settings : CalScannerSettings()).scanFolder(baseCalFolder());
}

// ---- Set-up ----

CalScannerSetupDialog::CalScannerSetupDialog(wxWindow* parent, const CalScannerPlace& place)
    : Dialog(parent, korr::translate("Find Matching Calibration Setup")), place_(place)
{
    const CalScannerSettings settings = place_.settings ? *place_.settings : CalScannerSettings();
    folderLabel_ = new gw::Label(this, korr::translate("Search Folder"));
    folder_ = new gw::DirBrowseEdit(this, korr::translate("&Browse..."));
    folder_->setMessage(korr::translate("Select Scan Folder"));
    folder_->setValue(settings.folder);
    useBase_ = new gw::CheckBox(this, korr::translate("Use &Base Cal Folder"));
    useBase_->SetValue(settings.useBaseCalFolder);
    recursive_ = new gw::CheckBox(this, korr::translate("Scan &Sub Folders (Recursive)"));
    recursive_->SetValue(settings.recursive);
    inUse_ = new gw::Label(this, korr::String("."));
    auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxLI_HORIZONTAL, "staticLine");
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);

    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/folderLabel"), folderLabel_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/folder"), folder_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/useBaseCalFolder"), useBase_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/recursive"), recursive_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/usedFolderLabel"), inUse_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/okButton"), ok_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerSetupDialog/cancelButton"), cancel_);

    const int border = gw::defaultBorder();
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(ok_, 0, wxRIGHT, border);
    answers->Add(cancel_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(folderLabel_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(folder_, 0, wxEXPAND | wxALL, border);
    column->Add(useBase_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(recursive_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(inUse_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->AddStretchSpacer(1);
    column->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    const wxSize opening = gw::scaleByDpi(this, 450, 0);
    const wxSize least = GetBestSize();
    SetSize(wxSize(std::max(opening.x, least.x), least.y));
    Centre(wxBOTH);

    useBase_->changed.connect(this, [this](bool) { updateFolder(); });
    folder_->textEdit()->textChanged.connect(this, [this](const korr::String&) { updateFolder(); });
    updateFolder();
}

korr::String CalScannerSetupDialog::folderInUseText(const korr::String& folder)
{
    return folder.empty() ? korr::String(korr::translate("Invalid Folder Selected")) : folder;
}

void CalScannerSetupDialog::updateFolder()
{
    const bool base = useBase_->GetValue();
    folder_->Enable(!base);
    const korr::String inUse = base ? place_.baseCalFolder() : folder_->text();
    inUse_->SetLabel(wxString(folderInUseText(inUse)));
    inUse_->SetToolTip(wxString(folderInUseText(inUse)));
}

void CalScannerSetupDialog::accept()
{
    if (place_.settings) {
        CalScannerSettings chosen;
        chosen.folder = folder_->text();
        chosen.useBaseCalFolder = useBase_->GetValue();
        chosen.recursive = recursive_->GetValue();
        // A file that cannot be written leaves the settings as they were, and
        // the dialog open.
        if (!place_.settingsFile.empty()) {
            try {
                chosen.write(place_.settingsFile);
            } catch (const korr::Exception& error) {
                gw::showError(error.message(), wxOK, this);
                return;
            }
        }
        *place_.settings = chosen;
    }
    Dialog::accept();
}

// ---- The scanner's dialog ----

CalScannerDialog::CalScannerDialog(wxWindow* parent, vellora::ICalibration* calibration,
                                   const CalScannerPlace& place)
    : Dialog(parent, korr::translate("Find Matching Calibration"),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      calibration_(calibration), place_(place), files_(std::make_unique<CalScannerFileModel>())
{
    sorted_ = korr::makeRC<korr::ModelProxySort>();
    sorted_->setSourceModel(files_.get());
    sorted_->setSortPolicy(files_.get());
    list_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    list_->setSelectionUnit(1);
    list_->setSelectionMode(1);
    // The header first: the columns are then measured with room for it.
    gw::attachHeaderView(list_)->bindSort(sorted_.get());
    list_->setModel(sorted_.get());
    gauge_ = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxDefaultSize,
                         wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
    scan_ = new gw::Button(this, korr::translate("Scan"));
    setup_ = new gw::Button(this, korr::translate("Setup..."));
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);

    korr::AssignHelpId(korr::defineHelpId("CalScannerDialog/files"), list_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerDialog/progressBar"), gauge_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerDialog/scanButton"), scan_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerDialog/setupButton"), setup_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerDialog/okButton"), ok_);
    korr::AssignHelpId(korr::defineHelpId("CalScannerDialog/cancelButton"), cancel_);

    const int border = gw::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(scan_, 0, wxRIGHT, border);
    buttons->Add(setup_, 0, wxRIGHT, border);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(cancel_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list_, 1, wxEXPAND | wxALL, border);
    column->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    // Wide enough for a path; the list takes what the buttons leave, and
    // never less than a few rows.
    list_->SetMinSize(gw::scaleByDpi(this, 200, 100));
    const wxSize opening = gw::scaleByDpi(this, 600, 100);
    const wxSize least = GetBestSize();
    SetSize(wxSize(std::max(opening.x, least.x), std::max(opening.y, least.y)));
    Centre(wxBOTH);

    if (calibration_)
        calibrationGone_ = calibration_->destroyed.connect(
            this, [this](vellora::ICalibration* gone) {
                // Copies of a calibration share its connections.
                if (gone == calibration_)
                    calibration_ = nullptr;
            });
    list_->selectionChanged.connect(this, [this](const korr::ModelSelection&) { updateOkButton(); });
    list_->activated.connect(this, [this](korr::ModelIndex) { accept(); });
    scan_->clicked.connect(this, [this] { startScan(); });
    setup_->clicked.connect(this, [this] { onSetup(); });
    updateState();

    // The first scan starts once the dialog runs.
    const korr::GuardedPtr<CalScannerDialog> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (CalScannerDialog* dialog = self.get())
            dialog->startScan();
    }));
}

CalScannerDialog::~CalScannerDialog()
{
    followTimer(false);
    scanner_.reset();
    calibrationGone_.disconnect();
    list_->detachModel();
    sorted_->setSourceModel(nullptr);
}

korr::String CalScannerDialog::selectedFile() const
{
    const std::vector<int> rows = list_->selection().sortedRows();
    if (rows.empty())
        return korr::String();
    const int row = sorted_->mapIndexTo(korr::ModelIndex(rows.front(), 0), files_.get()).row();
    return files_->isValidRow(row) ? files_->at(row) : korr::String();
}

bool CalScannerDialog::scanning() const
{
    return scanner_ && !scanner_->isFinished();
}

int CalScannerDialog::gaugeValue(double progress)
{
    if (progress < 0)
        return -1;
    const double value = std::trunc(double(kGaugeRange) * std::min(progress, 1.0));
    return int(value);
}

void CalScannerDialog::followTimer(bool on)
{
    tickConnection_.disconnect();
    tickConnection_ = korr::SignalConnectionTemporary();
    if (on)
        if (gw::AnimTimer* timer = gw::AnimTimer::shared())
            tickConnection_ = timer->tick.connect(this, [this] { onTick(); });
}

void CalScannerDialog::startScan()
{
    // The scanner goes first, and with it whatever it still had on its way.
    scanner_.reset();
    list_->clearSelection();
    const CalScannerSettings settings = place_.settings ? *place_.settings : CalScannerSettings();
    const korr::String folder = place_.scanFolder();
    if (!folder.empty() && korr::directoryExists(folder)) {
        scanner_ = std::make_unique<CalScanner>();
        scanner_->resultFound.connect(this, [this](const korr::String& path) { onResult(path); });
        scanner_->finished.connect(this,
                                   [this](const std::vector<korr::String>&) { onScanFinished(); });
        gauge_->SetValue(0);
        files_->clear();
        followTimer(true);
        updateState();
        Layout();
        scanner_->begin(folder, calibration_, settings.recursive);
        return;
    }
    followTimer(false);
    updateState();
    // The connect sequence asks nothing: without a folder it has nothing to
    // find.
    if (autoClose) {
        reject();
        return;
    }
    if (!folder.empty()) {
        const int answer = gw::AppMessageBox(
            korr::String(korr::translate("\"%0\" does not exist.\nCreate it now?")).arg(folder),
            wxYES_NO | wxICON_QUESTION);
        if (answer == wxID_YES)
            korr::createDirectories(folder);
    }
    if (folder.empty() || !korr::directoryExists(folder))
        gw::showError(korr::translate("Scan folder has not been configured."), wxOK);
}

void CalScannerDialog::onSetup()
{
    if (setupDialog_)
        return;
    setupDialog_ = new CalScannerSetupDialog(this, place_);
    CalScannerSetupDialog* dialog = setupDialog_.get();
    gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    // The dialog may have gone meanwhile (closed and destroyed): the weak
    // reference then holds nothing.
    if (CalScannerSetupDialog* still = setupDialog_.get())
        still->Destroy();
    setupDialog_ = nullptr;
}

void CalScannerDialog::onTick()
{
    if (!scanner_)
        return;
    const int value = gaugeValue(scanner_->progress());
    if (value < 0)
        gauge_->Pulse();
    else
        gauge_->SetValue(value);
    updateState();
}

void CalScannerDialog::onResult(const korr::String& path)
{
    files_->append(path);
    if (files_->count() == 1)
        list_->selectRow(sorted_->mapIndexFrom(files_.get(), korr::ModelIndex(0, 0)).row());
    updateOkButton();
}

void CalScannerDialog::onScanFinished()
{
    followTimer(false);
    gauge_->SetValue(kGaugeRange);
    updateState();
    if (!autoClose)
        return;
    if (!selectedFile().empty())
        accept();
    else
        reject();
}

void CalScannerDialog::updateOkButton()
{
    ok_->Enable(!list_->selection().isEmpty());
}

void CalScannerDialog::updateState()
{
    const bool busy = scanning();
    setup_->Enable(!busy);
    ok_->Enable(!busy || !list_->selection().isEmpty());
}

void CalScannerDialog::accept()
{
    if (selectedFile().empty())
        return;
    Dialog::accept();
}

} // namespace txcore
