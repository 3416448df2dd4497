#include "core/foundation/base/Base64.h"

#include "core/foundation/base/Exception.h"

#include <array>

namespace korr {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kPad = 0x40; // "="
constexpr std::uint8_t kBad = 0xFF; // outside the alphabet

constexpr std::array<std::uint8_t, 256> makeValues()
{
    std::array<std::uint8_t, 256> values{};
    for (auto& v : values)
        v = kBad;
    for (std::uint8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    values['='] = kPad;
    return values;
}

constexpr std::array<std::uint8_t, 256> kValues = makeValues();

[[noreturn]] void badSequence()
{
    throw Exception(String("bad Base64 sequence"));
}

// Decodes into `bytes` (sized for the whole text, then trimmed to what the
// groups gave).
template <class Bytes>
void decodeInto(std::string_view text, Bytes& bytes)
{
    if (text.size() % 4 != 0)
        badSequence();
    bytes.resize(text.size() / 4 * 3);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t produced = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const std::uint8_t a = kValues[in[i]];
        const std::uint8_t b = kValues[in[i + 1]];
        const std::uint8_t c = kValues[in[i + 2]];
        const std::uint8_t d = kValues[in[i + 3]];
        if (a >= kPad || b >= kPad || c == kBad || d == kBad || (c == kPad && d != kPad))
            badSequence();
        bytes[produced++] = static_cast<typename Bytes::value_type>((a << 2) | (b >> 4));
        if (c == kPad)
            continue;
        bytes[produced++] = static_cast<typename Bytes::value_type>(((b & 0x0F) << 4) | (c >> 2));
        if (d == kPad)
            continue;
        bytes[produced++] = static_cast<typename Bytes::value_type>(((c & 0x03) << 6) | d);
    }
    bytes.resize(produced);
}

} // namespace

void base64EncodeInto(const void* bytes, std::size_t count, char* out)
{
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = kAlphabet[(v >> 6) & 0x3F];
        *out++ = kAlphabet[v & 0x3F];
    }
    const std::size_t left = count - i;
    if (left == 0)
        return;
    const unsigned v = unsigned(in[i]) << 16 | (left == 2 ? unsigned(in[i + 1]) << 8 : 0u);
    *out++ = kAlphabet[v >> 18];
    *out++ = kAlphabet[(v >> 12) & 0x3F];
    *out++ = left == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
    *out = '=';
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
