#pragma once
// Stands in for the registry's file-type classes when a file's icon is looked
// up: the shared MIME database (through GIO) names the type of a file by its
// name, and the type names the icons an icon theme draws it with.
#include <string>
#include <vector>

namespace korr::platform {

// The MIME type of a file named `fileName`, from the name alone (no content is
// read): "text/plain" for "notes.txt". Empty when the name says nothing
// certain (an unknown extension, no extension, no MIME database installed).
std::string mimeTypeOfFileName(const std::string& fileName);

// The icon names of a MIME type in the desktop's icon themes, the most
// specific first: "text-plain", "text-x-generic" for "text/plain"; symbolic
// (monochrome) names are left out. Empty for an empty type.
std::vector<std::string> mimeTypeIconNames(const std::string& mimeType);

} // namespace korr::platform
