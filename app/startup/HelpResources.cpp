#include "app/startup/HelpResources.h"

#include "core/foundation/Exception.h"
#include "core/foundation/ResourceRegistry.h"
#include "core/runtime/Files.h"
#include "core/runtime/HelpId.h"

#include <string>

namespace korr {

void loadHelpResources(const ResourceRegistry& resources, const String& folder)
{
    const ResourceEntry* builtIn = resources.find("string", "help-default.xml", 0);
    if (!builtIn || !builtIn->data)
        throw ResourceNotFoundException(translate("Could not load help resource"));
    loadHelpXml(builtIn->data, builtIn->size);

    const std::string local = readTextFile(combinePath(folder, L"help.xml"));
    if (!local.empty())
        loadHelpXml(local.data(), local.size());
}

} // namespace korr
