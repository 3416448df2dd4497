#pragma once
// The lists of the layout browser's installed and working layouts, headless:
// the files of a folder that belong to an ECU, the worker thread that reads
// their information (DefaultLayoutEnumeratorThread) and the choice of the row
// the list selects by itself.
//
// The thread reads one LayoutFileInfo per path, in order, and hands the whole
// list to the main thread in one post: `result` and then `finished` are
// emitted there, never on the worker. A request is numbered (its
// generation); a newer request supersedes an older one, whose late result
// the receiver drops by its number. Stopping is a request the worker looks at
// between files. What the worker posted is dropped when the thread object is
// destroyed before the main thread gets to it.
#include "app/layout_model/LayoutFileInfo.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace txcore {

struct EnumeratedLayouts
{
    std::uint64_t generation = 0;
    std::vector<LayoutFileInfo> layouts;
};

class DefaultLayoutEnumeratorThread : public korr::Thread
{
public:
    DefaultLayoutEnumeratorThread(std::vector<korr::String> paths, std::uint64_t generation);
    ~DefaultLayoutEnumeratorThread() override;

    // Any thread: the worker stops before its next file; the result of what
    // was read is still posted.
    void requestStop() override { cancelled_.store(true, std::memory_order_release); }
    bool stopRequested() const { return cancelled_.load(std::memory_order_acquire); }

    std::uint64_t generation() const { return generation_; }
    const std::vector<korr::String>& paths() const { return paths_; }

    // Main thread, in this order.
    korr::Signal<std::shared_ptr<EnumeratedLayouts>> result;
    korr::Signal0 finished;

    // The list as the worker builds it, run on the calling thread (tests).
    static std::shared_ptr<EnumeratedLayouts>
    enumerate(const std::vector<korr::String>& paths, std::uint64_t generation,
              const std::atomic<bool>* cancelled = nullptr);

protected:
    void run() override;

private:
    std::vector<korr::String> paths_;
    std::uint64_t generation_ = 0;
    std::atomic<bool> cancelled_{false};
};

// The file-name patterns of an ECU's files: "*.NAME.VERSION.ext" and
// "NAME.VERSION.ext" for a version (or "*" for any), "*.NAME.ext" and
// "NAME.ext" without one; several joined by ";".
korr::String ecuFilePattern(const korr::String& ecuName, const korr::String& version,
                            const korr::String& extension);

// The regular files of the folder whose names match one of the patterns
// (";" between them, "*" and "?" as wildcards, letters in any case), sorted
// by name. A missing folder lists nothing.
std::vector<korr::String> listLayoutFiles(const korr::String& folder, const korr::String& patterns);

// Orders two version texts: -1, 0 or 1. A text that reads as a version
// (readsAsVersion) compares by its major number, its minor number, then its
// separator's code; a text that does not is below every one that does, and
// two such compare as text.
int compareLayoutVersions(const korr::String& a, const korr::String& b);

// The row an installed list selects for an ECU: among the rows of that ECU
// name (trimmed), the first of its version, else the highest version below
// it, else the lowest above it; -1 when no row has the name.
int chooseInstalledLayout(const std::vector<LayoutFileInfo>& rows, const korr::String& ecuName,
                          const korr::String& ecuVersion);

// The row a working-layout list selects: the latest of the ECU name's rows;
// -1 without one.
int chooseWorkingLayout(const std::vector<LayoutFileInfo>& rows, const korr::String& ecuName);

} // namespace txcore
