// Arbitrary bytes as the file browser's name field: the filter split, the
// suffix completion and the folder names of ECU texts never crash, and what
// they give back keeps its promises.
#include "app/file_browser/FileNameText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first line is the typed name, the rest the suffix.
    const std::size_t cut = bytes.find('\n');
    const korr::String name = korr::String::fromUtf8(bytes.substr(0, cut));
    const korr::String suffix =
        cut == std::string::npos ? korr::String() : korr::String::fromUtf8(bytes.substr(cut + 1));

    if (const auto filter = txcore::nameFilterOf(name)) {
        if (filter->pattern.empty() || filter->pattern.Find('/') != wxNOT_FOUND)
            std::abort();
    }
    const korr::String completed = txcore::completedName(name, suffix);
    if (!name.empty() && !suffix.empty() &&
        !txcore::matchesWildcard(completed, korr::String("*") + suffix) &&
        suffix.Find('*') == wxNOT_FOUND && suffix.Find('?') == wxNOT_FOUND)
        std::abort();
    txcore::matchesWildcard(name, suffix);
    const korr::String folder = txcore::ecuFolderName(name, true);
    if (folder == "." || folder == ".." || folder.Find('/') != wxNOT_FOUND ||
        folder.Find('\\') != wxNOT_FOUND)
        std::abort();
    return 0;
}
