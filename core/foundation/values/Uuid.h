#pragma once
// A 16-byte identifier in the Windows GUID layout: a 32-bit field, two 16-bit
// fields and eight bytes, the three fields stored little-endian. The packed
// 32-digit form used in the system's files is that memory order, so it differs
// from the hyphenated text in the byte order of the first three fields.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <string>

namespace korr {

class Uuid
{
public:
    // Bit 0 of the creation flags asks for a new random UUID.
    enum CreateFlags : unsigned
    {
        CreateNew = 0x1
    };

    Uuid() = default;
    explicit Uuid(unsigned createFlags);

    // The 16 bytes in memory order.
    static Uuid fromBytes(const std::uint8_t* bytes);
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    void clear() { bytes_.fill(0); }
    bool isNull() const;

    // The 36-character form without braces, hexadecimal digits of either case;
    // anything else raises korr::Exception "Could not create UUID". A null
    // pointer gives the null UUID.
    static Uuid fromString(const char* text);
    // 32 hexadecimal digits, two per byte in memory order; other characters
    // count as 0. A text of another length raises korr::Exception
    // "Invalid packed uuid string".
    static Uuid fromPackedString(const std::string& text);

    std::string toPackedString() const; // 32 upper-case digits, memory order
    String toString() const;            // 36 lower-case characters
    std::string toStdString() const;    // the same, narrow
    String toBracedString() const;      // "{" toString() "}"

    bool operator==(const Uuid& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const Uuid& other) const { return bytes_ != other.bytes_; }

private:
    std::array<std::uint8_t, 16> bytes_{};
};

// The id of the application's built-in tab group (which cannot be renamed),
// 00000000-0000-0000-0000-000000000001, built once.
const Uuid& builtInTabGroupUuid();

} // namespace korr
