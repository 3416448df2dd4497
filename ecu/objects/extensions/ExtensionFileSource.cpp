/*
 * Makes extension sources either from a file on disk or from text stored earlier. The disk way
 * goes through readBounded, then takes name and id from the path text. The stored way opens no
 * file and keeps the id it is given without checking it against the path.
 */
#include "ecu/objects/extensions/ExtensionFileSource.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/runtime/crypto/Digest.h"
#include "platform/fileio/FileIo.h"

#include <cstdint>
#include <filesystem>

namespace vellora {

namespace {

// Closes the descriptor on each way out of readBounded, early returns and a failed allocation
// included; a negative one was never opened.
struct Closer
{
    int fd;
    ~Closer()
    {
        if (fd >= 0)
            korr::platform::closeFile(fd);
    }
};

} // namespace

bool ExtensionFileSource::readBounded(const korr::String& path, std::string& content)
{
    content.clear();
    korr::platform::FileOpenOptions options;
    options.sequential = true;
    options.regularOnly = true;
    const Closer file{korr::platform::openFile(path.toUtf8(), options)};
    std::uint64_t size = 0;
    // The order matters: the size is asked only of an open descriptor, and the bound is checked
    // before size decides an allocation. content is already cleared, so a refusal leaves it empty.
    if (file.fd < 0 || !korr::platform::fileSize(file.fd, size) || size > kMaxFileBytes)
        return false;
    // One byte more than the size: a file that grew past the bound since
    // is refused as well.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    const long read =
        korr::platform::readFully(file.fd, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (read < 0 || std::uint64_t(read) > kMaxFileBytes)
        return false;
    bytes.resize(static_cast<std::size_t>(read));
    content = std::move(bytes);
    return true;
}

std::shared_ptr<const ExtensionFileSource> ExtensionFileSource::fromFile(const korr::String& path)
{
    std::string content;
    if (!readBounded(path, content))
        throw korr::Exception(korr::String(korr::translate("Failed to open file %0")).arg(path));
    const korr::String fileName =
        korr::String::fromUtf8(std::filesystem::path(path.toUtf8()).filename().string());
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

// The id depends on the spelling of the path alone: new contents under one path keep it, another
// spelling of the same file gets a different one.
std::string ExtensionFileSource::idForPath(const korr::String& path)
{
    const std::string utf8 = path.toUtf8();
    std::uint8_t digest[korr::sha256::kDigestSize];
    korr::sha256::sha256(utf8.data(), utf8.size(), digest);
    return korr::bytesToHex(digest, sizeof digest);
}

} // namespace vellora
