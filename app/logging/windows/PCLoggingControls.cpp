#include "app/logging/windows/PCLoggingControls.h"

#include "app/calmodel/ISession.h"
#include "app/logging/LogFileNameFormatter.h"
#include "app/logging/PCLoggingHandler.h"
#include "app/logging/windows/LogFileNameFormatDialog.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <wx/dcscreen.h>
#include <wx/sizer.h>

namespace gw = korr::gui::wx;

namespace txcore {

namespace {

std::atomic<std::int32_t> gLogCounter{0};

gw::Label* heading(wxWindow* parent, const char* text)
{
    auto* label = new gw::Label(parent, korr::translate(text));
    label->setDivider(true);
    return label;
}

} // namespace

std::int32_t PCLoggingControls::logCounter()
{
    return gLogCounter.load();
}

void PCLoggingControls::setLogCounter(std::int32_t value)
{
    gLogCounter.store(value);
}

PCLoggingControls::PCLoggingControls(wxWindow* parent)
    : Panel(parent, "PCLoggingControls", wxTAB_TRAVERSAL),
      fileFormat_(new gw::ButtonEdit(this, korr::String("%datetime%"), korr::String("..."))),
      dirPicker_(new gw::DirBrowseEdit(this, korr::String("..."))),
      freeSpace_(new gw::Label(this, korr::String())),
      start_(new gw::Button(this, korr::translate("S&tart"))),
      stop_(new gw::Button(this, korr::translate("St&op"))),
      marker_(new gw::Button(this, korr::translate("Add &Marker"))),
      time_(new gw::Label(this, korr::String())), performance_(new gw::Label(this, korr::String()))
{
    auto* formatLabel = new gw::Label(this, korr::translate("File Name Format"));
    auto* dirLabel = new gw::Label(this, korr::translate("Folder"));
    dirPicker_->setMessage(
        korr::translate("Select a base folder in which PC Logging subfolders will be created."));
    try {
        dirPicker_->setValue(korr::UserSettings::instance().logsFolder());
    } catch (const std::exception&) {
        // No settings store: the folder starts empty.
    }

    const struct
    {
        const char* id;
        wxWindow* window;
    } ids[] = {{"PCLoggingControls/formatLabel", formatLabel},
               {"PCLoggingControls/fileFormat", fileFormat_},
               {"PCLoggingControls/dirLabel", dirLabel},
               {"PCLoggingControls/dirPicker", dirPicker_},
               {"PCLoggingControls/freeSpaceLabel", freeSpace_},
               {"PCLoggingControls/startButton", start_},
               {"PCLoggingControls/stopButton", stop_},
               {"PCLoggingControls/addMarkerButton", marker_},
               {"PCLoggingControls/timeLabel", time_},
               {"PCLoggingControls/performanceLabel", performance_}};
    for (const auto& i : ids)
        korr::AssignHelpId(korr::defineHelpId(i.id), i.window);

    wxScreenDC dc;
    dc.SetFont(gw::defaultGuiFont());
    const int labelWidth = dc.GetTextExtent(korr::String("Queue: 9999999999")).GetWidth();
    time_->SetMinSize(wxSize(labelWidth, -1));
    performance_->SetMinSize(wxSize(labelWidth, -1));
    const int buttonHeight = 2 * gw::guiFontLineHeight() + 16;
    for (gw::Button* b : {start_, stop_, marker_})
        b->SetMinSize(wxSize(-1, buttonHeight));

    const int border = gw::defaultBorder();
    auto* config = new wxBoxSizer(wxVERTICAL);
    config->Add(heading(this, "Logging Configuration"), 0, wxEXPAND | wxBOTTOM, border);
    config->Add(formatLabel, 0, wxEXPAND);
    config->Add(fileFormat_, 0, wxEXPAND | wxBOTTOM, border);
    config->Add(dirLabel, 0, wxEXPAND);
    config->Add(dirPicker_, 0, wxEXPAND | wxBOTTOM, border);
    // The free-space text is long: in a narrow window it wraps to the
    // column rather than running under the control column.
    freeSpace_->setWrap(true);
    config->Add(freeSpace_, 0, wxEXPAND);

    auto* control = new wxBoxSizer(wxVERTICAL);
    control->Add(heading(this, "Logging Control"), 0, wxEXPAND | wxBOTTOM, border);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(start_, 0, wxEXPAND | wxBOTTOM, border);
    left->Add(stop_, 0, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(marker_, 0, wxEXPAND | wxBOTTOM, border);
    right->Add(time_, 0, wxEXPAND);
    right->Add(performance_, 0, wxEXPAND);
    columns->Add(left, 0, wxRIGHT, border);
    columns->Add(right, 0);
    control->Add(columns, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(config, 1, wxEXPAND | wxALL, border);
    row->Add(control, 0, wxEXPAND | wxALL, border);
    SetSizer(row);

    fileFormat_->textEdit()->textChanged.connect(this, [this](const korr::String&) {
        updateExample();
        changed();
    });
    fileFormat_->button()->clicked.connect(this, [this] { editFormat(); });
    dirPicker_->textEdit()->textChanged.connect(this, [this](const korr::String&) { changed(); });
    marker_->clicked.connect(this, [this] { addMarker(); });

    updateFreeSpace();
    updateQueueStatus();
    updateExample();
    onStopped();
}

PCLoggingControls::~PCLoggingControls()
{
    for (auto& c : sessionConnections_)
        c.disconnect();
}

void PCLoggingControls::setClock(std::function<std::uint64_t()> clock)
{
    clock_ = std::move(clock);
    freeSpaceAt_ = queueAt_ = clock_ ? clock_() : 0;
}

void PCLoggingControls::setSession(const korr::ISession* session)
{
    for (auto& c : sessionConnections_)
        c.disconnect();
    sessionConnections_.clear();
    session_ = session;
    updateExample();
    if (session_)
        if (vellora::Ecu* ecu = session_->ecu())
            sessionConnections_.push_back(
                ecu->serialNumberChanged.connect(this, [this] { updateExample(); }));
}

korr::String PCLoggingControls::fileNameFormat() const
{
    return fileFormat_->text();
}

void PCLoggingControls::setFileNameFormat(const korr::String& pattern)
{
    fileFormat_->setValue(pattern);
}

korr::String PCLoggingControls::folder() const
{
    return dirPicker_->path();
}

bool PCLoggingControls::setFolder(const korr::String& folder)
{
    const korr::String before = dirPicker_->text();
    try {
        dirPicker_->setValue(folder);
        return true;
    } catch (const std::exception&) {
        dirPicker_->setValue(before);
        return false;
    }
}

void PCLoggingControls::addMarker()
{
    if (handler_)
        handler_->addMarker();
}

korr::String PCLoggingControls::formattedFileName() const
{
    return formatLogFileName(session_, logCounter(), korr::String(".qlo"), fileNameFormat());
}

korr::String PCLoggingControls::logFilePath() const
{
    const korr::String dir = folder();
    const korr::String name = formattedFileName();
    if (name.empty())
        return {};
    if (std::filesystem::path(name.ToStdWstring()).is_absolute())
        return name;
    if (!dir.empty())
        return korr::combinePath(dir, name);
    return {};
}

korr::String PCLoggingControls::prepareLogFile()
{
    const korr::String path = logFilePath();
    if (path.empty())
        return {};
    if (korr::pathExists(path)) {
        const korr::String question = korr::String(korr::translate("Overwrite \"%1\"?")).arg(path);
        const bool yes =
            ask_ ? ask_(question)
                 : gw::AppMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) ==
                       wxYES;
        if (!yes)
            return {};
    }
    korr::createDirectories(
        korr::String(std::filesystem::path(path.ToStdWstring()).parent_path().wstring()));
    setStatus(korr::String(korr::translate("Preparing to log to %1")).arg(path));
    logPath_ = path;
    gLogCounter.fetch_add(1);
    return path;
}

void PCLoggingControls::setStatus(const korr::String& message)
{
    const korr::String line = korr::String("[") + title_ + "]: " + message;
    korr::logging::log(korr::logging::Level::Info, line);
    if (messages_)
        messages_->add(line, vellora::CommsMsgInfo);
}

void PCLoggingControls::onStarting()
{
    start_->Enable(false);
    stop_->Enable(true);
    marker_->Enable(true);
}

void PCLoggingControls::onStarted()
{
    onStarting();
}

void PCLoggingControls::onStopped()
{
    stop_->Enable(false);
    marker_->Enable(false);
    updateStartEnabled();
}

void PCLoggingControls::updateStartEnabled()
{
    if (stop_->IsEnabled())
        return;
    start_->Enable(!canStart_ || canStart_());
}

void PCLoggingControls::onTimer()
{
    const std::uint64_t now =
        clock_ ? clock_()
               : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
    if (now - freeSpaceAt_ > 10000) {
        freeSpaceAt_ = now;
        updateFreeSpace();
    }
    if (now - queueAt_ > 100) {
        queueAt_ = now;
        updateQueueStatus();
    }
}

void PCLoggingControls::updateExample()
{
    fileFormat_->SetToolTip(korr::String(korr::translate("Example: %1")).arg(formattedFileName()));
}

void PCLoggingControls::editFormat()
{
    LogFileNameFormatDialog dialog(this, session_);
    dialog.setPattern(fileNameFormat());
    if (dialog.ShowModal() == wxID_OK)
        setFileNameFormat(dialog.pattern());
}

korr::String PCLoggingControls::freeSpaceText(const korr::String& folder, bool helpGeneration)
{
    if (helpGeneration)
        return korr::String("32.0 GB of 1024.0 GB");
    const unsigned kind = korr::pathDriveType(folder);
    if (kind != korr::driveFixed && kind != korr::driveRemovable)
        return korr::translate("Not a fixed or removable disk");
    return korr::diskSpaceText(folder);
}

void PCLoggingControls::updateFreeSpace()
{
    freeSpace_->SetLabel(korr::String(korr::translate("Free disk space for selected folder: %1"))
                             .arg(freeSpaceText(folder(), helpGeneration_)));
}

void PCLoggingControls::updateQueueStatus()
{
    PCLogStatus status;
    if (handler_)
        status = handler_->status();
    const korr::String queue =
        korr::String("Queue: %0").arg(static_cast<unsigned long>(status.queueLength));
    if (performance_->text() != queue) {
        performance_->SetLabel(queue);
        ++queueWrites_;
    }
    const korr::String time =
        korr::durationText(static_cast<korr::Duration>(status.lastSampleTime));
    if (time_->text() != time)
        time_->SetLabel(time);
}

} // namespace txcore
