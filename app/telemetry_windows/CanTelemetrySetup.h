#pragma once
// The CAN telemetry setup: CanTelemetrySetupView shows the CAN telemetry
// channels of the session's ECU, one tab per channel (named by the
// definition's "CAN_CHANNEL_NAME" rows, else "CAN <n>"). A channel's page
// (CanTelemetrySetupPage) holds a tool bar (Import, Export, Export DBC,
// Export Radio Telemetry, Show Info), the problem line, the message chooser
// with the message's stream grid, and the channel's and the message's
// settings as properties (each only when its option exists).
//
// Every value shown or edited lives in the calibration; a page keeps only
// the message chosen. The view follows the calibration's changes (a
// property edit away from the focus is dropped, the values show again, the
// problem line is checked again). "Hex IDs" mirrors the user setting
// "Preferences/Can/HexIDs" in every CAN view. "Auto Byte Count", one switch
// for the view, starts off; while on, a message's byte count follows its
// slots; every export switches it off (a failed one puts it back).
//
// The view is the "CAN Telemetry" view of a work page and the content of
// CanTelemetrySetupDialog, the tool window of "CAN Telemetry Setup..."
// (geometry "cts/geometry"). The file prompts go through `chooseFile` when
// it is set (tests), else the file dialog. Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"

#include <functional>
#include <memory>

namespace vellora {
class ICalibration;
}

namespace korr {
class CanTeleChannel;
class CanTeleChannelList;
class CANTeleMsg;
class PropertyModel;
class StreamGridCAN;
namespace gui::wx {
class AuiToolBar;
class Button;
class CheckBox;
class ComboBoxNative;
class HtmlPrintFrame;
class IconLabel;
class PropertyGridPanel;
class TabControl;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class CanTelemetrySetupView;

class CanTelemetrySetupPage : public korr::gui::wx::Panel
{
public:
    CanTelemetrySetupPage(wxWindow* parent, CanTelemetrySetupView& view,
                          korr::CanTeleChannel* channel);
    ~CanTelemetrySetupPage() override;

    korr::CanTeleChannel* channel() const { return channel_; }
    // The message at the chooser's index, or null.
    korr::CANTeleMsg* currentMessage() const;
    // Chooses the message at the index (the chooser follows).
    void selectMessage(int index);

    // The byte count follows the slots when "Auto Byte Count" is on; the
    // properties and the grid show the values again.
    void refresh();
    // The problem line follows the messages.
    void validate();
    // After a change of the calibration: an open property edit that does not
    // hold the focus is dropped, then refresh and validate.
    void onCalibrationChanged();

    void importSetup();
    void exportSetup();
    void exportDbc();
    // The report window; null without a channel (the report then says so).
    korr::gui::wx::HtmlPrintFrame* showInfo();

    // The "CAN ID" property's text.
    korr::String canIdText() const;
    void setCanIdText(korr::String text);

    korr::StreamGridCAN* grid() const { return grid_; }
    korr::PropertyModel& properties() const { return *properties_; }
    korr::gui::wx::PropertyGridPanel* propertyPanel() const { return propertyPanel_; }
    korr::gui::wx::ComboBoxNative* messageChooser() const { return chooser_; }
    korr::gui::wx::IconLabel* problemLabel() const { return problem_; }
    const korr::String& problemText() const { return problemText_; }
    korr::gui::wx::AuiToolBar* toolBar() const { return toolBar_; }
    korr::gui::wx::Action& importAction() { return import_; }
    korr::gui::wx::Action& exportAction() { return export_; }
    korr::gui::wx::Action& exportDbcAction() { return exportDbc_; }
    korr::gui::wx::Action& exportRadioAction() { return exportRadio_; }
    korr::gui::wx::Action& infoAction() { return info_; }

private:
    void onMessageChosen();
    void defineProperties();
    // The starting folder of the setup file prompts.
    korr::String chooseSetupFile(bool save);

    CanTelemetrySetupView& view_;
    korr::CanTeleChannel* channel_ = nullptr;
    korr::gui::wx::ComboBoxNative* chooser_ = nullptr;
    korr::StreamGridCAN* grid_ = nullptr;
    std::unique_ptr<korr::PropertyModel> properties_;
    korr::gui::wx::PropertyGridPanel* propertyPanel_ = nullptr;
    korr::gui::wx::Action import_;
    korr::gui::wx::Action export_;
    korr::gui::wx::Action exportDbc_;
    korr::gui::wx::Action exportRadio_;
    korr::gui::wx::Action info_;
    korr::gui::wx::AuiToolBar* toolBar_ = nullptr;
    korr::gui::wx::IconLabel* problem_ = nullptr;
    korr::String problemText_;
};

class CanTelemetrySetupView : public AppViewPanel
{
public:
    explicit CanTelemetrySetupView(wxWindow* parent);
    ~CanTelemetrySetupView() override;

    // Rebuilds the channels and their tabs for the calibration (may be
    // null); InvalidCTeleSetup leaves no tabs and passes to the caller.
    void showCalibration(vellora::ICalibration* calibration);
    vellora::ICalibration* calibration() const { return calibration_; }

    bool autoByteCount() const { return autoByteCount_; }
    void setAutoByteCount(bool on);
    bool hexIds() const;
    void refreshPages();

    int pageCount() const;
    CanTelemetrySetupPage* page(int index) const;
    // The page of the selected tab, or null.
    CanTelemetrySetupPage* currentPage() const;
    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    korr::gui::wx::CheckBox* hexIdsCheck() const { return hexIds_; }
    korr::gui::wx::Button* closeButton() const { return close_; }

    // The page commands, on the selected tab's page.
    void importSetup();
    void exportSetup();
    void exportDbc();
    korr::gui::wx::HtmlPrintFrame* showInfo();
    // Export Radio Telemetry works on every channel of the calibration; the
    // pages' action is enabled only while it can run.
    void exportRadioTelemetry();
    bool canExportRadioTelemetry() const;

    // Answers the path for a prompt (its title and filter, save or open);
    // empty for Cancel. Unset: the file dialog.
    std::function<korr::String(const korr::String& title, const korr::String& folder, bool save)>
        chooseFile;

    // Emitted when the calibration's values change.
    korr::Signal<> valuesChanged;

    // ---- AppView
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void onSettingsChanged(wxEvent& event) override;
    korr::gui::wx::Icon icon() override;

private:
    void onHexIdsToggled(bool on);
    void disconnect();

    korr::gui::wx::TabControl* tabs_ = nullptr;
    korr::gui::wx::CheckBox* hexIds_ = nullptr;
    korr::gui::wx::Button* close_ = nullptr;
    vellora::ICalibration* calibration_ = nullptr;
    std::unique_ptr<korr::CanTeleChannelList> channels_;
    bool autoByteCount_ = false;
    korr::SignalConnectionTemporary calChanged_;
    korr::SignalConnectionTemporary changed_;
    korr::SignalConnectionTemporary volatileChanged_;
    korr::SignalConnectionTemporary gone_;
    korr::SignalConnectionTemporary definitionGoes_;
    korr::SignalConnectionTemporary definitionCame_;
};

class CanTelemetrySetupDialog : public korr::gui::wx::Frame
{
public:
    static constexpr const char* kGeometryKey = "cts/geometry";

    explicit CanTelemetrySetupDialog(wxWindow* parent);
    ~CanTelemetrySetupDialog() override;

    CanTelemetrySetupView* view() const { return view_; }
    // The settings the window keeps ("cts/geometry"), built anew each call.
    std::unique_ptr<korr::SettingsPropertyList> settings();

private:
    CanTelemetrySetupView* view_ = nullptr;
};

// Registers the view class "CanTelemetrySetupView".
void registerCanTelemetryViews();

} // namespace txcore
