#pragma once
// The CAN receive setup: CANRxSetupView shows the CAN receive channels of
// the session's ECU, one tab per channel (named as the CAN telemetry tabs
// are), one row per message (CANRxMessagePanel): its number, its CAN ID
// (typed in hex or decimal after "Hex IDs"; a text that does not read puts
// the stored identifier back), the "Ext" box of the extended identifier and
// the words last received, "w1 w2 w3 w4" in hex.
//
// Only rows that are shown watch the ECU: a row registers data listeners for
// its words while it is shown and removes them when it or its page is
// hidden and when it goes, so only the shown tab's rows cause data
// requests. A listener only marks the row; the label follows at the tick of
// the shared animation timer (the program's default frame rate), so a burst
// of received data costs one repaint a tick.
//
// A click on a row selects it alone; Ctrl-click toggles it. The selection
// only colours the rows.
//
// The view is the "CAN Rx" view of a work page and the content of
// CANRxSetupDialog, the tool window of "CAN Rx Setup..." (geometry
// "CANRxSetupDialog/geometry"). Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"

#include <memory>
#include <vector>

class wxMouseEvent;

namespace vellora {
class Ecu;
class ICalibration;
} // namespace vellora

namespace korr {
class CANRxChannel;
class CANRxChannelList;
class CANRxMessage;
namespace gui::wx {
class Button;
class CheckBox;
class Label;
class LabelDivider;
class ScrolledWindow;
class TabControl;
class TextEdit;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class CANRxChannelPage;
class CANRxSetupView;

class CANRxMessagePanel : public korr::gui::wx::Panel
{
public:
    // The panel, the click, and whether it was on the edit or the check box.
    using Clicked = korr::Signal<CANRxMessagePanel*, wxMouseEvent&, bool>;

    CANRxMessagePanel(wxWindow* parent, CANRxChannelPage& page, korr::CANRxMessage* message);
    ~CANRxMessagePanel() override;

    korr::CANRxMessage* message() const { return message_; }
    // The message's settings and words shown again.
    void refresh();
    void updateValueLabel();

    // Registers the words' listeners when the row is shown and has none;
    // removes them when it is not.
    void updateListening(bool shown);
    const std::vector<vellora::DataListener>& listeners() const { return listeners_; }

    bool isSelected() const { return selected_; }
    void setSelected(bool on);

    korr::gui::wx::TextEdit* idEdit() const { return idEdit_; }
    korr::gui::wx::CheckBox* extendedCheck() const { return extended_; }
    korr::gui::wx::Label* valueLabel() const { return value_; }
    korr::gui::wx::Label* numberLabel() const { return number_; }
    Clicked& clicked() { return *clicked_; }

private:
    void addListeners();
    void removeListeners();
    void onIdCommitted(const korr::String& text);
    void onExtendedToggled(bool on);
    void onTick();
    void applyColours();
    void onDataReceived(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);

    CANRxChannelPage& page_;
    korr::CANRxMessage* message_ = nullptr;
    bool selected_ = false;
    korr::gui::wx::Label* number_ = nullptr;
    korr::gui::wx::Label* idLabel_ = nullptr;
    korr::gui::wx::TextEdit* idEdit_ = nullptr;
    korr::gui::wx::CheckBox* extended_ = nullptr;
    korr::gui::wx::Label* value_ = nullptr;
    std::shared_ptr<Clicked> clicked_;
    std::vector<vellora::DataListener> listeners_;
    // The ECU the listeners are registered with.
    korr::GuardedPtr<vellora::Ecu> listening_;
    korr::SignalConnectionTemporary tick_;
    bool valuesChanged_ = false;
};

class CANRxChannelPage : public korr::gui::wx::Panel
{
public:
    CANRxChannelPage(wxWindow* parent, CANRxSetupView& view, korr::CANRxChannel* channel);

    CANRxSetupView& view() const { return view_; }
    korr::CANRxChannel* channel() const { return channel_; }
    int rowCount() const { return int(rows_.size()); }
    CANRxMessagePanel* row(int index) const;
    korr::gui::wx::ScrolledWindow* list() const { return list_; }
    void refreshRows();
    // The rows watch the ECU while the page is shown, and stop when not.
    void updateListening(bool shown);

private:
    void onRowClicked(CANRxMessagePanel* row, wxMouseEvent& event, bool onControl);

    CANRxSetupView& view_;
    korr::CANRxChannel* channel_ = nullptr;
    korr::gui::wx::ScrolledWindow* list_ = nullptr;
    std::vector<CANRxMessagePanel*> rows_;
    std::vector<korr::gui::wx::LabelDivider*> dividers_;
};

class CANRxSetupView : public AppViewPanel
{
public:
    explicit CANRxSetupView(wxWindow* parent);
    ~CANRxSetupView() override;

    // Rebuilds the channels and their tabs for the calibration (may be
    // null); an invalid setup leaves no tabs and passes to the caller.
    void showCalibration(vellora::ICalibration* calibration);
    vellora::ICalibration* calibration() const { return calibration_; }
    // The calibration as the ECU whose data the rows watch; null for any
    // other calibration.
    vellora::Ecu* ecu() const;

    bool hexIds() const;
    // Every row of every page shown again.
    void refreshPages();

    int pageCount() const;
    CANRxChannelPage* page(int index) const;
    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    korr::gui::wx::CheckBox* hexIdsCheck() const { return hexIds_; }
    korr::gui::wx::Button* closeButton() const { return close_; }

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
    void clearPages();
    // The selected tab's rows watch the ECU, the others' do not.
    void followSelectedTab();

    korr::gui::wx::CheckBox* hexIds_ = nullptr;
    korr::gui::wx::TabControl* tabs_ = nullptr;
    korr::gui::wx::Button* close_ = nullptr;
    vellora::ICalibration* calibration_ = nullptr;
    std::unique_ptr<korr::CANRxChannelList> channels_;
    korr::SignalConnectionTemporary calChanged_;
    korr::SignalConnectionTemporary changed_;
    korr::SignalConnectionTemporary volatileChanged_;
    korr::SignalConnectionTemporary gone_;
    korr::SignalConnectionTemporary definitionGoes_;
    korr::SignalConnectionTemporary definitionCame_;
};

class CANRxSetupDialog : public korr::gui::wx::Frame
{
public:
    static constexpr const char* kGeometryKey = "CANRxSetupDialog/geometry";

    explicit CANRxSetupDialog(wxWindow* parent);
    ~CANRxSetupDialog() override;

    CANRxSetupView* view() const { return view_; }
    std::unique_ptr<korr::SettingsPropertyList> settings();
    // Widens the window so that the shown tab's rows fit without scrolling
    // sideways, when they are wider than it.
    void widenToRows();

private:
    CANRxSetupView* view_ = nullptr;
};

// Registers the view class "CANRxSetupView".
void registerCanRxViews();

} // namespace txcore
