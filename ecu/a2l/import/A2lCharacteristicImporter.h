#pragma once
// vellora::A2lCharacteristicImporter: the CHARACTERISTICs of an A2L module
// become ECU objects, laid out as their RECORD_LAYOUT says: VALUE an option,
// ASCII a string, CURVE a table, MAP a map, VAL_BLK a table or map by its
// dimensions. Virtual characteristics, a missing or unsupported record
// layout, one without FNC_VALUES, a missing address, an index mode other
// than ROW_DIR and COLUMN_DIR and other types are refused with 4004; so is
// an object whose axes do not fit, which is removed again. Every
// characteristic is imported at most once (A2lImportedObjects): the result
// of a refused one stays null. Single-threaded.
#include "ecu/a2l/import/A2lAddress.h"
#include "ecu/a2l/import/A2lImportedObjects.h"

#include <string_view>

namespace A2L {
class CHARACTERISTIC;
class RECORD_LAYOUT;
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
class DataRangeList;
class EcuObject;
class Vdf;

class A2lCharacteristicImporter
{
public:
    // The parts of the import it works with; `category` is the fixed
    // category of characteristics.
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

    explicit A2lCharacteristicImporter(const Parts& parts);
    A2lCharacteristicImporter(const A2lCharacteristicImporter&) = delete;
    A2lCharacteristicImporter& operator=(const A2lCharacteristicImporter&) = delete;

    // Find-or-import of one CHARACTERISTIC: its object, or null when it was
    // refused or its import is under way.
    EcuObject* importCharacteristic(const A2L::CHARACTERISTIC& characteristic);
    // Find-or-import by name; null when the module has no such
    // CHARACTERISTIC.
    EcuObject* findCharacteristic(std::string_view name);

    // Whether the import can lay out data by the record layout (also for
    // AXIS_PTS): none of the axis, offset, shift and distance operands, no
    // RESERVED, and not both AXIS_PTS_X and FNC_VALUES.
    static bool recordLayoutSupported(const A2L::RECORD_LAYOUT& layout);
    static A2lAddress characteristicAddress(const A2L::CHARACTERISTIC& characteristic,
                                            const A2L::RECORD_LAYOUT& layout);

    A2lImportedObjects& imported() { return characteristics_; }
    const A2lImportedObjects& imported() const { return characteristics_; }
    // The data ranges of every imported characteristic with their axes.
    void collectRanges(DataRangeList& ranges) const;

private:
    // The mapping of one CHARACTERISTIC, once its entry is made.
    EcuObject* mapCharacteristic(const A2L::CHARACTERISTIC& characteristic);
    EcuObject* objectForCharacteristic(const A2L::CHARACTERISTIC& characteristic);

    Vdf& definition_;
    A2lImportMessages& messages_;
    A2lModuleLookup& lookup_;
    A2lObjectFields& fields_;
    A2lConversions& conversions_;
    A2lFunctionImporter& functions_;
    A2lAxisImporter& axes_;
    // The CHARACTERISTICs imported so far.
    A2lImportedObjects characteristics_;
};

} // namespace vellora
