#pragma once
// The kinds of ECU definition files and what they declare: binary
// definitions (.vdf), A2L descriptions (.a2l) and definition archives
// ("ecudef", "nuvecudef", "jevecudef" or the extension configured for the
// edition, "ecudef" by default; any letter case).
//
// identitiesOfFile reads the identities a file declares: one for a binary
// definition, those of the archive for an archive, and for an A2L file what
// the A2L reader installed with setA2lIdentityReader gives (nothing until the
// A2L import installs one). A file that cannot be read gives none. The
// settings here are process-wide and locked; any thread.
#include "ecu/definition/EcuIdentity.h"

#include <functional>

namespace vellora {

// The extension of definition archives the edition configured, without the
// dot; start-up sets it ("ecudef" until then).
korr::String definitionArchiveExtension();
void setDefinitionArchiveExtension(const korr::String& extension);
// The folder the ECU-definition subsystem keeps below the user's data
// folder ("KORR" unless start-up sets another maker name).
korr::String definitionMakerName();
void setDefinitionMakerName(const korr::String& name);

bool isVdfFile(const korr::String& path);
bool isA2lFile(const korr::String& path);
bool isEcuDefArchiveFile(const korr::String& path);
inline bool isArchiveDefinitionFile(const korr::String& path)
{
    return isEcuDefArchiveFile(path);
}
// Any of the three kinds.
bool isDefinitionFile(const korr::String& path);

using A2lIdentityReader = std::function<bool(const korr::String& path, EcuIdentityList& out)>;
void setA2lIdentityReader(A2lIdentityReader reader);

// The identities the file declares (empty when it declares none or cannot
// be read).
EcuIdentityList identitiesOfFile(const korr::String& path);
// Whether any identity of a definition file of the three kinds matches the
// requested one; false for other files.
bool fileMatchesIdentity(const korr::String& path, const EcuIdentity& identity);
inline bool matchesIdentity(const korr::String& path, const EcuIdentity& identity)
{
    return fileMatchesIdentity(path, identity);
}
// The identities of a definition file of any of the three kinds into `out`
// (left empty when the file cannot be read).
inline void readVdfIdentity(const korr::String& path, EcuIdentityList& out)
{
    out = identitiesOfFile(path);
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
