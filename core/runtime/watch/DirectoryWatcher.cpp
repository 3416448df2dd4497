#include "core/runtime/watch/DirectoryWatcher.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "platform/errors/WinError.h"
#include "platform/event/WakeEvent.h"
#include "platform/inotify/FolderChanges.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <wx/module.h>

namespace korr {

DirectoryWatcherThread::DirectoryWatcherThread() : wake_(std::make_unique<platform::WakeEvent>())
{
    if (!wake_->isValid())
        throw WinApiException(String("CreateEvent"), platform::lastError());
    waitFds_.push_back(wake_->fd());
    // Made here, on the owner's thread, before the watcher posts to it.
    MessageDelegateServer::instance();
}

DirectoryWatcherThread::~DirectoryWatcherThread()
{
    try {
        stop();
    } catch (...) {
    }
}

bool DirectoryWatcherThread::sameFolder(const String& a, const String& b)
{
    auto normal = [](const String& p) {
        std::filesystem::path n = native_path::toPath(p).lexically_normal();
        return n.has_filename() ? n : n.parent_path();
    };
    return normal(a) == normal(b) || isSameFile(a, b);
}

SignalConnectionTemporary DirectoryWatcherThread::watch(const String& path,
                                                        const Connector& connect)
{
    purgeRetired();
    std::vector<std::unique_ptr<Entry>> dropped;
    SignalConnectionTemporary connection;
    {
        std::lock_guard<std::mutex> guard(lock_);
        Entry* entry = nullptr;
        for (auto& e : entries_)
            if (sameFolder(e->path_, path)) {
                entry = e.get();
                break;
            }
        if (!entry) {
            // The folders below are watched by the thread: a large tree would
            // hold up the caller.
            auto handle = platform::FolderChangeHandle::open(nativeBytesOfPath(path), true, true);
            if (handle) {
                entries_.push_back(std::make_unique<Entry>());
                entry = entries_.back().get();
                entry->path_ = path;
                entry->handle_ = std::move(handle);
            }
        }
        if (entry) {
            connection = connect(entry->changed_);
            if (!connection.isNull())
                entry->connections_.push_back(connection);
        }
        dropUnwatchedLocked(dropped);
        wake_->set();
    }
    // Destroyed outside the lock: a slot's destruction may run any code.
    dropped.clear();
    return connection;
}

void DirectoryWatcherThread::dropUnwatchedLocked(std::vector<std::unique_ptr<Entry>>& dropped)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& entry = **it;
        std::erase_if(entry.connections_,
                      [&](const SignalConnectionTemporary& c) { return !c.isConnected(); });
        if (!entry.connections_.empty()) {
            ++it;
            continue;
        }
        if (entry.handle_) {
            handlesToClose_.push_back(std::move(entry.handle_));
            handlesDropped_.fetch_add(1);
        }
        dropped.push_back(std::move(*it));
        it = entries_.erase(it);
    }
}

void DirectoryWatcherThread::requestStop()
{
    std::lock_guard<std::mutex> guard(lock_);
    wake_->set();
}

std::size_t DirectoryWatcherThread::entryCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

void DirectoryWatcherThread::rebuildLocked()
{
    handlesToClose_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if ((*it)->handle_) {
            ++it;
            continue;
        }
        (*it)->retired_ = true;
        retired_.push_back(std::move(*it));
        it = entries_.erase(it);
    }
    waitFds_.assign(1, wake_->fd());
    for (const auto& e : entries_)
        waitFds_.push_back(e->handle_->fd());
}

void DirectoryWatcherThread::retireLocked(Entry* entry)
{
    // The handle is closed now, not left behind in a list it is no longer in.
    entry->handle_.reset();
    rebuildLocked();
    // The entry's signal belongs to the main thread: it is destroyed there.
    MessageDelegateServer::instance().post(
        makeMessageDelegate([self = GuardedPtr<DirectoryWatcherThread>(this)] {
            if (DirectoryWatcherThread* t = self.get())
                t->purgeRetired();
        }));
}

void DirectoryWatcherThread::purgeRetired()
{
    std::vector<std::unique_ptr<Entry>> gone;
    {
        std::lock_guard<std::mutex> guard(lock_);
        gone.swap(retired_);
    }
}

void DirectoryWatcherThread::deliver(const GuardedPtr<Entry>& target)
{
    std::shared_ptr<SignalImpl<String>> signal;
    String path;
    {
        std::lock_guard<std::mutex> guard(lock_);
        Entry* entry = target.get();
        if (!entry || entry->retired_)
            return;
        entry->pending_.store(false);
        signal = entry->changed_.impl();
        path = entry->path_;
    }
    signal->emit(path);
}

void DirectoryWatcherThread::onWaitFailure(int failures)
{
    const std::uint32_t code = platform::lastError();
    if (failures == kFailuresBeforeReport)
        logging::logError("DirectoryWatcherThread: waiting for folder changes keeps failing: ",
                          winErrorText(code));
    {
        std::lock_guard<std::mutex> guard(lock_);
        rebuildLocked();
    }
    const int shift = std::min(failures - 1, 16);
    const int pause = std::min(kLongestFailurePauseMs, kFirstFailurePauseMs << shift);
    // A stop or a new watch ends the pause early, unless waiting on the
    // event fails as well: then the thread sleeps out the pause.
    if (platform::waitForAny({wake_->fd()}, pause) == platform::kWaitFailed)
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

void DirectoryWatcherThread::postChangeLocked(Entry* entry)
{
    if (entry->pending_.exchange(true))
        return;
    MessageDelegateServer::instance().post(makeMessageDelegate(
        [self = GuardedPtr<DirectoryWatcherThread>(this), target = GuardedPtr<Entry>(entry)] {
            if (DirectoryWatcherThread* t = self.get())
                t->deliver(target);
        }));
}

void DirectoryWatcherThread::run()
{
    std::vector<int> fds;
    std::vector<platform::FolderChangeHandle*> unwalked;
    int failures = 0;
    while (isRunning()) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            fds = waitFds_;
            unwalked.clear();
            for (const auto& e : entries_)
                if (e->handle_ && e->handle_->subtreePending())
                    unwalked.push_back(e->handle_.get());
        }
        // Outside the lock, so that new watches need not wait for the walk.
        // Only this thread destroys handles while it runs (a handle the main
        // thread drops waits in handlesToClose_), so these stay valid.
        std::vector<platform::FolderChangeHandle*> changedBelow;
        for (platform::FolderChangeHandle* handle : unwalked) {
            // A walk ends early when the thread stops or its handle is
            // dropped: walking a large tree nobody watches would keep the
            // thread from every other folder's changes.
            auto stop = [this, handle, seen = handlesDropped_.load()]() mutable {
                if (!isRunning())
                    return true;
                const unsigned dropped = handlesDropped_.load();
                if (dropped == seen)
                    return false;
                seen = dropped;
                std::lock_guard<std::mutex> guard(lock_);
                return std::any_of(handlesToClose_.begin(), handlesToClose_.end(),
                                   [&](const auto& h) { return h.get() == handle; });
            };
            if (handle->watchSubtree(stop))
                changedBelow.push_back(handle);
        }
        if (!changedBelow.empty()) {
            // Changes below a folder before the walk watched their folders
            // made no event: they are reported as one change of the entry.
            std::lock_guard<std::mutex> guard(lock_);
            for (const auto& e : entries_)
                if (std::find(changedBelow.begin(), changedBelow.end(), e->handle_.get()) !=
                    changedBelow.end())
                    postChangeLocked(e.get());
        }
        const int index = platform::waitForAny(fds, -1);
        if (index < 0) {
            onWaitFailure(++failures);
            continue;
        }
        failures = 0;
        std::lock_guard<std::mutex> guard(lock_);
        if (index == 0) {
            wake_->reset();
            rebuildLocked();
            continue;
        }
        auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
            return e->handle_ && e->handle_->fd() == fds[index];
        });
        if (found == entries_.end()) {
            // A handle the main thread dropped: closing it ends its wake-ups.
            rebuildLocked();
            continue;
        }
        Entry* entry = found->get();
        const bool rearmed = entry->handle_->rearm();
        postChangeLocked(entry);
        if (!rearmed || !directoryExists(entry->path_))
            retireLocked(entry);
    }
    std::lock_guard<std::mutex> guard(lock_);
    handlesToClose_.clear();
    for (auto& e : entries_)
        e->handle_.reset();
    for (auto& e : retired_)
        e->handle_.reset();
}

namespace {
// The process-wide watcher while it lives.
std::atomic<DirectoryWatcher*> madeWatcher{nullptr};
} // namespace

DirectoryWatcher::~DirectoryWatcher()
{
    DirectoryWatcher* self = this;
    madeWatcher.compare_exchange_strong(self, nullptr);
    shutdown();
}

namespace {

// Stops the process-wide watcher's thread when the GUI library shuts down.
class DirectoryWatcherModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        if (DirectoryWatcher* watcher = madeWatcher.load())
            watcher->shutdown();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(DirectoryWatcherModule);
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(DirectoryWatcherModule, wxModule);

DirectoryWatcher& DirectoryWatcher::instance()
{
    // The delegate server is made first, so that it outlives the watcher
    // whose thread posts to it until it is stopped.
    [[maybe_unused]] static MessageDelegateServer& server = MessageDelegateServer::instance();
    static DirectoryWatcher watcher;
    madeWatcher.store(&watcher);
    return watcher;
}

SignalConnectionTemporary
DirectoryWatcher::watchWith(const String& path, const DirectoryWatcherThread::Connector& connect)
{
    if (!thread_) {
        auto thread = std::make_unique<DirectoryWatcherThread>();
        thread->start();
        thread_ = std::move(thread);
    }
    return thread_->watch(path, connect);
}

SignalConnectionTemporary DirectoryWatcher::addWatch(const String& path,
                                                     std::function<void(const String&)> callback,
                                                     GuardedObject* receiver)
{
    if (!receiver || !callback)
        return {};
    return watch(path, receiver, std::move(callback));
}

void DirectoryWatcher::shutdown()
{
    thread_.reset();
}

} // namespace korr
