// Arbitrary bytes as a link file: reading never crashes, a text that reads as
// a link writes back a text that reads as the same link, and its target is an
// absolute local path or nothing.
#include "core/runtime/shell/ShellLink.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korr::ShellLinkFile link;
    if (!korr::parseShellLinkFile(text, link))
        return 0;
    const korr::String target = link.targetPath();
    if (!target.empty() && target[0] != L'/')
        std::abort();

    korr::ShellLinkFile back;
    if (!korr::parseShellLinkFile(korr::formatShellLinkFile(link), back))
        std::abort();
    if (back.name != link.name || back.description != link.description || back.url != link.url)
        std::abort();
    return 0;
}
