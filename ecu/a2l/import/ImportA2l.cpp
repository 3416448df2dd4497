#include "ecu/a2l/import/ImportA2l.h"

#include "core/foundation/base/String.h"
#include "core/runtime/crypto/Digest.h"
#include "ecu/definition/Vdf.h"

#include <optional>

namespace vellora {

std::string sha1Text(const void* bytes, std::size_t length)
{
    korr::sha1::Context context;
    korr::sha1::init(context);
    korr::sha1::update(context, bytes, length);
    std::uint8_t digest[korr::sha1::kDigestSize];
    korr::sha1::final(context, digest);
    return korr::bytesToHex(digest, sizeof digest);
}

A2lImportResult importA2lFile(const korr::String& path, const LoaderA2L::Options& options)
{
    LoaderA2L loader(options);
    A2L::File& file = loader.file();
    const std::string name = path.toUtf8();
    // The digest of the main file's bytes as they were read for the parse:
    // a file changed after the parse cannot give another digest.
    std::optional<std::string> digest;
    file.document().sources().setRawBytesObserver(
        [&digest, &name](const std::string& sourceName, const char* bytes, std::size_t size) {
            if (!digest && sourceName == name)
                digest = sha1Text(bytes, size);
        });
    const int status = file.load(name);
    file.document().sources().setRawBytesObserver(nullptr);
    std::shared_ptr<Vdf> definition =
        loader.load(path, status, digest ? *digest : sha1Text(nullptr, 0));
    return {std::move(definition), loader.refusedObjects()};
}

A2lImportResult importA2lBuffer(const korr::String& path, const char* text, std::size_t length,
                                const LoaderA2L::Options& options)
{
    LoaderA2L loader(options);
    const int status = loader.file().load(path.toUtf8(), text, length);
    std::shared_ptr<Vdf> definition = loader.load(path, status, sha1Text(text, length));
    return {std::move(definition), loader.refusedObjects()};
}

} // namespace vellora
