#pragma once
// txcore::InstallEcuSearch: the worker thread that looks in folders for the
// definition files that serve one ECU identity.
//
// The folders are searched in order, and the search ends after the first
// folder that yields a match. In each folder the files of the identity's
// kind ("*.a2l" for an A2L identity, else "*.vdf"), then the definition
// archives ("*." and the archive extension, then "*.ecudef") are gathered,
// with the sub-folders when asked (folder links are never followed, so the
// search stays inside the folders it was given); then each file is tested
// against the identity. A file that cannot be read or parsed counts as not
// matching, and so does anything but a plain file (a pipe or a device is
// never opened). A folder that yields no files leads on to the next one.
//
// Threading: start, stop and the destructor belong to the owning (main)
// thread. progress, currentFile and results may be read from any thread
// (one lock). The four signals are emitted on the main thread only: the
// worker posts each emission through a signal proxy, in order; a search that
// is destroyed emits nothing more, even for emissions already posted.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/SignalProxy.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/services/EcuServices.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace txcore {

class InstallEcuSearch : public korr::Thread
{
public:
    // The pause before each folder, so that the status shows.
    static constexpr std::chrono::milliseconds kFolderPause{10};

    // `services`: the edition's archive extension, keys and A2L identity
    // reader (null: the defaults).
    explicit InstallEcuSearch(vellora::EcuServicesPtr services = nullptr);
    ~InstallEcuSearch() override;

    // Stops and joins a running search, takes the inputs and starts; the
    // run clears the previous results.
    void start(const std::vector<korr::String>& folders, const vellora::EcuIdentity& identity,
               bool recursive);
    void start(const korr::String& folder, const vellora::EcuIdentity& identity, bool recursive);

    // -1.0 while files are gathered, else the fraction of the folder's
    // gathered files examined (0 to 1).
    double progress() const;
    // The path last examined.
    korr::String currentFile() const;
    // The matching files in the order found.
    std::vector<korr::String> results() const;

    // A test seam: the pause before each folder (kFolderPause unless set).
    void setFolderPause(std::chrono::milliseconds pause) { folderPause_ = pause; }

    // On the main thread.
    korr::Signal<const korr::String&> status;
    korr::Signal<const korr::String&> error;
    korr::Signal<const korr::String&> matchFound;
    korr::Signal<bool> finished;

    // The patterns gathered for an identity, in order.
    static std::vector<korr::String> patternsFor(const vellora::EcuIdentity& identity,
                                                 const vellora::EcuServices& services);

protected:
    void run() override;
    void requestStop() override;

private:
    // A start without inputs would run on those of the search before.
    using korr::Thread::start;

    // The body; answers the result that finished carries.
    bool search();
    bool shouldStop() const { return !isRunning() || !keepGoing_.load(); }

    vellora::EcuServicesPtr services_;
    mutable std::mutex lock_;
    std::vector<korr::String> folders_;
    vellora::EcuIdentity identity_;
    bool recursive_ = false;
    std::vector<korr::String> results_;
    double progress_ = 0.0;
    korr::String currentFile_;
    // Cleared by requestStop; the folder lister gives up when it is.
    std::atomic<bool> keepGoing_{true};
    // Wakes the pause before a folder when the search is stopped.
    std::condition_variable wake_;
    std::chrono::milliseconds folderPause_ = kFolderPause;

    korr::SignalProxy<const korr::String&> statusProxy_{status};
    korr::SignalProxy<const korr::String&> errorProxy_{error};
    korr::SignalProxy<const korr::String&> matchProxy_{matchFound};
    korr::SignalProxy<bool> finishedProxy_{finished};
};

} // namespace txcore
