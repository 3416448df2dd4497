#include "ecu/definition/TemplateCopy.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

#include <algorithm>

namespace vellora {

void stripDefinitionForTemplate(Vdf& definition)
{
    definition.setDescriptionsDocument(korr::String());
    // The definition hands its constants out read-only; this definition is
    // the caller's own, so its rows may be edited in place.
    auto& constants =
        const_cast<std::vector<std::vector<korr::String>>&>(definition.systemConstants());
    const korr::String pinConfig("pin_config");
    std::erase_if(constants, [&](const std::vector<korr::String>& row) {
        return !row.empty() && row.front() == pinConfig;
    });
    definition.forEachItem([](VdfItem& item) { item.setDescription(korr::String()); });
}

} // namespace vellora
