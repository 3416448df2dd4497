/*
 * Builds channel descriptions from ECU definitions, moves them to and from XML, and converts raw
 * samples to engineering values. fromDataStream collects the objects at the stream's base address,
 * and fromEcuObject folds each one's shift, scalings and tables into plain fields. One serialize
 * routine serves both directions, so toXml and fromXml cannot drift apart. toValue works from the
 * mask, size, type, sign and combined scaling alone, so whatever fills an output has to leave
 * combinedScaling in step with the other two scalings.
 */
#include "analysis/logs/QloChannelInfo.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/TypedNumberArchive.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <list>

namespace lumo {
namespace {

using vellora::RationalFunction;
using vellora::Var;
namespace VarType = vellora::VarType;

// The object's own scaling as a rational function; a function table or a
// delegated conversion leaves it the identity (the table is carried apart).
RationalFunction objectScaling(vellora::EcuObject& object)
{
    const vellora::ComType* value = object.asComType();
    return value ? value->scalingFunction() : RationalFunction();
}

std::uint64_t shiftedLeft(std::uint64_t bits, unsigned count)
{
    // C++ leaves a 64-bit shift by 64 or more undefined; here it gives 0, as if every bit had
    // moved out.
    return count >= 64 ? 0 : bits << count;
}

std::uint64_t shiftedRight(std::uint64_t bits, unsigned count)
{
    return count >= 64 ? 0 : bits >> count;
}

// The bits of a field of `bytes` bytes (all for 0 or 8 and more).
std::uint64_t sizeMask(std::uint32_t bytes)
{
    // Two bytes give (1 << 16) - 1 = 0xFFFF. Eight bytes would need a shift by 64, so they take
    // the all-ones branch.
    return bytes == 0 || bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
}

std::uint64_t highestBit(std::uint64_t bits)
{
    // Each round clears the lowest set bit until one is left: 0xB0 becomes 0xA0, then 0x80. Zero
    // stays 0.
    while (bits & (bits - 1))
        bits &= bits - 1;
    return bits;
}

korr::String bitmaskText(std::uint64_t mask)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Four bits at a time from the top, with leading zeros kept: 0xFF is written as
    // 0x00000000000000FF.
    for (int i = 15; i >= 0; --i)
        text += kDigits[(mask >> (4 * i)) & 0xF];
    return korr::String(text);
}

std::uint64_t readBitmask(const korr::String& text)
{
    std::string digits = text.trimmed().toUtf8();
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    std::uint64_t value = 0;
    const char* end = digits.data() + digits.size();
    // from_chars takes no "0x" prefix, hence the erase above. It may also stop early, so the end
    // is compared: "0x1G" is refused at the G, and a value over 64 bits is refused through ec.
    const auto result = std::from_chars(digits.data(), end, value, 16);
    if (digits.empty() || result.ec != std::errc() || result.ptr != end)
        throw korr::ArchiveCorruptedException(
            korr::String(korr::translate("The number \"%1\" of \"%2\" cannot be read"))
                .arg(text)
                .arg(korr::String("bitmask")));
    return value;
}

// A rational function as four one-attribute typed numbers.
void archiveRational(korr::Archive& archive, const wchar_t* const names[4],
                     RationalFunction& function)
{
    // The transfers work on copies; the function is rebuilt from them only when loading, so saving
    // leaves it untouched.
    Var a = function.a(), b = function.b(), c = function.c(), d = function.d();
    vellora::archiveTypedNumber(archive, names[0], a);
    vellora::archiveTypedNumber(archive, names[1], b);
    vellora::archiveTypedNumber(archive, names[2], c);
    vellora::archiveTypedNumber(archive, names[3], d);
    if (archive.loading())
        function = RationalFunction(a, b, c, d);
}

const wchar_t* const kPlainNames[4] = {L"m", L"c", L"rm", L"rc"};
const wchar_t* const kAdjustedNames[4] = {L"m_adjusted", L"c_adjusted", L"rm_adjusted",
                                          L"rc_adjusted"};

} // namespace

QloChannelOutput::QloChannelOutput() : minimum(Var::ofDouble(0.0)), maximum(Var::ofDouble(0.0)) {}

QloChannelOutput QloChannelOutput::fromEcuObject(vellora::EcuObject& object)
{
    QloChannelOutput out;
    out.name = object.name();
    out.size = object.elementSize();
    out.rawType = object.rawType();
    out.bitmask = object.mask();
    out.isSigned = object.isSigned();
    out.scaling = objectScaling(object);
    out.units = object.units();
    if (object.asComType()) {
        out.minimum = object.minimum();
        out.maximum = object.maximum();
    } else {
        object.rawRange(out.minimum, out.maximum);
    }

    vellora::Vdf* vdf = object.vdf();
    const vellora::EndianMode own = object.endianMode();
    // An object without a definition is compared with little-endian, so a big-endian one then gets
    // the swap.
    const vellora::EndianMode definition =
        vdf ? vdf->endianMode() : vellora::EndianMode::LittleEndian;
    if (own == vellora::EndianMode::LittleEndian)
        out.endianSwap = definition == vellora::EndianMode::BigEndian;
    else if (own == vellora::EndianMode::BigEndian)
        out.endianSwap = definition == vellora::EndianMode::LittleEndian;
    else
        throw korr::Exception(
            korr::String(korr::translate("%0 Endian mode not supported")).arg(out.name));

    // The object shifts its element's bits, then keeps those of its mask
    // (without one, those of its size): the output keeps the same bits
    // where they lie in the sample and scales by the shift.
    const int shift = object.bitShift();
    if (shift != 0) {
        const std::uint64_t kept = out.bitmask ? out.bitmask : sizeMask(out.size);
        const Var zero = Var::ofDouble(0.0);
        const Var one = Var::ofDouble(1.0);
        // Example for shift 2 and mask 0xFC: the mask becomes 0x3F and the factor 4. An element of
        // 5 gives the object (5 << 2) & 0xFC = 20, and the output (5 & 0x3F) * 4 = 20. The
        // function passed to compose is applied first, so the factor acts before the object's own
        // scaling.
        if (shift > 0) {
            out.bitmask = shiftedRight(kept, unsigned(shift));
            out.scaling = out.scaling.compose(
                RationalFunction(Var::ofDouble(std::ldexp(1.0, shift)), zero, zero, one));
        } else {
            // Example for shift -3 and mask 0x1F: the mask becomes 0xF8 and the divisor 8. An
            // element of 0xA8 gives 21 either way, as 0xA8 >> 3 or as 168 / 8.
            out.bitmask = shiftedLeft(kept, unsigned(-shift));
            out.scaling = out.scaling.compose(
                RationalFunction(one, zero, zero, Var::ofDouble(std::ldexp(1.0, -shift))));
        }
        // A shift that moves every kept bit out leaves the object 0 to
        // scale; a mask of 0 would mean no mask at all.
        if (out.bitmask == 0)
            out.scaling = objectScaling(object).compose(RationalFunction(zero, zero, zero, one));
    }

    // A user scalar that does not scale passes the value through.
    if (vellora::UserScalar* source = object.scalingSource();
        source && source->scales() && source->scaled()) {
        out.scalar = true;
        out.adjustedScaling = source->scalingInfo();
    }
    // Done after the shift has been folded into the scaling, or toValue would miss the factor.
    // Without a scaling user scalar the adjusted one is still the identity, and the combined one
    // equals the scaling.
    out.combinedScaling = out.adjustedScaling.compose(out.scaling);

    if (vellora::ComType* value = object.asComType())
        out.functionTable = value->sharedFunctionTable();
    if (vellora::Enumeration* enumeration = object.enumeration())
        out.functionString = enumeration->toFunctionString();
    return out;
}

double QloChannelOutput::toValue(const Var& raw) const
{
    if (raw.isUndefined())
        return std::numeric_limits<double>::quiet_NaN();
    // A raw that is already floating goes straight to the scaling; masking and sign extension make
    // sense for integer bits only.
    Var x = raw;
    if (!raw.isFloating()) {
        const std::uint32_t type = rawType ? rawType & 0xFF : raw.code();
        const std::uint64_t field = bitmask ? bitmask : sizeMask(size ? size : raw.size());
        std::uint64_t bits = raw.payload() & field;
        const bool negativeCapable =
            !(type & VarType::FloatingBit) && (isSigned || (type & VarType::SignedBit));
        // The sign bit is the top of the mask, wherever the field lies. With mask 0xF0 and raw
        // 0xF5 the kept bits are 0xF0 and the sign is 0x80; filling everything from that bit up
        // gives the 64-bit pattern of -16, which the divisor 16 of a shift by -4 turns into -1. A
        // floating raw type is exempt, as its top bit does not extend.
        const std::uint64_t sign = highestBit(field);
        if (negativeCapable && (bits & sign))
            bits |= ~(sign - 1);
        x = Var(bits, type);
        if (negativeCapable)
            x = x.makeSigned();
    }
    return combinedScaling.evaluate(x).toDouble();
}

void QloChannelOutput::serialize(korr::Archive& archive)
{
    korr::transferAttribute(archive, L"name", name);
    korr::transferAttribute(archive, L"size", size);
    korr::transferAttribute(archive, L"raw_type", rawType);
    vellora::archiveTypedNumber(archive, L"min_t", L"min", minimum);
    vellora::archiveTypedNumber(archive, L"max_t", L"max", maximum);
    korr::transferAttribute(archive, L"signed", isSigned);
    archiveRational(archive, kPlainNames, scaling);
    korr::transferAttribute(archive, L"units", units);
    korr::transferAttribute(archive, L"endian_swap", endianSwap);
    // Starts from the current mask for saving. When loading, the text is parsed only if the
    // transfer reports the attribute; otherwise the mask keeps its value.
    korr::String maskText = bitmaskText(bitmask);
    if (korr::transferAttribute(archive, L"bitmask", maskText) && archive.loading())
        bitmask = readBitmask(maskText);

    const bool loading = archive.loading();
    // The branches below test scalar and functionString in both directions, so loading must first
    // set them from the elements present. The new function string is empty until its own serialize
    // fills it.
    if (loading) {
        scalar = archive.hasElement(L"scalar");
        functionString = archive.hasElement(L"function_string")
                             ? vellora::FunctionStringPtr(new vellora::FunctionString)
                             : vellora::FunctionStringPtr();
    }
    if (scalar) {
        korr::ArchiveElement element(L"scalar", archive);
        if (element) {
            archiveRational(archive, kPlainNames, adjustedScaling);
            archiveRational(archive, kAdjustedNames, combinedScaling);
        }
    } else if (loading) {
        // toValue reads combinedScaling alone, so an output without its own "scalar" element must
        // get its plain scaling there. The reset also drops an adjusted scaling left from earlier
        // contents.
        adjustedScaling = RationalFunction();
        combinedScaling = scaling;
    }
    vellora::archiveFunctionTable(archive, functionTable);
    if (functionString) {
        korr::ArchiveElement element(L"function_string", archive);
        if (element)
            functionString->serialize(archive);
    }
    // Loading has to try the element to learn whether it exists; saving leaves it out when there
    // are no strings.
    if (loading || !bitStrings.empty()) {
        korr::ArchiveElement element(L"bit_strings", archive);
        if (element) {
            std::list<korr::String> list(bitStrings.begin(), bitStrings.end());
            korr::transferList(archive, list);
            if (loading)
                bitStrings.assign(list.begin(), list.end());
        }
    }
}

QloChannelInfo QloChannelInfo::fromDataStream(vellora::DataStream& stream)
{
    QloChannelInfo channel;
    channel.sourceName = stream.name();
    channel.address = stream.baseAddress();
    channel.size = stream.elementSize();
    channel.isSigned = stream.isSigned();
    vellora::EcuComCode code(channel.address, 0);
    if (code.setSize(channel.size)) {
        channel.comcode = code.encode16();
        channel.comcode32 = code.value();
    }
    // Several objects may share the address, and each match becomes an output. An exception from
    // fromEcuObject, as for an unsupported byte order, ends the whole build.
    if (vellora::Vdf* vdf = stream.vdf())
        for (vellora::EcuObject* object : vdf->ecuObjects())
            if (object != &stream && object->baseAddress() == channel.address)
                channel.outputs.push_back(QloChannelOutput::fromEcuObject(*object));
    return channel;
}

korr::String QloChannelInfo::toXml() const
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    // The cast lets a const channel use the shared routine; the assignments guarded by loading are
    // skipped with a write archive.
    const_cast<QloChannelInfo*>(this)->serialize(archive);
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

void QloChannelInfo::fromXml(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    // Read into a fresh channel, so a throw midway cannot leave a mixture, and attributes missing
    // from the text do not keep values of the old channel.
    QloChannelInfo channel;
    channel.serialize(archive);
    *this = std::move(channel);
}

void QloChannelInfo::serialize(korr::Archive& archive)
{
    korr::ArchiveElement element(L"channel", archive);
    // Without the element the fields stay as they were, which through fromXml means a default
    // channel with no outputs.
    if (!element)
        return;
    korr::transferAttribute(archive, L"src_name", sourceName);
    korr::transferAttribute(archive, L"address", address);
    korr::transferAttribute(archive, L"size", size);
    korr::transferAttribute(archive, L"signed", isSigned);
    korr::transferAttribute(archive, L"comcode", comcode);
    korr::transferAttribute(archive, L"comcode32", comcode32);
    korr::transferElementList(
        archive, L"output", outputs,
        [](korr::Archive& a, QloChannelOutput& output) { output.serialize(a); });
}

} // namespace lumo
