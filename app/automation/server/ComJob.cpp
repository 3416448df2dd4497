#include "app/automation/server/ComJob.h"

#include "app/automation/AutomationCall.h"
#include "gui/windows/AppMessageBox.h"

namespace korr {

using AVariant = automation::Variant;

ComJob::ComJob(txcore::Job* job) : job_(job) {}

HRESULT ComJob::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComJob::iid);
}

template <class Work>
HRESULT ComJob::withJob(Work&& work)
{
    return automation::automationCall(nullptr, [&] {
        txcore::Job* job = job_.get();
        if (!job)
            return E_POINTER;
        return work(*job);
    });
}

HRESULT ComJob::Cancel()
{
    return withJob([](txcore::Job& job) { return job.cancel() ? S_OK : E_FAIL; });
}

HRESULT ComJob::get_Progress(double* value)
{
    if (!value)
        return E_INVALIDARG;
    return withJob([&](txcore::Job& job) {
        *value = job.progress();
        return S_OK;
    });
}

HRESULT ComJob::get_Completed(std::int32_t* value)
{
    if (!value)
        return E_INVALIDARG;
    return withJob([&](txcore::Job& job) {
        *value = job.isCompleted() ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComJob::get_Failed(std::int32_t* value)
{
    if (!value)
        return E_INVALIDARG;
    return withJob([&](txcore::Job& job) {
        *value = job.isCompleted() && job.isFailed() ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComJob::get_Error(String* text)
{
    if (!text)
        return E_INVALIDARG;
    return withJob([&](txcore::Job& job) {
        *text = job.errorString();
        return S_OK;
    });
}

HRESULT ComJob::get_AllMessages(String* text)
{
    if (!text)
        return E_INVALIDARG;
    return withJob([&](txcore::Job& job) {
        String joined;
        const std::vector<String>& messages = job.messages();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (i)
                joined += L"\n";
            joined += messages[i];
        }
        *text = std::move(joined);
        return S_OK;
    });
}

HRESULT ComJob::Wait()
{
    return withJob([](txcore::Job& job) {
        // The job may end, and the last reference but this one go, while it
        // waits: this object's reference keeps it.
        if (job.wait())
            return S_OK;
        if (korr::lastMessage().IsEmpty())
            korr::setLastMessage(job.errorString());
        return E_FAIL;
    });
}

HRESULT ComJob::invokeMember(automation::MemberCall& call)
{
    AVariant& out = call.result;
    std::int32_t flag = 0;
    String text;
    HRESULT hr = S_OK;
    switch (call.member->id) {
    case 1:
        return Cancel();
    case 2: {
        double progress = 0;
        hr = get_Progress(&progress);
        if (succeeded(hr))
            out = AVariant::ofR8(progress);
        return hr;
    }
    case 3:
    case 4:
        hr = call.member->id == 3 ? get_Completed(&flag) : get_Failed(&flag);
        if (succeeded(hr))
            out = AVariant::ofI4(flag);
        return hr;
    case 5:
    case 6:
        hr = call.member->id == 5 ? get_Error(&text) : get_AllMessages(&text);
        if (succeeded(hr))
            out = AVariant::ofBstr(std::move(text));
        return hr;
    case 7:
        return Wait();
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace korr
