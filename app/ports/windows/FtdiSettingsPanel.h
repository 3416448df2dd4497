#pragma once
// txcore::FtdiSettingsPanel: the "USB Port (FTDI)" panel. It lists the FTDI
// devices found by a background search ("Port Name") apart from the Pellmar
// CAN interface, which is offered as a CAN port, and offers an editable
// "Baud Rate" list. The device is found again by its serial number, letter
// case ignored: the one the user picked last, else "port/ftdi/serial".
// Main thread only.
#include "app/ports/windows/PortSettingsPanelBase.h"

#include <memory>

namespace korr::gui::wx {
class ComboBox;
class ModelComboBox;
} // namespace korr::gui::wx

namespace txcore {

class FtdiSettingsPanel : public PortSettingsPanelBase
{
public:
    // `sources` and `thread` replace the drivers and the process-wide
    // runnable thread (tests).
    explicit FtdiSettingsPanel(wxWindow* parent, korr::ISettings& store,
                               std::shared_ptr<const PortEnumSources> sources = nullptr,
                               korr::RunnableThread* thread = nullptr);
    ~FtdiSettingsPanel() override;

    void saveSettings() override;
    void loadSettings() override;
    void addPort(korr::RCPtr<PortInfo> port) override;
    void enumerationFinished(bool cancelled) override;

    korr::gui::wx::ModelComboBox* portList() const { return portList_; }
    korr::gui::wx::ComboBox* baudList() const { return baudList_; }

protected:
    // Keeps the port the user picked selected while the rows are rebuilt.
    void visiblePortsChanged() override;

private:
    // The serial number of the selected FTDI device; empty without one.
    korr::String selectedPortName() const;
    // Selects the first FTDI device with that serial number (letter case
    // ignored), else none.
    void selectPortNamed(const korr::String& name);
    const PortInfoFTDI* selectedPort() const;

    bool baudsFilled_ = false;
    korr::gui::wx::ModelComboBox* portList_;
    korr::gui::wx::ComboBox* baudList_;
    // Set while the panel itself changes its controls: no `changed`.
    bool updating_ = false;
    // The identity of the port selected last, by the user or the panel.
    korr::String shownName_;
};

} // namespace txcore
