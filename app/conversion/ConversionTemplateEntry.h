#pragma once
// txcore::ConversionTemplateEntry: one conversion template (".cvt" file) as
// it is listed and offered: its name, its path and the identities of the
// definitions it converts from and to. The candidate list keeps entries in
// the order they were found; the two filters narrow it to the templates that
// fit a calibration and a new definition. Plain values; any thread.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstddef>
#include <vector>

namespace txcore {

struct ConversionTemplateEntry
{
    // The description stored in the file, or "'%0' to '%1'" with the display
    // texts of the two identities when it has none.
    korr::String name;
    korr::String path;
    vellora::EcuIdentity sourceIdentity;
    vellora::EcuIdentity targetIdentity;

    // The name, a blank and the file name of the path in parentheses:
    // "A to B (ab.cvt)".
    korr::String displayText() const;
};

using ConversionTemplateList = std::vector<ConversionTemplateEntry>;

// Remove every entry whose source (target) identity does not match the
// identity, the entry's identity on the left; answer how many went.
std::size_t removeSourceMismatches(ConversionTemplateList& list,
                                   const vellora::EcuIdentity& identity);
std::size_t removeTargetMismatches(ConversionTemplateList& list,
                                   const vellora::EcuIdentity& identity);

} // namespace txcore
