#pragma once
// vellora::A2lAxisImporter: the axes of the tables and maps the A2L import
// makes. A measurement's axes come from MATRIX_DIM (its values above 1, one
// per axis) or ARRAY_SIZE; a characteristic's from its AXIS_DESCRs (COM_AXIS
// points at an AXIS_PTS table, CURVE_AXIS at a curve, FIX_AXIS gives the
// points; RES_AXIS and STD_AXIS are refused), else from MATRIX_DIM or, for a
// VAL_BLK, NUMBER. An axis's InputQuantity names the measurement it takes
// its input from; a table referred to as an axis takes that input as its
// breakpoint input (a different second one is reported with 3010).
//
// What does not fit is reported (2005 for a missing reference, 3010 for one
// of the wrong kind, 4004 for what cannot be mapped) and fails the object's
// axes; the caller then removes the object. Referenced objects are imported
// on the way through A2lObjectReferences. A reference to an object the
// module declares but whose import was refused is reported with 3010
// "<object> refers to <KIND> <name>, which was not imported", once per
// referring object and referenced name, in place of 2005. Single-threaded.
#include "ecu/a2l/import/A2lObjectReferences.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace A2L {
class AXIS_DESCR;
class CHARACTERISTIC;
class Identifier;
class MATRIX_DIM;
class MEASUREMENT;
class Object;
class RECORD_LAYOUT;
} // namespace A2L

namespace vellora {

class A2lConversions;
class A2lImportMessages;
class A2lObjectFields;
class Axis;
class ComType;
class Parameter;
class Table;
class Vdf;

class A2lAxisImporter
{
public:
    A2lAxisImporter(Vdf& definition, A2lImportMessages& messages, A2lObjectFields& fields,
                    A2lConversions& conversions, A2lObjectReferences& references);
    A2lAxisImporter(const A2lAxisImporter&) = delete;
    A2lAxisImporter& operator=(const A2lAxisImporter&) = delete;

    // The axes of a measurement's object; false when they do not fit.
    bool importAxes(ComType& object, const A2L::MEASUREMENT& measurement);
    // The axes of a characteristic's object; false when they do not fit.
    bool importCharacteristicAxes(ComType& object, const A2L::CHARACTERISTIC& characteristic,
                                  const A2L::RECORD_LAYOUT& layout);
    bool importAxisDescr(Axis& axis, const A2L::AXIS_DESCR& axisDescr,
                         const A2L::CHARACTERISTIC& characteristic);
    // The measurement an axis of `referrer` (the characteristic's name)
    // takes its input from; null for "NO_INPUT_QUANTITY", and after 2005 or
    // 3010 when there is no such parameter.
    Parameter* resolveInputQuantity(const A2L::Identifier& identifier, std::string_view referrer);

private:
    bool setMatrixAxes(ComType& object, const A2L::MATRIX_DIM& matrix);
    void bindBreakpointInput(Table& table, Parameter* input, const A2L::Identifier& inputQuantity,
                             const A2L::Object& reference);
    // When the referenced object was declared and refused: reports that
    // (once per referrer and name) at `at` and answers true; else false.
    bool reportedRefused(std::string_view referrer, A2lObjectReferences::Kind kind,
                         std::string_view name, const A2L::Object& at);

    Vdf& definition_;
    A2lImportMessages& messages_;
    A2lObjectFields& fields_;
    A2lConversions& conversions_;
    A2lObjectReferences& references_;
    // "<referrer>\n<KIND> <name>" of each refused reference reported.
    std::set<std::string, std::less<>> refusalsReported_;
};

} // namespace vellora
