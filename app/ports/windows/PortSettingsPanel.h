#pragma once
// txcore::PortSettingsPanel: where the user chooses and configures the port
// to the ECU. Two pages: "Basic", one grid of every port found on the
// machine (PortSettingsBasic), and "Advanced / XCP", one settings panel per
// transport chosen from the "Transport" list (COM, ZSB, HID, libusb and FTDI
// devices, CAN, Ethernet, the ECU simulator, XCP over CAN, TCP and UDP; the
// libusb and FTDI entries only while their libraries load). Below them
// "&Refresh", a throbber that runs while the shown panel searches, and
// "Additional Settings...".
//
// Every panel works on a working copy of the settings store made at
// construction; the store changes only through saveTo, so a hosting dialog
// that is cancelled leaves it as it was. saveTo writes every "port/" key of
// the copy and any other key the copy changed (keys the copy removed are
// removed); other keys that other windows changed in the store meanwhile
// stay as they wrote them. Main thread only.
#include "app/ports/PortSettings.h"
#include "app/ports/windows/PortPanelHooks.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <map>
#include <memory>

class wxButton;

namespace korr::gui::wx {
class PageContainer;
class SettingsPanel;
class TabControl;
class Throbber;
} // namespace korr::gui::wx

namespace txcore {

class CanChannelList;
class EcuSimSettingsPanel;
class FtdiSettingsPanel;
class HIDSettingsPanel;
class LibUsbSettingsPanel;
class PortSettingsAdditional;
class PortSettingsBasic;
class PortSettingsCan;
class SerialSettingsPanel;
class XcpCanSettingsPanel;
class XcpTcpSettingsPanel;
class XcpUdpSettingsPanel;
class ZEthernetSettingsPanel;
class ZSBSettingsPanel;

// `store`, or the application's settings when it is null.
korr::Settings& portSettingsStore(korr::Settings* store);

// The working copy: never written to a file of its own; the remembered
// folders are those of the store it was copied from while that store lives
// (none after).
class PortWorkingSettings : public korr::Settings
{
public:
    explicit PortWorkingSettings(korr::Settings& source);

    void saveIfDirty() override {}
    void save() override {}
    void saveTo(const korr::String&) override {}
    korr::String getLastFolder(const korr::String& key) override;
    void setLastFolder(const korr::String& key, const korr::String& folder) override;

    // What the copy holds now against what it was made with: the keys whose
    // values differ (Null: removed from the copy).
    std::map<korr::String, korr::Variant> differences() const;
    // What the copy holds now counts as what it was made with (after its
    // differences reached the store).
    void takeAsOriginal() { original_ = values(); }

private:
    korr::GuardedPtr<korr::Settings> source_;
    std::map<korr::String, korr::Variant> original_;
};

class PortSettingsPanel : public korr::gui::wx::Panel
{
public:
    // `store` null: the application's settings.
    explicit PortSettingsPanel(wxWindow* parent, korr::Settings* store = nullptr,
                               const PortPanelOptions& options = {});
    ~PortSettingsPanel() override;

    // The Basic page while its tab shows; else the panel the transport
    // container shows; null when there is none.
    korr::gui::wx::SettingsPanel* currentSettingsPanel() const;
    // Loads the current panel (busy cursor shown) and runs the throbber
    // while it searches.
    void refresh();
    // Saves the current panel into the working copy, notes the tab shown in
    // "port/show_basic", writes the copy's changes into `store` and sets
    // the process-wide comms switches from it.
    void saveTo(korr::Settings& store);
    // The preferences dialog's name of saveTo.
    void save(korr::Settings& store) { saveTo(store); }
    // The ECU the additional settings ask whether it is connected.
    void setEcu(IEcuConnectionState* ecu) { ecu_ = ecu; }

    // "Use XCP >>" for the Basic page's selected port.
    void useXcp();
    // "Additional Settings...".
    void showAdditionalSettings();
    // How the additional settings dialog is shown (modal); tests replace it.
    std::function<int(PortSettingsAdditional&)> runAdditional;

    bool basicShown() const;
    void showBasic(bool basic);
    // Selects the transport panel in the list and shows it.
    void showTransport(wxWindow* panel);

    PortWorkingSettings& workingSettings() { return working_; }
    PortSettings& portSettings() { return settings_; }
    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    PortSettingsBasic* basicPage() const { return basic_; }
    wxWindow* advancedPage() const { return advanced_; }
    korr::gui::wx::DataBoundComboBox<wxWindow*>* transportList() const { return transports_; }
    korr::gui::wx::PageContainer* transportContainer() const { return container_; }
    korr::gui::wx::Throbber* throbber() const { return throbber_; }
    wxButton* refreshButton() const { return refresh_; }
    wxButton* additionalButton() const { return additional_; }

    SerialSettingsPanel* serialPanel() const { return serial_; }
    ZSBSettingsPanel* zsbPanel() const { return zsb_; }
    HIDSettingsPanel* hidPanel() const { return hid_; }
    LibUsbSettingsPanel* libUsbPanel() const { return libUsb_; }
    FtdiSettingsPanel* ftdiPanel() const { return ftdi_; }
    PortSettingsCan* canPanel() const { return can_; }
    ZEthernetSettingsPanel* ethernetPanel() const { return ethernet_; }
    EcuSimSettingsPanel* simulatorPanel() const { return simulator_; }
    XcpCanSettingsPanel* xcpCanPanel() const { return xcpCan_; }
    XcpTcpSettingsPanel* xcpTcpPanel() const { return xcpTcp_; }
    XcpUdpSettingsPanel* xcpUdpPanel() const { return xcpUdp_; }

    // A child panel reported a change, or the transport or the tab changed.
    korr::Signal0 changed;
    // Runs refresh (also posted after a tab change).
    korr::Signal0 refreshRequested;
    // The user activated a port in the Basic grid.
    korr::Signal0 acceptRequested;
    // The preferences dialog's name of acceptRequested (the same signal).
    korr::Signal0& portActivated = acceptRequested;

private:
    void addTransport(korr::gui::wx::SettingsPanel* panel, const wchar_t* caption,
                      std::initializer_list<int> types);
    void updateThrobber();

    PortWorkingSettings working_;
    PortSettings settings_;
    PortPanelOptions options_;
    std::unique_ptr<CanChannelList> canPorts_;
    int storedType_;
    korr::gui::wx::TabControl* tabs_ = nullptr;
    PortSettingsBasic* basic_ = nullptr;
    wxWindow* advanced_ = nullptr;
    korr::gui::wx::DataBoundComboBox<wxWindow*>* transports_ = nullptr;
    korr::gui::wx::PageContainer* container_ = nullptr;
    SerialSettingsPanel* serial_ = nullptr;
    ZSBSettingsPanel* zsb_ = nullptr;
    HIDSettingsPanel* hid_ = nullptr;
    LibUsbSettingsPanel* libUsb_ = nullptr;
    FtdiSettingsPanel* ftdi_ = nullptr;
    PortSettingsCan* can_ = nullptr;
    ZEthernetSettingsPanel* ethernet_ = nullptr;
    EcuSimSettingsPanel* simulator_ = nullptr;
    XcpCanSettingsPanel* xcpCan_ = nullptr;
    XcpTcpSettingsPanel* xcpTcp_ = nullptr;
    XcpUdpSettingsPanel* xcpUdp_ = nullptr;
    wxButton* refresh_ = nullptr;
    korr::gui::wx::Throbber* throbber_ = nullptr;
    wxButton* additional_ = nullptr;
    korr::GuardedPtr<IEcuConnectionState> ecu_;
};

} // namespace txcore
