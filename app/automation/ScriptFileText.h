#pragma once
// The text of a script file an automation client asks to compile: at most
// kScriptFileMostBytes bytes, the encoding told by its byte-order mark
// (UTF-32 big- or little-endian, UTF-16 big- or little-endian, UTF-8), else
// UTF-8 when the bytes are valid UTF-8, else Latin-1. Bad bytes never fail
// the read: an invalid UTF-8 sequence, a lone surrogate, a code point beyond
// U+10FFFF and a unit cut off by the end of the file each read as U+FFFD.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <string_view>

namespace korr::automation {

// Longer files are refused as if they could not be opened.
inline constexpr std::size_t kScriptFileMostBytes = 16u * 1024u * 1024u;

String scriptFileText(std::string_view bytes);

// Reads the file into `bytes`; false when it cannot be opened or read, or is
// longer than kScriptFileMostBytes.
bool readScriptFile(const String& path, std::string& bytes);

} // namespace korr::automation
