#pragma once
// Loading the help texts at start-up: the resource "help-default.xml" built
// into the program, then the file "help.xml" beside it, whose items refine or
// add entries of the help-id table (core/runtime/HelpId.h).
#include "core/foundation/base/String.h"

namespace korr {

class ResourceRegistry;

// Loads the "string" resource "help-default.xml" of `resources`
// (korr::ResourceNotFoundException "Could not load help resource" when there
// is none), then "help.xml" in `folder` when that file has content. The
// loader's exceptions pass through.
void loadHelpResources(const ResourceRegistry& resources, const String& folder);

} // namespace korr
