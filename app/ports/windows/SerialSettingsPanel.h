#pragma once
// txcore::SerialSettingsPanel: the "COM Port" panel. It lists the COM ports
// found by a background search ("Port Name", one column of visiblePorts)
// and offers an editable "Baud Rate" list (9600 to 115200). The port is
// found again by its exact device name: the one the user picked last, else
// "port/com/name". Main thread only.
#include "app/ports/windows/PortSettingsPanelBase.h"

#include <memory>

namespace korr {
class ModelProxyColumns;
namespace gui::wx {
class ComboBox;
class ModelComboBox;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class SerialSettingsPanel : public PortSettingsPanelBase
{
public:
    // `sources` and `thread` replace the drivers and the process-wide
    // runnable thread (tests).
    explicit SerialSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                 std::shared_ptr<const PortEnumSources> sources = nullptr,
                                 korr::RunnableThread* thread = nullptr);
    ~SerialSettingsPanel() override;

    void saveSettings() override;
    void loadSettings() override;
    void enumerationFinished(bool cancelled) override;

    korr::gui::wx::ModelComboBox* portList() const { return portList_; }
    korr::gui::wx::ComboBox* baudList() const { return baudList_; }
    // The baud rate last read from the keys (38400 until the first finish).
    long long baudRate() const { return baudRate_; }

protected:
    // Keeps the port the user picked selected while the rows are rebuilt.
    void visiblePortsChanged() override;

private:
    // The device name of the selected COM port; empty without one.
    korr::String selectedPortName() const;
    // The shown name of the selected COM port; empty without one.
    korr::String selectedPortTitle() const;
    // Selects the first COM port with exactly that device name, else none.
    void selectPortNamed(const korr::String& name);
    const PortInfoCOM* selectedPort() const;

    std::unique_ptr<korr::ModelProxyColumns> columns_;
    korr::gui::wx::ModelComboBox* portList_;
    korr::gui::wx::ComboBox* baudList_;
    // Set while the panel itself changes its controls: no `changed`.
    bool updating_ = false;
    // The identity of the port selected last, by the user or the panel.
    korr::String shownName_;
    bool baudsFilled_ = false;
    long long baudRate_ = 38400;
};

} // namespace txcore
