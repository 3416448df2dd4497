#include "ecu/memory/EcuComCode.h"

#include <stdexcept>

namespace vellora {

std::uint32_t EcuComCode::size() const
{
    const std::uint32_t code = sizeCode();
    return code <= 4 ? code : (1u << (code - 2));
}

bool EcuComCode::setSize(std::uint32_t count)
{
    std::uint8_t code;
    switch (count) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        code = static_cast<std::uint8_t>(count);
        break;
    case 8:
        code = 5;
        break;
    case 16:
        code = 6;
        break;
    case 32:
        code = 7;
        break;
    default:
        return false;
    }
    flags_ = static_cast<std::uint8_t>((flags_ & ~kSizeMask) | code);
    return true;
}

EcuComCode EcuComCode::fromDataRef(const EcuDataRef& ref)
{
    if (!ref.hasAddress())
        return EcuComCode();
    EcuComCode code(ref.address, 0);
    if (!code.setSize(ref.size))
        throw std::domain_error("EcuComCode::fromDataRef: Invalid size");
    return code;
}

EcuDataRef EcuComCode::toDataRef() const
{
    if (!isValid())
        return EcuDataRef{EcuDataRef::kNoAddress, 1, 0};
    return EcuDataRef{address_, size(), 0};
}

std::uint16_t EcuComCode::encode16() const
{
    if (!isValid())
        return static_cast<std::uint16_t>(0x7F00 | (address_ & 0xFF));
    if (sizeCode() == 0)
        return 0;
    return static_cast<std::uint16_t>((address_ & 0x1FFF) | (size() > 1 ? 0x2000 : 0));
}

std::optional<std::uint32_t> EcuComCode::encode24() const
{
    if (address_ > 0xFFFF)
        return std::nullopt;
    return address_ | (std::uint32_t(sizeCode()) << 16) |
           (std::uint32_t((flags_ >> 3) & 0x07) << 21);
}

std::optional<std::uint32_t> EcuComCode::encode32() const
{
    if (address_ > 0xFFFFFF)
        return std::nullopt;
    return address_ | (std::uint32_t(sizeCode()) << 24) |
           (std::uint32_t((flags_ >> 3) & 0x07) << 29);
}

EcuComCode EcuComCode::decode16(std::uint32_t code)
{
    code &= 0xFFFF;
    if ((code >> 8) == 0x7F)
        return EcuComCode(code & 0xFF, kInvalid | 1);
    if (code == 0)
        return EcuComCode();
    return EcuComCode(code & 0x1FFF, (code & 0x2000) ? 2 : 1);
}

EcuComCode EcuComCode::decode24(std::uint32_t code)
{
    return EcuComCode(code & 0xFFFF, static_cast<std::uint8_t>(((code >> 16) & 0x07) |
                                                               (((code >> 21) & 0x07) << 3)));
}

EcuComCode EcuComCode::decode32(std::uint32_t code)
{
    return EcuComCode(code & 0xFFFFFF, static_cast<std::uint8_t>(((code >> 24) & 0x07) |
                                                                 (((code >> 29) & 0x07) << 3)));
}

} // namespace vellora
