#pragma once
// korr::gui::wx::TEnumerationCombo<Base>: a combo (ComboBox or
// ComboBoxNative) bound to an ECU object that has an enumeration. It lists
// the enumeration's texts in order, shows the object's current value in the
// bound calibration and writes the text the user chooses back into it. A
// double click cycles the values.
//
// It follows the calibration: when a change touches the object (an empty
// list of changes touches everything) and the value's text differs from the
// combo's, the combo shows it. What the combo shows of the calibration (on
// binding or on such a change) is never written back: only a choice made
// in the combo writes, so showing a value marks nothing as changed.
//
// The binding names the object and the calibration to read and write; a
// binding without a calibration uses the one attached to the object's
// definition. Neither is owned; either may die first: the combo forgets an
// object that dies, and a calibration that announces its end (destroyed).
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ComboBoxNative.h"

#include <type_traits>
#include <vector>
#include <wx/window.h>
#include <wx/wupdlock.h>

namespace korr::gui::wx {

struct EnumerationBinding
{
    vellora::EcuObject* object = nullptr;
    // Null: the calibration attached to the object's definition.
    vellora::ICalibration* calibration = nullptr;
};

template <class Base>
class TEnumerationCombo : public Base
{
    static_assert(std::is_base_of_v<ComboBox, Base> || std::is_base_of_v<ComboBoxNative, Base>);

public:
    explicit TEnumerationCombo(wxWindow* parent) : Base(parent, wxCB_READONLY)
    {
        this->bindDoubleClickCycling();
    }
    TEnumerationCombo(wxWindow* parent, const EnumerationBinding& binding,
                      long style = wxCB_READONLY)
        : Base(parent, style)
    {
        this->bindDoubleClickCycling();
        bind(binding);
    }
    ~TEnumerationCombo() override
    {
        disconnectCalibration();
        if (bound_)
            bound_->destroyed.disconnect(this);
    }

    void bind(const EnumerationBinding& binding)
    {
        {
            ShowingScope showing(*this);
            this->clear();
        }
        object_ = binding.object;
        if (bound_ && bound_ != connected_)
            bound_->destroyed.disconnect(this);
        bound_ = binding.calibration;
        if (bound_)
            bound_->destroyed.connect(this, &TEnumerationCombo::onCalibrationDestroyed);
        vellora::EcuObject* object = object_.get();
        if (!object)
            return;
        vellora::Enumeration* enumeration = object->enumeration(calibration());
        if (!enumeration)
            return;
        {
            wxWindowUpdateLocker frozen(this);
            this->append(enumeration->names());
            show(object->getText(0, calibration()));
        }
        vellora::ICalibration* target = calibration();
        if (target != connected_) {
            disconnectCalibration();
            connected_ = target;
            if (target) {
                target->calChanged.connect(this, &TEnumerationCombo::onCalibrationChanged);
                target->destroyed.connect(this, &TEnumerationCombo::onCalibrationDestroyed);
            }
        }
    }

    vellora::EcuObject* object() const { return object_.get(); }
    // The calibration the combo reads and writes, or null.
    vellora::ICalibration* calibration() const
    {
        if (bound_)
            return bound_;
        return object_ ? object_->calibration() : nullptr;
    }

    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
    {
        vellora::EcuObject* object = object_.get();
        if (!object || !touches(*object, changes))
            return;
        const String value = object->getText(0, calibration());
        if (value != this->text())
            show(value);
    }

protected:
    void onSelectionChanged(int index) override
    {
        if (!showing_) {
            if (vellora::EcuObject* object = object_.get())
                object->setText(this->text(), 0, calibration());
        }
        Base::onSelectionChanged(index);
    }

private:
    struct ShowingScope
    {
        explicit ShowingScope(TEnumerationCombo& combo) : combo(combo), was(combo.showing_)
        {
            combo.showing_ = true;
        }
        ~ShowingScope() { combo.showing_ = was; }
        TEnumerationCombo& combo;
        bool was;
    };

    static bool touches(const vellora::EcuObject& object,
                        const std::vector<vellora::ChangeDetail>& changes)
    {
        if (changes.empty())
            return true;
        vellora::DataRangeList ranges;
        ranges.addObject(object);
        return ranges.touches(changes);
    }

    // Shows a text that came from the calibration: the signals go out, the
    // text is not written back.
    void show(const String& value)
    {
        ShowingScope showing(*this);
        if constexpr (std::is_base_of_v<ComboBox, Base>)
            this->setText(value);
        else
            this->setValue(value);
    }

    void onCalibrationDestroyed(vellora::ICalibration* calibration)
    {
        if (calibration == connected_)
            connected_ = nullptr;
        if (calibration == bound_)
            bound_ = nullptr;
    }

    void disconnectCalibration()
    {
        if (connected_) {
            connected_->calChanged.disconnect(this);
            if (connected_ != bound_)
                connected_->destroyed.disconnect(this);
        }
        connected_ = nullptr;
    }

    GuardedPtr<vellora::EcuObject> object_;
    // Calibrations are no guarded objects: these two are cleared by their
    // destroyed signal.
    vellora::ICalibration* bound_ = nullptr;
    vellora::ICalibration* connected_ = nullptr;
    bool showing_ = false;
};

using EnumerationCombo = TEnumerationCombo<ComboBox>;
using EnumerationComboNative = TEnumerationCombo<ComboBoxNative>;

} // namespace korr::gui::wx
