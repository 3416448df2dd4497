/*
 * Turns the stored interval into the button's label and a click into one modeless dialog. The rate
 * last shown is cached, so a settings change touches the label only when the stored rate differs.
 * The guarded pointer to the dialog decides whether a click brings a dialog back or makes a new
 * one over the same settings.
 */
#include "app/mediator/windows/MeasurementRateButton.h"

#include "app/mediator/windows/MeasurementRateDialog.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"

#include <wx/app.h>

namespace txcore {

namespace gw = korr::gui::wx;

// The base is built before settings_ is set, so the label text is worked out from the parameter
// and not through settings().
MeasurementRateButton::MeasurementRateButton(wxWindow* parent, korr::ISettings* settings)
    : Button(parent, gw::loadIcon("channels.png"),
             measurementRateText(readFastestMeasurementRate(
                 settings ? static_cast<const korr::ISettings&>(*settings) : gw::appSettings()))),
      settings_(settings)
{
    cachedRate_ = readFastestMeasurementRate(this->settings());
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, &MeasurementRateButton::onSettingsChanged, this);
    SetToolTip(korr::translate("Select Fastest Measurement Rate"));
}

MeasurementRateButton::~MeasurementRateButton() = default;

korr::ISettings& MeasurementRateButton::settings() const
{
    return settings_ ? *settings_ : gw::appSettings();
}

void MeasurementRateButton::onSettingsChanged(gw::SettingsChangedEvent& event)
{
    // Skipping lets the event go on to other handlers; without it the handling would stop here.
    event.Skip();
    const double rate = readFastestMeasurementRate(settings());
    if (rate == cachedRate_)
        return;
    cachedRate_ = rate;
    SetLabel(measurementRateText(rate));
}

void MeasurementRateButton::onClicked(wxCommandEvent& event)
{
    Button::onClicked(event);
    MeasurementRateDialog* open = dialog_.get();
    // A dialog closed in this turn of the loop waits for its deletion: it
    // counts as gone.
    if (open && (open->IsBeingDeleted() || wxPendingDelete.Member(open)))
        open = nullptr;
    if (open) {
        open->Show();
        open->Raise();
        open->RequestUserAttention(wxUSER_ATTENTION_INFO);
        return;
    }
    auto* made = new MeasurementRateDialog(this, settings_);
    dialog_ = made;
    made->destroyOnClose = true;
    made->Show();
    made->Raise();
}

} // namespace txcore
