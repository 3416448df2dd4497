#pragma once
// korr::SdlmFrame: "Serial Telemetry Logging / Monitoring", the serial data
// logger's window. The user opens a serial telemetry setup file, picks the
// serial port, starts and stops the stream and watches every decoded
// parameter in a grid (name, value over a bar between its minimum and
// maximum, units); the standard PC logging controls record the stream to a
// PC log while it runs. The window owns its sdlm::Logger and is the
// delegate of the logger's PC logging handler.
//
// Refresh: the toolkit's shared animation timer (AnimTimer::shared, 24
// ticks a second, never more than one tick waiting). Each tick refreshes
// the logging controls, redraws the grid while the stream runs, and brings
// the stream buttons up to date, so that a capture that ends by itself (the
// port does not open, a fatal port error) enables "Start Stream" again; the
// reader's reason is then written to the message pane as a warning, once.
//
// The settings ("sdlm/geometry", "sdlm/gridcols", "sdlm/folder",
// "sdlm/file_format", "sdlm/port_name", "sdlm/port_dev", "sdlm/sts_path")
// are read from the user settings when the window is built and written when
// it closes; a stored empty value leaves the current state. A setup path
// from them that does not load is forgotten and reported as three warnings
// ("Failed to load STS file", the path, the reason) through the message
// function, without a dialog.
//
// The setup file prompt goes through `chooseFile` when it is set (tests),
// else the file dialog. Closing stops the PC log (the completion dialog
// follows) and the stream. Main thread only.
#include "app/logging/PCLoggingDelegate.h"
#include "core/ports/SerialLineSettings.h"
#include "app/telemetry_logger/Logger.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/windows/Frame.h"

#include <functional>
#include <memory>

class StatusMessageModel;

namespace txcore {
class PCLoggingControls;
}

namespace korr {

namespace gui::wx {
class Button;
class Label;
class ModelGridAuto;
class Panel;
} // namespace gui::wx

using SdlmParameter = std::shared_ptr<sdlm::Param>;

struct SdlmParameterTraits : FieldTraits<SdlmParameter>
{
    SdlmParameterTraits();
};

using SdlmParameterModel = DequeModel<SdlmParameter, SdlmParameterTraits>;

class SdlmFrame : public gui::wx::Frame, public txcore::PCLoggingDelegate
{
public:
    // A message for the main frame's messages: its text and kind
    // (vellora::CommsMsgWarning ...).
    using MessageFunction = std::function<void(const String& text, int kind)>;

    explicit SdlmFrame(wxWindow* parent, MessageFunction message = {});
    ~SdlmFrame() override;

    // The settings the window keeps, built anew each call.
    std::unique_ptr<SettingsPropertyList> getSettingsProperites();
    // The logger's port factory for the chosen port; none without a port.
    void updatePortFactory();
    // The status lines of the logging controls go to `messages` (may be
    // null).
    void setStatusMessages(StatusMessageModel* messages);

    // The buttons' commands.
    void openSetup();
    // Loads the setup at `path`; false when it does not load (the reason
    // shown in a box unless `fromSettings`, then as warnings).
    bool loadSetup(const String& path, bool fromSettings = false);
    void selectPort();
    void startStream();
    void stopStream();
    void startLogging();
    void stopLogging();
    // One tick of the refresh.
    void refresh();
    void updateButtons();

    // PCLoggingDelegate
    void onStarting() override;
    void onStarted() override;
    void onStopped(const String& error) override;

    sdlm::Logger& logger() const { return *logger_; }
    SdlmParameterModel& parameters() const { return *model_; }
    const String& portName() const { return portName_; }
    const String& portDevice() const { return portDevice_; }
    const String& setupPath() const { return setupPath_; }
    gui::wx::Button* openSetupButton() const { return openSetup_; }
    gui::wx::Button* selectPortButton() const { return selectPort_; }
    gui::wx::Button* startStreamButton() const { return start_; }
    gui::wx::Button* stopStreamButton() const { return stop_; }
    gui::wx::Label* setupLabel() const { return setupLabel_; }
    gui::wx::Label* portLabel() const { return portLabel_; }
    txcore::PCLoggingControls* loggingControls() const { return controls_; }
    gui::wx::ModelGridAuto* grid() const { return grid_; }

    // Tests: the setup file prompt.
    std::function<String()> chooseFile;

    // The port settings of a logger setup: eight data bits, one stop bit, no
    // flow control, the port's default time-outs; parity none without the
    // ninth bit, else odd or even when parity is on, else space parity with
    // its errors ignored, so that the ninth bit is read past.
    static SerialLineSettings lineSettings(const sdlm::PortSetup& setup);

private:
    void showPortLabel();
    void fillGrid();
    void onClose(wxCloseEvent& event);
    void message(const String& text, int kind);

    std::shared_ptr<sdlm::Logger> logger_;
    std::unique_ptr<SdlmParameterModel> model_;
    MessageFunction message_;
    gui::wx::Panel* panel_ = nullptr;
    gui::wx::Button* openSetup_ = nullptr;
    gui::wx::Button* selectPort_ = nullptr;
    gui::wx::Button* start_ = nullptr;
    gui::wx::Button* stop_ = nullptr;
    gui::wx::Label* setupLabel_ = nullptr;
    gui::wx::Label* portLabel_ = nullptr;
    txcore::PCLoggingControls* controls_ = nullptr;
    gui::wx::ModelGridAuto* grid_ = nullptr;
    SignalConnectionTemporary tick_;
    String portName_;
    String portDevice_;
    String setupPath_;
    // The capture whose end was reported already.
    const sdlm::Comms* reported_ = nullptr;
    bool closing_ = false;
};

// Enters the window into the main frame (one window; a second call shows it
// again).
void registerSerialLoggerWindow();

} // namespace korr
