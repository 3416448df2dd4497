/*
 * Builds the XCP over CAN controls and moves values between them and model_. showModel() writes
 * the model into the controls and takeControls() copies them back; loading, saving, resetting and
 * the A2L import combine these two with a call to the model. updating_ is raised while code
 * refills the controls, so that events from this do not count as user edits. loadSettings() has to
 * run before saveSettings(), because the constructor leaves the controls unfilled and
 * takeControls() would copy their blank state into the model.
 */
#include "gui/portsettings/XcpCanSettingsPanel.h"

#include "gui/portsettings/A2lFileChooser.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>

namespace txcore {
namespace {

wxString canIdText(std::uint32_t id)
{
    return wxString::Format("0x%X", id);
}

// A CAN identifier as typed: hexadecimal with "0x", else decimal.
bool parseCanId(const wxString& text, std::uint32_t& out)
{
    const std::string s = text.ToStdString();
    if (s.empty())
        return false;
    try {
        std::size_t used = 0;
        // Base 0 lets the prefix choose the base, so "0x7E1" gives 2017 and "2017" gives the same
        // identifier.
        const unsigned long v = std::stoul(s, &used, 0);
        // Partly read text is refused: "12ab" stops after two of its four characters. The range
        // test matters where unsigned long has 64 bits, since the cast below would drop the upper
        // half.
        if (used != s.size() || v > 0xFFFFFFFFul)
            return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    } catch (const std::exception&) {
        // std::stoul throws when there is no number to read or it overflows. As on the other
        // failing paths, out keeps its old value, which takeControls() relies on.
        return false;
    }
}

} // namespace

XcpCanSettingsPanel::XcpCanSettingsPanel(wxWindow* parent, korr::Settings& settings,
                                         ICanPortSource& ports)
    : SettingsPanel(parent), model_(settings, ports)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(1);
    auto row = [&](const wchar_t* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    port_ = new wxChoice(this, wxID_ANY);
    bitRate_ = new wxChoice(this, wxID_ANY);
    hostId_ = new wxTextCtrl(this, wxID_ANY);
    clientId_ = new wxTextCtrl(this, wxID_ANY);
    broadcastId_ = new wxTextCtrl(this, wxID_ANY);
    row(L"CAN Port", port_);
    row(L"Bit Rate", bitRate_);
    row(L"Host CAN ID", hostId_);
    row(L"Client CAN ID", clientId_);
    row(L"Broadcast CAN ID", broadcastId_);
    top->Add(grid, 0, wxEXPAND | wxALL, FromDIP(8));

    blockMode_ = new wxCheckBox(this, wxID_ANY, korr::translate(L"Enable client block mode"));
    incremental_ =
        new wxCheckBox(this, wxID_ANY, korr::translate(L"Block mode: Incremental CAN IDs"));
    incremental_->SetToolTip(korr::translate(
        L"When writing data to ECU, each block can be assigned incremental CAN ID (if supported "
        L"by ECU)"));
    top->Add(blockMode_, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    top->Add(incremental_, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));

    udpGroup_ = new wxStaticBoxSizer(wxVERTICAL, this, korr::translate(L"CAN over UDP"));
    auto* udpGrid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    udpGrid->AddGrowableCol(1);
    // The group's controls are children of the static box, so hiding the box hides them with it.
    wxWindow* box = udpGroup_->GetStaticBox();
    remoteHost_ = new wxTextCtrl(box, wxID_ANY);
    remotePort_ = new wxSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, 65535);
    localPort_ = new wxSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 0, 65535);
    auto udpRow = [&](const wchar_t* label, wxWindow* control) {
        udpGrid->Add(new wxStaticText(box, wxID_ANY, korr::translate(label)), 0,
                     wxALIGN_CENTER_VERTICAL);
        udpGrid->Add(control, 1, wxEXPAND);
    };
    udpRow(L"Remote Host", remoteHost_);
    udpRow(L"Remote Port", remotePort_);
    udpRow(L"Local Port", localPort_);
    udpGroup_->Add(udpGrid, 1, wxEXPAND | wxALL, FromDIP(4));
    top->Add(udpGroup_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* load = new wxButton(this, wxID_ANY, korr::translate(L"Load from A2L"));
    auto* reset = new wxButton(this, wxID_ANY, korr::translate(L"Reset to Defaults"));
    buttons->Add(load, 0, wxRIGHT, FromDIP(8));
    buttons->Add(reset);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(top);

    port_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onPortChanged(); });
    // Shared by the controls that need no further reaction to a change. The port choice has its
    // own handler because a new port also affects the bit rates and the UDP group.
    auto modifiedByUser = [this](wxEvent&) {
        if (!updating_)
            markModified();
    };
    bitRate_->Bind(wxEVT_CHOICE, modifiedByUser);
    for (wxTextCtrl* edit : {hostId_, clientId_, broadcastId_, remoteHost_})
        edit->Bind(wxEVT_TEXT, modifiedByUser);
    for (wxCheckBox* check : {blockMode_, incremental_})
        check->Bind(wxEVT_CHECKBOX, modifiedByUser);
    for (wxSpinCtrl* spin : {remotePort_, localPort_})
        spin->Bind(wxEVT_SPINCTRL, modifiedByUser);
    load->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { loadFromA2l(); });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetToDefaults(); });
}

// Reads the box's own shown flag, which showModel() and onPortChanged() set through the sizer, so
// the answer does not depend on whether the panel itself is on screen.
bool XcpCanSettingsPanel::canOverUdpShown() const
{
    return udpGroup_->GetStaticBox()->IsShown();
}

void XcpCanSettingsPanel::fillBitRates()
{
    std::vector<std::uint32_t> rates = model_.bitRates();
    // A rate that the port does not list is still offered, so refilling the list never changes the
    // model's rate. With rates 250000 and 500000 and a model rate of 300000, the choice gets a
    // third entry, selected at index 2.
    if (std::find(rates.begin(), rates.end(), model_.bitRate) == rates.end())
        rates.push_back(model_.bitRate);
    bitRate_->Clear();
    for (std::uint32_t rate : rates) {
        bitRate_->Append(wxString::Format("%u", rate));
        if (rate == model_.bitRate)
            bitRate_->SetSelection(static_cast<int>(bitRate_->GetCount()) - 1);
    }
}

void XcpCanSettingsPanel::showModel()
{
    updating_ = true;
    port_->Clear();
    for (const CanPortEntry& entry : model_.ports())
        port_->Append(entry.name);
    port_->SetSelection(model_.selectedPort() >= 0 ? model_.selectedPort() : wxNOT_FOUND);
    fillBitRates();
    // ChangeValue() sends no text event, unlike SetValue() on a text control.
    hostId_->ChangeValue(canIdText(model_.hostId));
    clientId_->ChangeValue(canIdText(model_.clientId));
    broadcastId_->ChangeValue(canIdText(model_.broadcastId));
    blockMode_->SetValue(model_.clientBlockMode);
    incremental_->SetValue(model_.incrementalCanIds);
    remoteHost_->ChangeValue(model_.remoteHost);
    remotePort_->SetValue(model_.remotePort);
    localPort_->SetValue(model_.localPort);
    // Showing or hiding a sizer item does not move its neighbours; the Layout() call after it
    // closes or opens the gap.
    GetSizer()->Show(udpGroup_, model_.showsCanOverUdp(), true);
    Layout();
    updating_ = false;
}

// Copies the controls into the model without writing anything back to them. An identifier that
// does not parse leaves the model's previous one in place, and the field keeps what was typed.
void XcpCanSettingsPanel::takeControls()
{
    model_.selectPort(port_->GetSelection());
    unsigned long rate = 0;
    // The rate is read back from the entry's own text, as fillBitRates() wrote it. With nothing
    // selected the model's rate stays.
    if (bitRate_->GetSelection() != wxNOT_FOUND &&
        bitRate_->GetString(static_cast<unsigned>(bitRate_->GetSelection())).ToULong(&rate))
        model_.bitRate = static_cast<std::uint32_t>(rate);
    parseCanId(hostId_->GetValue(), model_.hostId);
    parseCanId(clientId_->GetValue(), model_.clientId);
    parseCanId(broadcastId_->GetValue(), model_.broadcastId);
    model_.clientBlockMode = blockMode_->GetValue();
    model_.incrementalCanIds = incremental_->GetValue();
    model_.remoteHost = korr::String(remoteHost_->GetValue());
    model_.remotePort = remotePort_->GetValue();
    model_.localPort = localPort_->GetValue();
}

void XcpCanSettingsPanel::onPortChanged()
{
    // The model must know the new port before it is asked for bit rates and for the UDP group's
    // visibility. This also stores the selected rate, which fillBitRates() then keeps. The
    // identifier fields are not rewritten, so half-typed text survives a port change.
    takeControls();
    updating_ = true;
    fillBitRates();
    GetSizer()->Show(udpGroup_, model_.showsCanOverUdp(), true);
    Layout();
    updating_ = false;
    markModified();
}

// Overwrites unsaved entries: unlike the save, reset and A2L paths, this one does not read the
// controls first.
void XcpCanSettingsPanel::loadSettings()
{
    model_.load();
    showModel();
    setModified(false);
}

void XcpCanSettingsPanel::saveSettings()
{
    takeControls();
    model_.save();
    setModified(false);
}

void XcpCanSettingsPanel::resetToDefaults()
{
    // showModel() rewrites the controls from the model, so entries have to be stored first, or
    // whatever reset() leaves alone would fall back to older values.
    takeControls();
    model_.reset();
    showModel();
    setModified(true);
}

void XcpCanSettingsPanel::loadFromA2l()
{
    takeControls();
    const A2lFillResult result =
        model_.loadFromA2l(chooser_ ? chooser_ : a2lFileDialogChooser(this));
    // The two results are tested separately: a result with both an error and applied values shows
    // the message and still updates the panel. If nothing was applied, the controls and the
    // modified state stay as they were.
    if (!result.error.empty())
        korr::gui::wx::showError(result.error, wxOK, this);
    if (result.applied) {
        showModel();
        setModified(true);
    }
}

} // namespace txcore
