#pragma once
// What the file browser makes of the text of its name field, and of the ECU
// names and versions it turns into folders. Pure functions; any thread.
//
// A name with a wildcard ('*' or '?') is a filter, not a file: its last
// element becomes the file list's filter and the part before the last '/'
// the folder to go to ("sub/*.qpr": the folder "sub" below the current one,
// filter "*.qpr"). Only '/' separates: '\' is an ordinary character of a
// file name on this system, so "sub\*.qpr" is one pattern of the current
// folder.
#include "core/foundation/base/String.h"

#include <optional>
#include <vector>

namespace txcore {

struct NameFilter
{
    // Empty for the current folder; may be absolute.
    korr::String folder;
    korr::String pattern;
};

// The filter a name-field text asks for; nothing for a text without
// wildcards (a file name to confirm). A text that ends with '/' filters
// nothing and so is no filter either.
std::optional<NameFilter> nameFilterOf(const korr::String& text);

// Whether the name matches the wildcard pattern ('*' any run, '?' any one
// character), ignoring case.
bool matchesWildcard(const korr::String& name, const korr::String& pattern);

// A typed name completed with the suffix of the browsed kind (".cal", or
// ".ECU1.v2.cal" for one ECU and version): unchanged when it already ends
// with the suffix or the suffix is empty; a name that ends with the plain
// extension of the suffix (".cal") has that extension replaced by the
// suffix, so that every completed name matches "*" and the suffix; any other
// name gets the suffix appended.
korr::String completedName(const korr::String& name, const korr::String& suffix);

// The names, each in double quotes, separated by single spaces.
korr::String quotedNames(const std::vector<korr::String>& names);

// An ECU name or version as one folder name: the blanks around it dropped
// when `trim` is set, every '/' and '\' replaced by '_', and nothing for an
// empty text, "." or ".." (no folder is added for them).
korr::String ecuFolderName(const korr::String& text, bool trim);

} // namespace txcore
