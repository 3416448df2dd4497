#include "core/foundation/values/Uuid.h"

#include "core/foundation/base/Exception.h"
#include "platform/random/Random.h"

#include <cstring>

namespace korr {
namespace {

// Text position of each memory byte's two digits in the hyphenated form: the
// first three fields are printed as numbers, so their bytes appear reversed.
constexpr int kTextOffset[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr int kHyphens[4] = {8, 13, 18, 23};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hyphenated(const std::array<std::uint8_t, 16>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(36, '-');
    for (int i = 0; i < 16; ++i) {
        text[kTextOffset[i]] = digits[bytes[i] >> 4];
        text[kTextOffset[i] + 1] = digits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace

Uuid::Uuid(unsigned createFlags)
{
    if (!(createFlags & CreateNew))
        return;
    if (!platform::randomBytes(bytes_.data(), bytes_.size()))
        throw Exception(translate("Could not create UUID"));
    // A random (version 4) UUID of the standard variant. The version sits in
    // the high nibble of the third field, whose high byte is memory byte 7.
    bytes_[7] = static_cast<std::uint8_t>((bytes_[7] & 0x0F) | 0x40);
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

Uuid Uuid::fromBytes(const std::uint8_t* bytes)
{
    Uuid u;
    std::memcpy(u.bytes_.data(), bytes, u.bytes_.size());
    return u;
}

bool Uuid::isNull() const
{
    for (std::uint8_t b : bytes_)
        if (b != 0)
            return false;
    return true;
}

Uuid Uuid::fromString(const char* text)
{
    Uuid u;
    if (!text)
        return u;
    bool ok = std::strlen(text) == 36;
    for (int h : kHyphens)
        ok = ok && text[h] == '-';
    for (int i = 0; ok && i < 16; ++i) {
        int hi = hexValue(text[kTextOffset[i]]);
        int lo = hexValue(text[kTextOffset[i] + 1]);
        ok = hi >= 0 && lo >= 0;
        u.bytes_[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    if (!ok)
        throw Exception(translate("Could not create UUID"));
    return u;
}

Uuid Uuid::fromPackedString(const std::string& text)
{
    if (text.size() != 32)
        throw Exception(translate("Invalid packed uuid string"));
    Uuid u;
    for (int i = 0; i < 16; ++i) {
        int hi = hexValue(text[2 * i]);
        int lo = hexValue(text[2 * i + 1]);
        u.bytes_[i] = static_cast<std::uint8_t>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
    }
    return u;
}

std::string Uuid::toPackedString() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = digits[bytes_[i] >> 4];
        text[2 * i + 1] = digits[bytes_[i] & 0xF];
    }
    return text;
}

String Uuid::toString() const
{
    return String(hyphenated(bytes_));
}

std::string Uuid::toStdString() const
{
    return hyphenated(bytes_);
}

String Uuid::toBracedString() const
{
    return String("{" + hyphenated(bytes_) + "}");
}

const Uuid& builtInTabGroupUuid()
{
    static const Uuid id = Uuid::fromString("00000000-0000-0000-0000-000000000001");
    return id;
}

} // namespace korr
