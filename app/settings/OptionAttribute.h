#pragma once
// Reading an attribute of the settings documents without letting one bad
// value stop the read: a value that is not of the attribute's type ("yes"
// for a number, say) keeps the current value and is logged, and the rest of
// the document is read as usual. Writing is the archive's own.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"

namespace korr {

// Whether the attribute was present and read.
template <class T>
bool transferOption(Archive& archive, const wchar_t* name, T& value)
{
    if (!archive.loading())
        return transferAttribute(archive, name, value);
    T read = value;
    try {
        if (!transferAttribute(archive, name, read))
            return false;
    } catch (const BadStringConversion& e) {
        logging::logError("User settings: the value of \"", String(name),
                          "\" is not read: ", e.what());
        return false;
    }
    value = read;
    return true;
}

} // namespace korr
