#include "app/calibration_tools/FindDialog.h"

#include "app/calibration_tools/FindQuery.h"
#include "app/calibration_tools/FindThread.h"
#include "app/calmodel/FindModel.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/ICalibration.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"

#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

constexpr long kToolFrameStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                                 wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;

} // namespace

// ---- FindMessagesFrame ----

FindMessagesFrame::FindMessagesFrame(wxWindow* parent)
    : gw::Frame(parent, translate("Find Messages"), kToolFrameStyle, wxID_ANY)
{
    text_ = new gw::TextEdit(this, String(), wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    text_->SetMinSize(gw::scaleByDpi(this, 400, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text_, 1, wxEXPAND | wxALL, FromDIP(5));
    SetSizerAndFit(sizer);
}

void FindMessagesFrame::append(const String& text)
{
    text_->AppendText(text + L"\n");
}

String FindMessagesFrame::text() const
{
    return String(text_->GetValue());
}

// ---- FindDialog ----

FindDialog::FindDialog(wxWindow* parent, korr::ISettings* settings, AppScript* app)
    : gw::Frame(parent, translate("Find"), kToolFrameStyle, wxID_ANY), settings_(settings),
      app_(app), model_(std::make_unique<korr::FindModel>())
{
    folders_ = new gw::DirBrowseEdit(this, String(L"..."));
    folders_->setMultiple(true);
    definitionScript_ = new gw::TextEdit(this, String());
    definitionScript_->SetHint(translate("e.g. vdf.isSecurable"));
    name_ = new gw::TextEdit(this, String(), wxTE_PROCESS_ENTER);
    wildcards_ = new gw::CheckBox(this, translate("Use wildcards"));
    start_ = new gw::TextEdit(this, String(), wxTE_PROCESS_ENTER);
    end_ = new gw::TextEdit(this, String(), wxTE_PROCESS_ENTER);
    objectScript_ = new gw::TextEdit(this, String());
    objectScript_->SetHint(translate("e.g. object.isBit"));
    dependents_ = new gw::CheckBox(this, translate("Output dependent objects"));
    find_ = new gw::Button(this, translate("Start &Find"), 0, kFindId);
    gauge_ = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxDefaultSize,
                         wxGA_HORIZONTAL | wxGA_SMOOTH);
    grid_ = new gw::TreeGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid_->setModel(model_.get());
    // Named for what describes the window to a user's walk.
    const std::pair<wxWindow*, const char*> named[] = {
        {folders_, "folders"},     {definitionScript_, "definitionScript"},
        {name_, "name"},           {start_, "startAddress"},
        {end_, "endAddress"},      {objectScript_, "objectScript"},
        {grid_, "results"},
    };
    for (const auto& [window, name] : named)
        window->SetName(name);
    // The columns share the grid's width: room for long names, and for the
    // "Address" title beside its values at every scale.
    const float widths[] = {150, 72, 74, 54};
    grid_->columnAxis().setRelativeSizes(widths, 4);

    gw::attachHeaderView(grid_);

    // Labels beside their fields, so that the results keep most of the
    // window's height.
    const int border = FromDIP(4);
    auto* fields = new wxFlexGridSizer(2, border, border);
    fields->AddGrowableCol(1, 1);
    const auto row = [&](const char* text, wxWindow* field) {
        fields->Add(new gw::Label(this, translate(text)), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(field, 1, wxEXPAND);
    };
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new gw::Label(this, translate("Search ECU Definitions In Folders")), 0,
                wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(folders_, 0, wxEXPAND | wxALL, border);
    row("ECU Definition Filter Script", definitionScript_);
    row("Name", name_);
    fields->AddSpacer(0);
    fields->Add(wildcards_, 0);
    row("Start Address", start_);
    row("End Address", end_);
    row("Object Filter Script", objectScript_);
    column->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(dependents_, 0, wxALL, border);
    auto* findRow = new wxBoxSizer(wxHORIZONTAL);
    findRow->Add(find_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    findRow->Add(gauge_, 1, wxALIGN_CENTER_VERTICAL);
    column->Add(findRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    SetClientSize(gw::scaleByDpi(this, 350, 400) + wxSize(scrollBar > 0 ? scrollBar : 0, 0));
    // Never narrower than the fields and their labels need.
    SetMinSize(wxSize(GetBestSize().x, FromDIP(300)));
    if (GetSize().x < GetMinSize().x)
        SetSize(wxSize(GetMinSize().x, GetSize().y));
    Centre(wxBOTH);

    placement_.push_back(gw::GeometrySetting(String("FindDialog/geometry"), this));
    placement_.push_back(korr::gridLayoutSetting(*grid_, L"FindDialog/grid/cols"));
    if (settings_)
        placement_.load(*settings_);

    find_->clicked.connect(this, [this] { onFind(); });
    for (gw::TextEdit* edit : {name_, start_, end_})
        edit->returnPressed.connect(this, [this](const String&) { onFind(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, kCancelId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, kCancelId);
    updateButton();
}

FindDialog::~FindDialog()
{
    if (settings_)
        placement_.save(*settings_);
    placement_.clear();
    calibrationGone_.disconnect();
    stopThread();
    grid_->setModel(nullptr);
    thread_.reset();
    model_.reset();
}

void FindDialog::setCalibration(vellora::ICalibration* calibration)
{
    calibrationGone_.disconnect();
    calibration_ = calibration;
    if (calibration_)
        calibrationGone_ =
            calibration_->destroyed.connect(this, [this](vellora::ICalibration* gone) {
                if (gone == calibration_)
                    calibration_ = nullptr;
            });
}

void FindDialog::stopThread()
{
    if (!thread_)
        return;
    // Nothing more reaches the window from this thread, also what is posted.
    thread_->records.disconnect(this);
    thread_->message.disconnect(this);
    thread_->finished.disconnect(this);
    thread_->stop();
}

std::unique_ptr<FindQuery> FindDialog::makeQuery() const
{
    auto query = std::make_unique<FindQuery>();
    query->setAppScript(app_);
    query->set(String(name_->GetValue()), String(start_->GetValue()), String(end_->GetValue()),
               dependents_->GetValue(), wildcards_->GetValue(),
               String(definitionScript_->GetValue()), String(objectScript_->GetValue()));
    return query;
}

void FindDialog::onFind()
{
    if (thread_ && thread_->isRunning()) {
        const bool wasSearching = searching_;
        stopThread();
        searching_ = false;
        updateButton();
        if (wasSearching)
            return;
    }
    model_->clear();
    if (messages_)
        messages_->Destroy();
    messages_ = nullptr;
    gauge_->SetValue(0);

    const std::vector<String> folders = folders_->paths();
    if (!folders.empty()) {
        searching_ = true;
        thread_ = std::make_unique<FindThread>(folders, makeQuery(), loader_);
        thread_->records.connect(
            this, [this](korr::RCPtr<korr::FindRecords> records, korr::String path) {
                onRecords(records, path);
            });
        thread_->message.connect(this, [this](korr::String text) { onMessage(text); });
        thread_->finished.connect(this, [this] { onFinished(); });
        thread_->start();
        updateButton();
        return;
    }
    if (calibration_)
        searchTarget(*calibration_);
    searching_ = false;
    gauge_->SetValue(1);
    updateButton();
}

std::unique_ptr<FindQuery> FindDialog::makeCriteria() const
{
    return makeQuery();
}

void FindDialog::searchTarget(vellora::ICalibration& calibration)
{
    const std::unique_ptr<FindQuery> query = makeCriteria();
    onRecords(query->search(calibration, String()), String());
}

void FindDialog::onRecords(const korr::RCPtr<korr::FindRecords>& records, const String& path)
{
    if (records)
        for (const korr::RCPtr<korr::FindRecord>& record : records->records)
            model_->addRecord(record);
    if (!records || records->records.empty()) {
        String text = translate("No items found");
        if (!path.empty())
            text += L": " + path;
        onMessage(text);
    }
    if (searching_)
        gauge_->Pulse();
}

void FindDialog::onMessage(const String& text)
{
    if (!messages_) {
        messages_ = new FindMessagesFrame(this);
        const wxPoint at(GetPosition().x + GetSize().x, GetPosition().y);
        int display = wxDisplay::GetFromWindow(this);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
        if (at.x < area.GetRight() - 11)
            messages_->Move(at);
        messages_->Show();
    }
    messages_->append(text);
}

void FindDialog::onFinished()
{
    searching_ = false;
    gauge_->SetValue(1);
    updateButton();
}

void FindDialog::updateButton()
{
    find_->SetLabel(searching_ ? translate("Cancel &Find") : translate("Start &Find"));
}

} // namespace txcore
