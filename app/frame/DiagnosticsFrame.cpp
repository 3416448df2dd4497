#include "app/frame/DiagnosticsFrame.h"

#include "app/comms_monitor/CommsMonitorPanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/mediator/CommsCapture.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/session/Session.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/compression/Compression.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/widgets/WindowSnapshot.h"
#include "platform/shell/Launch.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

constexpr const char* kHelp[] = {"DiagnosticsFrame/reportDivider",
                                 "DiagnosticsFrame/checkApplicationLog",
                                 "DiagnosticsFrame/checkStatusLog",
                                 "DiagnosticsFrame/checkCommsLog",
                                 "DiagnosticsFrame/checkCalibration",
                                 "DiagnosticsFrame/checkApplicationScreenshot",
                                 "DiagnosticsFrame/saveButton",
                                 "DiagnosticsFrame/emailLink",
                                 "DiagnosticsFrame/diagnosticsDivider",
                                 "DiagnosticsFrame/statusLabel",
                                 "DiagnosticsFrame/status",
                                 "DiagnosticsFrame/commsLabel",
                                 "DiagnosticsFrame/comms"};

void assignHelp(const char* id, wxWindow* window, const char* tip = nullptr)
{
    korr::HelpIdData& entry = korr::defineHelpId(id);
    if (tip && entry.tip.empty())
        entry.tip = korr::translate(String(tip));
    korr::AssignHelpId(entry, window);
}

String supportAddress()
{
    String address(kDefaultSupportEmail);
    if (korr::ISettings* user = korr::installedUserSettings()) {
        const String stored = user->value(String(kSupportEmailKey)).toString();
        if (!stored.empty())
            address = stored;
    }
    return address;
}

bool showInFileManager(const String& path)
{
    const std::vector<std::string> argv =
        korr::platform::desktopShowItemArguments(korr::absolutePath(path).toUtf8());
    if (const auto launcher = DiagnosticsFrame::LauncherHook::get())
        return launcher(argv);
    return korr::platform::launchDetached(argv);
}

String tempPath(const String& folder, const char* name)
{
    // Without a private temporary folder every step that needs one fails
    // (and says so) rather than writing elsewhere.
    return folder.empty() ? String() : korr::combinePath(folder, String(name));
}

} // namespace

String supportMailTarget(const String& address)
{
    return String("mailto:") + address + String("?subject=Tech%20Support%20Query");
}

String diagnosticsReportName(const String& stamp)
{
    return String("diagnostic-") + stamp + String(".zip");
}

DiagnosticsFrame::DiagnosticsFrame(AppMainFrame* parent)
    : gw::Frame(parent, korr::translate(String("Diagnostics")),
                wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, wxID_ANY),
      mainFrame_(parent)
{
    auto* content = new gw::Panel(this);
    reportDivider_ = new gw::LabelDivider(content, korr::translate(String("Report")));
    checkApplicationLog_ = new gw::CheckBox(content, korr::translate(String("Application Log")));
    checkStatusLog_ = new gw::CheckBox(content, korr::translate(String("Status Log")));
    checkCommsLog_ = new gw::CheckBox(content, korr::translate(String("Comms Log")));
    checkCalibration_ = new gw::CheckBox(content, korr::translate(String("Calibration")));
    checkScreenshot_ = new gw::CheckBox(content, korr::translate(String("Application Screenshot")));
    for (gw::CheckBox* box : {checkApplicationLog_, checkStatusLog_, checkCommsLog_,
                              checkCalibration_, checkScreenshot_})
        box->SetValue(true);
    saveButton_ = new gw::Button(content, gw::loadIcon("save.png"),
                                 korr::translate(String("Save Diagnostics Report")));
    const String address = supportAddress();
    // Nothing listens to its click: the link opens the mail target itself.
    supportLink_ = new gw::Hyperlink(content, address, supportMailTarget(address));
    diagnosticsDivider_ = new gw::LabelDivider(content, korr::translate(String("Diagnostics")));

    splitter_ = new gw::SplitterLayout(content);
    auto* statusPane = new wxBoxSizer(wxVERTICAL);
    statusLabel_ = new gw::Label(content, korr::translate(String("Status Messages")));
    statusGrid_ = new gw::ModelGridAuto(content, wxVSCROLL | wxHSCROLL);
    statusGrid_->setCellSpacing(0);
    statusPane->Add(statusLabel_, 0, wxBOTTOM, gw::defaultBorder());
    statusPane->Add(statusGrid_, 1, wxEXPAND);
    auto* commsPane = new wxBoxSizer(wxVERTICAL);
    commsLabel_ = new gw::Label(content, korr::translate(String("Comms")));
    comms_ = new CommsMonitorPanel(content);
    commsPane->Add(commsLabel_, 0, wxTOP | wxBOTTOM, gw::defaultBorder());
    commsPane->Add(comms_, 1, wxEXPAND);
    splitter_->split(statusPane, commsPane, false);

    const int border = gw::defaultBorder();
    auto* checks = new wxBoxSizer(wxVERTICAL);
    for (gw::CheckBox* box : {checkApplicationLog_, checkStatusLog_, checkCommsLog_,
                              checkCalibration_, checkScreenshot_})
        checks->Add(box, 0, wxBOTTOM, border);
    auto* actions = new wxBoxSizer(wxVERTICAL);
    actions->Add(saveButton_, 0, wxEXPAND | wxBOTTOM, border);
    actions->Add(supportLink_, 0, wxALIGN_LEFT);
    auto* reportRow = new wxBoxSizer(wxHORIZONTAL);
    reportRow->Add(checks, 1, wxEXPAND);
    reportRow->Add(actions, 0, wxALIGN_TOP);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(reportDivider_, 0, wxEXPAND | wxALL, border);
    column->Add(reportRow, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(diagnosticsDivider_, 0, wxEXPAND | wxALL, border);
    column->Add(splitter_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    content->SetSizer(column);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(content, 1, wxEXPAND);
    SetSizer(all);

    assignHelp(kHelp[0], reportDivider_);
    assignHelp(kHelp[1], checkApplicationLog_);
    assignHelp(kHelp[2], checkStatusLog_);
    assignHelp(kHelp[3], checkCommsLog_);
    assignHelp(kHelp[4], checkCalibration_);
    assignHelp(kHelp[5], checkScreenshot_);
    assignHelp(kHelp[6], saveButton_, "Export files to a compressed archive");
    assignHelp(kHelp[7], supportLink_, "Tech Support e-mail Address");
    assignHelp(kHelp[8], diagnosticsDivider_);
    assignHelp(kHelp[9], statusLabel_);
    assignHelp(kHelp[10], statusGrid_);
    assignHelp(kHelp[11], commsLabel_);
    assignHelp(kHelp[12], comms_);

    const int dpi = gw::dpiPercent(this);
    SetSize(wxSize(500 * dpi / 100, 500 * dpi / 100));
    Centre();
    settings_.push_back(gw::GeometrySetting(String("DiagnosticsFrame/geometry"), this));
    settings_.push_back(splitter_->stateSetting(String("DiagnosticsFrame/splitter")));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);

    saveButton_->clicked.connect(this, [this] { (void)saveReport(); });
    statusGrid_->scrolled.connect(
        this, [this](int, int) { showedLastRow_ = statusGrid_->isScrolledToBottom(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        saveSettings();
        Destroy();
    });
    if (parent) {
        setSession(parent->session());
        parent->sessionChanged.connect(this, [this](Session* now) { setSession(now); });
    }
}

DiagnosticsFrame::~DiagnosticsFrame()
{
    saveSettings();
    statusChanged_.disconnect();
    if (statusGrid_)
        statusGrid_->detachModel();
}

void DiagnosticsFrame::saveSettings()
{
    if (saved_)
        return;
    saved_ = true;
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
}

void DiagnosticsFrame::setSession(Session* session)
{
    statusChanged_.disconnect();
    statusGrid_->detachModel();
    statusModel_ = nullptr;
    comms_->setSession(nullptr);
    session_ = session;
    EcuMediator* mediator = session ? session->mediator() : nullptr;
    if (!mediator)
        return;
    statusModel_ = &mediator->statusMessages();
    statusGrid_->setModel(&statusModel_->model());
    showedLastRow_ = true;
    statusChanged_ = statusModel_->changed.connect(this, [this] { followStatusGrid(); });
    comms_->setSession(session);
}

void DiagnosticsFrame::followStatusGrid()
{
    if (showedLastRow_)
        statusGrid_->scrollToBottom();
}

void DiagnosticsFrame::report(const String& text)
{
    Session* session = session_.get();
    EcuMediator* mediator = session ? session->mediator() : nullptr;
    if (mediator)
        mediator->statusMessages().add(text, vellora::CommsMsgError);
    else
        korr::logging::logError(text.toUtf8());
}

String DiagnosticsFrame::saveReport()
{
    wxBusyCursor busy;
    const String folder = korr::programDataPath(String("Diagnostics"));
    const String stamp = korr::formatDateTime(korr::localNow(), String("yyyyMMddThhmmss"));
    const String path = korr::combinePath(folder, diagnosticsReportName(stamp));
    const korr::ZipFileTime started = [] {
        const wxDateTime now = wxDateTime::Now();
        korr::ZipFileTime time;
        time.seconds = now.GetSecond();
        time.minutes = now.GetMinute();
        time.hours = now.GetHour();
        time.day = now.GetDay();
        time.month = int(now.GetMonth()) + 1;
        time.year = now.GetYear();
        return time;
    }();

    korr::ZipWriter zip;
    if (!zip.open(path)) {
        report(String(korr::translate(String("Failed to create diagnostics report: "))) + path);
        return String();
    }
    bool complete = true;
    const auto addText = [&](const std::string& text, const char* name) {
        complete = zip.addBuffer(text.data(), text.size(), String(name), started) && complete;
    };
    // A file of the temporary folder: added, then deleted.
    const auto addTemporary = [&](const String& file) {
        complete = zip.addFile(file) && complete;
        korr::deleteFile(file);
    };

    addText(String(korr::appName).toUtf8() + "\n" + String(korr::appVersion).toUtf8() + "\n",
            "version.txt");

    Session* session = session_.get();
    EcuMediator* mediator = session ? session->mediator() : nullptr;
    if (session && mediator) {
        const String temp = mainFrame_->reportScratchFolder();
        if (!mediator->serialNumber().empty())
            addText(mediator->serialNumber().toUtf8(), "serial.txt");
        if (const std::shared_ptr<vellora::Vdf>& vdf = mediator->definition())
            addText(vdf->identity().toJson(), "ecu_identity.json");

        if (checkCommsLog_->GetValue()) {
            const String file = tempPath(temp, "comms_log.qcap.xz");
            try {
                const std::shared_ptr<korr::qcap::File>& capture = CommsCapture::instance().file();
                if (!capture || file.empty())
                    throw korr::Exception(String("No comms capture"));
                capture->saveCopyCompressed(file);
                addTemporary(file);
            } catch (const korr::Exception& e) {
                korr::deleteFile(file);
                report(String(korr::translate(String("Failed to save comms log: "))) + e.message());
            }
        }

        vellora::Ecu* ecu = session->ecu();
        vellora::Calibration* calibration =
            ecu && ecu->calibration() ? vellora::asCalibration(*ecu->calibration()) : nullptr;
        if (checkCalibration_->GetValue() && calibration) {
            const vellora::Vdf* vdf =
                mediator->definition() ? mediator->definition().get() : ecu->vdf();
            const String name =
                vdf ? vellora::fileNameFor(*vdf, String(".cal")) : String("calibration.cal");
            const String file = temp.empty() ? String() : korr::combinePath(temp, name);
            std::vector<String> warnings;
            const int code = file.empty() ? 5 : calibration->saveToPath(file, warnings);
            if (code != 0)
                report(String(korr::translate(String("Failed to save calibration, code %0")))
                           .arg(String::Format(wxT("%d"), code)));
            else
                addTemporary(file);
        }

        if (checkScreenshot_->GetValue() && mainFrame_) {
            // A picture that cannot be written is reported below, not by
            // the library's own message box.
            const wxLogNull quiet;
            const wxRect screen = mainFrame_->GetScreenRect();
            const String shot = tempPath(temp, "screenshot.png");
            {
                wxBitmap bitmap(screen.GetSize(), 24);
                {
                    wxMemoryDC dc(bitmap);
                    gw::copyFromScreen(dc, wxPoint(0, 0), screen);
                }
                if (!shot.empty() && bitmap.IsOk() && bitmap.SaveFile(shot, wxBITMAP_TYPE_PNG))
                    addTemporary(shot);
                else
                    report(String(korr::translate(String("Failed to save screenshot to: "))) +
                           shot);
            }
            const String print = tempPath(temp, "screenshot.print.png");
            wxBitmap painted;
            gw::renderWindowToBitmap(mainFrame_, painted, 24);
            if (!print.empty() && painted.IsOk() && painted.SaveFile(print, wxBITMAP_TYPE_PNG))
                addTemporary(print);
            else
                report(String(korr::translate(String("Failed to save screenshot to: "))) + print);
        }

        if (checkStatusLog_->GetValue()) {
            const String file = tempPath(temp, "status_log.txt");
            try {
                if (file.empty())
                    throw korr::Exception(String("No temporary folder"));
                korr::ReplacingFileStream out;
                out.openFor(file, korr::TFileStream::ModeCreate);
                const std::string text =
                    statusMessagesText(mediator->statusMessages().messages()).toUtf8();
                out.write(text.data(), static_cast<std::uint32_t>(text.size()));
                out.commit();
                addTemporary(file);
            } catch (const korr::Exception& e) {
                korr::deleteFile(file);
                report(String(korr::translate(String("Failed to save status log: "))) +
                       e.message());
            }
        }
    }

    if (checkApplicationLog_->GetValue() && mainFrame_) {
        mainFrame_->flushTraceLog();
        const String log = mainFrame_->traceLogPath();
        if (!log.empty())
            complete = zip.addFile(log) && complete;
    }

    if (!zip.close()) {
        report(String(korr::translate(String("Failed to create diagnostics report: "))) + path);
        return String();
    }
    if (!complete)
        report(String(korr::translate(String("Some items could not be added to the diagnostics "
                                             "report: "))) +
               path);
    showInFileManager(path);
    return path;
}

} // namespace txcore
