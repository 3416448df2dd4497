/*
 * Turns a CHARACTERISTIC into an option, a string, a table or a map, depending on its type and
 * dimensions. Requests by object and by name share characteristics_, so a curve that an axis
 * refers to can be imported early and later requests get the same result. mapCharacteristic first
 * makes the checks that need no object, then creates it, sets its data reference and lets axes_
 * build the axes; a failure there removes the object again. Names, conversion, links and limits
 * follow once the axes stand.
 */
#include "ecu/a2l/import/A2lCharacteristicImporter.h"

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
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"

#include <vector>

namespace vellora {

namespace loadera2l_characteristic {

// Has to count as A2lAxisImporter::setMatrixAxes does, which makes one axis for each dimension
// above 1; otherwise the object created would have the wrong number of axes. 8 1 1 gives 1, 8 4 1
// gives 2, and 1 1 1 or a null matrix gives 0.
int matrixDimensionsAboveOne(const A2L::MATRIX_DIM* matrix)
{
    int count = 0;
    if (matrix)
        for (const auto& value : matrix->Dimension)
            if (value.value > 1)
                ++count;
    return count;
}

} // namespace loadera2l_characteristic

A2lCharacteristicImporter::A2lCharacteristicImporter(const Parts& parts)
    : definition_(parts.definition), messages_(parts.messages), lookup_(parts.lookup),
      fields_(parts.fields), conversions_(parts.conversions), functions_(parts.functions),
      axes_(parts.axes), characteristics_(parts.positions, parts.category)
{}

EcuObject*
A2lCharacteristicImporter::importCharacteristic(const A2L::CHARACTERISTIC& characteristic)
{
    return characteristics_.findOrImport(
        characteristic, [this](const A2L::CHARACTERISTIC& c) { return mapCharacteristic(c); });
}

EcuObject* A2lCharacteristicImporter::findCharacteristic(std::string_view name)
{
    // A null entry counts as found too. A curve whose CURVE_AXIS leads back to itself therefore
    // gets null while its import is under way, instead of recursing without end.
    if (const std::optional<EcuObject*> found = characteristics_.find(name))
        return *found;
    const A2L::CHARACTERISTIC* object = lookup_.findCharacteristicObject(name);
    return object ? importCharacteristic(*object) : nullptr;
}

void A2lCharacteristicImporter::collectRanges(DataRangeList& ranges) const
{
    // Entries without a value are refused imports; they have no object and so no range.
    for (const A2lImportedObjects::Entry* entry : characteristics_.byName())
        if (entry->value)
            ranges.addObject(*entry->value);
}

bool A2lCharacteristicImporter::recordLayoutSupported(const A2L::RECORD_LAYOUT& l)
{
    // One such component refuses the whole layout: it takes up or describes ECU memory beside the
    // values, and ignoring it could place them at wrong addresses. AXIS_PTS_X and FNC_VALUES are
    // fine alone, the first for axis points and the second for characteristics, but not in one
    // record.
    const bool unsupported = l.AXIS_PTS_Y || l.AXIS_PTS_Z || l.AXIS_PTS_4 || l.AXIS_PTS_5 ||
                             l.AXIS_RESCALE_X || l.DIST_OP_X || l.DIST_OP_Y || l.DIST_OP_Z ||
                             l.DIST_OP_4 || l.DIST_OP_5 || l.IDENTIFICATION || l.NO_RESCALE_X ||
                             l.OFFSET_X || l.OFFSET_Y || l.OFFSET_Z || l.OFFSET_4 || l.OFFSET_5 ||
                             !l.RESERVED.empty() || l.SHIFT_OP_X || l.SHIFT_OP_Y || l.SHIFT_OP_Z ||
                             l.SHIFT_OP_4 || l.SHIFT_OP_5 || (l.AXIS_PTS_X && l.FNC_VALUES);
    return !unsupported;
}

A2lAddress A2lCharacteristicImporter::characteristicAddress(const A2L::CHARACTERISTIC& c,
                                                            const A2L::RECORD_LAYOUT& layout)
{
    A2lAddress address;
    address.address = c.Address.value;
    if (c.ECU_ADDRESS_EXTENSION)
        address.extension = c.ECU_ADDRESS_EXTENSION->Extension.value;
    // Only the low four bits are the size. A signed four-byte integer has the code 0x84 and gives
    // 4; unmasked it would count as 132 bytes. With neither component the size stays 1.
    if (layout.FNC_VALUES)
        address.size = a2lDataTypeCode(layout.FNC_VALUES->Datatype) & 0x0F;
    else if (layout.AXIS_PTS_X)
        address.size = a2lDataTypeCode(layout.AXIS_PTS_X->Datatype) & 0x0F;
    return address;
}

// The object is created inside the definition, so a caller that gives up on it afterwards must
// remove it. Null comes with a 4004 already reported.
EcuObject* A2lCharacteristicImporter::objectForCharacteristic(const A2L::CHARACTERISTIC& c)
{
    const std::string_view type = c.Type.name();
    if (type == "VALUE")
        return definition_.createOption();
    if (type == "ASCII")
        return definition_.createEcuString();
    if (type == "CURVE")
        return definition_.createTable();
    if (type == "MAP")
        return definition_.createMap();
    if (type == "VAL_BLK") {
        const int matrix =
            loadera2l_characteristic::matrixDimensionsAboveOne(c.MATRIX_DIM.object());
        // The larger of the two counts decides. No AXIS_DESCR and MATRIX_DIM 8 4 1 give 2 and a
        // map; two dimensions above 1 and a single AXIS_DESCR also give a map, which the axis
        // import then refuses.
        int dimensions = std::max(int(c.AXIS_DESCR.size()), matrix);
        // NUMBER matters only when no matrix dimension is above 1: NUMBER 16 alone makes a table.
        // NUMBER 0 leaves the dimensions at 0, which is refused below.
        if (matrix == 0 && c.NUMBER && c.NUMBER->Number.value != 0)
            dimensions = std::max(dimensions, 1);
        if (dimensions == 1)
            return definition_.createTable();
        if (dimensions == 2)
            return definition_.createMap();
        messages_.reportAt(
            4004,
            a2lMessage("%0: %1 CHARACTERISTIC - only dimensions of 1 or 2 are supported",
                       c.Name.value(), type),
            &c);
        return nullptr;
    }
    // Reached by the types not named above, such as CUBOID.
    messages_.reportAt(
        4004, a2lMessage("%0: %1 CHARACTERISTIC not implemented", c.Name.value(), type), &c);
    return nullptr;
}

EcuObject* A2lCharacteristicImporter::mapCharacteristic(const A2L::CHARACTERISTIC& c)
{
    const std::string_view name = c.Name.value();
    // Its value is computed from other characteristics and not stored in ECU memory, so there is
    // no address to map.
    if (c.VIRTUAL_CHARACTERISTIC) {
        messages_.reportAt(4004, a2lMessage("Virtual Characteristic %0 not supported", name),
                           c.VIRTUAL_CHARACTERISTIC.object());
        return nullptr;
    }
    const A2L::RECORD_LAYOUT* layout = lookup_.findRecordLayout(c, c.Deposit);
    if (!layout) {
        messages_.reportAt(4004, a2lMessage("%0: Could not find associated RECORD_LAYOUT", name),
                           &c);
        return nullptr;
    }
    // FNC_VALUES is dereferenced further down for the index mode and the data type, so nothing
    // below may run without it.
    if (!layout->FNC_VALUES) {
        messages_.reportAt(
            4004, a2lMessage("%0: CHARACTERISTIC without FNC_VALUES in its record layout.", name),
            &c);
        return nullptr;
    }
    // As FNC_VALUES is present here, this also refuses a curve or map whose record holds its own X
    // axis points.
    if (!recordLayoutSupported(*layout)) {
        messages_.reportAt(4004, a2lMessage("%0: Associated RECORD_LAYOUT is not supported.", name),
                           &c);
        return nullptr;
    }
    const A2lAddress address = characteristicAddress(c, *layout);
    if (address.address == 0xFFFFFFFFu) {
        messages_.reportAt(4004, a2lMessage("%0: Could not determine object address/size", name),
                           &c);
        return nullptr;
    }
    // Checked for every type, so a VALUE with an alternating layout is refused too, although only
    // tables and maps use the direction.
    const std::string_view indexMode = layout->FNC_VALUES->IndexMode.name();
    bool columnDirection = false;
    if (indexMode == "COLUMN_DIR") {
        columnDirection = true;
    } else if (indexMode == "ROW_DIR") {
        columnDirection = false;
    } else if (indexMode == "ALTERNATE_CURVES" || indexMode == "ALTERNATE_WITH_X" ||
               indexMode == "ALTERNATE_WITH_Y") {
        messages_.reportAt(4004, a2lMessage("%0: %1 Index mode not supported.", name, indexMode),
                           &c);
        return nullptr;
    } else {
        messages_.reportAt(4004, a2lMessage("%0: Index mode not supported.", name), &c);
        return nullptr;
    }

    // The length of a string: NUMBER, else the product of MATRIX_DIM,
    // checked before the object is made.
    std::optional<std::uint64_t> stringLength;
    if (c.Type.name() == "ASCII") {
        if (c.NUMBER) {
            stringLength = c.NUMBER->Number.value;
        } else if (c.MATRIX_DIM) {
            std::vector<std::uint64_t> values;
            for (const auto& v : c.MATRIX_DIM->Dimension)
                values.push_back(v.value);
            // None means that the product passed kMaxA2lElements. 20 by 2 gives a length of 40;
            // 300 by 300 gives 90000, which does not fit and is refused.
            stringLength = checkedElementCount(values);
            // A string counts its length in 16 bits.
            if (!stringLength || *stringLength > 0xFFFF) {
                fields_.reportElementCount(name, c, 0xFFFF);
                return nullptr;
            }
        }
    }

    EcuObject* object = objectForCharacteristic(c);
    if (!object)
        return nullptr;
    // An option or a string has no direction to set and passes through both tests.
    if (Table* table = object->asTable())
        table->setColumnDirection(columnDirection);
    else if (Map* map = object->asMap())
        map->setColumnDirection(columnDirection);
    const std::uint8_t code = a2lDataTypeCode(layout->FNC_VALUES->Datatype);
    fields_.setDataReference(*object, address, code);

    // Null for an object that is not a ComType; axes, conversion, limits and display base are then
    // skipped, while names, flags and links still apply.
    ComType* value = object->asComType();
    // This can import other objects on the way, namely the inputs and tables the axes refer to. On
    // failure the new object is taken out of the definition, and the null returned becomes the
    // result of this characteristic.
    if (value && !axes_.importCharacteristicAxes(*value, c, *layout)) {
        fields_.removeObject(*object);
        return nullptr;
    }
    fields_.setNames(*object, name, c.LongIdentifier.value(), c.DISPLAY_IDENTIFIER.object());
    fields_.setTypeFlags(*object, code);
    object->setFlag(EcuObject::kReadOnly, bool(c.READ_ONLY));
    fields_.applyCalibrationAccess(*object, c.CALIBRATION_ACCESS.object());
    if (value) {
        fields_.applyLimits(*value, c.LowerLimit.value, c.UpperLimit.value);
        fields_.startConversion(*value);
        fields_.applyConversionNamed(*value, c, c.Conversion, name);
        fields_.applyUnitAndFormat(*value, c.PHYS_UNIT.object(), c.FORMAT.object());
        if (c.BIT_MASK)
            value->setMask(c.BIT_MASK->Mask.value);
        if (c.DISCRETE)
            value->setFlag(EcuObject::kDiscrete, true);
        if (c.BYTE_ORDER)
            value->setEndianMode(a2lEndianMode(c.BYTE_ORDER->ByteOrder));
        conversions_.applyUnitAnnotations(*value, c.ANNOTATION);
    }
    fields_.applyLinks(*object, c.SYMBOL_LINK.object(), c.MODEL_LINK.object());
    functions_.addToFunctionCategories(*object, c.FUNCTION_LIST.object());
    A2lFunctionImporter::setDescriptionFromAnnotations(*object, c.ANNOTATION);

    // Without NUMBER and MATRIX_DIM there is no length, and the string keeps the one it was
    // created with.
    if (EcuString* text = object->asEcuString())
        if (stringLength)
            text->setLength(std::uint16_t(*stringLength));
    if (value) {
        fields_.applyLimits(*value, c.LowerLimit.value, c.UpperLimit.value);
        fields_.applyExtendedLimits(*value, c.EXTENDED_LIMITS.object());
    }
    // Reported but not refused. IF_DATA is not in this list, unlike for AXIS_PTS, because
    // applyDisplayBase below is given it.
    fields_.reportIgnored(name, c,
                          {{bool(c.REF_MEMORY_SEGMENT), "REF_MEMORY_SEGMENT"},
                           {bool(c.MAX_REFRESH), "MAX_REFRESH"},
                           {bool(c.MAP_LIST), "MAP_LIST"},
                           {bool(c.GUARD_RAILS), "GUARD_RAILS"},
                           {bool(c.ENCODING), "ENCODING"},
                           {bool(c.COMPARISON_QUANTITY), "COMPARISON_QUANTITY"},
                           {bool(c.DEPENDENT_CHARACTERISTIC), "DEPENDENT_CHARACTERISTIC"},
                           {bool(c.STEP_SIZE), "STEP_SIZE"}});
    // MaxDiff is mandatory in a CHARACTERISTIC as well, so 0 is taken as not used.
    if (c.MaxDiff.value != 0.0)
        messages_.reportAt(4004, "MaxDiff", &c);
    if (value) {
        fields_.applyDisplayBase(*value, c.IF_DATA);
        // Comes last, when the conversion, the unit and the unit annotations have been applied to
        // the object.
        conversions_.createUnitScalar(*value);
    }
    return object;
}

} // namespace vellora
