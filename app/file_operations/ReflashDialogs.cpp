/*
 * Takes the user from the update command to a chosen firmware definition and hands that to
 * ReflashEcu. StartReflashProcedure is the entry: without a ready unit it connects through the
 * mediator and calls itself again, otherwise it runs the modal warning and then opens the modeless
 * version choice. Accepting a version copies what is needed out of the dialog, closes it and calls
 * upgradeToInstalledDefinition, where exceptions end up in an error box. Two things are shared
 * along the way: the flag behind warningEnabled(), which lasts for the process, and the store that
 * storeOf() resolves.
 */
#include "app/file_operations/ReflashDialogs.h"

#include "app/file_operations/ReflashEcu.h"
#include "app/help/HelpIdRegistry.h"
#include "app/installation/windows/InstalledEcuPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <exception>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::DialogAnswer;

namespace {

korr::String reflashText(const char* text)
{
    return korr::translate(korr::String(text));
}

// The constructor restores and the destructor saves under this one key; a changed text would leave
// the geometry already stored unread.
const korr::String kGeometryKey("ReflashSelectEcu/geometry");

// The OK / Cancel row, right-aligned.
wxSizer* buttonRow(gw::Button* ok, gw::Button* cancel)
{
    const int border = gw::defaultBorder();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The spacer takes the spare width and so pushes both buttons to the right. Only the gap
    // between them is set here; the callers add the outer border.
    row->AddStretchSpacer();
    row->Add(ok, 0, wxRIGHT, border);
    row->Add(cancel, 0);
    return row;
}

// Both the panel and the path lookup in accept() go through here, so an entry is resolved against
// the same store it was picked from, also when `services.store` is null.
vellora::EcuInstallHandler& storeOf(const ReflashServices& services)
{
    return services.store ? *services.store : vellora::EcuInstallHandler::instance();
}

} // namespace

wxSizer* makeFirmwareWarningBlock(wxWindow* parent)
{
    // The vendor's name is filled in after the translation, so the text to translate is the same
    // whatever the name is.
    const korr::String text =
        korr::String(
            reflashText(
                "Warning: care must be taken to avoid loss of life / damage to \nthe ECU and / or "
                "damage to connected systems.\n\nIt is possible for the ECU to exhibit unexpected "
                "behaviour\nduring and/or after this process.\n\nFor example, it is possible that "
                "the ECU may unexpectedly\nsupply power to electric motors, coils, fuel pumps "
                "etc.\n\nBefore continuing, disconnect any non-essential systems and \nconnections "
                "from the ECU and ensure that the power source is \nstable.\n\nWe strongly "
                "recommend that this process is not undertaken \nin-vehicle / in-system but "
                "externally with a desktop power supply.\n\n%0 accepts no liability for damage "
                "caused by this process.\n\n"))
            .arg(korr::String(korr::vendorName));
    const int border = gw::defaultBorder();
    auto* block = new wxBoxSizer(wxHORIZONTAL);
    block->Add(new gw::ImageWidget(parent, gw::loadIcon("warning.48x48.png")), 0, wxALL, border);
    // Proportion 1 gives the text the extra width when the dialog is widened; the icon keeps its
    // size.
    block->Add(new gw::Label(parent, text), 1, wxALL, border);
    return block;
}

// ---- The warning ----

bool& ReflashWarningDialog::warningEnabled()
{
    // Initialised at the first call and returned by reference, which is how accept() clears it.
    // Nothing writes it to the settings, so the next run starts with true again.
    static bool enabled = true;
    return enabled;
}

ReflashWarningDialog::ReflashWarningDialog(wxWindow* parent)
    : Dialog(parent, reflashText("Update ECU Firmware"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    understood_ = new gw::CheckBox(this, reflashText("I have read and understood this warning"));
    dontShowAgain_ = new gw::CheckBox(this, reflashText("Don't show again this session"));
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashWarningDialog.understood, understood_);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashWarningDialog.dontShowAgain, dontShowAgain_);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashWarningDialog.okButton, ok_);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashWarningDialog.cancelButton, cancel_);

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(makeFirmwareWarningBlock(this), 0, wxEXPAND);
    column->Add(understood_, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(dontShowAgain_, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(buttonRow(ok_, cancel_), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    // This also makes the fitted size the minimum, so the resizable border cannot be used to crop
    // the warning.
    SetSizerAndFit(column);

    cancel_->SetDefault();
    understood_->changed.connect(this, [this](bool) { updateOkButton(); });
    // No change has been signalled yet, so the first state is set by hand: the box starts unticked
    // and OK starts disabled.
    updateOkButton();
    CentreOnParent();
}

void ReflashWarningDialog::updateOkButton()
{
    // Reads the box instead of the signal's argument, so the method gives the right state whenever
    // it is called.
    ok_->Enable(understood_->GetValue());
}

void ReflashWarningDialog::accept()
{
    // The button is off while the warning is not confirmed; Return or a
    // stray event must not pass it either.
    if (!understood_->GetValue())
        return;
    // Reached only with the first box ticked. With just "Don't show again" ticked, the return
    // above leaves the flag true.
    if (dontShowAgain_->GetValue())
        warningEnabled() = false;
    Dialog::accept();
}

DialogAnswer showReflashWarning(wxWindow* parent)
{
    if (!ReflashWarningDialog::warningEnabled())
        return DialogAnswer::Ok;
    ReflashWarningDialog dialog(parent);
    const int answer = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    // Anything but wxID_OK, such as closing the window from its title bar, counts as Cancel.
    return answer == wxID_OK ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

// ---- The version choice ----

ReflashSelectEcu::ReflashSelectEcu(wxWindow* parent, const vellora::EcuIdentity& connected,
                                   const ReflashServices& services, bool recovery)
    : Dialog(parent, reflashText("Update ECU Firmware"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      parent_(parent), services_(services), recovery_(recovery)
{
    // The dialog is created with new and shown modeless, and its creator keeps no pointer, so it
    // has to delete itself. The warning dialog, a local run modally, does not need this.
    destroyOnClose = true;
    auto* label = new gw::Label(this, reflashText("Select version to upgrade to:"));
    panel_ = new InstalledEcuPanel(this, &storeOf(services_));
    ok_ = gw::makeOkButton(this);
    gw::Button* cancel = gw::makeCancelButton(this);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashSelectEcu.ecuPanel, panel_);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashSelectEcu.okButton, ok_);
    korr::AssignHelpId(*korr::helpIdRegistry.ReflashSelectEcu.cancelButton, cancel);

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxALL, border);
    column->Add(panel_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(buttonRow(ok_, cancel), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    panel_->selectInstalled(connected);
    const int dpi = gw::dpiPercent(this);
    // Multiplying before dividing keeps the integer arithmetic exact enough: at 125 percent the
    // width is 640 * 125 / 100 = 800, while 125 / 100 first would give 1 and lose the scaling.
    SetSize(wxSize(640 * dpi / 100, 480 * dpi / 100));
    CentreOnParent();
    // Comes last so that a stored geometry wins over the default size and the centring above.
    gw::restoreGeometry(*this, services_.user, kGeometryKey);
}

ReflashSelectEcu::~ReflashSelectEcu()
{
    // Saving in the destructor covers each way the dialog can end, OK and Cancel alike; the window
    // still exists while this body runs.
    gw::saveGeometry(*this, services_.user, kGeometryKey);
}

void ReflashSelectEcu::accept()
{
    std::optional<vellora::InstalledEcu> chosen = panel_->selectedInstalledEcu();
    if (!chosen)
        return;
    // The entry leaves with its file's full path: the store may go on
    // without it.
    chosen->installPath = chosen->fullInstallPath(storeOf(services_));
    // Closing can destroy the dialog, so the members needed afterwards are copied to locals first.
    // Past Dialog::accept() no member may be touched.
    const wxWeakRef<wxWindow> parent = parent_;
    const ReflashServices services = services_;
    const bool recovery = recovery_;
    Dialog::accept();
    upgradeToInstalledDefinition(parent, services, *chosen, recovery);
}

void upgradeToInstalledDefinition(const wxWeakRef<wxWindow>& parent,
                                  const ReflashServices& services,
                                  const vellora::InstalledEcu& entry, bool recovery)
{
    // A local is enough: the completion handlers that start() connects capture copies and the
    // mediator, not this object, so they may run after it is gone.
    ReflashEcu reflash(parent.get(), services.mediator, services.user, entry, recovery);
    try {
        reflash.start();
    } catch (const std::exception& e) {
        // Lands here when, for example, the definition has no firmware image or the backup folder
        // cannot be created. A cancelled calibration question returns normally and shows nothing.
        gw::showError(korr::messageOf(e), wxOK, parent.get());
    }
}

// ---- The procedure ----

void StartReflashProcedure(wxWindow* parent, const ReflashServices& services)
{
    vellora::Ecu* ecu = services.mediator.ecu();
    if (ecu && ecu->commsApi().isReady()) {
        if (showReflashWarning(parent) != DialogAnswer::Ok)
            return;
        // The modal warning ran an event loop in which the unit may have gone, so the pointer from
        // before it must not be used again.
        ecu = services.mediator.ecu();
        if (!ecu)
            return;
        // `recovery` keeps its default of false, so ReflashEcu will ask what to do with the
        // calibration.
        auto* dialog = new ReflashSelectEcu(parent, ecu->commsApi().identity(), services);
        dialog->Show();
        return;
    }
    // The connect finishes later, when the parent may already be closed; a plain pointer could
    // dangle by then.
    const wxWeakRef<wxWindow> weakParent(parent);
    vellora::EcuTransactionPtr connect(new vellora::EcuConnect(2));
    // The handler copies `services`, but that struct holds references, so the mediator and the
    // settings must still outlive the connect. The parent is tested when the connect completes and
    // again when the queued call runs, as it can close in between. A failed connect ends the
    // procedure here.
    services.mediator.runWithProgress(
        connect.get(), reflashText("Connect"),
        [weakParent, services](vellora::EcuError code, vellora::EcuTransaction*) {
            // Once the connect's completion has run through: the warning is
            // modal.
            if (code == 0 && weakParent)
                weakParent->CallAfter([weakParent, services] {
                    if (weakParent)
                        StartReflashProcedure(weakParent.get(), services);
                });
        });
}

} // namespace txcore
