// Reads untrusted bytes as definition extension files. The input is split at
// every line "@@" into files "/f/0.korredx", "/f/1.korredx" ...; the first is
// parsed, the others are served from memory when it (or they) include them,
// so includes, include cycles and depth limits are reached. Every problem must
// end as a message or a korr::Exception, never a crash or a hang.
#include "core/foundation/base/Exception.h"
#include "ecu/objects/extensions/EcuDefExtension.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> files;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = input.find("\n@@\n", start);
        if (at == std::string_view::npos) {
            files.push_back(input.substr(start));
            break;
        }
        files.push_back(input.substr(start, at - start));
        start = at + 4;
    }
    auto ext = vellora::EcuDefExtension::create();
    ext->setFileLoader([&](const std::string& path, std::vector<char>& bytes) {
        const std::string prefix = "/f/";
        const std::string suffix = ".korredx";
        if (path.size() > prefix.size() + suffix.size() && path.rfind(prefix, 0) == 0 &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string number =
                path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
            if (number.size() < 4 && number.find_first_not_of("0123456789") == std::string::npos) {
                const std::size_t i = std::stoul(number);
                if (i < files.size()) {
                    bytes.assign(files[i].begin(), files[i].end());
                    return korr::parsers::ErrorCode::None;
                }
            }
        }
        return korr::parsers::ErrorCode::FailedToOpenFile;
    });
    try {
        ext->parseText("/f/0.korredx", files[0]);
        // A second source merges into the first.
        ext->parseText("source.korredx", files.back());
    } catch (const korr::Exception&) {
    }
    if (!ext->includeStack().empty())
        std::abort();
    for (const auto& connector : ext->connectors())
        for (const auto& section : connector->sections)
            for (const auto& pin : section->pins) {
                (void)pin->functionText();
                (void)pin->shortFunctionText();
                if (pin->a2d && !ext->findPinByA2D(*pin->a2d))
                    std::abort();
            }
    for (const auto& t : ext->functionTemplates())
        (void)ext->instantiateTemplate(*t, t->id);
    return 0;
}
