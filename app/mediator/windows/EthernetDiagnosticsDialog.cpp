#include "app/mediator/windows/EthernetDiagnosticsDialog.h"

#include "core/runtime/help/HelpId.h"
#include "core/runtime/process/Process.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabControl.h"

#include <wx/datetime.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

bool EthernetBroadcast::sameDevice(const EthernetBroadcast& other) const
{
    return name == other.name && version == other.version && serial == other.serial &&
           fromIp == other.fromIp;
}

EthernetBroadcast makeEthernetBroadcast(const vellora::ZEthernetBroadcast& broadcast,
                                        std::time_t time)
{
    EthernetBroadcast row;
    row.time = time;
    row.name = broadcast.name;
    row.version = broadcast.version;
    row.serial = String::Format(wxT("%u"), unsigned(broadcast.serial));
    const std::uint32_t a = broadcast.deviceAddress;
    row.deviceIp =
        String::Format(wxT("%u.%u.%u.%u"), a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    row.fromIp = broadcast.senderAddress;
    row.fromPort = String::Format(wxT("%u"), unsigned(broadcast.senderPort));
    return row;
}

EthernetBroadcastTraits::EthernetBroadcastTraits()
{
    auto& time = addField(String("Time"));
    time.titleFunction = [] { return korr::translate(String("Time")); };
    time.displayTextFunction = [](const EthernetBroadcast& row) {
        std::tm local{};
        localtime_r(&row.time, &local);
        char text[16];
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
        return String(text);
    };
    const auto field = [this](const char* title, String EthernetBroadcast::*member) {
        auto& added = addField(String(title));
        added.titleFunction = [title] { return korr::translate(String(title)); };
        added.displayTextFunction = [member](const EthernetBroadcast& row) { return row.*member; };
    };
    field("Name", &EthernetBroadcast::name);
    field("Version", &EthernetBroadcast::version);
    field("Serial", &EthernetBroadcast::serial);
    field("From IP", &EthernetBroadcast::fromIp);
    field("From Port", &EthernetBroadcast::fromPort);
    field("Device IP", &EthernetBroadcast::deviceIp);
}

EthernetDiagnosticsDialog::EthernetDiagnosticsDialog(wxWindow* parent,
                                                     vellora::ZEthernetBroadcastListener* listener)
    : Dialog(parent, korr::translate(String("Ethernet Diagnositcs")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      broadcasts_(std::make_unique<EthernetBroadcastModel>())
{
    tabs_ = new gw::TabControl(this, gw::TabControl::kPlainStrip);
    ipConfigPage_ = new gw::Panel(tabs_);
    broadcastsPage_ = new gw::Panel(tabs_);
    ipConfigEdit_ =
        new gw::RichTextEdit(ipConfigPage_, String(), wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    refreshButton_ = new gw::Button(ipConfigPage_, korr::translate(String("Refresh")));

    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxFont fixed(gui.GetPointSize(), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                       wxFONTWEIGHT_NORMAL, false);
    ipConfigEdit_->SetFont(fixed);

    auto* ipSizer = new wxBoxSizer(wxVERTICAL);
    ipSizer->Add(ipConfigEdit_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(refreshButton_, 0, wxALL, gw::defaultBorder());
    ipSizer->Add(buttons, 0, wxEXPAND);
    ipConfigPage_->SetSizer(ipSizer);
    broadcastsGrid_ =
        new gw::ModelGridAuto(broadcastsPage_, wxVSCROLL | wxHSCROLL, broadcasts_.get());

    {
        wxScreenDC dc;
        dc.SetFont(gui);
        broadcastsGrid_->setDefaultColumnWidth(
            float(dc.GetTextExtent(wxT("255.255.255.255??")).GetWidth()));
        broadcastsGrid_->setColWidth(0, float(dc.GetTextExtent(wxT("22:22:22??")).GetWidth()));
    }

    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/tabs"), tabs_);
    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/ipConfigTab"), ipConfigPage_);
    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/broadcastsTab"),
                       broadcastsPage_);
    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/ipConfigEdit"), ipConfigEdit_);
    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/ipConfigRefreshButton"),
                       refreshButton_);
    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/broadcastsGrid"),
                       broadcastsGrid_);
    korr::AssignHelpId(korr::defineHelpId("EthernetDiagnosticsDialog/broadcastsGridHeader"),
                       broadcastsGrid_->headerView());

    auto* gridSizer = new wxBoxSizer(wxVERTICAL);
    gridSizer->Add(broadcastsGrid_, 1, wxEXPAND);
    broadcastsPage_->SetSizer(gridSizer);
    tabs_->addPage(ipConfigPage_, gw::ClientTabInfo(korr::translate(String("IP Config"))));
    tabs_->addPage(broadcastsPage_, gw::ClientTabInfo(korr::translate(String("Broadcasts"))));
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(tabs_, 1, wxEXPAND);
    SetSizer(all);

    timeout_.SetOwner(this);
    Bind(wxEVT_TIMER, &EthernetDiagnosticsDialog::onTimeout, this);
    runIpConfig();

    const int w = std::max(1, ipConfigEdit_->GetTextExtent(wxT("A")).GetWidth());
    // Within the screen where the letter is wide.
    const wxRect screen = wxGetClientDisplayRect();
    SetSize(std::min(100 * w, screen.GetWidth()), std::min(120 * w, screen.GetHeight()));
    Centre(wxBOTH);

    if (listener)
        listener->beaconReceived.connect(
            this, [this](const vellora::ZEthernetBroadcast& beacon) { onBroadcast(beacon); });
    refreshButton_->clicked.connect(this, [this] { runIpConfig(); });
}

EthernetDiagnosticsDialog::~EthernetDiagnosticsDialog()
{
    timeout_.Stop();
    if (korr::Process* process = process_.get())
        if (process->isRunning())
            process->terminate();
    process_ = nullptr;
}

void EthernetDiagnosticsDialog::runIpConfig()
{
    if (korr::Process* old = process_.get())
        if (old->isRunning())
            old->terminate();
    process_ = korr::RefCountedGuardedPtr<korr::Process>(new korr::Process);
    ipConfigEdit_->Clear();
    shownBytes_ = 0;
    korr::Process* process = process_.get();
    process->setMergeErrorOutput(true);
    process->setOutputLimit(kOutputLimit);
    process->outputAvailable.connect(this, [this, process] {
        if (process == process_.get())
            appendIpConfigOutput();
    });
    process->statusSignal.connect(this, [this, process](int, korr::ProcessStatus) {
        if (process == process_.get()) {
            timeout_.Stop();
            appendIpConfigOutput();
        }
    });
    try {
        process->start(commandLine);
        timeout_.StartOnce(kTimeoutMs);
    } catch (const std::exception&) {
        // A command that does not start leaves the edit empty.
    }
}

void EthernetDiagnosticsDialog::appendIpConfigOutput()
{
    korr::Process* process = process_.get();
    if (!process)
        return;
    std::string output = process->takeOutput();
    if (shownBytes_ >= kOutputLimit)
        return;
    if (output.size() > kOutputLimit - shownBytes_)
        output.resize(kOutputLimit - shownBytes_);
    shownBytes_ += output.size();
    // The text view takes no NUL characters.
    std::replace(output.begin(), output.end(), '\0', ' ');
    if (!output.empty())
        ipConfigEdit_->AppendText(String::fromNarrow(output.data(), output.size()));
}

void EthernetDiagnosticsDialog::onTimeout(wxTimerEvent&)
{
    if (korr::Process* process = process_.get())
        if (process->isRunning())
            process->terminate();
}

void EthernetDiagnosticsDialog::onBroadcast(const vellora::ZEthernetBroadcast& broadcast)
{
    const EthernetBroadcast row = makeEthernetBroadcast(broadcast, std::time(nullptr));
    if (!updateExistingBroadcast(row)) {
        if (broadcasts_->count() >= kMaxRows)
            return;
        // The grid takes the new rows and its columns their widths from the
        // content again in one reset, once for all the devices that announced
        // themselves together: a reset per device measured every row each
        // time, and a crowded network's burst became quadratic.
        broadcasts_->items().push_back(row);
        if (!widthsPending_) {
            widthsPending_ = true;
            CallAfter([this] {
                widthsPending_ = false;
                broadcasts_->emitReset();
            });
        }
    }
}

bool EthernetDiagnosticsDialog::updateExistingBroadcast(const EthernetBroadcast& row)
{
    for (int i = 0; i < broadcasts_->count(); ++i) {
        if (!broadcasts_->at(i).sameDevice(row))
            continue;
        broadcasts_->at(i) = row;
        if (widthsPending_)
            return true; // the coming reset shows it
        broadcasts_->emitChanged(korr::ModelSelection(
            broadcasts_->index(i, 0), broadcasts_->index(i, broadcasts_->columnCount() - 1)));
        return true;
    }
    return false;
}

} // namespace txcore
