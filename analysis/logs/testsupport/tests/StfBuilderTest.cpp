// The sample STF logs of every logger type, opened again from their images:
// the tree readers find what the builder says it wrote, and the channel
// items carry their values and references.
#include "analysis/logs/testsupport/StfBuilder.h"

#include "analysis/logs/StfFormat.h"
#include "ecu/definition/Vdf.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace stfbuildertest {

using namespace lumo;
using namespace lumo::test;
using Path = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

Zephrin5::Item itemAt(const Zephrin5::Item& root, const Path& path)
{
    Zephrin5::Item item = root;
    for (const auto& [tid, index] : path)
        item = stf::attachedChild(item, tid, index);
    return item;
}

korr::String nameOf(ZP5_Item* item)
{
    return stf::utf16Or(Zephrin5::Item(item), stf::VID_NAME, korr::String());
}

class StfSampleTest : public ::testing::TestWithParam<std::uint16_t>
{
protected:
    void SetUp() override
    {
        sample_ = buildSampleStf(GetParam());
        ASSERT_FALSE(sample_.image.empty());
        ASSERT_EQ(
            session_.open(Zephrin5::Location::memory(sample_.image.data(), sample_.image.size())),
            ZP5_OK);
        root_ = Zephrin5::Item(ZP5_getRoot(session_.handle()));
        logger_ = stf::findLoggerRoot(root_);
        ASSERT_TRUE(logger_.handle());
    }

    StfSample sample_;
    Zephrin5::Session session_;
    Zephrin5::Item root_;
    Zephrin5::Item logger_;
};

TEST_P(StfSampleTest, treeReadsBackAsWritten)
{
    const stf::LoggerRootValues values = stf::readLoggerRoot(logger_);
    EXPECT_EQ(values.loggerType, sample_.loggerType);
    EXPECT_EQ(values.runTime, sample_.runTime);
    EXPECT_EQ(values.timeUnit, sample_.timeUnit);
    EXPECT_EQ(values.ecuLog, sample_.loggerType == 6);

    vellora::EcuIdentityList identities;
    ASSERT_TRUE(stf::readEcuInfo(logger_, identities));
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities[0].name(), sample_.ecuIdentityText.empty() ? sample_.ecuName.toUtf8()
                                                                    : std::string("SAMPLE ECU"));

    const stf::NotesTexts notes = stf::readNotes(root_);
    EXPECT_EQ(notes.user, sample_.notes.user);
    EXPECT_EQ(notes.document, sample_.notes.document);
    EXPECT_EQ(stf::readHeaderText(root_), sample_.header);

    std::unique_ptr<vellora::Vdf> definition = stf::loadEmbeddedDefinition(root_);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->name(), sample_.definitionName);

    ASSERT_EQ(logger_.childCount(stf::TID_MARKER), sample_.markers.size());
    for (std::uint32_t i = 0; i < sample_.markers.size(); ++i) {
        const stf::MarkerRecord record =
            stf::readMarker(stf::attachedChild(logger_, stf::TID_MARKER, i));
        EXPECT_EQ(record.year, stf::markerYear(sample_.markers[i].year));
        EXPECT_EQ(record.timeSinceStart, sample_.markers[i].timeSinceStart);
        EXPECT_EQ(record.name, sample_.markers[i].name);
    }
}

TEST_P(StfSampleTest, sourcesSitWhereTheirPathsSayWithTheirData)
{
    const bool display = sample_.loggerType == 23;
    EXPECT_EQ(root_.childCount(stf::TID_INPUT_GROUP), display ? 1u : 0u);
    std::size_t withData = 0;
    for (const StfSampleSource& source : sample_.sources) {
        SCOPED_TRACE(source.name.toUtf8());
        const Zephrin5::Item item = itemAt(root_, source.path);
        ASSERT_TRUE(item.handle());
        EXPECT_EQ(ZP5_getTid(item.handle(), nullptr), source.tid);
        EXPECT_EQ(nameOf(item.handle()), source.name);
        if (display && source.tid == stf::TID_SOURCE)
            EXPECT_EQ(source.path.front().first, stf::TID_INPUT_GROUP);
        EXPECT_EQ(stf::optionalValue<std::uint8_t>(item, kVidTypeCode), source.typeCode);
        EXPECT_EQ(stf::optionalValue<std::uint8_t>(item, stf::VID_BYTE_LENGTH), source.byteLength);
        if (source.rateCode) {
            const bool longForm = *source.rateCode & kLongRateCode;
            const std::uint16_t vid =
                longForm ? (display ? kVidDisplayRateCodeLong : kVidRateCodeLong)
                         : (display ? kVidDisplayRateCodeShort : kVidRateCodeShort);
            const std::uint64_t stored = longForm ? stf::valueOr<std::uint32_t>(item, vid, 0) >> 3
                                                  : stf::valueOr<std::uint16_t>(item, vid, 0) >> 5;
            EXPECT_EQ(stored, *source.rateCode & (kLongRateCode - 1));
        }
        const Zephrin5::Item rateHolder =
            source.rateItem ? stf::attachedChild(item, source.rateItem)
            : source.channelProperties
                ? Zephrin5::Item(ZP5_findShallowUtf16(logger_.handle(), stf::TID_CHANNEL_PROPERTIES,
                                                      stf::VID_NAME, source.name.toUtf16().c_str()))
                : item;
        ASSERT_TRUE(rateHolder.handle());
        EXPECT_EQ(stf::optionalValue<std::uint8_t>(rateHolder, kVidRateTable),
                  source.rate.tableCode);
        EXPECT_EQ(stf::optionalValue<std::int32_t>(rateHolder, kVidRateMicroseconds),
                  source.rate.microseconds);
        EXPECT_EQ(stf::optionalValue<std::uint64_t>(rateHolder, kVidRateTicks), source.rate.ticks);

        if (source.samples.empty())
            continue;
        ++withData;
        Zephrin5::Item data(ZP5_findShallowUtf16(logger_.handle(), stf::TID_DATA, stf::VID_NAME,
                                                 source.name.toUtf16().c_str()));
        ASSERT_TRUE(data.handle());
        EXPECT_EQ(stf::readBytes(data, stf::VID_DATA), source.samples);
        EXPECT_EQ(stf::valueOr<std::uint32_t>(data, stf::VID_DATA_SIZE, 0), source.samples.size());
        EXPECT_EQ(stf::valueOr<std::uint64_t>(data, kVidDataStart, 0), source.dataStart);
        ZP5_Item* timeSource = ZP5_getReference(data.handle(), kRefTimeSource);
        EXPECT_EQ(timeSource ? nameOf(timeSource) : korr::String(), source.timeSource);
    }
    EXPECT_EQ(logger_.childCount(stf::TID_DATA), withData);
}

TEST_P(StfSampleTest, timeSourcesHoldTheirBaseAndCounterSamples)
{
    ASSERT_FALSE(sample_.timeSources.empty());
    for (const StfSampleTimeSource& counter : sample_.timeSources) {
        Zephrin5::Item item(ZP5_findShallowUtf16(logger_.handle(), stf::TID_SOURCE, stf::VID_NAME,
                                                 counter.name.toUtf16().c_str()));
        ASSERT_TRUE(item.handle());
        EXPECT_EQ(stf::valueOr<std::uint8_t>(item, stf::VID_BYTE_LENGTH, 0), counter.sampleSize);
        const Zephrin5::Item base = stf::attachedChild(item, stf::TID_TIME_BASE);
        EXPECT_EQ(stf::valueOr<std::uint64_t>(base, kVidTimeScaleNumerator, 0),
                  counter.scale.numerator);
        EXPECT_EQ(stf::valueOr<std::uint64_t>(base, kVidTimeScaleDenominator, 0),
                  counter.scale.denominator);
        EXPECT_EQ(stf::valueOr<std::uint64_t>(base, kVidTimeOffsetDenominator, 0),
                  counter.offset.denominator);
        EXPECT_EQ(stf::readBytes(stf::attachedChild(item, stf::TID_DATA), stf::VID_DATA),
                  counter.samples);
    }
}

TEST_P(StfSampleTest, outputsReferToTheirChannelsSensorsAndFormulas)
{
    ASSERT_EQ(logger_.childCount(stf::TID_OUTPUT), sample_.outputs.size());
    for (std::uint32_t i = 0; i < sample_.outputs.size(); ++i) {
        const StfSampleOutput& output = sample_.outputs[i];
        SCOPED_TRACE(output.name.toUtf8());
        const Zephrin5::Item item = stf::attachedChild(logger_, stf::TID_OUTPUT, i);
        EXPECT_EQ(nameOf(item.handle()), output.name);
        ZP5_Item* linked = ZP5_getReference(item.handle(), kRefSource);
        EXPECT_EQ(linked ? nameOf(linked) : korr::String(), output.linked);
        ZP5_Item* math = ZP5_getReference(item.handle(), kRefMath);
        EXPECT_EQ(math ? ZP5_getTid(math, nullptr) : 0, output.mathKind);
        if (output.mathKind != stf::TID_MATH_CHANNEL)
            continue;
        EXPECT_EQ(stf::readUtf16(Zephrin5::Item(math), kVidFormula), output.formula);
        ASSERT_EQ(item.childCount(stf::TID_MATH_VARIABLE), output.variables.size());
        for (std::uint32_t v = 0; v < output.variables.size(); ++v) {
            const Zephrin5::Item variable = stf::attachedChild(item, stf::TID_MATH_VARIABLE, v);
            EXPECT_EQ(stf::valueOr<std::uint16_t>(variable, kVidVariableNumber, 0),
                      output.variables[v].first);
            EXPECT_EQ(nameOf(variable.handle()), output.variables[v].second);
        }
    }
    ASSERT_EQ(logger_.childCount(stf::TID_MATH_CHANNEL),
              sample_.mathChannels.size() + 1); // and the formula's item
    const Zephrin5::Item math(ZP5_findShallowUtf16(logger_.handle(), stf::TID_MATH_CHANNEL,
                                                   stf::VID_NAME,
                                                   sample_.mathChannels[0].name.toUtf16().c_str()));
    EXPECT_EQ(stf::readUtf16(math, stf::VID_TEXT), sample_.mathChannels[0].expression);
}

INSTANTIATE_TEST_SUITE_P(LoggerTypes, StfSampleTest, ::testing::ValuesIn(kStfSampleLoggerTypes));

TEST(StfItemBuilder, writesValuesAtTheWidthGivenAndPacksRateCodes)
{
    StfBuilder b(25);
    StfItemBuilder item = b.source("S");
    item.set<std::uint16_t>(stf::VID_RUN_TIME, 5).rateCode(0x21).rateCode(kLongRateCode | 0x11);
    EXPECT_EQ(ZP5_getValueSize(item.handle(), stf::VID_RUN_TIME), 2u);
    EXPECT_EQ(stf::valueOr<std::uint16_t>(item.item(), kVidRateCodeShort, 0), 0x21 * 32);
    EXPECT_EQ(stf::valueOr<std::uint32_t>(item.item(), kVidRateCodeLong, 0), 0x11u * 8);
    const Path path = item.path();
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], (std::pair<std::uint16_t, std::uint32_t>(25, 0)));
    EXPECT_EQ(path[1], (std::pair<std::uint16_t, std::uint32_t>(stf::TID_SOURCE, 0)));
}

// Writes the seeds of the STF fuzz targets into the folder KORR_STF_SEEDS
// names: the sample log of every logger type, a setup without data and a
// branded one.
TEST(StfBuilder, DISABLED_WriteStfSeeds)
{
    const char* folder = std::getenv("KORR_STF_SEEDS");
    if (!folder)
        GTEST_SKIP() << "KORR_STF_SEEDS is not set";
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& image) {
        ASSERT_FALSE(image.empty());
        korr::testing::writeFile(std::filesystem::path(folder) / name,
                                 std::string(image.begin(), image.end()));
    };
    for (std::uint16_t type : kStfSampleLoggerTypes)
        write("log_type_" + std::to_string(type) + ".stf", buildSampleStf(type).image);
    StfBuilder setup(28);
    setup.source("RPM").set<std::uint8_t>(kVidTypeCode, 7).rate(StfRate{std::nullopt, 10000, 3});
    setup.header("0123456789ABCDEF0123456789ABCDEF");
    write("setup.stf", setup.image());
    StfBuilder can(28);
    auto transmit = can.loggerRoot().child(stf::TID_CAN_TX).set<std::uint8_t>(1097, 1);
    for (std::uint16_t number : {0, 1, 257}) {
        auto channel = transmit.child(stf::TID_CAN_TX_CHANNEL).set<std::uint16_t>(kVidWord, number);
        auto message =
            channel.child(245).set<std::uint16_t>(1059, 0x2460).set<std::uint16_t>(1067, 100);
        channel.child(245).set<std::uint32_t>(1143, 0x800).set<std::uint8_t>(6072, 1);
        auto signal = message.child(246).text(stf::VID_NAME, "rpm").set<std::uint8_t>(6074, 16);
        signal.child(247).text(stf::VID_NAME, "low").set<std::uint64_t>(13500, 0xFF);
    }
    write("can_transmit.stf", can.image());
    StfBuilder display(23);
    display.loggerRoot()
        .child(stf::TID_OUTPUT)
        .text(stf::VID_NAME, "LOGGER")
        .set<std::uint8_t>(1050, 3);
    display.loggerRoot().child(stf::TID_OUTPUT).text(stf::VID_NAME, "logger2");
    display.loggerRoot()
        .child(105)
        .set<std::uint16_t>(kVidWord, 0)
        .child(109)
        .text(stf::VID_NAME, "LOG");
    display.loggerRoot().child(152).set<std::uint16_t>(1139, 1);
    write("setup_items.stf", display.image());
    StfBuilder branded(6);
    branded.loggerRoot().narrow(stf::VID_BRAND, "NUV");
    branded.data("RPM", {1, 2});
    branded.header("21C9DD287038401590AD853002161777");
    write("branded.daq", branded.image());
}

} // namespace stfbuildertest
