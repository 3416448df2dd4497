#pragma once
// korr::gui::wx::TEnumerationCombo<Base>: a combo (ComboBox or
// ComboBoxNative) bound to an ECU object that has an enumeration. It lists
// the enumeration's texts in order, shows the object's current value in the
// bound calibration and writes the text the user chooses back into it, through
// its EditorTarget: choosing the entry already shown writes nothing. A double
// click cycles the values.
//
// It follows the calibration: when a change touches the object (an empty
// list of changes touches everything) and the value's text differs from the
// combo's, the combo shows it. What the combo shows of the calibration (on
// binding or on such a change) is never written back: only a choice made
// in the combo writes, so showing a value marks nothing as changed.
//
// The binding names the object, the element (its site list; empty: the
// first element) and the calibration to read and write; a binding without a
// calibration uses the one attached to the object's definition. With a
// change notifier, a choice the user makes tells it, once the choice is
// written (write flags 2) and from a later main-thread message, that editing ended,
// accepted (so that the owner may close the combo). Neither is owned; either may die first: the
// combo forgets an object that dies, and a calibration that announces its end (destroyed). Main
// thread only.
#include "app/value_editors/EditorTarget.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ComboBoxNative.h"

#include <algorithm>
#include <exception>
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
    vellora::SiteIndex sites;
    // Told when the user made a choice; may be null.
    IEditorChangeNotify* notify = nullptr;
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
        notify_ = binding.notify;
        sites_ = vellora::SiteIndex();
        element_ = 0;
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
        sites_ = binding.sites;
        element_ = elementOf(*object, binding.sites);
        {
            wxWindowUpdateLocker frozen(this);
            this->append(enumeration->names());
            show(object->getText(element_, calibration()));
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
        const String value = object->getText(element_, calibration());
        if (value != this->text())
            show(value);
    }

    int element() const { return element_; }

protected:
    void onSelectionChanged(int index) override
    {
        const bool chosen = !showing_;
        if (chosen) {
            const EditorTarget target{object_.get(), sites_, calibration()};
            if (target.isBound())
                target.setText(this->text());
        }
        Base::onSelectionChanged(index);
        if (chosen && notify_)
            this->CallAfter([this] {
                if (notify_)
                    notify_->editorFinished(false);
            });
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

    int elementOf(vellora::EcuObject& object, const vellora::SiteIndex& sites)
    {
        if (sites.count == 0)
            return 0;
        try {
            return std::max(0, object.siteElement(sites, calibration()));
        } catch (const std::exception&) {
            return 0;
        }
    }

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
    IEditorChangeNotify* notify_ = nullptr;
    vellora::SiteIndex sites_;
    int element_ = 0;
    bool showing_ = false;
};

using EnumerationCombo = TEnumerationCombo<ComboBox>;
using EnumerationComboNative = TEnumerationCombo<ComboBoxNative>;

} // namespace korr::gui::wx
