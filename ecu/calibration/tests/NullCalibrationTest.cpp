/*
 * Checks that an option bound to a calibration without data still reaches its definition, reports
 * the no-data state on a read and refuses a write.
 */
#include "ecu/calibration/NullCalibration.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/values/Var.h"

#include <gtest/gtest.h>

namespace {

// A definition's object over the null calibration: no value, no write.
TEST(NullCalibration, GivesItsDefinitionAndNoData)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vellora::Region* region = vdf->createRegion();
    region->setKind(0);
    region->setPresent(true);
    // The option's two bytes at 0x4000 lie inside this present region, 0x4000 to 0x400F, so a
    // missing value comes from the calibration, not the address.
    region->setRange(0x4000, 0x10);
    vellora::Option* option = vdf->createOption();
    option->setName("Idle Speed");
    option->setAddress(0x4000, 2);
    option->setDataType(7);
    vdf->finishLoading();

    vellora::NullCalibration none(vdf);
    EXPECT_EQ(none.vdf(), vdf.get());
    std::uint8_t status = 0;
    option->getRaw(0, &status, &none);
    EXPECT_EQ(status, vellora::ICalibration::kNoDataState);
    EXPECT_FALSE(option->setRaw(vellora::Var::ofUInt32(5), 0, &none));
    EXPECT_EQ(none.changeCount(), 0u);
    EXPECT_EQ(vellora::NullCalibration().vdf(), nullptr);
}

} // namespace
