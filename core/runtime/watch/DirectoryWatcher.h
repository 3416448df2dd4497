#pragma once
// Watching folders for changes. One thread watches every folder of its owner;
// each folder, with everything below it, is watched once however many parties
// watch it, and each party gets a connection of its own. The main thread is
// told which folder changed; while one notification of a folder waits to be
// delivered, further changes of that folder add nothing.
//
//   korr::DirectoryWatcher watcher;
//   auto c = watcher.watch(folder, this, &FileList::onFolderChanged);
//   ...
//   c.disconnect(); // or let the receiver die
//
// A folder is the same folder whatever its spelling ("a/b", "a/b/", a link to
// it); names that differ only in case are different folders here. The folder
// itself is watched when watch returns; the thread then watches the folders
// below it, so that a large tree never holds up the main thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace korr {

namespace platform {
class FolderChangeHandle;
class WakeEvent;
} // namespace platform

class DirectoryWatcherThread : public Thread
{
public:
    // A wait that failed this many times in a row is reported in the trace log.
    static constexpr int kFailuresBeforeReport = 5;
    // Pauses after failed waits double from the first up to the last.
    static constexpr int kFirstFailurePauseMs = 10;
    static constexpr int kLongestFailurePauseMs = 1000;

    // The watched folder, its change handle and its watchers.
    class Entry : public GuardedObject
    {
    public:
        const String& path() const { return path_; }

    private:
        friend class DirectoryWatcherThread;
        String path_;
        std::unique_ptr<platform::FolderChangeHandle> handle_;
        std::atomic<bool> pending_{false};
        Signal<String> changed_; // main thread only
        std::vector<SignalConnectionTemporary> connections_;
        bool retired_ = false;
    };

    using Connector = std::function<SignalConnectionTemporary(const Signal<String>&)>;

    DirectoryWatcherThread();
    ~DirectoryWatcherThread() override;

    // On the main thread: connects a watcher of the folder through `connect`.
    // An empty connection when the folder cannot be watched.
    SignalConnectionTemporary watch(const String& path, const Connector& connect);

    // Wakes the body so that it sees the cleared run flag.
    void requestStop() override;

    // Folders being watched.
    std::size_t entryCount() const;

protected:
    void run() override;

private:
    static bool sameFolder(const String& a, const String& b);

    void rebuildLocked();
    void retireLocked(Entry* entry);
    void dropUnwatchedLocked(std::vector<std::unique_ptr<Entry>>& dropped);
    // Posts the entry's delivery unless one is on its way already.
    void postChangeLocked(Entry* entry);
    void deliver(const GuardedPtr<Entry>& entry);
    void purgeRetired();
    void onWaitFailure(int failures);

    mutable std::mutex lock_;
    std::unique_ptr<platform::WakeEvent> wake_;
    std::list<std::unique_ptr<Entry>> entries_;
    // Removed by the thread; destroyed on the main thread, where their
    // signals live.
    std::vector<std::unique_ptr<Entry>> retired_;
    // Handles of entries the main thread dropped; closed by the thread, which
    // may be waiting on them.
    std::vector<std::unique_ptr<platform::FolderChangeHandle>> handlesToClose_;
    // Counts the handles put there, so that a walk sees a drop without the lock.
    std::atomic<unsigned> handlesDropped_{0};
    // The wait array: the wake event, then every entry's handle.
    std::vector<int> waitFds_;
};

// Owns one watcher thread, made and started on the first watch.
class DirectoryWatcher
{
public:
    DirectoryWatcher() = default;
    ~DirectoryWatcher();

    // The process-wide watcher that the file browser's views share; made on
    // first use on the main thread, its thread stopped when the GUI library
    // shuts down (a thread left running into the static destructors would
    // post into a library already torn down) and again at exit.
    static DirectoryWatcher& instance();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Connects the slot (a callable taking the path as a String, or a
    // receiver and its member function) to the folder's changes; the
    // connection is empty when the folder cannot be watched.
    template <class... Slot>
    SignalConnectionTemporary watch(const String& path, Slot&&... slot)
    {
        return watchWith(path, [&](const Signal<String>& changed) {
            return changed.connect(std::forward<Slot>(slot)...);
        });
    }

    // Registers `callback` for changes in the folder and below it. The
    // callback belongs to the receiver: it is never called once the receiver
    // is destroyed. Returns the connection, whose disconnect() releases the
    // registration; empty when the folder cannot be watched.
    SignalConnectionTemporary addWatch(const String& path,
                                       std::function<void(const String&)> callback,
                                       GuardedObject* receiver);

    // Stops the thread and deletes it; a later watch starts a new one.
    void shutdown();

    // The thread, or null before the first watch.
    DirectoryWatcherThread* thread() const { return thread_.get(); }

private:
    SignalConnectionTemporary watchWith(const String& path,
                                        const DirectoryWatcherThread::Connector& connect);

    std::unique_ptr<DirectoryWatcherThread> thread_;
};

} // namespace korr
