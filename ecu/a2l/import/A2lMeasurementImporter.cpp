// MEASUREMENTs become parameters, tables and maps.
#include "ecu/a2l/import/LoaderA2L.h"

#include "core/foundation/base/FormatMessage.h"
#include "ecu/a2l/import/A2lConversions.h"
#include "ecu/a2l/import/A2lFunctionImporter.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

namespace vellora {

A2lAddress LoaderA2L::measurementAddress(const A2L::MEASUREMENT& m) const
{
    A2lAddress address;
    if (m.ECU_ADDRESS) {
        address.address = m.ECU_ADDRESS->Address.value;
        address.size = a2lDataTypeCode(m.Datatype) & 0x0F;
    }
    if (m.ECU_ADDRESS_EXTENSION)
        address.extension = m.ECU_ADDRESS_EXTENSION->Extension.value;
    return address;
}

EcuObject* LoaderA2L::objectForMeasurement(const A2L::MEASUREMENT& m)
{
    int dimensions = 0;
    if (m.MATRIX_DIM)
        for (const auto& value : m.MATRIX_DIM->Dimension)
            if (value.value > 1)
                ++dimensions;
    switch (dimensions) {
    case 0:
        if (m.ARRAY_SIZE)
            return definition->createTable();
        return definition->createParameter();
    case 1:
        return definition->createTable();
    case 2:
        return definition->createMap();
    default:
        reportAt(4004, a2lMessage("%0: MEASUREMENTs with > 2 dimensions", m.Name.value()), &m);
        return nullptr;
    }
}

EcuObject* LoaderA2L::importMeasurement(const A2L::MEASUREMENT& m)
{
    const std::string_view name = m.Name.value();
    if (m.VIRTUAL) {
        reportAt(4004, a2lMessage("Virtual Measurement %0 not supported", name),
                 m.VIRTUAL.object());
        return nullptr;
    }
    if (m.ADDRESS_TYPE && m.ADDRESS_TYPE->AddrType.name() != "DIRECT") {
        reportAt(4004, a2lMessage("%0: Indirect Addressing not supported", name),
                 m.ADDRESS_TYPE.object());
        return nullptr;
    }
    const A2lAddress address = measurementAddress(m);
    if (!m.ECU_ADDRESS) {
        reportAt(
            4004,
            a2lMessage("%0: Could not determine object address/size, expected at least ECU_ADDRESS",
                       name),
            &m);
        return nullptr;
    }
    EcuObject* object = objectForMeasurement(m);
    if (!object)
        return nullptr;
    setDataReference(*object, address, a2lDataTypeCode(m.Datatype));

    ComType* value = object->asComType();
    if (value && !importAxes(*value, m)) {
        removeObject(*object);
        return nullptr;
    }
    setNames(*object, name, m.LongIdentifier.value(), m.DISPLAY_IDENTIFIER.object());
    object->setFlag(EcuObject::kReadOnly, !m.READ_WRITE);

    if (value) {
        startConversion(*value);
        applyConversionNamed(*value, m, m.Conversion, name);
        applyUnitAndFormat(*value, m.PHYS_UNIT.object(), m.FORMAT.object());
        if (m.BIT_MASK)
            value->setMask(m.BIT_MASK->Mask.value);
        if (m.DISCRETE)
            value->setFlag(EcuObject::kDiscrete, true);
        if (m.BYTE_ORDER)
            value->setEndianMode(byteOrderCode(m.BYTE_ORDER->ByteOrder));
        if (const A2L::BIT_OPERATION* bits = m.BIT_OPERATION.object()) {
            const std::int64_t left = bits->LEFT_SHIFT ? bits->LEFT_SHIFT->Bitcount.value : 0;
            const std::int64_t right = bits->RIGHT_SHIFT ? bits->RIGHT_SHIFT->Bitcount.value : 0;
            value->setBitShift(std::int16_t(left - right));
            if (bits->SIGN_EXTEND)
                value->setFlag(EcuObject::kSigned, true);
        }
        applyLimits(*value, m.LowerLimit.value, m.UpperLimit.value);
        conversions().applyUnitAnnotations(*value, m.ANNOTATION);
    }
    applyLinks(*object, m.SYMBOL_LINK.object(), m.MODEL_LINK.object());
    functions_->addToFunctionCategories(*object, m.FUNCTION_LIST.object());
    A2lFunctionImporter::setDescriptionFromAnnotations(*object, m.ANNOTATION);
    if (value)
        applyDisplayBase(*value, m.IF_DATA);
    reportIgnored(name, m,
                  {{bool(m.ERROR_MASK), "ERROR_MASK"},
                   {bool(m.REF_MEMORY_SEGMENT), "REF_MEMORY_SEGMENT"},
                   {bool(m.MAX_REFRESH), "MAX_REFRESH"}});
    object->setFlag(EcuObject::kMeasurement, true);
    if (value)
        conversions().createUnitScalar(*value);
    return object;
}

} // namespace vellora
