// Takes the items of an untrusted ECU definition archive out as the
// installation flow does before loading them: the definition item, then
// every item. Item names and digests come from the archive; whatever they
// hold, nothing may be written outside the extraction folder, and a refused
// or damaged item must end in an exception, never a crash or a hang.
#include "ScratchFolder.h"

#include "app/installation/ArchiveExtraction.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

bool inside(const std::filesystem::path& folder, const korr::String& path)
{
    const std::filesystem::path normal = std::filesystem::path(path.toUtf8()).lexically_normal();
    const auto rel = normal.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& scratch = fuzzscratch::folder("korr-fuzz-ecudef-extraction-");
    const std::filesystem::path folder = scratch / "items";
    txcore::LocalEcuLoadPolicy policy;
    policy.temporaryFolder = korr::String::fromUtf8(folder.string());
    try {
        vellora::EcuDefArchive archive(data, size, "fuzz");
        const vellora::EcuDefKey key = archive.key(archive.defaultKeyId());
        try {
            if (auto source = txcore::OpenArchiveDefinition(policy, archive, key))
                if (!source->inMemory() && !inside(folder, source->path))
                    std::abort();
        } catch (const korr::Exception&) {
        }
        for (std::size_t i = 0; i < archive.items().size(); ++i) {
            try {
                const txcore::EcuLoadSource source =
                    txcore::ExtractArchiveItem(policy, archive, key, i);
                if (!source.inMemory() && !inside(folder, source.path))
                    std::abort();
            } catch (const korr::Exception&) {
            }
        }
    } catch (const korr::Exception&) {
    }
    // Nothing beside the extraction folder.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ec))
        if (entry.path() != folder)
            std::abort();
    std::filesystem::remove_all(folder, ec);
    return 0;
}
