// Channel mappings and their setup files: the text written, the round trip
// with relinking, and what a damaged or partial document does.
#include "app/logging/LogChannelSetupFile.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace txcore;

namespace {

// The two parameters share one address and one data type, so the name is what tells them apart
// when a mapping is linked. GoogleTest builds a new fixture for each test, so a change to the
// definition in one test does not reach another.
class ChannelSetup : public ::testing::Test
{
protected:
    ChannelSetup()
    {
        for (const char* name : {"Engine Speed", "Coolant"}) {
            vellora::Parameter* p = definition.createParameter();
            p->setName(korr::String(name));
            p->setAddress(0x5000, 2);
            p->setDataType(7);
        }
    }
    // Builds a mapping as the program would hold it after linking. resolve() looks the output up
    // by name: "engine speed" finds the parameter "Engine Speed", while a name the definition
    // lacks leaves target empty and keeps the text.
    LogChannelMapping mapping(const char* source, const char* output, vellora::Var m,
                              vellora::Var c)
    {
        LogChannelMapping out{korr::String(source), korr::String(output)};
        out.setMultiplier(m);
        out.setOffset(c);
        out.resolve(&definition);
        return out;
    }

    // Mappings are linked against this object, so it has to live as long as they do. It does,
    // because the lists are locals of the test bodies and the fixture is destroyed after them.
    vellora::Vdf definition;
};

TEST_F(ChannelSetup, RealsAreFixedWithTrailingZerosCut)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Fourteen decimals are kept: 1.0 / 3 ends after fourteen threes, and 1e-15 rounds to zero.
    // The negative case must give "0" as well, without a leftover minus sign, and 1e15 is written
    // out in full instead of with an exponent.
    for (const Case c : {Case{2, "2"}, Case{0.5, "0.5"}, Case{-1.25, "-1.25"}, Case{0, "0"},
                         Case{1e-15, "0"}, Case{-1e-15, "0"}, Case{1e15, "1000000000000000"},
                         Case{0.1, "0.1"}, Case{1.0 / 3, "0.33333333333333"}})
        EXPECT_EQ(channelSetupReal(c.value), korr::String(c.text)) << c.value;
}

TEST_F(ChannelSetup, TheWrittenDocumentAndItsRoundTrip)
{
    LogChannelMappingList list;
    // The lower-case output is deliberate. It differs from the parameter's name, so the text
    // checked below shows which of the two spellings gets written.
    list.push_back(
        mapping("RPM", "engine speed", vellora::Var::ofInt32(2), vellora::Var::ofInt32(0)));
    // No parameter is called "Gone", which makes this the unlinked half of the round trip.
    list.push_back(
        mapping("Water", "Gone", vellora::Var::ofDouble(0.5), vellora::Var::ofDouble(-3)));
    ASSERT_TRUE(list[0].target);
    ASSERT_FALSE(list[1].target);

    const korr::String text = logChannelSetupText(list);
    // The target's own name is written; attributes in their order.
    const std::string utf8 = text.toUtf8();
    EXPECT_NE(utf8.find("<log_channel_setup>"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("<channels>"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find(R"(<mapping channel="RPM" parameter="Engine Speed" m="2" c="0"/>)"),
              std::string::npos)
        << utf8;
    EXPECT_NE(utf8.find(R"(<mapping channel="Water" parameter="Gone" m="0.5" c="-3"/>)"),
              std::string::npos)
        << utf8;

    const auto back = parseLogChannelSetup(text, &definition);
    ASSERT_TRUE(back);
    // Fatal on purpose, since the lines below index both entries.
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].source, korr::String("RPM"));
    EXPECT_EQ((*back)[0].output, korr::String("Engine Speed"));
    EXPECT_TRUE((*back)[0].target) << "linked again";
    EXPECT_EQ((*back)[0].multiplier(), vellora::Var::ofDouble(2.0));
    // The multiplier went in as the integer 2 and was written as "2", which carries no type.
    // Reading therefore yields a real, and the type is checked apart from the value.
    EXPECT_EQ((*back)[0].multiplier().toTypedNumber().type, korr::TypedNumber::kDouble);
    EXPECT_EQ((*back)[1].output, korr::String("Gone")) << "kept without a parameter";
    EXPECT_FALSE((*back)[1].target);
    EXPECT_EQ((*back)[1].offset().toDouble(), -3.0);

    // Through a file.
    korr::testing::TempDir dir;
    const korr::String path((dir.path() / "setup.qxcs").wstring());
    saveLogChannelSetup(path, list);
    const auto loaded = loadLogChannelSetup(path, &definition);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), 2u);
    // A file that does not exist gives an empty result, not an exception.
    EXPECT_FALSE(
        loadLogChannelSetup(korr::String((dir.path() / "none.qxcs").wstring()), &definition));
}

TEST_F(ChannelSetup, PartialAndDamagedDocuments)
{
    struct Case
    {
        const char* text;
        int count; // -1: nothing read
    };
    // No result and an empty list are different answers: a root without a channels element reads
    // as nothing, while an empty channels element reads as zero mappings. A mapping without
    // attributes still counts as one.
    const Case cases[] = {
        {"<other/>", -1},
        {"<log_channel_setup/>", -1},
        {"<log_channel_setup><channels/></log_channel_setup>", 0},
        {"<log_channel_setup><channels><mapping/></channels></log_channel_setup>", 1},
        {"<log_channel_setup><channels><mapping channel=\"a\" m=\"2\"/><mapping "
         "channel=\"b\"/></channels></log_channel_setup>",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto list = parseLogChannelSetup(korr::String(c.text), &definition);
        // The sign of count says whether a list is expected at all, so -1 demands an empty result
        // and 0 demands a list with no entries.
        ASSERT_EQ(bool(list), c.count >= 0);
        if (list)
            EXPECT_EQ(int(list->size()), c.count);
    }
    // A bare mapping: multiplier 1 and offset 0 as reals, no output.
    const auto bare = parseLogChannelSetup(
        korr::String("<log_channel_setup><channels><mapping channel=\"a\"/></channels>"
                     "</log_channel_setup>"),
        nullptr);
    // With no definition to link against, parsing still succeeds and only the link is left out.
    ASSERT_TRUE(bare && bare->size() == 1);
    EXPECT_EQ((*bare)[0].multiplier(), vellora::Var::ofDouble(1.0));
    EXPECT_EQ((*bare)[0].offset(), vellora::Var::ofDouble(0.0));
    EXPECT_TRUE((*bare)[0].output.empty());

    // Not XML, or a number that is none: the archive's error.
    EXPECT_THROW(parseLogChannelSetup(korr::String("<log_channel_setup>"), nullptr),
                 korr::Exception);
    // This document is well-formed XML, so the exception comes from converting the multiplier "x"
    // to a number.
    EXPECT_THROW(parseLogChannelSetup(korr::String("<log_channel_setup><channels><mapping "
                                                   "m=\"x\"/></channels></log_channel_setup>"),
                                      nullptr),
                 korr::Exception);
}

TEST_F(ChannelSetup, DefaultsMergeAndDuplicates)
{
    const std::vector<korr::String> names = {korr::String("Engine Speed"), korr::String("X"),
                                             korr::String("Engine Speed")};
    const LogChannelMappingList defaults = defaultLogChannelMappings(names, &definition);
    ASSERT_EQ(defaults.size(), 2u) << "a repeated name once";
    EXPECT_TRUE(defaults[0].target);
    EXPECT_FALSE(defaults[1].target);
    // Default mappings carry an integer 1, unlike parsed ones, whose missing multiplier becomes
    // the real 1.0.
    EXPECT_EQ(defaults[1].multiplier(), vellora::Var::ofInt32(1));

    // Stored: X was linked to Coolant with a factor; the merge keeps the
    // link but not the factor.
    LogChannelMappingList stored = {
        mapping("X", "Coolant", vellora::Var::ofDouble(3), vellora::Var::ofDouble(1))};
    // The merge matches by source name and keeps the order of the defaults: X stays at index 1,
    // its output changes from "X" to "Coolant", and the stored factor 3 is dropped.
    const LogChannelMappingList merged = mergeLogChannelMappings(defaults, stored);
    EXPECT_EQ(merged[1].output, korr::String("Coolant"));
    EXPECT_TRUE(merged[1].target);
    EXPECT_EQ(merged[1].multiplier(), vellora::Var::ofInt32(1));
    EXPECT_FALSE(sameLogChannelMappings(merged, defaults));
    EXPECT_TRUE(sameLogChannelMappings(defaults, defaultLogChannelMappings(names, &definition)));

    // Three onto one: the first line once, then one line per pair.
    LogChannelMappingList three = {
        mapping("A", "Coolant", vellora::Var::ofInt32(1), vellora::Var::ofInt32(0)),
        mapping("B", "Coolant", vellora::Var::ofInt32(1), vellora::Var::ofInt32(0)),
        mapping("C", "Coolant", vellora::Var::ofInt32(1), vellora::Var::ofInt32(0))};
    // One flag is passed to all three reports, so its value after each call shows what that call
    // left in it.
    bool any = false;
    // Three mappings form the pairs A-B, A-C and B-C. A is written once at the start, then each
    // pair writes its second member: B, C and C again, four lines in all.
    EXPECT_EQ(duplicateLogChannelMappingReport(three, &any),
              korr::String("A => Coolant\nB => Coolant\nC => Coolant\nC => Coolant\n"));
    EXPECT_TRUE(any);
    // The flag does not mean that duplicates were found. This list has none, yet the flag is true
    // because Engine Speed is linked; in the last call nothing is linked and it becomes false.
    EXPECT_TRUE(duplicateLogChannelMappingReport(defaults, &any).empty());
    EXPECT_TRUE(any);
    EXPECT_TRUE(
        duplicateLogChannelMappingReport(
            {mapping("A", "none", vellora::Var::ofInt32(1), vellora::Var::ofInt32(0))}, &any)
            .empty());
    EXPECT_FALSE(any);
}

} // namespace
