/*
 * Supplies the base behaviour that calibrations share: settings that throw unless overridden,
 * integer access built on the virtual readBytes() and writeBytes(), and the list of attached
 * objects. writeMasked() gets the current bytes through readValue(), so an override of that method
 * also affects masked writes.
 */
#include "ecu/objects/ICalibration.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/values/Variant.h"

#include <algorithm>

namespace vellora {

bool ICalibration::setValueForKey(const korr::String&, const korr::Variant&)
{
    throw korr::Exception(korr::String("ICalibration::setValueForKey Not implemented"));
}

korr::Variant ICalibration::valueForKey(const korr::String&) const
{
    throw korr::Exception(korr::String("ICalibration::valueForKey Not implemented"));
}

void ICalibration::clearValueForKey(const korr::String&)
{
    throw korr::Exception(korr::String("ICalibration::clearValueForKey Not implemented"));
}

korr::Variant ICalibration::value(const korr::String& key, const korr::Variant& defaultValue) const
{
    korr::Variant stored = valueForKey(key);
    // An empty stored variant counts as no setting. An exception from valueForKey() passes
    // through; the default does not replace it.
    return stored.isEmpty() ? defaultValue : stored;
}

std::uint64_t ICalibration::readValue(const EcuDataRef& ref, std::uint8_t* state)
{
    std::uint8_t bytes[8] = {};
    std::uint8_t states[8] = {};
    const EcuDataRef clipped{ref.address, std::min<std::uint32_t>(ref.size, 8), ref.page};
    if (!readBytes(clipped, bytes, states)) {
        if (state)
            *state = kNoDataState;
        return 0;
    }
    // The state of the first byte stands for the whole range; an empty range reports 0.
    if (state)
        *state = clipped.size ? states[0] : 0;
    // Starts at the highest byte, so the bytes 34 12 (hex) give 0x1234.
    std::uint64_t value = 0;
    for (std::uint32_t i = clipped.size; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

bool ICalibration::writeMasked(const EcuDataRef& ref, std::uint64_t value, std::uint64_t mask,
                               std::uint8_t state, std::uint8_t option)
{
    const std::uint32_t size = std::min<std::uint32_t>(ref.size, 8);
    const EcuDataRef clipped{ref.address, size, ref.page};
    // A mask of 0 means no mask, so the whole value is written. With current 0xF0, value 0x0A and
    // mask 0x0F the result is 0xFA.
    if (mask != 0)
        value = (readValue(clipped) & ~mask) | (value & mask);
    std::uint8_t bytes[8] = {};
    for (std::uint32_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
    return writeBytes(clipped, bytes, state, option);
}

ICalibration::Attachments::~Attachments()
{
    // Latest first; each leaves the list before it goes.
    while (!entries_.empty()) {
        // Moved out and popped before it is destroyed at the end of the pass, so its destructor
        // can still look up earlier attachments but no longer finds itself.
        Owned last = std::move(entries_.back().object);
        entries_.pop_back();
    }
}

void* ICalibration::Attachments::find(std::type_index type) const
{
    for (const Entry& entry : entries_)
        if (entry.type == type)
            return entry.object.get();
    return nullptr;
}

// Does not check for duplicates; attachment() calls find() first to keep one entry per type.
void ICalibration::Attachments::add(std::type_index type, Owned object)
{
    entries_.push_back(Entry{type, std::move(object)});
}

} // namespace vellora
