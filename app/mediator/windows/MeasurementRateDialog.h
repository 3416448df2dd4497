#pragma once
// txcore::MeasurementRateDialog: the small modeless dialog that edits the
// fastest measurement interval, the setting "port/fastest_measurement_rate"
// (milliseconds, a double; 10 when absent; 0 means no limit). A spin box
// from 0 to 100 in steps of 1 writes every value it is given at once, with
// no OK or Cancel semantics: OK only closes the dialog, and closing it in any
// other way keeps what was written. A rate label beside it shows the
// interval as a rate ("100 Hz", "Max Rate"). The ECU mediator takes each new
// value to the comms when it hears that the settings changed.
//
// A value below 0 or not a number never reaches the setting. When the
// settings change elsewhere, the spin box takes the stored value without
// writing it back (the rate label keeps its text).
//
// The dialog reads and writes the settings it is given (the application's
// when none, each access asking the application anew). Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

namespace korr {
class ISettings;
}

namespace korr::gui::wx {
class Button;
class IconLabel;
class Label;
class SettingsChangedEvent;
class SpinBoxDouble;
} // namespace korr::gui::wx

namespace txcore {

// The setting's key.
extern const wchar_t* const kFastestMeasurementRateKey;

// The setting; 10.0 when absent or not a finite number.
double readFastestMeasurementRate(const korr::ISettings& settings);

// The rate text of an interval in milliseconds: "Max Rate" (translated) for
// exactly 0; otherwise f = 1000 / x as "%0 Hz", in whole numbers when f is a
// 32-bit integer value, else with one decimal (10 gives "100 Hz", 3 gives
// "333.3 Hz", 2.5 gives "400 Hz").
korr::String measurementRateText(double intervalMs);

class MeasurementRateDialog : public korr::gui::wx::Dialog
{
public:
    // A child of the button that opens it; `settings` null: the
    // application's.
    explicit MeasurementRateDialog(wxWindow* button, korr::ISettings* settings = nullptr);
    ~MeasurementRateDialog() override;

    // Writes a valid interval to the setting and shows its rate; ignores a
    // negative one and not-a-number.
    void setRate(double intervalMs);
    void onSpinValueChanged(double value);
    void onSettingsChanged(korr::gui::wx::SettingsChangedEvent& event);

    korr::gui::wx::SpinBoxDouble* spin() const { return spin_; }
    korr::gui::wx::Label* hzLabel() const { return hzLabel_; }
    korr::gui::wx::Label* unitsLabel() const { return unitsLabel_; }
    korr::gui::wx::IconLabel* iconLabel() const { return iconLabel_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }

private:
    korr::ISettings& settings() const;

    korr::ISettings* settings_;
    bool suppressSpinSignal_ = false;
    korr::gui::wx::IconLabel* iconLabel_ = nullptr;
    korr::gui::wx::SpinBoxDouble* spin_ = nullptr;
    korr::gui::wx::Label* unitsLabel_ = nullptr;
    korr::gui::wx::Label* hzLabel_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
};

} // namespace txcore
