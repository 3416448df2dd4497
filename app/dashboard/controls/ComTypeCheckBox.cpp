/*
 * Keeps a check box and the value of an ECU object in step in both directions. A click passes
 * through the changed signal to write, which stores 1 or 0 and reads the object back. Signals from
 * the calibration pass through onChanges, which drops those outside the object's memory, to the
 * same refresh. The refreshing_ flag keeps a state set by refresh from being written back.
 */
#include "app/dashboard/controls/ComTypeCheckBox.h"

#include "ecu/objects/ComType.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/ICalibration.h"

namespace txcore {

namespace {

// The write flags of a user's edit.
constexpr std::uint8_t kCheckBoxUserWrite = 2;

} // namespace

ComTypeCheckBox::ComTypeCheckBox(wxWindow* parent, vellora::ComType* object,
                                 vellora::ICalibration* calibration, const korr::String& label)
    : CheckBox(parent, label), object_(object),
      calibration_(calibration ? calibration : (object ? object->calibration() : nullptr)),
      name_(object ? object->name() : korr::String())
{
    refresh();
    changed.connect(this, [this](bool checked) {
        if (!refreshing_)
            write(checked);
    });
    if (calibration_) {
        // The slots hold a guarded pointer instead of this: once the box is gone the cast yields
        // null and the call does nothing.
        korr::GuardedPtr<korr::GuardedObject> self(this);
        const auto follow = [self](const std::vector<vellora::ChangeDetail>& changes) {
            if (auto* box = dynamic_cast<ComTypeCheckBox*>(self.get()))
                box->onChanges(changes);
        };
        connections_[0] = calibration_->calChanged.connect(follow);
        connections_[1] = calibration_->volatileChanged.connect(follow);
    }
}

ComTypeCheckBox::~ComTypeCheckBox()
{
    for (auto& connection : connections_)
        connection.disconnect();
}

// Null without an object or once it is destroyed; callers then leave the box as it is.
vellora::ComType* ComTypeCheckBox::object() const
{
    vellora::MetaObject* object = object_.get();
    return object ? object->asComType() : nullptr;
}

void ComTypeCheckBox::refresh()
{
    vellora::ComType* object = this->object();
    if (!object)
        return;
    // An undefined value shows as unchecked. A value of 4 checks the box, yet a later click to
    // check it writes 1, not 4.
    const vellora::Var value = object->readScaled(vellora::SiteIndex(), calibration_);
    // Any bit set counts as on, whatever the option's other values are.
    const bool on = !value.isUndefined() && (value.payload() != 0 || value.toDouble() != 0.0);
    refreshing_ = true;
    SetValue(on);
    refreshing_ = false;
}

void ComTypeCheckBox::write(bool checked)
{
    vellora::ComType* object = this->object();
    if (!object)
        return;
    const vellora::Var value(checked ? 1u : 0u, vellora::VarType::UInt8);
    object->writeScaled(value, vellora::SiteIndex(), kCheckBoxUserWrite, calibration_);
    // A refused write shows the value the object still has.
    refresh();
}

void ComTypeCheckBox::onChanges(const std::vector<vellora::ChangeDetail>& changes)
{
    vellora::ComType* object = this->object();
    if (!object)
        return;
    // An empty list skips the range test and goes straight to refresh.
    if (!changes.empty()) {
        vellora::DataRangeList memory;
        memory.add(object->wholeDataRef(calibration_));
        if (!memory.touches(changes))
            return;
    }
    refresh();
}

} // namespace txcore
