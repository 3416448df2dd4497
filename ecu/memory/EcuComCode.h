#pragma once
// vellora::EcuComCode: the compact code of an ECU address and size that the
// wire protocol and the definition use.
//
// Flags: bits 0-2 the size code (0 -> 0 bytes, 1-4 that many, 5 -> 8,
// 6 -> 16, 7 -> 32), bit 3 float, bit 4 signed, bit 5 swap, bit 6 invalid
// (in the 16-bit form a literal byte). Stored forms:
// - 16 bits: 0 empty; high byte 0x7F a literal whose value is the low byte;
//   else address in bits 0-12 and bit 13 set for 2 bytes (clear: 1 byte).
// - 24 bits: address in bits 0-15, size code in 16-18, flags >> 3 in 21-23.
// - 32 bits: address in bits 0-23, size code in 24-26, flags >> 3 in 29-31.
// Plain value type; any thread.
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <optional>

namespace vellora {

class EcuComCode
{
public:
    static constexpr std::uint8_t kSizeMask = 0x07;
    static constexpr std::uint8_t kFloat = 0x08;
    static constexpr std::uint8_t kSigned = 0x10;
    static constexpr std::uint8_t kSwap = 0x20;
    static constexpr std::uint8_t kInvalid = 0x40;

    EcuComCode() = default;
    EcuComCode(std::uint32_t address, std::uint8_t flags) : address_(address), flags_(flags) {}

    std::uint32_t address() const { return address_; }
    std::uint8_t flags() const { return flags_; }
    std::uint8_t sizeCode() const { return flags_ & kSizeMask; }
    bool isValid() const { return (flags_ & kInvalid) == 0; }
    bool isEmpty() const { return address_ == 0 && flags_ == 0; }

    // Bytes of the size code.
    std::uint32_t size() const;
    // 0-4 store themselves, 8, 16 and 32 store 5, 6 and 7; any other count
    // is refused (false, nothing changed).
    bool setSize(std::uint32_t count);

    // Address -1 gives the empty code; otherwise the address and the size
    // code of the size. Throws std::domain_error
    // "EcuComCode::fromDataRef: Invalid size" for a size setSize refuses.
    static EcuComCode fromDataRef(const EcuDataRef& ref);
    // An invalid code gives address -1, size 1; otherwise address and size.
    EcuDataRef toDataRef() const;

    std::uint16_t encode16() const;
    // None when the address does not fit the form.
    std::optional<std::uint32_t> encode24() const;
    std::optional<std::uint32_t> encode32() const;
    static EcuComCode decode16(std::uint32_t code);
    static EcuComCode decode24(std::uint32_t code);
    static EcuComCode decode32(std::uint32_t code);
    // The 32-bit form, the one the log formats call its value (0 when the
    // address does not fit).
    std::uint32_t value() const { return encode32().value_or(0); }

    bool operator==(const EcuComCode&) const = default;

private:
    std::uint32_t address_ = 0;
    std::uint8_t flags_ = 0;
};

} // namespace vellora
