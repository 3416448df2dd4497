/*
 * Gives imported objects their axes, which start as plain index axes and may then become
 * references to another table or fixed points. importAxes and importCharacteristicAxes pick the
 * source of the sizes, setMatrixAxes and importAxisDescr write them to the object, and the element
 * count check closes the work. A false result can leave some axes already set, so the object must
 * not be kept. References go through references_, which may import the named object on the spot; a
 * table reached that way can be changed too, because it takes over the axis's input.
 */
#include "ecu/a2l/import/A2lAxisImporter.h"

#include "core/foundation/base/FormatMessage.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/A2lConversions.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/a2l/import/A2lObjectFields.h"
#include "ecu/a2l/import/A2lObjectReferences.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

#include <vector>

namespace vellora {

namespace loadera2l_axes {

// Null for an index without an axis as well as for one whose object is not an Axis; the loops over
// axes skip such an entry instead of failing.
Axis* axisOf(ComType& object, int index)
{
    MetaObject* axis = object.axis(index);
    return axis ? axis->asAxis() : nullptr;
}

// Kind 0, step 1, n points.
void makeIndexAxis(Axis& axis, std::uint64_t points)
{
    // The start is not set here, so the axis keeps the one it had.
    axis.setKind(Axis::kNumbered);
    axis.setStep(double(std::uint16_t(1)));
    axis.setCount(std::uint32_t(points));
}

} // namespace loadera2l_axes

using loadera2l_axes::axisOf;
using loadera2l_axes::makeIndexAxis;

A2lAxisImporter::A2lAxisImporter(Vdf& definition, A2lImportMessages& messages,
                                 A2lObjectFields& fields, A2lConversions& conversions,
                                 A2lObjectReferences& references)
    : definition_(definition), messages_(messages), fields_(fields), conversions_(conversions),
      references_(references)
{}

bool A2lAxisImporter::setMatrixAxes(ComType& object, const A2L::MATRIX_DIM& matrix)
{
    // Dimensions of 0 or 1 make no axis: 8 1 1 gives {8} and fits an object with one axis, 8 4 1
    // gives {8, 4} and needs two, with 8 going to axis 0.
    std::vector<std::uint64_t> sizes;
    for (const auto& value : matrix.Dimension)
        if (value.value > 1)
            sizes.push_back(value.value);
    // Compared before an axis is touched, so a mismatch such as {8, 4} on a one-axis object
    // changes nothing. Equal counts also keep the loop below within the object's axes.
    if (int(sizes.size()) != object.axisCount()) {
        messages_.reportAt(4004, "Matrix size does not match object dimensions", &matrix);
        return false;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (Axis* axis = axisOf(object, int(i)))
            makeIndexAxis(*axis, sizes[i]);
    return true;
}

bool A2lAxisImporter::importAxes(ComType& object, const A2L::MEASUREMENT& m)
{
    // MATRIX_DIM wins over ARRAY_SIZE when both are given. With neither, the axes stay as they
    // were made and only the element count is checked.
    if (m.MATRIX_DIM) {
        if (!setMatrixAxes(object, *m.MATRIX_DIM))
            return false;
    } else if (m.ARRAY_SIZE) {
        // ARRAY_SIZE 1 too: an axis starts with no sites, and a table of one
        // element must show it.
        if (Axis* axis = axisOf(object, 0))
            makeIndexAxis(*axis, m.ARRAY_SIZE->Number.value);
    }
    // Has to come after the axes are set, because it is handed the object and not the sizes read
    // above.
    return fields_.checkElementCount(object, m.Name.value(), m);
}

bool A2lAxisImporter::importCharacteristicAxes(ComType& object, const A2L::CHARACTERISTIC& c,
                                               const A2L::RECORD_LAYOUT& layout)
{
    // These two have no axes to fill; the length of a string is set by the characteristic
    // importer.
    const std::string_view type = c.Type.name();
    if (type == "VALUE" || type == "ASCII")
        return true;
    // Without AXIS_DESCR the sizes come from MATRIX_DIM first, then from NUMBER, which counts for
    // a VAL_BLK only. A CURVE or MAP with neither description nor matrix fails here.
    if (c.AXIS_DESCR.empty()) {
        if (c.MATRIX_DIM) {
            if (!setMatrixAxes(object, *c.MATRIX_DIM))
                return false;
        } else if (type == "VAL_BLK" && c.NUMBER && axisOf(object, 0)) {
            makeIndexAxis(*axisOf(object, 0), c.NUMBER->Number.value);
        } else {
            return false;
        }
        return fields_.checkElementCount(object, c.Name.value(), c);
    }
    // Each AXIS_DESCR needs an axis of its own: two of them on a one-axis object are refused
    // before the first is imported.
    if (int(c.AXIS_DESCR.size()) != object.axisCount()) {
        messages_.reportAt(4004, "AXIS_DESCR size does not match object dimensions",
                           c.MATRIX_DIM.object());
        return false;
    }
    // AXIS_DESCR 0 describes axis 0 and AXIS_DESCR 1 axis 1. The first failure ends the loop and
    // leaves the earlier axis set.
    for (int i = 0; i < 2 && std::size_t(i) < c.AXIS_DESCR.size(); ++i)
        if (Axis* axis = axisOf(object, i))
            if (!importAxisDescr(*axis, c.AXIS_DESCR[std::size_t(i)], c))
                return false;
    return fields_.checkElementCount(object, c.Name.value(), c);
}

bool A2lAxisImporter::reportedRefused(std::string_view referrer, A2lObjectReferences::Kind kind,
                                      std::string_view name, const A2L::Object& at)
{
    // Callers ask this after a lookup gave null. False means the name was not refused, and the
    // caller then reports 2005 itself.
    if (!references_.wasRefused(kind, name))
        return false;
    const char* keyword = kind == A2lObjectReferences::Kind::Measurement      ? "MEASUREMENT"
                          : kind == A2lObjectReferences::Kind::Characteristic ? "CHARACTERISTIC"
                                                                              : "AXIS_PTS";
    // If curve K1 names the refused measurement N in two axes, both build the key "K1\nMEASUREMENT
    // N" and only the first insert reports. Another curve naming N has its own key and gets its
    // own message.
    std::string key(referrer);
    key += '\n';
    key += keyword;
    key += ' ';
    key += name;
    if (refusalsReported_.insert(std::move(key)).second)
        messages_.reportAt(
            3010, a2lMessage("%0 refers to %1 %2, which was not imported", referrer, keyword, name),
            &at);
    // True even when the message was given earlier, so that a repeated reference does not fall
    // back to 2005.
    return true;
}

Parameter* A2lAxisImporter::resolveInputQuantity(const A2L::Identifier& identifier,
                                                 std::string_view referrer)
{
    const std::string_view name = identifier.value();
    // The A2L placeholder for an axis without input; it is sorted out before the lookup so that it
    // is not reported as missing.
    if (name == "NO_INPUT_QUANTITY")
        return nullptr;
    // A null result from here on does not fail the axis: importAxisDescr carries on without an
    // input.
    EcuObject* object = references_.findMeasurement(name);
    if (!object) {
        if (!reportedRefused(referrer, A2lObjectReferences::Kind::Measurement, name, identifier))
            messages_.reportAt(2005, a2lMessage("Input Quantity: %0", name), &identifier);
        return nullptr;
    }
    Parameter* parameter = object->asParameter();
    if (!parameter) {
        messages_.reportAt(
            3010, a2lMessage("Referenced Input Quantity %0 was not mapped to a measurement", name),
            &identifier);
        return nullptr;
    }
    return parameter;
}

void A2lAxisImporter::bindBreakpointInput(Table& table, Parameter* input,
                                          const A2L::Identifier& inputQuantity,
                                          const A2L::Object& reference)
{
    // An axis without an input leaves the table's present input alone.
    if (!input)
        return;
    // One table can serve the axes of many characteristics but holds a single input, and a
    // negative index means none yet. The first one wins: after index 5 is bound, another 5 passes
    // silently, while 9 is reported and the table keeps 5. The axis import goes on either way.
    if (table.breakpointInput() < 0) {
        table.setBreakpointInput(input->vdfIndex());
    } else if (table.breakpointInput() != input->vdfIndex()) {
        const Parameter* present = definition_.parameterAt(table.breakpointInput());
        messages_.reportAt(
            3010,
            a2lMessage("Breakpoint table already has an input \"%0\" that differs from Input "
                       "Quantity \"%1\"",
                       present ? present->name() : korr::String(), inputQuantity.value()),
            &reference);
    }
}

bool A2lAxisImporter::importAxisDescr(Axis& axis, const A2L::AXIS_DESCR& d,
                                      const A2L::CHARACTERISTIC& characteristic)
{
    // The starting point for all attributes. The branches below replace the kind where they need
    // to; an axis that none of them changes stays an index axis of MaxAxisPoints points.
    makeIndexAxis(axis, d.MaxAxisPoints.value);
    const std::string_view referrer = characteristic.Name.value();
    // Resolved before the attribute is examined, so a missing input is reported even for an axis
    // that is refused afterwards.
    Parameter* input = resolveInputQuantity(d.InputQuantity, referrer);
    const std::string_view attribute = d.Attribute.name();
    if (attribute == "RES_AXIS" || attribute == "STD_AXIS") {
        messages_.reportAt(4004, std::string(attribute), &d.Attribute);
        return false;
    }
    if (attribute == "COM_AXIS") {
        const A2L::AXIS_PTS_REF* ref = d.AXIS_PTS_REF.object();
        if (!ref) {
            messages_.reportAt(4004, "COM_AXIS without AXIS_PTS_REF", &d.Attribute);
            return false;
        }
        // Imports the AXIS_PTS now if it has not had its turn yet, so the order of objects in the
        // module does not matter.
        EcuObject* found = references_.findAxisPoints(ref->AxisPoints.value());
        if (!found) {
            if (!reportedRefused(referrer, A2lObjectReferences::Kind::AxisPoints,
                                 ref->AxisPoints.value(), *ref))
                messages_.reportAt(2005, std::string(ref->AxisPoints.value()), ref);
            return false;
        }
        Table* table = found->asTable();
        if (!table) {
            messages_.reportAt(3010, "Referenced object is not a table", ref);
            return false;
        }
        // The input goes to the shared table here, not to the axis: setChannelIndex is not called
        // for a reference axis.
        bindBreakpointInput(*table, input, d.InputQuantity, *ref);
        axis.setKind(Axis::kReference);
        axis.setSource(table->vdfIndex());
    } else if (attribute == "CURVE_AXIS") {
        if (const A2L::CURVE_AXIS_REF* ref = d.CURVE_AXIS_REF.object()) {
            EcuObject* found = references_.findCharacteristic(ref->CurveAxis.value());
            if (!found) {
                if (!reportedRefused(referrer, A2lObjectReferences::Kind::Characteristic,
                                     ref->CurveAxis.value(), *ref))
                    messages_.reportAt(2005, std::string(ref->CurveAxis.value()), ref);
                return false;
            }
            // A characteristic can become an option, a string or a map as well; only a table can
            // serve as the source of an axis.
            Table* table = found->asTable();
            if (!table) {
                messages_.reportAt(3010, "Referenced object is not a curve", ref);
                return false;
            }
            bindBreakpointInput(*table, input, d.InputQuantity, *ref);
            axis.setKind(Axis::kReference);
            axis.setSource(table->vdfIndex());
        }
    } else if (attribute == "FIX_AXIS") {
        // The order decides when several are given: a list is used first, FIX_AXIS_PAR refuses the
        // axis, and FIX_AXIS_PAR_DIST is read only when both are absent.
        if (const A2L::FIX_AXIS_PAR_LIST* list = d.FIX_AXIS_PAR_LIST.object()) {
            std::vector<double> values;
            for (const auto& value : list->AxisPtsValue)
                values.push_back(value.value);
            // Axes count their points in 16 bits.
            if (values.size() > 0xFFFF) {
                fields_.reportElementCount(characteristic.Name.value(), *list, 0xFFFF);
                return false;
            }
            axis.setKind(Axis::kList);
            axis.setValues(std::move(values));
        } else if (d.FIX_AXIS_PAR) {
            messages_.reportAt(4004, "FIX_AXIS_PAR", d.FIX_AXIS_PAR.object());
            return false;
        } else if (const A2L::FIX_AXIS_PAR_DIST* dist = d.FIX_AXIS_PAR_DIST.object()) {
            // Offset 10, Distance 5 and NumberApo 4 give the points 10, 15, 20 and 25. NumberApo
            // replaces the count taken from MaxAxisPoints above.
            axis.setKind(Axis::kNumbered);
            axis.setCount(dist->NumberApo.value);
            axis.setStart(dist->Offset.value);
            axis.setStep(dist->Distance.value);
        } else {
            messages_.reportAt(4004, "FIX_AXIS parameters not specified (FIX_AXIS_PAR_?)", &d);
            return false;
        }
        if (input)
            axis.setChannelIndex(input->vdfIndex());
    } else if (input) {
        // An axis with its own index points holds its input itself, as a FIX_AXIS does.
        axis.setChannelIndex(input->vdfIndex());
    }
    conversions_.applyAxisFormat(axis, d.FORMAT.object());
    return true;
}

} // namespace vellora
