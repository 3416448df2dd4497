#pragma once
// The archive failures. The XML readers raise the root for input they cannot
// decode; the archives and their callers catch every archive failure through
// it, and other subsystems derive their own archive failures from it.
#include "core/foundation/base/Exception.h"

#include <cstdint>

namespace korr {

KORR_DECLARE_EXCEPTION(ArchiveException, NonFatalException);

// XML text that does not parse.
KORR_DECLARE_EXCEPTION(ArchiveCorruptedException, ArchiveException);
// The failure for a named file: the common heading naming it, then `detail`.
ArchiveCorruptedException corruptedArchive(const String& fileName, const String& detail);
// A file the archive cannot open.
KORR_DECLARE_EXCEPTION(ArchiveInvalidFileException, ArchiveException);
KORR_DECLARE_FIXED_EXCEPTION(ArchiveReadFailException, ArchiveException,
                             "Unexpected end of file or read failure");
KORR_DECLARE_FIXED_EXCEPTION(ArchiveWriteFailException, ArchiveException, "Failed writing to file");

// The pointer-tracking failures carry the id in decimal in their message.
class ArchivePointerNotFoundException : public ArchiveException
{
public:
    explicit ArchivePointerNotFoundException(std::int32_t id);
    explicit ArchivePointerNotFoundException(const String& message) : ArchiveException(message) {}
    ArchivePointerNotFoundException(const ArchivePointerNotFoundException&) = default;
};

class ArchiveExceptionDuplicatePtr : public ArchiveException
{
public:
    explicit ArchiveExceptionDuplicatePtr(std::int32_t id);
    explicit ArchiveExceptionDuplicatePtr(const String& message) : ArchiveException(message) {}
    ArchiveExceptionDuplicatePtr(const ArchiveExceptionDuplicatePtr&) = default;
};

class ArchiveExceptionIncompatiblePtr : public ArchiveException
{
public:
    explicit ArchiveExceptionIncompatiblePtr(std::int32_t id);
    explicit ArchiveExceptionIncompatiblePtr(const String& message) : ArchiveException(message) {}
    ArchiveExceptionIncompatiblePtr(const ArchiveExceptionIncompatiblePtr&) = default;
};

} // namespace korr
