// A sensor description without its view: the keyed values and the table
// text, the sampling of the three methods, the chart's geometry and the
// presets' data.
#include "app/dashboard/controls/SensorCalibrationChart.h"
#include "app/dashboard/controls/SensorCalibrationMathData.h"
#include "app/dashboard/controls/SensorCalibrationMethods.h"
#include "app/dashboard/controls/SensorCalibrationPresets.h"
#include "app/dashboard/controls/SensorCalibrationSettings.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/SettingsProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace sensordescriptiontest {

using korr::String;
using korr::Variant;
using txcore::SensorCalibrationChart;
using txcore::SensorCalibrationMathData;
using txcore::SensorCalibrationPreset;
using txcore::SensorCalibrationPresetData;
using txcore::SensorCalibrationPresetPtr;
using txcore::SensorCalibrationSettings;
using txcore::SensorCalibrationType;
using vellora::FunctionTable;
using vellora::Var;

std::vector<std::pair<double, double>> entriesOf(const FunctionTable& table)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& entry : table.entries())
        out.emplace_back(entry.raw.toDouble(), entry.real.toDouble());
    return out;
}

SensorCalibrationSettings linear(double minimum, double maximum, double multiplier, double offset)
{
    SensorCalibrationSettings s;
    s.setMethod(Variant(String("Linear")));
    s.setInputMin(Variant(minimum));
    s.setInputMax(Variant(maximum));
    s.setMultiplier(Variant(multiplier));
    s.setOffset(Variant(offset));
    s.setFunction(Variant(String("(1.0 * X) + 0.0")));
    return s;
}

TEST(SensorDescriptionSettings, TypeNamesAndTableText)
{
    EXPECT_EQ(txcore::sensorCalibrationTypeName(SensorCalibrationType::Linear), String("Linear"));
    EXPECT_TRUE(txcore::sensorCalibrationTypeName(SensorCalibrationType::None).empty());
    EXPECT_FALSE(txcore::sensorCalibrationTypeFromName(String("linear")));

    FunctionTable table;
    table.append(Var::ofDouble(0), Var::ofDouble(0));
    table.append(Var::ofDouble(100), Var::ofDouble(100));
    const auto back = txcore::sensorTableFromText(txcore::sensorTableText(table));
    ASSERT_TRUE(back);
    EXPECT_EQ(entriesOf(*back), entriesOf(table));

    struct Case
    {
        const char* text;
        std::vector<std::pair<double, double>> entries; // empty: no table
    } cases[] = {
        {"[[0,1],[2]]", {}},
        {"[[3,30],[1,10],[2,20]]", {{1, 10}, {2, 20}, {3, 30}}},
        {"[[1,2,3],[4,5],[6,7]]", {{4, 5}, {6, 7}}},
        {"not json", {}},
        {"{\"a\":1}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = txcore::sensorTableFromText(String(c.text));
        EXPECT_EQ(bool(parsed), !c.entries.empty());
        if (parsed) {
            EXPECT_EQ(entriesOf(*parsed), c.entries);
        }
    }
}

TEST(SensorDescriptionSettings, ElevenKeysBoundUnderTheTablePrefix)
{
    SensorCalibrationSettings source = linear(0, 10, 1, 0);
    source.setInputUnit(Variant(String("voltage:V")));
    source.setOutputUnit(Variant(String("temperature:C")));
    source.setConvertResistance(Variant(false));
    // A "Linear" description has no table and no function.
    source.setFunction(Variant());
    korr::SettingsPropertyList list;
    const String prefix = txcore::sensorCalibrationPrefix(String("Coolant"));
    txcore::bindSensorCalibrationSettings(prefix, list, source);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list.front()->key(), String("sensor_cal/Coolant/method"));

    SensorCalibrationPresetData store;
    txcore::saveSensorCalibrationSettings(list, store);
    std::vector<String> keys;
    for (const auto& [key, value] : store.values())
        keys.push_back(key);
    const std::vector<String> expected{prefix + "convert_resistance",
                                       prefix + "input_max",
                                       prefix + "input_min",
                                       prefix + "input_unit",
                                       prefix + "method",
                                       prefix + "multiplier",
                                       prefix + "offset",
                                       prefix + "output_unit"};
    EXPECT_EQ(keys, expected);

    // Loading applies what is stored and leaves the rest.
    SensorCalibrationSettings target;
    target.setFunction(Variant(String("X * 2")));
    korr::SettingsPropertyList targetList;
    txcore::bindSensorCalibrationSettings(prefix, targetList, target);
    txcore::loadSensorCalibrationSettings(targetList, store);
    EXPECT_EQ(target.type(), int(SensorCalibrationType::Linear));
    EXPECT_EQ(target.function().toString(), String("X * 2"));
    EXPECT_EQ(target.outputUnit().toString(), String("temperature:C"));

    // A method that is no method leaves type 0.
    target.setMethod(Variant(String("Spline")));
    EXPECT_EQ(target.type(), 0);
    target.setType(int(SensorCalibrationType::Function));
    EXPECT_EQ(target.method().toString(), String("Function"));
}

TEST(SensorDescriptionMethods, SamplingTheSites)
{
    SensorCalibrationMathData math;
    const std::vector<std::pair<double, double>> diagonal{
        {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}};
    SensorCalibrationSettings line = linear(0, 10, 1, 0);
    EXPECT_EQ(entriesOf(*txcore::sensorFunctionTable(line, 11, math)), diagonal);
    SensorCalibrationSettings function = linear(0, 10, 1, 0);
    function.setMethod(Variant(String("Function")));
    EXPECT_EQ(entriesOf(*txcore::sensorFunctionTable(function, 11, math)), diagonal);
    // A reversed range runs down.
    SensorCalibrationSettings down = linear(10, 0, 2, 1);
    EXPECT_EQ(entriesOf(*txcore::sensorFunctionTable(down, 3, math)),
              (std::vector<std::pair<double, double>>{{10, 21}, {5, 11}, {0, 1}}));
    // One site has no interval: nothing is sampled.
    EXPECT_TRUE(txcore::sensorFunctionTable(line, 1, math)->empty());
    EXPECT_TRUE(txcore::sensorFunctionTable(function, 0, math)->empty());
    // The "Table" method hands its own table over.
    SensorCalibrationSettings table;
    table.setMethod(Variant(String("Table")));
    table.setTableValue(Variant(String("[[1,2],[3,4]]")));
    EXPECT_EQ(txcore::sensorFunctionTable(table, 11, math), table.table());

    SensorCalibrationSettings broken = function;
    broken.setFunction(Variant(String("X +")));
    try {
        txcore::sensorFunctionTable(broken, 11, math);
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& error) {
        EXPECT_EQ(error.message().find(String("Error in maths script: ")), 0u) << error.message();
        EXPECT_GT(error.message().size(), String("Error in maths script: ").size());
    }
}

TEST(SensorDescriptionMethods, TransferFunctionResults)
{
    SensorCalibrationMathData math;
    EXPECT_DOUBLE_EQ(math.evaluate(3.5), 3.5); // no program yet
    struct Case
    {
        const char* text;
        double x;
        double expected; // NaN: not a number
    } cases[] = {
        {"X * X", 3, 9},
        {"$1 + 1", 2, 3},
        {"7", 2, 7},     // no input at all
        {"2 + 3", 0, 5}, // integers convert
        {"x / 0.0", 1, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SensorCalibrationMathData::Result compiled = math.compile(String(c.text));
        ASSERT_TRUE(compiled.ok) << compiled.message;
        EXPECT_DOUBLE_EQ(math.evaluate(c.x), c.expected);
    }
    const SensorCalibrationMathData::Result bad = math.compile(String("nosuch(X)"));
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.message.empty());
    EXPECT_FALSE(math.hasProgram());
}

TEST(SensorDescriptionChart, TablePositionsRoundTrip)
{
    SensorCalibrationChart chart;
    auto table = std::make_shared<FunctionTable>();
    table->append(Var::ofDouble(0), Var::ofDouble(0));
    table->append(Var::ofDouble(100), Var::ofDouble(100));
    chart.setTable(table);
    EXPECT_EQ(chart.positions().first, -1.0);
    EXPECT_EQ(chart.positions().last, 2.0);
    EXPECT_EQ(chart.inputAxisRange().first, -10.0);
    EXPECT_EQ(chart.inputAxisRange().last, 110.0);
    // Flat left of the first point, rising to 100, flat beyond.
    EXPECT_DOUBLE_EQ(chart.valueAtPosition(-1), 0.0);
    EXPECT_DOUBLE_EQ(chart.valueAtPosition(0.5), 50.0);
    EXPECT_DOUBLE_EQ(chart.valueAtPosition(2), 100.0);

    table->append(Var::ofDouble(400), Var::ofDouble(0));
    chart.setTable(table);
    for (double p = -3.0; p <= 5.0; p += 0.25) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(chart.inputToPosition(chart.positionToInput(p)), p, 1e-9);
    }
    EXPECT_DOUBLE_EQ(chart.positionToInput(1.5), 250.0);
}

TEST(SensorDescriptionChart, LinearAndFunctionOverTheSites)
{
    SensorCalibrationChart chart;
    chart.setType(SensorCalibrationType::Linear);
    chart.setInputRange(0, 10);
    chart.setLine(2, 1);
    // Without a sensor table: N = 2, positions -1 to 1.
    EXPECT_EQ(chart.positions().first, -1.0);
    EXPECT_EQ(chart.positions().last, 1.0);
    EXPECT_DOUBLE_EQ(chart.positionToInput(1), 5.0);
    EXPECT_DOUBLE_EQ(chart.valueAtPosition(1), 11.0);
    EXPECT_DOUBLE_EQ(chart.outputRange().first, 1.0);
    EXPECT_DOUBLE_EQ(chart.outputRange().last, 21.0);
    chart.setSiteCount(11);
    EXPECT_EQ(chart.positions().last, 11.0);
    EXPECT_DOUBLE_EQ(chart.inputToPosition(chart.positionToInput(7.5)), 7.5);

    chart.setType(SensorCalibrationType::Function);
    chart.setFunction([](double x) { return 10 - x * x; });
    EXPECT_DOUBLE_EQ(chart.outputRange().first, -90.0);
    EXPECT_DOUBLE_EQ(chart.outputRange().last, 10.0);
}

TEST(SensorDescriptionPresets, JsonForm)
{
    SensorCalibrationPresetData data;
    EXPECT_TRUE(data.setValue(String("b"), Variant(2.5)));
    EXPECT_FALSE(data.setValue(String("b"), Variant(2.5)));
    EXPECT_TRUE(data.setValue(String("a"), Variant(String("Linear"))));
    EXPECT_TRUE(data.setValue(String("c"), Variant(true)));
    EXPECT_TRUE(data.setValue(String("d"), Variant(String("x"))));
    EXPECT_TRUE(data.setValue(String("d"), Variant()));
    EXPECT_EQ(data.toJson(), String("{\"a\":\"Linear\",\"b\":2.5,\"c\":true}"));

    SensorCalibrationPresetData back;
    back.fromJson(data.toJson());
    EXPECT_EQ(back.values(), data.values());
    back.fromJson(String()); // nothing
    EXPECT_EQ(back.values(), data.values());
    for (const char* text : {"[1,2]", "{\"a\":", "nonsense"}) {
        SCOPED_TRACE(text);
        try {
            back.fromJson(String(text));
            ADD_FAILURE() << "no exception";
        } catch (const korr::ArchiveException& error) {
            EXPECT_EQ(error.message(), String("SensorCalibrationPresetData: Failed to parse JSON"));
        }
        EXPECT_EQ(back.values(), data.values());
    }
}

TEST(SensorDescriptionPresets, ListAndMatching)
{
    const auto preset = [](const char* name, const char* data) {
        return std::make_shared<SensorCalibrationPreset>(
            SensorCalibrationPreset{String(name), String(data)});
    };
    const SensorCalibrationPresetPtr blank = preset("", "");
    const SensorCalibrationPresetPtr b1 = preset("b", "1"), a = preset("a", "2"),
                                     b2 = preset("b", "3"), same = preset("c", "2");
    const std::vector<SensorCalibrationPresetPtr> list =
        txcore::rebuildSensorPresetList(blank, {blank, b1, a, b2, same});
    EXPECT_EQ(list, (std::vector<SensorCalibrationPresetPtr>{blank, a, b2, same}));
    // Equal descriptions: the first in list order matches.
    EXPECT_EQ(txcore::matchSensorPreset(list, String("2")), a);
    EXPECT_EQ(txcore::matchSensorPreset(list, String("3")), b2);
    EXPECT_EQ(txcore::matchSensorPreset(list, String("9")), blank);
    EXPECT_EQ(txcore::matchSensorPreset(list, String()), blank);
}

} // namespace sensordescriptiontest
