/*
 * Tests that a SignalProxy passes a worker's emissions on to another signal on the main thread.
 * Each emission queues a delegate in the MessageDelegateServer, and the target's slots run when
 * the test body pumps events.
 */
#include "core/runtime/threads/SignalProxy.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <wx/thread.h>

using namespace korr;

TEST(SignalProxy, ReemitsAWorkersSignalOnTheMainThread)
{
    Signal2<int, const std::string&> onWorker;
    Signal2<int, const std::string&> full;
    // Has fewer parameters than the source signal; the proxy passes on the number and drops the
    // text.
    Signal1<int> numbersOnly;
    std::vector<std::string> seen;
    bool allOnMain = true;
    full.connect([&](int n, const std::string& text) {
        allOnMain = allOnMain && wxThread::IsMain();
        seen.push_back(std::to_string(n) + ":" + text);
    });
    numbersOnly.connect([&](int n) {
        allOnMain = allOnMain && wxThread::IsMain();
        seen.push_back(std::to_string(n));
    });
    onWorker.connect(SignalProxy(full));
    onWorker.connect(SignalProxy(numbersOnly));

    std::thread worker([&] {
        std::string text = "first";
        onWorker(1, text);
        text = "changed after the emission"; // the proxy carries its own copy
        onWorker(2, "second");
    });
    // The join can come before the pump because an emission through the proxy does not wait for
    // the main thread.
    worker.join();
    EXPECT_TRUE(seen.empty());

    korr::testing::pumpEvents();
    // Both targets get the first emission, in the order they were connected, before either gets
    // the second.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:first", "1", "2:second", "2"}));
    EXPECT_TRUE(allOnMain);
}

TEST(SignalProxy, TargetDestroyedBeforeTheMainThreadGotThere)
{
    Signal1<std::string> onWorker;
    auto target = std::make_unique<Signal1<std::string>>();
    int calls = 0;
    target->connect([&](const std::string&) { ++calls; });
    onWorker.connect(SignalProxy(*target));
    std::weak_ptr<SignalImpl<std::string>> impl = target->impl();

    std::thread worker([&] { onWorker("lost"); });
    worker.join();
    target.reset();
    EXPECT_TRUE(impl.expired()); // the queued delegate does not keep it

    korr::testing::pumpEvents();
    EXPECT_EQ(calls, 0);
    // The delegate is used up even though its target is gone.
    EXPECT_EQ(MessageDelegateServer::instance().pendingCount(), 0u);
}
