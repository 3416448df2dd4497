#include "app/logging/windows/PCLoggingExportDialog.h"

#include "app/logging/windows/OpenLogIn.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

namespace gw = korr::gui::wx;

namespace txcore {

namespace {

constexpr const char* kOpenInKey = "logging_export_open_in";
constexpr const char* kOpenInProgramKey = "logging_export_open_in_program";

korr::UserSettings* userSettings()
{
    try {
        return &korr::UserSettings::instance();
    } catch (const std::exception&) {
        return nullptr;
    }
}

wxWindow* topWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

korr::String lastLogFolder()
{
    korr::UserSettings* settings = userSettings();
    if (!settings)
        return korr::String();
    try {
        return settings->logsFolder();
    } catch (const std::exception&) {
        return korr::String();
    }
}

void setLastLogFolder(const korr::String& folder)
{
    korr::UserSettings* settings = userSettings();
    if (!settings || settings->folders().lastLog == folder)
        return;
    settings->folders().lastLog = folder;
    try {
        settings->save();
    } catch (const std::exception&) {
        // The folder is still used for this run.
    }
}

// ------------------------------------------------------------ channel row

PCLoggingExportChannel::PCLoggingExportChannel(wxWindow* parent,
                                               const PCLoggingExportSettings::Channel& entry)
    : gw::Panel(parent, "PCLoggingExportChannel", wxTAB_TRAVERSAL), entry_(entry),
      name_(new gw::Label(this, entry.label)),
      rateLabel_(new gw::Label(this, korr::translate("Rate"))), rate_(new wxChoice(this, wxID_ANY))
{
    for (int code = 0; code <= 9; ++code)
        rate_->Append(exportRateText(code));
    rate_->SetSelection(4);
    setRateCode(entry.rateCode);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportChannel/name"), name_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportChannel/rateLabel"), rateLabel_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportChannel/rateSelect"), rate_);

    const int border = gw::defaultBorder();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(name_, 1, wxALIGN_CENTER_VERTICAL | wxALL, border);
    row->Add(rateLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    row->Add(rate_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, border);
    SetSizer(row);

    const auto press = [this](wxMouseEvent& event) { clicked(this, event, false); };
    Bind(wxEVT_LEFT_DOWN, press);
    name_->Bind(wxEVT_LEFT_DOWN, press);
    rateLabel_->Bind(wxEVT_LEFT_DOWN, press);
    rate_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        clicked(this, event, true);
    });
    rate_->Bind(wxEVT_CHOICE,
                [this](wxCommandEvent&) { rateChanged(this, rate_->GetSelection()); });
    setSelected(false);
}

int PCLoggingExportChannel::rateCode() const
{
    const int selection = rate_->GetSelection();
    return selection == wxNOT_FOUND ? 4 : selection;
}

void PCLoggingExportChannel::setRateCode(int code)
{
    if (code >= 0 && code <= 9 && rate_->GetSelection() != code)
        rate_->SetSelection(code);
}

void PCLoggingExportChannel::setSelected(bool selected)
{
    selected_ = selected;
    const wxColour back =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
    const wxColour text =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(name_),
                             static_cast<wxWindow*>(rateLabel_)}) {
        window->SetBackgroundColour(back);
        window->SetForegroundColour(text);
    }
    Refresh();
}

// -------------------------------------------------------- progress dialog

PCLoggingExportProgressDialog::PCLoggingExportProgressDialog(
    wxWindow* parent, const PCLoggingExportSettings& settings)
    : gw::ProgressDialog(parent, korr::translate("PC Logging Export")), settings_(settings)
{
    destroyOnClose = true;
    addMessage(korr::translate("Exporting log..."));
    setRange(1000);
}

PCLoggingExportProgressDialog::~PCLoggingExportProgressDialog()
{
    timer_.disconnect();
    // Waits for the conversion (a cancelled one gives up at its next block).
    exporter_.reset();
}

void PCLoggingExportProgressDialog::start()
{
    if (exporter_)
        return;
    exporter_ = std::make_unique<PCLoggingExporter>(settings_);
    exporter_->finished.connect(this, &PCLoggingExportProgressDialog::onFinished);
    exporter_->start();
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        timer_ = timer->connect([guard = korr::GuardedPtr<PCLoggingExportProgressDialog>(this)] {
            if (PCLoggingExportProgressDialog* dialog = guard.get())
                dialog->progressValue();
        });
}

void PCLoggingExportProgressDialog::progressValue()
{
    setProgress(exporter_ ? exporter_->progress() : 0.0);
}

void PCLoggingExportProgressDialog::onFinished()
{
    timer_.disconnect();
    if (exporter_ && exporter_->result() == 1) {
        addMessage(korr::translate("Exported successfully."));
        setStatus(korr::String());
        setProgress(1.0);
        openLogIn(settings_.outputPath, settings_.openIn);
        finish();
        if (settings_.openIn != 0)
            Close(true);
        return;
    }
    addMessage(korr::translate("Exported failed."));
    setStatus(exporter_ ? exporter_->errorText() : korr::String());
    setErrorState();
    finish();
}

void PCLoggingExportProgressDialog::abort()
{
    if (exporter_)
        exporter_->cancel();
    gw::ProgressDialog::abort();
}

// ---------------------------------------------------------- export dialog

PCLoggingExportDialog::PCLoggingExportDialog(wxWindow* parent, const korr::String& sourcePath)
    : gw::Dialog(parent,
                 korr::String(korr::translate("Export PC Log - %1")).arg(applicationDisplayName()),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      output_(new gw::FileBrowseEdit(this, korr::translate("..."))),
      panel_(new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxVSCROLL | wxBORDER_THEME, "panel")),
      openInCheck_(new gw::CheckBox(this, korr::translate("Open in: "))),
      openInChoice_(new wxChoice(this, wxID_ANY)),
      ok_(new gw::Button(this, korr::translate("&Ok"), 0, wxID_OK)),
      cancel_(new gw::Button(this, korr::translate("&Cancel"), 0, wxID_CANCEL))
{
    destroyOnClose = true;
    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* outputBox = new wxStaticBoxSizer(wxVERTICAL, this, korr::translate("Output File"));
    output_->Reparent(outputBox->GetStaticBox());
    outputBox->Add(output_, 0, wxEXPAND | wxALL, border);
    column->Add(outputBox, 0, wxEXPAND | wxALL, border);
    auto* channelsBox = new wxStaticBoxSizer(wxVERTICAL, this, korr::translate("Channels"));
    panel_->Reparent(channelsBox->GetStaticBox());
    channelsBox->Add(panel_, 1, wxEXPAND | wxALL, border);
    column->Add(channelsBox, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(openInCheck_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    line->Add(openInChoice_, 0, wxALIGN_CENTER_VERTICAL);
    line->AddStretchSpacer(1);
    line->Add(ok_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    line->Add(cancel_, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(line, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    panel_->SetSizer(new wxBoxSizer(wxVERTICAL));

    korr::UserSettings* settings = userSettings();
    for (OpenLogIn viewer : availableLogViewers()) {
        openInChoice_->Append(openLogInText(viewer));
        openInValues_.push_back(viewer);
    }
    if (openInValues_.empty()) {
        openInCheck_->Enable(false);
        openInChoice_->Enable(false);
    } else {
        const korr::String saved =
            settings ? settings->value(korr::String(kOpenInProgramKey)).toString() : korr::String();
        const int found = openInChoice_->FindString(saved, true);
        openInChoice_->SetSelection(found == wxNOT_FOUND ? 0 : found);
        openInCheck_->SetValue(
            settings && settings->value(korr::String(kOpenInKey), korr::Variant(false)).toBool());
    }

    output_->setStyle(wxFD_SAVE);
    output_->setMessage(korr::translate("Select file name of exported log"));
    output_->setWildcard(stfLogFileFilter());
    output_->setFilterPattern("*." + stfLogExtension());
    output_->setDirectory(lastLogFolder());

    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportDialog/outputFile"), output_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportDialog/channels"), panel_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportDialog/openInCheck"), openInCheck_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportDialog/openInSelect"), openInChoice_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportDialog/okButton"), ok_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingExportDialog/cancelButton"), cancel_);

    ok_->clicked.connect(this, [this] { onOk(); });
    cancel_->clicked.connect(this, [this] { Close(); });
    // A focused row does not scroll the list.
    panel_->Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        const wxPoint start = panel_->GetViewStart();
        event.Skip();
        CallAfter([this, start] { panel_->Scroll(start); });
    });

    SetSize(gw::scaleByDpi(this, 520, 420));
    setSource(sourcePath);
    Centre(wxBOTH);
}

PCLoggingExportDialog::~PCLoggingExportDialog()
{
    korr::UserSettings* settings = userSettings();
    if (!settings || openInValues_.empty())
        return;
    bool stored = false;
    const bool checked = openInCheck_->GetValue();
    if (settings->value(korr::String(kOpenInKey), korr::Variant(false)).toBool() != checked)
        stored |= settings->setValue(korr::String(kOpenInKey), korr::Variant(checked));
    const korr::String program = openInChoice_->GetStringSelection();
    if (settings->value(korr::String(kOpenInProgramKey)).toString() != program)
        stored |= settings->setValue(korr::String(kOpenInProgramKey), korr::Variant(program));
    if (stored) {
        try {
            settings->save();
        } catch (const std::exception&) {
        }
    }
}

void PCLoggingExportDialog::message(const korr::String& text, long style)
{
    if (showMessage_)
        showMessage_(text, style);
    else
        gw::AppMessageBox(text, wxOK | style, this);
}

void PCLoggingExportDialog::setSource(const korr::String& path)
{
    for (PCLoggingExportChannel* row : rows_)
        row->Destroy();
    rows_.clear();
    anchor_ = nullptr;
    settings_ = PCLoggingExportSettings();
    settings_.sourcePath = path;
    if (!settings_.prepare()) {
        message(korr::String(korr::translate("Failed to open \"%1\"")).arg(path), wxICON_ERROR);
        return;
    }
    output_->setValue(korr::fileBaseName(path) + "." + stfLogExtension());
    wxSizer* sizer = panel_->GetSizer();
    for (const PCLoggingExportSettings::Channel& entry : settings_.channels) {
        auto* row = new PCLoggingExportChannel(panel_, entry);
        rows_.push_back(row);
        sizer->Add(row, 0, wxEXPAND);
        row->clicked.connect(this, &PCLoggingExportDialog::onRowClicked);
        row->rateChanged.connect(this, &PCLoggingExportDialog::applyRateToSelection);
    }
    const int step = rows_.empty() ? 10 : rows_.front()->GetBestSize().y + 1;
    panel_->SetScrollRate(0, step);
    // The list may be shorter than its rows (it scrolls then), so that the
    // lines below it keep their place: at least three rows high.
    panel_->SetMinSize(wxSize(-1, 3 * step));
    panel_->FitInside();
    panel_->Layout();
    Layout();
    // Taller, to show every row where the screen has room for it.
    const int missing = panel_->GetVirtualSize().y - panel_->GetClientSize().y;
    if (missing > 0) {
        const int screen = wxDisplay::GetFromWindow(this);
        const wxDisplay display(screen == wxNOT_FOUND ? 0u : unsigned(screen));
        const wxRect area = display.GetClientArea();
        const int height = std::min(GetSize().y + missing, area.height);
        if (height > GetSize().y) {
            SetSize(GetSize().x, height);
            Layout();
        }
    }
}

bool PCLoggingExportDialog::hasMultipleSelection() const
{
    return std::count_if(rows_.begin(), rows_.end(),
                         [](const PCLoggingExportChannel* row) { return row->isSelected(); }) > 1;
}

void PCLoggingExportDialog::onRowClicked(PCLoggingExportChannel* row, wxMouseEvent& event,
                                         bool onChoice)
{
    if (onChoice && hasMultipleSelection())
        return;
    const auto at = std::find(rows_.begin(), rows_.end(), row);
    if (at != rows_.end()) {
        if (!event.ControlDown())
            for (PCLoggingExportChannel* other : rows_)
                other->setSelected(false);
        if (event.ShiftDown()) {
            auto from = anchor_ ? std::find(rows_.begin(), rows_.end(), anchor_) : at;
            auto to = anchor_ ? at : rows_.end() - 1;
            if (from > to)
                std::swap(from, to);
            for (auto i = from; i <= to && i != rows_.end(); ++i)
                (*i)->setSelected(true);
        } else {
            anchor_ = row;
            row->setSelected(!row->isSelected());
        }
    }
    if (!onChoice)
        panel_->SetFocus();
}

void PCLoggingExportDialog::applyRateToSelection(PCLoggingExportChannel* row, int code)
{
    for (PCLoggingExportChannel* other : rows_)
        if (other != row && other->isSelected() && other->rateCode() != code)
            other->setRateCode(code);
}

bool PCLoggingExportDialog::startExport()
{
    korr::String output = output_->text();
    if (output.empty()) {
        message(korr::translate("No output file selected, cannot export the log"), wxICON_WARNING);
        return false;
    }
    if (!korr::isAbsolutePath(output))
        output = korr::combinePath(output_->options().directory, output);
    if (!korr::isAbsolutePath(output))
        output = korr::combinePath(lastLogFolder(), output);
    wxBusyCursor busy;
    settings_.outputPath = output;
    settings_.openIn = 0;
    if (openInCheck_->IsEnabled() && openInCheck_->GetValue()) {
        const int selection = openInChoice_->GetSelection();
        if (selection != wxNOT_FOUND && selection < int(openInValues_.size()))
            settings_.openIn = openInValues_[selection];
    }
    for (std::size_t i = 0; i < rows_.size() && i < settings_.channels.size(); ++i)
        settings_.channels[i].rateCode = rows_[i]->rateCode();
    wxWindow* parent = topWindow();
    if (parent == this)
        parent = GetParent();
    auto* progress = new PCLoggingExportProgressDialog(parent, settings_);
    progress_ = progress;
    progress->Show();
    progress->start();
    return true;
}

void PCLoggingExportDialog::onOk()
{
    // The dialog goes when it closes; the progress dialog lives on.
    if (startExport())
        Close();
}

PCLoggingExportProgressDialog* PCLoggingExportDialog::progressDialog() const
{
    return progress_.get();
}

korr::String chooseSourcePcLog(wxWindow* parent)
{
    korr::String folder = lastLogFolder();
    if (folder.empty() || !korr::isDirectory(folder)) {
        folder = korr::String();
    }
    gw::FileDialog dialog(parent, korr::translate("Select PC Log File"), folder, wxEmptyString,
                          korr::translate("Variable Rate Log Files (*.qlo)|*.qlo"),
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return korr::String();
    setLastLogFolder(dialog.GetDirectory());
    return dialog.GetPath();
}

PCLoggingExportDialog* exportPcLog(const korr::String& path)
{
    auto* dialog = new PCLoggingExportDialog(topWindow(), path);
    dialog->Show();
    return dialog;
}

void exportPcLogFromFile()
{
    const korr::String path = chooseSourcePcLog(topWindow());
    if (!path.empty())
        exportPcLog(path);
}

} // namespace txcore
