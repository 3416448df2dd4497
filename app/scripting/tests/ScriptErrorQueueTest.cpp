// The script error queue: errors from any thread reach the installed sink on
// the main thread, in order, once; they wait while no sink is installed; a
// source is kept weakly and only from the main thread.
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/IScriptable.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using txcore::JSError;

class Scriptable : public txcore::IScriptable
{};

struct RecordingSink : txcore::IScriptErrorSink
{
    void showScriptErrors(const std::vector<JSError>& errors) override
    {
        ++calls;
        for (const JSError& e : errors)
            messages.push_back(e.message());
    }
    int calls = 0;
    std::vector<korr::String> messages;
};

class ScriptErrorQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
    }
    void TearDown() override { txcore::takeQueuedScriptErrors(); }
};

TEST_F(ScriptErrorQueueTest, ErrorsReachTheSinkOnTheMainThreadInOrderOnce)
{
    RecordingSink sink;
    const txcore::ScriptErrorSinkScope installed(&sink);
    txcore::queueScriptError(JSError(nullptr, 1, 2, "a"));
    std::thread worker([] { txcore::queueScriptError(JSError(nullptr, 0, 0, "b")); });
    worker.join();
    EXPECT_EQ(sink.calls, 0);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return sink.messages.size() == 2; }));
    EXPECT_EQ(sink.messages, (std::vector<korr::String>{"a", "b"}));
    korr::testing::pumpEvents();
    EXPECT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(txcore::queuedScriptErrorCount(), 0u);
}

TEST_F(ScriptErrorQueueTest, ErrorsWaitForASinkAndTheOldestGoBeyondTheBound)
{
    for (std::size_t i = 0; i < txcore::kMaxQueuedScriptErrors + 5; ++i)
        txcore::queueScriptError(JSError(nullptr, int(i), 0, "e"));
    korr::testing::pumpEvents();
    ASSERT_EQ(txcore::queuedScriptErrorCount(), txcore::kMaxQueuedScriptErrors);
    RecordingSink sink;
    const txcore::ScriptErrorSinkScope installed(&sink);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return sink.calls == 1; }));
    EXPECT_EQ(sink.messages.size(), txcore::kMaxQueuedScriptErrors);
    const std::vector<JSError> none = txcore::takeQueuedScriptErrors();
    EXPECT_TRUE(none.empty());
}

// The dialog that shows the errors closes and a new one takes over while it
// is shown; an error queued meanwhile (from another thread) reaches the new
// sink, and the old one is never called again.
TEST_F(ScriptErrorQueueTest, ASinkReplacedWhileItShowsErrorsHandsOverTheRest)
{
    // Each dialog holds the guard of its sink.
    std::optional<txcore::ScriptErrorSinkScope> firstScope;
    std::optional<txcore::ScriptErrorSinkScope> nextScope;
    struct ReplacingSink : RecordingSink
    {
        void showScriptErrors(const std::vector<JSError>& errors) override
        {
            RecordingSink::showScriptErrors(errors);
            nextScope->emplace(next);
            std::thread worker([] { txcore::queueScriptError(JSError(nullptr, 0, 0, "late")); });
            worker.join();
            ownScope->reset();
            delete this;
        }
        RecordingSink* next = nullptr;
        std::optional<txcore::ScriptErrorSinkScope>* ownScope = nullptr;
        std::optional<txcore::ScriptErrorSinkScope>* nextScope = nullptr;
    };
    RecordingSink next;
    auto* first = new ReplacingSink;
    first->next = &next;
    first->ownScope = &firstScope;
    first->nextScope = &nextScope;
    firstScope.emplace(first);
    txcore::queueScriptError(JSError(nullptr, 0, 0, "first"));
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return next.calls == 1; }));
    EXPECT_EQ(next.messages, (std::vector<korr::String>{"late"}));
    EXPECT_EQ(txcore::scriptErrorSink(), &next);
}

TEST_F(ScriptErrorQueueTest, TheSourceIsKeptWeaklyAndOnlyFromTheMainThread)
{
    auto source = std::make_unique<Scriptable>();
    JSError error(source.get(), 3, 4, "m");
    EXPECT_EQ(error.source(), source.get());
    JSError copy = error;
    EXPECT_EQ(copy.source(), source.get());
    EXPECT_EQ(copy.line(), 3);
    EXPECT_EQ(copy.column(), 4);

    JSError madeElsewhere;
    std::thread worker([&] {
        JSError off(source.get(), 0, 0, "w");
        EXPECT_EQ(off.source(), nullptr);
        madeElsewhere = error; // off the main thread the link is not set
    });
    worker.join();
    EXPECT_EQ(madeElsewhere.source(), nullptr);
    EXPECT_EQ(madeElsewhere.message(), korr::String("m"));

    txcore::queueScriptError(error);
    source.reset();
    EXPECT_EQ(error.source(), nullptr);
    const std::vector<JSError> queued = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].source(), nullptr);
}

} // namespace
