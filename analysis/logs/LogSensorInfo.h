#pragma once
// The description of a logged sensor or ECU value: which bits of a raw
// sample hold it, in which byte order, whether it is signed, how it scales
// to a physical value, its unit, display format and range; and the
// conversions between raw and physical values.
//
// A description is loaded from a sensor item of a logger setup in the
// structured store (STF logs and logger setups keep one item per sensor; the
// description keeps a bookmark to it), or derived from an ECU object and an
// entry of the ECU's log map (PC logs of ECU channels).
//
// A sensor item names its kind by its type id, or by value 8064 when that is
// present and not 252; the kind gives one flag bit:
//   101 0x2, 288 0x4 (rational scaling), 144 and 166 0x8, 126 0x10 (mask
//   from 1048), 102 0x20 (lookup table after the scaling), 132 0x40 (user
//   scalar), 125 0x80 (16-bit word 1041), 120 0x100 (unit quantity), 130
//   0x200 (expression text 4007).
// Further flags: bit 0 signed; bit 10 byte order given and bit 11
// big-endian (value 6055); bit 14 from value 1142.
//
// Lane codes: 0 the low 16 bits of a 2-byte value; 1 to 9 one byte starting
// at bit (lane code - 1); 10 the whole value. A larger code from a file is
// taken as 10, so that no shift reaches 64 bits.
//
// Values are read at their exact width: a value of another size counts as
// absent and leaves the default. Bit positions come from the mask itself
// (its highest set bit), never from a count in the file. Reading a store
// item never throws. One thread at a time, like the store session it reads.
//
// The same bits by what they say of the description: 0x2 a linear scaling,
// 0x4 a non-linear one, 0x10 the low 16 bits of the mask stored apart, 0x20
// a function table (the lookup table), 0x40 a function string, 0x80 the
// 16-bit word stored, 0x100 a bit string, 0x200 a math function (the
// expression text). A new description has bit 12 set and lane code 10.
//
// XML form (the attributes of the element the caller has entered, shared
// with the channel description that holds the sensor): "name", "size" (a
// size of 1 reads as lane code 1), "bitmask", "min", "max", "signed", the
// scaling as "m", "c", "rm", "rc", "unit" and "unit_quantity" (the two parts
// of the unit reference), "math_function" (the expression text),
// "format_str", and "endian_swap" (written only when the byte order is
// given; reading it gives the order, its value whether big-endian). Reading
// only: a child "scalar" replaces the scaling by its "m", "c", "rm", "rc",
// each overridden by "m_adjusted", "c_adjusted", "rm_adjusted",
// "rc_adjusted" when present. The children "function_table",
// "function_string" and "bit_string" hold those objects in their own forms,
// each written when its flag bit is set; reading one sets the bit. Reading
// ends by rebuilding the formatter.
//
// Store form (writeToStore, on the sensor's own item): 1002 the name, 4003
// the description, 1004 the unit's script id, 1010 the lane code, 1009 the
// signed flag, 1005 and 1006 the range, the scaling's values (gain 1011 and
// offset 1012, with 1143 and 1144 when not linear), 1016 the format text;
// 10016 and 13500 the mask, 1048 its low 16 bits with flag 0x10, 6055 the
// byte order with flag 0x400, each deleted otherwise; then the function
// table, function string and bit string write themselves into the item when
// their bits are set; 1041 the word with flag 0x80; 4007 the math function
// with flag 0x200 (the token items 110 deleted first when there are no
// tokens); 6050 the enumeration kind when not 0, else deleted.
#include "analysis/logs/Formatter.h"
#include "analysis/logs/MathHooks.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/units/UnitRef.h"
#include "ecu/objects/BitString.h"
#include "ecu/values/FunctionString.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/RationalFunction.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {
class EcuObject;
} // namespace vellora

namespace lumo {

class SampleBlock;

// Bit helpers of the sample decoding, kept inline for the per-sample path.
namespace sensorbits {

// The low `size` bytes in reverse order; the bytes above stay.
inline std::uint64_t reverseLowBytes(std::uint64_t value, unsigned size)
{
    switch (size) {
    case 2:
        return (value & ~std::uint64_t(0xFFFF)) | ((value & 0xFF) << 8) | ((value >> 8) & 0xFF);
    case 8:
        return __builtin_bswap64(value);
    default: {
        std::uint64_t low = 0;
        for (unsigned i = 0; i < size; ++i)
            low |= ((value >> (8 * i)) & 0xFF) << (8 * (size - 1 - i));
        const std::uint64_t kept = size >= 8 ? 0 : ~std::uint64_t(0) << (8 * size);
        return (value & kept) | low;
    }
    }
}

// The low `size` bytes extended to 64 bits; 0 for a size outside 1 to 8.
inline std::uint64_t extend(std::uint64_t value, unsigned size, bool isSigned)
{
    if (size < 1 || size > 8)
        return 0;
    if (size == 8)
        return value;
    const unsigned bits = 8 * size;
    const std::uint64_t low = value & ((std::uint64_t(1) << bits) - 1);
    if (isSigned && (low >> (bits - 1)) & 1)
        return low | (~std::uint64_t(0) << bits);
    return low;
}

// The highest set bit of a non-zero mask.
inline std::uint64_t topBit(std::uint64_t mask)
{
    return std::uint64_t(1) << (63 - std::countl_zero(mask));
}

} // namespace sensorbits

// The expression of a kind-130 sensor: set up from its store item and from
// an expression text. Holds the text until the expression engine takes it
// over.
class SensorExpression
{
public:
    // Whether the item can carry an expression (an attached item).
    bool setUpFromItem(const Zephrin5::Item& item);
    void setText(const korr::String& text) { text_ = text; }
    const korr::String& text() const { return text_; }
    bool hasExpression() const { return !text_.empty(); }

private:
    korr::String text_;
};

// An entry of an ECU's log map as the description needs it: the logged
// address and the number of bytes logged there.
struct LogMapEntryRef
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
};

class LogSensorInfoMixin
{
public:
    // Flag bits.
    static constexpr std::uint32_t kSigned = 0x1;
    static constexpr std::uint32_t kKindScaling = 0x2;         // 101
    static constexpr std::uint32_t kKindRationalScaling = 0x4; // 288
    static constexpr std::uint32_t kKindPlain = 0x8;           // 144, 166
    static constexpr std::uint32_t kKindMasked = 0x10;         // 126
    static constexpr std::uint32_t kKindLookupTable = 0x20;    // 102
    static constexpr std::uint32_t kKindUserScalar = 0x40;     // 132
    static constexpr std::uint32_t kKindWord = 0x80;           // 125
    static constexpr std::uint32_t kKindUnitQuantity = 0x100;  // 120
    static constexpr std::uint32_t kKindExpression = 0x200;    // 130
    static constexpr std::uint32_t kKindBits = 0x3FE;
    static constexpr std::uint32_t kByteOrderGiven = 0x400;
    static constexpr std::uint32_t kBigEndian = 0x800;
    static constexpr std::uint32_t kInverseScaling = 0x4000; // value 1142
    // The kind bits by what they say.
    static constexpr std::uint32_t kLinearScaling = kKindScaling;
    static constexpr std::uint32_t kNonLinearScaling = kKindRationalScaling;
    static constexpr std::uint32_t kMask16Stored = kKindMasked;
    static constexpr std::uint32_t kFunctionTable = kKindLookupTable;
    static constexpr std::uint32_t kFunctionString = kKindUserScalar;
    static constexpr std::uint32_t kWordStored = kKindWord;
    static constexpr std::uint32_t kBitString = kKindUnitQuantity;
    static constexpr std::uint32_t kMathFunction = kKindExpression;
    static constexpr std::uint32_t kDefaultFlags = 0x1000;

    static constexpr std::uint8_t kLaneLow16 = 0;
    static constexpr std::uint8_t kLaneWhole = 10;

    // The flag bit of a sensor kind, 0 for a type id that is no sensor.
    static std::uint32_t kindFlag(std::uint16_t kind);

    // Loads the description from a sensor item; false when the item is no
    // sensor (its kind is not one of the table above, or a kind-130 item
    // holds value 1135), and the caller skips it. A kind-130 item's token
    // children are its calibration (read by SensorChannelDescription): they
    // become the math tokens and, when the item holds no expression text,
    // are printed as the text through `hooks`.
    bool readFromItem(const Zephrin5::Item& item, const MathHooks* hooks = nullptr);

    // Raw sample bits of `size` bytes to a 64-bit integer: the byte order,
    // the lane (2-byte samples), the mask and the sign applied.
    std::int64_t decodeRaw(std::uint64_t raw, unsigned size) const
    {
        return decoding().decode(raw, size);
    }
    // A raw typed value to its physical value.
    korr::TypedNumber toPhysical(const korr::TypedNumber& raw) const;
    double toPhysicalDouble(double raw) const
    {
        // The stored double form a x + b runs as plain double arithmetic,
        // the operations the general path performs on finite values.
        if (linearDouble_ && !(flags_ & kKindLookupTable) && std::isfinite(raw))
            return raw * gain_ + offset_;
        return toPhysicalDoubleGeneral(raw);
    }
    // toPhysicalDouble of decodeRaw for each of `count` samples of `size`
    // bytes, into `out`.
    void toPhysicalBlock(const std::uint64_t* raws, std::size_t count, unsigned size,
                         double* out) const;
    // The raw value of `size` bytes that gives the physical value.
    korr::TypedNumber toRaw(const korr::TypedNumber& physical, unsigned size) const;

    // Block conversions, into the block's decoded values (count entries).
    //
    // convertBlock reads every stored sample through the block's reader (0
    // without one, and for a sample its buffer does not hold) and converts
    // it by the block's code and record size: code 68 a float's 4 bytes,
    // code 72 a double's 8, any other an integer of the record size (1 to
    // 8 bytes; another size writes nothing), signed when the sensor is.
    // Then, per sample: a swapped byte order reverses 2, 3, 4 and 8 bytes
    // (5 to 7 bytes keep their stored order, as decodeRaw keeps them); a
    // 2-byte sample with a byte lane becomes that byte (sign-extended from
    // its bit 7 when signed); a mask keeps its bits within the sample's
    // width, and a signed value is read again from the top bit of that
    // width (not the mask's); floats and doubles keep their type, masked or
    // not. The value is typed by width and sign (1: 1 or 129, 2: 2 or 130,
    // 3 and 4: 4 or 132, 5 to 8: 8 or 136), then scaled (always, the
    // identity scaling too; a zero denominator gives +infinity as a
    // double), then looked up in the table. Record codes (0x8000 to 0x8008)
    // decode the block first and convert in place.
    void convertBlock(SampleBlock& block) const;
    // Converts the decoded values as they are: with a mask, a float or
    // double value is truncated toward zero to a signed 64-bit integer (NaN
    // gives 0, values beyond the range its nearest end: korr::saturatingCast),
    // other floating codes keep their bits, then the mask applies and the
    // type becomes 136; a signed sensor marks an integer type signed and
    // extends the sign from the mask's top bit, an unsigned sensor keeps a
    // signed value's sign from the block's bit count (none for a bit count
    // of 0). Then the scaling, unless it is the identity, and the table.
    void convertInPlace(SampleBlock& block) const;

    // Both directions (XML form above); a value that does not read raises
    // the archive's exception.
    void serialize(korr::Archive& archive);
    // The store form above; false when the store refuses a write.
    bool writeToStore(const Zephrin5::Item& item) const;

    // The formatter becomes a user formatter of the format text, or none
    // for an empty text.
    void rebuildFormatter();
    const FormatterPtr& formatter() const { return formatter_; }

    // The text of a value: an empty value of a sensor with a function table
    // gives the table's text for an absent value; with a bit string the
    // value (a floating one truncated to unsigned) names its bits; with a
    // function string its text; otherwise the formatter, when there is one,
    // writes the text. True when a table or string wrote it.
    bool valueText(const korr::TypedNumber& value, korr::String& out) const;

    // Sets flag bit 0; with a raw type code set, an integer code takes the
    // flag as its bit 7, while for a floating code the flag follows the
    // code's bit 7 instead.
    void setSigned(bool on);
    bool isSigned() const { return (flags_ & kSigned) != 0; }

    bool hasLookupTable() const;
    bool hasByteLane() const { return laneCode_ >= 1 && laneCode_ <= 9; }
    // The weight of a logged byte within its word: 2 to the power (lane code
    // - 1) for lane codes 1 to 9, else 1.
    double laneScale() const;

    // ---- Fields ----
    std::uint32_t flags() const { return flags_; }
    void setFlagBits(std::uint32_t bits, bool on) { flags_ = on ? flags_ | bits : flags_ & ~bits; }
    // The bookmark of the store item, -1 when none: the description's
    // identifier.
    std::int32_t bookmark() const { return bookmark_; }
    std::int32_t identifier() const { return bookmark_; }
    // The item made for the sensor: its bookmark and its index among the
    // items of its kind.
    void attachToItem(std::int32_t bookmark, std::int32_t index)
    {
        bookmark_ = bookmark;
        itemIndex_ = index;
    }
    std::uint16_t kind() const { return kind_; }
    std::int32_t itemIndex() const { return itemIndex_; }
    const korr::String& name() const { return name_; }
    void setName(const korr::String& name) { name_ = name; }
    const korr::String& secondText() const { return secondText_; }
    const korr::String& description() const { return secondText_; }
    void setDescription(const korr::String& text) { secondText_ = text; }
    const korr::units::UnitRef& unitRef() const { return unitRef_; }
    void setUnitRef(const korr::units::UnitRef& unit) { unitRef_ = unit; }
    const korr::String& formatText() const { return formatText_; }
    void setFormatText(const korr::String& text) { formatText_ = text; }
    std::uint8_t laneCode() const { return laneCode_; }
    std::uint8_t byteSelect() const { return laneCode_; }
    // Codes above 10 are taken as 10.
    void setLaneCode(unsigned code)
    {
        laneCode_ = std::uint8_t(code > kLaneWhole ? kLaneWhole : code);
    }
    unsigned rawSize() const { return rawSize_; }
    // Sizes above 8 bytes are taken as 8: no sample is wider.
    void setRawSize(unsigned size) { rawSize_ = size > 8 ? 8 : size; }
    std::uint32_t rawTypeCode() const { return rawTypeCode_; }
    void setRawTypeCode(std::uint32_t code) { rawTypeCode_ = code; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    void setRange(double minimum, double maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    const vellora::RationalFunction& scaling() const { return scaling_; }
    void setScaling(const vellora::RationalFunction& scaling);
    std::uint16_t word() const { return word_; }
    // Also marks the word as stored.
    void setWord(std::uint16_t word)
    {
        word_ = word;
        flags_ |= kWordStored;
    }
    // The definition's data type number of the raw value (value 6050).
    std::int32_t enumerationKind() const { return enumerationKind_; }
    void setEnumerationKind(std::int32_t kind) { enumerationKind_ = kind; }
    std::uint64_t mask() const { return mask_; }
    void setMask(std::uint64_t mask) { mask_ = mask; }
    void setByteOrder(bool given, bool bigEndian);
    const vellora::FunctionTable& lookupTable() const { return lookupTable_; }
    // Also marks the description as one that applies its table.
    void setLookupTable(const vellora::FunctionTable& table)
    {
        lookupTable_ = table;
        flags_ |= kKindLookupTable;
    }
    // The user scalar item of a kind-132 sensor (its bookmark, -1 none).
    std::int32_t userScalarBookmark() const { return userScalarBookmark_; }
    // The quantity of a kind-120 sensor's unit, as the item names it.
    const korr::String& unitQuantity() const { return unitQuantity_; }
    const korr::String& expressionText() const { return expressionText_; }
    const korr::String& mathFunction() const { return expressionText_; }
    // Also marks the description as one with a math function.
    void setMathFunction(const korr::String& text)
    {
        expressionText_ = text;
        flags_ |= kMathFunction;
    }
    const std::vector<LoggerToken>& mathTokens() const { return mathTokens_; }
    void setMathTokens(std::vector<LoggerToken> tokens) { mathTokens_ = std::move(tokens); }
    const SensorExpression& expression() const { return expression_; }
    const vellora::FunctionString& functionString() const { return functionString_; }
    // Also marks the description as one with a function string.
    void setFunctionString(const vellora::FunctionString& strings)
    {
        functionString_ = strings;
        flags_ |= kFunctionString;
    }
    const vellora::BitString& bitString() const { return bitString_; }
    // Also marks the description as one with a bit string.
    void setBitString(const vellora::BitString& bits)
    {
        bitString_ = bits;
        flags_ |= kBitString;
    }

protected:
    LogSensorInfoMixin() = default;
    LogSensorInfoMixin(const LogSensorInfoMixin&) = default;
    // A copy is bound to no store item.
    void forgetItem() { bookmark_ = -1; }
    void setKind(std::uint16_t kind) { kind_ = kind; }
    void setFunctionTableOnly(const vellora::FunctionTable& table) { lookupTable_ = table; }
    LogSensorInfoMixin& operator=(const LogSensorInfoMixin&) = default;
    ~LogSensorInfoMixin() = default;
    // The flag bits an assignment carries over.
    static constexpr std::uint32_t kAssignedFlags = 0x7FFF;
    void setFlagWord(std::uint32_t flags) { flags_ = flags; }

private:
    // What decodeRaw needs, held apart so that a block loop keeps it in
    // registers.
    struct Decoding
    {
        bool reverse;
        bool isSigned;
        std::uint8_t lane;
        std::uint64_t mask;

        std::int64_t decode(std::uint64_t raw, unsigned size) const
        {
            std::uint64_t value = raw;
            if (reverse && (size == 2 || size == 3 || size == 4 || size == 8))
                value = sensorbits::reverseLowBytes(value, size);
            if (size == 2) {
                if (lane == kLaneLow16) {
                    value &= 0xFFFF;
                } else if (lane >= 1 && lane <= 9) {
                    const std::uint64_t byte = (value >> (lane - 1)) & 0xFF;
                    value = isSigned ? std::uint64_t(std::int64_t(std::int8_t(byte))) : byte;
                }
            }
            if (mask == 0)
                return std::int64_t(sensorbits::extend(value, size, isSigned));
            value = sensorbits::extend(value & mask, size, isSigned);
            const std::uint64_t top = sensorbits::topBit(mask);
            if (isSigned && (value & top))
                value |= ~(top - 1);
            return std::int64_t(value);
        }
    };
    Decoding decoding() const
    {
        return {(flags_ & (kByteOrderGiven | kBigEndian)) == (kByteOrderGiven | kBigEndian),
                isSigned(), laneCode_, mask_};
    }
    double toPhysicalDoubleGeneral(double raw) const;
    // The value sign-extended from the mask's highest bit when signed.
    std::uint64_t applyMask(std::uint64_t value) const;

    std::int32_t bookmark_ = -1;
    std::uint16_t kind_ = 0;
    std::int32_t itemIndex_ = -1;
    std::uint32_t flags_ = kDefaultFlags;
    korr::String name_;
    korr::String secondText_;
    korr::units::UnitRef unitRef_;
    korr::String formatText_;
    std::uint8_t laneCode_ = kLaneWhole;
    unsigned rawSize_ = 2;
    std::int32_t enumerationKind_ = 0;
    std::uint32_t rawTypeCode_ = 0;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    vellora::RationalFunction scaling_;
    // The scaling as doubles gain x + offset, when it is stored so.
    bool linearDouble_ = true;
    double gain_ = 1.0;
    double offset_ = 0.0;
    std::uint16_t word_ = 0;
    std::uint64_t mask_ = 0;
    vellora::FunctionTable lookupTable_;
    std::int32_t userScalarBookmark_ = -1;
    korr::String unitQuantity_;
    korr::String expressionText_;
    std::vector<LoggerToken> mathTokens_;
    SensorExpression expression_;
    vellora::FunctionString functionString_;
    vellora::BitString bitString_;
    FormatterPtr formatter_;
};

// The reference-counted sensor information attached to log channels.
class LogSensorInfo : public korr::RCObject, public LogSensorInfoMixin
{
public:
    LogSensorInfo() = default;
    // Built from an ECU object: its name, data type number (the enumeration
    // kind), sign, mask, range (as doubles), raw size and type, unit and
    // format text; then the first of: its function table (kind 102, flag
    // 0x20), its bit string (kind 120, flag 0x100), its scaling (linear:
    // kind 101, flag 0x2; else kind 288, flag 0x4).
    explicit LogSensorInfo(vellora::EcuObject& object);
    // The same, with the lane code of laneCodeFor for the log map entry
    // that logs the object.
    LogSensorInfo(vellora::EcuObject& object, const LogMapEntryRef& entry);
    ~LogSensorInfo() override = default;

    // A new copy of the whole description.
    virtual LogSensorInfo* clone() const { return new LogSensorInfo(*this); }

    // Makes the description one of the store kind (101, 120, 125, ...), with
    // the kind's flag bit.
    void setSensorKind(std::uint16_t kind)
    {
        setKind(kind);
        setFlagBits(kindFlag(kind), true);
    }

    // The lane code of a log map entry: a 2-byte entry 0; a 1-byte entry 1,
    // or 9 when the object is 2 bytes long and the entry addresses its high
    // byte (with byte order code 2 at the object's own address, with any
    // other order at the address after it); any other entry 10.
    static std::uint8_t laneCodeFor(std::uint32_t objectAddress, std::uint32_t objectSize,
                                    int byteOrderCode, const LogMapEntryRef& entry);

    // A value logged shifted by `shift` bits from the object's: a positive
    // shift moves the mask right and the object's scaling takes x 2^shift
    // (an unsigned 64-bit factor), a negative one moves the mask left and
    // the factor is 2^shift as a double (a fraction). A mask whose bits all
    // move out (shifts of 64 or more included) makes the factor 0: the
    // object's field lies outside the value. With a function table each
    // entry's input passes through the combined scaling; with a scaling the
    // description's own follows it, own(combined(x)), and the description
    // turns non-linear (kind 288) when the result is not linear. A shift of
    // 0 changes nothing.
    void applyShift(vellora::EcuObject& object, std::int16_t shift);

    // A copy starts with no references and is bound to no store item
    // (identifier -1); the formatter is shared, the rest copied.
    LogSensorInfo(const LogSensorInfo& other) : korr::RCObject(other), LogSensorInfoMixin(other)
    {
        forgetItem();
    }
    // Assignment, member by member: the target keeps its reference count,
    // becomes bound to no store item (identifier -1), takes flag bits 0 to
    // 14 and keeps its higher ones, shares the source's formatter and copies
    // the rest. Assigning a description to itself changes nothing.
    LogSensorInfo& operator=(const LogSensorInfo& other);

protected:
    void onLastRelease() override {}
};

} // namespace lumo
