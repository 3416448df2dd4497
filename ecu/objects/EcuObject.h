#pragma once
// vellora::EcuObject: a definition item that lives in ECU memory. It has an
// address, an element size and gap, a raw type, a bit-field layout and
// flags, and it reads and writes its elements through a calibration.
//
// A read without a calibration (given or attached), or one the calibration
// refuses, answers status 7 and an undefined value. Writing an element of a
// field that does not fill its bytes keeps the bytes' other bits. Main
// thread only.
#include "ecu/objects/VdfItem.h"
#include "ecu/values/RawField.h"

namespace vellora {

class EcuObject : public VdfItem
{
public:
    // Flag word bits.
    static constexpr std::uint16_t kSigned = 0x01;
    static constexpr std::uint16_t kReadOnly = 0x02;
    static constexpr std::uint16_t kIgnoredInCompare = 0x04;
    static constexpr std::uint16_t kHidden = 0x08;
    static constexpr std::uint16_t kFloatingRaw = 0x10;
    static constexpr std::uint16_t kDiscrete = 0x20;
    static constexpr std::uint16_t kStaticLayout = 0x40;
    // A value the ECU computes (a measurement), not a calibration value.
    static constexpr std::uint16_t kMeasurement = 0x100;

    EcuObject() = default;
    EcuObject(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    EcuObject(const EcuObject&) = default;

    bool accept(korr::Visitor& visitor) override;
    EcuObject* asEcuObject() override { return this; }
    using MetaObject::asEcuObject;
    const char* className() const override { return "vellora::EcuObject"; }

    int axisCount(ICalibration* calibration = nullptr) const override { return 0; }
    // The product of the axes' site counts (1 without axes).
    int siteCount(ICalibration* calibration = nullptr) const override;
    bool isWritable(ICalibration* calibration = nullptr) const override { return !isReadOnly(); }
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override
    {
        return axisAt(index, calibration);
    }
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override
    {
        return getRaw(element, nullptr, calibration);
    }
    // The run's bytes read in chunks of up to 1 KiB (on the stack), each
    // element taken out of them as getRaw takes it; a chunk the calibration
    // refuses (it does not lie in it whole) is read element by element, as
    // is an object without address, or of elements of no or more than 8
    // bytes.
    void getRaws(int first, int count, Var* raws, std::uint8_t* statuses,
                 ICalibration* calibration = nullptr) override;
    // Encodes the element's bytes and writes them with state 0.
    bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) override;
    // The element's range and its bytes with the value in the raw field;
    // the bits of the bytes outside the field are the calibration's.
    // Refused without a calibration, an address, or for an undefined value
    // or an element of more than 8 bytes.
    EncodedWrite encodeElement(const Var& raw, int element,
                               ICalibration* calibration = nullptr) const override;
    // Moves the raw value by whole raw steps (a bit: cleared or set).
    Var adjustRaw(const Var& raw, double amount) override;
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override
    {
        return raw.isUndefined() ? korr::String() : raw.convertedTo(rawType()).toHexString();
    }
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override
    {
        return Var::fromTypedRest(text, rawType(calibration), &ok);
    }
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override;
    EcuDataRef address(int element = -1, ICalibration* calibration = nullptr) const override;
    // The cached code of the definition data type (0: unknown).
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override;
    bool isBit(ICalibration* calibration = nullptr) const override;
    bool isReadOnly(ICalibration* calibration = nullptr) const override
    {
        return flags_ & kReadOnly;
    }
    bool isSigned(ICalibration* calibration = nullptr) const override { return flags_ & kSigned; }
    bool isIgnoredInCompareAndConvert(ICalibration* calibration = nullptr) const override
    {
        return flags_ & kIgnoredInCompare;
    }
    bool isHidden(ICalibration* calibration = nullptr) const override { return flags_ & kHidden; }
    bool isStaticLayout() const override { return flags_ & kStaticLayout; }
    Enumeration* enumeration(ICalibration* calibration = nullptr) const override;
    int elementGap() const override { return gap_; }
    // The raw field follows the byte order, the raw type, the sign flag and
    // the bit shift, whichever is set last.
    void setEndianMode(EndianMode mode) override
    {
        endianMode_ = mode;
        buildRawField();
    }
    Var decodeRaw(const EcuRaw& raw) const override;
    EcuRaw encodeRaw(const Var& value, std::uint32_t type) const override;
    bool matchesFilter(const std::vector<std::int32_t>& indices) const override;

    // ---- Definition records ----
    // Registers, security characters and the log buffer: up to V3.34 the
    // name (fixed text of 20 before V3.23), the address record without the
    // gap, the data type (32-bit), the flag word (16-bit), the bit mask
    // (32-bit before V3.30), from V3.32 the gap, bit shift and byte-order
    // mode, then the VdfItem part; serialize() for V4.00.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override { serializeEcuObjectPart(ar); }
    // Base address, element size and the third word (32-bit each) and, with
    // `withGap`, the 16-bit inter-element gap.
    void serializeAddress(VdfArchive& ar, bool withGap);
    // The EcuObject part of the current-form record: the name (text), the
    // VdfItem part, the address record with the gap, data type (32-bit),
    // flag word (16-bit), bit shift (16-bit), byte-order mode (byte), the
    // profile index list and the old names.
    virtual void serializeEcuObjectPart(VdfArchive& ar);
    // Saving: reports a raw type that no data type number names.
    void reportUnstoredRawType(VdfArchive& ar) const;

    // false for itself or when the ranges do not overlap; true when either
    // mask is 0; otherwise whether the masks share a bit.
    virtual bool sharesBitsWith(const EcuObject& other) const;
    // false for itself; otherwise whether the address ranges overlap.
    virtual bool overlaps(const EcuObject& other) const;
    virtual std::int32_t enumerationIndex() const { return -1; }
    virtual MetaObject* axisAt(int index, ICalibration* calibration = nullptr) const
    {
        return nullptr;
    }

    // The address record: base, element size, a third word and the gap.
    void setAddress(std::uint32_t base, std::uint32_t elementSize, std::uint16_t gap = 0);
    std::uint32_t baseAddress() const { return base_; }
    std::uint32_t elementSize() const { return elementSize_; }
    std::uint32_t addressWord() const { return thirdWord_; }
    void setAddressWord(std::uint32_t word) { thirdWord_ = word; }
    std::uint16_t page() const { return page_; }
    void setPage(std::uint16_t page) { page_ = page; }

    // The definition's data type number (0 to 35); forgets the raw type.
    void setDataType(std::uint32_t number);
    std::uint32_t dataType() const { return dataType_; }
    // Sets the raw type code directly; the data type number follows it (in
    // the byte order of the number before) when the code has one, so that
    // what the definition files store is the type in use.
    void setRawType(std::uint32_t code);
    // The object's own mode when set, else BigEndian for a big-endian data
    // type, else the definition's (LittleEndian without a definition).
    EndianMode endianMode() const;
    std::uint16_t flags() const { return flags_; }
    void setFlags(std::uint16_t flags)
    {
        const bool signChanged = (flags ^ flags_) & kSigned;
        flags_ = flags;
        if (signChanged)
            buildRawField();
    }
    void setFlag(std::uint16_t flag, bool on)
    {
        setFlags(on ? std::uint16_t(flags_ | flag) : std::uint16_t(flags_ & ~flag));
    }
    std::int16_t bitShift() const { return shift_; }
    void setBitShift(std::int16_t shift)
    {
        shift_ = shift;
        buildRawField();
    }
    virtual void setMask(std::uint64_t mask);
    const RawField& rawField() const { return field_; }
    void setRawField(const RawField& field) { field_ = field; }
    // Rebuilds the raw field from the element size, byte order, mask,
    // shift and sign flag.
    void buildRawField(const korr::String& swizzle = korr::String());
    const std::vector<std::int32_t>& profiles() const { return profiles_; }
    void setProfiles(std::vector<std::int32_t> profiles) { profiles_ = std::move(profiles); }

    // A Var of code 0 unchanged; the raw type double only converts;
    // otherwise clamped to the raw type's extremes and converted.
    Var limitToRawType(const Var& value) const;
    // The value mask and sign extension of the raw field on the payload.
    Var fitToField(const Var& value) const;
    // The value interface on the object's own sites. The site list must
    // name one position per axis (none for an object without axes), each
    // inside its axis: unlike the site-list reads above, a position past
    // its axis is refused rather than taken as the last site. Writes go
    // through writeScaled with the kind as the state; a read-only object,
    // an undefined value or an unknown kind is refused.
    bool setSiteValue(const Var& value, const SiteIndex& sites, int kind,
                      ICalibration* calibration = nullptr) override;
    Var siteValue(const SiteIndex& sites, int kind, ICalibration* calibration = nullptr) override;
    // Whether the site list names a site of the object as above.
    bool isSiteInside(const SiteIndex& sites, ICalibration* calibration = nullptr) const;

    // Offset of the element at the positions (first axis fastest... by the
    // object's axis sizes, last axis fastest): 0 for an empty list, the last
    // element for a position beyond its axis.
    int siteOffset(const std::vector<std::uint32_t>& positions,
                   ICalibration* calibration = nullptr) const;

protected:
    // The bit mask field: 64-bit from V3.30, 32-bit before (saving a mask
    // with upper bits reports that it is too large when the
    // report-downgrade flag is set). Loading sets the mask.
    void transferMask(VdfArchive& ar);

    // Reads the element's raw bytes; false with status 7 without data.
    bool readElement(int element, EcuRaw& raw, std::uint8_t* status,
                     ICalibration* calibration) const;

    std::uint32_t base_ = EcuDataRef::kNoAddress;
    std::uint32_t elementSize_ = 1;
    std::uint32_t thirdWord_ = 0;
    std::uint16_t gap_ = 0;
    std::uint16_t page_ = 0;
    std::uint32_t dataType_ = 11;
    mutable std::uint32_t rawType_ = 0;
    RawField field_;
    std::uint16_t flags_ = 0;
    EndianMode endianMode_ = EndianMode::Unset;
    std::int16_t shift_ = 0;
    std::vector<std::int32_t> profiles_;
};

} // namespace vellora
