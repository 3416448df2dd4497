#pragma once
// A filesystem path as the text the library's file functions take, decoded
// from its UTF-8 bytes. For the tests of core and the layers above it (it
// needs korr::String).
#include "core/foundation/base/String.h"

#include <filesystem>

namespace korr::testing {

inline String pathText(const std::filesystem::path& path)
{
    return String::fromUtf8(path.native());
}

} // namespace korr::testing
