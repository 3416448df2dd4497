#pragma once
// vellora::MetaObject: the base of every object of the ECU model. A wide
// interface with a neutral default for most operations, so that any code can
// ask any object for its name, units, axes, raw and real values, ranges,
// flags and casts without knowing its class.
//
// "Real" is the engineering value shown to the user, "raw" the value as
// stored in ECU memory; both are Vars. Operations that take a calibration
// use the one attached to the object's definition when given null. Value
// operations answer an undefined Var rather than throw; getDependency
// throws std::out_of_range for indices a class rules out.
//
// Objects are used on the main thread and take no locks; the guarded-object
// base lets other threads hold weak references.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/base/Visitor.h"
#include "core/units/UnitRef.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/EncodedWrite.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/EndianMode.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vellora {

class Axis;
class Category;
class ComType;
class EcuLogBuffer;
class EcuObject;
class EcuString;
class Enumeration;
class FunctionTable;
class ICalibration;
class LogMap;
class LogMapTarget;
class Map;
class Option;
class Parameter;
class ParameterTable;
class Profile;
class Region;
class Table;
class UserScalar;
class Vdf;
class VdfItem;

using UnitsRecord = korr::units::UnitRef;

// Positions of an element along an object's axes (at most three); the last
// axis varies fastest.
struct AxisPositions
{
    std::int32_t count = 0;
    std::array<std::uint32_t, 3> index{};
};

// The site list of a value access by axis positions: a count of 0 to 3 and
// one index per axis, the first for the first axis (X). An empty list
// selects the first (for a scalar, the only) site.
using SiteIndex = AxisPositions;

class MetaObject : public korr::GuardedObject
{
public:
    MetaObject() = default;
    MetaObject(const MetaObject& other);
    MetaObject& operator=(const MetaObject&) = delete;
    ~MetaObject() override;

    // The most specific korr::VTarget the visitor offers, from the object's
    // class up to MetaObject; std::bad_cast when it offers none.
    virtual bool accept(korr::Visitor& visitor);
    virtual std::unique_ptr<MetaObject> clone() const = 0;

    virtual Axis* asAxis() { return nullptr; }
    virtual Category* asCategory() { return nullptr; }
    virtual ComType* asComType() { return nullptr; }
    virtual EcuLogBuffer* asEcuLogBuffer() { return nullptr; }
    virtual EcuObject* asEcuObject() { return nullptr; }
    virtual EcuString* asEcuString() { return nullptr; }
    virtual VdfItem* asVdfItem() { return nullptr; }
    virtual LogMap* asLogMap() { return nullptr; }
    virtual LogMapTarget* asLogMapTarget() { return nullptr; }
    virtual Map* asMap() { return nullptr; }
    virtual Option* asOption() { return nullptr; }
    virtual Enumeration* asEnumeration() { return nullptr; }
    virtual Parameter* asParameter() { return nullptr; }
    virtual ParameterTable* asParameterTable() { return nullptr; }
    virtual Profile* asProfile() { return nullptr; }
    virtual Region* asRegion() { return nullptr; }
    virtual Table* asTable() { return nullptr; }
    virtual UserScalar* asUserScalar() { return nullptr; }
    virtual void* asReserved() { return nullptr; }
    const VdfItem* asVdfItem() const { return const_cast<MetaObject*>(this)->asVdfItem(); }
    const EcuObject* asEcuObject() const { return const_cast<MetaObject*>(this)->asEcuObject(); }
    const ComType* asComType() const { return const_cast<MetaObject*>(this)->asComType(); }

    virtual LogMap* logMap(ICalibration* calibration = nullptr) { return nullptr; }

    // What text() answers.
    enum class TextKind : int
    {
        DisplayName = 0,
        Description = 1,
        TypeName = 2,
        ClassText = 3, // a class's own text (a log map's identifier)
        Name = 4,
        ValueAttribute = 5, // the attribute "_v"
        ChannelName = 6,    // an axis: its channel's display name
    };
    virtual korr::String text(TextKind kind) const = 0;
    virtual int axisCount(ICalibration* calibration = nullptr) const = 0;
    // Number of elements.
    virtual int siteCount(ICalibration* calibration = nullptr) const = 0;
    virtual bool isWritable(ICalibration* calibration = nullptr) const = 0;
    virtual MetaObject* axis(int index, ICalibration* calibration = nullptr) const = 0;

    virtual Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) = 0;
    virtual Var peekRaw(int element, ICalibration* calibration = nullptr) = 0;
    virtual bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) = 0;
    // What setRaw of the element would store, without storing it: the
    // ranges and their new bytes (read from the calibration where the
    // element shares its bytes with other fields, or where an option picks
    // the table an axis takes its values from). The base answers that the
    // object stores the value itself.
    virtual EncodedWrite encodeElement(const Var& raw, int element,
                                       ICalibration* calibration = nullptr) const
    {
        return EncodedWrite::throughObject();
    }
    virtual Var adjustRaw(const Var& raw, double amount) = 0;
    virtual Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) = 0;
    virtual Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) = 0;
    // ---- Runs of elements ----
    // What getRaw answers for each of the `count` elements from `first`,
    // with each one's status in `statuses` when it is given.
    virtual void getRaws(int first, int count, Var* raws, std::uint8_t* statuses,
                         ICalibration* calibration = nullptr);
    // realFromRaw(raws[i]).toDouble() and rawFromReal(Var::ofDouble(reals[i]))
    // of each value of a run.
    virtual void realsFromRaws(const Var* raws, double* reals, int count,
                               ICalibration* calibration = nullptr);
    virtual void rawsFromReals(const double* reals, Var* raws, int count,
                               ICalibration* calibration = nullptr);
    // The base answers each element on its own; the objects that keep their
    // elements in calibration memory read a run with as few reads as its
    // bytes allow and convert it with the scaling decided once, giving the
    // same values bit for bit.
    virtual korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) = 0;
    virtual Var textToRaw(const korr::String& text, bool& ok,
                          ICalibration* calibration = nullptr) = 0;
    virtual void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) = 0;
    virtual void realRange(Var& minimum, Var& maximum, int flag,
                           ICalibration* calibration = nullptr) = 0;
    virtual int dependencyCount() const = 0;
    virtual MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const = 0;

    // The reference of an element (element -1: of the first); address -1
    // and size 1 for objects without memory.
    virtual EcuDataRef address(int element = -1, ICalibration* calibration = nullptr) const;
    virtual void setUserScalar(UserScalar* scalar) {}
    virtual UserScalar* userScalar() const { return nullptr; }
    // The ECU object behind axis `index`, or null.
    virtual MetaObject* axisSource(int index, ICalibration* calibration = nullptr) const;
    virtual void setName(const korr::String& text) {}
    virtual const UnitsRecord& unitsRecord(ICalibration* calibration = nullptr) const;
    virtual const UnitsRecord& ownUnitsRecord() const;
    virtual std::uint32_t rawType(ICalibration* calibration = nullptr) const = 0;
    virtual std::uint32_t realType() const { return VarType::Double; }
    virtual korr::String units(ICalibration* calibration = nullptr);
    virtual Var parseReal(const korr::String& text, bool& ok, ICalibration* calibration = nullptr);
    virtual korr::String formatReal(const Var& real, ICalibration* calibration = nullptr);
    virtual bool setReal(const Var& real, int element, ICalibration* calibration = nullptr);
    virtual bool setText(const korr::String& text, int element,
                         ICalibration* calibration = nullptr);
    virtual Var getReal(int element, ICalibration* calibration = nullptr);
    virtual korr::String getText(int element, ICalibration* calibration = nullptr);
    virtual bool isInCategory(const Category* category) const { return false; }
    // Decimals to show, cached until the calibration's change count differs.
    virtual int decimals(ICalibration* calibration = nullptr);
    virtual korr::String describeRange(ICalibration* calibration = nullptr) { return {}; }
    virtual Vdf* vdf() const { return nullptr; }
    virtual int categoryCount() const { return 0; }
    virtual Category* category(int index) const { return nullptr; }
    virtual int vdfIndex() const { return -1; }
    virtual int oldNameCount() const { return 0; }
    virtual korr::String oldName(int index) const { return {}; }
    virtual korr::String formatText(ICalibration* calibration = nullptr) const { return {}; }
    virtual bool isBit(ICalibration* calibration = nullptr) const { return false; }
    virtual bool isCommCode(ICalibration* calibration = nullptr) const { return false; }
    virtual bool isConvertibleToReal(ICalibration* calibration = nullptr) const { return false; }
    virtual bool testPair(int a, int b) const { return false; }
    virtual bool isReadOnly(ICalibration* calibration = nullptr) const { return false; }
    virtual bool isSigned(ICalibration* calibration = nullptr) const { return false; }
    virtual bool isIgnoredInCompareAndConvert(ICalibration* calibration = nullptr) const
    {
        return false;
    }
    virtual bool usesInvertedLookup(int axisIndex = 0) const { return false; }
    virtual bool scalingFlag(ICalibration* calibration = nullptr) const { return true; }
    virtual bool isFloatingPoint(ICalibration* calibration = nullptr) const { return false; }
    virtual bool isReciprocal(ICalibration* calibration = nullptr) const { return false; }
    virtual bool hasInvertLookup(ICalibration* calibration = nullptr) const { return false; }
    virtual Enumeration* enumeration(ICalibration* calibration = nullptr) const { return nullptr; }
    virtual FunctionTable* functionTable(ICalibration* calibration = nullptr) const
    {
        return nullptr;
    }
    virtual UserScalar* scalingSource(ICalibration* calibration = nullptr) const { return nullptr; }
    virtual MetaObject* commCodeTarget(int element, ICalibration* calibration = nullptr)
    {
        return nullptr;
    }
    // real + real x amount / 100 in the value's own type; comms codes stay.
    virtual Var adjustReal(const Var& real, double amount);
    // The real change of one raw step: the uint32 1 by default.
    virtual Var realStep(const Var& raw, ICalibration* calibration = nullptr);
    virtual Var maximum(ICalibration* calibration = nullptr) { return Var(); }
    virtual Var minimum(ICalibration* calibration = nullptr) { return Var(); }
    virtual bool hasAttribute(const korr::String& key) const { return false; }
    virtual korr::String attribute(const korr::String& key) const { return {}; }
    virtual korr::String displayName(ICalibration* calibration = nullptr) = 0;
    virtual korr::String name() const;
    virtual bool isDefaultOn() const { return true; }
    virtual void setEndianMode(EndianMode mode) {}
    // The raw bytes as a value whose code is the byte count.
    virtual Var decodeRaw(const EcuRaw& raw) const;
    // (type & 0x0F) bytes holding the value, least significant first.
    virtual EcuRaw encodeRaw(const Var& value, std::uint32_t type) const;
    // The element an address lies in, with its axis positions; -1 when
    // none (below the object or past its last element, or an object whose
    // elements or axes have no size, which would divide by zero).
    virtual int elementAt(std::uint32_t address, AxisPositions* positions = nullptr) const;
    // Axis positions of an element for the calibration; false, leaving no
    // positions, when an axis has no sites.
    virtual bool positionsOf(int element, AxisPositions& positions,
                             ICalibration* calibration = nullptr) const;
    virtual int elementGap() const { return 0; }
    virtual bool isStaticLayout() const { return false; }
    // siteCount x (element size + gap) - gap.
    virtual std::uint64_t byteSize(ICalibration* calibration = nullptr) const;
    // The definition's two region tests on the object's address: A, the
    // address lies in one of the definition's regions; B, it is live memory
    // (in no region, or in a region of kind 5 or 8). False without a
    // definition or an address.
    virtual bool isInRegionA() const;
    virtual bool isInRegionB() const;
    virtual bool isHidden(ICalibration* calibration = nullptr) const { return false; }
    virtual std::uint16_t auxWord() const { return 0; }
    virtual const Var& scale() const { return Var::one(); }
    virtual const Var& offset() const { return Var::zero(); }
    virtual ICalibration* calibration() const { return nullptr; }
    virtual bool hasVariableAxis(ICalibration* calibration = nullptr) const;
    virtual void viewRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr)
    {
        realRange(minimum, maximum, 1, calibration);
    }
    virtual void setOption(std::int32_t value) { option_ = value; }

    // The object's whole memory: its first element's address with its byte
    // size; address -1 when it has none.
    EcuDataRef wholeDataRef(ICalibration* calibration = nullptr) const;

    // ---- Values by site list (MetaObjectSites.cpp) ----
    // The element a site list selects. An object without axes has one
    // site whatever the list; an empty list selects the first site; an
    // index at or beyond the size of its axis selects the last site. A list
    // of another length than the axis count throws korr::Exception
    // "Dimensions::toOffset axis count mismatch".
    int siteElement(const SiteIndex& sites, ICalibration* calibration = nullptr) const;
    // Reads from the calibration given, else the one holding the object;
    // an undefined Var (status 7) when none holds it.
    Var readRaw(const SiteIndex& sites, ICalibration* calibration = nullptr,
                std::uint8_t* status = nullptr);
    Var readScaled(const SiteIndex& sites, ICalibration* calibration = nullptr);
    // The value at the site formatted with the object's text conversion.
    korr::String valueText(const SiteIndex& sites, ICalibration* calibration = nullptr);
    // Writes through the holding calibration (or the one given), which
    // stores `writeFlags` as the state of the bytes the write changes.
    // False when no calibration holds the object, the value does not parse
    // or convert, or the calibration refuses the write.
    bool writeRaw(const Var& raw, const SiteIndex& sites, std::uint8_t writeFlags,
                  ICalibration* calibration = nullptr);
    bool writeScaled(const Var& real, const SiteIndex& sites, std::uint8_t writeFlags,
                     ICalibration* calibration = nullptr);
    bool writeText(const korr::String& text, const SiteIndex& sites, std::uint8_t writeFlags,
                   ICalibration* calibration = nullptr);
    // Conversions with the scaling of the selected site; nothing is written.
    Var rawToScaled(const Var& raw, const SiteIndex& sites, ICalibration* calibration = nullptr);
    Var scaledToRaw(const Var& real, const SiteIndex& sites, ICalibration* calibration = nullptr);
    // The input channel of axis `index`, or null when the axis does not
    // exist or has none.
    Parameter* axisChannel(int index, ICalibration* calibration = nullptr) const;
    // The fractional position of the current real value of axis `index`'s
    // channel among the axis's breakpoints: 0 below the first of an
    // ascending axis (above it for a descending one), n - 1 at or past the
    // last, linear between; 0 without the axis, its channel, or with fewer
    // than two distinct leading breakpoints.
    double axisPosition(int index, ICalibration* calibration = nullptr);
    // The real value at a position along a one-axis object (linear) and a
    // two-axis object (bilinear), as a double Var.
    Var interpolate1(double position, ICalibration* calibration = nullptr);
    Var interpolate2(double position0, double position1, ICalibration* calibration = nullptr);
    // ---- The value interface ----
    // Site values by kind, for callers that only pass a kind through (the
    // scripted objects of the calibration tools). Reading, kind RealValue
    // asks for the site's real value. Writing, the value is a real value and
    // the kind is the state the written site carries afterwards, one of the
    // calibration states 0 to 5 (ChangedValue: changed by the user;
    // CalculatedValue: calculated by a tool). The base answers false and an
    // undefined value; objects that hold values in a calibration answer for
    // their own sites.
    enum ValueKind : int
    {
        RealValue = 0,
        ChangedValue = 2,
        CalculatedValue = 3,
        LastWriteKind = 5,
    };
    virtual bool setSiteValue(const Var& value, const SiteIndex& sites, int kind,
                              ICalibration* calibration = nullptr);
    virtual Var siteValue(const SiteIndex& sites, int kind, ICalibration* calibration = nullptr);

    std::int32_t optionSetting() const { return option_; }
    // The object belongs to a feature that is switched on (its option
    // setting is not 0); views grey out the items of a disabled one.
    bool isEnabled() const { return option_ != 0; }
    std::uint64_t mask() const { return mask_; }
    // The mask, or all ones when the mask is 0.
    std::uint64_t effectiveMask() const { return effectiveMask_; }

protected:
    // The calibration given, or the one attached to the definition.
    ICalibration* resolve(ICalibration* calibration) const
    {
        return calibration ? calibration : this->calibration();
    }
    void storeMask(std::uint64_t mask)
    {
        mask_ = mask;
        effectiveMask_ = mask ? mask : ~std::uint64_t(0);
    }
    // The decimals of a value of this object when nothing more specific
    // decides: those needed to show one real step, 0 for steps of 10 or more.
    int computeDecimals(ICalibration* calibration);

    std::uint32_t word_ = 0;
    std::uint64_t mask_ = 0;
    std::uint64_t effectiveMask_ = ~std::uint64_t(0);
    korr::String firstText_;
    korr::String secondText_;

private:
    int decimalsCache_ = -1;
    std::int64_t decimalsChangeCount_ = -1;
    std::int32_t option_ = 1;
};

// The decimals needed to show a step: 0 when |step| >= 10; otherwise the
// digits after the separator of "%.8f" up to the last non-zero one, with a
// step of at least 1 that has any such digit using 1.
int decimalsForStep(double step);

// The Var type code of the smallest integer type (1, 2, 4 or 8 bytes) that
// holds the values from low to high: signed when either end is negative.
// What hexadecimal and base-2 formats show integral values of a range in.
std::uint32_t integerTypeForRange(double low, double high);

// accept() of a class T with base Base: the visitor's VTarget<T> when it
// offers one, else the base's accept.
template <class T, class Base>
bool acceptAs(T* self, korr::Visitor& visitor)
{
    bool found = false;
    const bool result = korr::visitAs<T>(visitor, self, found);
    return found ? result : self->Base::accept(visitor);
}

} // namespace vellora
