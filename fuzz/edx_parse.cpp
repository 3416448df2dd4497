// Reads untrusted bytes as definition extension files. The input is split at
// every line "@@" into files "/f/0.korredx", "/f/1.korredx" ...; the first is
// parsed, the others are served from memory when it (or they) include them,
// so includes, include cycles and depth limits are reached. Every problem must
// end as a message or a korr::Exception, never a crash or a hang.
//
// The same files then go into a calibration as its own sources (the first
// byte of each chooses its path among a few, so equal ids arise as they do
// when a file is imported twice): the calibration applies them at once and
// then holds every system constant of its extension, the later source's
// value for an id given twice.
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"

#include <map>
#include <memory>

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

    // The files as a calibration's own sources.
    static const std::shared_ptr<vellora::Vdf> definition = [] {
        auto vdf = std::make_shared<vellora::Vdf>();
        vellora::Region* region = vdf->createRegion();
        region->setRange(0x1000, 0x10);
        region->setPresent(true);
        vdf->finishLoading();
        return vdf;
    }();
    std::vector<std::shared_ptr<const vellora::ExtensionFileSource>> sources;
    for (std::string_view text : files) {
        const unsigned which = text.empty() ? 0u : unsigned(std::uint8_t(text[0])) % 3u;
        const korr::String path = korr::String::fromUtf8("/f/import" + std::to_string(which) +
                                                         ".korredx");
        sources.push_back(vellora::ExtensionFileSource::restore(
            vellora::ExtensionFileSource::idForPath(path), std::string(text), path));
    }
    vellora::Calibration calibration(*definition);
    try {
        calibration.setExtensionSources(sources);
    } catch (const korr::Exception&) {
        return 0;
    }
    if (calibration.extensionSources().size() != sources.size() ||
        !calibration.definitionExtension())
        std::abort();
    std::map<korr::String, korr::String> last;
    for (const auto& constant : calibration.definitionExtension()->systemConstants())
        last[korr::String::fromUtf8(constant->id)] = korr::String::fromUtf8(constant->value);
    for (const auto& [name, value] : last)
        if (calibration.systemConstant(name) != value)
            std::abort();
    return 0;
}
