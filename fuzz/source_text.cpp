// Reads untrusted bytes as a source text file: whatever the mark says, the
// reader gives UTF-8 that decodes without a bad sequence (UTF-8 files are
// copied as they are and not checked), never more than two bytes for every
// byte of the file after the mark, or throws korr::parsers::EncodingException
// and nothing else.
#include "core/foundation/parsers/SourceText.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    korr::parsers::SourceTextReader reader;
    const korr::parsers::SourceEncoding encoding = reader.detectEncoding(in);
    std::vector<char> buffer;
    try {
        reader.readAll(buffer);
    } catch (const korr::parsers::EncodingException&) {
    }
    if (buffer.size() > size * 2)
        std::abort();
    if (encoding != korr::parsers::SourceEncoding::Utf8) {
        const char* p = buffer.data();
        const char* end = p + buffer.size();
        while (p < end) {
            char32_t c = 0;
            if (!korr::parsers::decodeUtf8(p, end, c))
                std::abort();
        }
    }
    return 0;
}
