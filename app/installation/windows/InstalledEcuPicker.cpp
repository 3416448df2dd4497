#include "app/installation/windows/InstalledEcuPicker.h"

#include "app/installation/windows/InstalledEcuPanel.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxisAutoVariable.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <cmath>
#include <utility>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

InstalledEcuPickerDlg::InstalledEcuPickerDlg(wxWindow* parent, const korr::String& title,
                                             vellora::EcuInstallHandler* store,
                                             korr::ISettings* settings)
    : gw::Dialog(parent, title.empty() ? korr::String("Select ECU") : title,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(settings ? settings : &korr::userSettings())
{
    panel_ = new InstalledEcuPanel(this, store);
    ok_ = new gw::Button(this, korr::String("&Ok"), 0, wxID_OK);
    auto* cancel = new gw::Button(this, korr::String("&Cancel"), 0, wxID_CANCEL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0, wxRIGHT, 5);
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel_, 1, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(column);
    SetSize(gw::scaleByDpi(this, 320, 320));
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != this)
        CentreOnParent();
    else
        Centre();
    gw::onUiUpdate(*ok_, [this](wxUpdateUIEvent& event) { event.Enable(okAllowed()); });
    ok_->Enable(okAllowed());
    panel_->activated.connect(this, [this] { endModal(wxID_OK); });
    gw::restoreGeometry(*this, *settings_, korr::String(kGeometryKey));
    fitContents();
}

bool InstalledEcuPickerDlg::Show(bool show)
{
    if (show && !IsShown())
        fitContents();
    return gw::Dialog::Show(show);
}

void InstalledEcuPickerDlg::fitContents()
{
    Layout();
    const wxSize least = GetSizer()->ComputeFittingClientSize(this);
    wxSize client = GetClientSize();
    client.IncTo(least);
    // The versions' columns share their grid's width in proportion to their
    // contents' widths: the grid is widened to their sum.
    gw::ModelGridAuto* versions = panel_->versionsGrid();
    if (const auto* axis = dynamic_cast<const korr::gui::GridAxisAutoVariable*>(
            &std::as_const(*versions).columnAxis())) {
        const int wanted = int(std::ceil(axis->weightSum())) +
                           wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, versions);
        const int shown = versions->viewport()->GetClientSize().x;
        if (wanted > shown)
            client.x += wanted - shown;
    }
    // The display it is shown on, else its parent's, else the first one.
    wxWindow* parent = GetParent();
    wxWindow* placed = IsShown() ? this : parent && parent->IsShownOnScreen() ? parent : nullptr;
    const int display = placed ? wxDisplay::GetFromWindow(placed) : wxNOT_FOUND;
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxSize frame = ClientToWindowSize(wxSize(0, 0));
    client.DecTo(wxSize(area.width - frame.x, area.height - frame.y));
    SetMinClientSize(least);
    if (client != GetClientSize())
        SetClientSize(client);
    Layout();
}

InstalledEcuPickerDlg::~InstalledEcuPickerDlg()
{
    gw::saveGeometry(*this, *settings_, korr::String(kGeometryKey));
}

bool InstalledEcuPickerDlg::okAllowed() const
{
    return !panel_->namesGrid()->selection().isEmpty() &&
           !panel_->versionsGrid()->selection().isEmpty() && panel_->selectedVersionRow() >= 0;
}

bool InstalledEcuPickerDlg::selectInstalled(const vellora::EcuIdentity& identity)
{
    return panel_->selectInstalled(identity);
}

bool InstalledEcuPickerDlg::selectNameVersion(const std::string& name, const std::string& version)
{
    return panel_->selectNameVersion(name, version);
}

void InstalledEcuPickerDlg::installSelectedIfNeeded()
{
    panel_->installSelectedIfNeeded();
}

std::optional<vellora::InstalledEcu> InstalledEcuPickerDlg::selectedInstalledEcu() const
{
    return panel_->selectedInstalledEcu();
}

std::shared_ptr<vellora::Vdf> InstalledEcuPickerDlg::selectedDefinition()
{
    const std::optional<vellora::InstalledEcu> entry = selectedInstalledEcu();
    if (!entry)
        return nullptr;
    try {
        std::shared_ptr<vellora::Vdf> vdf = panel_->store().loadDefinition({entry->identity});
        if (!vdf)
            throw korr::Exception(korr::String("No installed definition serves \"%0\".")
                                      .arg(entry->identity.displayNameOrUnknown()));
        return vdf;
    } catch (const korr::Exception& e) {
        gw::showError(korr::String("Failed to open ECU definition file:\n\n") + e.message(), wxOK,
                      this);
        return nullptr;
    }
}

InstalledEcuPickerRunner installedEcuPickerDialogRunner(vellora::EcuInstallHandler* store)
{
    return [store](wxWindow* parent, const vellora::EcuIdentity* preselect,
                   vellora::InstalledEcu& chosen) {
        InstalledEcuPickerDlg dialog(parent, korr::String(), store);
        if (preselect)
            dialog.selectInstalled(*preselect);
        if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
            return false;
        dialog.installSelectedIfNeeded();
        const std::optional<vellora::InstalledEcu> entry = dialog.selectedInstalledEcu();
        if (!entry)
            return false;
        vellora::InstalledEcu installed;
        if (!dialog.panel()->store().findInstallation({entry->identity}, installed))
            return false;
        chosen = installed;
        return true;
    };
}

InstalledEcuPicker::InstalledEcuPicker(wxWindow* parent, vellora::EcuInstallHandler* store)
    : gw::ButtonEdit(parent, korr::String(), korr::String("...")),
      choice_(store ? *store : vellora::EcuInstallHandler::instance())
{
    button()->clicked.connect(this, [this] { choose(); });
}

InstalledEcuPicker::~InstalledEcuPicker() = default;

void InstalledEcuPicker::showChoice()
{
    gw::ButtonEdit::setValue(choice_.text());
}

void InstalledEcuPicker::setValue(const EcuNameVersionPair& value)
{
    choice_.setValue(value);
    showChoice();
}

void InstalledEcuPicker::setValue(const vellora::EcuIdentity& identity)
{
    setIdentity(identity);
}

void InstalledEcuPicker::setPath(const korr::String& path)
{
    choice_.setPath(path);
    showChoice();
}

void InstalledEcuPicker::setIdentity(const vellora::EcuIdentity& identity)
{
    choice_.setIdentity(identity);
    showChoice();
}

void InstalledEcuPicker::setIdentities(const vellora::EcuIdentityList& identities)
{
    choice_.setIdentities(identities);
    showChoice();
}

void InstalledEcuPicker::choose()
{
    InstalledEcuPickerDlg dialog(this, title_, &choice_.store());
    EcuNameVersionPair wanted = choice_.value();
    if (wanted.first.empty())
        wanted.first = defaultName_.toUtf8();
    dialog.selectNameVersion(wanted.first, wanted.second);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    dialog.installSelectedIfNeeded();
    const std::optional<vellora::InstalledEcu> entry = dialog.selectedInstalledEcu();
    if (!entry)
        return;
    const EcuNameVersionPair chosen{entry->identity.name(), entry->identity.version()};
    if (chosen == choice_.value())
        return;
    setValue(chosen);
    changed();
}

} // namespace txcore
