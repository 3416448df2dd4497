#pragma once
// vellora::A2lMeasurementImporter: the MEASUREMENTs of an A2L module become
// ECU objects: a parameter for a scalar, a table for one dimension (or an
// ARRAY_SIZE), a map for two. VIRTUAL measurements, indirect addressing, a
// measurement without ECU_ADDRESS and more than two dimensions are refused
// with 4004; so is an object whose axes do not fit, which is removed again.
// Every measurement is imported at most once (A2lImportedObjects): the
// result of a refused one stays null. Single-threaded.
#include "ecu/a2l/import/A2lAddress.h"
#include "ecu/a2l/import/A2lImportedObjects.h"

#include <string_view>

namespace A2L {
class MEASUREMENT;
} // namespace A2L

namespace vellora {

class A2lAxisImporter;
class A2lConversions;
class A2lFunctionImporter;
class A2lImportMessages;
class A2lModuleLookup;
class A2lObjectFields;
class A2lSourcePositions;
class Category;
class EcuObject;
class Vdf;

class A2lMeasurementImporter
{
public:
    // The parts of the import it works with; `category` is the fixed
    // category of measurements.
    struct Parts
    {
        Vdf& definition;
        A2lImportMessages& messages;
        A2lModuleLookup& lookup;
        A2lObjectFields& fields;
        A2lConversions& conversions;
        A2lFunctionImporter& functions;
        A2lAxisImporter& axes;
        A2lSourcePositions& positions;
        Category* category;
    };

    explicit A2lMeasurementImporter(const Parts& parts);
    A2lMeasurementImporter(const A2lMeasurementImporter&) = delete;
    A2lMeasurementImporter& operator=(const A2lMeasurementImporter&) = delete;

    // Find-or-import of one MEASUREMENT: its object, or null when it was
    // refused or its import is under way.
    EcuObject* importMeasurement(const A2L::MEASUREMENT& measurement);
    // Find-or-import by name; null when the module has no such MEASUREMENT.
    EcuObject* findMeasurement(std::string_view name);

    static A2lAddress measurementAddress(const A2L::MEASUREMENT& measurement);

    A2lImportedObjects& imported() { return measurements_; }
    const A2lImportedObjects& imported() const { return measurements_; }

private:
    // The mapping of one MEASUREMENT, once its entry is made.
    EcuObject* mapMeasurement(const A2L::MEASUREMENT& measurement);
    // A parameter, table or map by MATRIX_DIM and ARRAY_SIZE; null (after
    // 4004) for more than two dimensions.
    EcuObject* objectForMeasurement(const A2L::MEASUREMENT& measurement);

    Vdf& definition_;
    A2lImportMessages& messages_;
    A2lModuleLookup& lookup_;
    A2lObjectFields& fields_;
    A2lConversions& conversions_;
    A2lFunctionImporter& functions_;
    A2lAxisImporter& axes_;
    // The MEASUREMENTs imported so far.
    A2lImportedObjects measurements_;
};

} // namespace vellora
