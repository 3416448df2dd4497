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

namespace {

// Loads the file into the loader's document: the load result, and in
// `digest` the SHA-1 of the main file's bytes as they were read for the
// parse (a file changed after the parse cannot give another digest).
int loadFile(LoaderA2L& loader, const korr::String& path, std::string& digest)
{
    A2L::File& file = loader.file();
    const std::string name = path.toUtf8();
    std::optional<std::string> read;
    file.document().sources().setRawBytesObserver(
        [&read, &name](const std::string& sourceName, const char* bytes, std::size_t size) {
            if (!read && sourceName == name)
                read = sha1Text(bytes, size);
        });
    int status = 0;
    try {
        status = file.load(name);
    } catch (...) {
        file.document().sources().setRawBytesObserver(nullptr);
        throw;
    }
    file.document().sources().setRawBytesObserver(nullptr);
    digest = read ? *read : sha1Text(nullptr, 0);
    return status;
}

// Reports go nowhere: a file whose identity cannot be read has none.
class QuietReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report&) override {}
};

} // namespace

A2lImportResult importA2lFile(const korr::String& path, const LoaderA2L::Options& options)
{
    LoaderA2L loader(options);
    std::string digest;
    const int status = loadFile(loader, path, digest);
    std::shared_ptr<Vdf> definition = loader.load(path, status, digest);
    return {std::move(definition), loader.refusedObjects()};
}

bool readA2lFileIdentities(const korr::String& path, EcuIdentityList& out)
{
    try {
        QuietReporter quiet;
        LoaderA2L::Options options;
        options.reporter = &quiet;
        LoaderA2L loader(options);
        std::string digest;
        const int status = loadFile(loader, path, digest);
        if (status != 0 && status < 4000)
            return false;
        const A2L::File& file = loader.file();
        const A2L::PROJECT* project = file.PROJECT.object();
        if (!project || project->MODULE.empty())
            return false;
        out.push_back(EcuIdentity::fromA2l(path, a2lIdentitySource(file), digest));
        return true;
    } catch (const std::exception&) {
        return false;
    }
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
