#pragma once
// A file written under a temporary name beside its target and renamed over the
// target only once it is complete and on the disk: a failed or abandoned save
// leaves the previous target as it was.
#include "core/foundation/streams/Stream.h"

#include <cstdint>

namespace korr {

class ReplacingFileStream : public TFileStream
{
public:
    ReplacingFileStream() = default;
    // Abandons a file that was not committed.
    ~ReplacingFileStream() override;

    // Creates the temporary file in the target's folder and opens it with
    // `mode`; throws WinApiException when it cannot be made.
    void openFor(const String& target, std::uint32_t mode);
    // Flushes and closes the temporary file and renames it over the target;
    // throws WinApiException (the temporary file removed) on failure.
    void commit();
    // Closes and removes the temporary file.
    void abandon();

    const String& target() const { return target_; }

private:
    String target_;
    String temp_;
};

} // namespace korr
