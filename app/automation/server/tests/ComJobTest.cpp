// Jobs as a client follows them: completion and failure, the joined
// messages, a failed wait's text, a job that is gone, and an ECU job whose
// transaction went without a result.
#include "app/automation/server/ComJob.h"
#include "ecu/transactions/EcuTransaction.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace korr {
namespace {

// A job whose answers are plain fields: a test sets them, and ComJob sees the new state at its
// next call.
struct FakeJob : txcore::Job
{
    double progress() override { return 0.25; }
    bool cancel() override { return cancels; }
    bool isCompleted() override { return completed; }
    bool isFailed() override { return failed; }
    void errorText(String& text) override { text = error; }
    // Returns at once instead of blocking. The hook runs before completed is set, so it can show a
    // box at the moment when real work would. The result is false for a job that failed.
    bool wait() override
    {
        if (duringWait)
            duringWait();
        completed = true;
        return !failed;
    }
    // A refused cancel returns false without waiting.
    bool cancelAndWait() override { return cancel() && wait(); }
    const std::vector<String>& messages() override { return lines; }

    bool cancels = true;
    bool completed = false;
    bool failed = false;
    String error;
    std::vector<String> lines;
    std::function<void()> duringWait;
};

// Calls a member without arguments, as a script would. A name that is not found is reported, but
// the call still goes on with id 0. No ExcepInfo is passed, so a failing member shows just as
// DISP_E_EXCEPTION.
HRESULT invokeByName(ComDispatch* object, const wchar_t* name, std::uint16_t flags,
                     automation::Variant* result)
{
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK) << String(name);
    DispParams params;
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

TEST(ComJob, FollowsTheJob)
{
    // The test keeps a plain pointer to steer the job through com. It must not be used after com
    // is released at the end.
    auto* job = new FakeJob;
    // failed is set from the start while completed is still false, so get_Failed must answer 0
    // until the job ends, and 1 once completed is set further down.
    job->failed = true;
    job->lines = {String("first"), String("second")};
    ComJob* com = new ComJob(job);
    // Starting at -1 shows that the 0 below was really written.
    std::int32_t flag = -1;
    EXPECT_EQ(com->get_Failed(&flag), S_OK);
    EXPECT_EQ(flag, 0) << "not completed yet";
    EXPECT_EQ(com->get_Completed(&flag), S_OK);
    EXPECT_EQ(flag, 0);
    double progress = 0;
    EXPECT_EQ(com->get_Progress(&progress), S_OK);
    EXPECT_EQ(progress, 0.25);
    String text;
    EXPECT_EQ(com->get_AllMessages(&text), S_OK);
    EXPECT_EQ(text, String("first\nsecond"));
    // text still holds the two joined lines, so an empty result proves that the call overwrites it
    // when there are no messages.
    job->lines.clear();
    EXPECT_EQ(com->get_AllMessages(&text), S_OK);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(com->Cancel(), S_OK);
    job->cancels = false;
    EXPECT_EQ(com->Cancel(), E_FAIL);
    job->completed = true;
    EXPECT_EQ(com->get_Failed(&flag), S_OK);
    EXPECT_EQ(flag, 1);
    // Null out pointers.
    EXPECT_EQ(com->get_Progress(nullptr), E_INVALIDARG);
    EXPECT_EQ(com->get_Completed(nullptr), E_INVALIDARG);
    EXPECT_EQ(com->get_Failed(nullptr), E_INVALIDARG);
    EXPECT_EQ(com->get_Error(nullptr), E_INVALIDARG);
    EXPECT_EQ(com->get_AllMessages(nullptr), E_INVALIDARG);
    com->Release();
}

TEST(ComJob, AFailedWaitLeavesTheJobsTextUnlessItLeftOne)
{
    struct Case
    {
        const char* what;
        bool failed;
        const char* boxDuringWait;
        HRESULT hr;
        const char* lastError;
    };
    // In the third row wait() first runs the hook, which leaves "The ECU went away", and then
    // returns false. Wait finds a text already there and does not replace it with "Verify failed".
    // In the second row nothing was left, so the job's own text is used.
    const Case cases[] = {
        {"success", false, nullptr, S_OK, ""},
        {"failure", true, nullptr, E_FAIL, "Verify failed"},
        {"failure with a box", true, "The ECU went away", E_FAIL, "The ECU went away"},
    };
    for (const Case& c : cases) {
        auto* job = new FakeJob;
        job->failed = c.failed;
        // The error text is set for the successful row too, which shows that Wait takes it just
        // when the job fails.
        job->error = String("Verify failed");
        if (c.boxDuringWait)
            job->duringWait = [&c] { gui::wx::showError(String(c.boxDuringWait)); };
        ComJob* com = new ComJob(job);
        // An old text is planted in each round. The empty result expected on success means that
        // Wait drops what was there before it began.
        setLastMessage(String("from before"));
        EXPECT_EQ(com->Wait(), c.hr) << c.what;
        EXPECT_EQ(lastMessage(), String(c.lastError)) << c.what;
        com->Release();
    }
    clearLastMessage();
}

TEST(ComJob, AGoneJobAnswersEPointer)
{
    ComJob* com = nullptr;
    {
        // The job ends at the closing brace while com still refers to it. com has to notice this
        // and answer E_POINTER instead of reaching into the dead object.
        FakeJob job; // not counted: it goes with this block
        com = new ComJob(&job);
    }
    std::int32_t flag = 0;
    String text;
    double progress = 0;
    EXPECT_EQ(com->Cancel(), E_POINTER);
    EXPECT_EQ(com->get_Progress(&progress), E_POINTER);
    EXPECT_EQ(com->get_Failed(&flag), E_POINTER);
    EXPECT_EQ(com->get_Error(&text), E_POINTER);
    EXPECT_EQ(com->Wait(), E_POINTER);
    com->Release();
    // This one lives on the stack and ends with the test, so unlike com it gets no Release. A job
    // that was null from the start answers like one that has gone.
    ComJob none(nullptr);
    EXPECT_EQ(none.get_Completed(&flag), E_POINTER);
}

// The test below creates this transaction but neither starts nor completes it.
class ScriptedTransaction : public vellora::EcuTransaction
{
public:
    ScriptedTransaction() : vellora::EcuTransaction("scripted") {}
    bool run() override { return true; }
    using vellora::EcuTransaction::complete;
};

TEST(ComJob, AnEcuJobByNameAgreesWhenItsTransactionWentWithoutAResult)
{
    RefCountedGuardedPtr<ScriptedTransaction> transaction(new ScriptedTransaction);
    ComJob* com = new ComJob(new txcore::EcuJob(transaction.get()));
    automation::Variant result;
    EXPECT_EQ(invokeByName(com, L"failed", DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(result.lVal, 0);
    // Dropping the reference ends the transaction without a result. Before this the job is not
    // failed; afterwards it must count as both completed and failed, or a client polling Completed
    // would wait forever.
    transaction = nullptr;
    EXPECT_EQ(invokeByName(com, L"Completed", DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(result.lVal, 1);
    EXPECT_EQ(invokeByName(com, L"FAILED", DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(result.lVal, 1);
    // Even without a place for the exception details, the failure leaves its text in the last
    // message.
    EXPECT_EQ(invokeByName(com, L"wait", DISPATCH_METHOD, nullptr), DISP_E_EXCEPTION);
    EXPECT_FALSE(lastMessage().IsEmpty());
    clearLastMessage();
    com->Release();
}

} // namespace
} // namespace korr
