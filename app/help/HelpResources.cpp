#include "app/help/HelpResources.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"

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

void loadHelpTexts()
{
    ResourceRegistry resources;
    resources.fill();
    loadHelpResources(resources, applicationFolder());
}

} // namespace korr
