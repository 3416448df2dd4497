#pragma once
// korr::ComcodeSelector: the picker of the ECU object a comms-code option
// refers to. Its text field shows the option's value text; its list holds
// the definition's objects that share the memory of the referred object, that
// object first. Typing a parameter's name (any case, old names too) points
// the option at the parameter and corrects the field to the name as the
// definition writes it; any other text is written as the option's value text
// (so a raw code can be typed), an empty one clears the code. Picking an
// object from the list points the option at the object's memory, adjusted
// to the definition's byte order.
//
// For CAN telemetry slots a toggle after the field swaps the slot's byte
// order: it is shown when an option named "<name> bigend" exists (for
// "CTele..." names also the flag of the slot's byte "B" or of the first byte
// of its word "W"), pressed while that option is non-zero. The field and the
// list carry objectDescription of the referred object as tooltip.
//
// `applied` follows each typed or picked write. The selector follows every
// change of the calibration's own bytes (calChanged), not the live values an
// ECU on line keeps reading, which would overwrite what is being typed.
// Writes use write flags 2. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/MetaObject.h"
#include "gui/controls/ModelGridPicker.h"

namespace vellora {
class ComType;
class EcuObject;
class ICalibration;
class Vdf;
} // namespace vellora

class wxButton;

namespace korr {

class MetaObjectListModel;

namespace gui::wx {
class BitmapToggleButton;
}

class ComcodeSelector : public gui::wx::ModelGridPicker
{
public:
    // The calibration holder it picks from (null: none yet).
    ComcodeSelector(wxWindow* parent, vellora::ICalibration* holder, long style = 0);
    // For a grid cell: the definition's calibration and the option at once.
    ComcodeSelector(wxWindow* parent, vellora::Vdf* definition, vellora::ComType* option,
                    long style = 0);
    ~ComcodeSelector() override;

    void setCalibration(vellora::ICalibration* holder);
    vellora::ICalibration* calibration() const { return holder_; }
    // The option edited (null: none) and the element of it.
    void setOption(vellora::ComType* option, const vellora::SiteIndex& element = {});
    vellora::ComType* option() const;

    // The option holding the edited slot's byte order, or null.
    vellora::ComType* byteOrderOption() const;
    // The tooltip text of an object: its mask, then the objects that alias
    // it; empty for null.
    static String objectDescription(vellora::EcuObject* object,
                                    vellora::ICalibration* calibration = nullptr);

    // The typed text applied (what Enter or leaving the field does).
    void applyText(const String& text);
    // The picked object applied (null clears the code).
    void applyObject(vellora::MetaObject* object);
    void toggleByteOrder();
    // The text put into the field and its completion list shown.
    void search(const String& text);
    // Shows the option's value, the list and the toggle again.
    void refresh();

    // The object the option's code refers to, or null.
    vellora::EcuObject* referredObject() const;
    MetaObjectListModel* objects() const { return objects_.get(); }
    gui::wx::BitmapToggleButton* byteOrderButton() const { return byteOrder_; }
    // A small button at the end of the row (the stream grids' extra
    // commands); the caller binds what it does.
    wxButton* addButton(const String& label);

    // After a typed text or a picked object was written.
    Signal<> applied;

    // -- the picker's operations
    bool select(const ModelIndex& index) override;
    void selectByText(const String& text) override;

private:
    void build();
    vellora::Vdf* definition() const;
    void updateToolTips();
    void showValueText();

    vellora::ICalibration* holder_ = nullptr;
    GuardedPtr<vellora::MetaObject> option_;
    vellora::SiteIndex element_;
    RCPtr<MetaObjectListModel> objects_;
    gui::wx::BitmapToggleButton* byteOrder_ = nullptr;
    bool updating_ = false;
    SignalConnectionTemporary changes_;
    SignalConnectionTemporary holderGone_;
};

} // namespace korr
