#pragma once
// vellora::A2lAxisPointsImporter: the AXIS_PTS of an A2L module become
// breakpoint tables, laid out by their RECORD_LAYOUT's AXIS_PTS_X. One
// without a record layout, without AXIS_PTS_X, with a DEPOSIT other than
// ABSOLUTE, with an unsupported record layout or without an address is
// refused with 4004. Every AXIS_PTS is imported at most once
// (A2lImportedObjects): the result of a refused one stays null.
// Single-threaded.
#include "ecu/a2l/import/A2lImportedObjects.h"

#include <string_view>

namespace A2L {
class AXIS_PTS;
} // namespace A2L

namespace vellora {

class A2lConversions;
class A2lFunctionImporter;
class A2lImportMessages;
class A2lModuleLookup;
class A2lObjectFields;
class A2lSourcePositions;
class Category;
class EcuObject;
class Table;
class Vdf;

class A2lAxisPointsImporter
{
public:
    // The parts of the import it works with; `category` is the fixed
    // category of axis points.
    struct Parts
    {
        Vdf& definition;
        A2lImportMessages& messages;
        A2lModuleLookup& lookup;
        A2lObjectFields& fields;
        A2lConversions& conversions;
        A2lFunctionImporter& functions;
        A2lSourcePositions& positions;
        Category* category;
    };

    explicit A2lAxisPointsImporter(const Parts& parts);
    A2lAxisPointsImporter(const A2lAxisPointsImporter&) = delete;
    A2lAxisPointsImporter& operator=(const A2lAxisPointsImporter&) = delete;

    // Find-or-import of one AXIS_PTS: its table, or null when it was refused
    // or its import is under way.
    EcuObject* importAxisPoints(const A2L::AXIS_PTS& axisPts);
    // Find-or-import by name; null when the module has no such AXIS_PTS.
    EcuObject* findAxisPoints(std::string_view name);

    A2lImportedObjects& imported() { return axisPoints_; }
    const A2lImportedObjects& imported() const { return axisPoints_; }

private:
    // The mapping of one AXIS_PTS, once its entry is made.
    Table* mapAxisPoints(const A2L::AXIS_PTS& axisPts);

    Vdf& definition_;
    A2lImportMessages& messages_;
    A2lModuleLookup& lookup_;
    A2lObjectFields& fields_;
    A2lConversions& conversions_;
    A2lFunctionImporter& functions_;
    // The AXIS_PTS imported so far.
    A2lImportedObjects axisPoints_;
};

} // namespace vellora
