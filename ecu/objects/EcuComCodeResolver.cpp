#include "ecu/objects/EcuComCodeResolver.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"

#include <algorithm>

namespace vellora {

void EcuComCodeResolver::Result::remove(const EcuObject* object)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [object](const Entry& e) { return e.object == object; }),
                  entries.end());
}

EcuComCodeResolver::Result EcuComCodeResolver::resolve() const
{
    Result result;
    result.code = code_;
    if (code_.sizeCode() == 0)
        return result;
    EcuDataRef range = code_.toDataRef();
    std::vector<EcuObject*> candidates = vdf_.objectsOverlapping(range);
    if (EcuObject* own = vdf_.objectWithComCode(code_)) {
        auto it = std::find(candidates.begin(), candidates.end(), own);
        if (it != candidates.begin()) {
            if (it != candidates.end())
                candidates.erase(it);
            candidates.insert(candidates.begin(), own);
        }
    }
    for (EcuObject* object : candidates)
        result.entries.push_back(makeBytePack(*object));
    return result;
}

EcuComCodeResolver::Entry EcuComCodeResolver::makeBytePack(EcuObject& object) const
{
    const EndianMode endian = vdf_.endianMode();
    if (endian != EndianMode::LittleEndian && endian != EndianMode::BigEndian)
        throw korr::Exception(
            korr::translate("EcuComCodeResolver::makeBytePack: Unsupported Endian Mode"));
    Entry entry;
    entry.object = &object;
    const EcuDataRef whole = object.wholeDataRef();
    entry.size = std::uint8_t(std::min<std::uint32_t>(whole.size, 255));
    const std::uint64_t start = code_.address();
    const std::uint64_t end = start + code_.size();
    for (std::uint64_t a = start; a < end; ++a) {
        if (!whole.hasAddress() || a < whole.address || a >= whole.end())
            continue;
        const std::uint64_t b = endian == EndianMode::LittleEndian
                                    ? a - whole.address
                                    : std::uint64_t(whole.address) + entry.size - a - 1;
        if (b < 8)
            entry.mask = std::uint8_t(entry.mask | (1u << b));
    }
    return entry;
}

} // namespace vellora
