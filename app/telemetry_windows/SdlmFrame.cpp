/*
 * Runs the serial telemetry logger's window, tying a sdlm::Logger to a parameter grid, the stream
 * buttons and the PC logging controls. Loading a setup hands it to the logger and refills the grid
 * from the logger's parameters; choosing a port replaces the factory the logger opens it with. A
 * timer tick then pulls state out of the logger, while the logging handler calls back through
 * onStarting, onStarted and onStopped. Stored settings are loaded late in the constructor because
 * their setters act on finished controls, and a window closed during a log is destroyed only in
 * onStopped.
 */
#include "app/telemetry_windows/SdlmFrame.h"

#include "app/frame/AppMainFrame.h"
#include "app/help/HelpIdRegistry.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/mediator/EcuMediator.h"
#include "app/telemetry/SerialPortSelectDialog.h"
#include "app/telemetry_windows/SerialTelemetrySetupDialog.h"
#include "app/telemetry_windows/ValueBarCell.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "core/ports/CommsError.h"
#include "core/ports/SerialPort.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/commsapi/EcuError.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <limits>

namespace korr {

namespace gw = gui::wx;

namespace {

// The default frame style, floating on its parent, a tool window.
constexpr long kLoggerFrameStyle = 0x20401E4C;
const char* const kSetupFilter = "Serial Telemetry Setup Files (*.sts)|*.sts";
const char* const kLoggingTitle = "Serial Telemetry";

// An undefined Var counts as 0 and is not asked for a double, so a setup that leaves a limit
// undefined gives 0 for that end of the bar.
double numberOf(const vellora::Var& v)
{
    return v.type() == vellora::VarType::Undefined ? 0.0 : v.toDouble();
}

} // namespace

SdlmParameterTraits::SdlmParameterTraits()
{
    addField(translate("Name")).displayTextFunction = [](const SdlmParameter& p) {
        return p ? p->setup().name : String();
    };
    Field& value = addField(translate("Value"));
    value.displayTextFunction = [](const SdlmParameter& p) { return p ? p->text() : String(); };
    // Paints the whole cell itself and returns true; with no parameter, cell info or renderer it
    // paints nothing and returns false.
    value.drawFunction = [](const SdlmParameter& p, FieldTraitsDrawParams& params) {
        if (!p || !params.info || !params.renderer)
            return false;
        gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(*params.info);
        params.renderer->prepare(info);
        info.ensureColours();
        const sdlm::ParamSetup& s = p->setup();
        // Before the first frame there is no value: an empty bar.
        const bool has = p->raw().type() != vellora::VarType::Undefined;
        // The bar takes the converted value, not the raw reading. Minus infinity stands for a
        // missing one because it lies below any finite minimum; 0 would not do, as with limits of
        // -40 to 120 it falls inside the range.
        const double v = has ? numberOf(p->value(p->raw())) : numberOf(s.minimum);
        drawValueBarCell(*info.dc, info.cellRect, info.textColour, info.background,
                         info.textColour, true, numberOf(s.minimum), numberOf(s.maximum),
                         has ? v : -std::numeric_limits<double>::infinity(), p->text());
        return true;
    };
    addField(translate("Units")).displayTextFunction = [](const SdlmParameter& p) {
        return p ? p->setup().units : String();
    };
}

// The parity flags count only in 9-bit mode: mode9Bit off with parity on still gives ParityNone,
// and oddParity without parity gives ParitySpaceIgnoreErrors. It uses no window state, which
// matters because the port factory calls it on the reader's thread.
SerialLineSettings SdlmFrame::lineSettings(const sdlm::PortSetup& setup)
{
    SerialLineSettings line;
    line.baudRate = setup.baud;
    line.dataBits = SerialPortBase::DataBits8;
    if (!setup.mode9Bit)
        line.parity = SerialPortBase::ParityNone;
    else if (setup.parity)
        line.parity = setup.oddParity ? SerialPortBase::ParityOdd : SerialPortBase::ParityEven;
    else
        line.parity = SerialPortBase::ParitySpaceIgnoreErrors;
    line.stopBits = SerialPortBase::StopBitsOne;
    line.flowControl = SerialPortBase::FlowNone;
    return line;
}

// Builds the controls, then the layout, then the connections, and only then loads the settings.
// Whatever a setting's setter touches has to exist before that load. message_ is already set by
// then, so a stored setup that fails to load can be reported from inside the constructor.
SdlmFrame::SdlmFrame(wxWindow* parent, MessageFunction message)
    : Frame(parent, translate("Serial Telemetry Logging / Monitoring"), kLoggerFrameStyle,
            wxString("frame"), wxSize(500, 600)),
      logger_(std::make_shared<sdlm::Logger>()), model_(std::make_unique<SdlmParameterModel>()),
      message_(std::move(message))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    logger_->handler().setDelegate(this);

    panel_ = new gw::Panel(this);
    openSetup_ = new gw::Button(panel_, translate("Open Setup..."));
    selectPort_ = new gw::Button(panel_, translate("Select Port..."));
    start_ = new gw::Button(panel_, translate("Start Stream"));
    stop_ = new gw::Button(panel_, translate("Stop Stream"));
    setupLabel_ = new gw::Label(panel_, String("-"), wxST_ELLIPSIZE_START);
    portLabel_ = new gw::Label(panel_, String("-"));
    controls_ = new txcore::PCLoggingControls(panel_);
    controls_->setHandler(&logger_->handler());
    controls_->setTitle(translate(kLoggingTitle));
    // A PC log records the running stream, so logging may start only while the logger runs;
    // updateButtons has the controls check this again.
    controls_->setCanStart([this] { return logger_->isRunning(); });

    grid_ = new gw::ModelGridAuto(panel_, wxBORDER_THEME);
    grid_->setModel(model_.get());
    grid_->setCellRenderer(model_->createRenderer());
    gw::attachHeaderView(grid_);
    wxFont font = grid_->GetFont();
    // Half as large again: 9 points become 13.5, which needs the fractional size.
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 3 / 2);
    grid_->SetFont(font);
    grid_->relayout();
    grid_->setCellSpacing(1);

    AssignHelpId(*helpIdRegistry.SdlmFrame.panel, panel_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.openSetupButton, openSetup_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.selectPortButton, selectPort_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.setupLabel, setupLabel_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.portLabel, portLabel_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.startStreamButton, start_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.loggingControls, controls_);
    AssignHelpId(*helpIdRegistry.SdlmFrame.grid, grid_);
    // Two text lines plus 16 pixels, so a line height of 15 gives 46. The width stays each
    // button's best size and follows the translated text.
    const int height = 2 * gw::guiFontLineHeight() + 16;
    for (gw::Button* b : {openSetup_, selectPort_, start_, stop_})
        b->SetMinSize(wxSize(b->GetBestSize().x, height));

    const int border = gw::defaultBorder();
    auto* setupRow = new wxBoxSizer(wxHORIZONTAL);
    setupRow->Add(openSetup_, 0, wxRIGHT, border);
    setupRow->Add(setupLabel_, 1, wxALIGN_CENTER_VERTICAL);
    auto* portRow = new wxBoxSizer(wxHORIZONTAL);
    portRow->Add(selectPort_, 0, wxRIGHT, border);
    portRow->Add(portLabel_, 1, wxALIGN_CENTER_VERTICAL);
    auto* streamRow = new wxBoxSizer(wxHORIZONTAL);
    streamRow->Add(start_, 0, wxRIGHT, border);
    streamRow->Add(stop_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(setupRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(portRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(streamRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(controls_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(grid_, 1, wxEXPAND | wxALL, border);
    panel_->SetSizer(column);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel_, 1, wxEXPAND);
    SetSizer(top);

    tick_ = gw::AnimTimer::shared()->connect([this] { refresh(); });
    controls_->startButton()->clicked.connect(this, [this] { startLogging(); });
    controls_->stopButton()->clicked.connect(this, [this] { stopLogging(); });
    openSetup_->clicked.connect(this, [this] { openSetup(); });
    selectPort_->clicked.connect(this, [this] { selectPort(); });
    start_->clicked.connect(this, [this] { startStream(); });
    stop_->clicked.connect(this, [this] { stopStream(); });

    showPortLabel();
    Bind(wxEVT_CLOSE_WINDOW, &SdlmFrame::onClose, this);
    SetSize(gw::scaleByDpi(this, 500, 600));
    updateButtons();
    // The port setters only store the name and the device, so the label and the port factory are
    // brought up to date after the load. A stored setup path goes through loadSetup, which updates
    // its own label and the grid.
    if (ISettings* user = installedUserSettings())
        getSettingsProperites()->load(*user);
    showPortLabel();
    updatePortFactory();
    updateButtons();
}

// The order keeps callbacks away from a window that is going. The tick ends first, then the
// delegate is cleared, so a log ended by stop no longer reaches onStopped here. The grid must drop
// the model because model_, a member, dies before the base class deletes the child windows.
SdlmFrame::~SdlmFrame()
{
    tick_.disconnect();
    logger_->handler().setDelegate(nullptr);
    logger_->stop();
    grid_->setModel(nullptr);
}

// One list serves both loading and saving: the getters read the live window and the setters write
// to it. The entries refer to this window and its grid, so a list must not outlive them.
std::unique_ptr<SettingsPropertyList> SdlmFrame::getSettingsProperites()
{
    auto list = std::make_unique<SettingsPropertyList>();
    // A stored empty value leaves what the window has.
    const auto text = [](const std::function<void(const String&)>& apply) {
        // apply is captured by copy, since the reference names a temporary that ends with the
        // list->add call, while the setter runs later.
        return [apply](const Variant& value) {
            const String s = value.toString();
            if (!s.empty())
                apply(s);
        };
    };
    list->add(
        String("sdlm/geometry"), [this] { return Variant(gw::geometryText(this)); },
        text([this](const String& s) { gw::applyGeometry(this, s); }));
    list->push_back(gridLayoutSetting(*grid_, String("sdlm/gridcols")));
    list->add(
        String("sdlm/folder"), [this] { return Variant(controls_->folder()); },
        text([this](const String& s) { controls_->setFolder(s); }));
    list->add(
        String("sdlm/file_format"), [this] { return Variant(controls_->fileNameFormat()); },
        text([this](const String& s) { controls_->setFileNameFormat(s); }));
    list->add(
        String("sdlm/port_name"), [this] { return Variant(portName_); },
        text([this](const String& s) { portName_ = s; }));
    list->add(
        String("sdlm/port_dev"), [this] { return Variant(portDevice_); },
        text([this](const String& s) { portDevice_ = s; }));
    list->add(
        String("sdlm/sts_path"), [this] { return Variant(setupPath_); },
        text([this](const String& s) { loadSetup(s, true); }));
    return list;
}

void SdlmFrame::setStatusMessages(StatusMessageModel* messages)
{
    controls_->setStatusMessages(messages);
}

void SdlmFrame::message(const String& text, int kind)
{
    if (message_)
        message_(text, kind);
}

void SdlmFrame::updatePortFactory()
{
    // The name, not the device, tells whether a port is chosen, as in showPortLabel. Without one
    // the factory is replaced by an empty one, so a device chosen earlier is not kept.
    if (portName_.empty()) {
        logger_->setPortFactory({});
        return;
    }
    // The texts are made here: the factory runs on the reader's thread.
    const std::string device = portDevice_.toUtf8();
    const String inUse = translate("Failed to open port because it is in use.");
    const String failed = translate("Failed to open port.");
    // The lambda owns copies of the device and both texts and does not touch the window. A later
    // port choice therefore takes effect only through another updatePortFactory.
    logger_->setPortFactory([device, inUse, failed](const sdlm::PortSetup& setup)
                                -> std::shared_ptr<PortBase> {
        auto port = std::make_shared<SerialPort>(lineSettings(setup));
        // open returns error bits, 0 for success. The in-use bit picks its own text even when
        // other bits are set as well.
        const unsigned status = port->open(String::fromUtf8(device));
        if (status != 0)
            throw Exception((status & ErrorPortInUse) ? inUse : failed);
        return port;
    });
}

void SdlmFrame::showPortLabel()
{
    portLabel_->SetLabel(portName_.empty() ? String(translate("No port selected")) : portName_);
}

// The rows share the logger's own parameter objects, so redrawing the grid is enough to show new
// values. After a new setup this has to run again, or the rows stay those of the old one.
void SdlmFrame::fillGrid()
{
    model_->clear();
    for (const std::shared_ptr<sdlm::Param>& p : logger_->params())
        model_->append(p);
}

void SdlmFrame::openSetup()
{
    // An empty path, as after a cancelled dialog, leaves the present setup alone. The folder is
    // remembered before the load, so it moves even when the file then fails to load.
    String path;
    if (chooseFile) {
        path = chooseFile();
    } else {
        wxFileDialog dialog(this, translate("Open Serial Telemetry Setup"),
                            wxString(telemetrySetupFolder()), wxString(), translate(kSetupFilter),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) == wxID_OK) {
            path = String(dialog.GetPath());
            rememberSerialSetupFolder(path);
        }
    }
    if (!path.empty())
        loadSetup(path);
}

bool SdlmFrame::loadSetup(const String& path, bool fromSettings)
{
    // The file is read into a local first, so a bad file picked by the user leaves the logger, the
    // label and the grid as they were. For a path from the settings setupPath_ is cleared too,
    // which keeps closing from storing the bad path again.
    std::shared_ptr<const sdlm::Setup> setup;
    try {
        setup = sdlm::loadSetup(path);
    } catch (const Exception& e) {
        if (fromSettings) {
            setupPath_.clear();
            message(translate("Failed to load STS file"), vellora::CommsMsgWarning);
            message(path, vellora::CommsMsgWarning);
            message(e.message(), vellora::CommsMsgWarning);
        } else {
            gw::showError(e.message(), wxOK | wxICON_ERROR, this);
        }
        return false;
    }
    setupPath_ = path;
    setupLabel_->SetLabel(path);
    // This comes before fillGrid, which reads the logger's parameters, and before updateButtons,
    // which asks canStart.
    logger_->setSetup(std::move(setup));
    fillGrid();
    updateButtons();
    return true;
}

void SdlmFrame::selectPort()
{
    SerialPortSelectDialog dialog(this);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    portName_ = dialog.selectedName();
    portDevice_ = dialog.selectedDevice();
    showPortLabel();
    updatePortFactory();
    updateButtons();
}

void SdlmFrame::startStream()
{
    try {
        logger_->start();
    } catch (const Exception& e) {
        gw::showError(e.message(), wxOK | wxICON_ERROR, this);
    }
    // Also reached after a failed start, so the buttons follow the logger's real state.
    updateButtons();
}

void SdlmFrame::stopStream()
{
    logger_->stop();
    updateButtons();
}

// refresh tests these same two conditions for the stream buttons. If they change here they must
// change there, or refresh would call this on every tick.
void SdlmFrame::updateButtons()
{
    const bool running = logger_->isRunning();
    start_->Enable(logger_->canStart() && !running);
    stop_->Enable(running);
    controls_->updateStartEnabled();
}

void SdlmFrame::refresh()
{
    controls_->onTimer();
    const bool running = logger_->isRunning();
    if (running)
        model_->emitReset();
    // A capture that ended by itself: its reason once, the buttons as they
    // now are.
    const sdlm::Comms* comms = logger_->comms().get();
    // reported_ marks the capture already dealt with, and before the first capture comms is null.
    // A capture that ended without an error text is marked too but sends nothing. An error text
    // "Failed to open port." is sent as "[Serial Telemetry]: Failed to open port."
    if (!running && comms && comms != reported_) {
        reported_ = comms;
        const String error = logger_->lastError();
        if (!error.empty())
            message(String("[") + translate(kLoggingTitle) + "]: " + error,
                    vellora::CommsMsgWarning);
    }
    if (start_->IsEnabled() != (logger_->canStart() && !running) ||
        stop_->IsEnabled() != running)
        updateButtons();
}

void SdlmFrame::startLogging()
{
    const String path = controls_->prepareLogFile();
    if (path.empty())
        return;
    // There are two kinds of failure: false gets a text made here that names the path, while an
    // exception brings its own.
    try {
        if (!logger_->startLogging(path))
            gw::showError(String(translate("Failed to create \"%1\".")).arg(path),
                          wxOK | wxICON_ERROR, this);
    } catch (const Exception& e) {
        gw::showError(e.message(), wxOK | wxICON_ERROR, this);
    }
}

void SdlmFrame::stopLogging()
{
    // Set before the stop, because onStopped reads this flag to decide on the completion dialog.
    controls_->setShowCompleteDialog(true);
    logger_->stopLogging();
}

void SdlmFrame::onStarting()
{
    controls_->onStarting();
    controls_->setStatus(translate("Starting..."));
    // The state is stored before the signal, so a listener that reads it back finds the new value.
    // onStarted and onStopped keep this order.
    controls_->state = txcore::PCLoggingStarting;
    controls_->stateSignal(txcore::PCLoggingStarting);
}

void SdlmFrame::onStarted()
{
    controls_->onStarted();
    controls_->setStatus(translate("Started."));
    controls_->state = txcore::PCLoggingStarted;
    controls_->stateSignal(txcore::PCLoggingStarted);
}

void SdlmFrame::onStopped(const String& error)
{
    txcore::PCLoggingHandler& handler = logger_->handler();
    try {
        controls_->state = txcore::PCLoggingStopped;
        controls_->stateSignal(txcore::PCLoggingStopped);
        controls_->setStatus(error.empty()
                                 ? String(translate("Stopped."))
                                 : String(translate("Stopped with error: ")) + error);
        // finish hands over the ended log's writer, or null. Moving it into the dialog leaves
        // writer null, so the close further down runs only when no dialog took it. A dialog made
        // while closing needs another parent, as a child of this window would be destroyed with
        // it.
        std::unique_ptr<txcore::PCLogWriter> writer = handler.finish();
        if (writer && controls_->showCompleteDialog()) {
            // A closing window hands the dialog to its parent.
            wxWindow* parent = closing_ && GetParent() ? GetParent() : static_cast<wxWindow*>(this);
            auto* dialog = new txcore::PCLoggingCompleteDialog(parent, std::move(writer));
            dialog->Show();
        }
        controls_->onStopped();
        if (writer)
            writer->close();
    } catch (...) {
        // A closing window may already be hidden and waiting for this call, so the error path has
        // to destroy it too, or it would linger unseen.
        handler.abort();
        if (closing_)
            Destroy();
        throw;
    }
    if (closing_)
        Destroy();
}

void SdlmFrame::onClose(wxCloseEvent&)
{
    if (closing_)
        return;
    // Set before the log is stopped, since onStopped looks at it. It also turns away a second
    // close while the first still waits for the log.
    closing_ = true;
    // Read before stopLogging can change it: the answer decides whether onStopped or this function
    // destroys the window.
    const bool logging = logger_->handler().isRunning();
    if (logging)
        stopLogging();
    logger_->stop();
    if (ISettings* user = installedUserSettings())
        getSettingsProperites()->save(*user);
    // A log that is stopping ends in onStopped, which shows its completion
    // and then lets the window go.
    if (logging) {
        Hide();
        return;
    }
    Destroy();
}

void registerSerialLoggerWindow()
{
    using txcore::AppMainFrame;
    AppMainFrame::registerWindow(
        txcore::cmd::serialTelemetryLogging, AppMainFrame::SecondCall::Single,
        [](AppMainFrame& frame) -> wxTopLevelWindow* {
            // The main frame is looked up for each message instead of being held, and the text is
            // dropped when there is none.
            auto* window = new SdlmFrame(&frame, [](const String& text, int kind) {
                if (AppMainFrame* main = AppMainFrame::instance())
                    main->addStatusMessage(text, kind, true);
            });
            if (EcuMediator* mediator = frame.mediator())
                window->setStatusMessages(&mediator->statusMessages());
            window->Show();
            window->Raise();
            return window;
        });
}

} // namespace korr
