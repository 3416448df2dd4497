#include "ecu/comms/KorrCommsRequest.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/ICommsClient.h"

namespace vellora::comms {

KorrCommsRequest::KorrCommsRequest(KorrComms& engine)
    : id_(engine.client() ? engine.client()->nextTransactionId() : 0), engine_(engine)
{}

void KorrCommsRequest::cancel()
{
    engine_.removeOperationsOf(this);
    complete(ecuerror::kAborted);
}

void KorrCommsRequest::complete(EcuError code)
{
    finished_ = true;
    engine_.requestCompleted(*this, code);
}

void KorrCommsRequest::message(const korr::String& text, CommsMsgLevel level)
{
    engine_.requestMessage(*this, text, level);
}

void KorrCommsRequest::status(const korr::String& text)
{
    engine_.requestStatus(*this, text);
}

void KorrCommsRequest::progress(double fraction)
{
    engine_.requestProgress(*this, fraction);
}

void KorrCommsRequest::operationNotice(std::int64_t value)
{
    engine_.requestNotice(*this, value);
}

void KorrCommsRequest::operationFailed(const Operation& operation)
{
    engine_.requestOperationFailed(*this, operation);
}

void KorrCommsRequest::reportFailure(EcuError code)
{
    engine_.requestFailure(*this, code);
}

} // namespace vellora::comms
