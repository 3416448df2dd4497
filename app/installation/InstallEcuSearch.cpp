/*
 * Searches folders on a worker thread for definition files that serve a given ECU identity.
 * start() stores the request and launches run(), which calls search() and reports through the
 * proxies, while other threads poll progress(), currentFile() and results(). The request, the
 * progress and the results are shared under lock_; keepGoing_ is the stop signal, polled between
 * steps and files. Folders are taken in order, and a later one is searched only while the earlier
 * ones gave no match.
 */
#include "app/installation/InstallEcuSearch.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/install/DefinitionFiles.h"

#include <algorithm>
#include <exception>

namespace txcore {

InstallEcuSearch::InstallEcuSearch(vellora::EcuServicesPtr services)
    : services_(vellora::servicesOrDefaults(services))
{}

InstallEcuSearch::~InstallEcuSearch()
{
    // The worker uses this object's members, so it is stopped before they are destroyed.
    stop();
}

void InstallEcuSearch::start(const std::vector<korr::String>& folders,
                             const vellora::EcuIdentity& identity, bool recursive)
{
    // A search still running is ended first, so that its results do not mix with those of the new
    // one.
    stop();
    {
        std::lock_guard<std::mutex> guard(lock_);
        folders_ = folders;
        identity_ = identity;
        recursive_ = recursive;
    }
    // Set before the thread starts: a false left by an earlier requestStop() would end the new
    // search at once.
    keepGoing_.store(true);
    korr::Thread::start();
}

void InstallEcuSearch::start(const korr::String& folder, const vellora::EcuIdentity& identity,
                             bool recursive)
{
    start(std::vector<korr::String>{folder}, identity, recursive);
}

double InstallEcuSearch::progress() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return progress_;
}

korr::String InstallEcuSearch::currentFile() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return currentFile_;
}

std::vector<korr::String> InstallEcuSearch::results() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return results_;
}

void InstallEcuSearch::requestStop()
{
    {
        // The flag changes under the lock that the pause in search() waits with. Without it, the
        // change and the notification could fall between the worker's test and its sleep, and the
        // pause would run its full time.
        std::lock_guard<std::mutex> guard(lock_);
        keepGoing_.store(false);
    }
    wake_.notify_all();
}

// The order counts: search() examines the files pattern by pattern, the identity's own kind first.
// With an archive extension of "vdf" and an identity that is not A2L, the result is "*.vdf",
// "*.ecudef".
std::vector<korr::String> InstallEcuSearch::patternsFor(const vellora::EcuIdentity& identity,
                                                        const vellora::EcuServices& services)
{
    std::vector<korr::String> patterns{identity.isA2lIdentity() ? korr::String(L"*.a2l")
                                                                : korr::String(L"*.vdf")};
    // The lister ignores case, so a pattern met before would gather the same
    // files twice.
    for (const korr::String& pattern :
         {korr::String(L"*.") + services.definitionArchiveExtension, korr::String(L"*.ecudef")})
        if (std::none_of(patterns.begin(), patterns.end(),
                         [&](const korr::String& p) { return p.CmpNoCase(pattern) == 0; }))
            patterns.push_back(pattern);
    return patterns;
}

void InstallEcuSearch::run()
{
    // Stays false when search() throws or is stopped. A search that runs to its end gives true
    // even without a match, so success has to be read from results().
    bool result = false;
    try {
        result = search();
    } catch (const korr::Exception& e) {
        errorProxy_(e.message());
    } catch (const std::exception& e) {
        errorProxy_(korr::String::fromUtf8(e.what()));
    }
    finishedProxy_(result);
}

bool InstallEcuSearch::search()
{
    std::vector<korr::String> folders;
    vellora::EcuIdentity identity;
    bool recursive = false;
    {
        // Takes copies of the request, so the long file work below runs without the lock and the
        // polling methods are not held up.
        std::lock_guard<std::mutex> guard(lock_);
        // Negative while files are being gathered, as there is no total to measure against yet.
        progress_ = -1.0;
        folders = folders_;
        identity = identity_;
        recursive = recursive_;
        results_.clear();
    }
    const std::vector<korr::String> patterns = patternsFor(identity, *services_);
    int matches = 0;
    // The match count is tested between folders only; within a folder every gathered file is
    // examined, so several matches can come from the same one.
    for (std::size_t i = 0; i < folders.size() && matches == 0; ++i) {
        statusProxy_(korr::String(korr::translate("Gathering Files in search folder %1..."))
                         .arg(static_cast<unsigned>(i)));
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Pauses before each folder, the first included. The predicate lets a stop end the
            // pause early and keeps a spurious wake-up from doing so.
            wake_.wait_for(guard, folderPause_, [this] { return !keepGoing_.load(); });
            progress_ = -1.0;
        }
        if (shouldStop())
            return false;
        korr::ScanFolderOptions options;
        options.folder = folders[i];
        options.recursive = recursive;
        options.followFolderLinks = false;
        options.keepGoing = &keepGoing_;
        // Captures nothing and gets the object through errorArgument instead.
        options.error = [](void* self, const korr::String& message) {
            static_cast<InstallEcuSearch*>(self)->errorProxy_(message);
        };
        options.errorArgument = this;
        // The files of one folder (those of earlier folders matched nothing),
        // listed once for all patterns and then ordered pattern by pattern:
        // the order of one listing per pattern, at a third of the cost.
        std::vector<korr::String> listed;
        korr::String filter;
        for (const korr::String& pattern : patterns)
            filter += (filter.empty() ? L"" : L";") + pattern;
        // A missing folder fails the listing too; only a stop ends the run.
        korr::scanFolder(options, filter, listed);
        // A listing cut short by a stop must not be taken for the folder's full contents.
        if (shouldStop())
            return false;
        std::vector<korr::String> gathered;
        gathered.reserve(listed.size());
        // With "b.ecudef" and "a.vdf" listed, "a.vdf" is examined first when "*.vdf" leads the
        // patterns; files of one pattern keep the order of the listing.
        for (const korr::String& pattern : patterns) {
            const korr::String extension = pattern.mid(1); // ".vdf" of "*.vdf"
            for (const korr::String& path : listed)
                if (korr::fileExtension(path).CmpNoCase(extension) == 0)
                    gathered.push_back(path);
        }
        if (gathered.empty())
            continue;
        statusProxy_(
            korr::String(korr::translate("Searching for %1")).arg(identity.displayNameOrUnknown()));
        const double total = static_cast<double>(gathered.size());
        for (std::size_t n = 0; n < gathered.size(); ++n) {
            if (shouldStop())
                return false;
            const korr::String& path = gathered[n];
            bool match = false;
            try {
                // Only plain files are read: opening a pipe or a device that
                // bears a definition's name could wait for ever, and the
                // search could then never be stopped.
                match = korr::isRegularFile(path) &&
                        vellora::fileMatchesIdentity(path, identity, *services_);
            } catch (...) {
                // A damaged file serves no identity.
            }
            // The path is stored before it is announced, so a handler that calls results() finds
            // it there. The announcement is made after the lock is released, because results()
            // takes the same lock and would block if called on this thread.
            if (match) {
                ++matches;
                std::lock_guard<std::mutex> guard(lock_);
                results_.push_back(path);
            }
            if (match)
                matchProxy_(path);
            std::lock_guard<std::mutex> guard(lock_);
            // Counts files finished in this folder: after the third of four it is 0.75. It falls
            // back to -1 if another folder follows.
            progress_ = static_cast<double>(n + 1) / total;
            currentFile_ = path;
        }
    }
    statusProxy_(korr::String(korr::translate("Complete.  Found %1 matches.")).arg(matches));
    return true;
}

} // namespace txcore
