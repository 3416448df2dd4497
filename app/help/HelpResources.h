#pragma once
// Loading the help texts at start-up: the resource "help-default.xml" built
// into the program, then the file "help.xml" beside it, whose items refine or
// add entries of the help-id table (core/runtime/help/HelpId.h). Main thread,
// once, after the registry (HelpIdRegistry.h) has defined every known id.
#include "core/foundation/base/String.h"

namespace korr {

class ResourceRegistry;

// Loads the "string" resource "help-default.xml" (scale 0) of `resources`
// (korr::ResourceNotFoundException "Could not load help resource" when there
// is none, and nothing is merged), then "help.xml" in `folder` when that file
// has content; a missing or empty file is skipped without a message. The
// reader's korr::Exception passes through; what was merged before it stays,
// so an error in "help.xml" keeps the default texts.
void loadHelpResources(const ResourceRegistry& resources, const String& folder);

// loadHelpResources with the program's embedded resources and the folder of
// the program file.
void loadHelpTexts();

} // namespace korr
