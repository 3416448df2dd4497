#include "ecu/objects/extensions/ExtensionFileSource.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/runtime/crypto/Digest.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vellora {

std::shared_ptr<const ExtensionFileSource> ExtensionFileSource::fromFile(const korr::String& path)
{
    const std::string native = path.toUtf8();
    const auto refuse = [&] {
        return korr::Exception(korr::String(korr::translate("Failed to open file '%0'")).arg(path));
    };
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec))
        throw refuse();
    std::ifstream in(native, std::ios::binary);
    if (!in.is_open())
        throw refuse();
    std::string content;
    try {
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        throw refuse();
    }
    if (in.bad())
        throw refuse();
    const korr::String fileName =
        korr::String::fromUtf8(std::filesystem::path(native).filename().string());
    return std::make_shared<const ExtensionFileSource>(fileName, idForPath(path),
                                                       std::move(content), path);
}

std::shared_ptr<const ExtensionFileSource>
ExtensionFileSource::restore(std::string id, std::string content, const korr::String& path)
{
    const korr::String fileName =
        korr::String::fromUtf8(std::filesystem::path(path.toUtf8()).filename().string());
    return std::make_shared<const ExtensionFileSource>(fileName, std::move(id), std::move(content),
                                                       path);
}

std::string ExtensionFileSource::idForPath(const korr::String& path)
{
    const std::string utf8 = path.toUtf8();
    std::uint8_t digest[korr::sha256::kDigestSize];
    korr::sha256::sha256(utf8.data(), utf8.size(), digest);
    return korr::bytesToHex(digest, sizeof digest);
}

} // namespace vellora
