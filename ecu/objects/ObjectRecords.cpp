// The definition records of the items and value objects: one routine per
// class serves both directions, gated field by field on the archive's
// version (ecu/definition/FORMAT.md lists every field).
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/ComString.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/values/DataTypes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vellora {
namespace {

using vdfversion::kCurrent;
using vdfversion::kFirstUtf8;
using vdfversion::v3;

// Splits the serializeRecord methods in two: from kCurrent on, a record takes the layout of
// serialize(), and below it the older layout whose fields depend on the version.
bool isCurrentForm(const VdfArchive& ar)
{
    return ar.version() >= kCurrent;
}

// A field of `size` bytes of the oldest layout: at most size - 1 Latin-1
// characters ('?' for any other), zero-filled, so always terminated.
void writeTerminatedLatin1(VdfArchive& ar, const korr::String& text, std::size_t size)
{
    std::string bytes(size, '\0');
    const std::wstring wide = text.toStdWString();
    for (std::size_t i = 0; i < wide.size() && i + 1 < size; ++i)
        bytes[i] = char(std::uint32_t(wide[i]) < 256 ? wide[i] : L'?');
    ar.bytes(bytes.data(), size);
}

// Its reader: the characters before the first zero byte, at most size - 1.
korr::String readTerminatedLatin1(VdfArchive& ar, std::size_t size)
{
    std::string bytes(size, '\0');
    ar.bytes(bytes.data(), size);
    std::wstring wide;
    // The step through uint8_t keeps bytes 0x80 to 0xFF as characters 128 to 255; where char is
    // signed, a direct conversion would give negative values.
    for (std::size_t i = 0; i + 1 < size && bytes[i]; ++i)
        wide += wchar_t(std::uint8_t(bytes[i]));
    return korr::String(wide);
}

// A range record: from V3.30 a typed Var (undefined when not set); before it
// a 32-bit value, the default standing for "not set".
void transferRange(VdfArchive& ar, RangeValue& range, std::int32_t unsetValue)
{
    // The typed form needs no reserved number, because an undefined Var already says "not set";
    // unsetValue is ignored on this path.
    if (ar.version() > v3(29)) {
        Var v = range.isSet ? range.value : Var();
        ar.typedVar(v);
        if (ar.loading()) {
            range.isSet = v.isDefined();
            range.value = v;
        }
        return;
    }
    // With the int32 minimum as unsetValue, an unset range is written as -2147483648, and reading
    // that number back gives an unset range again.
    std::int32_t raw = range.isSet ? truncateToInt32(range.value.toDouble()) : unsetValue;
    ar.int32(raw);
    if (ar.loading()) {
        range.isSet = raw != unsetValue;
        range.value = range.isSet ? Var::ofInt32(raw) : Var();
    }
}

void transferVarList(VdfArchive& ar, std::vector<Var>& values, bool typed)
{
    std::uint32_t n = std::uint32_t(values.size());
    ar.count(n, typed ? 2 : 8);
    // Loading sizes the list first, so the one loop below fills fresh slots when loading and
    // writes the existing values when saving. The caller picks the encoding, and it must be the
    // same in both directions.
    if (ar.loading())
        values.assign(n, Var());
    for (Var& v : values) {
        if (typed)
            ar.typedVar(v);
        else
            ar.versionedVar(v);
    }
}

// Layout: the entry count, the interpolation flag, then a raw and a real value for each entry.
// Loading empties the table before appending, so entries from an earlier load do not mix with the
// new ones.
void transferFunctionTable(VdfArchive& ar, FunctionTable& table)
{
    std::uint32_t n = std::uint32_t(table.size());
    ar.count(n, 5);
    bool interpolates = table.interpolates();
    ar.flag(interpolates);
    if (ar.loading()) {
        table.clear();
        table.setInterpolates(interpolates);
        for (std::uint32_t i = 0; i < n; ++i) {
            Var raw, real;
            ar.typedVar(raw);
            ar.typedVar(real);
            table.append(raw, real);
        }
        return;
    }
    for (const FunctionTable::Entry& e : table.entries()) {
        // The entries are const here while the archive takes its values by reference for both
        // directions, so copies are passed.
        Var raw = e.raw, real = e.real;
        ar.typedVar(raw);
        ar.typedVar(real);
    }
}

// The text is translated before the argument goes in, so the lookup sees the constant message with
// its placeholder and not a message that differs for each object.
korr::String formatted(const char* text, const korr::String& a)
{
    return korr::String(korr::translate(text)).arg(a);
}

korr::String formatted(const char* text, const korr::String& a, const korr::String& b)
{
    return korr::String(korr::translate(text)).arg(a).arg(b);
}

// The data type number of a value object in a versioned file, which stores
// no data type: a float or a double when the raw values are floating point
// (the raw flag of V3.30 and later; older files hold integer raw values
// only), else a comms code or an integer of the element size and sign, in
// little-endian order (the object's byte-order mode or the definition's
// decides the order). 255 when no type fits. The floating-point flag of the
// scaling says how scaled values show and plays no part here: a 16-bit map
// with a fractional scale stays 16-bit.
std::uint8_t derivedDataType(std::uint32_t size, bool isSigned, bool floatingRaw, bool commCode)
{
    // The tests run in order of precedence, and a floating raw flag with a size other than 4 or 8
    // falls through to the later ones: 2 signed bytes without the comms flag give SignedBit | 2. A
    // comms code needs 2 to 4 bytes, so 8 bytes with that flag become a plain integer.
    std::uint32_t code = 0;
    if (floatingRaw && (size == 4 || size == 8))
        code = size == 4 ? VarType::Float : VarType::Double;
    else if (commCode && size >= 2 && size <= 4)
        code = VarType::CommCodeBit | size;
    else if (size == 1 || size == 2 || size == 3 || size == 4 || size == 8)
        code = (isSigned ? VarType::SignedBit : 0) | size;
    // A size such as 6 matches no branch, so the code is still 0 and the result is 255; callers
    // then keep the data type they had.
    return code ? storageTypeCode(code, false) : 255;
}

} // namespace

// ---------------------------------------------------------------------------
// VdfItem
// ---------------------------------------------------------------------------

void VdfItem::nameLoaded()
{
    // Loading writes name_ directly, so the definition has to index the item again under its new
    // name. An item that belongs to no definition skips this.
    if (vdf_)
        vdf_->reindex(this);
}

void VdfItem::transferCategories(VdfArchive& ar)
{
    ar.indexList(categories_);
}

void VdfItem::transferDescription(VdfArchive& ar)
{
    ar.text(description_);
}

void VdfItem::transferDynamicNameSource(VdfArchive& ar)
{
    // The index goes through a local so that a negative number from the file, say -5, is stored as
    // -1. The cached name and value were made from the previous source and are dropped with it.
    std::int32_t source = dynamicNameSource_;
    ar.int32(source);
    if (ar.loading()) {
        dynamicNameSource_ = source < 0 ? -1 : source;
        dynamicNameCache_.clear();
        dynamicNameValue_ = Var();
    }
}

void VdfItem::transferIdentifiers(VdfArchive& ar)
{
    ar.text(identifier_);
    ar.text(longIdentifier_);
    ar.text(displayIdentifier_);
}

void VdfItem::transferAttributes(VdfArchive& ar)
{
    ar.attributeMap(attributes_);
}

// Stores the attribute names alone, as V3.21 and V3.22 do for ComType records. The values do not
// survive: an attribute "unit" with the value "rpm" comes back as "unit" with an empty text, and
// attributes held before the load are removed.
void VdfItem::transferAttributeKeys(VdfArchive& ar)
{
    std::vector<korr::String> keys;
    if (!ar.loading())
        for (const auto& [key, value] : attributes_)
            keys.push_back(key);
    ar.textList(keys);
    if (ar.loading()) {
        attributes_.clear();
        for (const korr::String& key : keys)
            attributes_[key] = korr::String();
    }
}

void VdfItem::transferOldNames(VdfArchive& ar)
{
    ar.textList(oldNames_);
}

void VdfItem::serializeVdfItemPart(VdfArchive& ar)
{
    // The order of these gates is the order of the fields in the file. A V3.22 record has
    // categories but no description, which starts with the next version; identifiers and
    // attributes come together from V3.32. Both directions run the same tests, so changing one
    // changes what old files are taken to contain.
    const std::int32_t id = ar.version();
    if (id >= v3(22))
        transferCategories(ar);
    if (id > v3(22))
        transferDescription(ar);
    if (id > v3(27))
        transferDynamicNameSource(ar);
    if (id >= v3(32)) {
        transferIdentifiers(ar);
        transferAttributes(ar);
        return;
    }
    // An older file has nothing more to read here. Saving goes on, only to warn of values that the
    // record just written does not hold.
    if (ar.loading())
        return;
    if (!identifier_.empty())
        ar.warn(korr::translate("'Identifier' field not supported in VDF versions prior to 3.32"));
    if (!longIdentifier_.empty())
        ar.warn(
            korr::translate("'LongIdentifier' field not supported in VDF versions prior to 3.32"));
    if (!displayIdentifier_.empty())
        ar.warn(korr::translate(
            "'DisplayIdentifier' field not supported in VDF versions prior to 3.32"));
    // ECU objects are left out of this warning; ComType::serializeVersioned has an attribute
    // warning of its own.
    if (!attributes_.empty() && !asEcuObject())
        ar.warn(formatted("Attributes not supported for objects of type '%0' in VDF versions prior "
                          "to 3.32",
                          text(TextKind::TypeName)));
}

void VdfItem::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    // The older layout gives a plain item's name a fixed field of 32, against 20 for ECU objects
    // and 64 for a ParameterTable, so this call cannot be shared with those classes.
    ar.fixedText(name_, 32);
    serializeVdfItemPart(ar);
    if (ar.loading())
        nameLoaded();
}

void VdfItem::serialize(VdfArchive& ar)
{
    ar.text(name_);
    serializeVdfItemPart(ar);
    if (ar.loading())
        nameLoaded();
}

// ---------------------------------------------------------------------------
// EcuObject
// ---------------------------------------------------------------------------

void EcuObject::serializeAddress(VdfArchive& ar, bool withGap)
{
    ar.uint32(base_);
    ar.uint32(elementSize_);
    ar.uint32(thirdWord_);
    // Only the current form passes true. The older records store gap_ further on, and only from
    // V3.32.
    if (withGap)
        ar.uint16(gap_);
}

void EcuObject::transferMask(VdfArchive& ar)
{
    // Works on a copy, so saving to an old version leaves the object's own mask whole. Loading
    // hands the result to storeMask.
    std::uint64_t value = mask_;
    if (ar.version() > v3(29)) {
        ar.uint64(value);
    } else {
        // Layouts up to V3.29 keep the low 32 bits: 0x1FFFFFFFF is written as 0xFFFFFFFF. The
        // warning appears only when the archive reports downgrades, but the cut is made either
        // way.
        if (!ar.loading() && ar.reportDowngrade() && (value >> 32) != 0)
            ar.warn(korr::translate("bitmask value is to large to be stored in archive"));
        std::uint32_t low = std::uint32_t(value);
        ar.uint32(low);
        value = low;
    }
    if (ar.loading())
        storeMask(value);
}

void EcuObject::reportUnstoredRawType(VdfArchive& ar) const
{
    // The file holds the data type number; a raw type without one (a 16-bit
    // float) comes back as the number's type.
    if (!ar.loading() && rawType_ != 0 && dataTypeFromNumber(dataType_).code != rawType_)
        ar.warn(formatted("%0: The raw data type cannot be stored in Vdf files", name_));
}

// The part that ECU objects share in the current form. Derived classes call it first and add their
// own fields after it, so a field added here shifts everything that follows in their records.
void EcuObject::serializeEcuObjectPart(VdfArchive& ar)
{
    ar.text(name_);
    serializeVdfItemPart(ar);
    serializeAddress(ar, true);
    reportUnstoredRawType(ar);
    ar.uint32(dataType_);
    ar.uint16(flags_);
    ar.int16(shift_);
    std::uint8_t endian = std::uint8_t(endianMode_);
    ar.byte(endian);
    ar.indexList(profiles_);
    transferOldNames(ar);
    if (ar.loading()) {
        endianMode_ = EndianMode(endian);
        // Zero means that dataType_ alone names the raw type. Without the reset, a raw type set
        // before the load would outlive the number just read.
        rawType_ = 0;
        if (vdf_)
            vdf_->objectsChanged();
        nameLoaded();
    }
}

// The older layout differs from serializeEcuObjectPart in order as well as in content: the mask is
// part of this record, the common item part comes last, and gap, shift and byte order exist only
// from V3.32. The two cannot be merged without changing the files.
void EcuObject::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    const std::int32_t id = ar.version();
    ar.fixedText(name_, 20);
    serializeAddress(ar, false);
    reportUnstoredRawType(ar);
    ar.uint32(dataType_);
    ar.uint16(flags_);
    transferMask(ar);
    if (id > v3(31)) {
        ar.uint16(gap_);
        ar.int16(shift_);
        std::uint8_t endian = std::uint8_t(endianMode_);
        ar.byte(endian);
        endianMode_ = EndianMode(endian);
    }
    serializeVdfItemPart(ar);
    if (ar.loading()) {
        rawType_ = 0;
        // Runs after the address, data type, flags, mask and shift have been read and rawType_ has
        // been cleared, so that no value from before the load goes into the raw field.
        buildRawField();
        if (vdf_)
            vdf_->objectsChanged();
        nameLoaded();
    }
}

// ---------------------------------------------------------------------------
// ComType
// ---------------------------------------------------------------------------

void ComType::serializeVersioned(VdfArchive& ar)
{
    // Fields keep one fixed order for both directions; a gate may skip a field, but none may move.
    // The function table itself is not transferred here, only the flag that announces it: callers
    // first transfer their own trailing fields and then call serializeFunctionTable.
    const std::int32_t id = ar.version();
    const bool saving = !ar.loading();
    // Two kinds of warning follow: those tied to this flag, made only when the archive reports
    // downgrades, and those made on every save to a version that is too old.
    const bool report = saving && ar.reportDowngrade();

    // 1, 2, 3: name and units.
    if (saving && id < kFirstUtf8) {
        if (name_.length() > 20)
            ar.warn(formatted("\"%1\" truncated to \"%2\"", name_, name_.mid(0, 20)));
        if (units_.unit.length() > 6)
            ar.warn(formatted("\"%1\" units truncated to \"%2\"", name_, units_.unit.mid(0, 6)));
    }
    ar.fixedText(name_, 20);
    ar.units(units_);
    // 4: the address record.
    serializeAddress(ar, false);
    // 5: scaling.
    if (id > v3(29)) {
        ar.typedVar(m_);
        ar.typedVar(c_);
        ar.typedVar(d_);
    } else {
        // Layouts up to V3.29 hold two plain numbers and no third one, so loading turns both into
        // double Vars and leaves d_ undefined.
        double m = m_.toDouble();
        double c = c_.toDouble();
        if (saving && report && d_.isDefined() && d_.toDouble() != 0.0)
            m = m / d_.toDouble();
        ar.floatAsDouble(m);
        ar.floatAsDouble(c);
        if (!saving) {
            m_ = Var::ofDouble(m);
            c_ = Var::ofDouble(c);
            d_ = Var();
        }
    }
    // 6: flags and display mode.
    bool readOnly = flags_ & kReadOnly;
    bool masked = masked_;
    bool isSignedFlag = flags_ & kSigned;
    bool floating = floatingPoint_;
    // The archive transfers whole bools by reference, which single bits of flags_ cannot offer, so
    // the bits travel as locals and loading puts them back with setFlag at the end.
    ar.flag(readOnly);
    ar.flag(masked);
    ar.flag(isSignedFlag);
    ar.flag(floating);
    ar.uint16(displayMode_);
    // 7: the bit mask; 8: a word written 0; 9: whether a function table follows.
    transferMask(ar);
    std::uint32_t zero = 0;
    ar.uint32(zero);
    // On loading this becomes functionTableFollows_, which tells serializeFunctionTable whether
    // there is a table to read.
    bool hasTable = functionTable_ != nullptr;
    ar.flag(hasTable);
    // 10: minimum and maximum.
    Var minimum = storedMinimum_, maximum = storedMaximum_;
    // Saving writes the extremes that realRange reports, not the stored pair. On loading, the two
    // locals hold the file's values until the rest of the record is in.
    if (saving)
        realRange(minimum, maximum, 1, nullptr);
    ar.versionedVar(minimum);
    ar.versionedVar(maximum);
    // 11: scaling source, reciprocal, enumeration.
    ar.signed16(scalingSourceIndex_);
    ar.flag(reciprocal_);
    ar.signed16(enumerationIndex_);
    // 12: format text; 13: comms-code flag.
    if (saving && id < kFirstUtf8 && formatText_.length() > 12)
        ar.warn(formatted("\"%1\" format text truncated to \"%2\"", name_, formatText_.mid(0, 12)));
    ar.fixedText(formatText_, 12);
    ar.flag(commCode_);
    // 14: the legacy pad, or the fields of V3.16 and later.
    bool ignored = flags_ & kIgnoredInCompare;
    // The locals start from the object's present flags, so a file too old to hold one of them
    // leaves that flag as it was.
    bool hidden = flags_ & kHidden;
    if (id <= v3(15)) {
        ar.padLegacyRecord();
    } else {
        ar.indexList(profiles_);
        // V3.16 added the profiles only; the compare flag and the old names begin with V3.17.
        if (id > v3(16)) {
            ar.flag(ignored);
            transferOldNames(ar);
        }
        // V3.21 brought attributes, defaults and the four range limits at once. Its attributes,
        // like those of V3.22, are names without values; whole pairs follow from V3.23.
        if (id >= v3(21)) {
            if (id > v3(22))
                transferAttributes(ar);
            else
                transferAttributeKeys(ar);
            transferVarList(ar, defaults_, false);
            // For the 32-bit form, the widest possible limit stands for "not set": the int32
            // minimum for lower limits and the int32 maximum for upper ones. Exchanging the two
            // would turn unset limits into real ones on loading.
            transferRange(ar, validMin_, std::numeric_limits<std::int32_t>::min());
            transferRange(ar, validMax_, std::numeric_limits<std::int32_t>::max());
            transferRange(ar, viewMin_, std::numeric_limits<std::int32_t>::min());
            transferRange(ar, viewMax_, std::numeric_limits<std::int32_t>::max());
        }
        // The common item fields are transferred one by one instead of through
        // serializeVdfItemPart, because here they stand in another order, with attributes ahead of
        // categories.
        if (id > v3(21))
            transferCategories(ar);
        if (id > v3(22))
            transferDescription(ar);
        if (id > v3(26))
            ar.flag(hidden);
    }
    // 15, 16, 17.
    if (id > v3(27))
        transferDynamicNameSource(ar);
    bool floatingRaw = flags_ & kFloatingRaw;
    bool staticLayout = flags_ & kStaticLayout;
    bool discrete = flags_ & kDiscrete;
    std::uint8_t endian = std::uint8_t(endianMode_);
    if (id > v3(29))
        ar.flag(floatingRaw);
    if (id > v3(31)) {
        ar.uint16(gap_);
        ar.flag(staticLayout);
        ar.flag(discrete);
        ar.int16(shift_);
        ar.byte(endian);
    }
    // These records gain identifiers with V3.34, two versions after the items that use
    // serializeVdfItemPart.
    if (id > v3(33))
        transferIdentifiers(ar);

    // The record is complete at this point; the saving branch only issues warnings and returns, so
    // everything below it belongs to loading.
    if (saving) {
        // 18: reports made whatever the report-downgrade flag says.
        if (id < v3(32)) {
            if (discrete)
                ar.warn(formatted("%0: DISCRETE specifier not supported in VDF verions < 3.32.",
                                  name_));
            if (gap_ != 0)
                ar.warn(formatted(
                    "%0: Inter-element padding is not supported in VDF verions < 3.32.", name_));
            if (staticLayout)
                ar.warn(korr::translate("STATIC_LAYOUT is not supported in VDF verions < 3.32."));
        }
        if (id < v3(34)) {
            if (!identifier().empty())
                ar.warn(formatted("%0: IDENTIFIER not supported in VDF verions < 3.34.", name_));
            if (!longIdentifier().empty())
                ar.warn(
                    formatted("%0: LONG_IDENTIFIER not supported in VDF verions < 3.34.", name_));
            if (!displayIdentifier().empty())
                ar.warn(formatted("%0: DISPLAY_IDENTIFIER not supported in VDF verions < 3.34.",
                                  name_));
        }
        // 19: what the target version loses.
        if (report) {
            // The first argument is the earliest version that can hold the feature. An object with
            // old names saved as V3.16 is reported, since 16 is below 17; saved as V3.17 it is
            // not. These limits have to agree with the gates above.
            const auto lost = [&](std::int32_t below, bool condition, const char* text) {
                if (id < below && condition)
                    ar.warn(formatted(text, name_));
            };
            lost(v3(16), !profiles_.empty(),
                 "%1: Profiles cannot be stored in Vdf file versions < 3.16");
            lost(v3(17), ignored,
                 "%1: Ignore in conversion option cannot be stored in Vdf file versions < 3.17");
            lost(v3(17), !oldNames().empty(),
                 "%1: Old names cannot be stored in Vdf file versions < 3.17");
            lost(v3(21), !attributes().empty(),
                 "%1: Attributes cannot be stored in Vdf file versions < 3.21");
            lost(v3(21), !defaults_.empty(),
                 "%1: Default values cannot be stored in Vdf file versions < 3.21");
            lost(v3(21), validMin_.isSet || validMax_.isSet,
                 "%1: Valid range values cannot be stored in Vdf file versions < 3.21");
            lost(v3(21), viewMin_.isSet || viewMax_.isSet,
                 "%1: Default view range values cannot be stored in Vdf file versions < 3.21");
            lost(v3(22), !categories().empty(),
                 "%1: Categories cannot be stored in Vdf file versions < 3.22");
            lost(v3(27), hidden, "%1: Hidden flag cannot be stored in Vdf file versions < 3.27");
            lost(v3(28), hasDynamicName(),
                 "%1: Dynamic name options cannot be stored in Vdf file versions < 3.28");
            lost(v3(30), floatingRaw,
                 "%1: Floating point raw values cannot be used by Vdf file versions < 3.30");
            lost(v3(30), d_.isDefined(),
                 "%1: Scalar denominator cannot be stored in Vdf file versions < 3.30.  Scalar "
                 "will be converted to a floating point number.");
            lost(v3(32), endianMode_ != EndianMode::Unset,
                 "%1: Per-object endian mode not supported by Vdf file versions < 3.32");
            lost(v3(32), shift_ != 0, "%1: Bit shift not supported by Vdf file versions < 3.32");
        }
        return;
    }

    // Loading: the flags, then what the object derives (20).
    setFlag(kReadOnly, readOnly);
    setFlag(kSigned, isSignedFlag);
    setFlag(kIgnoredInCompare, ignored);
    setFlag(kHidden, hidden);
    setFlag(kFloatingRaw, floatingRaw);
    setFlag(kStaticLayout, staticLayout);
    setFlag(kDiscrete, discrete);
    floatingPoint_ = floating;
    endianMode_ = EndianMode(endian);
    functionTableFollows_ = hasTable;
    // The record has no data type field, so the type is worked out from the size and flags just
    // read: an elementSize_ of 4 with floatingRaw set gives a float. This comes before
    // afterRecordLoaded, which builds the raw field.
    const std::uint8_t type = derivedDataType(elementSize_, isSignedFlag, floatingRaw, commCode_);
    if (type != 255)
        dataType_ = type;
    // Set before afterRecordLoaded, which keeps these two as a fallback for extremes it cannot
    // compute.
    storedMinimum_ = minimum;
    storedMaximum_ = maximum;
    afterRecordLoaded();
    // Assigned last so that the flag from the file stands, whatever the steps before it did to
    // masked_.
    masked_ = masked;
}

// The fields that ComType adds to the shared part in the current form. There are no version gates
// here, and the function table sits inside the record, ahead of anything a derived class appends.
void ComType::serializeCurrent(VdfArchive& ar)
{
    ar.text(units_.unit);
    ar.text(units_.quantity);
    ar.typedVar(m_);
    ar.typedVar(c_);
    ar.typedVar(d_);
    ar.flag(floatingPoint_);
    ar.uint16(displayMode_);
    std::uint64_t mask = mask_;
    ar.uint64(mask);
    Var minimum = storedMinimum_, maximum = storedMaximum_;
    // As in the older layout, the computed extremes are written, and the members themselves are
    // not assigned.
    if (!ar.loading())
        realRange(minimum, maximum, 1, nullptr);
    ar.typedVar(minimum);
    ar.typedVar(maximum);
    ar.signed16(scalingSourceIndex_);
    ar.flag(reciprocal_);
    ar.signed16(enumerationIndex_);
    ar.text(formatText_);
    ar.flag(commCode_);
    bool hasTable = functionTable_ != nullptr;
    ar.flag(hasTable);
    if (ar.loading()) {
        storeMask(mask);
        // This form has no separate flag for masking: a mask of 0 means unmasked and any other
        // value means masked.
        masked_ = mask != 0;
        // Has to be set before the call below, which reads a table only when this flag says so.
        functionTableFollows_ = hasTable;
    }
    serializeFunctionTable(ar);
    if (ar.loading()) {
        // Stored after the function table, because loading a table resets the cache and asks for
        // the extremes again, and before afterRecordLoaded, which may fall back on them.
        storedMinimum_ = minimum;
        storedMaximum_ = maximum;
        afterRecordLoaded();
    }
}

// Saving writes the table if there is one. Loading reads one only when the record announced it,
// and clears the announcement, so a second call reads nothing. The archive must stand exactly at
// the table, after any fields of the derived class.
void ComType::serializeFunctionTable(VdfArchive& ar)
{
    if (!ar.loading()) {
        if (functionTable_)
            transferFunctionTable(ar, *functionTable_);
        return;
    }
    if (!functionTableFollows_)
        return;
    functionTableFollows_ = false;
    // A new table is filled and then put in place, so other holders of the old shared table see no
    // change.
    auto table = std::make_shared<FunctionTable>();
    transferFunctionTable(ar, *table);
    functionTable_ = std::move(table);
    resetCache();
    Var minimum, maximum;
    // The two results are dropped; the call is made so that the extremes are worked out again with
    // the new table in place.
    realRange(minimum, maximum, 0, nullptr);
}

void ComType::serializeEcuObjectPart(VdfArchive& ar)
{
    EcuObject::serializeEcuObjectPart(ar);
    transferVarList(ar, defaults_, true);
    // The 0 would mean "not set" only in layouts up to V3.29; later ones take the typed path of
    // transferRange, which ignores it.
    transferRange(ar, validMin_, 0);
    transferRange(ar, validMax_, 0);
    transferRange(ar, viewMin_, 0);
    transferRange(ar, viewMax_, 0);
}

void ComType::serialize(VdfArchive& ar)
{
    serializeEcuObjectPart(ar);
    serializeCurrent(ar);
}

void ComType::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    // ComType adds no trailing fields, so the table follows the record directly.
    serializeVersioned(ar);
    serializeFunctionTable(ar);
}

// Brings derived state into line after the members were filled directly from an archive. The
// loading routines call it once scaling, size, type and stored extremes are in place; a member
// read later would not be reflected in the raw field or the extremes.
void ComType::afterRecordLoaded()
{
    // Only modes 0 to 3 are accepted; a 7 from the file becomes 0.
    if (displayMode_ > 3)
        displayMode_ = 0;
    mDouble_ = m_.toDouble();
    cDouble_ = c_.toDouble();
    // The archive wrote both indices straight into the members, so each is passed once more
    // through its setter, as in an ordinary assignment.
    setScalingSourceIndex(scalingSourceIndex_);
    setEnumerationIndex(enumerationIndex_);
    rebuildFormatter();
    rawType_ = 0;
    buildRawField();
    // The values from the file are put aside across the cache reset. They return only where
    // realRange leaves an extreme undefined, so a computed value takes precedence over a stored
    // one.
    const Var keptMinimum = storedMinimum_, keptMaximum = storedMaximum_;
    resetCache();
    resetConverters();
    Var minimum, maximum;
    realRange(minimum, maximum, 0, nullptr);
    if (minimum.isUndefined())
        storedMinimum_ = keptMinimum;
    if (maximum.isUndefined())
        storedMaximum_ = keptMaximum;
    if (vdf_)
        vdf_->objectsChanged();
    nameLoaded();
}

void ComType::writeExportRecord(VdfArchive& ar)
{
    // This layout carries the display name, not name_, cut to 19 characters and a zero byte; the
    // units get 5 characters in the same way.
    writeTerminatedLatin1(ar, displayName(nullptr), 20);
    writeTerminatedLatin1(ar, units_.unit, 6);
    serializeAddress(ar, false);
    // The layout has no place for d_, so the division is done here: m_ 3 with d_ 4 is written as
    // 0.75. An undefined or zero d_ leaves the number as it is.
    double m = m_.toDouble();
    if (d_.isDefined() && d_.toDouble() != 0.0)
        m /= d_.toDouble();
    double c = c_.toDouble();
    ar.floatAsDouble(m);
    ar.floatAsDouble(c);
    bool readOnly = isReadOnly();
    bool masked = masked_;
    bool isSignedFlag = isSigned();
    bool floating = floatingPoint_;
    ar.flag(readOnly);
    ar.flag(masked);
    ar.flag(isSignedFlag);
    ar.flag(floating);
    ar.uint16(displayMode_);
    // The mask takes 64 bits in this layout, unlike the 32 of transferMask up to V3.29, so that
    // routine cannot stand in here.
    std::uint64_t mask = mask_;
    ar.uint64(mask);
    std::uint32_t zero = 0;
    ar.uint32(zero);
    bool hasTable = functionTable_ != nullptr;
    ar.flag(hasTable);
    Var minimum, maximum;
    realRange(minimum, maximum, 1, nullptr);
    std::uint64_t low = minimum.payload(), high = maximum.payload();
    ar.uint64(low);
    ar.uint64(high);
}

void ComType::readExportRecord(VdfArchive& ar)
{
    // Everything is read into a plain structure first, in exactly the order writeExportRecord
    // uses, and goes into the object in one step. Fields this layout lacks, such as reciprocal,
    // keep the values the structure starts with.
    OldestLayoutFields fields;
    fields.name = readTerminatedLatin1(ar, 20);
    fields.units = readTerminatedLatin1(ar, 6);
    ar.uint32(fields.base);
    ar.uint32(fields.elementSize);
    ar.uint32(fields.thirdWord);
    ar.float32(fields.m);
    ar.float32(fields.c);
    bool masked = false;
    ar.flag(fields.readOnly);
    ar.flag(masked); // the mask decides
    ar.flag(fields.isSigned);
    ar.flag(fields.floatingPoint);
    ar.uint16(fields.displayMode);
    ar.uint64(fields.mask);
    std::uint32_t zero = 0;
    ar.uint32(zero);
    bool hasTable = false;
    ar.flag(hasTable);
    // The extremes were written as the payloads of whatever type they had;
    // taken as doubles, they stand only until the object computes its own.
    std::uint64_t low = 0, high = 0;
    ar.uint64(low);
    ar.uint64(high);
    // Copying the bytes is the well-defined way to view a 64-bit word as a double; a cast would
    // convert the number instead.
    std::memcpy(&fields.minimum, &low, sizeof low);
    std::memcpy(&fields.maximum, &high, sizeof high);
    // Comes before the data type is derived, because that uses the elementSize_ and commCode_
    // assigned in this call.
    fillFromOldestLayout(fields);
    // The oldest layout has no floating-point raw values.
    const std::uint8_t type = derivedDataType(elementSize_, fields.isSigned, false, commCode_);
    if (type != 255)
        dataType_ = type;
    // The caller still has to run afterRecordLoaded and then serializeFunctionTable; Option reads
    // its own fields in between.
    functionTableFollows_ = hasTable;
}

void ComType::serializeV306Record(VdfArchive& ar)
{
    if (ar.loading()) {
        readExportRecord(ar);
        afterRecordLoaded();
    } else {
        writeExportRecord(ar);
    }
    serializeFunctionTable(ar);
}

// Follows the same steps as the base version, but the scaling index sits between the record and
// the function table. For that reason afterRecordLoaded waits until the index has been read, as it
// passes that index to its setter.
void Option::serializeV306Record(VdfArchive& ar)
{
    if (ar.loading())
        readExportRecord(ar);
    else
        writeExportRecord(ar);
    ar.zeroFill(3);
    std::int32_t scaling = scalingSourceIndex();
    ar.int32(scaling);
    if (ar.loading()) {
        // Replaces the -1 that fillFromOldestLayout put there; any negative number from the file
        // counts as -1.
        scalingSourceIndex_ = scaling < 0 ? -1 : scaling;
        afterRecordLoaded();
    }
    serializeFunctionTable(ar);
}

void ComType::fillFromOldestLayout(const OldestLayoutFields& fields)
{
    name_ = fields.name.mid(0, 20);
    units_ = UnitsRecord(fields.units.mid(0, 5));
    // A stored 0 is replaced by 1.0; any other value is widened from float to double unchanged.
    m_ = Var::ofDouble(fields.m == 0.0f ? 1.0 : double(fields.m));
    c_ = Var::ofDouble(double(fields.c));
    d_ = Var();
    mDouble_ = m_.toDouble();
    cDouble_ = c_.toDouble();
    floatingPoint_ = fields.floatingPoint;
    displayMode_ = fields.displayMode;
    // The qualified name calls the base version even if a derived class overrides it; masked_ is
    // therefore set by hand on the next line.
    EcuObject::setMask(fields.mask);
    masked_ = fields.mask != 0;
    storedMinimum_ = Var::ofDouble(fields.minimum);
    storedMaximum_ = Var::ofDouble(fields.maximum);
    reciprocal_ = fields.reciprocal;
    commCode_ = fields.commCode;
    setFlag(kReadOnly, fields.readOnly);
    setFlag(kSigned, fields.isSigned);
    base_ = fields.base;
    elementSize_ = fields.elementSize;
    thirdWord_ = fields.thirdWord;
    // The common part of this layout has no such indices, so both are cleared to -1 and nothing
    // from before the load remains.
    scalingSourceIndex_ = -1;
    enumerationIndex_ = -1;
    formatText_ = korr::String();
    formatter_.reset();
    // The extremes are saved and restored around the two resets, so that the file's values still
    // stand when this method ends.
    const Var keptMinimum = storedMinimum_, keptMaximum = storedMaximum_;
    resetCache();
    resetConverters();
    storedMinimum_ = keptMinimum;
    storedMaximum_ = keptMaximum;
    buildRawField();
    nameLoaded();
}

// ---------------------------------------------------------------------------
// The classes with fields of their own
// ---------------------------------------------------------------------------

void Parameter::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    // Here the modifier map lies between the record and the function table, while in the current
    // form it follows the table, which ComType::serialize has already handled.
    serializeVersioned(ar);
    ar.uint16(modifierMap_);
    serializeFunctionTable(ar);
    // Done last, once the scaling and any function table are loaded.
    if (ar.loading())
        resetMinMax();
}

void Parameter::serialize(VdfArchive& ar)
{
    ComType::serialize(ar);
    ar.uint16(modifierMap_);
    if (ar.loading())
        resetMinMax();
}

void DataStream::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    serializeVersioned(ar);
    // The count passes through a local so that loading goes through setElementCount instead of
    // writing the member directly.
    std::uint16_t count = elementCount_;
    ar.uint16(count);
    if (ar.loading())
        setElementCount(count);
    serializeFunctionTable(ar);
}

void DataStream::serialize(VdfArchive& ar)
{
    ComType::serialize(ar);
    std::uint16_t count = elementCount_;
    ar.uint16(count);
    if (ar.loading())
        setElementCount(count);
}

void legacy::ComString::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        ar.uint16(length_);
        return;
    }
    // Up to version id 14 the string length travels in the third address word. Saving a length of
    // 17 puts 17 there for the transfer and then restores the kept word; loading moves the 17 to
    // length_ and sets the word to 0xFFFFFFFF. Later ids store the length as a field of its own
    // after the record.
    const bool oldForm = ar.version() <= 14;
    std::uint32_t kept = thirdWord_;
    if (oldForm && !ar.loading())
        thirdWord_ = length_;
    serializeVersioned(ar);
    if (oldForm) {
        if (ar.loading()) {
            length_ = std::uint16_t(thirdWord_);
            thirdWord_ = 0xFFFFFFFFu;
        } else {
            thirdWord_ = kept;
        }
    } else {
        ar.uint16(length_);
    }
    serializeFunctionTable(ar);
}

void EcuString::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    // Older files hold a string as a full ComString record with scaling fields, so a temporary of
    // that class does the transfer. Saving copies this object into it first; loading copies the
    // result back.
    legacy::ComString record;
    if (!ar.loading())
        legacy::ComString::copyTo(*this, record);
    record.serializeRecord(ar);
    if (ar.loading()) {
        legacy::ComString::copyTo(record, *this);
        // The record was read into the temporary, so this object still has to announce its own new
        // name.
        nameLoaded();
    }
}

void EcuString::serialize(VdfArchive& ar)
{
    // The current form drops the scaling fields and keeps only the shared ECU object part and the
    // length.
    serializeEcuObjectPart(ar);
    ar.uint16(length_);
}

void EcuLogBuffer::serializeRecord(VdfArchive& ar)
{
    EcuObject::serializeRecord(ar);
    ar.uint16(word_);
}

void EcuLogBuffer::serialize(VdfArchive& ar)
{
    EcuObject::serialize(ar);
    ar.uint16(word_);
}

void Category::serialize(VdfArchive& ar)
{
    // A category stores the common part ahead of its name, the reverse of Profile; swapping them
    // would make existing files unreadable.
    serializeVdfItemPart(ar);
    ar.text(name_);
    ar.text(title_);
    // A number below -1 becomes -1, while an index such as 5 is kept even if category 5 has not
    // been read yet.
    std::int32_t parent = parent_;
    ar.int32(parent);
    if (ar.loading()) {
        // Categories are read in order; the parent is checked once all are in.
        parent_ = parent < -1 ? -1 : parent;
        nameLoaded();
    }
}

void Profile::serialize(VdfArchive& ar)
{
    ar.text(name_);
    serializeVdfItemPart(ar);
    if (ar.loading())
        nameLoaded();
}

void ParameterTable::serializeRecord(VdfArchive& ar)
{
    if (isCurrentForm(ar)) {
        serialize(ar);
        return;
    }
    const std::int32_t id = ar.version();
    ar.fixedText(name_, 64);
    // This layout has a 16-bit entry count, where the current form uses a 32-bit one.
    std::uint16_t n = std::uint16_t(indices_.size());
    // The layout with the axis record first came with version id 24, which
    // is V3.23 (the text that introduced it names 3.24); the id decides.
    if (id >= 24) {
        axis_.serializeVersioned(ar, true);
        ar.uint16(n);
    } else {
        // Before the axis record existed, the file held start, step and channel as separate
        // fields, with the entry count in the middle. Loading passes them to the axis through its
        // setters.
        double start = axis_.start(), step = axis_.step();
        ar.float64(start);
        ar.float64(step);
        ar.uint16(n);
        std::int32_t channel = axis_.channelIndex();
        // The channel index grew from 16 to 32 bits with V3.15; a negative one means no channel
        // and is stored as -1.
        if (id < v3(15))
            ar.signed16(channel);
        else
            ar.int32(channel);
        if (ar.loading()) {
            axis_.setStartAndStep(start, step);
            axis_.setChannelIndex(channel < 0 ? -1 : channel);
        }
    }
    if (ar.loading()) {
        // Each index takes two bytes, so a count of 1000 needs 2000 bytes still unread. Testing
        // this before the assignment stops a damaged count from sizing the list.
        if (std::size_t(n) * 2 > ar.remaining())
            VdfArchive::corrupted();
        indices_.assign(n, 0);
    }
    for (std::int16_t& index : indices_)
        ar.int16(index);
    serializeVdfItemPart(ar);
    if (ar.loading()) {
        // Runs after the axis and the whole index list are in, so that it works on the new values.
        resolve();
        nameLoaded();
    }
}

void ParameterTable::serialize(VdfArchive& ar)
{
    ar.text(name_);
    axis_.serializeCurrent(ar);
    std::uint32_t n = std::uint32_t(indices_.size());
    ar.count(n, 2);
    if (ar.loading())
        indices_.assign(n, 0);
    for (std::int16_t& index : indices_)
        ar.int16(index);
    serializeVdfItemPart(ar);
    if (ar.loading()) {
        resolve();
        nameLoaded();
    }
}

// Gives code outside this unit access to the table routine, which is local to the unnamed
// namespace above.
void transferFunctionTableRecord(VdfArchive& ar, FunctionTable& table)
{
    transferFunctionTable(ar, table);
}

} // namespace vellora
