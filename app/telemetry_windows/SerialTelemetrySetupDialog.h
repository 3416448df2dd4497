#pragma once
// "Serial Telemetry Setup": the window over the serial telemetry channels of
// a calibration's definition. One tab per channel ("Channel 1", ...) holds
// the channel's stream grid, its settings as properties (each only when its
// option exists) and the buttons that import and export the channel as a
// setup file (".sts") and show the channel's "Telemetry Details" report.
//
// Every edit is a write of option values into the calibration (on line: the
// ECU). "Auto Byte Count", one switch for the window, starts on and keeps
// each channel's " count" option equal to its leading used slots after every
// change of the calibration; an export switches it off (a failed one puts it
// back). A change of the calibration discards an open property edit that
// does not hold the focus and shows the properties again.
//
// The window follows its calibration's end: it destroys itself. Its
// geometry is kept in the user settings under "sts/geometry". The file
// prompts go through `chooseFile` when it is set (tests), else the file
// dialog; errors and warnings through the application's message boxes.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellora {
class ICalibration;
}

namespace korr {
class PropertyModel;
class SerialTeleChannel;
class SerialTeleChannelList;
class StreamGridSerial;
class TelemetryDetails;
namespace gui::wx {
class Button;
class HtmlPrintFrame;
class PropertyGridPanel;
class TabControl;
} // namespace gui::wx

class SerialTelemetrySetupDialog;

class SerialTelemetrySetupPage : public gui::wx::Panel
{
public:
    SerialTelemetrySetupPage(wxWindow* parent, SerialTelemetrySetupDialog& dialog,
                             SerialTeleChannel* channel);
    ~SerialTelemetrySetupPage() override;

    SerialTeleChannel* channel() const { return channel_; }
    void setChannel(SerialTeleChannel* channel);
    // After a change of the setup: a property edit away from the focus is
    // dropped, the byte count follows the slots when "Auto Byte Count" is
    // on, the properties show again.
    void onSetupChanged();
    // The byte count follows the slots when "Auto Byte Count" is on; the
    // grid is drawn again.
    void refresh();

    void importChannel();
    void exportChannel();
    // Opens the report window; null without one.
    gui::wx::HtmlPrintFrame* showInfo();

    StreamGridSerial* grid() const { return grid_; }
    PropertyModel& properties() const { return *properties_; }
    gui::wx::PropertyGridPanel* propertyPanel() const { return propertyPanel_; }
    gui::wx::Button* importButton() const { return import_; }
    gui::wx::Button* exportButton() const { return export_; }
    gui::wx::Button* infoButton() const { return info_; }

private:
    void fillProperties();

    SerialTelemetrySetupDialog& dialog_;
    SerialTeleChannel* channel_ = nullptr;
    StreamGridSerial* grid_ = nullptr;
    std::unique_ptr<PropertyModel> properties_;
    gui::wx::PropertyGridPanel* propertyPanel_ = nullptr;
    gui::wx::Button* import_ = nullptr;
    gui::wx::Button* export_ = nullptr;
    gui::wx::Button* info_ = nullptr;
};

class SerialTelemetrySetupDialog : public gui::wx::Frame
{
public:
    static constexpr const char* kGeometryKey = "sts/geometry";

    explicit SerialTelemetrySetupDialog(wxWindow* parent);
    ~SerialTelemetrySetupDialog() override;

    // Rebuilds the channels and their tabs; InvalidSerialTelemetrySetup
    // passes to the caller.
    void setCalibration(vellora::ICalibration* calibration);
    vellora::ICalibration* calibration() const { return calibration_; }

    bool isAutoByteCount() const { return autoByteCount_; }
    void setAutoByteCount(bool on);
    // Every tab's refresh, first to last.
    void refreshPages();
    void onSetupChanged();

    int pageCount() const;
    SerialTelemetrySetupPage* page(int index) const;
    gui::wx::TabControl* tabs() const { return tabs_; }
    gui::wx::Button* closeButton() const { return close_; }

    // The settings the window keeps ("sts/geometry"), built anew each call.
    std::unique_ptr<SettingsPropertyList> getSettingsProperites();

    // Answers the path for an import (save false) or export; empty for
    // Cancel. Unset: the file dialog.
    std::function<String(bool save)> chooseFile;
    String chooseSetupFile(bool save);

    // The report of a channel, as "Sho&w Info" shows it.
    static TelemetryDetails channelReport(const SerialTeleChannel& channel);

private:
    void detach();

    vellora::ICalibration* calibration_ = nullptr;
    std::unique_ptr<SerialTeleChannelList> channels_;
    bool autoByteCount_ = true;
    gui::wx::TabControl* tabs_ = nullptr;
    gui::wx::Button* close_ = nullptr;
    SignalConnectionTemporary changes_;
    SignalConnectionTemporary gone_;
};

// The setup files' folder: the last one used for serial setups, else for CAN
// setups, else "Telemetry setups" of the program's data (made).
String telemetrySetupFolder();
// Remembers the chosen file's folder as the serial setups' folder.
void rememberSerialSetupFolder(const String& path);

} // namespace korr
