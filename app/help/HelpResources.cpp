#include "app/help/HelpResources.h"

#include "app/help/HelpIdRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"

#include <string>

namespace korr {

namespace {

// A program that loads help texts needs every registered id in the table
// first. The registry is built by its own static initialiser, which a static
// link would leave out when nothing names it: this kept reference names it.
[[gnu::used]] const void* const keepRegistry = &helpIdRegistry;

} // namespace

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
