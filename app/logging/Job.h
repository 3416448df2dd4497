#pragma once
// txcore::Job: a long operation that a caller started and follows: its
// progress, cancel, completion, failure with its text, a wait that keeps
// the GUI library's events going, and the messages it collected. The
// automation interface hands one out for every long operation it starts;
// `completed` is emitted on the main thread when the operation has ended.
//
// txcore::EcuJob: the job of one ECU transaction. It follows the
// transaction through a guarded pointer (the transaction may die first) and
// collects its log messages ("[Warning] " and "[Error] " in front of levels
// 2 and 3). A transaction that has ended before the job was made gives its
// result at once.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/EcuError.h"

#include <vector>

namespace vellora {
class EcuTransaction;
} // namespace vellora

namespace txcore {

class Job : public korr::RefCountedGuardedObject
{
public:
    ~Job() override = default;

    // 0.0 to 1.0.
    virtual double progress() = 0;
    virtual bool cancel() = 0;
    virtual bool isCompleted() = 0;
    virtual bool isFailed() = 0;
    virtual void errorText(korr::String& text) = 0;
    virtual bool wait() = 0;
    virtual bool cancelAndWait() = 0;
    virtual const std::vector<korr::String>& messages() = 0;

    korr::String errorString()
    {
        korr::String text;
        errorText(text);
        return text;
    }

    korr::Signal<> completed;
};

// Lets the GUI library run what is pending, then sleeps `milliseconds`
// (the waiting loops of the jobs).
void processJobEvents(int milliseconds);

class EcuJob : public Job
{
public:
    explicit EcuJob(vellora::EcuTransaction* transaction);
    ~EcuJob() override;

    double progress() override;
    bool cancel() override;
    bool isCompleted() override;
    bool isFailed() override;
    void errorText(korr::String& text) override;
    bool wait() override;
    bool cancelAndWait() override;
    const std::vector<korr::String>& messages() override { return messages_; }

    vellora::EcuError result() const { return result_; }

private:
    void onTransactionCompleted(vellora::EcuError code, vellora::EcuTransaction* transaction);
    void onTransactionMessage(vellora::EcuTransaction* transaction, const korr::String& text,
                              vellora::CommsMsgLevel level);

    vellora::EcuError result_ = 1;
    std::vector<korr::String> messages_;
    korr::GuardedPtr<vellora::EcuTransaction> transaction_;
};

} // namespace txcore
