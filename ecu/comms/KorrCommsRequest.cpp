/*
 * Reports on behalf of a request: most methods call the engine's client with the request's id,
 * then emit a signal if the request still exists. The client is looked up anew for each report,
 * and without one the signal alone goes out. cancel() runs through complete(), which is where the
 * finished flag is set.
 */
#include "ecu/comms/KorrCommsRequest.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/ICommsClient.h"

namespace vellora::comms {

// Without a client the id is 0, so such requests cannot be told apart by id.
KorrCommsRequest::KorrCommsRequest(KorrComms& engine)
    : id_(engine.client() ? engine.client()->nextTransactionId() : 0), engine_(engine)
{}

void KorrCommsRequest::cancel()
{
    // The operations go first, because complete() may end with this request destroyed.
    engine_.removeOperationsOf(this);
    complete(ecuerror::kAborted);
}

// Each report tells the client first; the request may be gone after that,
// and then its signal is not emitted.

void KorrCommsRequest::complete(EcuError code)
{
    // Set before the callbacks, so a client that asks isFinished() from within them already gets
    // true.
    finished_ = true;
    korr::GuardedPtr<Request> alive(this);
    if (ICommsClient* client = engine_.client())
        client->onCommsStatus(id_, code);
    if (alive)
        signals().completed->emit(code);
}

void KorrCommsRequest::message(const korr::String& text, CommsMsgLevel level)
{
    korr::GuardedPtr<Request> alive(this);
    if (ICommsClient* client = engine_.client()) {
        client->commsMonitorText(text, level);
        client->onStatusMessage(id_, text, level);
    }
    if (alive)
        signals().logMessage->emit(text, level);
}

void KorrCommsRequest::status(const korr::String& text)
{
    // No guard is needed here, as nothing of the request is touched after the last client call.
    if (ICommsClient* client = engine_.client()) {
        client->commsMonitorText(text, CommsMsgInfo);
        client->onStatusMessage(id_, text, CommsMsgInfo);
    }
}

void KorrCommsRequest::progress(double fraction)
{
    korr::GuardedPtr<Request> alive(this);
    if (ICommsClient* client = engine_.client())
        client->requestProgress(id_, fraction);
    if (alive)
        signals().progress->emit(fraction);
}

void KorrCommsRequest::operationNotice(std::int64_t value)
{
    korr::GuardedPtr<Request> alive(this);
    if (ICommsClient* client = engine_.client())
        client->requestData(id_, value);
    if (alive)
        signals().operation->emit(value);
}

void KorrCommsRequest::operationFailed(const Operation& operation)
{
    if (ICommsClient* client = engine_.client())
        client->onCommsEvent(id_, operation);
}

// This reports only; the request stays unfinished until complete() is called.
void KorrCommsRequest::reportFailure(EcuError code)
{
    korr::GuardedPtr<Request> alive(this);
    if (ICommsClient* client = engine_.client()) {
        client->commsMonitorText(client->errorText(code), CommsMsgError);
        client->countCommsFailure(id_, code);
    }
    if (alive)
        signals().failed->emit(code);
}

} // namespace vellora::comms
