#pragma once
// The names an ECU log download uses: the raw-data file of a definition
// (the same for every download of that definition, so a later download
// reuses it), the saved log's path with its default extension, the
// download's own counter of "%counter%", and the application's description
// in the log's notes.
//
// The definition's name and version are texts of the definition file: they
// pass through LogFileNameFormatter::pathSafe before they become part of a
// file name, and a "\" or "/" left in them cannot reach another folder.
// Main thread only.
#include "analysis/logs/LogNotes.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace txcore {

// "intlograw." + name (+ "." + version when not empty) + ".bin".
korr::String rawLogFileName(const korr::String& definitionName, const korr::String& version);

// The path with "." + extension appended unless its text already ends with
// the extension (compared exactly, case-sensitively, without the dot).
korr::String withDefaultExtension(const korr::String& path, const korr::String& extension);

// The process-wide counter the download's names show as "%counter%": it
// starts at 0 and advances once for every log saved.
std::int32_t logDownloadCounter();
void advanceLogDownloadCounter();

// The version words of a "major.minor.patch.build" text as the program's
// version resource would hold them (most significant word major and minor,
// least significant patch and build), laid out for the notes'
// "%1.%2.%3 build %4": the high and low half of the most significant word,
// then the low and the high half of the least significant one.
lumo::ApplicationInfo applicationInfoFor(const korr::String& name, const korr::String& version);

} // namespace txcore
