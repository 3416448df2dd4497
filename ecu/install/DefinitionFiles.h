#pragma once
// The kinds of ECU definition files and what they declare: binary
// definitions (.vdf), A2L descriptions (.a2l) and definition archives
// ("ecudef", "nuvecudef", "jevecudef" or the extension of the edition, the
// ECU services' definitionArchiveExtension: "ecudef" by default; any letter
// case).
//
// identitiesOfFile reads the identities a file declares: one for a binary
// definition, those of the archive for an archive, and for an A2L file what
// the services' A2L identity reader gives (nothing without one). A file that
// cannot be read gives none. The functions that depend on the edition take
// the ECU services (the defaults unless given); any thread.
#include "ecu/definition/EcuIdentity.h"
#include "ecu/services/EcuServices.h"

namespace vellora {

bool isVdfFile(const korr::String& path);
bool isA2lFile(const korr::String& path);
bool isEcuDefArchiveFile(const korr::String& path,
                         const EcuServices& services = *EcuServices::defaults());
inline bool isArchiveDefinitionFile(const korr::String& path,
                                    const EcuServices& services = *EcuServices::defaults())
{
    return isEcuDefArchiveFile(path, services);
}
// Any of the three kinds.
bool isDefinitionFile(const korr::String& path,
                      const EcuServices& services = *EcuServices::defaults());

// The identities the file declares (empty when it declares none or cannot
// be read); an archive's are read with the services' keys.
EcuIdentityList identitiesOfFile(const korr::String& path,
                                 const EcuServices& services = *EcuServices::defaults());
// Whether any identity of a definition file of the three kinds matches the
// requested one; false for other files.
bool fileMatchesIdentity(const korr::String& path, const EcuIdentity& identity,
                         const EcuServices& services = *EcuServices::defaults());
inline bool matchesIdentity(const korr::String& path, const EcuIdentity& identity,
                            const EcuServices& services = *EcuServices::defaults())
{
    return fileMatchesIdentity(path, identity, services);
}
// The identities of a definition file of any of the three kinds into `out`
// (left empty when the file cannot be read).
inline void readVdfIdentity(const korr::String& path, EcuIdentityList& out,
                            const EcuServices& services = *EcuServices::defaults())
{
    out = identitiesOfFile(path, services);
}
// The identity member "FileSha1" when present, else the SHA-1 of the file as
// 40 lower-case hexadecimal digits (empty when it cannot be read).
std::string fileFingerprint(const EcuIdentity& identity, const korr::String& path);
// The SHA-1 of a file as 40 lower-case hexadecimal digits; empty when it
// cannot be read.
std::string fileSha1Text(const korr::String& path);
// The folder in the value "Dir" under "Software\KORR\Vellora" of the user's
// registry; empty when it is not set.
korr::String registryDefinitionFolder();

} // namespace vellora
