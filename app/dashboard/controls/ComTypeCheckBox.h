#pragma once
// ComTypeCheckBox: a check box bound to an on/off ECU value. It is checked
// while the value (scaled, of the object's first element) is not zero;
// the user's click writes 1 or 0 (as an unsigned byte, scaled, write flags
// 2). It follows the calibration's and the live memory's changes of the
// object's bytes (a change list that names no bytes counts as a change of
// everything). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/CheckBox.h"

#include <vector>

namespace vellora {
class ComType;
class ICalibration;
class MetaObject;
struct ChangeDetail;
} // namespace vellora

namespace txcore {

class ComTypeCheckBox : public korr::gui::wx::CheckBox
{
public:
    ComTypeCheckBox(wxWindow* parent, vellora::ComType* object, vellora::ICalibration* calibration,
                    const korr::String& label);
    ~ComTypeCheckBox() override;

    vellora::ComType* object() const;
    // Shows the object's value again.
    void refresh();

private:
    void write(bool checked);
    void onChanges(const std::vector<vellora::ChangeDetail>& changes);

    korr::GuardedPtr<vellora::MetaObject> object_;
    vellora::ICalibration* calibration_;
    korr::String name_;
    bool refreshing_ = false;
    korr::SignalConnectionTemporary connections_[2];
};

} // namespace txcore
