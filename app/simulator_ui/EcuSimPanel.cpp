#include "app/simulator_ui/EcuSimPanel.h"
#include "app/simulator_ui/EcuSimStringsDialog.h"

#include "app/frame/SimulatedChannelTarget.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/ports/CommsFactories.h"
#include "app/ports/EcuSimPortSettings.h"
#include "app/ports/PortSettings.h"
#include "app/ports/windows/PortSelector.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimCal.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/Port.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <cstdio>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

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

// The serial window's port settings: a store of its own file, with the
// remembered folders the port dialogs ask for.
class SimPortStore : public korr::Settings
{
public:
    SimPortStore() = default;
    String getLastFolder(const String& key) override
    {
        return value(L"folders/" + key, String()).toString();
    }
    void setLastFolder(const String& key, const String& folder) override
    {
        setValue(L"folders/" + key, folder);
    }
};

// The choice text of a block-size code (the byte of the header block).
String blockSizeText(int code)
{
    for (const char* choice : {"64", "128", "256", "512"})
        if ((blockSizeCodeFor(String(choice)) & 0xFF) == code)
            return String(choice);
    return String(std::to_string(code));
}

// The text of a zero-filled field of the header block.
String headerText(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return String::fromUtf8(std::string(reinterpret_cast<const char*>(bytes), length));
}

std::unique_ptr<korr::Settings> openPortStore(const String& path)
{
    auto store = std::make_unique<SimPortStore>();
    store->setFilePath(path);
    try {
        store->load();
    } catch (const korr::Exception& e) {
        // An unreadable file is kept aside by the store; the window starts
        // with no port chosen.
        korr::logging::logWarning("EcuSimPanel: ", e.what());
    }
    return store;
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
    picker_ = new InstalledEcuPicker(this, services_.store);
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
        portStore_ = openPortStore(korr::combinePath(services_.folder, String("sim.settings")));
        portSelector_ = new PortSelector(this, portStore_.get());
        externalPort_ = new wxk::Button(this, translate("Set External Port"));
        externalPort_->clicked.connect(this, [this] { setExternalPort(); });
        // The port an outside program reaches the simulated unit through:
        // the program's own "Simulator" port needs none.
        row->Add(new wxk::Label(this, translate("External Port")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(portSelector_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(externalPort_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(new wxk::Label(this, translate("ECU")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(picker_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        helpId("EcuSimPanel/externalPort", portSelector_);
        helpId("EcuSimPanel/setExternalPort", externalPort_);
    }
    helpId("EcuSimPanel/ecuPicker", picker_);
    top->Add(row, 0, wxEXPAND);

    auto makeGridPanel = [](wxWindow* panel, const char* id, int pairs) {
        auto* grid = new wxFlexGridSizer(2 * pairs);
        for (int pair = 0; pair < pairs; ++pair)
            grid->AddGrowableCol(2 * pair + 1, 1);
        panel->SetSizer(grid);
        helpId(id, panel);
        return panel;
    };
    options_ = makeGridPanel(new wxk::Panel(this, "panel", wxTAB_TRAVERSAL),
                             "EcuSimPanel/optionsPanel", 1);
    // The header's fields, four to a row.
    wxWindow* header =
        makeGridPanel(new wxk::Panel(this, "panel", wxTAB_TRAVERSAL), "EcuSimPanel/headerPanel", 4);
    // The file rows scroll where the display is too low for all of them
    // (fitToDisplay); otherwise they all show.
    runtime_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxVSCROLL | wxTAB_TRAVERSAL, "panel");
    runtime_->SetScrollRate(0, FromDIP(10));
    wxWindow* runtime = makeGridPanel(runtime_, "EcuSimPanel/runtimePanel", 1);
    top->Add(options_, 0, wxEXPAND);
    top->Add(header, 0, wxEXPAND);
    for (const char* name : {"Name", "Version", "EEPROM Size", "ROM Checksum", "Block Size",
                             "ROM Security", "Flags"}) {
        header->GetSizer()->Add(new wxk::Label(header, translate(name)), 0,
                                wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
        auto* value = new wxk::Label(header, String("-"));
        header->GetSizer()->Add(value, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
        headerValues_.push_back(value);
    }
    if (ethernet) {
        options_->GetSizer()->Add(new wxk::Label(options_, translate("ISP Block Size")), 0,
                                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
        ethernetBlockSize_ = new wxk::Label(options_, String());
        options_->GetSizer()->Add(ethernetBlockSize_, 1, wxEXPAND | wxALL, 5);
    }
    top->Add(runtime, 0, wxEXPAND);
    state_ = std::make_unique<EcuSimPanelState>(kind_, services_.folder, *this);

    wxSizer* fields = runtime->GetSizer();
    {
        fields->Add(new wxk::Label(runtime, translate("Log File")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);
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
    // The grid's values come from the running engine, not from its ECU
    // object (which is never on line): they are live while the engine runs.
    grid_->parameterModel()->setLiveValues([this] { return isEngineRunning(); });
    helpId("EcuSimPanel/channelsList", grid_);
    top->Add(grid_, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    playLog_ = new wxk::Button(this, translate("&Play Log"));
    playLog_->clicked.connect(this, [this] { playLog(); });
    playLog_->Enable(false);
    auto* resetHeader = new wxk::Button(this, translate("Reset Header"));
    resetHeader_ = resetHeader;
    resetHeader->clicked.connect(this, [this] {
        state_->sendHeader();
        updateHeaderView();
    });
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
    runtime_->SetMinSize(runtime_->GetSizer()->CalcMin());
    Layout();
}

void EcuSimPanel::fitToDisplay(wxTopLevelWindow& frame)
{
    const int index = wxDisplay::GetFromWindow(&frame);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    const int excess = frame.GetSize().GetHeight() - area.GetHeight();
    if (excess <= 0)
        return;
    // Only the file rows give up height, down to a few rows; they gain a
    // scroll bar beside them.
    const wxSize full = runtime_->GetSizer()->CalcMin();
    const int lowest = std::min(full.GetHeight(), FromDIP(160));
    runtime_->SetMinSize(
        wxSize(full.GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
               std::max(lowest, full.GetHeight() - excess)));
    runtime_->SetVirtualSize(full);
    frame.Fit();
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
    // The label stands centred beside its field (stretched to the row's
    // height its text would sit on the field's top edge).
    sizer->Add(new wxk::Label(parent, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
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

void EcuSimPanel::selectEcu(const vellora::EcuIdentityList& identities)
{
    picker_->setIdentities(identities);
    const EcuNameVersionPair& value = picker_->value();
    chooseEcu(String::fromUtf8(value.first), String::fromUtf8(value.second));
}

void EcuSimPanel::setChannelValue(const String& name, const korr::Variant& value)
{
    EcuSimulation* sim = simulation();
    vellora::Vdf* unit = sim ? sim->definition() : nullptr;
    EcuSimCal* memory = sim ? sim->memory() : nullptr;
    vellora::VdfItem* item = unit && memory ? unit->findItem(name) : nullptr;
    vellora::EcuObject* object = item ? item->asEcuObject() : nullptr;
    if (!object)
        return;
    if (value.isString() || value.isUtf8String()) {
        const String text = value.toString();
        if (vellora::EcuString* string = object->asEcuString())
            string->setValue(text, memory);
        else
            object->setText(text, 0, memory);
        return;
    }
    vellora::Var number;
    if (value.isBool())
        number = vellora::Var::ofBool(value.toBool());
    else if (value.isInt32() || value.isInt64())
        number = vellora::Var::ofInt64(value.toInt64());
    else if (value.isUInt32() || value.isUInt64())
        number = vellora::Var::ofUInt64(value.toUInt64());
    else {
        bool ok = false;
        const double real = value.toDouble(&ok);
        if (!ok)
            return;
        number = vellora::Var::ofDouble(real);
    }
    object->setReal(number, 0, memory);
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
            // A definition installed as an archive is loaded afresh from
            // the store, which reads it out of the archive.
            if (vellora::isVdfFile(foundPath))
                found = vellora::loadVdfFile(foundPath);
            else
                found = services_.lookup(
                    {vellora::EcuIdentity::legacy(name, state_->definitionVersion())});
            if (found == installed)
                found.reset();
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

void EcuSimPanel::setExternalPort()
{
    if (kind_ != EcuSimKind::Serial || !portStore_)
        return;
    EcuSimulation* sim = simulation();
    if (!sim) {
        wxk::showError(translate("Simulator instance not available"), wxOK);
        return;
    }
    sim->setExternalPort(nullptr);
    PortSettings ports(*portStore_);
    const std::shared_ptr<vellora::CommsFactory> factory = korrCommsFactory(ports);
    auto* native = dynamic_cast<vellora::KorrCommsFactory*>(factory.get());
    if (!native) {
        wxk::showError(translate("Cannot use the selected port type"), wxOK);
        return;
    }
    std::unique_ptr<vellora::comms::Port> port = native->createPort();
    if (!port) {
        wxk::showError(translate("Could not create port"), wxOK);
        return;
    }
    if (port->open() != 0) {
        wxk::showError(translate("Failed to open port"), wxOK);
        return;
    }
    sim->setBaudRate(port->baudRate());
    sim->setExternalPort(std::move(port));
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

std::vector<String> EcuSimPanel::headerTexts() const
{
    EcuSimulation* sim = EcuSimulation::existingInstance(kind_);
    if (!sim || !definition_)
        return std::vector<String>(7, String("-"));
    const auto& h = sim->header();
    const auto word = [&h](std::size_t at) { return unsigned(h[at]) | unsigned(h[at + 1]) << 8; };
    char flags[8];
    std::snprintf(flags, sizeof flags, "0x%02X", unsigned(h[20]));
    return {headerText(h.data(), 8),
            headerText(h.data() + 8, 5),
            String(std::to_string(word(13))),
            String(std::to_string(word(16))),
            blockSizeText(h[18]),
            String(std::to_string(h[19])),
            String(flags)};
}

String EcuSimPanel::ethernetBlockSizeText()
{
    const std::optional<String> chosen = ethernetBlockSize();
    const String text = chosen ? *chosen : String("256");
    return blockSizeText(blockSizeCodeFor(text) & 0xFF);
}

void EcuSimPanel::updateHeaderView()
{
    if (ethernetBlockSize_) {
        const String text = ethernetBlockSizeText();
        if (String(ethernetBlockSize_->GetLabel()) != text)
            ethernetBlockSize_->SetLabel(text);
    }
    EcuSimulation* sim = EcuSimulation::existingInstance(kind_);
    const bool known = sim && definition_;
    if (known && headerShown_ && sim->header() == shownHeader_)
        return;
    headerShown_ = known;
    if (known)
        shownHeader_ = sim->header();
    const std::vector<String> texts = headerTexts();
    for (std::size_t i = 0; i < headerValues_.size() && i < texts.size(); ++i)
        if (String(headerValues_[i]->GetLabel()) != texts[i])
            headerValues_[i]->SetLabel(texts[i]);
    Layout();
}

void EcuSimPanel::updateRunState()
{
    updateHeaderView();
    const bool running = isEngineRunning();
    options_->Enable(!running);
    // The toolkit's own disabled text is faint on a dark theme: the labels
    // of the disabled options take the theme's disabled text colour.
    for (wxWindow* child : options_->GetChildren())
        if (auto* label = dynamic_cast<wxk::Label*>(child))
            label->SetForegroundColour(running ? wxk::systemColour(wxSYS_COLOUR_GRAYTEXT)
                                               : wxColour());
    runButton_->SetLabel(running ? translate("Stop &Simulation") : translate("Run &Simulation"));
}

void EcuSimPanel::onTick()
{
    EcuSimulation* sim = simulation();
    if (!sim || !sim->isRunning())
        return;
    // The grid's rows step themselves on the same tick (into this panel's
    // target); the grid takes the unit's values again only when the engine
    // wrote memory, or when its rows changed what they watch.
    updateHeaderView();
    const bool changed = sim->takeMemoryChanged();
    const std::uint32_t watched = ecu_->commsApi().dataListeners().changeCount();
    if ((changed || watched != fedListeners_) && grid_->entryCount() > 0) {
        fedListeners_ = watched;
        feedValues(*sim);
        grid_->refresh();
    }
}

void EcuSimPanel::feedValues(EcuSimulation& sim)
{
    // The window's ECU object has no connection: the values its rows watch
    // are read from the running unit's memory and handed to them as a
    // connection's live data would be.
    vellora::DataListenerRegistry& listeners = ecu_->commsApi().dataListeners();
    if (listeners.entryCount() == 0)
        return;
    vellora::DataRequestListBuilder blocks;
    blocks.sizeLimit = kFeedBlockLimit;
    std::vector<vellora::DataReadRequest> requests;
    listeners.buildRequests(requests, blocks);
    std::vector<std::uint8_t> bytes;
    const std::uint32_t now = korr::platform::timeGetTime();
    for (const vellora::DataReadRequest& request : requests) {
        bytes.assign(request.size, 0);
        sim.readMemory(request.address, request.page, bytes.data(), bytes.size());
        listeners.dispatch({request.address, request.size, request.page}, bytes.data(), now, 0);
    }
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
