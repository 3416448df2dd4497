/*
 * Turns an AXIS_PTS into a table of breakpoints when it is first asked for. importAxisPoints and
 * findAxisPoints share axisPoints_, which keeps the result, so the axis of a characteristic can
 * request a table before its own turn comes. mapAxisPoints makes all the checks that can refuse
 * the object before it creates the table, so a refusal leaves nothing behind in the definition.
 * The steps after creation only fill in the table and report what is dropped.
 */
#include "ecu/a2l/import/A2lAxisPointsImporter.h"

#include "core/foundation/base/FormatMessage.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/A2lAddress.h"
#include "ecu/a2l/import/A2lCharacteristicImporter.h"
#include "ecu/a2l/import/A2lConversions.h"
#include "ecu/a2l/import/A2lFunctionImporter.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/a2l/import/A2lModuleLookup.h"
#include "ecu/a2l/import/A2lObjectFields.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Table.h"

namespace vellora {

A2lAxisPointsImporter::A2lAxisPointsImporter(const Parts& parts)
    : definition_(parts.definition), messages_(parts.messages), lookup_(parts.lookup),
      fields_(parts.fields), conversions_(parts.conversions), functions_(parts.functions),
      axisPoints_(parts.positions, parts.category)
{}

EcuObject* A2lAxisPointsImporter::importAxisPoints(const A2L::AXIS_PTS& axisPts)
{
    // The mapping runs only when there is no entry yet. The lambda names its return type so that
    // the Table* is passed on as an EcuObject*.
    return axisPoints_.findOrImport(
        axisPts, [this](const A2L::AXIS_PTS& a) -> EcuObject* { return mapAxisPoints(a); });
}

EcuObject* A2lAxisPointsImporter::findAxisPoints(std::string_view name)
{
    // An entry counts as found even when it holds null, for a refused import or one under way; it
    // is returned as it is and the mapping is not tried again.
    if (const std::optional<EcuObject*> found = axisPoints_.find(name))
        return *found;
    const A2L::AXIS_PTS* object = lookup_.findAxisPtsObject(name);
    return object ? importAxisPoints(*object) : nullptr;
}

Table* A2lAxisPointsImporter::mapAxisPoints(const A2L::AXIS_PTS& a)
{
    const std::string_view name = a.Name.value();
    const A2L::RECORD_LAYOUT* layout = lookup_.findRecordLayout(a, a.DepositAr);
    if (!layout) {
        messages_.reportAt(4004, a2lMessage("%0: Could not find associated RECORD_LAYOUT", name),
                           &a);
        return nullptr;
    }
    // AXIS_PTS_X is dereferenced just below for the data type, so this check has to stay ahead of
    // it.
    if (!layout->AXIS_PTS_X) {
        messages_.reportAt(
            4004, a2lMessage("%0: AXIS_PTS without AXIS_PTS_X in its record layout.", name), &a);
        return nullptr;
    }
    const std::uint8_t code = a2lDataTypeCode(layout->AXIS_PTS_X->Datatype);
    if (!fields_.checkDeposit(a.DEPOSIT.object()))
        return nullptr;
    // The same rule as for characteristics. As AXIS_PTS_X is known to be present here, a layout
    // that also has FNC_VALUES is refused.
    if (!A2lCharacteristicImporter::recordLayoutSupported(*layout)) {
        messages_.reportAt(4004, a2lMessage("%0: Associated RECORD_LAYOUT is not supported.", name),
                           &a);
        return nullptr;
    }
    A2lAddress address;
    address.address = a.Address.value;
    if (a.ECU_ADDRESS_EXTENSION)
        address.extension = a.ECU_ADDRESS_EXTENSION->Extension.value;
    // The mask keeps the size and drops the type flags: a signed two-byte type has the code 0x82
    // and gives 2.
    address.size =
        (layout->FNC_VALUES ? a2lDataTypeCode(layout->FNC_VALUES->Datatype) : code) & 0x0F;
    // This is the value an A2lAddress starts with and stands for no address; 0 passes as a real
    // one.
    if (address.address == 0xFFFFFFFFu) {
        messages_.reportAt(4004, a2lMessage("%0: Could not determine object address/size", name),
                           &a);
        return nullptr;
    }

    // The definition holds the table from here on, so a new check that can refuse the object
    // belongs above this line, or has to remove the table.
    Table* table = definition_.createTable();
    table->setMaxPointCount(a.MaxAxisPoints.value);
    fields_.setDataReference(*table, address, code);
    fields_.setNames(*table, name, a.LongIdentifier.value(), a.DISPLAY_IDENTIFIER.object());
    table->setFlag(EcuObject::kReadOnly, bool(a.READ_ONLY));
    fields_.applyCalibrationAccess(*table, a.CALIBRATION_ACCESS.object());
    fields_.startConversion(*table);

    fields_.applyConversionNamed(*table, a, a.Conversion, name);
    fields_.applyUnitAndFormat(*table, a.PHYS_UNIT.object(), a.FORMAT.object());
    if (a.BYTE_ORDER)
        table->setEndianMode(a2lEndianMode(a.BYTE_ORDER->ByteOrder));
    fields_.setNames(*table, name, a.LongIdentifier.value(), a.DISPLAY_IDENTIFIER.object());
    fields_.applyLinks(*table, a.SYMBOL_LINK.object(), a.MODEL_LINK.object());
    functions_.addToFunctionCategories(*table, a.FUNCTION_LIST.object());
    A2lFunctionImporter::setDescriptionFromAnnotations(*table, a.ANNOTATION);
    conversions_.applyUnitAnnotations(*table, a.ANNOTATION);

    fields_.applyLimits(*table, a.LowerLimit.value, a.UpperLimit.value);
    fields_.applyExtendedLimits(*table, a.EXTENDED_LIMITS.object());

    // These keywords do not refuse the object, they are only reported when present. One that gains
    // support has to leave this list.
    fields_.reportIgnored(name, a,
                          {{bool(a.REF_MEMORY_SEGMENT), "REF_MEMORY_SEGMENT"},
                           {bool(a.MAX_REFRESH), "MAX_REFRESH"},
                           {bool(a.GUARD_RAILS), "GUARD_RAILS"},
                           {!a.IF_DATA.empty(), "IF_DATA"},
                           {bool(a.MONOTONY), "MONOTONY"},
                           {bool(a.STEP_SIZE), "STEP_SIZE"}});
    // MaxDiff is a mandatory field of an AXIS_PTS, so its presence says nothing; 0 is taken as not
    // used.
    if (a.MaxDiff.value != 0.0)
        messages_.reportAt(4004, "MaxDiff", &a);
    conversions_.createUnitScalar(*table);
    return table;
}

} // namespace vellora
