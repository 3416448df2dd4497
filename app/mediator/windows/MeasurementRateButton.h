#pragma once
// txcore::MeasurementRateButton: the main frame's tool-bar button that shows
// the fastest measurement interval as a rate ("100 Hz", "Max Rate") and
// opens MeasurementRateDialog to change it. The label follows the setting
// whenever the settings change. A click while the button's dialog is open
// shows and raises that dialog and asks for the user's attention to it; no
// second dialog opens. The dialog destroys itself when it closes, and the
// next click makes a new one.
//
// The button reads the settings it is given (the application's when none).
// Main thread only.
#include "gui/widgets/Button.h"

#include "core/foundation/base/GuardedObject.h"

namespace korr {
class ISettings;
}

namespace korr::gui::wx {
class SettingsChangedEvent;
}

namespace txcore {

class MeasurementRateDialog;

class MeasurementRateButton : public korr::gui::wx::Button
{
public:
    explicit MeasurementRateButton(wxWindow* parent, korr::ISettings* settings = nullptr);
    ~MeasurementRateButton() override;

    void onSettingsChanged(korr::gui::wx::SettingsChangedEvent& event);

    double cachedRate() const { return cachedRate_; }
    // The open dialog, or null.
    MeasurementRateDialog* dialog() const { return dialog_.get(); }

protected:
    // The base button's handling, then the dialog (made or brought back).
    void onClicked(wxCommandEvent& event) override;

private:
    korr::ISettings& settings() const;

    korr::ISettings* settings_;
    double cachedRate_ = 0;
    korr::GuardedPtr<MeasurementRateDialog> dialog_;
};

} // namespace txcore
