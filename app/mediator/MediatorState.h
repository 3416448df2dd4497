#pragma once
// MediatorState: what the ECU mediator keeps and lends its three parts
// (EcuConnection, CalibrationFiles, CalibrationTransfers): the progress
// dialogs it opened, the status messages and the definition its Ecu holds.
// The mediator owns it and hands it to each part by reference; the parts
// live no longer than the mediator. Main thread only.
#include "app/mediator/IMediatorDialogs.h"
#include "app/mediator/StatusMessageModel.h"

#include "core/foundation/base/GuardedObject.h"

#include <memory>
#include <vector>

namespace vellora {
class Vdf;
} // namespace vellora

struct MediatorState
{
    // The open progress dialogs, newest last; dead entries are dropped when
    // a dialog is added and when the connection drops.
    std::vector<korr::GuardedPtr<IEcuProgressView>> progressDialogs;
    // The status messages, made with the mediator.
    std::unique_ptr<StatusMessageModel> statusMessages;
    // The definition the Ecu holds, kept alive for it (null: none).
    std::shared_ptr<vellora::Vdf> definition;
};
