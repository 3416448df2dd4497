#include "ecu/xcp/XcpRequest.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpMasterCore.h"

namespace vellora {

XcpRequest::XcpRequest(XcpMasterCore& core, XcpTransactionId transactionId)
    : core_(&core), transactionId_(transactionId)
{}

XcpRequest::~XcpRequest()
{
    if (mtaLocks_ > 0 && core_->mtaOwner() == this)
        core_->releaseMta(*this);
    core_->releaseSlotsOf(*this);
}

void XcpRequest::cancel()
{
    completion_ = kCancelled;
}

void XcpRequest::takeCompletion(XcpCompletion&) {}

void XcpRequest::setCompletion(EcuError code)
{
    if (code == kRunning)
        throw korr::InternalException("Invalid XcpRequest completion code");
    completion_ = code;
}

bool XcpRequest::lockMta()
{
    if (mtaLocks_ == 0 && !core_->claimMta(*this))
        return false;
    ++mtaLocks_;
    return true;
}

void XcpRequest::unlockMta()
{
    if (mtaLocks_ == 0)
        throw korr::InternalException("MTA unlocked more times than it was locked");
    if (--mtaLocks_ == 0)
        core_->releaseMta(*this);
}

void XcpRequest::log(CommsMsgLevel level, const korr::String& text)
{
    core_->postEvent(xcpevent::Message{transactionId_, level, text});
}

void XcpRequest::progress(double fraction)
{
    core_->postEvent(xcpevent::Progress{transactionId_, fraction});
}

void XcpMtaHolder::release()
{
    if (request) {
        XcpRequest* held = request;
        request = nullptr;
        held->unlockMta();
    }
}

bool XcpLockMTA(XcpMtaHolder& holder, XcpRequest& request)
{
    if (holder.request)
        throw korr::InternalException("XcpLockMTA: already locked");
    if (!request.lockMta())
        return false;
    holder.request = &request;
    return true;
}

} // namespace vellora
