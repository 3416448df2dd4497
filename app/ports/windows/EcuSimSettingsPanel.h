#pragma once
// The ECU simulator transport: the installed definition the simulator runs
// ("ECU Definition"), its block size, the EEPROM size, ROM checksum and ROM
// security value (decimal digits only; an empty field is 0) and three
// switches. The controls are filled from the keys at construction; saving
// writes them back and tells a running simulator to take the new
// definition. Main thread only.
#include "app/ports/PortSettings.h"
#include "gui/windows/SettingsPanel.h"

#include <functional>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace vellora {
class EcuInstallHandler;
}

namespace txcore {

class InstalledEcuPicker;

class EcuSimSettingsPanel : public korr::gui::wx::SettingsPanel
{
public:
    // `store` of the picker: null for the process-wide one. `reload` is
    // what a save calls after writing the keys (empty: nothing).
    EcuSimSettingsPanel(wxWindow* parent, korr::ISettings& settings,
                        vellora::EcuInstallHandler* store = nullptr,
                        std::function<void()> reload = {});

    void loadSettings() override {}
    void saveSettings() override;

    InstalledEcuPicker* picker() const { return picker_; }
    wxChoice* blockSizeList() const { return blockSize_; }
    wxTextCtrl* eepromSizeEdit() const { return eepromSize_; }
    wxTextCtrl* romChecksumEdit() const { return romChecksum_; }
    wxTextCtrl* romSecEdit() const { return romSec_; }
    wxCheckBox* blockSizeValidBox() const { return blockSizeValid_; }
    wxCheckBox* crc16Box() const { return crc16_; }
    wxCheckBox* fastCalBox() const { return fastCal_; }

private:
    wxTextCtrl* digitsEdit();

    PortSettings settings_;
    std::function<void()> reload_;
    InstalledEcuPicker* picker_;
    wxChoice* blockSize_;
    wxTextCtrl* eepromSize_;
    wxTextCtrl* romChecksum_;
    wxTextCtrl* romSec_;
    wxCheckBox* blockSizeValid_;
    wxCheckBox* crc16_;
    wxCheckBox* fastCal_;
};

// The text of `text` with everything but the decimal digits removed.
korr::String decimalDigitsOnly(const korr::String& text);

} // namespace txcore
