#include "app/scripting/ScriptTimeLimit.h"

#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"

#include <v8.h>
#include <wx/modalhook.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace txcore {

namespace {

using Clock = std::chrono::steady_clock;

// After the first end, the run is ended again at this interval until it
// returns (a host function that ran when it was first ended may start more
// script).
constexpr std::chrono::milliseconds kRepeat{100};

std::atomic<long long> g_limitMs{ScriptTimeLimit::kDefaultLimit.count()};

// One watched run: the outermost one, or one that started while the clock of
// the run around it was stopped (a listener called from a modal dialog's
// events).
struct Frame
{
    unsigned long id = 0;
    unsigned depth = 0;
    bool watched = false;
    int pauses = 0;
    Clock::time_point deadline{};
    Clock::duration remaining{}; // while paused
    bool fired = false;
    bool taken = false;
};

class Watchdog
{
public:
    Watchdog() : thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    std::mutex& mutex() { return mutex_; }
    std::vector<Frame>& frames() { return frames_; }              // under mutex()
    void setIsolate(v8::Isolate* isolate) { isolate_ = isolate; } // under mutex()
    void wake() { wake_.notify_all(); }

private:
    // The frame the clock runs for: the innermost one, when it is watched
    // and not paused.
    Frame* running()
    {
        if (frames_.empty())
            return nullptr;
        Frame& top = frames_.back();
        return top.watched && top.pauses == 0 ? &top : nullptr;
    }

    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            Frame* frame = running();
            if (!frame) {
                wake_.wait(lock);
                continue;
            }
            const Clock::time_point deadline = frame->deadline;
            wake_.wait_until(lock, deadline);
            // Whatever woke the thread, the frames may have changed.
            frame = running();
            if (!frame || quit_ || Clock::now() < frame->deadline || !isolate_)
                continue;
            frame->fired = true;
            frame->deadline = Clock::now() + kRepeat;
            isolate_->TerminateExecution();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Frame> frames_;
    v8::Isolate* isolate_ = nullptr;
    bool quit_ = false;
    std::thread thread_;
};

Watchdog& watchdog()
{
    static Watchdog instance;
    return instance;
}

// The modal dialogs shown during a run stop its clock.
class ModalPause : public wxModalDialogHook
{
public:
    int Enter(wxDialog*) override
    {
        pauses_.push_back(std::make_unique<ScriptTimeLimitPause>());
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (!pauses_.empty())
            pauses_.pop_back();
    }

private:
    std::vector<std::unique_ptr<ScriptTimeLimitPause>> pauses_;
};

void registerModalPause()
{
    static ModalPause* hook = [] {
        auto* made = new ModalPause; // for the life of the process
        made->Register();
        return made;
    }();
    (void)hook;
}

bool asynchronousRun()
{
    AsyncScriptMonitorScope* scope = AsyncScriptMonitorScope::current();
    return scope && scope->script();
}

v8::Isolate* runningIsolate()
{
    if (v8::Isolate* current = v8::Isolate::TryGetCurrent())
        return current;
    JSIsolate* main = mainJavaScriptIsolate();
    return main ? main->isolate() : nullptr;
}

// The frames exist only while runs do: a process that never runs a script
// never starts the thread.
bool g_started = false;
unsigned long g_lastFrameId = 0;

Frame* frameWithId(std::vector<Frame>& frames, unsigned long id)
{
    for (Frame& frame : frames)
        if (frame.id == id)
            return &frame;
    return nullptr;
}

} // namespace

void ScriptTimeLimit::setLimit(std::chrono::milliseconds limit)
{
    g_limitMs.store(limit.count());
}

std::chrono::milliseconds ScriptTimeLimit::limit()
{
    return std::chrono::milliseconds(g_limitMs.load());
}

void ScriptTimeLimit::applySettings(const korr::ISettings& settings)
{
    bool ok = false;
    const int ms =
        settings.value(korr::String(kSettingKey), korr::Variant(int(kDefaultLimit.count())))
            .toInt(&ok);
    setLimit(ok ? std::chrono::milliseconds(ms) : kDefaultLimit);
}

void ScriptTimeLimit::runStarted(unsigned depth)
{
    const std::chrono::milliseconds limit = ScriptTimeLimit::limit();
    if (!g_started && limit.count() <= 0)
        return;
    Watchdog& dog = watchdog();
    g_started = true;
    registerModalPause();
    std::lock_guard<std::mutex> lock(dog.mutex());
    std::vector<Frame>& frames = dog.frames();
    // A nested run is watched on its own only when the clock of the run
    // around it stands still; otherwise that clock goes on counting it.
    const bool outerPaused = !frames.empty() && frames.back().pauses > 0;
    if (depth != 1 && !(outerPaused && frames.back().watched))
        return;
    Frame frame;
    frame.id = ++g_lastFrameId;
    frame.depth = depth;
    frame.watched = limit.count() > 0 && !asynchronousRun();
    frame.deadline = Clock::now() + limit;
    frames.push_back(frame);
    dog.setIsolate(runningIsolate());
    dog.wake();
}

void ScriptTimeLimit::runEnded(unsigned depth)
{
    if (!g_started)
        return;
    Watchdog& dog = watchdog();
    Frame ended;
    {
        std::lock_guard<std::mutex> lock(dog.mutex());
        std::vector<Frame>& frames = dog.frames();
        if (frames.empty() || frames.back().depth != depth)
            return;
        ended = frames.back();
        frames.pop_back();
        dog.wake();
    }
    if (!ended.fired)
        return;
    if (v8::Isolate* isolate = runningIsolate())
        isolate->CancelTerminateExecution();
    if (!ended.taken)
        queueScriptError(JSError(nullptr, 0, 0, expiryMessage() + korr::String("\n\n")));
}

bool ScriptTimeLimit::expired()
{
    if (!g_started)
        return false;
    Watchdog& dog = watchdog();
    std::lock_guard<std::mutex> lock(dog.mutex());
    return !dog.frames().empty() && dog.frames().back().fired;
}

bool ScriptTimeLimit::takeExpiry(korr::String& message)
{
    if (!g_started)
        return false;
    Watchdog& dog = watchdog();
    std::lock_guard<std::mutex> lock(dog.mutex());
    if (dog.frames().empty() || !dog.frames().back().fired)
        return false;
    dog.frames().back().taken = true;
    message = expiryMessage();
    return true;
}

korr::String ScriptTimeLimit::expiryMessage()
{
    const double seconds = double(limit().count()) / 1000.0;
    return korr::String(
               korr::translate(L"The script was stopped after running for more than %0 seconds."))
        .arg(seconds)
        .str();
}

ScriptTimeLimitPause::ScriptTimeLimitPause()
{
    if (!g_started)
        return;
    Watchdog& dog = watchdog();
    std::lock_guard<std::mutex> lock(dog.mutex());
    if (dog.frames().empty())
        return;
    Frame& frame = dog.frames().back();
    frameId_ = frame.id;
    if (frame.pauses++ == 0)
        frame.remaining = frame.deadline - Clock::now();
    dog.wake();
}

ScriptTimeLimitPause::~ScriptTimeLimitPause()
{
    if (!frameId_)
        return;
    Watchdog& dog = watchdog();
    std::lock_guard<std::mutex> lock(dog.mutex());
    // The run it paused may have ended meanwhile (a script that closed the
    // dialog that paused it).
    Frame* frame = frameWithId(dog.frames(), frameId_);
    if (frame && frame->pauses > 0 && --frame->pauses == 0)
        frame->deadline = Clock::now() + frame->remaining;
    dog.wake();
}

} // namespace txcore
