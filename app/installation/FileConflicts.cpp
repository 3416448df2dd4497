/*
 * Settles the files that were already present when a package was installed, one at a time and in
 * order. Each answer comes from the host or from a standing answer, is carried out through the
 * host, and is then reflected in the caller's two collections, so that they name the files really
 * in use.
 */
#include "app/installation/FileConflicts.h"

#include "core/runtime/files/Files.h"

#include <algorithm>

namespace txcore {

using korr::String;

String conflictRenamedPath(const String& destination)
{
    return korr::uniqueCopyName(destination);
}

void resolveFileConflicts(const std::vector<FileConflict>& conflicts, FileConflictHost& host,
                          std::vector<String>& tabButtonFiles, std::map<String, String>& layoutMap)
{
    bool asking = true;
    ConflictAnswer standing = ConflictAnswer::Ignore;
    const int count = static_cast<int>(conflicts.size());
    // Removes every occurrence of the path; a path that is not listed changes nothing.
    const auto dropTabButtons = [&](const String& path) {
        tabButtonFiles.erase(std::remove(tabButtonFiles.begin(), tabButtonFiles.end(), path),
                             tabButtonFiles.end());
    };
    for (int k = 1; k <= count; ++k) {
        const FileConflict& conflict = conflicts[std::size_t(k - 1)];
        // Worked out in its turn, not ahead for all, so a copy extracted for an earlier conflict
        // already counts as taken.
        const String renamed = conflictRenamedPath(conflict.destination);
        ConflictAnswer answer = standing;
        if (asking) {
            bool forAll = false;
            answer = host.ask(conflict, renamed, count - k, forAll);
            // Closing the question stops the asking whatever forAll says.
            if (answer == ConflictAnswer::Cancel) {
                answer = ConflictAnswer::Ignore;
                asking = false;
            } else if (forAll) {
                asking = false;
            }
            standing = answer;
        }
        switch (answer) {
        case ConflictAnswer::Replace: {
            const int code = host.extract(conflict, conflict.destination);
            host.report(code, conflict.name);
            if (code != 0)
                dropTabButtons(conflict.destination);
            break;
        }
        case ConflictAnswer::New: {
            const int code = host.extract(conflict, renamed);
            host.report(code, conflict.name);
            std::replace(tabButtonFiles.begin(), tabButtonFiles.end(), conflict.destination,
                         renamed);
            // Keyed by entry name, unlike tabButtonFiles, which holds destinations.
            if (auto found = layoutMap.find(conflict.name); found != layoutMap.end())
                found->second = renamed;
            break;
        }
        default:
            dropTabButtons(conflict.destination);
            break;
        }
    }
}

} // namespace txcore
