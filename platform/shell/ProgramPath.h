#pragma once
// Stands in for the registry's record of where an installed program lives:
// a program is found by its command name in the folders of PATH.
#include <string>

namespace korr::platform {

// The full path of the executable file `name` in the folders of PATH, or
// empty. A name with a '/' is never searched.
std::string findOnPath(const std::string& name);

} // namespace korr::platform
