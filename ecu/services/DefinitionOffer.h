#pragma once
// The process-wide names of the ECU-definition side that start-up sets once,
// before any definition is looked for:
// - the maker folder name: the folder below a special folder under which the
//   definition side keeps its own folders (the definition store "VDF" among
//   them); "KORR" until start-up sets it. Every ECU services record made
//   afterwards starts with it.
// - the vendor filter: the vendors whose definitions are offered; "*" stands
//   for every vendor. Empty (no vendor offered) until start-up sets it.
// Any thread may read them.
#include "core/foundation/base/String.h"

#include <vector>

namespace vellora {

// Throws std::invalid_argument for a name that is not one folder name (empty,
// "." or "..", or with a path separator): the name becomes part of a path.
void setDefinitionMakerName(const korr::String& name);
korr::String definitionMakerName();

// Replaces the list of vendors offered.
void setDefinitionVendorFilter(std::vector<korr::String> vendors);
std::vector<korr::String> definitionVendorFilter();
// True when the filter holds "*" or the vendor's name (exactly, case and all).
bool definitionVendorOffered(const korr::String& vendor);

// Sets both names for its life (as the setters above; a bad maker name throws
// and changes nothing) and puts the ones before back when it ends.
class DefinitionOfferScope
{
public:
    DefinitionOfferScope(const korr::String& makerName, std::vector<korr::String> vendors);
    ~DefinitionOfferScope();
    DefinitionOfferScope(const DefinitionOfferScope&) = delete;
    DefinitionOfferScope& operator=(const DefinitionOfferScope&) = delete;

private:
    korr::String makerName_;
    std::vector<korr::String> vendors_;
};

} // namespace vellora
