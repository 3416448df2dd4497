#pragma once
// Setting up the application trace log: its file name and folder, clean-up of
// old log files, and routing of the GUI library's own log messages into it.
//
// A run's log file is "yyyyMMddThhmmss-<n>.log" (UTC, n a random number
// masked with 0x2710, so one of 32 values) in "<roaming data>/KORR/TXv4/log".
// The file is created exclusively: a name another start took is never
// truncated, another n is tried instead, a bounded number of times. Main
// thread only.
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>

namespace korr::logging {

// "<roaming data>/KORR/TXv4/log", created with its parents (the log folder
// itself for its owner only).
String logFolder();

// The log file name of a UTC time stamp ("yyyyMMddThhmmss") and a number.
String logFileName(const String& stamp, unsigned n);

// A random log file number: rand AND 0x2710.
unsigned randomLogFileNumber();

// How many names openNewLogFile tries before it gives up.
inline constexpr int kLogFileNameTries = 64;

// Creates a new log file in `folder` named from `stamp` and the numbers that
// `draw` gives, trying another number while the name is taken: first
// kLogFileNameTries / 2 drawn numbers, then every one of the 32 in turn.
// Sets `path` to the file created. Throws std::runtime_error "Failed to open
// log file stream" when a file cannot be created, or when every name tried
// was taken.
std::unique_ptr<FileLoggerPolicy> openNewLogFile(const String& folder, const String& stamp,
                                                 const std::function<unsigned()>& draw,
                                                 String& path);

// Deletes *.log files in the folder that are 15 days or older, or larger than
// 4 MB, logging each; links are left alone. A failed listing is logged;
// failed deletions are not.
void DeleteOldLogFiles(const String& folder);

// The trace level of a GUI library log level: 0 and 1 Error, 2 Warning, 3 and
// 5 Info, every other level Debug.
Level traceLevelOfWxLevel(unsigned long wxLevel);

// Opens the trace log of this run and makes it the process-wide logger while
// the returned guard lives (the program holds it to the end); writes the
// environment lines, routes the GUI library's log into it, cleans up old log
// files and lists the loaded modules. Throws std::runtime_error "Failed to
// open log file stream" when the file cannot be created.
std::unique_ptr<ScopedGlobalLogger> setUpTraceLog();

// Gives the GUI library's log back to its default target (shut-down).
void removeWxLogTarget();

// The path of this run's log file (empty before setUpTraceLog).
String traceLogPath();

} // namespace korr::logging
