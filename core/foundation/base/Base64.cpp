#include "core/foundation/base/Base64.h"

#include "core/foundation/base/Exception.h"

#include <wx/base64.h>

namespace korr {
namespace {

[[noreturn]] void badSequence()
{
    throw Exception(String("bad Base64 sequence"));
}

// Decodes into `bytes` (resized to what the text gives); the strict mode
// refuses any character outside the alphabet, white space included, and
// padding anywhere but at the end of the last group.
template <class Bytes>
void decodeInto(std::string_view text, Bytes& bytes)
{
    // A text of whole groups only: a shorter one would leave no room to
    // decode into.
    if (text.size() % 4 != 0)
        badSequence();
    if (text.empty()) {
        bytes.clear();
        return;
    }
    bytes.resize(wxBase64DecodedSize(text.size()));
    const std::size_t count = wxBase64Decode(bytes.data(), bytes.size(), text.data(), text.size(),
                                             wxBase64DecodeMode_Strict);
    if (count == wxCONV_FAILED)
        badSequence();
    bytes.resize(count);
}

} // namespace

void base64EncodeInto(const void* bytes, std::size_t count, char* out)
{
    if (count != 0)
        wxBase64Encode(out, base64Length(count), bytes, count);
}

std::string encodeBase64(const void* bytes, std::size_t count)
{
    std::string text(base64Length(count), '\0');
    base64EncodeInto(bytes, count, text.data());
    return text;
}

std::string encodeBase64(const std::vector<std::uint8_t>& bytes)
{
    return encodeBase64(bytes.data(), bytes.size());
}

void encodeBase64(const void* bytes, std::size_t count, std::vector<std::uint8_t>& out)
{
    const std::size_t start = out.size();
    out.resize(start + base64Length(count));
    base64EncodeInto(bytes, count, reinterpret_cast<char*>(out.data() + start));
}

std::vector<std::uint8_t> decodeBase64(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    decodeInto(text, bytes);
    return bytes;
}

void decodeBase64(std::string_view text, std::string& out)
{
    std::string bytes;
    decodeInto(text, bytes);
    out.swap(bytes);
}

} // namespace korr
