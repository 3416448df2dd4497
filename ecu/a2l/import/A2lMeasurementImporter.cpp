/*
 * Turns one MEASUREMENT into one ECU object of the definition. Both ways in end at the table of
 * imported measurements, which calls mapMeasurement for a name it has no entry for. The mapping
 * first refuses what it can tell from the MEASUREMENT alone, then creates the object, gives it
 * data reference and axes, and fills in the rest; a null result becomes the table's entry.
 * Settings of the value, such as conversion, limits and shift, need a ComType, while names, links,
 * categories and description go to every object that gets that far.
 */
#include "ecu/a2l/import/A2lMeasurementImporter.h"

#include "core/foundation/base/FormatMessage.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/A2lAxisImporter.h"
#include "ecu/a2l/import/A2lConversions.h"
#include "ecu/a2l/import/A2lFunctionImporter.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/a2l/import/A2lModuleLookup.h"
#include "ecu/a2l/import/A2lObjectFields.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

namespace vellora {

A2lMeasurementImporter::A2lMeasurementImporter(const Parts& parts)
    : definition_(parts.definition), messages_(parts.messages), lookup_(parts.lookup),
      fields_(parts.fields), conversions_(parts.conversions), functions_(parts.functions),
      axes_(parts.axes), measurements_(parts.positions, parts.category)
{}

EcuObject* A2lMeasurementImporter::importMeasurement(const A2L::MEASUREMENT& measurement)
{
    // The lambda runs just for a name without an entry, so a second MEASUREMENT of the same name
    // gets the first one's result, even a null one.
    return measurements_.findOrImport(
        measurement, [this](const A2L::MEASUREMENT& m) { return mapMeasurement(m); });
}

EcuObject* A2lMeasurementImporter::findMeasurement(std::string_view name)
{
    // The optional tells a missing entry from a null one: a refused name gives null here without a
    // second import or a second message.
    if (const std::optional<EcuObject*> found = measurements_.find(name))
        return *found;
    const A2L::MEASUREMENT* object = lookup_.findMeasurementObject(name);
    return object ? importMeasurement(*object) : nullptr;
}

A2lAddress A2lMeasurementImporter::measurementAddress(const A2L::MEASUREMENT& m)
{
    A2lAddress address;
    if (m.ECU_ADDRESS) {
        address.address = m.ECU_ADDRESS->Address.value;
        // The size is the low four bits of the type code: a code ending in hex digit 4 gives 4.
        address.size = a2lDataTypeCode(m.Datatype) & 0x0F;
    }
    if (m.ECU_ADDRESS_EXTENSION)
        address.extension = m.ECU_ADDRESS_EXTENSION->Extension.value;
    return address;
}

EcuObject* A2lMeasurementImporter::objectForMeasurement(const A2L::MEASUREMENT& m)
{
    // Dimensions of 1 do not count: 8 1 1 counts one and gives a table, 4 3 1 counts two and gives
    // a map, and 1 1 1 counts none, so ARRAY_SIZE decides between table and parameter.
    int dimensions = 0;
    if (m.MATRIX_DIM)
        for (const auto& value : m.MATRIX_DIM->Dimension)
            if (value.value > 1)
                ++dimensions;
    switch (dimensions) {
    case 0:
        if (m.ARRAY_SIZE)
            return definition_.createTable();
        return definition_.createParameter();
    case 1:
        return definition_.createTable();
    case 2:
        return definition_.createMap();
    default:
        messages_.reportAt(4004, a2lMessage("%0: MEASUREMENTs with > 2 dimensions", m.Name.value()),
                           &m);
        return nullptr;
    }
}

EcuObject* A2lMeasurementImporter::mapMeasurement(const A2L::MEASUREMENT& m)
{
    const std::string_view name = m.Name.value();
    if (m.VIRTUAL) {
        messages_.reportAt(4004, a2lMessage("Virtual Measurement %0 not supported", name),
                           m.VIRTUAL.object());
        return nullptr;
    }
    // A missing ADDRESS_TYPE passes as direct.
    if (m.ADDRESS_TYPE && m.ADDRESS_TYPE->AddrType.name() != "DIRECT") {
        messages_.reportAt(4004, a2lMessage("%0: Indirect Addressing not supported", name),
                           m.ADDRESS_TYPE.object());
        return nullptr;
    }
    const A2lAddress address = measurementAddress(m);
    // Checked before anything is created, so the refusals up to here leave nothing to remove.
    if (!m.ECU_ADDRESS) {
        messages_.reportAt(
            4004,
            a2lMessage("%0: Could not determine object address/size, expected at least ECU_ADDRESS",
                       name),
            &m);
        return nullptr;
    }
    EcuObject* object = objectForMeasurement(m);
    if (!object)
        return nullptr;
    fields_.setDataReference(*object, address, a2lDataTypeCode(m.Datatype));

    ComType* value = object->asComType();
    // The object is already created in the definition at this point, so a failure has to remove
    // it; the null returned also keeps the table from giving it a source position and category.
    if (value && !axes_.importAxes(*value, m)) {
        fields_.removeObject(*object);
        return nullptr;
    }
    fields_.setNames(*object, name, m.LongIdentifier.value(), m.DISPLAY_IDENTIFIER.object());
    object->setFlag(EcuObject::kReadOnly, !m.READ_WRITE);

    if (value) {
        fields_.startConversion(*value);
        fields_.applyConversionNamed(*value, m, m.Conversion, name);
        fields_.applyUnitAndFormat(*value, m.PHYS_UNIT.object(), m.FORMAT.object());
        if (m.BIT_MASK)
            value->setMask(m.BIT_MASK->Mask.value);
        if (m.DISCRETE)
            value->setFlag(EcuObject::kDiscrete, true);
        if (m.BYTE_ORDER)
            value->setEndianMode(a2lEndianMode(m.BYTE_ORDER->ByteOrder));
        if (const A2L::BIT_OPERATION* bits = m.BIT_OPERATION.object()) {
            const std::int64_t left = bits->LEFT_SHIFT ? bits->LEFT_SHIFT->Bitcount.value : 0;
            const std::int64_t right = bits->RIGHT_SHIFT ? bits->RIGHT_SHIFT->Bitcount.value : 0;
            // One signed count holds both shifts, left being positive: LEFT_SHIFT 2 with
            // RIGHT_SHIFT 5 gives -3.
            value->setBitShift(std::int16_t(left - right));
            if (bits->SIGN_EXTEND)
                value->setFlag(EcuObject::kSigned, true);
        }
        fields_.applyLimits(*value, m.LowerLimit.value, m.UpperLimit.value);
        conversions_.applyUnitAnnotations(*value, m.ANNOTATION);
    }
    fields_.applyLinks(*object, m.SYMBOL_LINK.object(), m.MODEL_LINK.object());
    functions_.addToFunctionCategories(*object, m.FUNCTION_LIST.object());
    A2lFunctionImporter::setDescriptionFromAnnotations(*object, m.ANNOTATION);
    if (value)
        fields_.applyDisplayBase(*value, m.IF_DATA);
    fields_.reportIgnored(name, m,
                          {{bool(m.ERROR_MASK), "ERROR_MASK"},
                           {bool(m.REF_MEMORY_SEGMENT), "REF_MEMORY_SEGMENT"},
                           {bool(m.MAX_REFRESH), "MAX_REFRESH"}});
    object->setFlag(EcuObject::kMeasurement, true);
    if (value)
        conversions_.createUnitScalar(*value);
    return object;
}

} // namespace vellora
