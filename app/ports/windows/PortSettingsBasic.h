#pragma once
// txcore::PortSettingsBasic: the "Basic" page of the port settings, one grid
// ("basic_ports_grid") of every port found on the machine: the Ethernet
// ECUs heard on the network first (in help-generation mode only those at the
// loopback address), then the devices of the background search, and last
// the ECU simulator. A click on a row writes that port into the settings at
// once; below the grid the options of the selected port's kind (the baud
// rate of COM, ZSB and FTDI ports; bit rate and the two identifiers of CAN
// adapters) and "Use XCP >>" for ports that XCP can also reach. The status
// line names the selected port in green, a stored port not attached now in
// blue, no port in red (portStatusColour). Main thread only.
#include "app/ports/windows/PortListModels.h"
#include "app/ports/windows/PortPanelHooks.h"
#include "app/ports/windows/PortSettingsPanelBase.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/DataBoundComboBox.h"

#include <memory>
#include <vector>
#include <wx/colour.h>

class wxButton;

namespace vellora {
class ZEthernetBroadcastListener;
}

namespace korr::gui::wx {
class CanIdEdit;
class ComboBox;
class Label;
class ModelGridAuto;
class PageContainer;
} // namespace korr::gui::wx

namespace txcore {

// A status line's colour: `pure` mixed half and half with system colour 18,
// then moved away from the button face (system colour 15) until it reads on
// it at 4.5 : 1 (the green mix stood 3.3 : 1 on GTK's light face).
wxColour portStatusColour(const wxColour& pure);

class PortSettingsBasic : public PortSettingsPanelBase
{
public:
    static constexpr unsigned kDefaultBaud = 115200;

    PortSettingsBasic(wxWindow* parent, korr::ISettings& store,
                      const PortPanelOptions& options = {});
    ~PortSettingsBasic() override;

    void loadSettings() override;
    void saveSettings() override;
    void refilterPorts() override;
    void enumerationFinished(bool cancelled) override;

    // The port of the grid's current row, or null.
    korr::RCPtr<PortInfo> selectedPort() const;
    // Selects the first visible port the settings select (keeping the
    // current row when none does), then the options page and the status.
    void selectFromSettings();
    void updateOptionsPage();
    void loadOptions();
    void loadPortOptions();
    void updateStatus();
    // allPorts becomes the Ethernet ECUs heard now followed by its other
    // ports, then the list is filtered again.
    void rebuildEthernetPorts();
    // The Ethernet ECUs heard now, as ports.
    std::vector<korr::RCPtr<PortInfo>> ethernetPorts() const;

    // The user activated a row (posted: it follows the event that did it).
    korr::Signal0 activated;

    korr::gui::wx::Label* statusLabel() const { return status_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::PageContainer* optionsContainer() const { return options_; }
    wxWindow* emptyPage() const { return emptyPage_; }
    wxWindow* baudPage() const { return baudPage_; }
    wxWindow* canPage() const { return canPage_; }
    korr::gui::wx::ComboBox* baudList() const { return baud_; }
    korr::gui::wx::DataBoundComboBox<unsigned>* bitRateList() const { return bitRates_; }
    korr::gui::wx::CanIdEdit* rxEdit() const { return rx_; }
    korr::gui::wx::CanIdEdit* txEdit() const { return tx_; }
    wxButton* useXcpButton() const { return useXcp_; }
    vellora::ZEthernetBroadcastListener& discovery() const { return *listener_; }

    // The row's port (rows of the grid are those of visiblePorts).
    void selectRow(int row);
    // What the grid's activation does.
    void activateRow(int row);

private:
    void onGridSelection();

    korr::gui::wx::Label* status_ = nullptr;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::PageContainer* options_ = nullptr;
    wxWindow* emptyPage_ = nullptr;
    wxWindow* baudPage_ = nullptr;
    wxWindow* canPage_ = nullptr;
    korr::gui::wx::ComboBox* baud_ = nullptr;
    korr::gui::wx::DataBoundComboBox<unsigned>* bitRates_ = nullptr;
    korr::gui::wx::CanIdEdit* rx_ = nullptr;
    korr::gui::wx::CanIdEdit* tx_ = nullptr;
    wxButton* useXcp_ = nullptr;
    std::unique_ptr<vellora::ZEthernetBroadcastListener> listener_;
    // Programmatic selections, and those the list changes make, are no
    // click of the user's.
    bool selecting_ = false;
    // Emitted on the main thread's queue after an activation.
    korr::Signal0 activationPosted_;
};

} // namespace txcore
