#include "app/simulator_ui/EcuSimPanel.h"
#include "app/simulator_ui/EcuSimStringsDialog.h"

#include "app/editors/ParameterGridPanel.h"
#include "app/frame/SimulatedChannelTarget.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/ports/EcuSimPortSettings.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

using korr::String;
using korr::translate;
namespace wxk = korr::gui::wx;

void helpId(const char* id, wxWindow* window)
{
    try {
        korr::assignHelpId(id, window);
    } catch (const korr::Exception& e) {
        korr::logging::logWarning("EcuSimPanel: ", e.what());
    }
}

} // namespace

EcuSimPanel::EcuSimPanel(wxWindow* parent, EcuSimKind kind, EcuSimPanelServices services)
    : wxk::Panel(parent, "EcuSimPanel", wxTAB_TRAVERSAL), kind_(kind),
      services_(std::move(services))
{
    if (services_.folder.empty())
        services_.folder = ecuSimDataFolder();
    EcuSimulation* sim = simulation();
    ecu_ = std::make_unique<vellora::Ecu>(sim ? sim->services() : vellora::EcuServicesPtr());
    session_ = std::make_shared<Session>(ecu_.get(), nullptr, Session::kNoViewItems,
                                         SessionServices(settings()));
    if (sim) {
        paths_[EcuSimulation::kPathRawSetup] = sim->rawSetupPath();
        paths_[EcuSimulation::kPathRawLog] = sim->rawLogPath();
    }
    const bool ethernet = kind_ == EcuSimKind::Ethernet;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    picker_ = new InstalledEcuPicker(this);
    picker_->setValue(EcuNameVersionPair{});
    if (ethernet) {
        row->Add(new wxk::Label(this, translate("ECU")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(picker_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(new wxk::Label(this, translate("Serial")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        serialNumber_ = new wxk::TextEdit(this, String("123"));
        row->Add(serialNumber_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(new wxk::Label(this, translate("IP")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        ipAddress_ = new wxk::TextEdit(this, String("127.0.0.1"));
        row->Add(ipAddress_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        helpId("EcuSimPanel/serialNumber", serialNumber_);
        helpId("EcuSimPanel/ipAddress", ipAddress_);
    } else {
        row->Add(new wxk::Label(this, translate("ECU")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(picker_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    helpId("EcuSimPanel/ecuPicker", picker_);
    top->Add(row, 0, wxEXPAND);

    auto makeGridPanel = [this](const char* id) {
        auto* panel = new wxk::Panel(this, "panel", wxTAB_TRAVERSAL);
        auto* grid = new wxFlexGridSizer(2);
        grid->AddGrowableCol(1, 1);
        panel->SetSizer(grid);
        helpId(id, panel);
        return panel;
    };
    options_ = makeGridPanel("EcuSimPanel/optionsPanel");
    wxk::Panel* header = makeGridPanel("EcuSimPanel/headerPanel");
    wxk::Panel* runtime = makeGridPanel("EcuSimPanel/runtimePanel");
    top->Add(options_, 0, wxEXPAND);
    top->Add(header, 0, wxEXPAND);
    top->Add(runtime, 0, wxEXPAND);

    state_ = std::make_unique<EcuSimPanelState>(kind_, services_.folder, *this);

    wxSizer* fields = runtime->GetSizer();
    {
        fields->Add(new wxk::Label(runtime, translate("Log File")), 0, wxEXPAND | wxALL, 5);
        logFileField_ = new wxk::FileBrowseEdit(runtime, String("..."));
        logFileField_->setMessage(translate("Select File"));
        logFileField_->setWildcard(translate("Log files (*.stf)|*.stf"));
        logFileField_->changed.connect(this, [this](const String& path) { setLogFile(path); });
        fields->Add(logFileField_, 1, wxEXPAND | wxALL, 5);
    }
    addFieldBrowse(runtime, fields, translate("Raw Setup"), translate("Binary files (*.bin)|*.bin"),
                   EcuSimulation::kPathRawSetup);
    addFieldBrowse(runtime, fields, translate("Raw Log"), translate("Binary files (*.bin)|*.bin"),
                   EcuSimulation::kPathRawLog);
    fields->AddStretchSpacer();
    auto* createLog = new wxk::Button(runtime, translate("Create Log"));
    createLog->clicked.connect(this, [this] { this->createLog(); });
    fields->Add(createLog, 0, wxALL, 5);
    struct Field
    {
        const char* label;
        const char* filter;
        int index;
    };
    static const Field kFields[] = {
        {"EHL", "QEHL Files (*.qehl)|*.qehl", EcuSimulation::kPathEhl},
        {"Firmware", "FIN Files (*.fin)|*.fin", EcuSimulation::kPathFirmware},
        {"Bootloader", "FIN Files (*.fin)|*.fin", EcuSimulation::kPathBootloader},
        {"CoPro Firmware", "Binary files (*.bin)|*.bin", EcuSimulation::kPathCoProFirmware},
        {"CoPro Bootloader", "Binary files (*.bin)|*.bin", EcuSimulation::kPathCoProBootloader},
        {"QLS", "KORR Logger Setup (*.qls)|*.qls", EcuSimulation::kPathQls},
        {"QLD", "KORR Logger Raw Data (*.qld)|*.qld", EcuSimulation::kPathQld},
        {"QLI", "KORR Logger Info (*.qli)|*.qli", EcuSimulation::kPathQli},
        {"QLR", "KORR Log Runs (*.qlr)|*.qlr", EcuSimulation::kPathQlr},
        {"QLB", "KORR Base Logger Setup (*.qls;*.qlb)|*.qls;*.qlb", EcuSimulation::kPathQlb},
    };
    for (const Field& field : kFields)
        addFieldBrowse(runtime, fields, translate(field.label), translate(field.filter),
                       field.index);
    secured_ = new wxk::CheckBox(runtime, translate("Secured"));
    helpId("EcuSimPanel/securedCheck", secured_);
    fields->Add(secured_, 0, wxEXPAND | wxALL, 5);
    auto* strings = new wxk::Button(runtime, translate("ECU Strings"));
    helpId("EcuSimPanel/ecuStringsButton", strings);
    fields->Add(strings, 0, wxALL, 5);
    // The strings of the unit the engine runs, written through the engine's
    // memory as they are typed.
    strings->clicked.connect(this, [this] {
        if (EcuSimulation* engine = simulation())
            showEcuStringsDialog(this, *engine);
    });
    if (sim)
        secured_->SetValue(sim->isSecured());
    secured_->toggled.connect(this, [this](bool on) {
        if (EcuSimulation* engine = simulation())
            engine->setSecured(on);
    });

    grid_ = new ParameterGridPanel(this, false);
    grid_->grid()->setColumns({0, 1, 7, 8, 9, 10, 11, 12});
    grid_->SetMinSize(wxSize(-1, 120));
    target_ = std::make_unique<EcuSimulationChannelTarget>(
        [this]() -> EcuSimulation* { return driving_ ? simulation() : nullptr; });
    grid_->setOwnSimulatedChannelTarget(target_.get());
    helpId("EcuSimPanel/channelsList", grid_);
    top->Add(grid_, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    playLog_ = new wxk::Button(this, translate("&Play Log"));
    playLog_->clicked.connect(this, [this] { playLog(); });
    playLog_->Enable(false);
    auto* resetHeader = new wxk::Button(this, translate("Reset Header"));
    resetHeader->clicked.connect(this, [this] { state_->sendHeader(); });
    auto* slow = new wxk::CheckBox(this, translate("Slow Comms"));
    slow->toggled.connect(this, [this](bool on) {
        if (EcuSimulation* engine = simulation())
            engine->setSlowComms(on);
    });
    auto* readOnly = new wxk::CheckBox(this, translate("Readonly"));
    readOnly->toggled.connect(this, [this](bool on) {
        if (EcuSimulation* engine = simulation())
            engine->setReadOnly(on);
    });
    auto* drop = new wxk::Button(this, translate("Drop Byte"));
    drop->clicked.connect(this, [this] {
        if (EcuSimulation* engine = simulation())
            engine->dropNextByte();
    });
    auto* repeat = new wxk::Button(this, translate("Repeat Byte"));
    repeat->clicked.connect(this, [this] {
        if (EcuSimulation* engine = simulation())
            engine->repeatNextByte();
    });
    runButton_ = new wxk::Button(this, translate("Run &Simulation"));
    runButton_->clicked.connect(this, [this] { toggleRunning(); });
    helpId("EcuSimPanel/playLogButton", playLog_);
    helpId("EcuSimPanel/resetHeaderButton", resetHeader);
    helpId("EcuSimPanel/slowCommsButton", slow);
    helpId("EcuSimPanel/readonlyButton", readOnly);
    helpId("EcuSimPanel/dropByteButton", drop);
    helpId("EcuSimPanel/repeatByteButton", repeat);
    helpId("EcuSimPanel/runButton", runButton_);
    for (wxWindow* control : std::initializer_list<wxWindow*>{playLog_, resetHeader, slow, readOnly,
                                                              drop, repeat, runButton_})
        bottom->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);

    picker_->changed.connect(this, [this] {
        const EcuNameVersionPair& value = picker_->value();
        chooseEcu(String::fromUtf8(value.first), String::fromUtf8(value.second));
    });
    if (sim) {
        securedChanged_ = sim->securedChanged.connect(this, [this](bool on) {
            if (secured_)
                secured_->SetValue(on);
        });
        stopped_ = sim->stopped.connect(this, [this] { onEngineStopped(); });
    }
    state_->loadState();
    loadDefinition();
    updateRunState();
    Layout();
}

EcuSimPanel::~EcuSimPanel()
{
    // From here on no engine is made: one shut down at exit stays gone.
    closing_ = true;
    detachTick();
    securedChanged_.disconnect();
    stopped_.disconnect();
    grid_->setOwnSimulatedChannelTarget(nullptr);
    state_->saveOnDestroy();
    grid_->setSession(nullptr);
    // The engine runs on the window's copy of the definition: it must not
    // outlive it.
    if (EcuSimulation* sim = simulation();
        sim && engineDefinition_ && sim->definition() == engineDefinition_.get())
        sim->stop();
}

korr::UserSettings& EcuSimPanel::settings()
{
    return services_.settings ? *services_.settings : korr::UserSettings::instance();
}

EcuSimulation* EcuSimPanel::simulation()
{
    return closing_ ? EcuSimulation::existingInstance(kind_) : EcuSimulation::instance(kind_);
}

void EcuSimPanel::addFieldBrowse(wxWindow* parent, wxSizer* sizer, const String& label,
                                 const String& filter, int pathIndex)
{
    sizer->Add(new wxk::Label(parent, label), 0, wxEXPAND | wxALL, 5);
    auto* edit = new wxk::FileBrowseEdit(parent, String("..."));
    edit->setMessage(translate("Select File"));
    edit->setWildcard(filter);
    edit->setFileName(paths_[pathIndex]);
    edit->changed.connect(this,
                          [this, pathIndex](const String& path) { setPath(pathIndex, path); });
    fields_[pathIndex] = edit;
    sizer->Add(edit, 1, wxEXPAND | wxALL, 5);
}

void EcuSimPanel::setPath(int pathIndex, const String& path)
{
    paths_[pathIndex] = path;
    if (EcuSimulation* sim = simulation())
        sim->setPath(EcuSimulation::PathIndex(pathIndex), path);
    if (updatingField_ || !fields_[pathIndex])
        return;
    updatingField_ = true;
    fields_[pathIndex]->setFileName(path);
    updatingField_ = false;
}

void EcuSimPanel::setRawLogFile(const String& path)
{
    setPath(EcuSimulation::kPathRawLog, path);
}

void EcuSimPanel::setRawSetupFile(const String& path)
{
    setPath(EcuSimulation::kPathRawSetup, path);
}

void EcuSimPanel::setLogFile(const String& path)
{
    if (path != logFilePath_)
        logLoaded_ = false;
    logFilePath_ = path;
    if (logFileField_ && logFileField_->value() != path)
        logFileField_->setFileName(path);
    playLog_->Enable(!path.empty());
}

void EcuSimPanel::setFileField(EcuSimFileField field, const String& path)
{
    switch (field) {
    case EcuSimFileField::LogFile:
        setLogFile(path);
        return;
    case EcuSimFileField::RawSetup:
        return setPath(EcuSimulation::kPathRawSetup, path);
    case EcuSimFileField::RawLog:
        return setPath(EcuSimulation::kPathRawLog, path);
    case EcuSimFileField::EngineHistoryLog:
        return setPath(EcuSimulation::kPathEhl, path);
    case EcuSimFileField::Firmware:
        return setPath(EcuSimulation::kPathFirmware, path);
    case EcuSimFileField::Bootloader:
        return setPath(EcuSimulation::kPathBootloader, path);
    case EcuSimFileField::CoProFirmware:
        return setPath(EcuSimulation::kPathCoProFirmware, path);
    case EcuSimFileField::CoProBootloader:
        return setPath(EcuSimulation::kPathCoProBootloader, path);
    }
}

void EcuSimPanel::serializeGrid(korr::Archive& archive)
{
    grid_->grid()->serialize(archive);
}

String EcuSimPanel::serialNumberText()
{
    return serialNumber_ ? String(serialNumber_->GetValue()) : String();
}

void EcuSimPanel::setSerialNumberText(const String& text)
{
    if (serialNumber_)
        serialNumber_->SetValue(text);
}

void EcuSimPanel::showEcuChoice(const String& name, const String& version)
{
    picker_->setValue(EcuNameVersionPair{name.toUtf8(), version.toUtf8()});
}

EcuSimHeaderSettings EcuSimPanel::headerSettings()
{
    PortSettings ports(settings());
    return ecuSimHeaderSettings(ports);
}

EcuSimPortEcu EcuSimPanel::portEcu()
{
    PortSettings ports(settings());
    return ecuSimPortEcu(ports);
}

bool EcuSimPanel::isEngineRunning()
{
    EcuSimulation* sim = simulation();
    return sim && sim->isRunning();
}

void EcuSimPanel::chooseEcu(const String& name, const String& version)
{
    state_->chooseEcu(name, version);
    loadDefinition();
}

void EcuSimPanel::loadDefinition()
{
    EcuSimulation* sim = simulation();
    if (sim && sim->isRunning())
        return;
    grid_->setSession(nullptr);
    std::shared_ptr<vellora::Vdf> found;
    const String& name = state_->definitionName();
    if (!name.empty() && services_.lookup) {
        try {
            found =
                services_.lookup({vellora::EcuIdentity::legacy(name, state_->definitionVersion())});
        } catch (const korr::Exception& e) {
            korr::logging::logWarning("EcuSimPanel: ", e.what());
        }
    }
    const std::shared_ptr<vellora::Vdf> installed = found;
    const String foundPath = found ? found->filePath() : String();
    if (found && definition_ &&
        (foundPath.empty() ? found == definition_ : foundPath == state_->memory().definitionPath)) {
        grid_->setSession(session_.get());
        found = definition_;
    } else if (found && !foundPath.empty()) {
        // The window's own copy for its ECU object and grid: the objects of
        // a definition belong to one ECU object, and the program's session
        // may hold the installed one. The engine runs on the installed one.
        try {
            found = vellora::loadVdfFile(foundPath);
        } catch (const korr::Exception& e) {
            korr::logging::logWarning("EcuSimPanel: ", e.what());
            found.reset();
        }
        if (!found)
            wxk::showError(translate("Could not open the vdf file."), wxOK);
    }
    if (found && found == definition_) {
        // Kept as it was.
    } else if (found) {
        definition_ = found;
        engineDefinition_ = installed;
        state_->memory().definitionPath = foundPath;
        if (sim)
            sim->setup(String(state_->names().portName), engineDefinition_.get());
        ecu_->setDefinition(definition_.get());
        grid_->setSession(session_.get());
    } else {
        if (ecu_)
            ecu_->setDefinition(nullptr);
        definition_.reset();
        engineDefinition_.reset();
        state_->memory().definitionPath = String();
    }
    runButton_->Enable(definition_ != nullptr);
    state_->loadState();
}

void EcuSimPanel::warnOrThrow(const String& text)
{
    if (korr::silentModeDepth() > 0)
        throw korr::Exception(text);
    wxk::AppWarningMessageBox(text, wxOK | wxICON_WARNING, this);
}

void EcuSimPanel::run()
{
    EcuSimulation* sim = simulation();
    if (!sim)
        return;
    sim->endRun();
    sim->requestStop();
    state_->saveState();
    if (kind_ == EcuSimKind::Ethernet)
        sim->setListenAddress(String(ipAddress_->GetValue()));
    loadDefinition();
    if (!definition_) {
        warnOrThrow(translate("Cannot run until you have a valid vdf file selected."));
        return;
    }
    // The serial number is read before the engine is touched, so that a
    // text that is no number leaves it as it was.
    std::uint32_t serial = 1234;
    if (kind_ == EcuSimKind::Ethernet) {
        try {
            serial = ecuSimSerialNumber(serialNumberText());
        } catch (const korr::Exception& e) {
            warnOrThrow(String::fromUtf8(e.what()));
            return;
        }
    }
    state_->sendHeader();
    state_->loadState();
    sim->stop();
    if (!definition_)
        return;
    sim->setup(String(state_->names().portName), engineDefinition_.get());
    state_->sendHeader();
    sim->setSerialNumber(serial, 0);
    if (services_.prepareRun)
        services_.prepareRun(*sim, *engineDefinition_);
    sim->start();
    connectTick();
    updateRunState();
}

void EcuSimPanel::connectTick()
{
    if (!tick_.isNull())
        return;
    interval_.restart();
    driving_ = true;
    if (wxk::AnimTimer* timer = wxk::AnimTimer::shared())
        tick_ = timer->tick.connect(this, [this] { onTick(); });
}

void EcuSimPanel::detachTick()
{
    driving_ = false;
    tick_.disconnect();
    tick_ = {};
}

void EcuSimPanel::stop()
{
    state_->saveState();
    detachTick();
    if (!options_->IsEnabled())
        if (EcuSimulation* sim = simulation()) {
            sim->endRun();
            sim->requestStop();
        }
    updateRunState();
}

void EcuSimPanel::onEngineStopped()
{
    detachTick();
    updateRunState();
}

void EcuSimPanel::toggleRunning()
{
    if (isEngineRunning())
        stop();
    else
        run();
}

void EcuSimPanel::setRunning(bool running)
{
    if (running)
        run();
    else
        stop();
}

void EcuSimPanel::updateRunState()
{
    const bool running = isEngineRunning();
    options_->Enable(!running);
    runButton_->SetLabel(running ? translate("Stop &Simulation") : translate("Run &Simulation"));
}

void EcuSimPanel::onTick()
{
    EcuSimulation* sim = simulation();
    if (!sim || !sim->isRunning())
        return;
    // The grid's rows step themselves on the same tick (into this panel's
    // target); the grid is drawn again only when the engine wrote memory.
    if (sim->takeMemoryChanged() && grid_->entryCount() > 0)
        grid_->refresh();
}

void EcuSimPanel::playLog()
{
    EcuSimulation* sim = simulation();
    if (!sim)
        return;
    if (logLoaded_) {
        sim->startPlayback();
        return;
    }
    if (!logFilePath_.empty()) {
        logLoaded_ = sim->loadPlaybackLog(logFilePath_);
        if (logLoaded_) {
            sim->startPlayback();
            return;
        }
    }
    const String text = translate("Failed to load the log file.");
    if (korr::silentModeDepth() > 0) {
        // Nobody answers a box under automation: the text is recorded as
        // the other boxes' are.
        korr::logging::logWarning("EcuSimPanel: ", text);
        korr::setLastMessage(text);
        return;
    }
    wxk::AppMessageBox(text, wxOK, this);
}

void EcuSimPanel::createLog()
{
    EcuSimulation* sim = simulation();
    if (!sim)
        return;
    CreateRawLogRequest request;
    wxWeakRef<EcuSimPanel> self(this);
    request.callback = [self](const CreateRawLogResult& result) {
        if (self)
            self->onRawLogCreated(result);
    };
    request.duration = 20000;
    sim->createLog(std::move(request));
}

String EcuSimPanel::askSavePath(const String& title, const String& folder, const String& wildcard,
                                const String& name)
{
    if (services_.askSavePath)
        return services_.askSavePath(title, folder, wildcard, name);
    wxk::FileDialog dialog(this, title, folder, name, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return String(dialog.GetPath());
}

bool EcuSimPanel::movePlaced(const String& from, const String& to)
{
    // The target is replaced by the move itself: until the new file is in
    // place the old one stays.
    if (services_.moveFile)
        return services_.moveFile(from, to);
    return korr::moveFile(from, to, true);
}

void EcuSimPanel::onRawLogCreated(const CreateRawLogResult& result)
{
    if (!result.success || result.rawLogPath.empty()) {
        String text = result.error;
        if (text.empty())
            text = translate("Failed to create log file");
        wxk::showError(text, wxOK);
        return;
    }
    korr::UserSettings& user = settings();
    const String logPath =
        askSavePath(translate("Save Raw Log File"), user.getLastFolder(String("sim")),
                    translate("Raw Log Files (*.rawlog)|*.rawlog"), String("raw_log.rawlog"));
    if (logPath.empty())
        return;
    user.setLastFolder(String("sim"), korr::parentPath(logPath));
    if (!movePlaced(result.rawLogPath, logPath)) {
        wxk::showError(translate("Failed to move log file"), wxOK);
        return;
    }
    setRawLogFile(logPath);
    if (result.rawSetupPath.empty()) {
        state_->saveState();
        return;
    }
    const String setup = korr::pathWithoutExtension(logPath) + String(".rawsetup");
    const String setupPath =
        askSavePath(translate("Save Raw Setup File"), korr::parentPath(setup),
                    translate("Raw Setup Files (*.rawsetup)|*.rawsetup"), korr::fileName(setup));
    if (setupPath.empty())
        return;
    if (!movePlaced(result.rawSetupPath, setupPath)) {
        wxk::showError(translate("Failed to move setup file"), wxOK);
        return;
    }
    setRawSetupFile(setupPath);
    state_->saveState();
}

} // namespace txcore
