#pragma once
// The editors of pin-coded values: an option whose value is the code of an
// output pin, an A/D input, a PWM channel or a switch input is chosen from
// the calibration's pin model of that kind (ecu/pins/PinModel.h) in a grid
// picker. A code -n is pin n with inverted logic where the model has
// negative codes.
//
// The selector shows the bound element's pin (its row chosen in the grid,
// the object's own text in the field and as tooltip) and shows it again
// when a calibration change touches the object's memory. Choosing a row in
// the grid writes the row's code; typing a pin's name chooses its row, and a
// typed name after "!" writes the inverted code where the model can invert
// it. Where the model has negative codes an invert toggle ("Invert Logic")
// follows the field: it is pressed while the bound code is inverted, a row
// chosen while it is pressed is written inverted, and toggling it writes the
// bound code negated or plain. The browse action ("...", F4) opens the
// PinSelectorDialog (PinSelectorDialog.h) instead of the drop-down, made
// once and shown again. Values are written as signed 32-bit codes with write
// flags 2. Without a bound object the field is empty and nothing is written.
//
// OutPinSelector, A2DPinSelector, PwmPinSelector and SwitchSelector take
// their model from the object's calibration. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/MetaObject.h"
#include "gui/controls/ModelGridPicker.h"

#include <cstdint>
#include <wx/weakref.h>

namespace vellora {
class ICalibration;
class PinModel;
} // namespace vellora

namespace korr {

class PinSelectorDialog;

namespace gui::wx {
class BitmapToggleButton;
}

class PinSelector : public gui::wx::ModelGridPicker
{
public:
    PinSelector(wxWindow* parent, vellora::PinModel& model, long style);
    ~PinSelector() override;

    // Binds the element (null: none) and shows its pin.
    void setObject(vellora::MetaObject* object, const vellora::SiteIndex& sites = {},
                   vellora::ICalibration* calibration = nullptr);
    vellora::MetaObject* object() const { return object_.get(); }
    vellora::PinModel* pinModel() const { return model_.get(); }
    // "Select %0" with the title of the model's first column.
    const String& title() const { return title_; }
    // Shows the bound element's pin again.
    void refresh();

    // The row's code is written (the inverted one after a typed "!").
    bool select(const ModelIndex& index) override;
    // A leading "!" marks an inverted entry and is not matched.
    void selectByText(const String& text) override;
    // The browse action: the pin selector dialog, centred on the picker.
    void openPopup() override;

    // The invert toggle (null where the model has no negative codes).
    gui::wx::BitmapToggleButton* invertButton() const { return invert_; }
    bool invertPressed() const;
    // What a click on the toggle does once it shows `pressed`.
    void invertToggled(bool pressed);
    // The dialog once browse made it, else null.
    PinSelectorDialog* dialog() const { return dialog_.get(); }

private:
    std::int32_t boundCode() const;
    // Writes the row's code (inverted for a typed "!" entry) and shows it.
    void commitRow(int row, bool typed);
    void write(std::int32_t code);

    GuardedPtr<vellora::PinModel> model_;
    GuardedPtr<vellora::MetaObject> object_;
    vellora::SiteIndex sites_;
    vellora::ICalibration* calibration_ = nullptr;
    String title_;
    bool invertedEntry_ = false;
    bool typing_ = false;
    bool committed_ = false;
    bool refreshing_ = false;
    gui::wx::BitmapToggleButton* invert_ = nullptr;
    wxWeakRef<PinSelectorDialog> dialog_;
    SignalConnectionTemporary changes_;
};

// The four kinds: (parent, object, style) takes the model of the object's
// calibration (the one given, else the object's own) and binds the object.
class OutPinSelector final : public PinSelector
{
public:
    OutPinSelector(wxWindow* parent, vellora::MetaObject& object, const vellora::SiteIndex& sites,
                   vellora::ICalibration& calibration, long style);
};

class A2DPinSelector final : public PinSelector
{
public:
    A2DPinSelector(wxWindow* parent, vellora::MetaObject& object, const vellora::SiteIndex& sites,
                   vellora::ICalibration& calibration, long style);
};

class PwmPinSelector final : public PinSelector
{
public:
    PwmPinSelector(wxWindow* parent, vellora::MetaObject& object, const vellora::SiteIndex& sites,
                   vellora::ICalibration& calibration, long style);
};

class SwitchSelector final : public PinSelector
{
public:
    SwitchSelector(wxWindow* parent, vellora::MetaObject& object, const vellora::SiteIndex& sites,
                   vellora::ICalibration& calibration, long style);
};

} // namespace korr
