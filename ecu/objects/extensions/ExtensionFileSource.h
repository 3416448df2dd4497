#pragma once
// vellora::ExtensionFileSource: one definition extension file as imported:
// its name, an id derived from its path, and its bytes, kept so that the
// extension is rebuilt from the stored text, never from the disk. Immutable
// once made; shared between threads read-only.
#include "core/foundation/base/String.h"

#include <memory>
#include <string>

namespace vellora {

class ExtensionFileSource
{
public:
    // Reads the whole file; raises korr::Exception "Failed to open file '%0'"
    // when it cannot be read.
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
