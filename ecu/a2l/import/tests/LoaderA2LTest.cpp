// The frame of the A2L import: load failures, identity, categories, the
// module passes, module parameters, memory segments, XCP settings, messages,
// source positions, the region passes and the removal of failed objects.
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/import/A2lImportedObjects.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/a2l/import/tests/A2lImportTestSupport.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/XcpTransportSettings.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/Parameter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace loadera2ltest {

using Collect = a2limporttest::CollectingReporter;
using a2limporttest::inModule;

// The path is a label only: the text comes from the buffer, and the name shows up in positions
// such as "dir/engine.a2l(1," and in the identity. The result is narrowed to the definition, so a
// test that needs refusedObjects calls importA2lBuffer itself.
std::shared_ptr<vellora::Vdf> importText(const std::string& text, Collect* collect = nullptr,
                                         vellora::LoaderA2L::Options options = {})
{
    // Overwrites whatever reporter the caller put into options, also with null. A test that wants
    // a reporter has to pass it as collect.
    options.reporter = collect;
    return vellora::importA2lBuffer(korr::String("dir/engine.a2l"), text.data(), text.size(),
                                    options);
}

// Gives tests the frame's own steps.
class FrameLoader : public vellora::LoaderA2L
{
public:
    using LoaderA2L::buildRegionsFromCharacteristics;
    using LoaderA2L::characteristics;
    using LoaderA2L::excludeEmptyRegions;
    using LoaderA2L::LoaderA2L;
    using LoaderA2L::sourceFiles;
};

// The messages of the trace log's warning lines while it lives.
class TraceWarnings
{
public:
    // The raw pointer is taken before the policy is moved into the logger, because after the move
    // the logger owns it and this class has no other way to reach the collected lines.
    TraceWarnings()
    {
        auto policy = std::make_unique<Policy>();
        policy_ = policy.get();
        logger_.emplace(std::make_unique<korr::logging::Logger>(std::move(policy)));
    }
    // A copy's policy_ would point into the logger of the object it was copied from, so copying is
    // ruled out.
    TraceWarnings(const TraceWarnings&) = delete;
    TraceWarnings& operator=(const TraceWarnings&) = delete;

    // Returns a copy, so a test can take the lines out of the scope of the trace and look at them
    // after the logger is gone.
    std::vector<std::string> lines() const { return policy_->lines; }

private:
    struct Policy : korr::logging::LoggerPolicy
    {
        // Keeps the text behind the mark unchanged and drops every line without the mark. A log
        // line that ends in "<Warning> :missing" is stored as "missing", so tests can compare
        // whole messages without the log's own prefix.
        void write(const std::string& line) override
        {
            const std::string mark = "<Warning> :";
            if (const auto at = line.find(mark); at != std::string::npos)
                lines.push_back(line.substr(at + mark.size()));
        }
        // Nothing is buffered: write() has already stored the line.
        void flush() override {}
        std::vector<std::string> lines;
    };
    // Not owned. It points at the policy held by the logger in logger_ and is valid only as long
    // as that logger is.
    Policy* policy_;
    // Optional so that the constructor body can create it late, once policy_ has been taken from
    // the policy that is then handed over.
    std::optional<korr::logging::ScopedGlobalLogger> logger_;
};

// Converts to UTF-8 strings so that a whole list can be compared with string literals in one
// expectation and is readable when it fails.
std::vector<std::string> texts(const std::vector<korr::String>& list)
{
    std::vector<std::string> out;
    for (const korr::String& s : list)
        out.push_back(s.toUtf8());
    return out;
}

} // namespace loadera2ltest

namespace {

using loadera2ltest::Collect;
using loadera2ltest::FrameLoader;
using loadera2ltest::importText;
using loadera2ltest::inModule;
using loadera2ltest::texts;

// With a reporter, a failed parse has two outlets: the messages go to the reporter and
// korr::ArchiveException is raised. The exception text must be built from the last message
// reported, so the test compares the two instead of fixing the parser's wording.
TEST(A2lImportLoad, AFailedParseRaisesWithTheLastMessage)
{
    Collect collect;
    const std::string text = "/begin PROJECT p \"\"\n/begin MODULE m \"\"\n/end PROJECT\n";
    try {
        importText(text, &collect);
        FAIL() << "no exception";
    } catch (const korr::ArchiveException& e) {
        // Must stop the test when nothing was reported, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(collect.messages.empty());
        const A2L::Report& last = collect.messages.back();
        const std::string what = korr::String(e.what()).toUtf8();
        // rfind with position 0 tests for a prefix: it can match at the start only. The line
        // number in parentheses and the message text follow further down in the exception text.
        EXPECT_EQ(what.rfind("Failed to load A2L file: ", 0), 0u) << what;
        EXPECT_NE(what.find("\ndir/engine.a2l (" + std::to_string(last.line) + ")\n"),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find(last.text), std::string::npos) << what;
    }
}

TEST(A2lImportLoad, WithoutAReporterAParseErrorRaisesAndWarningsPass)
{
    // The exception type depends on the reporter: without one it is A2L::ReporterError, not the
    // korr::ArchiveException of the test above.
    EXPECT_THROW(importText("/begin PROJECT p \"\" /begin MODULE m \"\" /end PROJECT"),
                 A2L::ReporterError);
    // A DEPOSIT warning and a second module: the import goes on, the
    // warnings go to the trace log.
    const std::string text = "/begin PROJECT p \"\" /begin MODULE m \"\" /begin MOD_COMMON \"\" "
                             "DEPOSIT DIFFERENCE /end MOD_COMMON /end MODULE /begin MODULE n \"\" "
                             "/end MODULE /end PROJECT";
    // Installed after the failing import, so the two lines counted below come from the second
    // import alone.
    loadera2ltest::TraceWarnings trace;
    auto vdf = importText(text);
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->name(), korr::String("m"));
    const std::vector<std::string> lines = trace.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Multiple MODULEs are not supported"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind("dir/engine.a2l(1,", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("DEPOSIT mode other than ABSOLUTE is not supported"), std::string::npos)
        << lines[1];
}

// A module whose objects the import all refuses is told from an empty one:
// the result counts the refused objects, and without a reporter the reasons
// are in the trace log (with a reporter they go to it alone).
TEST(A2lImportLoad, TheResultCountsTheRefusedObjects)
{
    // Present in the bodies so that the warning about a missing MOD_COMMON does not mix with the
    // warnings about refused objects.
    const std::string common = "/begin MOD_COMMON \"\" /end MOD_COMMON\n";
    const std::string refused =
        "/begin MEASUREMENT v \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0 "
        "/begin VIRTUAL a /end VIRTUAL /end MEASUREMENT\n"
        "/begin MEASUREMENT n \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 /end MEASUREMENT\n"
        "/begin BLOB b \"\" 0x3000 16 /end BLOB\n";
    const std::string imported =
        "/begin MEASUREMENT ok \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x10 "
        "/end MEASUREMENT\n";
    // An empty traced list together with refused above 0 means that only the number of warnings is
    // checked. The DEPOSIT case expects 4 refused and 0 imported: the object that would import
    // counts as refused too, because the module is given up before its objects are read.
    struct Case
    {
        const char* name;
        std::string body;
        bool withReporter;
        std::size_t refused;
        int objects;
        std::vector<std::string> traced; // a piece of each warning line, in order
    } cases[] = {
        {"an empty module", common, false, 0, 0, {}},
        {"every object refused",
         common + refused,
         false,
         3,
         0,
         {"dir/engine.a2l(5,", "Virtual Measurement v not supported", "dir/engine.a2l(6,",
          "n: Could not determine object address/size", "dir/engine.a2l(7,",
          "b: BLOB not supported"}},
        {"one imported, the others refused", common + imported + refused, false, 3, 1, {}},
        {"with a reporter", common + refused, true, 3, 0, {}},
        {"an unsupported DEPOSIT: no object is looked at",
         "/begin MOD_COMMON \"\" DEPOSIT DIFFERENCE /end MOD_COMMON\n" + imported + refused,
         false,
         4,
         0,
         {"DEPOSIT mode other than ABSOLUTE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = inModule(c.body);
        Collect collect;
        vellora::LoaderA2L::Options options;
        if (c.withReporter)
            options.reporter = &collect;
        // Declared outside the block below so that the lines survive the trace, which is limited
        // to the import itself.
        std::vector<std::string> lines;
        vellora::A2lImportResult result;
        {
            loadera2ltest::TraceWarnings trace;
            result = vellora::importA2lBuffer(korr::String("dir/engine.a2l"), text.data(),
                                              text.size(), options);
            lines = trace.lines();
        }
        ASSERT_TRUE(result.definition);
        EXPECT_EQ(result.refusedObjects, c.refused);
        EXPECT_EQ(result.definition->valueObjectCount(), c.objects);
        // With a reporter the trace log has to stay silent, and the reporter gets one message for
        // each of the three refused objects.
        if (c.withReporter) {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(collect.messages.size(), 3u);
            continue;
        }
        if (c.traced.empty() && c.refused > 0) {
            EXPECT_EQ(lines.size(), c.refused);
            continue;
        }
        // The index is neither reset nor moved on after a hit. This enforces the order of the
        // pieces but lets two of them match the same line: "dir/engine.a2l(5," and "Virtual
        // Measurement v not supported" both hit the first warning, then "dir/engine.a2l(6," moves
        // on to the second. A missing piece runs the index to the end, and all later ones fail
        // with it.
        std::size_t line = 0;
        for (const std::string& piece : c.traced) {
            while (line < lines.size() && lines[line].find(piece) == std::string::npos)
                ++line;
            EXPECT_LT(line, lines.size()) << "no warning with \"" << piece << "\"";
        }
        if (c.refused == 0)
            EXPECT_TRUE(lines.empty());
    }
}

// Gives every source of the identity its own value, so a mix-up shows: the project has version
// "V7" and the module "MV", and the two long names differ as well.
TEST(A2lImportLoad, IdentityOfTheFile)
{
    const std::string text = "/begin PROJECT proj \"Long P\" /begin HEADER \"\" VERSION \"V7\" "
                             "/end HEADER /begin MODULE mod \"Long M\" /begin MOD_PAR \"\" "
                             "ADDR_EPK 0x8000 ADDR_EPK 0x9000 EPK \"EPK-1\" ECU \"ECU-X\" "
                             "VERSION \"MV\" /end MOD_PAR /end MODULE /end PROJECT";
    auto vdf = importText(text);
    const vellora::EcuIdentity& id = vdf->identity();
    EXPECT_EQ(id.stringValue("Path"), "dir/engine.a2l");
    EXPECT_EQ(id.stringValue("FileName"), "engine");
    EXPECT_EQ(id.stringValue("DefinitionType"), "A2L");
    // The digest covers exactly the bytes handed to the import.
    EXPECT_EQ(id.stringValue("FileSha1"), vellora::sha1Text(text.data(), text.size()));
    EXPECT_EQ(id.stringValue("ProjectName"), "proj");
    EXPECT_EQ(id.stringValue("ProjectLongID"), "Long P");
    EXPECT_EQ(id.stringValue("ProjectVersion"), "V7");
    EXPECT_EQ(id.stringValue("ModuleName"), "mod");
    EXPECT_EQ(id.stringValue("ModuleLongID"), "Long M");
    EXPECT_EQ(id.stringValue("EPK"), "EPK-1");
    EXPECT_EQ(id.stringValue("ECU"), "ECU-X");
    EXPECT_EQ(id.stringValue("ModuleVersion"), "MV");
    // Of the two ADDR_EPK entries the first one counts: 0x8000 is 32768, while the second would
    // give 36864. It is looked up in the JSON because it is stored there as a number, without
    // quotes.
    EXPECT_NE(id.toJson().find("\"ADDR_EPK\":32768"), std::string::npos) << id.toJson();
    EXPECT_EQ(id.name(), "mod");
    EXPECT_EQ(vdf->name(), korr::String("mod"));
    // The definition's version is the one in MOD_PAR, not the one in the project's HEADER.
    EXPECT_EQ(vdf->version(), korr::String("MV"));
    EXPECT_EQ(vdf->filePath(), korr::String("dir/engine.a2l"));
    EXPECT_EQ(vdf->defaultProtocol().kind, vellora::ProtocolKind::Xcp);
    // The input has no MOD_COMMON, so this is the default byte order.
    EXPECT_EQ(vdf->endianMode(), vellora::EndianMode::LittleEndian);
    EXPECT_TRUE(vdf->isFromA2l);
}

TEST(A2lImportLoad, TheNameIsTheModules)
{
    // Project and module have different names, and there is no MOD_PAR or MOD_COMMON to take part
    // in the naming.
    auto vdf = importText("/begin PROJECT p \"\" /begin MODULE m \"\" /end MODULE /end PROJECT");
    EXPECT_EQ(vdf->identity().name(), "m");
}

// An input that holds nothing to import (empty, not A2L, no PROJECT, a
// PROJECT without MODULE) ends as a failed parse does: the message goes to
// the reporter, then korr::ArchiveException names it; without a reporter
// A2L::ReporterError is raised for it.
TEST(A2lImportLoad, InputWithoutProjectOrModuleFails)
{
    // The line is 0 where the input holds no word that could be blamed: empty, a comment only, or
    // just the version statement. Otherwise it is the line of the first word found in place of
    // PROJECT, such as 3 for the stray MODULE, or the line of the PROJECT that has no MODULE.
    struct Case
    {
        const char* text;
        int code;
        const char* codeName;
        int line;
        const char* message;
    };
    const char* const noProject = "No PROJECT in the input: it is empty or not an A2L file";
    const Case cases[] = {
        {"", 2001, "Expected PROJECT", 0, noProject},
        {"  \n/* only a comment */\n", 2001, "Expected PROJECT", 0, noProject},
        {"Hello\nthis is a letter\n", 2001, "Expected PROJECT", 1, noProject},
        {"ASAP2_VERSION 1 71\n\nMODULE m \"\" 0x10\n", 2001, "Expected PROJECT", 3, noProject},
        {"ASAP2_VERSION 1 71\n", 2001, "Expected PROJECT", 0, noProject},
        {"ASAP2_VERSION 1 71\n/begin PROJECT p \"\"\n/end PROJECT\n", 3010, "Required object", 2,
         "PROJECT p has no MODULE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Collect collect;
        try {
            importText(c.text, &collect);
            ADD_FAILURE() << "no exception";
        } catch (const korr::ArchiveException& e) {
            // Exactly one message: the failure must not be reported a second time on the way to
            // the exception.
            ASSERT_EQ(collect.messages.size(), 1u);
            const A2L::Report& m = collect.messages[0];
            EXPECT_EQ(m.code, c.code);
            EXPECT_EQ(m.text, c.message);
            EXPECT_EQ(m.file, "dir/engine.a2l");
            EXPECT_EQ(m.line, c.line);
            // Here the exception text is compared as a whole. It has three lines: the prefix with
            // the name of the code, the file with the line number in parentheses, and the message.
            EXPECT_EQ(korr::String(e.what()).toUtf8(),
                      std::string("Failed to load A2L file: ") + c.codeName + "\ndir/engine.a2l (" +
                          std::to_string(c.line) + ")\n" + c.message);
        }
        // The same input again without a reporter. The code has to be the same, though the
        // exception type is another.
        try {
            importText(c.text);
            ADD_FAILURE() << "no exception without a reporter";
        } catch (const A2L::ReporterError& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }
}

// The categories exist even when the module holds no objects. Their order matters, because the
// children refer to their parent by index: "A2L" is at 0 with parent -1, and the other three name
// 0 as their parent.
TEST(A2lImportLoad, FourFixedCategoriesAndTheSourceFileList)
{
    auto vdf = importText(inModule(""));
    ASSERT_EQ(vdf->categoryCount(), 4);
    const char* names[] = {"A2L", "A2L.Measurements", "A2L.Characteristics", "A2L.AxisPoints"};
    const char* titles[] = {"A2L", "Measurements", "Characteristics", "Axis Points"};
    for (int i = 0; i < 4; ++i) {
        const vellora::Category* c = vdf->categoryAt(i);
        EXPECT_EQ(c->name(), korr::String(names[i]));
        EXPECT_EQ(c->title(), korr::String(titles[i]));
        EXPECT_EQ(c->parentIndex(), i == 0 ? -1 : 0);
    }
    const auto* files = vdf->findStringList(korr::String("_srcfiles"));
    ASSERT_NE(files, nullptr);
    // The first entry of such a list is the list's own name. No object was imported, so no source
    // file follows it.
    EXPECT_EQ(texts(*files), std::vector<std::string>{"_srcfiles"});
}

// The second module asks for MSB_FIRST. If any of it were read, the byte order would come out as
// BigEndian, so the LittleEndian at the end shows that it was left alone.
TEST(A2lImportModule, SecondModuleWarnsAndOnlyTheFirstCounts)
{
    Collect collect;
    const std::string text =
        "/begin PROJECT p \"\"\n/begin MODULE first \"\" /begin MOD_COMMON \"\" "
        "/end MOD_COMMON /end MODULE\n"
        "/begin MODULE second \"\" /begin MOD_COMMON \"\" BYTE_ORDER MSB_FIRST "
        "/end MOD_COMMON /end MODULE\n/end PROJECT\n";
    auto vdf = importText(text, &collect);
    ASSERT_EQ(collect.messages.size(), 1u);
    EXPECT_EQ(collect.messages[0].code, 4004);
    EXPECT_EQ(collect.messages[0].text,
              "Multiple MODULEs are not supported; Only the first module will be loaded.");
    EXPECT_EQ(collect.messages[0].line, 3);
    EXPECT_EQ(vdf->name(), korr::String("first"));
    EXPECT_EQ(vdf->endianMode(), vellora::EndianMode::LittleEndian);
}

// MOD_COMMON is optional: without it the module is imported whole with the
// defaults of what it would set, after one warning.
TEST(A2lImportModule, ModuleWithoutModCommonIsImportedWithTheDefaults)
{
    Collect collect;
    // Holds one item for each later step: module parameters, XCP settings, a record layout, a
    // measurement and a characteristic. Each has its own expectation below, so a module pass that
    // stopped early for lack of MOD_COMMON would be noticed.
    auto vdf = importText(
        inModule("/begin MOD_PAR \"\" ECU_CALIBRATION_OFFSET 16 "
                 "SYSTEM_CONSTANT \"A\" \"1\" /end MOD_PAR\n"
                 "/begin IF_DATA XCP /begin XCP_ON_CAN CAN_ID_MASTER 0x10 "
                 "/end XCP_ON_CAN /end IF_DATA\n"
                 "/begin RECORD_LAYOUT rw FNC_VALUES 1 UWORD ROW_DIR DIRECT /end RECORD_LAYOUT\n"
                 "/begin MEASUREMENT speed \"\" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x10 "
                 "/end MEASUREMENT\n"
                 "/begin CHARACTERISTIC idle \"\" VALUE 0x2000 rw 0 NO_COMPU_METHOD 0 1 "
                 "/end CHARACTERISTIC"),
        &collect);
    // Exactly one warning: the steps that use the defaults must not complain again.
    ASSERT_EQ(collect.messages.size(), 1u);
    EXPECT_EQ(collect.messages[0].code, 4000);
    EXPECT_EQ(collect.messages[0].text,
              "mod: No MOD_COMMON; the defaults BYTE_ORDER MSB_LAST and DEPOSIT ABSOLUTE are used");
    EXPECT_EQ(collect.messages[0].line, 3);
    ASSERT_TRUE(vdf->xcpSettings.can);
    EXPECT_EQ(vdf->xcpSettings.can->masterId, 0x10u);
    EXPECT_EQ(vdf->endianMode(), vellora::EndianMode::LittleEndian);
    EXPECT_EQ(vdf->calibrationOffset(), 16);
    EXPECT_NE(vdf->findStringList(korr::String("SYSTEM_CONSTANTS")), nullptr);
    EXPECT_EQ(vdf->name(), korr::String("mod"));
    // The two kinds of object are found through different lookups: the measurement as a parameter,
    // the VALUE characteristic as an option.
    EXPECT_NE(vdf->findParameter(korr::String("speed")), nullptr);
    EXPECT_NE(vdf->findOption(korr::String("idle")), nullptr);
    EXPECT_EQ(vdf->categoryCount(), 4);
}

TEST(A2lImportModule, ByteOrderAndDeposit)
{
    using E = vellora::EndianMode;
    // The last row combines a byte order with a refused DEPOSIT. The byte order is still expected
    // to be BigEndian, so it has to be set before the DEPOSIT check ends the module pass.
    struct Case
    {
        const char* common;
        E byteOrder;
        bool refused;
    };
    const Case cases[] = {
        {"BYTE_ORDER MSB_LAST", E::LittleEndian, false},
        {"BYTE_ORDER LITTLE_ENDIAN", E::LittleEndian, false},
        {"BYTE_ORDER MSB_FIRST", E::BigEndian, false},
        {"BYTE_ORDER BIG_ENDIAN", E::BigEndian, false},
        {"BYTE_ORDER MSB_FIRST_MSW_LAST", E::MsbFirstMswLast, false},
        {"BYTE_ORDER MSB_LAST_MSW_FIRST", E::MsbLastMswFirst, false},
        {"DEPOSIT ABSOLUTE", E::LittleEndian, false},
        {"BYTE_ORDER MSB_FIRST DEPOSIT DIFFERENCE", E::BigEndian, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.common);
        Collect collect;
        // The system constant is a probe: its list exists only if the pass went on from MOD_COMMON
        // to the module parameters.
        auto vdf = importText(
            inModule(
                std::string("/begin MOD_COMMON \"\" ") + c.common +
                " /end MOD_COMMON /begin MOD_PAR \"\" SYSTEM_CONSTANT \"A\" \"1\" /end MOD_PAR"),
            &collect);
        EXPECT_EQ(vdf->endianMode(), c.byteOrder);
        if (c.refused) {
            ASSERT_EQ(collect.messages.size(), 1u);
            EXPECT_EQ(collect.messages[0].code, 4004);
            EXPECT_EQ(collect.messages[0].text,
                      "DEPOSIT mode other than ABSOLUTE is not supported");
            // The module stops there: no module parameters, the name stays
            // the identity's.
            EXPECT_EQ(vdf->findStringList(korr::String("SYSTEM_CONSTANTS")), nullptr);
        } else {
            EXPECT_TRUE(collect.messages.empty());
            EXPECT_NE(vdf->findStringList(korr::String("SYSTEM_CONSTANTS")), nullptr);
        }
    }
}

// MOD_PAR stands before MOD_COMMON here, so the result must not depend on their order in the text.
// The offset is negative to show that its sign is kept.
TEST(A2lImportModule, ModuleParametersAndSystemConstants)
{
    auto vdf = importText(inModule("/begin MOD_PAR \"\" ECU_CALIBRATION_OFFSET -32 "
                                   "SYSTEM_CONSTANT \"A\" \"1\" SYSTEM_CONSTANT \"B\" \"2\" "
                                   "SYSTEM_CONSTANT \"A\" \"3\" SYSTEM_CONSTANT \"a\" \"4\" "
                                   "/end MOD_PAR /begin MOD_COMMON \"\" /end MOD_COMMON"));
    EXPECT_EQ(vdf->calibrationOffset(), -32);
    const auto* constants = vdf->findStringList(korr::String("SYSTEM_CONSTANTS"));
    ASSERT_NE(constants, nullptr);
    // After its own name the list holds name and value in turn. A repeated name keeps a single
    // pair with the later value, so "A" ends with "3". Names are case-sensitive, so "a" is a
    // separate entry.
    EXPECT_EQ(texts(*constants),
              (std::vector<std::string>{"SYSTEM_CONSTANTS", "A", "3", "B", "2", "a", "4"}));
}

TEST(A2lImportXcp, ProtocolLayerTimeouts)
{
    // The first number of PROTOCOL_LAYER is not a time-out; the seven after it are. A missing one
    // becomes 500, but a written 0 stays 0: "0x0104 10 20" gives 10, 20 and five times 500.
    // Numbers past the seventh time-out are ignored.
    struct Case
    {
        const char* items;
        std::array<std::uint32_t, 7> timeouts;
    };
    const Case cases[] = {
        {"0x104 1000 2000 0 0 0 0 0", {1000, 2000, 0, 0, 0, 0, 0}},
        {"0x0104 10 20", {10, 20, 500, 500, 500, 500, 500}},
        {"0x0104", {500, 500, 500, 500, 500, 500, 500}},
        {"0x0104 1 2 3 4 5 6 7 8 9 BYTE_ORDER_MSB_LAST", {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto vdf = importText(inModule(std::string("/begin IF_DATA XCP /begin PROTOCOL_LAYER ") +
                                       c.items + " /end PROTOCOL_LAYER /end IF_DATA"));
        EXPECT_EQ(vdf->xcp.timeouts, c.timeouts);
    }
    // Without PROTOCOL_LAYER the time-outs stay unset; a later IF_DATA XCP
    // overwrites an earlier one.
    EXPECT_EQ(importText(inModule(""))->xcp.timeouts, (std::array<std::uint32_t, 7>{}));
    auto vdf = importText(inModule("/begin IF_DATA XCP /begin PROTOCOL_LAYER 1 9 /end "
                                   "PROTOCOL_LAYER /end IF_DATA /begin IF_DATA XCP /begin "
                                   "PROTOCOL_LAYER 1 8 /end PROTOCOL_LAYER /end IF_DATA"));
    EXPECT_EQ(vdf->xcp.timeouts[0], 8u);
    // 0x100000000 is one more than 32 bits can hold. It has to raise, because cutting it down
    // would silently give a time-out of 0.
    EXPECT_THROW(importText(inModule("/begin IF_DATA XCP /begin PROTOCOL_LAYER 1 0x100000000 "
                                     "/end PROTOCOL_LAYER /end IF_DATA")),
                 A2L::bad_numeric_cast);
}

TEST(A2lImportXcp, SeedAndKeyLibrariesInFileOrder)
{
    vellora::LoaderA2L::Options options;
    // The folder does not exist, and the import still succeeds: it hands the path on and does not
    // open anything in it.
    options.seedAndKeyFolder = korr::String("/nonexistent/seedkey");
    // The entries are found by their keyword, wherever they stand. The extra number after the
    // first name is passed over. A keyword followed by an unquoted word gives no library, and it
    // must not swallow the entry that comes next.
    auto vdf = importText(inModule("/begin IF_DATA XCP /begin PROTOCOL_LAYER 1 "
                                   "SEED_AND_KEY_EXTERNAL_FUNCTION \"First.dll\" 2 "
                                   "SEED_AND_KEY_EXTERNAL_FUNCTION NotAString "
                                   "SEED_AND_KEY_EXTERNAL_FUNCTION \"Second.dll\" "
                                   "/end PROTOCOL_LAYER /end IF_DATA"),
                          nullptr, options);
    // Only the names, in file order, and the folder: the XCP master loads
    // the libraries.
    EXPECT_EQ(vdf->xcpSettings.seedAndKeyLibraries,
              (std::vector<korr::String>{korr::String("First.dll"), korr::String("Second.dll")}));
    EXPECT_EQ(vdf->xcpSettings.seedAndKeyFolder, korr::String("/nonexistent/seedkey"));
    EXPECT_TRUE(importText(inModule("/begin IF_DATA XCP /begin PROTOCOL_LAYER 1 /end "
                                    "PROTOCOL_LAYER /end IF_DATA"))
                    ->xcpSettings.seedAndKeyLibraries.empty());
}

TEST(A2lImportXcp, TransportRecordsReachTheDefinition)
{
    // CAN and TCP come from the first IF_DATA and UDP from the second. All three must be there at
    // the end, so a later IF_DATA does not clear the transports it does not mention.
    auto vdf = importText(inModule(
        "/begin IF_DATA XCP /begin XCP_ON_CAN 0x100 CAN_ID_MASTER 1 /end XCP_ON_CAN "
        "/begin XCP_ON_TCP_IP 0x100 5555 ADDRESS \"10.0.0.1\" /end XCP_ON_TCP_IP /end IF_DATA\n"
        "/begin IF_DATA XCP /begin XCP_ON_UDP_IP 0x100 6666 /end XCP_ON_UDP_IP /end IF_DATA"));
    // Stops the test before the lines below go through a setting that is not there.
    ASSERT_TRUE(vdf->xcpSettings.can && vdf->xcpSettings.tcp && vdf->xcpSettings.udp);
    EXPECT_EQ(vdf->xcpSettings.can->masterId, 1u);
    EXPECT_EQ(vdf->xcpSettings.tcp->address, "10.0.0.1");
    EXPECT_EQ(vdf->xcpSettings.udp->port, 6666);
    // A copy of the definition shares them.
    vellora::Vdf copy(*vdf);
    EXPECT_EQ(copy.xcpSettings.tcp, vdf->xcpSettings.tcp);
    // The fixed blocks, which definition files keep and the XCP master
    // reads, are their images.
    EXPECT_EQ(vdf->xcp.can, vdf->xcpSettings.can->toImage());
    EXPECT_EQ(vdf->xcp.tcp, vdf->xcpSettings.tcp->toImage());
    EXPECT_EQ(vdf->xcp.udp, vdf->xcpSettings.udp->toImage());
    // The copy must carry equal fixed blocks too, not only the settings they were made from.
    EXPECT_EQ(copy.xcp, vdf->xcp);
}

// Looks at the one byte of the CAN image that holds the flag. It has to be 0 both when the CAN
// block does not ask for the maximum DLC and when there is no CAN block at all.
TEST(A2lImportXcp, TheCanBlockCarriesTheMaximumDlcFlag)
{
    struct Case
    {
        const char* name;
        const char* ifData;
        std::uint8_t flag;
    };
    const Case cases[] = {
        {"required", "/begin XCP_ON_CAN 0x100 CAN_ID_MASTER 1 MAX_DLC_REQUIRED /end XCP_ON_CAN", 1},
        {"not required", "/begin XCP_ON_CAN 0x100 CAN_ID_MASTER 1 /end XCP_ON_CAN", 0},
        {"no CAN block", "/begin XCP_ON_TCP_IP 0x100 5555 /end XCP_ON_TCP_IP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vdf =
            importText(inModule(std::string("/begin IF_DATA XCP ") + c.ifData + " /end IF_DATA"));
        EXPECT_EQ(vdf->xcp.can[A2L::XcpCanSettings::kImageMaxDlcRequired], c.flag);
    }
    // A later XCP IF_DATA replaces the block of an earlier one.
    auto vdf = importText(inModule(
        "/begin IF_DATA XCP /begin XCP_ON_CAN MAX_DLC_REQUIRED /end XCP_ON_CAN /end IF_DATA\n"
        "/begin IF_DATA XCP /begin XCP_ON_CAN CAN_ID_SLAVE 2 /end XCP_ON_CAN /end IF_DATA"));
    EXPECT_EQ(vdf->xcp.can[A2L::XcpCanSettings::kImageMaxDlcRequired], 0);
    EXPECT_EQ(A2L::XcpCanSettings::fromImage(vdf->xcp.can).slaveId, 2u);
}

TEST(A2lImportSegments, RegionsFromMemorySegments)
{
    // The kind follows from the memory type alone: FLASH gives 4 for s1 and for BSW_Cals. Whether
    // the region is present follows from the program type: DATA and CALIBRATION_VARIABLES are,
    // CODE and VARIABLES are not. BSW_Cals is DATA and still absent, because its name is in the
    // default set of excluded segments.
    struct Case
    {
        const char* name;
        const char* prg;
        const char* memory;
        int kind;
        bool present;
    };
    const Case cases[] = {
        {"s1", "DATA", "FLASH", 4, true},       {"s2", "CALIBRATION_VARIABLES", "RAM", 5, true},
        {"s3", "CODE", "EEPROM", 6, false},     {"s4", "VARIABLES", "EPROM", 7, false},
        {"s5", "DATA", "REGISTER", 8, true},    {"s6", "DATA", "ROM", 9, true},
        {"s7", "DATA", "NOT_IN_ECU", 10, true}, {"BSW_Cals", "DATA", "FLASH", 4, false},
    };
    // All segments get the same address range. Overlapping segments are neither merged nor
    // dropped: each one makes its own region, in file order, so a case and its region share an
    // index.
    std::string segments;
    for (const Case& c : cases)
        segments += std::string("/begin MEMORY_SEGMENT ") + c.name + " \"about " + c.name + "\" " +
                    c.prg + " " + c.memory +
                    " INTERN 0x1000 0x20 -1 -1 -1 -1 -1 /end MEMORY_SEGMENT\n";
    const std::string text = inModule(
        "/begin MOD_COMMON \"\" /end MOD_COMMON /begin MOD_PAR \"\" " + segments + "/end MOD_PAR");
    auto vdf = importText(text);
    ASSERT_EQ(vdf->regionCount(), int(std::size(cases)));
    for (int i = 0; i < vdf->regionCount(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const vellora::Region* r = vdf->regionAt(i);
        EXPECT_EQ(r->name(), korr::String(c.name));
        EXPECT_EQ(r->description(), korr::String("about ") + korr::String(c.name));
        EXPECT_EQ(r->kind(), c.kind);
        EXPECT_EQ(r->isPresent(), c.present);
        EXPECT_EQ(r->layoutKind(), 3);
        EXPECT_EQ(r->start(), 0x1000u);
        EXPECT_EQ(r->size(), 0x20u);
        EXPECT_EQ(r->addressExtension(), 0);
    }
    // Switched off, and with another excluded set.
    vellora::LoaderA2L::Options off;
    // No regions at all, as opposed to regions that are there but not present.
    off.importMemorySegments = false;
    EXPECT_EQ(importText(text, nullptr, off)->regionCount(), 0);
    vellora::LoaderA2L::Options none;
    // Index 7 is BSW_Cals. With an empty excluded set only its program type counts, and DATA makes
    // it present.
    none.excludedSegments.clear();
    EXPECT_TRUE(importText(text, nullptr, none)->regionAt(7)->isPresent());
}

// A segment whose bytes every calibration would keep is bounded; one that no
// calibration keeps (code) is imported whatever its size.
TEST(A2lImportSegments, OversizedCalibrationSegmentsAreRefused)
{
    // Varies only the program type and the size, so the outcomes below can differ for no other
    // reason.
    auto segmentsOf = [](const char* program, const char* size) {
        return inModule(std::string("/begin MOD_COMMON \"\" /end MOD_COMMON /begin MOD_PAR \"\" "
                                    "/begin MEMORY_SEGMENT big \"\" ") +
                        program + " FLASH INTERN 0x0 " + size +
                        " -1 -1 -1 -1 -1 /end MEMORY_SEGMENT /end MOD_PAR");
    };
    // The three lines set the two sides apart: 0xFFFFFFFF bytes of DATA raise, 0x10000000 bytes of
    // DATA are accepted with their exact size, and the size refused for DATA passes unchanged for
    // CODE.
    EXPECT_THROW(importText(segmentsOf("DATA", "0xFFFFFFFF")), vellora::VdfRegionTooLargeException);
    EXPECT_EQ(importText(segmentsOf("DATA", "0x10000000"))->regionAt(0)->size(), 0x10000000u);
    EXPECT_EQ(importText(segmentsOf("CODE", "0xFFFFFFFF"))->regionAt(0)->size(), 0xFFFFFFFFu);
}

TEST(A2lImportSegments, XcpSegmentChecksumMappingAndPages)
{
    // Three IF_DATA blocks in one segment. The one named OTHER is full of nines, and none of them
    // may reach the result. The last XCP block has only a segment number, so it replaces 1 with 7
    // and leaves the numbers 2 to 5 of the first block as they were.
    const std::string text = inModule(
        "/begin MOD_COMMON \"\" /end MOD_COMMON /begin MOD_PAR \"\"\n"
        "/begin MEMORY_SEGMENT cal \"\" DATA FLASH INTERN 0x80000000 0x100 -1 -1 -1 -1 -1\n"
        "/begin IF_DATA XCP /begin SEGMENT 1 2 3 4 5 /begin CHECKSUM XCP_CRC_16_CITT "
        "MAX_BLOCK_SIZE 16 /end CHECKSUM\n"
        "/begin PAGE 0x01 ECU_ACCESS_WITH_XCP_ONLY XCP_READ_ACCESS_WITH_XCP_ONLY "
        "XCP_WRITE_ACCESS_NOT_ALLOWED /end PAGE\n"
        "/begin ADDRESS_MAPPING 0x80000000 0x10000 0x100 /end ADDRESS_MAPPING\n"
        "/end SEGMENT /end IF_DATA\n"
        "/begin IF_DATA OTHER /begin SEGMENT 9 9 9 9 9 /end SEGMENT /end IF_DATA\n"
        "/begin IF_DATA XCP /begin SEGMENT 7 /begin PAGE 2 ECU_ACCESS_SOMETIMES "
        "XCP_READ_ACCESS_DONT_CARE XCP_WRITE_ACCESS_WITH_XCP_ONLY INIT_SEGMENT 1 /end PAGE "
        "/begin CHECKSUM XCP_UNKNOWN /end CHECKSUM /end SEGMENT /end IF_DATA\n"
        "/end MEMORY_SEGMENT /end MOD_PAR");
    auto vdf = importText(text);
    ASSERT_EQ(vdf->regionCount(), 1);
    const vellora::Region* r = vdf->regionAt(0);
    const vellora::XcpSegmentInfo& info = r->xcpSegment();
    EXPECT_EQ(info.segmentNumber, 7); // the later IF_DATA overwrites
    EXPECT_EQ(info.pageCount, 2);
    EXPECT_EQ(info.addressExtension, 3);
    EXPECT_EQ(info.compressionMethod, 4);
    EXPECT_EQ(info.encryptionMethod, 5);
    EXPECT_EQ(info.checksumType, vellora::XcpChecksumType::Crc16Ccitt); // an unknown word leaves it
    EXPECT_EQ(info.mappingSource, 0x80000000u);
    EXPECT_EQ(info.mappingDestination, 0x10000u);
    EXPECT_EQ(info.mappingLength, 0x100u);
    // Pages add up over the XCP blocks, while the segment number is overwritten.
    ASSERT_EQ(info.pages.size(), 2u);
    using A = vellora::XcpPageAccess;
    // The access fields stand in the order ECU, XCP read, XCP write. The last field is the
    // INIT_SEGMENT value, or -1 when the page has none.
    EXPECT_EQ(info.pages[0],
              (vellora::XcpPageInfo{1, A::WithXcpOnly, A::WithXcpOnly, A::NotAllowed, -1}));
    // ECU_ACCESS_SOMETIMES is not one of the access words, and the page is kept with DontCare in
    // its place.
    EXPECT_EQ(info.pages[1],
              (vellora::XcpPageInfo{2, A::DontCare, A::DontCare, A::WithXcpOnly, 1}));
    // The region takes its address extension from the third number of the XCP SEGMENT. The
    // segments without XCP data in the test above have 0.
    EXPECT_EQ(r->addressExtension(), 3);
    EXPECT_EQ(r->start(), 0x80000000u);
    // The definition file's fixed image of the description.
    EXPECT_EQ(r->xcpMapping()[2], 3);
    EXPECT_EQ(r->xcpMapping()[12], 0x00);
    EXPECT_EQ(r->xcpMapping()[15], 0x80);
}

// The page count of 256 is one more than a byte can hold. It has to raise instead of turning into
// 0.
TEST(A2lImportSegments, SegmentValuesThatDoNotFitRaise)
{
    EXPECT_THROW(importText(inModule("/begin MOD_COMMON \"\" /end MOD_COMMON /begin MOD_PAR \"\" "
                                     "/begin MEMORY_SEGMENT s \"\" DATA FLASH INTERN 0 1 -1 -1 -1 "
                                     "-1 -1 /begin IF_DATA XCP /begin SEGMENT 0 256 0 0 0 /end "
                                     "SEGMENT /end IF_DATA /end MEMORY_SEGMENT /end MOD_PAR")),
                 A2L::bad_numeric_cast);
}

TEST(A2lImportMessages, ReportAtWithAndWithoutReporter)
{
    const std::string text = inModule("/begin MOD_COMMON \"\" /end MOD_COMMON");
    // Without a reporter the loader's own messages go to the trace log and
    // are not kept; warnings of the parser go there too, errors raise.
    {
        loadera2ltest::TraceWarnings trace;
        vellora::LoaderA2L loader(vellora::LoaderA2L::Options{});
        // The order is fixed: the text is parsed into file() first, then load() builds the
        // definition from it. The calls below take the parsed module from file() as the place of
        // their message.
        loader.file().load("t.a2l", text.data(), text.size());
        loader.load(korr::String("t.a2l"), 0, "");
        // Code 2005 raises when it goes through report() further down. Through reportAt() it is
        // only written to the trace log, and with no object given the line has no position.
        loader.reportAt(2005, "missing", nullptr);
        loader.reportAt(3010, "needs a table", &loader.file().PROJECT->MODULE[0]);
        // Messages sent to the trace log do not count as reported, so the last message is still
        // the empty one with code 0.
        EXPECT_EQ(loader.lastReportedMessage().code, 0);
        EXPECT_NO_THROW(loader.report(A2L::Report("w", 4001, {"p.a2l", 7, 2})));
        EXPECT_THROW(loader.report(A2L::Report("e", 2005, {})), A2L::ReporterError);
        // The column is asked from the parser, so the expected line does not depend on how
        // inModule lays out its text.
        const A2L::Location module = loader.file().PROJECT->MODULE[0].location();
        EXPECT_EQ(module.line, 3);
        // Three lines, in the order of the calls. The error that raised is not among them: it
        // leaves through the exception alone.
        EXPECT_EQ(trace.lines(),
                  (std::vector<std::string>{
                      "missing", "t.a2l(3," + std::to_string(module.column) + "): needs a table",
                      "p.a2l(7,2): w"}));
    }
    // Without a trace log they go nowhere, and nothing fails.
    {
        vellora::LoaderA2L loader(vellora::LoaderA2L::Options{});
        loader.file().load("t.a2l", text.data(), text.size());
        loader.load(korr::String("t.a2l"), 0, "");
        EXPECT_NO_THROW(loader.reportAt(4004, "unheard", &loader.file().PROJECT->MODULE[0]));
        EXPECT_NO_THROW(loader.report(A2L::Report("w", 4001, {})));
    }
    Collect collect;
    vellora::LoaderA2L::Options options;
    options.reporter = &collect;
    vellora::LoaderA2L loader(options);
    loader.file().load("t.a2l", text.data(), text.size());
    loader.load(korr::String("t.a2l"), 0, "");
    loader.reportAt(3010, "needs a table", &loader.file().PROJECT->MODULE[0]);
    ASSERT_EQ(collect.messages.size(), 1u);
    EXPECT_EQ(collect.messages[0].code, 3010);
    EXPECT_EQ(collect.messages[0].file, "t.a2l");
    EXPECT_EQ(collect.messages[0].line, 3);
    // With a reporter the loader also keeps the message, and it has to equal the one the reporter
    // received.
    EXPECT_EQ(loader.lastReportedMessage(), collect.messages[0]);
    loader.reportAt(4004, "no place");
    EXPECT_EQ(collect.messages.back().line, 0);
    EXPECT_EQ(collect.messages.back().file, "");
    // A reference to nothing imports nothing.
    EXPECT_EQ(loader.measurementNamed("nowhere"), nullptr);
    EXPECT_EQ(loader.characteristicNamed("nowhere"), nullptr);
    EXPECT_EQ(loader.axisPtsNamed("nowhere"), nullptr);
}

// "_f" holds a file number and a line. The numbers are handed out when a file is first met, and a
// file met again has to keep its number, which is why the included measurement is positioned
// twice.
TEST(A2lImportFrame, SourcePositionsNumberFilesInOrderMet)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "part.a2l",
                             "\n/begin MEASUREMENT inc \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 /end "
                             "MEASUREMENT\n");
    korr::testing::writeFile(
        dir / "main.a2l",
        inModule("\n/begin MEASUREMENT m1 \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 /end MEASUREMENT\n"
                 "/include \"part.a2l\"\n"));
    FrameLoader loader(vellora::LoaderA2L::Options{});
    const std::string mainPath = (dir / "main.a2l").string();
    ASSERT_EQ(loader.file().load(mainPath), 0);
    auto vdf = loader.load(korr::String::fromUtf8(mainPath), 0, "");
    const A2L::MODULE& module = loader.file().PROJECT->MODULE[0];
    ASSERT_EQ(module.MEASUREMENT.size(), 2u);
    vellora::Parameter item;
    // The included file is met first here, so it is file 0.
    loader.setSourcePosition(item, module.MEASUREMENT[1]);
    // File 0 is the included one although main.a2l was opened first: the order of the calls
    // decides, not the order of reading.
    EXPECT_EQ(item.attribute(korr::String("_f")), korr::String("0,2"));
    loader.setSourcePosition(item, module.MEASUREMENT[0]);
    EXPECT_EQ(item.attribute(korr::String("_f")), korr::String("1,5"));
    loader.setSourcePosition(item, module.MEASUREMENT[1]);
    EXPECT_EQ(item.attribute(korr::String("_f")), korr::String("0,2"));
    ASSERT_EQ(loader.sourceFiles().size(), 2u);
    EXPECT_EQ(loader.sourceFiles()[1], mainPath);
}

TEST(A2lImportFrame, RegionsBuiltFromCharacteristics)
{
    const std::string text =
        inModule("/begin MOD_COMMON \"\" /end MOD_COMMON /begin MOD_PAR \"\"\n"
                 "/begin MEMORY_SEGMENT flash \"\" DATA FLASH INTERN 0x1000 0x100 -1 -1 -1 -1 -1 "
                 "/end MEMORY_SEGMENT\n"
                 "/begin MEMORY_SEGMENT ram \"\" DATA RAM INTERN 0x3000 0x100 -1 -1 -1 -1 -1 "
                 "/end MEMORY_SEGMENT\n/end MOD_PAR");
    FrameLoader loader(vellora::LoaderA2L::Options{});
    loader.file().load("t.a2l", text.data(), text.size());
    auto vdf = loader.load(korr::String("t.a2l"), 0, "");
    ASSERT_EQ(vdf->regionCount(), 2);
    // Characteristics inside the FLASH segment make no region; two that
    // touch outside it make one; one in the RAM segment still gets one.
    struct Object
    {
        const char* name;
        std::uint32_t address;
        std::uint32_t size;
    };
    // "a" ends at 0x2004, where "b" starts, so the two make one region of 4 + 2 = 6 bytes from
    // 0x2000. "in" lies within the flash segment, 0x1000 to 0x10FF. "ram" lies within a segment as
    // well, but in a RAM one.
    const Object objects[] = {
        {"in", 0x1010, 4}, {"a", 0x2000, 4}, {"b", 0x2004, 2}, {"ram", 0x3000, 1}};
    for (const Object& o : objects) {
        // The objects are created directly in the definition and entered in the loader's table by
        // name, since the pass under test reads that table and not the parsed text.
        vellora::Parameter* p = vdf->createParameter();
        p->setAddress(o.address, o.size);
        loader.characteristics().assign(o.name, p);
    }
    // An object that failed to import stays in the table as a null entry. The pass has to skip it.
    loader.characteristics().assign("failed", nullptr);
    loader.buildRegionsFromCharacteristics();
    ASSERT_EQ(vdf->regionCount(), 4);
    // The new regions come after the two from the memory segments, so the segments keep their
    // indexes 0 and 1.
    const vellora::Region* built = vdf->regionAt(2);
    // The name ends with the size in decimal, after the start as 16 hexadecimal digits.
    EXPECT_EQ(built->name(), korr::String("__rgn_0000000000002000_6"));
    EXPECT_EQ(built->kind(), 2);
    EXPECT_EQ(built->start(), 0x2000u);
    EXPECT_EQ(built->size(), 6u);
    EXPECT_EQ(built->page(), 1u);
    EXPECT_EQ(vdf->regionAt(3)->name(), korr::String("__rgn_0000000000003000_1"));

    // The empty-region pass: the RAM... all four hold a characteristic now;
    // a fifth region elsewhere holds none.
    vellora::Region* lonely = vdf->createRegion();
    lonely->setRange(0x9000, 0x10);
    // Run after the regions were built, so the new ones are checked along with the segments. An
    // empty region is not deleted, only marked as not present, so the indexes do not shift.
    loader.excludeEmptyRegions();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(vdf->regionAt(i)->isPresent()) << i;
    EXPECT_FALSE(lonely->isPresent());
}

// The extension goes into the top four of the 16 hexadecimal digits: extension 2 and address
// 0xABCD0000 give 00020000ABCD0000. Regions with the same address but different extensions thus
// get different names. The size 0x10 appears as 16.
TEST(A2lImportFrame, RegionNameCarriesTheExtension)
{
    const std::string text = inModule("");
    FrameLoader loader(vellora::LoaderA2L::Options{});
    loader.file().load("t.a2l", text.data(), text.size());
    auto vdf = loader.load(korr::String("t.a2l"), 0, "");
    vellora::Parameter* p = vdf->createParameter();
    p->setAddress(0xABCD0000u, 0x10);
    p->setPage(2);
    loader.characteristics().assign("x", p);
    loader.buildRegionsFromCharacteristics();
    ASSERT_EQ(vdf->regionCount(), 1);
    EXPECT_EQ(vdf->regionAt(0)->name(), korr::String("__rgn_00020000ABCD0000_16"));
    EXPECT_EQ(vdf->regionAt(0)->addressExtension(), 2);
}

// The visitor removes the object that accepts it from the definition it was built with. Afterwards
// "second" has moved up to index 0, so an index taken before a removal no longer fits.
TEST(A2lImportFrame, DeleteVisitorRemovesValueObjectsOnly)
{
    vellora::Vdf vdf;
    vellora::Parameter* first = vdf.createParameter();
    first->setName(korr::String("first"));
    vellora::Parameter* second = vdf.createParameter();
    second->setName(korr::String("second"));
    vellora::LoaderA2L::DeleteVisitor remover(vdf);
    first->accept(remover);
    ASSERT_EQ(vdf.parameterCount(), 1);
    EXPECT_EQ(vdf.parameterAt(0)->name(), korr::String("second"));
    vellora::Category* category = vdf.createCategory();
    try {
        // A category is no value object. The visitor refuses it with an exception instead of
        // ignoring it, so a call with an unexpected type does not go unnoticed.
        category->accept(remover);
        FAIL() << "no exception";
    } catch (const korr::InternalException& e) {
        EXPECT_EQ(korr::String(e.what()).toUtf8(), "DeleteVisitor: unhandled type");
    }
}

} // namespace

namespace {

using loadera2ltest::Collect;
using loadera2ltest::FrameLoader;
using loadera2ltest::importText;
using loadera2ltest::inModule;
using loadera2ltest::texts;

// The digest is that of the bytes read for the parse, before they were
// decoded: the same as the file's own SHA-1.
TEST(A2lImportEntry, FileDigestIsThatOfTheBytesParsed)
{
    korr::testing::TempDir dir;
    const std::string utf8 = inModule("");
    // The byte order mark of little-endian UTF-16. Each character is then widened with a zero
    // byte, which is correct only because the text is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : utf8) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    std::string latin1 = utf8;
    // 0xE9 followed by an ASCII letter is not valid UTF-8, so this file cannot be read as such.
    // The search relies on inModule writing "The project" into its text: without it, insert would
    // throw.
    latin1.insert(latin1.find("The project"), "\xE9");
    struct Case
    {
        const char* name;
        // A reference, so the strings above have to outlive the table.
        const std::string& bytes;
    };
    const Case cases[] = {{"plain.a2l", utf8}, {"wide.a2l", utf16}, {"latin.a2l", latin1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::testing::writeFile(dir / c.name, c.bytes);
        std::shared_ptr<vellora::Vdf> vdf =
            vellora::importA2lFile(korr::String::fromUtf8((dir / c.name).string()), {});
        // Computed over the bytes as written to disk. A digest taken after decoding would differ
        // for the UTF-16 file, whose decoded text has about half the length.
        const std::string digest = vellora::sha1Text(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(vdf->identity().stringValue("FileSha1"), digest);
        // The text form is 40 lower-case hexadecimal digits, two for each of the 20 bytes of a
        // SHA-1.
        EXPECT_EQ(digest.size(), 40u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // The well-known SHA-1 example for "abc". It ties sha1Text to the standard, where the loop
    // above only compares it with the import.
    EXPECT_EQ(vellora::sha1Text("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    Collect collect;
    vellora::LoaderA2L::Options options;
    // Set because the exception type of a failed load depends on whether there is a reporter.
    options.reporter = &collect;
    EXPECT_THROW(
        vellora::importA2lFile(korr::String::fromUtf8((dir / "none.a2l").string()), options),
        korr::ArchiveException);
}

// Reading the identity of a file gives what its import gives the definition,
// or nothing (false) for a file with nothing to import, and never throws.
TEST(A2lImportEntry, TheIdentityReadIsTheOneTheImportGives)
{
    korr::testing::TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes; // none: the file does not exist
        bool read;
    };
    const Case cases[] = {
        {"unit.a2l",
         inModule("/begin MEASUREMENT rpm \"\" UWORD NO_COMPU_METHOD 0 0 0 10000 "
                  "ECU_ADDRESS 0x1000 /end MEASUREMENT"),
         true},
        {"letter.a2l", "Hello\nthis is a letter\n", false},
        {"nomodule.a2l", "ASAP2_VERSION 1 71\n/begin PROJECT p \"\"\n/end PROJECT\n", false},
        {"broken.a2l", "/begin PROJECT p \"\" /begin MODULE m \"\" /end PROJECT", false},
        {"missing.a2l", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const korr::String path = korr::String::fromUtf8((dir / c.name).string());
        // Left out for the missing file: writing even empty content would create it and turn the
        // case into an empty input.
        if (std::string(c.name) != "missing.a2l")
            korr::testing::writeFile(dir / c.name, c.bytes);
        // Starts with one identity in the list, so that appending can be told from replacing: a
        // successful read makes it two, a failed one has to leave it at one.
        vellora::EcuIdentityList read{vellora::EcuIdentity()};
        bool answered = false;
        // The result is stored inside the check, so a throw and a wrong answer are reported
        // separately.
        EXPECT_NO_THROW(answered = vellora::readA2lFileIdentities(path, read));
        EXPECT_EQ(answered, c.read);
        ASSERT_EQ(read.size(), c.read ? 2u : 1u) << "appended to what the list held";
        if (!c.read)
            continue;
        // Index 1 is the identity just read, as index 0 is the one put there at the start. The
        // JSON comparison covers the whole identity, and matches() then confirms that the two are
        // also taken for the same ECU.
        std::shared_ptr<vellora::Vdf> vdf = vellora::importA2lFile(path, {});
        EXPECT_EQ(read[1].toJson(), vdf->identity().toJson());
        EXPECT_TRUE(vellora::EcuIdentity::matches(read[1], vdf->identity()));
    }
}

} // namespace
