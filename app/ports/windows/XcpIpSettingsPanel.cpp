/*
 * Edits host, port and block mode for XCP over TCP or UDP; the transport given to the constructor
 * goes to the model, and the panel itself treats both alike. showModel and takeControls carry
 * values between model and controls, and the stored settings are written by saveSettings alone.
 * Reset and A2L loading read the controls first, then show the result and mark the panel modified.
 */
#include "app/ports/windows/XcpIpSettingsPanel.h"

#include "app/ports/windows/A2lFileChooser.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace txcore {

XcpIpSettingsPanel::XcpIpSettingsPanel(wxWindow* parent, korr::Settings& settings,
                                       XcpIpSettingsModel::Transport transport)
    : SettingsPanel(parent), model_(settings, transport)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(1);
    host_ = new wxTextCtrl(this, wxID_ANY);
    // The control itself limits the port to 0 to 65535, so takeControls copies it without a check.
    port_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxSP_ARROW_KEYS, 0, 65535);
    grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(L"Host Name")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(host_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(L"IP Port Number")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(port_, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, FromDIP(8));

    blockMode_ = new wxCheckBox(this, wxID_ANY, korr::translate(L"Enable client block mode"));
    blockMode_->SetToolTip(korr::translate(
        L"Can increase speed of reading calibration data in some cases (depending upon ECU)."));
    top->Add(blockMode_, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* load = new wxButton(this, wxID_ANY, korr::translate(L"Load from A2L"));
    auto* reset = new wxButton(this, wxID_ANY, korr::translate(L"Reset to Defaults"));
    buttons->Add(load, 0, wxRIGHT, FromDIP(8));
    buttons->Add(reset);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(top);

    // One handler serves the three controls; it takes wxEvent& because their event types differ.
    // It ignores events sent while showModel is at work.
    auto modifiedByUser = [this](wxEvent&) {
        if (!updating_)
            setModified(true);
    };
    host_->Bind(wxEVT_TEXT, modifiedByUser);
    port_->Bind(wxEVT_SPINCTRL, modifiedByUser);
    blockMode_->Bind(wxEVT_CHECKBOX, modifiedByUser);
    load->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { loadFromA2l(); });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetToDefaults(); });
}

void XcpIpSettingsPanel::showModel()
{
    updating_ = true;
    // ChangeValue sends no wxEVT_TEXT, unlike SetValue; updating_ covers events from the other
    // two.
    host_->ChangeValue(model_.host);
    port_->SetValue(model_.port);
    blockMode_->SetValue(model_.clientBlockMode);
    updating_ = false;
}

void XcpIpSettingsPanel::takeControls()
{
    model_.host = korr::String(host_->GetValue());
    model_.port = port_->GetValue();
    model_.clientBlockMode = blockMode_->GetValue();
}

// Each call reads the stored settings again and replaces unsaved edits. The modified mark is
// cleared last, when the controls match the model.
void XcpIpSettingsPanel::loadSettings()
{
    model_.load();
    showModel();
    setModified(false);
}

void XcpIpSettingsPanel::saveSettings()
{
    takeControls();
    model_.save();
    setModified(false);
}

void XcpIpSettingsPanel::resetToDefaults()
{
    // Anything the reset does not touch keeps its value from the screen.
    takeControls();
    model_.reset();
    showModel();
    setModified(true);
}

void XcpIpSettingsPanel::loadFromA2l()
{
    takeControls();
    const A2lFillResult result =
        model_.loadFromA2l(chooser_ ? chooser_ : a2lFileDialogChooser(this));
    if (!result.error.empty())
        korr::gui::wx::showError(result.error, wxOK, this);
    // An error alone changes no control and leaves the modified mark as it was.
    if (result.applied) {
        showModel();
        setModified(true);
    }
}

} // namespace txcore
