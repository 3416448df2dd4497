#pragma once
// vellora::ExtensionFileSource: one definition extension file as imported:
// its name, an id derived from its path, and its bytes, kept so that the
// extension is rebuilt from the stored text, never from the disk. Immutable
// once made; shared between threads read-only.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vellora {

class ExtensionFileSource
{
public:
    // The largest extension file read, imported or included (16 MiB): the
    // biggest real ones are a few hundred kilobytes, and a path taken from a
    // calibration file must not make the program read without end.
    static constexpr std::uint64_t kMaxFileBytes = 16u << 20;

    // Reads a regular file of at most kMaxFileBytes whole; false for a
    // folder, pipe, device or socket (never opened for reading, so a pipe
    // without writer cannot block), a larger file, or a read failure.
    static bool readBounded(const korr::String& path, std::string& content);
    // Reads the whole file (readBounded); raises korr::Exception "Failed to
    // open file %0" when it cannot be read.
    static std::shared_ptr<const ExtensionFileSource> fromFile(const korr::String& path);
    // A source restored from a calibration file, kept as given.
    static std::shared_ptr<const ExtensionFileSource> restore(std::string id, std::string content,
                                                              const korr::String& path);
    // The lower-case hexadecimal SHA-256 digest of the path's UTF-8 text.
    static std::string idForPath(const korr::String& path);

    // `path` when it is not empty, else `fileName`.
    korr::String sourceName() const { return path.empty() ? fileName : path; }

    const korr::String fileName; // the last element of the path
    const std::string id;
    const std::string content; // the file's bytes, uninterpreted
    const korr::String path;   // the full path, as given

    ExtensionFileSource(korr::String fileName, std::string id, std::string content,
                        korr::String path)
        : fileName(std::move(fileName)), id(std::move(id)), content(std::move(content)),
          path(std::move(path))
    {}
};

} // namespace vellora
