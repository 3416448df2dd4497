/*
 * Turns the slots of a telemetry stream into descriptions of the values they carry, and reads such
 * descriptions back from setup file items. build drives the first path: it collects one group per
 * stream byte, copies them as the per-slot table, fits width and code to each other, drops empty
 * groups and merges neighbours whose memory forms one value. Each typed object of a group is then
 * described through TeleSlotExtractor, which finds where its bytes lie in the stream. The steps
 * work on the shared group list by index, and merging shortens that list, so their order matters.
 */
#include "app/telemetry/model/TelemetryParameters.h"

#include "app/telemetry/model/TelemetrySetupIds.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korr {

namespace {

using namespace teleids;
// Marks a code position that no byte of the object covers.
constexpr std::uint8_t kNoByte = 255;

// Leaves the target untouched unless the stored value has exactly its size. Callers therefore load
// the default first and may ignore the result.
template <class T>
bool exact(ZP5_Item* item, std::uint16_t vid, T& value)
{
    T read{};
    if (ZP5_getValue(item, vid, &read, sizeof read) != sizeof read)
        return false;
    value = read;
    return true;
}

bool flag(ZP5_Item* item, std::uint16_t vid, bool fallback)
{
    std::uint8_t byte = 0;
    return exact(item, vid, byte) ? byte != 0 : fallback;
}

// 2^power as a linear function.
vellora::RationalFunction factor(int power)
{
    // A negative power divides: factor(-8) multiplies by 1/256.
    return vellora::RationalFunction(vellora::Var::ofDouble(std::ldexp(1.0, power)),
                                     vellora::Var::ofDouble(0.0), vellora::Var::ofDouble(0.0),
                                     vellora::Var::ofDouble(1.0));
}

vellora::Var asDouble(const vellora::Var& value)
{
    // An undefined limit becomes 0.0, the value a fresh description also has.
    return vellora::Var::ofDouble(value.isDefined() ? value.toDouble() : 0.0);
}

// The hexadecimal digits of the value: 2, 4, 8 or 16, the fewest that hold it.
String fixedText(std::uint64_t value)
{
    // 0x123 does not fit two digits, so it is written with four as "Fixed 0x0123". The test for 16
    // digits comes first, since a shift by 64 bits would be undefined.
    int digits = 2;
    while (digits < 16 && (value >> (4 * digits)) != 0)
        digits *= 2;
    return String("Fixed 0x%1").arg((unsigned long long)value, digits, 16, '0');
}

// The code of the memory; a size no code holds takes the next one that does
// (the bytes of a value of 5 to 7 bytes, a table of many).
vellora::EcuComCode codeOf(std::uint32_t address, std::uint64_t size)
{
    vellora::EcuComCode code(address, 0);
    for (const std::uint32_t held : {0u, 1u, 2u, 3u, 4u, 8u, 16u, 32u})
        if (size <= held) {
            code.setSize(held);
            return code;
        }
    // Sizes above 32 bytes are cut to 32, so such a code covers only the start of the object.
    code.setSize(32);
    return code;
}

} // namespace

void setComCodeSize(vellora::EcuComCode& code, unsigned width)
{
    if (!code.setSize(width))
        throw std::domain_error("Invalid comcode size: " + std::to_string(width));
}

sdlm::ParamSetup sdlm::ParamSetup::read(const Zephrin5::Item& item)
{
    ParamSetup p;
    if (item.isDetached())
        return p;
    ZP5_Item* h = item.handle();
    p.name = String::fromUtf16(item.utf16(kName).data(), item.utf16(kName).size());
    const std::u16string units = item.utf16(kUnits);
    p.units = String::fromUtf16(units.data(), units.size());
    p.bigEndian = flag(h, kBigEndian, false);
    // The 16-bit mask is read first and the 64-bit one overrides it when present. With neither,
    // the mask stays 0.
    std::uint16_t low = 0;
    exact(h, kMask16, low);
    p.bitmask = low;
    exact(h, kMask64, p.bitmask);
    std::uint32_t code = 0;
    if (exact(h, kCode, code))
        p.comCode = vellora::EcuComCode::decode32(code);
    code = 0;
    if (exact(h, kFirstCode, code))
        p.objectComCode = vellora::EcuComCode::decode32(code);
    // Two signs select the rational form, the item's own type or the mark value; either one is
    // enough.
    const bool rational = ZP5_getTid(h, nullptr) == vellora::kRationalScalingItem ||
                          ZP5_getValueSize(h, kRationalMark) != 0;
    p.scaling = vellora::readScalingItem(item, rational);
    p.isSigned = flag(h, kSigned, false);
    p.realValued = flag(h, kRealValued, true);
    // The byte is taken as signed, so the preset 255 becomes -1, the field's default, while a
    // stored 2 stays 2.
    std::uint8_t decimals = 255;
    exact(h, kDecimals, decimals);
    p.decimalPlaces = std::int8_t(decimals);
    std::string format;
    const std::uint64_t size = ZP5_getValueSize(h, kFormat);
    // The size comes from the file and is bounded before memory is reserved for it. An empty text
    // or one of 4096 bytes or more leaves the format empty, and the text ends at its first NUL.
    if (size > 0 && size < 4096) {
        format.resize(size);
        ZP5_getValue(h, kFormat, format.data(), size);
        if (const std::size_t nul = format.find('\0'); nul != std::string::npos)
            format.resize(nul);
    }
    p.format = format;
    double extreme = 0.0;
    if (exact(h, kMinimum, extreme))
        p.minimum = vellora::Var::ofDouble(extreme);
    extreme = 0.0;
    if (exact(h, kMaximum, extreme))
        p.maximum = vellora::Var::ofDouble(extreme);
    // The count is checked before the table is read, so an oversized table is never loaded.
    const std::uint32_t entries = item.childCount(kTableEntryItem);
    if (entries > 0 && entries <= ParamSetup::kMaxTableEntries)
        p.functionTable =
            std::make_shared<vellora::FunctionTable>(vellora::readFunctionTableItem(item));
    return p;
}

TeleSlotExtractor::TeleSlotExtractor(unsigned width, unsigned codeSize, std::uint64_t objectSize,
                                     std::int64_t offset, bool swap, bool littleEndian,
                                     const vellora::EcuDataRef& objectMemory)
    : width_(width), codeSize_(codeSize), objectSize_(objectSize), offset_(offset), swap_(swap),
      littleEndian_(littleEndian), memory_(objectMemory)
{}

// Fills the position map in memory order, turns it into stream order, then derives shift, position
// and transmitted memory from the first `width` positions. The map is a member that each call
// overwrites, so positions() shows the latest call.
TeleSlotExtraction TeleSlotExtractor::extract() const
{
    // The map has eight entries, and the reversal below runs over codeSize of them.
    if (codeSize_ > 8)
        throw std::domain_error("TeleSlotExtractor: Invalid cc size");
    std::fill(std::begin(map_), std::end(map_), kNoByte);
    // The size is capped so that the signed arithmetic on offsets below cannot overflow for a huge
    // object.
    const std::int64_t n = std::int64_t(std::min<std::uint64_t>(objectSize_, 1u << 30));
    // Only the object bytes that land on positions 0..7 matter.
    const std::int64_t firstK = std::max<std::int64_t>(0, -offset_);
    const std::int64_t endK = std::min<std::int64_t>(n, 8 - offset_);
    for (std::int64_t k = firstK; k < endK; ++k) {
        // The index is the byte's significance: in a big-endian definition byte 0 of a 2-byte
        // object gets index 1, in a little-endian one index 0.
        const std::int64_t index = littleEndian_ ? k : n - 1 - k;
        // Indexes from 255 up are stored as 254, otherwise they would collide with the marker for
        // no byte.
        map_[offset_ + k] = index < kNoByte ? std::uint8_t(index) : std::uint8_t(kNoByte - 1);
    }
    // Memory order already is stream order when a little-endian value goes out least significant
    // byte first or a big-endian one most significant byte first. In the other two cases the
    // code's bytes are reversed.
    if (swap_ != littleEndian_)
        std::reverse(map_, map_ + codeSize_);

    TeleSlotExtraction out;
    out.swap = swap_;
    const unsigned w = std::min(width_, 8u);
    int first = -1;
    unsigned lowest = kNoByte;
    std::int64_t f = n;
    for (unsigned p = 0; p < w; ++p) {
        if (map_[p] == kNoByte)
            continue;
        ++out.count;
        if (first < 0)
            first = int(p);
        lowest = std::min<unsigned>(lowest, map_[p]);
        // Converts significance back to a memory offset; the smallest one becomes the start of the
        // transmitted bytes.
        const std::int64_t memoryOffset = littleEndian_ ? map_[p] : n - 1 - map_[p];
        f = std::min(f, memoryOffset);
    }
    if (out.count == 0) {
        out.shift = 0;
        out.position = 0;
    } else {
        out.shift = 8 * lowest;
        // The position counts bytes from the least significant end of the group. With the least
        // significant byte first that is the first covered position; otherwise the bytes behind
        // the object count. A 1-byte object at the front of an unswapped 2-byte group gets 2 - 1 -
        // 0 = 1. An object wider than the group would give a negative number, which becomes 0.
        if (swap_)
            out.position = unsigned(first);
        else
            out.position = unsigned(std::max<std::int64_t>(0, std::int64_t(w) - n - first));
        if (out.shift > 8)
            out.shift = 0;
    }
    // When no object byte is sent, the address is the object's end and the size 0, so users of
    // this range have to check the count as describe does.
    if (memory_.hasAddress())
        out.transmitted = {std::uint32_t(memory_.address + std::uint64_t(f)), out.count, 0};
    return out;
}

TelemetryParameterBuilder::TelemetryParameterBuilder(const TelemetryStream& stream,
                                                     bool littleEndian, unsigned byteCount)
    : stream_(stream), littleEndian_(littleEndian), byteCount_(byteCount)
{}

// Can be called again, as both tables are cleared first. An exception from a step leaves them
// partly filled.
void TelemetryParameterBuilder::build()
{
    groups_.clear();
    perSlot_.clear();
    vellora::Vdf& vdf = stream_.definition();
    for (unsigned i = 0; i < byteCount_; ++i) {
        TelemetrySlotGroup g;
        g.firstSlot = i;
        g.lsbFirst = stream_.lsbFlag(i);
        g.swap = g.lsbFirst != littleEndian_;
        g.fixed = stream_.fixedValue(i, g.fixedValue);
        g.width = stream_.slotWidth(i);
        g.rawValue = stream_.slotRawValue(i);
        g.code = stream_.slotComCode(i);
        g.firstCode = g.code;
        g.referenced = stream_.referencedObject(i);
        // Fixed bytes and codes without a size name no memory to search, so their object list
        // stays empty.
        if (!g.fixed && g.code.isValid() && g.code.sizeCode() != 0)
            g.objects = vdf.objectsOverlapping({g.code.address(), g.width, 0});
        groups_.push_back(std::move(g));
    }
    // The copy has to be taken here: the per-slot table keeps the codes and widths as collected,
    // while the steps below change those of the groups.
    perSlot_ = groups_;

    for (TelemetrySlotGroup& g : groups_) {
        const unsigned size = g.code.size();
        if (g.width < size) {
            // A slot that sends fewer bytes than its code names keeps only that part of the
            // memory. With a 2-byte code at 0x1000 and width 1, a swapped group moves to 0x1001
            // and an unswapped one stays at 0x1000.
            if (g.swap)
                g.code = vellora::EcuComCode(g.code.address() + (size - g.width), g.code.flags());
            setComCodeSize(g.code, g.width);
        } else if (size < g.width) {
            g.width = size;
        }
    }
    // Runs backwards so that erasing does not shift the indexes still to be visited. Groups on
    // both sides of an erased one become neighbours for the merging below.
    for (std::size_t i = groups_.size(); i-- > 0;)
        if (groups_[i].rawIsZero())
            groups_.erase(groups_.begin() + std::ptrdiff_t(i));
    // Stays on the same group while it can still grow, since the enlarged group may join its new
    // neighbour too. A successful merge removes an entry from the list, which bounds the loop.
    for (std::size_t i = 0; i < groups_.size(); ++i)
        while (canMerge(i) && merge(i)) {
        }

    for (TelemetrySlotGroup& g : groups_) {
        for (vellora::EcuObject* object : g.objects)
            if (object && object->asComType())
                g.descriptions.push_back(describe(g, *object));
        if (g.descriptions.empty() && !g.rawIsZero())
            g.descriptions.push_back(placeholder(g));
    }
    // Every entry gets one description, an empty one when the slot carries nothing, so a caller
    // can take the first without checking.
    for (TelemetrySlotGroup& entry : perSlot_) {
        if (entry.referenced)
            entry.descriptions.push_back(describe(entry, *entry.referenced));
        else if (!entry.rawIsZero())
            entry.descriptions.push_back(placeholder(entry));
        else
            entry.descriptions.emplace_back();
    }
}

// A fixed byte or an invalid code names no memory: such a group never merges.
static bool mergeable(const TelemetrySlotGroup& g)
{
    return !g.fixed && g.code.isValid();
}

// Tells whether the next group continues this one in memory, in the direction that the byte order
// demands. Gives false for the last group.
bool TelemetryParameterBuilder::contiguous(std::size_t i) const
{
    if (i + 1 >= groups_.size())
        return false;
    const TelemetrySlotGroup& a = groups_[i];
    const TelemetrySlotGroup& b = groups_[i + 1];
    if (!mergeable(a) || !mergeable(b))
        return false;
    const std::int64_t ai = a.code.address();
    const std::int64_t an = b.code.address();
    const std::int64_t wi = a.width;
    const bool below = ai - wi == an;
    const bool above = ai + wi == an;
    // A swapped group sends its least significant byte first: in a
    // little-endian definition that is memory order, so the run goes on
    // upwards; in a big-endian one it goes on downwards.
    auto downwards = [this](const TelemetrySlotGroup& g) { return g.swap != littleEndian_; };
    // A single byte has no byte order of its own, so a wider successor decides the direction, and
    // two single bytes may run either way. The byte at 0x1001 followed by the one at 0x1000 is a
    // downward run.
    if (a.width == 1 && b.width != 1)
        return downwards(b) ? below : above;
    if (a.width == 1 && b.width == 1)
        return below || above;
    // Two multi-byte groups with opposite byte order cannot form one value; a following single
    // byte fits either order.
    if (a.swap != b.swap && b.width != 1)
        return false;
    return downwards(a) ? below : above;
}

// Looks ahead for an unbroken run of groups covering exactly eight bytes, without changing
// anything. Upwards from 0x1000 it has to reach a group whose last byte is 0x1007; downwards the
// first group ends at 0x1007 and a later one starts at 0x1000.
bool TelemetryParameterBuilder::spansEight(std::size_t i) const
{
    if (!contiguous(i))
        return false;
    const TelemetrySlotGroup& gi = groups_[i];
    const bool upward = groups_[i + 1].code.address() > gi.code.address();
    auto last = [](const TelemetrySlotGroup& g) -> std::int64_t {
        return std::int64_t(g.code.address()) + (g.width ? g.width - 1 : 0);
    };
    for (std::size_t k = i + 1; k < groups_.size(); ++k) {
        const TelemetrySlotGroup& gk = groups_[k];
        if (upward ? last(gk) == std::int64_t(gi.code.address()) + 7
                   : last(gi) == std::int64_t(gk.code.address()) + 7)
            return true;
        // The chain ends at the first gap, so groups behind it cannot complete the run.
        if (!contiguous(k))
            break;
    }
    return false;
}

bool TelemetryParameterBuilder::canMerge(std::size_t i) const
{
    if (!mergeable(groups_[i]))
        return false;
    // Tested before the limit of four bytes, which would otherwise stop an 8-byte value from being
    // put together.
    if (spansEight(i))
        return true;
    const bool successor = i + 1 < groups_.size();
    const unsigned combined = groups_[i].width + (successor ? groups_[i + 1].width : 0);
    if (combined > 4)
        return false;
    const TelemetrySlotGroup& g = groups_[i];
    // An object reaching into the next group's memory shows that both carry parts of one value: a
    // 2-byte object at 0x1000 joins the bytes at 0x1000 and 0x1001. If no object has an address,
    // low stays above high and the overlap test fails.
    if (contiguous(i) && !g.objects.empty()) {
        std::int64_t low = INT64_MAX;
        std::int64_t high = INT64_MIN;
        for (vellora::EcuObject* object : g.objects) {
            const vellora::EcuDataRef ref = object->address();
            if (!ref.hasAddress())
                continue;
            low = std::min<std::int64_t>(low, ref.address);
            high = std::max<std::int64_t>(high, std::int64_t(ref.end()) - 1);
        }
        const vellora::EcuComCode& next = groups_[i + 1].code;
        const std::int64_t from = next.address();
        const std::int64_t to = from + std::int64_t(next.size()) - 1;
        if (low <= high && from <= high && low <= to)
            return true;
    }
    // A true result here does not settle the merge, because merge still refuses groups that are
    // not contiguous.
    return g.width < g.code.size() && successor;
}

// Requires a group at i + 1. The code's size is not brought up to date here; merge does that from
// the new width afterwards.
void TelemetryParameterBuilder::absorb(std::size_t i)
{
    TelemetrySlotGroup& g = groups_[i];
    TelemetrySlotGroup& next = groups_[i + 1];
    g.width += next.width;
    // The direction of the run decides the byte order of the joined group. In a big-endian
    // definition, 0x1001 followed by 0x1000 sends the low byte first, so the group is swapped and
    // its code starts at 0x1000.
    const bool lower = next.code.address() < g.code.address();
    g.swap = (lower && !littleEndian_) || (!lower && littleEndian_);
    const std::uint32_t address = std::min(g.code.address(), next.code.address());
    g.code = vellora::EcuComCode(address, g.code.flags());
    // An object spanning both groups is in both lists; adding it once keeps it from being
    // described twice.
    for (vellora::EcuObject* object : next.objects)
        if (std::find(g.objects.begin(), g.objects.end(), object) == g.objects.end())
            g.objects.push_back(object);
    // Comes last because it invalidates `next`; `g` lies before the erased entry and stays valid.
    groups_.erase(groups_.begin() + std::ptrdiff_t(i) + 1);
}

bool TelemetryParameterBuilder::merge(std::size_t i)
{
    // spansEight has checked the whole chain, so the groups are absorbed without testing each pair
    // again. The code gets its size once, at the end, so widths in between that no code holds do
    // not throw.
    if (spansEight(i)) {
        while (groups_[i].width < 8 && i + 1 < groups_.size())
            absorb(i);
        setComCodeSize(groups_[i].code, groups_[i].width);
        return groups_[i].width == 8;
    }
    if (!contiguous(i))
        return false;
    absorb(i);
    setComCodeSize(groups_[i].code, groups_[i].width);
    return true;
}

// Combines the extractor's result with the object's own properties. Example: a big-endian,
// unswapped 2-byte group at 0x1000 with a 1-byte object at 0x1000 gives position 1 and shift 0, so
// the mask 0xFF becomes 0xFF00 and the scaling first divides by 256. Raw 0x1234 then yields 0x12.
sdlm::ParamSetup TelemetryParameterBuilder::describe(const TelemetrySlotGroup& group,
                                                     vellora::EcuObject& object) const
{
    const vellora::EcuDataRef memory = object.address();
    const std::uint64_t size = object.byteSize();
    const std::int64_t offset = std::int64_t(memory.address) - std::int64_t(group.code.address());
    const TeleSlotExtractor extractor(group.width, group.code.size(), size, offset, group.swap,
                                      littleEndian_, memory);
    const TeleSlotExtraction x = extractor.extract();

    sdlm::ParamSetup p;
    p.name = object.displayName();
    p.units = object.units();
    p.rawUnits = object.ownUnitsRecord().unit;
    p.furtherText = object.description();
    // Without transmitted bytes the code stays default-constructed, as the extractor's address
    // then names nothing that is sent.
    if (x.transmitted.hasAddress() && x.count > 0)
        p.comCode = codeOf(x.transmitted.address, x.count);
    if (memory.hasAddress())
        p.objectComCode = codeOf(memory.address, size);
    p.bigEndian = x.swap;
    p.isSigned = object.isSigned();
    p.realValued = object.isConvertibleToReal();
    p.floatingPoint = object.isFloatingPoint();
    p.reciprocal = object.isReciprocal();
    p.format = object.formatText().toUtf8();
    // Negative when low bytes of the object are left out: with shift 8 at position 0 it is -8, and
    // the raw value is multiplied by 256.
    const int bits = int(8 * x.position) - int(x.shift);
    // An object without a mask of its own, in a group wider than itself,
    // keeps the bits of its bytes: unmasked, its value would take in the
    // bytes of its neighbours in the group.
    std::uint64_t mask = object.mask();
    if (mask == 0 && size < group.width && size < 8)
        mask = (std::uint64_t(1) << (8 * size)) - 1;
    // Shifts of 64 bits or more are undefined in C++, so both steps test the distance and give 0
    // instead.
    const std::uint64_t shifted = x.shift < 64 ? mask >> x.shift : 0;
    p.bitmask = 8 * x.position < 64 ? shifted << (8 * x.position) : 0;
    if (vellora::UserScalar* scalar = object.userScalar())
        p.referenceConversion = scalar->scalingInfo();
    vellora::RationalFunction own;
    if (const vellora::ComType* typed = object.asComType())
        own = typed->scalingFunction();
    // Read from right to left: the raw value is first brought to the object's bit position, then
    // scaled by the object, then converted by the user scalar. Another order would apply offsets
    // to a value that is not yet aligned.
    p.scaling = p.referenceConversion.compose(own).compose(factor(-bits));
    p.bitOffset = bits;
    p.minimum = asDouble(object.minimum());
    p.maximum = asDouble(object.maximum());
    if (const vellora::ComType* typed = object.asComType())
        p.functionTable = typed->sharedFunctionTable();
    p.enumeration = object.enumeration();
    p.object = &object;
    return p;
}

sdlm::ParamSetup TelemetryParameterBuilder::placeholder(const TelemetrySlotGroup& group)
{
    sdlm::ParamSetup p;
    if (group.fixed) {
        p.name = fixedText(group.fixedValue);
    } else {
        // At least one byte is assumed, so a raw value of size 0 still shows two digits; a 4-byte
        // 0x1234 becomes "Channel 0x00001234".
        const unsigned bytes = std::max(1u, group.rawValue.size());
        p.name = String("Channel 0x%1")
                     .arg((unsigned long long)group.rawValue.payload(), int(2 * bytes), 16, '0');
    }
    p.comCode = group.code;
    // Keeps isEmpty false, which tells a slot with an unknown source from one that carries
    // nothing.
    p.placeholder = true;
    return p;
}

} // namespace korr
