#pragma once
// txcore::CommsCapture: the one live comms capture of the process. Every
// byte the device ports and comms layers exchange with an ECU goes to its
// logger; the mediator hands that logger to the comms layer and clears the
// capture at every connect, the comms monitor reads the file, and the
// diagnostics archive packs a copy of it.
//
// The capture file is a new temporary file of the run's private folder
// (mode 0700, files 0600; see core/runtime/files/TempFiles.h), opened as a
// new capture and deleted when the capture is closed at process exit; the
// run's temporary folder names the process-wide capture's file (a capture
// made by hand may take a name source of its own). A name that cannot be
// had throws korr::Exception
// ("Failed to generate temporary file name") out of the first instance()
// call; a later call tries again.
//
// The logger takes records from any thread (its own writer thread appends
// them to the file); the file is cleared and read on the main thread.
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
    // What names a capture's file.
    using NameSource = std::function<korr::String()>;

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
