#pragma once
// FindThread: the worker that searches every ECU definition file in a list
// of folders by one query. Each folder is walked with its sub-folders, first
// for "*.vdf" files, then for "*.ecudef" archives; links to folders are not
// followed, so that a link back up the tree cannot make the walk endless. A
// folder that cannot be opened gives the message "Couldn't open directory
// "%1"" and the next folder follows. Each file is loaded and searched on its
// own (a calibration without data beside it) and its records are emitted
// with its path as they are found. A file the loader gives nothing for is
// skipped; one whose loading or search fails gives the message "Could not
// process ECU Definition file "%1": %2" and the walk goes on.
//
// Loading and the name and address criteria run on the worker. A query with
// filter scripts has each file's search run on the main thread, on the
// query's own isolate, while the worker waits: the script engine is
// single-threaded. A stop wakes such a wait; a search already under way on
// the main thread is finished first.
//
// start, stop and the destructor belong to the main thread. The three
// signals are emitted on the main thread only, posted through proxies in
// order; nothing is emitted for a thread object that has gone.
#include "app/calmodel/FindModel.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/SignalProxy.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vellora {
class Vdf;
}

namespace txcore {

class FindQuery;

class FindThread : public korr::Thread
{
public:
    // The definition of one file; null to skip the file. May throw.
    using Loader = std::function<std::shared_ptr<vellora::Vdf>(const korr::String& path)>;

    // `query` must not be null; null `loader`: loadFoundDefinition.
    FindThread(std::vector<korr::String> folders, std::unique_ptr<FindQuery> query,
               Loader loader = nullptr);
    ~FindThread() override;

    // On the main thread.
    korr::Signal<korr::RCPtr<korr::FindRecords>, korr::String> records;
    korr::Signal<korr::String> message;
    korr::Signal<> finished;

    FindQuery& query() const { return *query_; }

protected:
    void run() override;
    void requestStop() override;

private:
    struct Rendezvous;

    bool stopping() const { return !isRunning() || !keepGoing_.load(); }
    void onFile(const korr::String& path);
    // The query's search of the file's definition, on the main thread when
    // the query has scripts; null when stopped before it ran.
    korr::RCPtr<korr::FindRecords> searchFile(const std::shared_ptr<vellora::Vdf>& vdf,
                                              const korr::String& path);

    std::vector<korr::String> folders_;
    std::unique_ptr<FindQuery> query_;
    Loader loader_;
    std::atomic<bool> keepGoing_{true};
    std::shared_ptr<Rendezvous> rendezvous_;

    korr::SignalProxy<korr::RCPtr<korr::FindRecords>, korr::String> recordsProxy_{records};
    korr::SignalProxy<korr::String> messageProxy_{message};
    korr::SignalProxy<> finishedProxy_{finished};
};

// The definition in a ".vdf" file, or the first definition of a definition
// archive opened with the default services' keys; null for anything else
// (a file that is not a plain file is never opened). Any thread.
std::shared_ptr<vellora::Vdf> loadFoundDefinition(const korr::String& path);

} // namespace txcore
