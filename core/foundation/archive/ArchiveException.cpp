#include "core/foundation/archive/ArchiveException.h"

namespace korr {

ArchiveCorruptedException corruptedArchive(const String& fileName, const String& detail)
{
    return ArchiveCorruptedException(
        String(translate("Corrupted XML Archive:\n\n\"%0\"\n\n")).arg(fileName) + detail);
}

ArchivePointerNotFoundException::ArchivePointerNotFoundException(std::int32_t id)
    : ArchiveException(String(translate("Pointer with id %0 not found.")).arg(id))
{}

ArchiveExceptionDuplicatePtr::ArchiveExceptionDuplicatePtr(std::int32_t id)
    : ArchiveException(String(translate("Duplicate pointer with id %0.")).arg(id))
{}

ArchiveExceptionIncompatiblePtr::ArchiveExceptionIncompatiblePtr(std::int32_t id)
    : ArchiveException(String(translate("Incompatible pointer with id %0.")).arg(id))
{}

} // namespace korr
