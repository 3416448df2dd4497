#include "core/foundation/base/HexText.h"

namespace korr {
namespace {

constexpr char kLower[] = "0123456789abcdef";
constexpr char kUpper[] = "0123456789ABCDEF";

void writeHex(const void* bytes, std::size_t count, char* out, const char* digits)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        *out++ = digits[p[i] >> 4];
        *out++ = digits[p[i] & 0x0F];
    }
    *out = '\0';
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string toHexUpper(const void* bytes, std::size_t count)
{
    std::string text(2 * count + 1, '\0');
    writeHex(bytes, count, text.data(), kUpper);
    text.pop_back();
    return text;
}

String digestToHex(const std::uint8_t (&digest)[20])
{
    return String(toHexUpper(digest, sizeof digest));
}

void writeHexLower(const void* bytes, std::size_t count, char* out)
{
    writeHex(bytes, count, out, kLower);
}

void writeHexUpper(const void* bytes, std::size_t count, char* out)
{
    writeHex(bytes, count, out, kUpper);
}

bool readHex(const char* digits, std::size_t count, std::uint8_t* out)
{
    if (count % 2 != 0)
        return false;
    for (std::size_t i = 0; i < count; i += 2) {
        const int high = digitValue(digits[i]);
        const int low = digitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return false;
        *out++ = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

std::vector<std::uint8_t> hexToBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes((text.size() + 1) / 2, 0);
    readHex(text.data(), text.size(), bytes.data());
    return bytes;
}

} // namespace korr
