/*
 * Builds the parts of a log store: names, scaling items, time marks, the description and an
 * enciphered calibration copy. For scaling, logChannelObjects finds the objects that cover a
 * channel and tells whether it holds an object's high byte, logScalingContext expresses that as a
 * lane flag and a factor, and writeObjectScalingItem writes the item type that logScalingKind
 * picks. writePlainScalingItem serves a channel without an object. The functions keep no state
 * between calls, and a refused write shows as an empty item or false.
 */
#include "analysis/logger/EcuLogStoreItems.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/crypto/Blowfish.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/logfiles/EcuLogFile.h"
#include "ecu/objects/ComType.h"
#include "ecu/values/StoreItems.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>

namespace vellora {
namespace {

constexpr std::uint16_t kVidFrameTag = 1163;
constexpr std::uint16_t kVidSigned = 1009;
constexpr std::uint16_t kVidLane = 1010;
constexpr std::uint16_t kVidGain = 1011;
constexpr std::uint16_t kVidOffset = 1012;
constexpr std::uint16_t kVidMinimum = 1005;
constexpr std::uint16_t kVidMaximum = 1006;
// An integer limit is stored twice: as a double under 1005 or 1006, and as type code and raw bytes
// under these ids (see writeLimit).
constexpr std::uint16_t kVidMinimumType = 6059;
constexpr std::uint16_t kVidMaximumType = 6061;
constexpr std::uint16_t kVidMinimumBytes = 13503;
constexpr std::uint16_t kVidMaximumBytes = 13505;
constexpr std::uint16_t kVidMask16 = 1048;
constexpr std::uint16_t kVidMask32 = 10016;
constexpr std::uint16_t kVidMask64 = 13500;
constexpr std::uint16_t kOptionListItem = 120;
// In bytes, the largest element a function table or a scalar conversion is written for; option
// lists are exempt.
constexpr std::uint32_t kLargestScaledSize = 2;
constexpr std::uint8_t kWrappedSegmentKind = 4;

const char* const kCrLf = "\r\n";

} // namespace

// ---- Names ----

korr::String logChannelBaseName(std::uint16_t code, const korr::String& objectName)
{
    // The object's name wins over the code; code 0x1A without a name gives "Param_0x001A".
    if (!objectName.empty())
        return objectName;
    return korr::String("Param_0x%0").arg(unsigned(code), 4, 16, '0');
}

korr::String logSourceName(const korr::String& name, std::size_t channelIndex)
{
    // Channels that share an object share its name, so the index is what keeps their source names
    // apart.
    return name + korr::String("_SRC%0").arg(static_cast<unsigned long long>(channelIndex));
}

korr::String logChannelName(const korr::String& name, std::uint32_t duplicate)
{
    if (duplicate == 0)
        return name;
    // Two digits at least: the text formatter cuts a number to its width,
    // which would give the 100th channel the name of the 10th.
    const unsigned long long number = static_cast<unsigned long long>(duplicate) + 1;
    // Duplicate 1 gives ".02", 9 gives ".10" and 99 gives ".100".
    korr::String digits = korr::String("%0").arg(number);
    if (number < 10)
        digits = korr::String("0") + digits;
    return name + "." + digits;
}

korr::String logScalingName(const korr::String& name, LogScalingKind kind, std::uint32_t index)
{
    const char* suffix = kind == LogScalingKind::OptionList      ? "_OL%0"
                         : kind == LogScalingKind::FunctionTable ? "_FT%0"
                                                                 : "_SC%0";
    return name + korr::String(suffix).arg(unsigned(index));
}

// ---- Store type codes ----

std::uint8_t logValueKindTypeCode(std::uint32_t kind)
{
    // The codes follow neither size nor sign, so they cannot be computed and each kind has its own
    // case. An unlisted kind gives 255, which writeLimit stores like any other code.
    switch (kind) {
    case VarType::UInt8:
        return 3;
    case VarType::UInt16:
        return 24;
    case VarType::UInt24:
        return 7;
    case VarType::UInt32:
        return 11;
    case VarType::UInt64:
        return 20;
    case VarType::Bool:
        return 35;
    case VarType::CC16:
        return 27;
    case VarType::CC24:
        return 28;
    case VarType::CC32:
        return 29;
    case VarType::Float:
        return 1;
    case VarType::Double:
        return 0;
    case VarType::Int8:
        return 10;
    case VarType::Int16:
        return 9;
    case VarType::Int24:
        return 26;
    case VarType::Int32:
        return 5;
    case VarType::Int64:
        return 22;
    default:
        return 255;
    }
}

// ---- Scaling context ----

LogScalingContext logScalingContext(std::uint32_t sampleSize, bool highByte)
{
    // A sample of the high byte counts in steps of 256: 0x12 stands for 0x1200, or 4608, in the
    // object. Without the high byte, every size other than 2 gets flag 1.
    if (highByte)
        return {9, 256.0};
    return {std::uint8_t(sampleSize == 2 ? 0 : 1), 1.0};
}

// ---- Scaling items ----

namespace {

using lumo::stf::writeExact;

// A detached parent or a refused name gives an empty item; callers test handle() before they write
// further values.
Zephrin5::Item appendNamed(const Zephrin5::Item& parent, std::uint16_t tid,
                           const korr::String& name)
{
    Zephrin5::Item item = parent.isDetached() ? Zephrin5::Item() : parent.appendChild(tid);
    if (item.handle() && item.setUtf16(lumo::stf::VID_NAME, name.toUtf16()) != ZP5_OK)
        return Zephrin5::Item();
    return item;
}

// A limit as a double and, unless floating, its type code and payload.
bool writeLimit(const Zephrin5::Item& item, std::uint16_t vid, std::uint16_t typeVid,
                std::uint16_t bytesVid, const Var& limit)
{
    // A double holds every integer exactly only up to 2^53, so an integer limit keeps its payload
    // as well. `ok` stands last in the condition so that type and bytes are still tried when the
    // double was refused.
    bool ok = writeExact(item, vid, limit.toDouble());
    if (!limit.isFloating())
        ok = writeExact(item, typeVid, logValueKindTypeCode(limit.code())) &&
             writeExact(item, bytesVid, limit.payload()) && ok;
    return ok;
}

bool writeMask(const Zephrin5::Item& item, std::uint64_t mask)
{
    // The narrower values take the low bits: mask 0x1FF00 is stored as 0xFF00 in 16 bits and whole
    // in the other two.
    return writeExact(item, kVidMask16, std::uint16_t(mask)) &&
           writeExact(item, kVidMask32, std::uint32_t(mask)) && writeExact(item, kVidMask64, mask);
}

} // namespace

std::vector<LogChannelObject> logChannelObjects(const Vdf& definition, const EcuDataRef& channel)
{
    std::vector<LogChannelObject> found;
    if (!channel.hasAddress() || channel.size == 0)
        return found;
    // Both orders put the more significant byte of a 16-bit word first; they differ only in the
    // order of words, which a two-byte object does not have.
    const bool bigEndian = definition.endianMode() == EndianMode::BigEndian ||
                           definition.endianMode() == EndianMode::MsbFirstMswLast;
    for (int i = 0; i < definition.valueObjectCount(); ++i) {
        ComType* object = definition.valueObjectAt(i);
        if (!object)
            continue;
        const EcuDataRef first = object->address(0);
        // The channel must lie wholly inside the first element: a two-byte channel at 0x1001 runs
        // past a two-byte object at 0x1000 and is passed over. Several objects can cover the same
        // channel, and all of them are returned.
        if (!first.hasAddress() || first.page != channel.page || first.size == 0 ||
            channel.address < first.address || channel.end() > first.end())
            continue;
        // For a two-byte object at 0x1000 the high byte is at 0x1000 in big-endian order and at
        // 0x1001 otherwise.
        const std::uint32_t highAddress = bigEndian ? first.address : first.address + 1;
        const bool highByte =
            first.size == 2 && channel.size == 1 && channel.address == highAddress;
        // Skipped and null entries still advance `i`, so the index stays the object's position in
        // the definition and not its position in `found`.
        found.push_back({object, std::uint32_t(i), highByte});
    }
    return found;
}

Zephrin5::Item writePlainScalingItem(const Zephrin5::Item& parent, const korr::String& name,
                                     std::uint32_t sampleSize)
{
    Zephrin5::Item item = appendNamed(parent, kScalingItem, name);
    if (!item.handle())
        return item;
    // One byte gives 2^8 - 1 = 255, two bytes give 65535.
    const double maximum = sampleSize == 0 ? 0.0 : std::ldexp(1.0, int(8 * sampleSize)) - 1.0;
    const bool ok = writeExact(item, kVidGain, 1.0) && writeExact(item, kVidOffset, 0.0) &&
                    writeExact(item, kVidMinimum, 0.0) && writeExact(item, kVidMaximum, maximum) &&
                    writeExact(item, kVidSigned, std::uint8_t(0)) &&
                    writeExact(item, kVidLane, logScalingContext(sampleSize, false).flag);
    return ok ? item : Zephrin5::Item();
}

LogScalingKind logScalingKind(const ComType& object, ICalibration& calibration)
{
    // A table takes precedence over a bit string, and an empty one of either counts as absent.
    // writeObjectScalingItem dereferences the table or bit string on the strength of this result,
    // so the null checks here must stay.
    const FunctionTable* table = object.functionTable(&calibration);
    if (table && !table->empty())
        return LogScalingKind::FunctionTable;
    const BitString* bits = object.bitString();
    return bits && !bits->empty() ? LogScalingKind::OptionList : LogScalingKind::Scalar;
}

Zephrin5::Item writeObjectScalingItem(const Zephrin5::Item& parent, ComType& object,
                                      ICalibration& calibration, const korr::String& itemName,
                                      const LogScalingContext& context)
{
    const LogScalingKind kind = logScalingKind(object, calibration);
    const bool isTable = kind == LogScalingKind::FunctionTable;
    const bool isOptionList = kind == LogScalingKind::OptionList;
    // Thrown before an item is appended, so an object that is too large leaves nothing behind in
    // the parent.
    if (!isOptionList && object.elementSize() > kLargestScaledSize)
        throw ProcessLogException(
            korr::String("Writing log file: Data size of \"%1\" exceeds supported size (2 bytes)")
                .arg(itemName));

    Zephrin5::Item item;
    bool ok = true;
    if (isTable) {
        item = appendNamed(parent, kFunctionTableItem, itemName);
        ok = item.handle() && writeFunctionTableValues(item, *object.functionTable(&calibration));
        // The table's points are written without the factor, so a high-byte channel needs the gain
        // of 256 to bring its samples to the object's raw values.
        if (ok && context.factor != 1.0)
            ok = writeExact(item, kVidGain, context.factor) && writeExact(item, kVidOffset, 0.0);
    } else if (isOptionList) {
        item = appendNamed(parent, kOptionListItem, itemName);
        ok = item.handle() && object.bitString()->writeTo(item);
    } else {
        // The factor is folded into the conversion first and the item type is chosen from the
        // result, so the type and the written values describe the same function.
        RationalFunction scaling = object.scalingFunction(&calibration);
        if (context.factor != 1.0)
            scaling =
                scaling.compose(RationalFunction(Var::ofDouble(context.factor), Var::ofDouble(0.0),
                                                 Var::ofDouble(0.0), Var::ofDouble(1.0)));
        item = appendNamed(
            parent, isValidLinearScaling(scaling) ? kScalingItem : kRationalScalingItem, itemName);
        ok = item.handle() && writeScalingValues(item, scaling);
    }
    if (!ok)
        return Zephrin5::Item();

    Var minimum, maximum;
    object.rawRange(minimum, maximum, &calibration);
    ok = writeExact(item, kVidSigned, std::uint8_t(object.isSigned(&calibration) ? 1 : 0)) &&
         writeLimit(item, kVidMinimum, kVidMinimumType, kVidMinimumBytes, minimum) &&
         writeLimit(item, kVidMaximum, kVidMaximumType, kVidMaximumBytes, maximum);
    // An option list gets its mask even when that is 0, a scalar only when it has bits set, and a
    // function table never.
    if (ok && (isOptionList || (!isTable && object.mask() != 0)))
        ok = writeMask(item, object.mask());
    if (ok && !isOptionList)
        ok = writeExact(item, kVidLane, context.flag);
    return ok ? item : Zephrin5::Item();
}

LogValueLayout logValueLayout(const ComType& object, ICalibration* calibration)
{
    LogValueLayout layout;
    const std::uint64_t mask = object.mask();
    // Capped at 8 bytes, so the width is at most 64 and fits the 8-bit field.
    const std::uint32_t bits = 8 * std::min<std::uint32_t>(object.elementSize(), 8);
    // Mask 0x00F0 gives start 4 and length 4. Zero is handled apart because countr_zero would
    // return 64 for it; the value is then the whole element, 16 bits for two bytes.
    layout.bitStart = mask ? std::uint8_t(std::countr_zero(mask)) : 0;
    layout.bitLength = mask ? std::uint8_t(std::popcount(mask)) : std::uint8_t(bits);
    // The floating test comes first because the sign decides only for integers.
    if (object.rawType(calibration) & VarType::FloatingBit)
        layout.arithmetic = bits == 64 ? 3 : 2;
    else
        layout.arithmetic = object.isSigned(calibration) ? 0 : 1;
    return layout;
}

// ---- Time marks ----

bool writeSegmentMark(const Zephrin5::Item& item, std::uint32_t startMs, std::uint32_t frameTag,
                      bool wrapped)
{
    using lumo::stf::writeExact;
    // The year has the width of every marker's year, so that a reader that
    // takes values only at their width sees the zero too.
    return writeExact(item, lumo::stf::VID_MARKER_YEAR, std::uint16_t(0)) &&
           writeExact(item, lumo::stf::VID_MARKER_MONTH, std::uint8_t(0)) &&
           writeExact(item, lumo::stf::VID_MARKER_DAY, std::uint8_t(0)) &&
           writeExact(item, lumo::stf::VID_MARKER_HOUR, std::uint8_t(startMs / 3600000 % 24)) &&
           writeExact(item, lumo::stf::VID_MARKER_MINUTE, std::uint8_t(startMs / 60000 % 60)) &&
           writeExact(item, lumo::stf::VID_MARKER_SECOND, std::uint8_t(startMs / 1000 % 60)) &&
           writeExact(item, lumo::stf::VID_MARKER_MILLISECONDS, std::uint16_t(startMs % 1000)) &&
           writeExact(item, lumo::stf::VID_MARKER_KIND,
                      std::uint8_t(wrapped ? kWrappedSegmentKind : 0)) &&
           writeExact(item, lumo::stf::VID_RUN_TIME, startMs) &&
           writeExact(item, kVidFrameTag, frameTag);
}

// ---- Description ----

korr::String logDescription(const korr::String& ecuTypeName, const korr::DateTime& downloaded,
                            std::uint32_t segmentCount, const korr::String& callerText)
{
    korr::String text = korr::String("Internal log of ECU type '%0'").arg(ecuTypeName) + kCrLf;
    text += korr::String("Downloaded on %1 at %2")
                .arg(korr::formatDateTime(downloaded, korr::String("d MMM yyyy")))
                .arg(korr::formatDateTime(downloaded, korr::String("h:mm"))) +
            kCrLf;
    // A count of 0 or 1 adds no line.
    if (segmentCount > 1)
        text += korr::String("%1 Segments Logged").arg(unsigned(segmentCount)) + kCrLf;
    // The text already ends with a line break, so the two added here leave two empty lines before
    // the caller's text.
    if (!callerText.empty())
        text += korr::String(kCrLf) + kCrLf + callerText;
    return text;
}

// ---- Calibration copy ----

std::optional<std::vector<std::uint8_t>>
encipherCalibrationImage(const std::vector<std::uint8_t>& image)
{
    std::vector<std::uint8_t> packed;
    if (!korr::zlibCompress(image.data(), image.size(), packed))
        return std::nullopt;
    // Rounds up to whole cipher blocks: with 8-byte blocks, 21 deflated bytes give (21 + 7) / 8 =
    // 3 blocks, or 24 bytes. A zlib stream marks its own end, so the padding length is not stored.
    packed.resize((packed.size() + korr::Blowfish::kBlockSize - 1) / korr::Blowfish::kBlockSize *
                      korr::Blowfish::kBlockSize,
                  0);
    korr::Blowfish cipher;
    const std::string& key = lumo::stf::stfDefinitionKey();
    cipher.setKey(key.data(), key.size());
    cipher.encryptInPlace(packed.data(), packed.size());
    return packed;
}

std::optional<std::vector<std::uint8_t>> decipherCalibrationImage(std::vector<std::uint8_t> packed,
                                                                  std::size_t maxImage)
{
    // Enciphering yields whole blocks, so any other length is refused before the cipher runs.
    if (packed.empty() || packed.size() % korr::Blowfish::kBlockSize != 0)
        return std::nullopt;
    korr::Blowfish cipher;
    // Must be the key encipherCalibrationImage uses, or the result will not inflate.
    const std::string& key = lumo::stf::stfDefinitionKey();
    cipher.setKey(key.data(), key.size());
    // `packed` is a by-value parameter, so this overwrites the function's own vector.
    cipher.decryptInPlace(packed.data(), packed.size());
    std::vector<std::uint8_t> image;
    if (!korr::zlibDecompress(packed.data(), packed.size(), image, maxImage))
        return std::nullopt;
    return image;
}

std::optional<std::vector<std::uint8_t>> serialiseCalibration(ICalibration& calibration)
{
    std::vector<std::uint8_t> bytes;
    std::vector<korr::String> warnings;
    try {
        // A Calibration saves itself directly. Any other holder is copied into a temporary one
        // first, which needs a definition to be built on, so a holder without one gives none.
        if (auto* own = dynamic_cast<Calibration*>(&calibration)) {
            if (own->saveToBuffer(bytes, warnings) != 0)
                return std::nullopt;
            return bytes;
        }
        const Vdf* definition = calibration.vdf();
        if (!definition)
            return std::nullopt;
        Calibration copy(*definition);
        // The copy must succeed before it is saved; a non-zero result of saveToBuffer counts as
        // failure, as above.
        if (!copy.copyFrom(calibration) || copy.saveToBuffer(bytes, warnings) != 0)
            return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        // A standard exception from copying or saving ends as none too, so callers have one
        // failure case to handle.
        return std::nullopt;
    }
}

} // namespace vellora
