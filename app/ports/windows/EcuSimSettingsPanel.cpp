#include "app/ports/windows/EcuSimSettingsPanel.h"

#include "app/installation/windows/InstalledEcuPicker.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>

namespace txcore {

namespace {

const wchar_t* const kBlockSizes[] = {L"default", L"64", L"128", L"256", L"512"};

// The decimal value of a digits-only field: empty is 0, too large for the
// key is its largest value.
std::int64_t readDecimal(const wxString& text)
{
    unsigned long long value = 0;
    if (text.empty() || !text.ToULongLong(&value, 10))
        return text.empty() ? 0 : std::numeric_limits<std::int64_t>::max();
    if (value > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

} // namespace

korr::String decimalDigitsOnly(const korr::String& text)
{
    std::wstring digits;
    for (wchar_t c : std::wstring(wxString(text).ToStdWstring()))
        if (c >= L'0' && c <= L'9')
            digits.push_back(c);
    return korr::String(wxString(digits));
}

wxTextCtrl* EcuSimSettingsPanel::digitsEdit()
{
    auto* edit = new wxTextCtrl(this, wxID_ANY);
    // Typed and pasted text alike: whatever is not a digit is dropped.
    edit->Bind(wxEVT_TEXT, [this, edit](wxCommandEvent& event) {
        const wxString text = edit->GetValue();
        const wxString digits = wxString(decimalDigitsOnly(korr::String(text)));
        if (digits != text) {
            const long at = edit->GetInsertionPoint();
            edit->ChangeValue(digits);
            edit->SetInsertionPoint(std::min<long>(at, static_cast<long>(digits.length())));
        }
        onControlChanged(event);
    });
    return edit;
}

EcuSimSettingsPanel::EcuSimSettingsPanel(wxWindow* parent, korr::ISettings& settings,
                                         vellora::EcuInstallHandler* store,
                                         std::function<void()> reload)
    : SettingsPanel(parent), settings_(settings), reload_(std::move(reload)), picker_(new InstalledEcuPicker(this, store)),
      blockSize_(new wxChoice(this, wxID_ANY)), eepromSize_(digitsEdit()),
      romChecksum_(digitsEdit()), romSec_(digitsEdit()),
      blockSizeValid_(new wxCheckBox(this, wxID_ANY, korr::translate(L"Block size valid"))),
      crc16_(new wxCheckBox(this, wxID_ANY, korr::translate(L"CRC16 Enabled"))),
      fastCal_(new wxCheckBox(this, wxID_ANY, korr::translate(L"Fast Cal Enabled")))
{
    for (const wchar_t* size : kBlockSizes)
        blockSize_->Append(korr::translate(size));

    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    const auto row = [&](const wchar_t* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    row(L"ECU Definition", picker_);
    row(L"Block Size", blockSize_);
    row(L"EEPROM Size", eepromSize_);
    row(L"ROM Checksum", romChecksum_);
    row(L"ROM Sec", romSec_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 8);
    for (wxCheckBox* box : {blockSizeValid_, crc16_, fastCal_})
        sizer->Add(box, 0, wxLEFT | wxBOTTOM, 8);
    SetSizer(sizer);

    // Filled once from the keys; a later loadSettings keeps what is shown.
    picker_->setValue(EcuNameVersionPair(
        settings_.text(portkey::EcusimEcuName).value().toStdString(),
        settings_.text(portkey::EcusimEcuVersion).value().toStdString()));
    const korr::String size = settings_.ecusimBlockSize().value();
    int selection = 0;
    for (int i = 0; i < static_cast<int>(std::size(kBlockSizes)); ++i)
        if (size == korr::String(kBlockSizes[i]))
            selection = i;
    blockSize_->SetSelection(selection);
    const auto show = [](wxTextCtrl* edit, std::int64_t value) {
        // Stored negatives cannot be typed: they show (and save) as 0.
        edit->ChangeValue(korr::String(L"%0").arg(static_cast<long long>(value < 0 ? 0 : value)));
    };
    show(eepromSize_, settings_.integer(portkey::EcusimEepromSize).value());
    show(romChecksum_, settings_.integer(portkey::EcusimRomChecksum).value());
    show(romSec_, settings_.integer(portkey::EcusimRomsec).value());
    blockSizeValid_->SetValue(settings_.boolean(portkey::EcusimBlocksizeValid).value());
    crc16_->SetValue(settings_.boolean(portkey::EcusimCrc16).value());
    fastCal_->SetValue(settings_.boolean(portkey::EcusimFastCal).value());

    picker_->changed.connect([this] { controlChanged(); });
    blockSize_->Bind(wxEVT_CHOICE, &EcuSimSettingsPanel::onControlChanged, this);
    for (wxCheckBox* box : {blockSizeValid_, crc16_, fastCal_})
        box->Bind(wxEVT_CHECKBOX, &EcuSimSettingsPanel::onControlChanged, this);
}

void EcuSimSettingsPanel::saveSettings()
{
    settings_.selectedType().setValue(korr::PortSimulator);
    const EcuNameVersionPair& picked = picker_->value();
    settings_.text(portkey::EcusimEcuName).setValue(korr::String::fromUtf8(picked.first));
    settings_.text(portkey::EcusimEcuVersion).setValue(korr::String::fromUtf8(picked.second));
    const int selection = blockSize_->GetSelection();
    settings_.ecusimBlockSize().setValue(
        korr::String(kBlockSizes[selection < 0 ? 0 : selection]));
    settings_.integer(portkey::EcusimEepromSize).setValue(readDecimal(eepromSize_->GetValue()));
    settings_.integer(portkey::EcusimRomChecksum).setValue(readDecimal(romChecksum_->GetValue()));
    settings_.integer(portkey::EcusimRomsec).setValue(readDecimal(romSec_->GetValue()));
    settings_.boolean(portkey::EcusimBlocksizeValid).setValue(blockSizeValid_->GetValue());
    settings_.boolean(portkey::EcusimCrc16).setValue(crc16_->GetValue());
    settings_.boolean(portkey::EcusimFastCal).setValue(fastCal_->GetValue());
    settings_.selectedName().setValue(korr::translate(L"ECU Simulator"));
    if (reload_)
        reload_();
}

} // namespace txcore
