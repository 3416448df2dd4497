#pragma once
// The two ways into the A2L import: from a file, or from text in memory given
// the file's path. Each loads an A2L::File into a new vellora::LoaderA2L, takes
// the SHA-1 of exactly the bytes that were parsed (40 lower-case hex digits;
// the same value as the file's digest when it is unchanged) and runs the
// loader's load(); the loader is destroyed on return, also when the import
// throws. Exceptions of the document and the loader pass through (see
// LoaderA2L.h); a file that cannot be read gives the loader the document's
// load result (3000 or 3001), which it raises as korr::ArchiveException.
// The result record holds the definition and how many of the module's
// objects the import refused (LoaderA2L::refusedObjects), so that a caller
// without a reporter can tell a module whose objects were all refused from an
// empty one (the reasons are then in the trace log); it converts to the
// definition's pointer for callers that want only that.
// Main thread (the caller's); locks nothing.
#include "core/foundation/base/String.h"
#include "ecu/a2l/import/LoaderA2L.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace vellora {

class Vdf;

struct A2lImportResult
{
    std::shared_ptr<Vdf> definition;
    // The module's objects that became no ECU object.
    std::size_t refusedObjects = 0;

    operator std::shared_ptr<Vdf>() const& { return definition; }
    operator std::shared_ptr<Vdf>() && { return std::move(definition); }
};

A2lImportResult importA2lFile(const korr::String& path, const LoaderA2L::Options& options);
A2lImportResult importA2lBuffer(const korr::String& path, const char* text, std::size_t length,
                                const LoaderA2L::Options& options);

// The identity an A2L file declares, appended to `out`: the one an import
// of the file gives its definition (its PROJECT and first MODULE, the digest
// of the bytes parsed), read without importing any object. False, with
// nothing appended, for a file that cannot be read or parsed or that holds
// no PROJECT with a MODULE; never throws.
bool readA2lFileIdentities(const korr::String& path, EcuIdentityList& out);

// The SHA-1 of bytes as 40 lower-case hexadecimal digits.
std::string sha1Text(const void* bytes, std::size_t length);

} // namespace vellora
