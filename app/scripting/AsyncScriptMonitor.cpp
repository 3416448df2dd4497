#include "app/scripting/AsyncScriptMonitor.h"

#include "core/foundation/base/Exception.h"

#include <algorithm>

namespace txcore {

namespace {

AsyncScriptMonitorScope* innermost = nullptr;
std::atomic<int> sleeperCount{0};
std::atomic<AsyncScriptMonitorThread::InterruptRequest> interruptRequest{nullptr};

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<AsyncScriptMonitorThread>& instanceRef()
{
    static std::weak_ptr<AsyncScriptMonitorThread> instance;
    return instance;
}

} // namespace

// --- the monitor thread ----------------------------------------------------

std::shared_ptr<AsyncScriptMonitorThread> AsyncScriptMonitorThread::instance()
{
    std::lock_guard lock(instanceMutex());
    std::shared_ptr<AsyncScriptMonitorThread> live = instanceRef().lock();
    if (!live) {
        live = std::make_shared<AsyncScriptMonitorThread>();
        live->start();
        instanceRef() = live;
    }
    return live;
}

std::shared_ptr<AsyncScriptMonitorThread> AsyncScriptMonitorThread::existing()
{
    std::lock_guard lock(instanceMutex());
    return instanceRef().lock();
}

AsyncScriptMonitorThread::AsyncScriptMonitorThread() = default;

AsyncScriptMonitorThread::~AsyncScriptMonitorThread()
{
    stop();
}

void AsyncScriptMonitorThread::setInterruptRequest(InterruptRequest request)
{
    interruptRequest.store(request);
}

void AsyncScriptMonitorThread::wake()
{
    {
        std::lock_guard lock(mutex_);
        wakePending_ = true;
    }
    wakeCondition_.notify_all();
}

void AsyncScriptMonitorThread::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeCondition_.notify_all();
    stopCondition_.notify_all();
}

void AsyncScriptMonitorThread::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The run slice: a scope opened (or a yield ended) just now.
        stopCondition_.wait_for(lock, kRunSlice, [this] { return stopping_; });
        if (stopping_)
            break;
        // A wake-up before this tick is answered by it: only one after it
        // (a yield that ends before the wait below begins) ends that wait
        // early. Kept from before, it would cut every later slice short.
        wakePending_ = false;
        tick();
        // Until a scope opens or a yield ends; a wake-up that came before
        // this wait is the stored flag.
        wakeCondition_.wait_for(lock, kIdleWait, [this] { return wakePending_ || stopping_; });
        wakePending_ = false;
    }
}

void AsyncScriptMonitorThread::tick()
{
    ++ticks_;
    for (AsyncScriptMonitorScope* scope : scopes_)
        scope->onTick(interruptTarget_);
}

void AsyncScriptMonitorThread::attach(AsyncScriptMonitorScope* scope)
{
    {
        std::lock_guard lock(mutex_);
        scopes_.push_back(scope);
        wakePending_ = true;
    }
    wakeCondition_.notify_all();
}

void AsyncScriptMonitorThread::detach(AsyncScriptMonitorScope* scope)
{
    std::lock_guard lock(mutex_);
    scopes_.erase(std::remove(scopes_.begin(), scopes_.end(), scope), scopes_.end());
    if (interruptTarget_ == scope)
        interruptTarget_ = nullptr;
}

// --- scopes ----------------------------------------------------------------

AsyncScriptMonitorScope::AsyncScriptMonitorScope(IAsyncScript* script)
    : script_(script), outer_(innermost)
{
    if (auto* guarded = dynamic_cast<korr::GuardedObject*>(script)) {
        guard_ = korr::GuardedPtr<korr::GuardedObject>(guarded);
        guarded_ = true;
    }
    innermost = this;
    if (script_) {
        monitor_ = AsyncScriptMonitorThread::instance();
        monitor_->attach(this);
    }
}

AsyncScriptMonitorScope::~AsyncScriptMonitorScope()
{
    innermost = outer_;
    if (monitor_)
        monitor_->detach(this);
}

AsyncScriptMonitorScope* AsyncScriptMonitorScope::current()
{
    return innermost;
}

int AsyncScriptMonitorScope::sleepers()
{
    return sleeperCount.load();
}

void AsyncScriptMonitorScope::onTick(AsyncScriptMonitorScope*& interruptTarget)
{
    int idle = 0;
    if (!tickPending_.compare_exchange_strong(idle, 1))
        return;
    interruptTarget = this;
    if (AsyncScriptMonitorThread::InterruptRequest request = interruptRequest.load())
        request();
}

void AsyncScriptMonitorScope::endTick()
{
    tickPending_.store(0);
    if (monitor_) {
        {
            std::lock_guard lock(monitor_->mutex_);
            if (monitor_->interruptTarget_ == this)
                monitor_->interruptTarget_ = nullptr;
        }
        monitor_->wake();
    }
}

IAsyncScript* AsyncScriptMonitorScope::script() const
{
    return guarded_ && !guard_.get() ? nullptr : script_;
}

bool AsyncScriptMonitorScope::sleep(unsigned milliseconds)
{
    if (!script())
        return true;
    if (script_->cancelRequested()) {
        endTick();
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        int sleeping = 0;
        {
            // Counted out however the events served end.
            struct Count
            {
                int& sleeping;
                explicit Count(int& n) : sleeping(n) { sleeping = ++sleeperCount; }
                ~Count() { --sleeperCount; }
            } count(sleeping);
            if (sleeping == 1)
                script_->serveEvents();
        }
        // The events served destroyed the script: its run goes on to its
        // end without sleeping.
        if (!script()) {
            endTick();
            return true;
        }
        if (sleeping > 1)
            throw korr::Exception(
                korr::String("Can't sleep in a script whilst another script is already sleeping."));
        if (script_->cancelRequested()) {
            endTick();
            return false;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        if (static_cast<unsigned long long>(elapsed) >= milliseconds)
            break;
    }
    endTick();
    return true;
}

bool AsyncScriptMonitorScope::sleepCurrent(unsigned milliseconds)
{
    return innermost ? innermost->sleep(milliseconds) : true;
}

bool AsyncScriptMonitorScope::yieldIfDue()
{
    if (!innermost || !innermost->tickPending())
        return true;
    return innermost->sleep(kYieldMs);
}

bool AsyncScriptMonitorScope::onInterrupt()
{
    AsyncScriptMonitorScope* target = nullptr;
    // The target is a scope on the main thread's stack; it leaves the
    // monitor (clearing the target) only on this thread, so it lives through
    // the sleep below once read.
    for (AsyncScriptMonitorScope* scope = innermost; scope; scope = scope->outer_) {
        if (!scope->monitor_)
            continue;
        std::lock_guard lock(scope->monitor_->mutex_);
        target = scope->monitor_->interruptTarget_;
        break;
    }
    return target ? target->sleep(kYieldMs) : true;
}

} // namespace txcore
