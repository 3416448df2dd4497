#pragma once
// txcore::CommsCapture: the one live comms capture of the process. Every
// byte the device ports and comms layers exchange with an ECU goes to its
// logger; the mediator hands that logger to the comms layer and clears the
// capture at every connect, the comms monitor reads the file, and the
// diagnostics archive packs a copy of it.
//
// The capture file is a new temporary file of the run's private folder
// (mode 0700, files 0600; see core/runtime/files/TempFiles.h), opened as a
// new capture and deleted when the capture is closed at process exit. The
// file name comes from a name source that start-up may replace (the
// application's temporary file names); by default the run's temporary
// folder gives it. A name that cannot be had throws korr::Exception
// ("Failed to generate temporary file name") out of the first instance()
// call; a later call tries again.
//
// The logger takes records from any thread (its own writer thread appends
// them to the file); the file is cleared and read on the main thread.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>

namespace korr::qcap {
class File;
class Logger;
} // namespace korr::qcap

namespace txcore {

class CommsCapture
{
public:
    // The name source of the process-wide capture while a guard of the hook
    // installs one (empty: the run's temporary folder). Only a capture made
    // while it is installed uses it.
    struct NameSourceTag;
    using NameSourceHook = korr::GlobalHook<NameSourceTag, korr::String()>;
    using NameSource = NameSourceHook::Value;

    // The process-wide capture, made on the first call (safe when threads
    // ask at once); later calls return the same object.
    static CommsCapture& instance();

    // A capture on a file named by `makeName` (empty: the run's temporary
    // folder); the name's file is opened as a new capture. What the name
    // source or the file throws passes on.
    explicit CommsCapture(const NameSource& makeName = NameSource());
    ~CommsCapture();
    CommsCapture(const CommsCapture&) = delete;
    CommsCapture& operator=(const CommsCapture&) = delete;

    const std::shared_ptr<korr::qcap::File>& file() const { return file_; }
    const std::shared_ptr<korr::qcap::Logger>& logger() const { return logger_; }
    const korr::String& path() const { return path_; }

    // Empties the capture, so that a new connection starts afresh.
    void clear();

private:
    korr::String path_;
    // The logger goes first: its writer thread ends before the file closes.
    std::shared_ptr<korr::qcap::File> file_;
    std::shared_ptr<korr::qcap::Logger> logger_;
};

} // namespace txcore
