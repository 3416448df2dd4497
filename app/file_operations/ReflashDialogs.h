#pragma once
// Updating the connected ECU to the firmware of an installed definition:
// the safety warning, the version choice and the procedure that joins them.
//
// StartReflashProcedure: connected, it shows the warning (unless switched
// off for this run) and on OK the version choice for the connected unit;
// not connected, it connects first ("Connect", connect reason 2) and starts
// again once the connect succeeded and the parent window still exists.
//
// ReflashWarningDialog, "Update ECU Firmware": the warning, "I have read and
// understood this warning" (OK is enabled exactly while it is ticked),
// "Don't show again this session" and OK / Cancel, Cancel the default. OK
// with the second box ticked switches the warning off until the program
// exits; Cancel changes nothing.
//
// ReflashSelectEcu, "Update ECU Firmware" / "Select version to upgrade to:":
// modeless over the installed definitions, the one that fits the connected
// unit selected; OK without a selection does nothing, OK with one closes the
// dialog and hands the entry to ReflashEcu. Its geometry is kept under
// "ReflashSelectEcu/geometry". It destroys itself when it closes.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/definition/EcuIdentity.h"
#include "gui/widgets/Dialog.h"

#include <wx/weakref.h>

class EcuMediator;
class wxSizer;

namespace korr {
class UserSettings;
}
namespace korr::gui::wx {
class Button;
class CheckBox;
} // namespace korr::gui::wx
namespace vellora {
class EcuInstallHandler;
class InstalledEcu;
} // namespace vellora

namespace txcore {

class InstalledEcuPanel;

// What the procedure works with; each referred object outlives the
// procedure's windows.
struct ReflashServices
{
    EcuMediator& mediator;
    korr::UserSettings& user;
    // The installed definitions (null: the process-wide store).
    vellora::EcuInstallHandler* store = nullptr;
};

// The firmware warning's block: the warning icon beside its text, with the
// vendor's name in it.
wxSizer* makeFirmwareWarningBlock(wxWindow* parent);

class ReflashWarningDialog : public korr::gui::wx::Dialog
{
public:
    explicit ReflashWarningDialog(wxWindow* parent);

    void updateOkButton();
    void accept() override;

    korr::gui::wx::CheckBox* understoodBox() const { return understood_; }
    korr::gui::wx::CheckBox* dontShowAgainBox() const { return dontShowAgain_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

    // Whether the warning shows in this run of the program.
    static bool& warningEnabled();

private:
    korr::gui::wx::CheckBox* understood_ = nullptr;
    korr::gui::wx::CheckBox* dontShowAgain_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

// Ok at once while the warning is switched off; else the dialog's answer.
korr::DialogAnswer showReflashWarning(wxWindow* parent);

class ReflashSelectEcu : public korr::gui::wx::Dialog
{
public:
    ReflashSelectEcu(wxWindow* parent, const vellora::EcuIdentity& connected,
                     const ReflashServices& services, bool recovery = false);
    ~ReflashSelectEcu() override;

    void accept() override;

    InstalledEcuPanel* panel() const { return panel_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    bool recovery() const { return recovery_; }

private:
    wxWeakRef<wxWindow> parent_;
    ReflashServices services_;
    bool recovery_ = false;
    InstalledEcuPanel* panel_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
};

// The continuation of the version choice: the update of the connected unit
// to the entry's firmware (ReflashEcu). Its refusals and failures are shown
// in error boxes.
void upgradeToInstalledDefinition(const wxWeakRef<wxWindow>& parent,
                                  const ReflashServices& services,
                                  const vellora::InstalledEcu& entry, bool recovery = false);

void StartReflashProcedure(wxWindow* parent, const ReflashServices& services);

} // namespace txcore
