#include "ecu/comms/EcuValue.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vellora::comms {
namespace {

// The bytes in ECU order as a little-endian word.
std::uint64_t wordOf(const std::uint8_t* bytes, std::size_t n, EndianMode endianMode)
{
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = endianMode == EndianMode::BigEndian ? i : n - 1 - i;
        w = (w << 8) | bytes[at];
    }
    return w;
}

void bytesOf(std::uint64_t w, std::uint8_t* bytes, std::size_t n, EndianMode endianMode)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = endianMode == EndianMode::BigEndian ? n - 1 - i : i;
        bytes[at] = std::uint8_t(w >> (8 * i));
    }
}

} // namespace

std::optional<EcuValue> EcuValue::of(const EcuObject* object)
{
    if (!object)
        return std::nullopt;
    const EcuDataRef ref = object->address();
    if (!ref.hasAddress())
        return std::nullopt;
    EcuValue value;
    value.ref = ref;
    value.typeCode = object->rawType();
    value.endianMode = object->endianMode();
    value.field = object->rawField();
    return value;
}

std::optional<EcuValue> EcuValue::find(const Vdf* definition, const char* name)
{
    if (!definition)
        return std::nullopt;
    return of(definition->findValueObject(korr::String(name)));
}

std::int64_t EcuValue::decode(const std::uint8_t* bytes, std::size_t count) const
{
    const std::size_t n = std::min<std::size_t>(count, 8);
    if (isFloat()) {
        const std::uint64_t w = wordOf(bytes, n, endianMode);
        double v = 0;
        if (n == 4) {
            float f = 0;
            const std::uint32_t w32 = std::uint32_t(w);
            std::memcpy(&f, &w32, 4);
            v = f;
        } else if (n == 8) {
            std::memcpy(&v, &w, 8);
        }
        if (!std::isfinite(v))
            return 0;
        return std::int64_t(std::clamp(v, -9.2e18, 9.2e18));
    }
    return std::int64_t(field.extract(EcuRaw(bytes, n)));
}

SmallBuffer EcuValue::encode(std::int64_t value) const
{
    const std::size_t n = std::min<std::size_t>(ref.size, 8);
    SmallBuffer out;
    out.resize(n);
    if (isFloat()) {
        std::uint64_t w = 0;
        if (n == 4) {
            const float f = float(value);
            std::uint32_t w32 = 0;
            std::memcpy(&w32, &f, 4);
            w = w32;
        } else if (n == 8) {
            const double d = double(value);
            std::memcpy(&w, &d, 8);
        }
        bytesOf(w, out.data(), n, endianMode);
        return out;
    }
    const std::uint64_t w = field.insert(std::uint64_t(value));
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(w >> (8 * i));
    return out;
}

} // namespace vellora::comms
