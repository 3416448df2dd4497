#pragma once
// File names keyed by an ECU identity, and the wildcard filters that find
// them. Files that belong to one ECU type (calibrations, layouts, setups) are
// named user-part.NAME.VERSION.ext; older definitions store the name
// blank-padded to 8 characters and the version to 5, so a filter can also
// list those padded forms.
//
// Pure functions over their arguments; any thread.
#include "core/foundation/base/String.h"

namespace vellora {

class EcuIdentity;
class Vdf;

// "NAME.VERSION.ext": a leading "." of the extension is dropped; an empty
// name or version leaves out its part and its "."; with both empty the
// extension alone.
korr::String composeFileName(const korr::String& name, const korr::String& version,
                             const korr::String& extension);

// The ECU-specific extension of a base extension, without a leading ".":
// composeFileName of the name, the version and the extension. With the
// program-wide trimming of file-name parts on (off unless set), blanks
// around the name and the version are dropped first.
korr::String ecuFileExtension(const korr::String& name, const korr::String& version,
                              const korr::String& extension);
bool trimsEcuFileNameParts();
void setTrimsEcuFileNameParts(bool on);

// composeFileName with the identity's "Name" (empty when absent) and its
// version text (EcuIdentity::version).
korr::String fileNameFor(const EcuIdentity& identity, const korr::String& extension);
// composeFileName with the definition's ECU name and version text.
korr::String fileNameFor(const Vdf& definition, const korr::String& extension);

// The filter that finds the files of a name and version: "*.NAME.VERSION.ext".
// Several extensions are separated by ";" and give one filter each, joined by
// ";". A name of "*" with a version of "*" or empty, or an empty name and
// version, give "*.ext". With `withPaddedVariants`, every combination of the
// version with 0, 1, ... blanks appended (up to 5 characters) and the name
// with 0, 1, ... blanks appended (up to 8 characters), version outermost; a
// part that is empty or holds "*" is not padded.
korr::String wildcardFilter(const korr::String& name, const korr::String& version,
                            const korr::String& extensions, bool withPaddedVariants);

// wildcardFilter with the identity's name and version text; the padding
// choice is the ECU services' identityFilterPadding (on after start-up).
korr::String wildcardFilterFor(const EcuIdentity& identity, const korr::String& extensions,
                               bool withPaddedVariants);

} // namespace vellora
