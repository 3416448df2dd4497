#pragma once
// A long operation the program runs in the background, as a client follows
// it (ITXv4Job): an ECU transaction, a PC-log export. It holds its job
// counted and guarded: while the job lives this object keeps it alive; once
// the reference designates no live job every member answers E_POINTER.
//
// A null out pointer is E_INVALIDARG, checked before the automation scope
// opens; every other step runs in one. Failed is 0 until the job completed.
// AllMessages joins the job's messages with "\n", none after the last. Wait
// returns when the job completed (the job lets the program's events run
// meanwhile); when the job's wait answers failure it is E_FAIL and the job's
// error text becomes the last error text unless the wait left one.
//
// Main thread.
#include "app/automation/ComDispatchObject.h"
#include "app/logging/Job.h"
#include "core/foundation/base/GuardedObject.h"

namespace korr {

class IComJob : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4Job;

protected:
    ~IComJob() = default;
};

class ComJob final : public ComDispatchObject<IComJob>
{
public:
    explicit ComJob(txcore::Job* job);

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT Cancel();
    HRESULT get_Progress(double* value);
    HRESULT get_Completed(std::int32_t* value);
    HRESULT get_Failed(std::int32_t* value);
    HRESULT get_Error(String* text);
    HRESULT get_AllMessages(String* text);
    HRESULT Wait();

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    // Runs `work` on the live job in an automation scope; E_POINTER when gone.
    template <class Work>
    HRESULT withJob(Work&& work);

    RefCountedGuardedPtr<txcore::Job> job_;
};

} // namespace korr
