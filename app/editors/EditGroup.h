#pragma once
// EditGroup: one user action on a calibration object (a step over a
// selection, a typed value, a paste, a copy fill) as one undo step. For its
// life the writes the object model makes through its ECU go into one macro
// of the ECU's command history, and the calibration holds its change
// announcements back until the group ends (one announcement for the batch).
// Inside a macro someone else opened the writes join that one. Without a
// model, ECU or history the group does nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

namespace vellora {
class Ecu;
}

namespace korr {

class CommandHistory;
class IMetaObjectModel;

class EditGroup
{
public:
    EditGroup(IMetaObjectModel* model, const String& name);
    // The writes through the ECU itself (objects without a model).
    EditGroup(vellora::Ecu* ecu, const String& name);
    ~EditGroup();
    EditGroup(const EditGroup&) = delete;
    EditGroup& operator=(const EditGroup&) = delete;

private:
    GuardedPtr<vellora::Ecu> ecu_;
    CommandHistory* history_ = nullptr;
    bool macro_ = false;
};

} // namespace korr
