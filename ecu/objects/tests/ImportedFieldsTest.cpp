// The fields description imports fill: raw values of physical limits, axes
// of lists and of other tables (and their indexes when tables are removed),
// and breakpoint inputs.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/values/FunctionTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace imported_fields_tests {

using vellora::Var;

// The inverse is raw = (scaled - offset) * denominator / factor. With factor 0.5 and offset -40
// the value 10 gives 50 / 0.5 = 100, and a denominator of 4 makes it 400.
TEST(ImportedFields, ScaledToRawInvertsTheScaling)
{
    vellora::Vdf vdf;
    vellora::Parameter& p = *vdf.createParameter();
    EXPECT_DOUBLE_EQ(p.scaledToRaw(7.0), 7.0);
    p.setFactor(0.5);
    p.setOffsetValue(-40.0);
    EXPECT_DOUBLE_EQ(p.scaledToRaw(10.0), 100.0);
    p.setDenominator(Var::ofDouble(4.0));
    EXPECT_DOUBLE_EQ(p.scaledToRaw(10.0), 400.0);
    // A factor of 0 maps all raws to one value and has no inverse, so the answer is NaN and not
    // infinity.
    p.setFactor(0.0);
    EXPECT_TRUE(std::isnan(p.scaledToRaw(10.0)));

    // 150 lies halfway between 100 and 200, which leads back to 5, halfway between 0 and 10. The
    // factor is still 0 here, so this answer cannot come from the linear scaling.
    auto table = std::make_shared<vellora::FunctionTable>();
    table->append(Var::ofDouble(0), Var::ofDouble(100));
    table->append(Var::ofDouble(10), Var::ofDouble(200));
    p.setFunctionTable(table);
    EXPECT_DOUBLE_EQ(p.scaledToRaw(150.0), 5.0);
}

// The table and the parameter to be removed are created before the ones referred to, so their
// removal shifts the indexes that the axis and the breakpoint input hold.
TEST(ImportedFields, AxesOfListsAndOfOtherTablesFollowRemovals)
{
    vellora::Vdf vdf;
    vellora::Table& gone = *vdf.createTable();
    gone.setName("gone");
    vellora::Table& breakpoints = *vdf.createTable();
    breakpoints.setName("breakpoints");
    vellora::Parameter& unused = *vdf.createParameter();
    unused.setName("unused");
    vellora::Parameter& input = *vdf.createParameter();
    input.setName("input");
    breakpoints.setBreakpointInput(input.vdfIndex());

    vellora::Map& map = *vdf.createMap();
    map.axisObject(0).setKind(vellora::Axis::kReference);
    map.axisObject(0).setSource(breakpoints.vdfIndex());
    map.axisObject(1).setValues({1.0, 2.0, 4.0});
    map.axisObject(1).setKind(vellora::Axis::kList);
    // The list has three values, so the sites are 0 to 2 and a read at 3 gives an undefined value.
    EXPECT_EQ(map.axisObject(1).siteCount(), 3);
    EXPECT_EQ(map.axisObject(1).getRaw(2, nullptr).toDouble(), 4.0);
    EXPECT_TRUE(map.axisObject(1).getRaw(3, nullptr).isUndefined());

    vdf.removeTable(gone.vdfIndex());
    vdf.removeParameter(unused.vdfIndex());
    // Looks the objects up through the stored indexes. An index that was not moved along would
    // find another object or none.
    EXPECT_EQ(vdf.tableAt(map.axisObject(0).sourceIndex()), &breakpoints);
    EXPECT_EQ(vdf.parameterAt(breakpoints.breakpointInput()), &input);
    // When the source itself is removed the index becomes -1, so it cannot point at a table that
    // later takes the old place.
    vdf.removeTable(breakpoints.vdfIndex());
    EXPECT_EQ(map.axisObject(0).sourceIndex(), -1);

    // A changed display format counts a revision; the same one does not.
    vellora::Axis& axis = map.axisObject(1);
    axis.setDisplayFormat("#.9");
    const auto revision = axis.displayRevision();
    axis.setDisplayFormat("#.9");
    EXPECT_EQ(axis.displayRevision(), revision);
}

} // namespace imported_fields_tests
