#pragma once
// txcore::ReflashEcu: updates the connected ECU to the firmware image an
// installed ECU definition archive carries.
//
// start() first asks how to treat the calibration ("Update ECU firmware":
// "Convert Calibration Data" keeps binary-compatible data, "Reset
// Calibration Data" goes back to factory defaults, Cancel starts nothing);
// recovery asks nothing. It then takes the first firmware image out of the
// entry's archive (a definition that is no archive carries none) and runs
// one chain under the mediator's progress dialog "Program Firmware":
//
//   [read back -> backup] -> program firmware -> connect -> read back
//   -> [write the backup]
//
// The bracketed steps belong to "Convert Calibration Data": the backup is
// the calibration read from the unit, saved as
// "<calibrations>/backup/yyyyMMddThhmmss-original.cal" (local time of the
// update) before anything is programmed; a backup that cannot be saved
// stops the chain before the firmware step. The reconnect reads the unit's
// identity afresh (connect option 0x10) and passes the option bit 0x4 on as
// given. Recovery programs the image through the recovery transaction
// ("Recover ECU") instead and tells the user how to restart the unit.
//
// Refusals raise korr::Exception: "ECU definition file does not contain
// firmware image.", "Cant process encrypted firmware today." and a backup
// folder that cannot be made ("Failed to save calibration to \"%0\"").
// The image goes to a temporary file for the transfer, removed when the
// chain ends. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/install/EcuInstallHandler.h"

#include <cstdint>
#include <vector>
#include <wx/weakref.h>
#include <wx/window.h>

class EcuMediator;

namespace korr {
class UserSettings;
}
namespace vellora {
class EcuTransaction;
}

namespace txcore {

// The image an archive carries: its item name and plain bytes.
struct ReflashImage
{
    korr::String name;
    std::vector<std::uint8_t> bytes;
};

class ReflashEcu
{
public:
    // The connect options of the reconnect after programming: the default
    // ones with 0x4 and 0x10 added.
    static constexpr std::uint32_t kReconnectExtraOptions = 0x4 | 0x10;

    ReflashEcu(wxWindow* parent, EcuMediator& mediator, korr::UserSettings& user,
               const vellora::InstalledEcu& entry, bool recovery);

    // False when the user stopped at the calibration question.
    bool chooseCalibrationHandling();
    void start();

    // The first firmware image of the definition archive at `path`.
    static ReflashImage readFirmwareImage(const korr::String& path, EcuMediator& mediator);
    // Where the backup of an update starting now goes (its folder made).
    static korr::String prepareBackupPath(korr::UserSettings& user);
    // The read-back before programming completed: with 0 the mediator's
    // ECU calibration is saved to `path` and the transaction says so;
    // korr::Exception when it cannot be saved.
    static void saveOriginalCalibration(EcuMediator& mediator, const korr::String& path,
                                        vellora::EcuTransaction& transaction,
                                        vellora::EcuError code);

    bool convertCalibration() const { return convertCalibration_; }
    bool recovery() const { return recovery_; }
    const vellora::InstalledEcu& entry() const { return entry_; }

private:
    void startRecovery(const korr::String& imagePath);
    void startUpdate(const korr::String& imagePath);

    wxWeakRef<wxWindow> parent_;
    EcuMediator& mediator_;
    korr::UserSettings& user_;
    vellora::InstalledEcu entry_;
    bool convertCalibration_ = false;
    bool recovery_ = false;
};

} // namespace txcore
