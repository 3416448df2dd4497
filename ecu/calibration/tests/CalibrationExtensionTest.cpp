#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/RuntimeFunction.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"

#include <gtest/gtest.h>

namespace {

using vellora::ExtensionFileSource;

std::shared_ptr<const ExtensionFileSource> source(const char* path, const char* text)
{
    return ExtensionFileSource::restore(ExtensionFileSource::idForPath(path), text, path);
}

// The definition's sources are read first, then the calibration's; a source
// that ends by an exception leaves a message and the next one is read.
TEST(CalibrationExtensionTest, RebuildReadsEverySourceInOrder)
{
    vellora::Vdf definition;
    definition.addSystemConstant({"K", "1"});
    definition.addSystemConstant({"L", "2"});
    definition.setExtensionSources(
        {source("/def/a.korredx", "{timers: {id: 1, name: 'def'}, system_constants: "
                                  "{id: 'K', value: 10}, a2d_options: 'Sensor $N'}")});
    vellora::Calibration cal(definition);
    // The calibration builds its extension from the definition's sources.
    ASSERT_NE(cal.ecuDefExtension(), nullptr);
    EXPECT_EQ(cal.systemConstant("K"), korr::String("10"));

    cal.setExtensionSources(
        {source("/cal/bad.korredx", "{connectors: {id: 'c', sections: {id: 's', pins: "
                                    "{id: 'p', dir: 'up'}}}}"),
         source("/cal/b.korredx", "{timers: {id: 1, comment: 'cal'}}")});
    cal.rebuildExtension();
    const auto extension = cal.ecuDefExtension();
    ASSERT_NE(extension, nullptr);
    ASSERT_EQ(extension->timers().size(), 1u);
    EXPECT_EQ(extension->timers()[0]->name, "def");
    EXPECT_EQ(extension->timers()[0]->comment, "cal");
    ASSERT_EQ(extension->messages().records.size(), 1u);
    EXPECT_EQ(extension->messages().records[0].message, "Unknown pin direction up");
    EXPECT_EQ(extension->messages().records[0].location.fileName, "/cal/bad.korredx");

    EXPECT_EQ(cal.systemConstant("K"), korr::String("10"));
    EXPECT_EQ(cal.systemConstant("L"), korr::String("2"));
    EXPECT_EQ(cal.systemConstant("M"), std::nullopt);

    // The definition copy's options ask the new extension.
    vellora::Option* sensor = cal.vdf()->createOption();
    sensor->setName("Sensor 4");
    cal.vdf()->attachCalibration(&cal);
    EXPECT_TRUE(sensor->isAnalogInput());

    cal.rebuildExtension();
    EXPECT_NE(cal.ecuDefExtension(), extension); // a new one each time
}

// Each rebuild replaces the runtime functions and applies them at once: a
// function whose option is off disables what it governs, and a rebuild
// without that function enables it again.
TEST(CalibrationExtensionTest, RebuildAppliesTheRuntimeFunctions)
{
    vellora::Vdf definition;
    vellora::Region* region = definition.createRegion();
    region->setName("CAL");
    region->setPresent(true);
    region->setRange(0x4000, 0x10);
    for (const auto& [name, address] :
         {std::pair<const char*, std::uint32_t>{"Feature", 0x4000}, {"Child", 0x4001}}) {
        vellora::Option* option = definition.createOption();
        option->setName(name);
        option->setDataType(11);
        option->setAddress(address, 1);
    }
    definition.finishLoading();

    vellora::Calibration cal(definition);
    cal.vdf()->attachCalibration(&cal);
    vellora::Option* child = cal.vdf()->findOption("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_NE(cal.runtimeFunctions(), nullptr);

    cal.setExtensionSources({source("/cal/f.korredx",
                                    "{functions: {id: 'f', enable_if: {option: 'Feature'}, "
                                    "options: 'Child'}}")});
    cal.rebuildExtension();
    ASSERT_NE(cal.runtimeFunctions(), nullptr);
    EXPECT_TRUE(cal.ecuDefExtension()->messages().ok);
    EXPECT_EQ(child->optionSetting(), 0); // "Feature" reads 0

    cal.setExtensionSources({source("/cal/none.korredx", "{}")});
    cal.rebuildExtension();
    EXPECT_EQ(child->optionSetting(), 1);
}

} // namespace
