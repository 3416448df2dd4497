#include "ecu/definition/DataRefRoutines.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/values/EcuRaw.h"

#include <algorithm>

namespace vellora {

EcuDataRef intersect(const EcuDataRef& a, const EcuDataRef& b)
{
    if (a.page != b.page || !a.hasAddress() || !b.hasAddress())
        return EcuDataRef{};
    const std::uint64_t start = std::max<std::uint64_t>(a.address, b.address);
    const std::uint64_t end = std::min(a.end(), b.end());
    if (start >= end)
        return EcuDataRef{};
    return EcuDataRef{std::uint32_t(start), std::uint32_t(end - start), a.page};
}

bool overlaps(const EcuDataRef& a, const EcuDataRef& b)
{
    return a.overlaps(b);
}

bool overlapsAny(const EcuDataRef& reference, const std::vector<EcuDataRef>& list)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const EcuDataRef& entry) { return overlaps(reference, entry); });
}

bool objectOverlapsAny(const std::vector<EcuDataRef>& list, const EcuObject& object)
{
    const std::uint64_t size = object.byteSize();
    const EcuDataRef whole{object.address(0).address,
                           std::uint32_t(std::min<std::uint64_t>(size, 0xFFFFFFFFu)),
                           object.page()};
    return overlapsAny(whole, list);
}

const EcuIdentity& definitionIdentity(const Vdf* definition)
{
    if (!definition)
        throw korr::Exception(korr::translate("Invalid ECU definition pointer"));
    return definition->identity();
}

bool definitionMatches(const EcuIdentity& identity, const Vdf* definition)
{
    return definition && EcuIdentity::matches(identity, definition->identity());
}

Var readObjectValue(ICalibration& calibration, EcuObject& object, int element)
{
    const EcuDataRef ref = object.address(element, &calibration);
    std::uint8_t bytes[8] = {};
    if (!ref.hasAddress() || ref.size == 0 || ref.size > sizeof bytes ||
        !calibration.readBytes(ref, bytes, nullptr))
        return Var();
    return object.realFromRaw(object.decodeRaw(EcuRaw(bytes, ref.size)), &calibration);
}

void setVersion(EcuIdentity& identity, const korr::String& text)
{
    identity.setString("Version", text.toUtf8());
}

void setName(EcuIdentity& identity, const korr::String& text)
{
    identity.setString("Name", text.toUtf8());
}

} // namespace vellora
