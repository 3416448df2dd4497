#pragma once
// vellora::A2lConversions: the part of the A2L import that turns conversion
// methods, units and display formats into the conversion settings of value
// objects: factor and offset (LINEAR, RAT_FUNC), function tables (TAB_INTP,
// TAB_NOINTP), shared enumerations (TAB_VERB), units from texts, REF_UNIT
// and annotations, '#'/'9' display patterns from A2L FORMAT strings, and one
// pair of unit user scalars per unit.
//
// What cannot be mapped is reported through the report function (codes 2005,
// 3010, 4004, 4007, texts as the import defines them) and left out; the
// object keeps the rest. RAT_FUNC with b = 0 and LINEAR with a = 0 would give
// an infinite or undefined scaling and are refused with 4004 like the other
// rational functions the import cannot map.
//
// Fractions: a value object whose conversion can give physical values with
// a fraction (a factor or offset with one, a lookup table that interpolates
// or holds one) is floating point, as one of a floating-point raw type is,
// so that its values are not rounded to whole numbers; the caller sets the
// raw type's answer first. A unit's pair of user scalars answers for the
// objects it serves: made floating point by the first such object, it
// leaves whole-numbered values beside it whole (their conversions give no
// fractions) and their texts as they were. A user scalar the import did not
// make is not changed.
//
// The object is made for one module of one import. It keeps what the
// conversions share over the module: the enumerations made so far, the
// module's UNITs by name, the names given to unit user scalars, and the
// units and display patterns read from the file's texts so far; the
// module's tables come through the look-ups it is given. Single-threaded.
#include "core/foundation/base/String.h"
#include "core/units/UnitRef.h"
#include "ecu/values/NumberFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korr::units {
class UnitSystem;
}

namespace A2L {
class Object;
class MODULE;
class COMPU_METHOD;
class COMPU_TAB;
class COMPU_VTAB;
class COMPU_VTAB_RANGE;
class UNIT;
class ANNOTATION;
class FORMAT;
template <class T>
class List;
} // namespace A2L

namespace vellora {

class Axis;
class ComType;
class Enumeration;
class UserScalar;
class Vdf;

class A2lConversions
{
public:
    // code, text (UTF-8), the A2L object the message is about (may be null).
    using ReportFunction = std::function<void(int, const std::string&, const A2L::Object*)>;

    // The module's tables by name (the first of a name; null when none).
    struct Lookups
    {
        std::function<const A2L::COMPU_TAB*(std::string_view)> compuTab;
        std::function<const A2L::COMPU_VTAB*(std::string_view)> compuVtab;
        std::function<const A2L::COMPU_VTAB_RANGE*(std::string_view)> compuVtabRange;
    };

    A2lConversions(Vdf& definition, std::shared_ptr<korr::units::UnitSystem> units,
                   ReportFunction report, Lookups lookups);
    A2lConversions(const A2lConversions&) = delete;
    A2lConversions& operator=(const A2lConversions&) = delete;
    ~A2lConversions();

    // Enters the module's UNITs by name (a later UNIT of a name replaces an
    // earlier one), for REF_UNIT.
    void addUnits(const A2L::List<A2L::UNIT>& units);

    // The COMPU_METHOD's unit, display format and scaling (see the header
    // comment); `objectName` names the object in the messages.
    void applyConversion(ComType& object, const A2L::COMPU_METHOD& method,
                         std::string_view objectName);
    // A unit script id ("quantity:unit[:group]" or a bare unit id); the
    // parts the text leaves empty come from the object's present unit.
    // "NO_PHYSICAL_QTY" leaves the unit as it is.
    void setUnitFromText(ComType& object, const korr::String& text);
    // The same for a text of the file (UTF-8).
    void setUnitFromUtf8(ComType& object, std::string_view utf8);
    // The Display text of the UNIT of that name; 2005 at the COMPU_METHOD
    // when the module has none.
    void applyRefUnit(ComType& object, const A2L::COMPU_METHOD& method, std::string_view unitName);
    // The "UnitGroup", "UnitQuantity" and "UnitID" annotations (ORIGIN the
    // key, LABEL the value).
    void applyUnitAnnotations(ComType& object, const A2L::List<A2L::ANNOTATION>& annotations);
    // Links the object to the user scalar of its unit, making the pair of
    // scalars on the unit's first use.
    void createUnitScalar(ComType& object);

    // The '#'/'9' pattern of an A2L format ("%8.3" gives "#####.999"); the
    // empty text after 4007 reports at `at` when it cannot be converted.
    korr::String convertFormat(std::string_view formatText, const A2L::Object* at);
    void applyFormat(ComType& object, std::string_view formatText, const A2L::Object* at);
    void applyAxisFormat(Axis& axis, const A2L::FORMAT* format);

private:
    void report(int code, const std::string& text, const A2L::Object* at) const;
    // The unit, its empty parts taken from the object's present unit.
    void mergeUnit(ComType& object, korr::units::UnitRef unit);
    // convertFormat without the kept patterns.
    korr::String convertFormatText(std::string_view formatText, const A2L::Object* at);
    // Makes the object floating point when its conversion gives fractions.
    void noteFractions(ComType& object, bool fractions);
    // The user scalar and its source, made floating point.
    void markFloatingPoint(UserScalar* scalar);
    void applyFunctionTable(ComType& object, const A2L::COMPU_METHOD& method,
                            std::string_view objectName);
    void applyEnumeration(ComType& object, const A2L::COMPU_METHOD& method,
                          std::string_view objectName);
    Enumeration* enumerationFor(const A2L::COMPU_VTAB* table,
                                const A2L::COMPU_VTAB_RANGE* rangeTable);

    Vdf& definition_;
    std::shared_ptr<korr::units::UnitSystem> units_;
    ReportFunction report_;
    Lookups lookups_;
    // Enumerations made from COMPU_VTAB and COMPU_VTAB_RANGE, by name.
    std::map<std::string, Enumeration*, std::less<>> enumerations_;
    // The module's UNITs by name.
    std::map<std::string, const A2L::UNIT*, std::less<>> unitsByName_;
    // Names given to unit user scalars, with the unit each stands for.
    std::map<std::string, korr::units::UnitRef, std::less<>> scalarNames_;
    // The user scalar each scalar name links to (-1: an item of another
    // kind has the name), and whether this import made it.
    struct LinkedScalar
    {
        std::int32_t index = -1;
        bool made = false;
    };
    std::map<std::string, LinkedScalar, std::less<>> linkedScalars_;
    // Unit texts of the file read as script ids (none: "NO_PHYSICAL_QTY").
    std::map<std::string, std::optional<korr::units::UnitRef>, std::less<>> unitsByText_;
    // A format text that converts, its pattern and the pattern read.
    struct ConvertedFormat
    {
        korr::String pattern;
        NumberFormat parsed;
    };
    // The converted format of that text (kept), or null after reporting
    // why it does not convert.
    const ConvertedFormat* formatFor(std::string_view formatText, const A2L::Object* at);
    std::map<std::string, ConvertedFormat, std::less<>> formats_;
};

} // namespace vellora
