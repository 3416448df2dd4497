#include "app/logging/Job.h"

#include "ecu/transactions/EcuErrorText.h"
#include "ecu/transactions/EcuTransaction.h"

#include <chrono>
#include <thread>
#include <wx/app.h>

namespace txcore {

void processJobEvents(int milliseconds)
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

EcuJob::EcuJob(vellora::EcuTransaction* transaction) : transaction_(transaction)
{
    if (!transaction)
        return;
    // A transaction that has ended already reports nothing more: its result
    // is the job's.
    if (!transaction->isPending())
        result_ = transaction->resultCode();
    transaction->completedSignal.connect(this, &EcuJob::onTransactionCompleted);
    transaction->messageSignal.connect(this, &EcuJob::onTransactionMessage);
}

EcuJob::~EcuJob() = default;

void EcuJob::onTransactionCompleted(vellora::EcuError code, vellora::EcuTransaction* transaction)
{
    result_ = transaction ? transaction->resultCode() : code;
    completed();
}

void EcuJob::onTransactionMessage(vellora::EcuTransaction*, const korr::String& text,
                                  vellora::CommsMsgLevel level)
{
    if (level == vellora::CommsMsgWarning)
        messages_.push_back(korr::String("[Warning] ") + text);
    else if (level == vellora::CommsMsgError)
        messages_.push_back(korr::String("[Error] ") + text);
    else
        messages_.push_back(text);
}

double EcuJob::progress()
{
    vellora::EcuTransaction* transaction = transaction_.get();
    if (!transaction)
        return 0.0;
    return result_ == 1 ? transaction->progress() : 1.0;
}

bool EcuJob::cancel()
{
    vellora::EcuTransaction* transaction = transaction_.get();
    if (!transaction)
        return false;
    transaction->abort();
    return true;
}

bool EcuJob::isCompleted()
{
    return !transaction_.get() || result_ != 1;
}

bool EcuJob::isFailed()
{
    return isCompleted() && result_ != 0;
}

void EcuJob::errorText(korr::String& text)
{
    text = vellora::ecuErrorText(result_);
}

bool EcuJob::wait()
{
    // A transaction gone without a result failed, as isFailed says.
    while (transaction_.get() && result_ == 1)
        processJobEvents(10);
    return result_ == 0;
}

bool EcuJob::cancelAndWait()
{
    return cancel() && wait();
}

} // namespace txcore
