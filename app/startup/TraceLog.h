#pragma once
// Setting up the application trace log: its file name and folder, clean-up of
// old log files, and routing of the GUI library's own log messages into it.
#include "core/foundation/base/String.h"

namespace korr::logging {

// "<roaming data>/KORR/TXv4/log", created with its parents.
String logFolder();

// A path in logFolder() named "yyyyMMddThhmmss-<n>.log" (UTC) that does not
// exist yet; n is a random number masked with 0x2710.
String makeLogFileName();

// Deletes *.log files in the folder that are 15 days or older, or larger than
// 4 MB.
void DeleteOldLogFiles(const String& folder);

// Opens the trace log of this run and makes it the process-wide logger; routes
// the GUI library's log into it and cleans up old log files. Throws
// std::runtime_error when the file cannot be opened.
void setUpTraceLog();

// The path of this run's log file (empty before setUpTraceLog).
String traceLogPath();

} // namespace korr::logging
