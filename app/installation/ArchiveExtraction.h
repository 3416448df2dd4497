#pragma once
// Taking the items of a definition archive out for loading: an enciphered
// item is deciphered into memory; a plain one is extracted as a file below
// the policy's temporary folder, in a folder named after the item's expected
// digest and under the item's own name ("e<index>" without one; ".vdf" or
// ".a2l" added to a definition item without an extension, by the kind of the
// archive's identity). The expected digest is the item's stored SHA-256,
// else for the first item the archive identity's "FileSha1", else the
// SHA-256 computed from the archive. A file already there is used when its
// digest matches and extracted again otherwise.
//
// The archive is outside input: an item name must be a plain file name (no
// separator, no "..", no control character, not empty after trimming) and
// the digest text hexadecimal, else the item is refused with
// korr::Exception naming the item, and nothing is written. Main thread.
#include "app/installation/LocalEcuLoadPolicy.h"
#include "ecu/install/EcuDefArchive.h"

#include <optional>

namespace txcore {

// Whether the text may name an extracted file: not empty, no '/', no '\\',
// not "." or "..", no control character.
bool isPlainItemName(const korr::String& name);
// Whether the text is a non-empty run of hexadecimal digits.
bool isHexDigest(const std::string& text);
// Whether the item is a definition (kind Definition or A2l).
bool isDefinitionItem(const vellora::EcuDefItem& item);

// The item as a load source; korr::Exception when it is refused or cannot
// be read or written.
EcuLoadSource ExtractArchiveItem(const LocalEcuLoadPolicy& policy,
                                 const vellora::EcuDefArchive& archive,
                                 const vellora::EcuDefKey& key, std::size_t item);
// The first definition item the key opens; none when the archive has none.
std::optional<EcuLoadSource> OpenArchiveDefinition(const LocalEcuLoadPolicy& policy,
                                                   const vellora::EcuDefArchive& archive,
                                                   const vellora::EcuDefKey& key);

} // namespace txcore
