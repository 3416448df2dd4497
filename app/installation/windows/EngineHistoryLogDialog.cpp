#include "app/installation/windows/EngineHistoryLogDialog.h"

#include "app/installation/EngineHistoryLogReport.h"
#include "app/installation/windows/EHLHistogramView.h"
#include "app/installation/windows/EngineHistoryLogDelegate.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/PropertyGridPanel.h"
#include "gui/windows/TaskDialog.h"

#include <wx/filename.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

const wchar_t* const kEhlFolderKey = L"ehl";
const char* const kEhlWildcard = "KORR Engine History Log Files *.qehl|*.qehl";
const char* const kEhlSplitterMain = "EngineHistoryLogDialog/splitter/main";
const char* const kEhlSplitterValues = "EngineHistoryLogDialog/splitter/values";

struct EhlTaskButton
{
    int id;
    const char* label;
    const char* icon;
    const char* note;
};

int askEhlTask(wxWindow* parent, const korr::String& title, const char* heading, const char* text,
               const char* icon, std::initializer_list<EhlTaskButton> buttons)
{
    gw::TaskDialogInfo info;
    info.title = title;
    info.heading = korr::translate(heading);
    info.text = korr::translate(text);
    info.icon = gw::loadIcon(icon);
    for (const EhlTaskButton& button : buttons)
        gw::TaskDialogInfo::addButton(info.commandLinks, button.id, korr::translate(button.label),
                                      0, 0, button.icon ? gw::loadIcon(button.icon) : gw::Icon(),
                                      button.note ? korr::String(korr::translate(button.note))
                                                  : korr::String());
    gw::TaskDialog dialog(parent, info);
    return dialog.ShowModal();
}

korr::String ehlColourText(int entry)
{
    return korr::String(gw::systemColour(entry).GetAsString(wxC2S_HTML_SYNTAX));
}

// The chosen file. GTK's save chooser answers its path only once it was
// shown; a name set beforehand is read from its folder and name.
korr::String ehlChosenPath(const wxFileDialog& dialog)
{
    wxString path = dialog.GetPath();
    if (path.empty() && !dialog.GetFilename().empty())
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    return korr::String(path);
}

korr::Settings* ehlUserSettings()
{
    return dynamic_cast<korr::Settings*>(korr::installedUserSettings());
}

} // namespace

// The window as its delegate sees it.
class EngineHistoryLogDialog::WindowSide : public IEngineHistoryLogWindow
{
public:
    explicit WindowSide(EngineHistoryLogDialog& dialog) : dialog_(dialog) {}
    void loadFile(const korr::String& path) override { dialog_.loadFile(path); }
    void setFilePath(const korr::String& path) override { dialog_.setFilePath(path); }

private:
    EngineHistoryLogDialog& dialog_;
};

EngineHistoryLogDialog::EngineHistoryLogDialog(wxWindow* parent,
                                               korr::RCPtr<EngineHistoryLogDelegate> delegate,
                                               vellora::EcuServicesPtr services)
    : gw::Frame(parent, korr::translate("Engine History Log"), wxDEFAULT_FRAME_STYLE,
                "EngineHistoryLogDialog", wxSize(900, 640)),
      delegate_(std::move(delegate)), side_(std::make_unique<WindowSide>(*this)),
      log_(std::move(services))
{
    setSettingsKey(korr::String("EngineHistoryLogDialog"));
    if (delegate_)
        delegate_->setWindow(side_.get());
    build();
    // Centred on the frame unless a stored geometry says otherwise.
    keepFirstPlacement();
    CentreOnParent();
    restoreState();
    regenerateReport();
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        storeState();
        Destroy();
    });
}

EngineHistoryLogDialog::~EngineHistoryLogDialog()
{
    if (properties_)
        properties_->grid()->setModel(nullptr);
    if (delegate_ && delegate_->window() == side_.get())
        delegate_->setWindow(nullptr);
}

void EngineHistoryLogDialog::build()
{
    auto* root =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    const auto addButton = [&](const char* name, const char* label, const char* icon,
                               void (EngineHistoryLogDialog::*run)()) {
        auto* button =
            new gw::Button(root, icon ? gw::loadIcon(icon) : gw::Icon(), korr::translate(label));
        button->SetName(name);
        button->clicked.connect(this, [this, run] { (this->*run)(); });
        tools->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    };
    addButton("readEcu", "Read ECU", "arrow-down.png", &EngineHistoryLogDialog::readEcu);
    addButton("openFile", "Open File", "folder-open.png", &EngineHistoryLogDialog::openFile);
    addButton("saveFile", "Save File", "save.png", &EngineHistoryLogDialog::saveFile);
    tools->AddSpacer(8);
    addButton("writeEcu", "Write ECU", "arrow-up.png", &EngineHistoryLogDialog::writeEcu);
    addButton("clearEcu", "Clear ECU", "delete.png", &EngineHistoryLogDialog::clearEcu);
    addButton("extract", "Extract", nullptr, &EngineHistoryLogDialog::extract);
    sizer->Add(tools, 0, wxEXPAND | wxALL, 2);

    mainSplitter_ = new wxSplitterWindow(root, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxSP_LIVE_UPDATE | wxSP_3DSASH, "main");
    mainSplitter_->SetMinimumPaneSize(80);
    properties_ = new gw::PropertyGridPanel(mainSplitter_);
    properties_->SetName("propertyEditor");
    properties_->grid()->setModel(&log_.properties());
    log_.properties().propertyChangedSignal.connect(
        this, [this](korr::Property*) { refreshHistograms(); });

    valuesSplitter_ = new wxSplitterWindow(mainSplitter_, wxID_ANY, wxDefaultPosition,
                                           wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH, "values");
    valuesSplitter_->SetMinimumPaneSize(60);
    // The histogram area: the selector above the chart it chooses.
    auto* chart = new wxPanel(valuesSplitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL, "histogramArea");
    auto* chartSizer = new wxBoxSizer(wxVERTICAL);
    auto* choose = new wxBoxSizer(wxHORIZONTAL);
    choose->Add(new wxStaticText(chart, wxID_ANY, korr::String(korr::translate("Histogram"))), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 4);
    selector_ = new Selector(chart, wxCB_READONLY);
    selector_->SetName("histogramSelector");
    // The text's width and 8 pixels for the text itself; the native combo
    // adds its own frame and drop button around it.
    const int width = selector_->GetTextExtent("Coolant Temperature XXXXXXX").GetWidth() + 8;
    selector_->SetMinSize(wxSize(selector_->GetSizeFromTextSize(width).GetWidth(), -1));
    selector_->selectionChanged.connect(this, [this](EHLHistogramView* const& view) {
        if (selector_)
            showView(view);
    });
    choose->Add(selector_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    chartSizer->Add(choose, 0, wxLEFT | wxTOP, 2);
    stack_ =
        new wxSimplebook(chart, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "histogramStack");
    chartSizer->Add(stack_, 1, wxEXPAND);
    chart->SetSizer(chartSizer);
    html_ = new gw::HtmlView(valuesSplitter_);
    valuesSplitter_->SplitHorizontally(chart, html_, gw::scaleByDpiValue(this, 300));
    mainSplitter_->SplitVertically(properties_, valuesSplitter_, gw::scaleByDpiValue(this, 360));
    sizer->Add(mainSplitter_, 1, wxEXPAND);
    root->SetSizer(sizer);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(root, 1, wxEXPAND);
    SetSizer(frameSizer);
}

void EngineHistoryLogDialog::restoreState()
{
    korr::ISettings* store = korr::installedUserSettings();
    if (!store)
        return;
    korr::ISettings& settings = *store;
    geometrySetting()->load(settings);
    bool ok = false;
    const int main = settings.value(korr::String(kEhlSplitterMain)).toInt(&ok);
    if (ok && main > 0)
        mainSplitter_->SetSashPosition(main);
    const int values = settings.value(korr::String(kEhlSplitterValues)).toInt(&ok);
    if (ok && values > 0)
        valuesSplitter_->SetSashPosition(values);
}

void EngineHistoryLogDialog::storeState()
{
    korr::ISettings* store = korr::installedUserSettings();
    if (!store)
        return;
    korr::ISettings& settings = *store;
    geometrySetting()->save(settings);
    settings.setValue(korr::String(kEhlSplitterMain),
                      korr::Variant(mainSplitter_->GetSashPosition()));
    settings.setValue(korr::String(kEhlSplitterValues),
                      korr::Variant(valuesSplitter_->GetSashPosition()));
}

std::vector<EHLHistogramView*> EngineHistoryLogDialog::views() const
{
    std::vector<EHLHistogramView*> out;
    for (int i = 0; i < selector_->count(); ++i)
        out.push_back(selector_->value(i));
    return out;
}

EHLHistogramView* EngineHistoryLogDialog::shownView() const
{
    const int page = stack_->GetSelection();
    return page < 0 ? nullptr : dynamic_cast<EHLHistogramView*>(stack_->GetPage(size_t(page)));
}

void EngineHistoryLogDialog::clearHistograms()
{
    // The grid reads its rows when it is given the model.
    properties_->grid()->setModel(nullptr);
    selector_->clear();
    stack_->DeleteAllPages();
    viewSlots_.clear();
}

void EngineHistoryLogDialog::showView(EHLHistogramView* view)
{
    const int page = view ? stack_->FindPage(view) : wxNOT_FOUND;
    if (page != wxNOT_FOUND)
        stack_->ChangeSelection(size_t(page));
}

void EngineHistoryLogDialog::populate()
{
    clearHistograms();
    for (int slot = 0; slot < kEhlSlotCount; ++slot) {
        const EHLHistogram& values = log_.data().histograms[std::size_t(slot)];
        if (!values.valid)
            continue;
        auto* view = new EHLHistogramView(stack_);
        const korr::String name = log_.histogramName(slot);
        vellora::MetaObject* object =
            log_.settings().histograms[std::size_t(slot)].valueFilter.object.get();
        const korr::String unit = object ? object->units() : korr::String();
        if (!unit.empty())
            view->setAxisTitle(name + korr::String(" [%0]").arg(unit));
        else if (slot == 0)
            view->setAxisTitle(name + korr::String(" [rpm]"));
        else
            view->setAxisTitle(name);
        view->setHistogram(values);
        stack_->AddPage(view, wxString(name));
        selector_->append(name, view);
        viewSlots_.push_back(slot);
    }
    if (selector_->count() > 0) {
        selector_->setSelection(0);
        showView(selector_->value(0));
    }
    properties_->grid()->setModel(&log_.properties());
    properties_->restoreExpansion();
}

void EngineHistoryLogDialog::loadFile(const korr::String& path)
{
    clearHistograms();
    try {
        log_.loadFile(path);
        populate();
    } catch (const korr::Exception& error) {
        properties_->grid()->setModel(&log_.properties());
        if (delegate_)
            delegate_->showError(error.message());
    }
    regenerateReport();
}

void EngineHistoryLogDialog::setFilePath(const korr::String& path)
{
    filePath_ = path;
    if (path.empty())
        return;
    if (korr::Settings* settings = ehlUserSettings()) {
        try {
            settings->setLastFolder(korr::String(kEhlFolderKey), korr::folderOf(path));
            settings->saveIfDirty();
        } catch (const korr::Exception&) {
            // The store reported it; the folder is only a convenience.
        }
    }
}

korr::String EngineHistoryLogDialog::startFolder() const
{
    if (korr::Settings* settings = ehlUserSettings()) {
        try {
            const korr::String last = settings->getLastFolder(korr::String(kEhlFolderKey));
            if (!last.empty() && korr::directoryExists(last))
                return last;
        } catch (const korr::Exception&) {
        }
    }
    try {
        return korr::programDataPath(korr::String("Engine History Logs"), true);
    } catch (const korr::Exception&) {
        return korr::String();
    }
}

void EngineHistoryLogDialog::readEcu()
{
    if (delegate_)
        delegate_->readFromEcu();
}

void EngineHistoryLogDialog::openFile()
{
    gw::FileDialog dialog(this, korr::String(korr::translate("Engine History Logs")), startFolder(),
                          korr::fileName(filePath_), kEhlWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                          "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const korr::String path = ehlChosenPath(dialog);
    loadFile(path);
    setFilePath(path);
}

bool EngineHistoryLogDialog::checkSettings()
{
    try {
        if (!log_.anyHistogramChanged()) {
            log_.writeSettings();
            return true;
        }
        const int answer = askEhlTask(
            this, korr::translate("Engine history log calibration changed"),
            "Engine history log calibration changed", "This will make some logbook data invalid.",
            "warning.48x48.png",
            {{korr::dialogAnswerId(korr::DialogAnswer::Ok), "Clear modified histograms", "tick.png",
              "Histograms who's calibration has changed will be cleared."},
             {korr::dialogAnswerId(korr::DialogAnswer::Reset), "Clear all", "cross.png",
              "All data in the engine history log + start time will be reset."},
             {korr::dialogAnswerId(korr::DialogAnswer::Cancel), "&Cancel", nullptr, nullptr}});
        switch (korr::dialogAnswerFromId(answer)) {
        case korr::DialogAnswer::Ok:
            log_.writeSettings();
            break;
        case korr::DialogAnswer::Reset:
            log_.clearAll();
            log_.writeSettings();
            break;
        default:
            return false;
        }
    } catch (const korr::Exception& error) {
        if (delegate_)
            delegate_->showError(error.message());
        refreshHistograms();
        regenerateReport();
        return false;
    }
    refreshHistograms();
    regenerateReport();
    return true;
}

void EngineHistoryLogDialog::saveFile()
{
    if (!log_.hasData()) {
        if (delegate_)
            delegate_->showError(korr::translate("No EHL file loaded"));
        return;
    }
    if (!checkSettings())
        return;
    gw::FileDialog dialog(this, korr::String(korr::translate("Engine History Logs")), startFolder(),
                          korr::fileName(filePath_), kEhlWildcard,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const korr::String path = ehlChosenPath(dialog);
    try {
        log_.saveFile(path);
    } catch (const korr::Exception& error) {
        if (delegate_)
            delegate_->showError(error.message());
        return;
    }
    setFilePath(path);
}

void EngineHistoryLogDialog::writeEcu()
{
    if (!log_.hasData()) {
        if (delegate_)
            delegate_->showError(korr::translate("An engine history log is not loaded."));
        return;
    }
    const int answer = askEhlTask(
        this, korr::translate("Write Engine History Log"), "Write engine history log to ECU?",
        "This will overwrite any existing engine log in the ECU.\n\nIt is recommended to archive a "
        "backup of the log prior to writing.",
        "warning.48x48.png",
        {{korr::dialogAnswerId(korr::DialogAnswer::Ok), "Write the log", "tick.png",
          "Engine history log will be written to the ECU."},
         {korr::dialogAnswerId(korr::DialogAnswer::Cancel), "Do not write", "cross.png",
          "The history log will not be written."}});
    if (korr::dialogAnswerFromId(answer) != korr::DialogAnswer::Ok)
        return;
    try {
        if (checkSettings() && delegate_)
            delegate_->writeToEcu(log_, this);
    } catch (const korr::Exception& error) {
        if (delegate_)
            delegate_->showError(error.message());
    }
}

void EngineHistoryLogDialog::clearEcu()
{
    try {
        if (!log_.hasData()) {
            const int answer = askEhlTask(
                this,
                korr::String(korr::translate("%0: Clear EHL")).arg(korr::String(korr::appName)),
                "Select EHL Version",
                "An existing engine history log is not loaded, select version to program.",
                "question.48x48.png",
                {{kClearVersion1, "Version 0.1", nullptr, nullptr},
                 {kClearVersion2, "Version 0.2", nullptr, nullptr}});
            if (answer != kClearVersion1 && answer != kClearVersion2) {
                if (delegate_)
                    delegate_->showError(korr::translate("An engine history log is not loaded."));
                return;
            }
            clearHistograms();
            log_.createBlank(answer == kClearVersion1 ? EHLVersionId::V1 : EHLVersionId::V2,
                             delegate_ ? delegate_->currentCalibration()
                                       : korr::GuardedPtr<vellora::ICalibration>());
            populate();
        } else {
            const int answer = askEhlTask(
                this, korr::translate("Clear Engine History Log"), "Clear engine history log?",
                "This will clear the data and RTC in the currently loaded data and write it to the "
                "ECU..\n\nIt is recommended to archive a backup of the log prior to writing.",
                "warning.48x48.png",
                {{korr::dialogAnswerId(korr::DialogAnswer::Reset), "Clear all", "delete.png",
                  "All data in the engine history log + start time will be reset."},
                 {korr::dialogAnswerId(korr::DialogAnswer::Cancel), "Do not clear", "cross.png",
                  "The history log will not be cleared."}});
            if (korr::dialogAnswerFromId(answer) != korr::DialogAnswer::Reset)
                return;
        }
        log_.clearAll();
        log_.writeSettings();
        refreshHistograms();
        regenerateReport();
        if (delegate_)
            delegate_->writeToEcu(log_, this);
    } catch (const korr::Exception& error) {
        if (delegate_)
            delegate_->showError(error.message());
    }
}

void EngineHistoryLogDialog::extract()
{
    vellora::EngineHistoryLog* record = log_.record();
    vellora::ICalibration* calibration = record ? record->calibration() : nullptr;
    if (!calibration)
        return;
    gw::FileDialog dialog(this, korr::String(korr::translate("Engine History Logs")), startFolder(),
                          korr::fileName(filePath_), "Generate .cal + .qehlbin|*.*",
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const korr::String path = ehlChosenPath(dialog);
    try {
        vellora::Calibration* file = vellora::fileCalibration(*calibration);
        if (!file)
            throw korr::Exception(korr::translate("Failed to generate file"));
        file->save(path + korr::String(".cal"));
        korr::ReplacingFileStream out;
        out.openFor(path + korr::String(".qehlbin"), korr::TFileStream::ModeCreate);
        const std::vector<std::uint8_t>& image = record->data();
        if (!image.empty())
            out.write(image.data(), std::uint32_t(image.size()));
        out.commit();
    } catch (const korr::Exception& error) {
        if (delegate_)
            delegate_->showError(error.message());
    }
}

void EngineHistoryLogDialog::refreshHistograms()
{
    for (int i = 0; i < selector_->count() && std::size_t(i) < viewSlots_.size(); ++i) {
        const int slot = viewSlots_[std::size_t(i)];
        EHLHistogram copy = log_.data().histograms[std::size_t(slot)];
        if (log_.histogramChanged(slot)) {
            const EHLHistogramSettings& s = log_.settings().histograms[std::size_t(slot)];
            copy.start = s.binStart;
            copy.width = s.binWidth;
            copy.bins.assign(s.binCount, 0);
        }
        if (EHLHistogramView* view = selector_->value(i))
            view->setHistogram(copy);
    }
}

void EngineHistoryLogDialog::regenerateReport()
{
    EHLReportColours colours{
        ehlColourText(wxSYS_COLOUR_WINDOW), ehlColourText(wxSYS_COLOUR_WINDOWTEXT),
        ehlColourText(wxSYS_COLOUR_HIGHLIGHT), ehlColourText(wxSYS_COLOUR_BTNFACE)};
    report_ = engineHistoryLogReport(log_, colours);
    html_->SetPage(wxString(report_));
}

} // namespace txcore
