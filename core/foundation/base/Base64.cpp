#include "core/foundation/base/Base64.h"

#include "core/foundation/base/Exception.h"

#include <array>

namespace korr {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kBad = 0xFF;

constexpr std::array<std::uint8_t, 256> makeValues()
{
    std::array<std::uint8_t, 256> values{};
    for (std::uint8_t& v : values)
        v = kBad;
    for (std::uint8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}

constexpr std::array<std::uint8_t, 256> kValues = makeValues();

[[noreturn]] void badSequence()
{
    throw Exception(String("bad Base64 sequence"));
}

std::uint8_t valueOf(char c)
{
    const std::uint8_t v = kValues[static_cast<unsigned char>(c)];
    if (v == kBad)
        badSequence();
    return v;
}

// Calls put(byte) for every byte of the text.
template <class Put>
void decodeWith(std::string_view text, Put put)
{
    if (text.size() % 4 != 0)
        badSequence();
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        const char c2 = text[at + 2];
        const char c3 = text[at + 3];
        const std::uint32_t a = valueOf(text[at]);
        const std::uint32_t b = valueOf(text[at + 1]);
        if (c3 == '=' && last) {
            if (c2 == '=') {
                put(std::uint8_t(a << 2 | b >> 4));
                return;
            }
            const std::uint32_t c = valueOf(c2);
            put(std::uint8_t(a << 2 | b >> 4));
            put(std::uint8_t(b << 4 | c >> 2));
            return;
        }
        const std::uint32_t c = valueOf(c2);
        const std::uint32_t d = valueOf(c3);
        put(std::uint8_t(a << 2 | b >> 4));
        put(std::uint8_t(b << 4 | c >> 2));
        put(std::uint8_t(c << 6 | d));
    }
}

} // namespace

void base64EncodeInto(const void* bytes, std::size_t count, char* out)
{
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t v =
            std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = kAlphabet[(v >> 6) & 0x3F];
        *out++ = kAlphabet[v & 0x3F];
    }
    if (count - i == 1) {
        const std::uint32_t v = std::uint32_t(in[i]) << 16;
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = '=';
        *out++ = '=';
    } else if (count - i == 2) {
        const std::uint32_t v = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = kAlphabet[(v >> 6) & 0x3F];
        *out++ = '=';
    }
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
    bytes.reserve(text.size() / 4 * 3);
    decodeWith(text, [&](std::uint8_t b) { bytes.push_back(b); });
    return bytes;
}

void decodeBase64(std::string_view text, std::string& out)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    decodeWith(text, [&](std::uint8_t b) { bytes.push_back(char(b)); });
    out.swap(bytes);
}

} // namespace korr
