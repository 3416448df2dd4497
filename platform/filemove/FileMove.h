#pragma once
// Stands in for MoveFileWithProgressW with the flags replace-existing,
// copy-allowed and write-through, and its progress routine. On Linux a move
// within one file system is a rename (no progress calls). Across file systems
// the file is copied in chunks into a temporary file beside the target, which
// is flushed and renamed over the target before the source is removed: an
// existing target is replaced whole or not at all. Every step is on the disk
// when the call returns. Paths are UTF-8; failures set the last error.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace korr::platform {

enum : unsigned
{
    CALLBACK_CHUNK_FINISHED = 0,
    CALLBACK_STREAM_SWITCH = 1,
};

enum : unsigned
{
    PROGRESS_CONTINUE = 0,
    PROGRESS_CANCEL = 1, // stop, remove the partial copy: ERROR_REQUEST_ABORTED
    PROGRESS_STOP = 2,   // the same here: a copy is never resumed
    PROGRESS_QUIET = 3,  // go on without further calls
};

struct MoveProgress
{
    std::uint64_t totalSize = 0;
    std::uint64_t totalTransferred = 0;
    std::uint64_t streamSize = 0;
    std::uint64_t streamTransferred = 0;
    std::uint32_t streamNumber = 1; // files have one stream here
    unsigned reason = CALLBACK_STREAM_SWITCH;
    int source = -1; // the open descriptors of the copy
    int target = -1;
};

// Called once with CALLBACK_STREAM_SWITCH before the first byte is copied and
// with CALLBACK_CHUNK_FINISHED after each chunk; answers a PROGRESS_ code.
using MoveProgressRoutine = std::function<unsigned(const MoveProgress&)>;

// The size of the chunks of a copy.
inline constexpr std::size_t kMoveChunkSize = 0x100000;

bool moveFileWithProgress(const std::string& from, const std::string& to,
                          const MoveProgressRoutine& progress);

} // namespace korr::platform
