#pragma once
// CalibrationUse: a scope guard for a tool that writes many values of a
// calibration as one user action. For its life the model's calibration (its
// ECU) is held in use, so that the calibration announces the changes to its
// listeners together when the guard ends, and the writes go into one macro
// of the ECU's command history (one undo step; inside a macro someone else
// opened they join that one). The release comes on every path out of the
// scope, a refusal or an exception included. Without an ECU the guard does
// nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

namespace vellora {
class Ecu;
}

namespace korr {

class CommandHistory;
class IMetaObjectModel;

class CalibrationUse
{
public:
    CalibrationUse(vellora::Ecu* ecu, const String& name);
    // The ECU of the model (none without a model).
    CalibrationUse(IMetaObjectModel* model, const String& name);
    ~CalibrationUse();
    CalibrationUse(const CalibrationUse&) = delete;
    CalibrationUse& operator=(const CalibrationUse&) = delete;

private:
    GuardedPtr<vellora::Ecu> ecu_;
    CommandHistory* history_ = nullptr;
    bool macro_ = false;
};

} // namespace korr
