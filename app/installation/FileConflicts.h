#pragma once
// The files a package installation found already present at their
// destinations, and their resolution: each conflict is put to the user in
// the order recorded ("Copy and Replace", "Don't copy", "Copy, but keep both
// files"), with the number of conflicts after it; a "do for the remaining"
// answer, or closing the question, stands for every later one without
// asking again (closing counts as "Don't copy").
//
// The renamed path of "keep both" takes every extension off the file name,
// then a trailing counter " (n)", and tries " (m)" + the extensions with m
// from n + 1 (from 1 without a counter) until the path is free:
// "a.qxt" beside "a (1).qxt" gives "a (2).qxt".
#include "core/foundation/base/String.h"

#include <map>
#include <vector>

namespace txcore {

// One file that exists at its destination.
struct FileConflict
{
    int entryIndex = -1; // the entry's position in the archive
    korr::String name;   // the entry's name without its folder word
    korr::String destination;

    bool operator==(const FileConflict&) const = default;
};

enum class ConflictAnswer
{
    Replace, // "Copy and Replace"
    Ignore,  // "Don't copy"
    New,     // "Copy, but keep both files"
    Cancel,  // the question closed otherwise
};

// The renamed path of "Copy, but keep both files".
korr::String conflictRenamedPath(const korr::String& destination);

// What the resolution needs of the installation.
class FileConflictHost
{
public:
    virtual ~FileConflictHost() = default;
    // The question for `conflict` with `remaining` conflicts after it;
    // `forAll` is the "do for the remaining" box as the user left it.
    virtual ConflictAnswer ask(const FileConflict& conflict, const korr::String& renamed,
                               int remaining, bool& forAll) = 0;
    // Extracts the conflict's entry to `path`; the extraction's code (0:
    // done).
    virtual int extract(const FileConflict& conflict, const korr::String& path) = 0;
    // One row of the installation's list.
    virtual void report(int code, const korr::String& name) = 0;
};

// Resolves the conflicts in order. `tabButtonFiles` (the tab-buttons files
// the installation will rewrite) loses a destination left unchanged or not
// extracted and follows a renamed one; `layoutMap` (entry name to
// destination) follows a renamed layout.
void resolveFileConflicts(const std::vector<FileConflict>& conflicts, FileConflictHost& host,
                          std::vector<korr::String>& tabButtonFiles,
                          std::map<korr::String, korr::String>& layoutMap);

} // namespace txcore
