#include "app/installation/EngineHistoryLogProperties.h"
#include "app/installation/EngineHistoryLogImage.h"

#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace txcore {
namespace {

struct ScaledFixture
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration calibration{0, 0x100, &vdf};
    vellora::Parameter* temp = nullptr;

    ScaledFixture()
    {
        vdf.attachCalibration(&calibration);
        temp = vdf.createParameter();
        temp->setName("Coolant");
        temp->setDataType(12);
        temp->setFactor(0.5);
        temp->setOffsetValue(20);
    }
};

TEST(EHLScaledValueTest, WidthsDropTheOffset)
{
    ScaledFixture f;
    EHLScaledValue width(true);
    width.setRaw16(10);
    width.bindTo(f.temp);
    EXPECT_DOUBLE_EQ(width.scaledNumber(), 5.0);
    EXPECT_EQ(width.text().toStdString(), "5");
    width.setText(korr::String("7.5"));
    EXPECT_EQ(width.raw16(), 15);
    EXPECT_EQ(width.width(), 2);

    EHLScaledValue start;
    start.setRaw16(10);
    start.bindTo(f.temp);
    EXPECT_DOUBLE_EQ(start.scaledNumber(), 25.0);
}

TEST(EHLScaledValueTest, WithoutAnObjectTheRawNumber)
{
    EHLScaledValue filter;
    filter.setRaw8(42);
    EXPECT_EQ(filter.text().toStdString(), "42");
    filter.setText(korr::String("17"));
    EXPECT_EQ(filter.raw8(), 17);
    // The image holds one byte.
    filter.setText(korr::String("300"));
    EXPECT_EQ(filter.raw8(), 255);
    EXPECT_THROW(filter.setText(korr::String("warm")), korr::Exception);
    EXPECT_EQ(filter.raw8(), 255);
}

TEST(EHLVersionIdTest, NamesBothWays)
{
    EXPECT_EQ(ehlVersionName(EHLVersionId::V1).toStdString(), "0.01");
    EXPECT_EQ(ehlVersionName(EHLVersionId::V2).toStdString(), "0.02");
    EXPECT_EQ(ehlVersionName(EHLVersionId(7)).toStdString(), "");
    EXPECT_EQ(ehlVersionOf(korr::String("0.02")), EHLVersionId::V2);
    EXPECT_EQ(ehlVersionOf(korr::String("9.99")), EHLVersionId::None);
    EHLVersionId out = EHLVersionId::V2;
    korr::EnumPolicy<EHLVersionId>::fromText(korr::String("0.03"), out);
    EXPECT_EQ(out, EHLVersionId::None);
}

std::vector<std::string> categoriesOf(const korr::PropertyModel& model)
{
    std::vector<std::string> ids;
    for (const auto& node : model.root()->children)
        ids.push_back(node->property->id().toStdString());
    return ids;
}

std::shared_ptr<vellora::EngineHistoryLog> blankRecord(const char* signature, std::size_t size)
{
    std::vector<std::uint8_t> image(size, 0);
    std::memcpy(image.data(), signature, 14);
    auto record = std::make_shared<vellora::EngineHistoryLog>();
    record->setData(image.data(), int(image.size()));
    return record;
}

korr::Property* find(const korr::PropertyModel& model, const char* id)
{
    std::function<korr::Property*(const korr::PropertyNode&)> walk =
        [&](const korr::PropertyNode& node) -> korr::Property* {
        for (const auto& child : node.children) {
            if (child->property && child->property->id() == korr::String(id))
                return child->property.get();
            if (korr::Property* found = walk(*child))
                return found;
        }
        return nullptr;
    };
    return walk(*model.root());
}

TEST(EngineHistoryLogPropertiesTest, CategoriesByVersion)
{
    EngineHistoryLogImage log;
    EXPECT_TRUE(categoriesOf(log.properties()).empty());
    log.load(blankRecord("EHL FILE V0.01", 227));
    EXPECT_EQ(categoriesOf(log.properties()),
              (std::vector<std::string>{"general", "filters", "rpm_histogram"}));
    EXPECT_EQ(find(log.properties(), "version")->valueText().toStdString(), "0.01");
    EXPECT_TRUE(find(log.properties(), "rpm_h_bincount")->isReadOnly());
    EXPECT_EQ(find(log.properties(), "rpm_h_binsize")->valueText().toStdString(), "250");

    log.load(blankRecord("EHL FILE V0.02", 1098));
    EXPECT_EQ(categoriesOf(log.properties()),
              (std::vector<std::string>{"general", "control", "engine_rpm", "coolant_temperature",
                                        "oil_pressure", "fuel_pressure", "oil_temperature"}));
    EXPECT_EQ(find(log.properties(), "oil_pressure_pedal_f")->hint().toStdString(),
              "Oil Pressure pedal filter value.  Pedal must be greater than this value in order "
              "to log values to the histogram.");
    EXPECT_EQ(find(log.properties(), "rss")->valueText().toStdString(), "0");
}

TEST(EngineHistoryLogPropertiesTest, EditsReachTheSettings)
{
    EngineHistoryLogImage log;
    log.load(blankRecord("EHL FILE V0.02", 1098));
    korr::Property* count = find(log.properties(), "coolant_temperature_bin_count");
    count->setValueText(korr::String("70000"));
    EXPECT_EQ(log.settings().histograms[1].binCount, 65535);
    count->setValue(korr::Variant(12));
    EXPECT_EQ(log.settings().histograms[1].binCount, 12);
    EXPECT_TRUE(log.histogramChanged(1));

    find(log.properties(), "engine_rpm_rpm_f")->setValueText(korr::String("1500"));
    EXPECT_EQ(log.settings().histograms[0].rpmFilter.raw16(), 1500);
    find(log.properties(), "logbook_enable")->setValueText(korr::String("Yes"));
    EXPECT_TRUE(log.logbookEnabled());

    // Two bin counts that differ make a combined property that is not uniform.
    korr::Property* both[] = {count, find(log.properties(), "oil_pressure_bin_count")};
    auto multi = both[0]->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    EXPECT_FALSE(multi->isUniform());
    multi->setValueText(korr::String("4"));
    EXPECT_EQ(log.settings().histograms[1].binCount, 4);
    EXPECT_EQ(log.settings().histograms[3].binCount, 4);
    EXPECT_TRUE(multi->isUniform());

    // A reload expires the rows an editor may still hold.
    korr::RefCountedGuardedPtr<korr::Property> held(count);
    log.load(blankRecord("EHL FILE V0.01", 227));
    EXPECT_TRUE(held->isExpired());
    held->setValueText(korr::String("9"));
    EXPECT_EQ(log.settings().histograms[1].binCount, 0);
}

} // namespace
} // namespace txcore
