/*
 * Runs the commit as four steps held in state_: check PCTL, write it, check it again, check PACK.
 * fillOp builds the operation for the current step and onOpDone judges its answer, then either
 * asks for a repeat through `again` or calls advance, which opens the way for the next fillOp.
 * Both limits are measured from the one start_ tick, not per step.
 */
#include "ecu/comms/PctlRequest.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuRegister.h"

namespace vellora::comms {

PctlRequest::PctlRequest(KorrComms& engine) : KorrCommsRequest(engine), start_(engine.tickMs())
{
    if (Vdf* definition = engine.definition()) {
        pctl_ = EcuValue::of(definition->registerAt(0));
        pack_ = EcuValue::of(definition->registerAt(1));
    }
}

double PctlRequest::elapsedSeconds() const
{
    // The 32-bit difference stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 is 32 ms, so
    // 0.032 s.
    return double(std::uint32_t(engine().tickMs() - start_)) / 1000.0;
}

bool PctlRequest::fillOp(Operation& op)
{
    if (!hasWork())
        return false;
    // hasWork now answers false until advance sets it again, so one step is in flight at a time.
    ready_ = false;
    if (!started_) {
        started_ = true;
        limitSeconds_ = EcuValue::find(engine().definition(), "stat prog ee") ? 30.0 : 5.0;
    }
    if (!pctl_ || !pctl_->isDefined()) {
        message(korr::translate("PCTL is not defined for this ECU"), CommsMsgInfo);
        complete(ecuerror::kNotSupported);
        return false;
    }
    if (!pack_ || !pack_->isDefined()) {
        message(korr::translate("PACK is not defined for this ECU"), CommsMsgInfo);
        complete(ecuerror::kNotSupported);
        return false;
    }
    // The step travels with the operation, so onOpDone judges the answer by the step that sent it.
    op.privateA = state_;
    switch (state_) {
    case 0:
    case 2:
        message(korr::translate("Checking PCTL"), CommsMsgDetail);
        op.command.set(pctl_->ref, commscode::kRead, 1, true);
        op.needsConfirmedLink = 0;
        // Time spent queued before the first check does not count; the second check leaves the
        // clock running.
        if (state_ == 0)
            start_ = engine().tickMs();
        return true;
    case 1:
        message(korr::translate("Writing PCTL"), CommsMsgDetail);
        op.command.set(pctl_->ref, commscode::kWrite, 1, true);
        op.command.data = pctl_->encode(kCommand);
        op.needsConfirmedLink = 1;
        return true;
    default:
        message(korr::translate("Checking PACK"), CommsMsgDetail);
        op.command.set(pack_->ref, commscode::kRead, 1, true);
        op.needsConfirmedLink = 0;
        return true;
    }
}

void PctlRequest::advance()
{
    ++state_;
    // Gives 0.25, 0.5 and 0.75; the last quarter is reported when PACK has been confirmed.
    progress(state_ * 0.25);
    ready_ = true;
}

void PctlRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    lastAnswer_ = elapsedSeconds();
    if (op.error != 0) {
        // An error arriving later than 5 s after the start ends the request, even if it is the
        // first one.
        if (lastAnswer_ > kRetrySeconds) {
            complete(ecuerror::kNotSupported);
            return;
        }
        again = true;
    } else {
        switch (op.privateA) {
        case 0:
        case 2:
            if (pctl_->decode(op.data) != 0)
                again = true; // still busy: poll again
            else
                advance();
            break;
        case 1:
            advance();
            break;
        case 3:
            if (pack_->decode(op.data) == kCommand) {
                progress(1.0);
                complete(0);
            } else {
                complete(ecuerror::kOperationFailed);
            }
            return;
        default:
            complete(ecuerror::kException);
            return;
        }
    }
    // Reached after a busy answer, a retry or a finished step, so a step that succeeds too late
    // still times out. The PACK check returns earlier and is not held to this limit.
    if (!isFinished() && lastAnswer_ > limitSeconds_) {
        engine().removeOperationsOf(this);
        complete(ecuerror::kTimeout);
    }
}

} // namespace vellora::comms
