/*
 * Builds the dialog of extra comms options, fills it from the settings and writes them back when
 * the user accepts. The constructor creates the controls, lays them out, calls load and then
 * connects the two boxes that react at once: the multiplier box enables its field and the RTS box
 * may raise a warning. Only accept writes to the settings, so the handlers change nothing but the
 * display. The ECU state just adds a sentence to the warning, and the switches receive just the
 * hot-plug choice.
 */
#include "app/ports/windows/PortSettingsAdditional.h"

#include "core/foundation/base/String.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/Label.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace txcore {

// Both ecu and switches may be null and are tested before use. ecu_ is a GuardedPtr, but switches_
// is a plain pointer, so the object behind it must outlive the dialog. The controls are children
// of the dialog, which destroys them; the members only refer to them.
PortSettingsAdditional::PortSettingsAdditional(wxWindow* parent, PortSettings settings,
                                               IEcuConnectionState* ecu, ICommsSwitches* switches)
    : Dialog(parent, korr::translate(L"Addtional Port Settings")), settings_(settings), ecu_(ecu),
      switches_(switches)
{
    using korr::translate;
    const auto box = [this](const wchar_t* text, const wchar_t* tip = nullptr) {
        auto* check = new wxCheckBox(this, wxID_ANY, translate(text));
        // Boxes made without a tip, such as the three hide filters, skip this, so translate is not
        // handed a null pointer.
        if (tip)
            check->SetToolTip(translate(tip));
        return check;
    };
    hotplug_ = box(L"Enable Hotplugging",
                   L"Hotplugging does not always work for some drivers and can cause stability "
                   L"issues.");
    pulseRts_ = box(L"Pulse RTS on COM ports (disabling can improve performance)",
                    L"Disabling this can speed up comms considerably on some systems,\nbut can "
                    L"result in stability issues with some drivers.");
    multiplierEnable_ =
        box(L"Read timeout multiplier (advanced)",
            L"Increase/decrease comms timeouts.  A multiplier of 1.0 indicates no change.  "
            L"Typically this should not be enabled; may be useful on systems where there is "
            L"high comms latency (e.g. Serial over Ethernet)");
    multiplier_ = new korr::gui::wx::DoubleEdit(this);
    // As wide as the longest text of a multiplier: six significant digits of
    // a value below 1 ("0.888889"), in the field's font as it is drawn here,
    // with the field's own padding. A fixed 30 pixels showed "2." of 2.5.
    const int widest = multiplier_->GetTextExtent(multiplier_->format(8.0 / 9.0)).x;
    const int width = multiplier_->GetSizeFromTextSize(widest).x;
    // Equal minimum and maximum pin the width whatever the sizer does, while -1 leaves the height
    // to the control.
    multiplier_->SetMinSize(wxSize(width, -1));
    multiplier_->SetMaxSize(wxSize(width, -1));
    findMatchingCal_ = box(L"Open matching calibration when connected",
                           L"Automatically searches the disk for a calibration whose data matches "
                           L"that downloaded.");
    throttling_ = box(L"Comms throttling (recommended)");
    hidePcanIsa_ = box(L"Hide PCAN ISA interfaces");
    hideKvaserVirtual_ = box(L"Hide Kvaser virtual interfaces");
    hideVectorVirtual_ = box(L"Hide Vector virtual interfaces");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(6);
    sizer->Add(hotplug_, 0, wxALL, border);
    sizer->Add(pulseRts_, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    auto* multiplierRow = new wxBoxSizer(wxHORIZONTAL);
    multiplierRow->Add(multiplierEnable_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    multiplierRow->Add(multiplier_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    multiplierRow->Add(new korr::gui::wx::Label(this, L"x"), 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(multiplierRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    for (wxCheckBox* check :
         {findMatchingCal_, throttling_, hidePcanIsa_, hideKvaserVirtual_, hideVectorVirtual_})
        sizer->Add(check, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    sizer->Add(new korr::gui::wx::LabelDivider(this), 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(sizer);

    // Runs once the controls exist, since it writes to them. Setting a wxCheckBox in code sends no
    // wxEVT_CHECKBOX, so loading a clear RTS box raises no warning.
    load();
    multiplierEnable_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        multiplier_->Enable(multiplierEnable_->GetValue());
    });
    pulseRts_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { onPulseRts(); });
    CentreOnParent();
}

void PortSettingsAdditional::load()
{
    hotplug_->SetValue(settings_.boolean(portkey::Hotplug).value());
    pulseRts_->SetValue(settings_.boolean(portkey::PulseRts).value());
    multiplierEnable_->SetValue(settings_.boolean(portkey::TimeoutMultiplierEnable).value());
    multiplier_->setValue(settings_.real(portkey::TimeoutMultiplier).value());
    findMatchingCal_->SetValue(settings_.boolean(portkey::FindMatchingCalOnConnect).value());
    throttling_->SetValue(settings_.boolean(portkey::CommsThrottling).value());
    hidePcanIsa_->SetValue(settings_.boolean(portkey::HidePcanIsa).value());
    hideKvaserVirtual_->SetValue(settings_.boolean(portkey::HideKvaserVirtual).value());
    hideVectorVirtual_->SetValue(settings_.boolean(portkey::HideVectorVirtual).value());
    // SetValue above has not run the box's handler; without this line a clear box could stand
    // beside an enabled field.
    multiplier_->Enable(multiplierEnable_->GetValue());
}

korr::String PortSettingsAdditional::rtsWarning() const
{
    korr::String text =
        korr::translate(L"Turning off RTS pulse can result in driver instability with\nATEN and "
                        L"Prolific USB-Serial ports on some Windows XP systems,\nbut can result "
                        L"in much faster comms performance.");
    // Tested on each call, as the connection can change while the dialog is open.
    if (ecu_ && ecu_->isEcuConnected())
        text += korr::translate(
            L"\n\nYou will need to reconnect to the ECU for this change\nto take effect.");
    return text;
}

void PortSettingsAdditional::onPulseRts()
{
    // Only unticking warns. The message offers just OK and the box stays clear; the choice is
    // stored later, by accept.
    if (pulseRts_->GetValue())
        return;
    korr::gui::wx::AppWarningMessageBox(rtsWarning(), wxOK, this);
}

void PortSettingsAdditional::accept()
{
    // A value typed but not yet committed counts as well.
    multiplier_->setText(multiplier_->text());
    // Read once, so that the setting and the running switch receive the same value.
    const bool hotplug = hotplug_->GetValue();
    settings_.boolean(portkey::Hotplug).setValue(hotplug);
    if (switches_)
        switches_->setHotplug(hotplug);
    settings_.boolean(portkey::PulseRts).setValue(pulseRts_->GetValue());
    // Stored even when its box is clear, so a value such as 2.5 is there again when the multiplier
    // is next enabled.
    settings_.real(portkey::TimeoutMultiplier).setValue(multiplier_->value());
    settings_.boolean(portkey::TimeoutMultiplierEnable).setValue(multiplierEnable_->GetValue());
    settings_.boolean(portkey::FindMatchingCalOnConnect).setValue(findMatchingCal_->GetValue());
    settings_.boolean(portkey::CommsThrottling).setValue(throttling_->GetValue());
    settings_.boolean(portkey::HidePcanIsa).setValue(hidePcanIsa_->GetValue());
    settings_.boolean(portkey::HideKvaserVirtual).setValue(hideKvaserVirtual_->GetValue());
    settings_.boolean(portkey::HideVectorVirtual).setValue(hideVectorVirtual_->GetValue());
    // Comes last, so that whoever waits for the modal result finds the settings written.
    endModal(okId);
}

} // namespace txcore
