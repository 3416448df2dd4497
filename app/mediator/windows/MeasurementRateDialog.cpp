/*
 * Reads the interval setting, formats it as a rate and edits it through a spin box. A user's
 * change runs from the spin box's signal through onSpinValueChanged to setRate, which updates the
 * rate label and writes the setting. A settings change runs the other way, from the stored value
 * into the spin box, with a flag raised so that the first path does not write it back.
 */
#include "app/mediator/windows/MeasurementRateDialog.h"

#include "core/foundation/values/Variant.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBoxDouble.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

const wchar_t* const kFastestMeasurementRateKey = L"port/fastest_measurement_rate";

namespace {

constexpr double kDefaultIntervalMs = 10.0;
// The toolkit's default dialog style with a resizable border.
constexpr long kRateDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;
constexpr long kCentredText = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL;

// Restores a flag on every way out of a scope.
class SuppressScope
{
public:
    // The earlier value is put back rather than false, so a scope nested in another leaves the
    // flag raised until the outer one ends.
    explicit SuppressScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~SuppressScope() { flag_ = previous_; }
    SuppressScope(const SuppressScope&) = delete;
    SuppressScope& operator=(const SuppressScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

double readFastestMeasurementRate(const korr::ISettings& settings)
{
    bool ok = false;
    const double rate =
        settings.value(korr::String(kFastestMeasurementRateKey), korr::Variant(kDefaultIntervalMs))
            .toDouble(&ok);
    // A stored value that does not convert, or converts to infinity or not-a-number, gives the
    // default, so callers can compare and divide without meeting either.
    return ok && std::isfinite(rate) ? rate : kDefaultIntervalMs;
}

korr::String measurementRateText(double intervalMs)
{
    // Zero is handled before the division below, which would otherwise give infinity.
    if (intervalMs == 0)
        return korr::translate("Max Rate");
    const double f = 1000.0 / intervalMs;
    // A rate outside the 32-bit range (or not a number) is never a whole
    // 32-bit value: it is shown with one decimal, not truncated.
    const bool inRange = f >= double(std::numeric_limits<std::int32_t>::min()) &&
                         f <= double(std::numeric_limits<std::int32_t>::max());
    // The range test must come first, because converting a double outside the 32-bit range to an
    // integer is undefined. For 8 ms f is 125 and equals its truncation, giving "125 Hz"; for 30
    // ms f is 33.33 and differs from 33, so the line below gives "33.3 Hz".
    if (inRange && f == double(std::int32_t(f)))
        return korr::String(L"%0 Hz").arg(int(std::int32_t(f)));
    return korr::String(L"%0 Hz").arg(f, 'f', 1);
}

MeasurementRateDialog::MeasurementRateDialog(wxWindow* button, korr::ISettings* settings)
    : Dialog(button, korr::String(korr::translate("%0: Measurement Rate")).arg(korr::appName),
             kRateDialogStyle),
      settings_(settings)
{
    const double rate = readFastestMeasurementRate(this->settings());
    iconLabel_ = new gw::IconLabel(this, gw::loadIcon("channels.png"),
                                   korr::translate("Set Fastest Measurement Interval"));
    spin_ = new gw::SpinBoxDouble(this, 0.0, 100.0, rate, 1.0);
    spin_->SetMinSize(wxSize(14 * GetCharWidth(), spin_->GetMinSize().y));
    unitsLabel_ = new gw::Label(this, korr::translate("ms"), kCentredText);
    hzLabel_ = new gw::Label(this, measurementRateText(rate), kCentredText);
    okButton_ = gw::makeOkButton(this);

    const int border = gw::defaultBorder();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(spin_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(unitsLabel_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, border);
    row->Add(hzLabel_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, border);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(iconLabel_, 0, wxEXPAND | wxALL, border);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    // The spacer takes the spare height, so the OK button stays at the bottom when the dialog is
    // made taller.
    column->AddStretchSpacer(1);
    column->Add(okButton_, 0, wxALIGN_RIGHT | wxALL, border);
    SetSizer(column);

    korr::AssignHelpId(korr::defineHelpId("MeasurementRateDialog/label"), iconLabel_);
    korr::AssignHelpId(korr::defineHelpId("MeasurementRateDialog/rate_ms_spin"), spin_);
    korr::AssignHelpId(korr::defineHelpId("MeasurementRateDialog/rate_units"), unitsLabel_);
    korr::AssignHelpId(korr::defineHelpId("MeasurementRateDialog/rate_hz_label"), hzLabel_);
    korr::AssignHelpId(korr::defineHelpId("MeasurementRateDialog/ok"), okButton_);

    SetSize(gw::scaleByDpi(this, 300, 200));
    Centre(wxBOTH);

    // Connected after the spin box has its first value, so building the dialog does not write the
    // setting.
    spin_->valueChanged.connect(this, &MeasurementRateDialog::onSpinValueChanged);
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, &MeasurementRateDialog::onSettingsChanged, this);
}

MeasurementRateDialog::~MeasurementRateDialog() = default;

korr::ISettings& MeasurementRateDialog::settings() const
{
    return settings_ ? *settings_ : gw::appSettings();
}

void MeasurementRateDialog::onSpinValueChanged(double value)
{
    if (!suppressSpinSignal_)
        setRate(value);
}

void MeasurementRateDialog::setRate(double intervalMs)
{
    // Written as a negated comparison because any comparison with not-a-number is false: this form
    // turns away both -1 and not-a-number, while `intervalMs < 0` would let the latter through.
    if (!(intervalMs >= 0))
        return;
    hzLabel_->SetLabel(measurementRateText(intervalMs));
    settings().setValue(korr::String(kFastestMeasurementRateKey), korr::Variant(intervalMs));
    // The new text may be wider or narrower, as from "100 Hz" to "Max Rate", so the row is laid
    // out again.
    Layout();
}

void MeasurementRateDialog::onSettingsChanged(gw::SettingsChangedEvent& event)
{
    event.Skip();
    // Setting the spin box below can raise its value signal, which would lead to setRate and write
    // the setting again from inside the handler of its own change. The flag stops that in
    // onSpinValueChanged.
    SuppressScope suppress(suppressSpinSignal_);
    const double rate = readFastestMeasurementRate(settings());
    if (rate != spin_->value())
        spin_->setValue(rate);
}

} // namespace txcore
