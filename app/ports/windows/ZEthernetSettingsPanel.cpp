/*
 * Lets the user enter an Ethernet port by host, port number and timeout adjustment. Text goes
 * straight between the edits and the settings, with no model between: loadSettings fills the edits
 * silently, while resetToDefaults fills them so that the change is reported. Numbers are checked
 * and limited when saveSettings reads them.
 */
#include "app/ports/windows/ZEthernetSettingsPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace txcore {

namespace {

// The validator filters typed characters, not the form of the number: "1-2" can be entered and is
// read as 0 later. The lengths fit the longest values, 11 for "-2147483648" and 5 for "65535".
wxTextCtrl* numberEdit(wxWindow* parent, bool allowSign)
{
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    validator.SetCharIncludes(allowSign ? "-0123456789" : "0123456789");
    auto* edit = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, 0, validator);
    edit->SetMaxLength(allowSign ? 11 : 5);
    return edit;
}

// The decimal number of the text; 0 for text that is none, kept in range.
std::int64_t readNumber(const wxString& text, std::int64_t low, std::int64_t high)
{
    long long value = 0;
    // ToLongLong fails unless the whole text is a number, so an empty field gives 0. That 0 is not
    // limited to the range; both callers use ranges that contain it.
    if (!text.ToLongLong(&value, 10))
        return 0;
    // With the port's range, 99999 fits the five characters and becomes 65535.
    return value < low ? low : value > high ? high : value;
}

} // namespace

korr::String formatIpAddress(std::uint32_t address)
{
    return korr::String(L"%0.%1.%2.%3")
        .arg(static_cast<unsigned>(address >> 24))
        .arg(static_cast<unsigned>((address >> 16) & 0xFF))
        .arg(static_cast<unsigned>((address >> 8) & 0xFF))
        .arg(static_cast<unsigned>(address & 0xFF));
}

ZEthernetSettingsPanel::ZEthernetSettingsPanel(wxWindow* parent, korr::ISettings& store)
    : SettingsPanel(parent), settings_(store), host_(new wxTextCtrl(this, wxID_ANY)),
      port_(numberEdit(this, false)), timeout_(numberEdit(this, true)),
      reset_(new wxButton(this, wxID_ANY, korr::translate(L"Reset to Defaults")))
{
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    const auto row = [&](const wchar_t* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    row(L"Host", host_);
    row(L"Port", port_);
    row(L"Timeout Adjust", timeout_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 8);
    sizer->Add(reset_, 0, wxLEFT, 8);
    SetSizer(sizer);
    // The edits share one handler, so there is no guard flag here; code that must stay silent uses
    // ChangeValue.
    for (wxTextCtrl* edit : {host_, port_, timeout_})
        edit->Bind(wxEVT_TEXT, &ZEthernetSettingsPanel::onControlChanged, this);
    reset_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetToDefaults(); });
}

// ChangeValue sends no wxEVT_TEXT, so loading does not count as a change by the user. Stored
// numbers are shown as they are, without the limits applied on saving.
void ZEthernetSettingsPanel::loadSettings()
{
    host_->ChangeValue(settings_.zethernetHost().value());
    port_->ChangeValue(korr::String(L"%0").arg(
        static_cast<long long>(settings_.integer(portkey::ZethernetPort).value())));
    timeout_->ChangeValue(korr::String(L"%0").arg(
        static_cast<long long>(settings_.integer(portkey::ZethernetTimeoutAdjust).value())));
}

// SetValue sends wxEVT_TEXT, so the reset is reported like typing. The settings keep their old
// values until saveSettings.
void ZEthernetSettingsPanel::resetToDefaults()
{
    host_->SetValue("127.0.0.1");
    port_->SetValue(korr::String(L"%0").arg(static_cast<unsigned>(kDefaultPort)));
    timeout_->SetValue("0");
}

void ZEthernetSettingsPanel::saveSettings()
{
    const korr::String host(host_->GetValue());
    // Read once for both the name and the key, so they agree: "99999" is named and stored as
    // 65535.
    const std::int64_t port = readNumber(port_->GetValue(), 0, 65535);
    settings_.selectedType().setValue(korr::PortEthernet);
    settings_.selectedName().setValue(
        korr::String(korr::translate(L"Ethernet %0:%1")).arg(host).arg(static_cast<long long>(port)));
    settings_.zethernetHost().setValue(host);
    settings_.integer(portkey::ZethernetPort).setValue(port);
    settings_.integer(portkey::ZethernetTimeoutAdjust)
        .setValue(readNumber(timeout_->GetValue(), INT32_MIN, INT32_MAX));
}

} // namespace txcore
