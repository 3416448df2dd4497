#pragma once
// The settings panels of the transports that pick one enumerated USB
// device: HID devices (found again by product text, else by the stored
// device path), libusb devices (by device name) and pot-box buses (ZSB, by
// serial number, with the line's baud rate). A name the user picked is
// remembered across refreshes and wins over the stored keys. Main thread
// only.
#include "app/ports/windows/PortSettingsPanelBase.h"

#include <wx/choice.h>

namespace korr::gui::wx {
class ModelComboBox;
}

namespace txcore {

// The HID and libusb panels: one "Port Name" list over visiblePorts.
class DeviceListSettingsPanel : public PortSettingsPanelBase
{
public:
    ~DeviceListSettingsPanel() override;
    korr::gui::wx::ModelComboBox* portList() const { return list_; }
    // The selected row's port, or null.
    korr::RCPtr<PortInfo> selectedPort() const;

    void loadSettings() override;
    void enumerationFinished(bool cancelled) override;

protected:
    DeviceListSettingsPanel(wxWindow* parent, korr::ISettings& store, PortType kind,
                            std::shared_ptr<const PortEnumSources> sources,
                            korr::RunnableThread* thread);
    void visiblePortsChanged() override;
    // The stored identity a port is found by when no name is remembered.
    virtual bool isStoredPort(const PortInfo& port) = 0;
    // Shows the row as current (-1: none) without telling a change.
    void showRow(int row);

private:
    void onSelect();

    PortType kind_;
    korr::gui::wx::ModelComboBox* list_;
    // The port shown as current, kept while the rows are rebuilt.
    korr::RCPtr<PortInfo> shown_;
    bool updating_ = false;
};

class HIDSettingsPanel : public DeviceListSettingsPanel
{
public:
    explicit HIDSettingsPanel(wxWindow* parent, korr::ISettings& store,
                              std::shared_ptr<const PortEnumSources> sources = nullptr,
                              korr::RunnableThread* thread = nullptr);
    void saveSettings() override;

protected:
    bool isStoredPort(const PortInfo& port) override;
};

class LibUsbSettingsPanel : public DeviceListSettingsPanel
{
public:
    explicit LibUsbSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                 std::shared_ptr<const PortEnumSources> sources = nullptr,
                                 korr::RunnableThread* thread = nullptr);
    void saveSettings() override;

protected:
    bool isStoredPort(const PortInfo& port) override;
};

// "Serial Number" and "Baud Rate". Saving stores the selected row's own
// serial number, never the serial at that position of another search.
class ZSBSettingsPanel : public PortSettingsPanelBase
{
public:
    explicit ZSBSettingsPanel(wxWindow* parent, korr::ISettings& store,
                              std::shared_ptr<const PortEnumSources> sources = nullptr,
                              korr::RunnableThread* thread = nullptr);

    wxChoice* serialList() const { return serials_; }
    wxChoice* baudList() const { return bauds_; }

    void loadSettings() override;
    void saveSettings() override;
    void enumerationFinished(bool cancelled) override;

private:
    void onSerial(wxCommandEvent& event);

    wxChoice* serials_;
    wxChoice* bauds_;
    // The serial of each row of the serial list.
    std::vector<korr::String> rowSerials_;
};

} // namespace txcore
