// Hand-written description files as the import meets them: every fixture
// writes back unchanged, and the objects of the full ECU description read
// into the right places.
#include "A2lTestSupport.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fixture_tests {

using a2ltest::CollectingReporter;

// Returns an empty string when the file can't be opened, since nothing is then copied from the
// stream buffer.
std::string readBytes(const std::filesystem::path& path)
{
    // Binary mode keeps CR LF pairs as they are on platforms that would otherwise translate them,
    // which the byte comparison with the written text depends on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every token's kind and text, in list order.
std::vector<std::pair<int, std::string>> tokenTexts(const A2L::File& file)
{
    std::vector<std::pair<int, std::string>> out;
    // The walk follows next() until a token tests false. The texts are copied into strings, so a
    // list taken before write() can be compared with one taken after it.
    for (A2L::Token t = file.document().tokens().head(); t; t = t.next())
        out.emplace_back(t.kind(), t.textString());
    return out;
}

// Loads each fixture, writes it without an edit and checks that writing neither added, dropped nor
// changed a token. The written text must also equal the file's bytes where the two can be
// compared.
TEST(A2lFixtures, EveryFixtureWritesBackWithoutANewToken)
{
    int files = 0;
    // The iterator stays in this one directory and gives its entries in no fixed order, so nothing
    // below depends on which fixture comes first.
    for (const auto& entry : std::filesystem::directory_iterator(korr::testing::dataPath())) {
        if (entry.path().extension() != ".a2l")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        A2L::File file;
        CollectingReporter reporter;
        // Set before load(), so that messages raised while reading go to this reporter.
        file.document().setReporter(&reporter);
        const int result = file.load(entry.path().string());
        // Taken before write(), because the point is to see whether writing itself changes the
        // token list.
        const auto before = tokenTexts(file);
        const std::uint32_t count = file.document().tokens().count();
        const std::string written = file.write();
        EXPECT_EQ(file.document().tokens().count(), count);
        EXPECT_EQ(tokenTexts(file), before);
        // Loaded without includes, the tokens are the file's bytes.
        const std::string bytes = readBytes(entry.path());
        // The bytes are compared only for a result of 0 or from 4000 up, the same range that
        // ThrowingReporter lets pass. For other results the token checks above still apply. The
        // text "/include" anywhere in the file, even in a comment, is enough to skip the
        // comparison.
        if (bytes.find("/include") == std::string::npos && (result == 0 || result >= 4000)) {
            EXPECT_EQ(written, bytes);
        }
    }
    // Without this lower bound an empty or wrong data directory would pass, as the loop would have
    // nothing to check.
    EXPECT_GE(files, 7);
}

// googletest builds a new object of this class for each test, so each test reads the description
// afresh and can't see changes made by another.
class A2lFullEcu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file.document().setReporter(&reporter);
        result = file.load(korr::testing::dataPath("ecu_full.a2l").string());
        // A fatal failure in SetUp() keeps the test body from running. That is why the tests can
        // go straight to the single module through module() without checking for the project
        // again.
        ASSERT_TRUE(file.PROJECT);
        ASSERT_EQ(file.PROJECT->MODULE.size(), 1u);
    }
    // Valid only after SetUp() has found a project with one module.
    A2L::MODULE& module() { return file.PROJECT->MODULE[0]; }

    A2L::File file;
    CollectingReporter reporter;
    // Starts at a value other than 0, so it can't be taken for a successful load before load() has
    // returned.
    int result = -1;
};

// A result of 0 alone is not enough here: the reporter must also have collected nothing.
TEST_F(A2lFullEcu, LoadsWithoutAMessage)
{
    EXPECT_EQ(result, 0);
    // Each collected report becomes a failure of its own with code, place and text, so a failing
    // run shows what was reported and where.
    for (const auto& r : reporter.reports)
        ADD_FAILURE() << r.code << " " << r.line << "," << r.column << " " << r.text;
    EXPECT_EQ(file.ASAP2_VERSION->UpgradeNo.value, 71);
    EXPECT_EQ(file.PROJECT->Name.value(), "Bench.Engine");
    EXPECT_EQ(file.PROJECT->HEADER->PROJECT_NO->ProjectNumber.value(), "P4711");
    EXPECT_EQ(file.PROJECT->HEADER->VERSION->VersionIdentifier.value(), "2.1");
    // The A2ML declarations stay as text.
    ASSERT_TRUE(module().A2ML);
    // The two checks belong together: a block kept as text has no parsed declarations under its
    // root.
    EXPECT_TRUE(module().A2ML->keptAsText);
    EXPECT_TRUE(module().A2ML->root.children.empty());
}

// Sizes are asserted before elements are indexed, so a list that came out too short ends the test
// instead of being read past its end.
TEST_F(A2lFullEcu, ModuleParametersAndMemorySegments)
{
    const A2L::MOD_PAR& par = *module().MOD_PAR;
    EXPECT_EQ(par.EPK->Identifier.value(), "EcuCore 1.2.3 2024-05-01");
    ASSERT_EQ(par.ADDR_EPK.size(), 1u);
    EXPECT_EQ(par.ADDR_EPK[0].Address.value, 0x80000100u);
    ASSERT_EQ(par.SYSTEM_CONSTANT.size(), 2u);
    EXPECT_EQ(par.SYSTEM_CONSTANT[1].Name.value(), "ENGINE.TYPE");
    EXPECT_EQ(par.SYSTEM_CONSTANT[1].Value.value(), "petrol");
    ASSERT_EQ(par.MEMORY_SEGMENT.size(), 2u);
    const A2L::MEMORY_SEGMENT& cal = par.MEMORY_SEGMENT[0];
    // Enumerated fields are compared through name(), the keyword as text, so these checks don't
    // depend on the numeric values.
    EXPECT_EQ(cal.PrgType.name(), "DATA");
    EXPECT_EQ(cal.MemoryType.name(), "FLASH");
    EXPECT_EQ(cal.Address.value, 0x80000000u);
    EXPECT_EQ(cal.Size.value, 0x10000u);
    // Index 4 is the fifth offset. Its value of -1 also shows that offsets are read as signed
    // numbers.
    EXPECT_EQ(cal.Offset[4].value, -1);
    ASSERT_EQ(cal.IF_DATA.size(), 1u);
    const A2L::DynamicBlock* segment = cal.IF_DATA[0].content.findBlock("SEGMENT");
    ASSERT_NE(segment, nullptr);
    // Five numbers (comments between them), a checksum and two pages.
    ASSERT_EQ(segment->items.size(), 8u);
    // Items count from 0, so this is the second of the five numbers. The comments between the
    // numbers don't take up an index.
    EXPECT_EQ(A2L::Dynamic::integerValue<int>(*segment->item(1)), 2);
    const A2L::DynamicBlock* checksum = segment->findBlock("CHECKSUM");
    ASSERT_NE(checksum, nullptr);
    EXPECT_EQ(A2L::asIdentifier(checksum->item(0))->value(), "XCP_ADD_44");
    // valueAfter() finds a value by the word in front of it, so the check doesn't depend on how
    // many items come before that word.
    EXPECT_EQ(checksum->valueAfter("EXTERNAL_FUNCTION")->as<A2L::String>()->value(), "chk.dll");
    // The pages share one name, so they are counted by a walk over the items. asBlock() gives null
    // for an item that is not a block, and the condition tests that before it reads the name.
    int pages = 0;
    for (const auto& item : segment->items)
        if (const A2L::DynamicBlock* page = A2L::asBlock(item.get());
            page && page->name.value() == "PAGE")
            ++pages;
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(par.MEMORY_LAYOUT[0].PrgType.name(), "PRG_DATA");
    ASSERT_EQ(par.CALIBRATION_METHOD.size(), 1u);
    const A2L::CALIBRATION_HANDLE& handle = par.CALIBRATION_METHOD[0].CALIBRATION_HANDLE[0];
    ASSERT_EQ(handle.Handle.size(), 3u);
    EXPECT_EQ(handle.Handle[1].value, 0x200);
    EXPECT_EQ(handle.CALIBRATION_HANDLE_TEXT->Text.value(), "working page");
    EXPECT_EQ(module().MOD_COMMON->BYTE_ORDER->ByteOrder.name(), "MSB_LAST");
    EXPECT_EQ(module().MOD_COMMON->DEPOSIT->Mode.value, 1u);
}

// The interface data is reached step by step: findIfData() picks the IF_DATA by its name,
// findBlock() a block inside it, and item() or valueAfter() a single value. The pointers are
// asserted before use because a name that isn't found gives null.
TEST_F(A2lFullEcu, XcpProtocolLayerAndDaq)
{
    const A2L::IF_DATA* xcp = A2L::findIfData(module(), "XCP");
    ASSERT_NE(xcp, nullptr);
    const A2L::DynamicBlock* protocol = xcp->content.findBlock("PROTOCOL_LAYER");
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(A2L::Dynamic::integerValue<int>(*protocol->item(0)), 0x104);
    const A2L::Dynamic::Impl* seedKey = protocol->valueAfter("SEED_AND_KEY_EXTERNAL_FUNCTION");
    ASSERT_NE(seedKey, nullptr);
    EXPECT_EQ(seedKey->as<A2L::String>()->value(), "SeedNKey.dll");
    const A2L::DynamicBlock* daq = xcp->content.findBlock("DAQ");
    ASSERT_NE(daq, nullptr);
    EXPECT_EQ(A2L::asIdentifier(daq->item(0))->value(), "DYNAMIC");
    // Only the presence of the nested block is checked, not its content.
    EXPECT_NE(daq->findBlock("TIMESTAMP_SUPPORTED"), nullptr);
}

// Checks the fields of the measurements and then that each one leads to its conversion method.
TEST_F(A2lFullEcu, MeasurementsAndTheirReferences)
{
    ASSERT_EQ(module().MEASUREMENT.size(), 4u);
    const A2L::MEASUREMENT& speed = module().MEASUREMENT[0];
    EXPECT_EQ(speed.Name.value(), "Engine.Speed");
    EXPECT_EQ(speed.ECU_ADDRESS->Address.value, 0xD0000010u);
    // Two IF_DATA on one line.
    ASSERT_EQ(speed.IF_DATA.size(), 2u);
    // The second entry proves that the first block on the line ended where it should and did not
    // swallow its neighbour.
    EXPECT_EQ(speed.IF_DATA[1].name(), "CANAPE_EXT");
    const A2L::MEASUREMENT& flags = module().MEASUREMENT[1];
    EXPECT_EQ(flags.BIT_MASK->Mask.value, 0xFF00u);
    EXPECT_TRUE(flags.READ_WRITE);
    EXPECT_EQ(flags.ANNOTATION[0].ANNOTATION_TEXT->Text.size(), 2u);
    EXPECT_EQ(module().MEASUREMENT[2].Name.value(), "Sensor.Temp[0]");
    EXPECT_EQ(module().MEASUREMENT[2].ARRAY_SIZE->Number.value, 4);

    // Covers all four measurements and adds the name to the message, so a reference that leads
    // nowhere can be traced to its owner.
    for (const A2L::MEASUREMENT& m : module().MEASUREMENT)
        EXPECT_NE(A2L::findConversion(m), nullptr) << m.Name.value();
    // 0.25 and -40 have exact binary forms, so comparing for equality is sound here.
    EXPECT_EQ(A2L::findConversion(speed)->COEFFS_LINEAR->a.value, 0.25);
    EXPECT_EQ(A2L::findConversion(module().MEASUREMENT[2])->COEFFS->c.value, -40.0);
    // Neither the load nor the look-ups above may have reported anything.
    EXPECT_TRUE(reporter.reports.empty());
}

// Methods are looked up by name, while tables and units are taken by their position in the list,
// so reordering those in the fixture breaks this test.
TEST_F(A2lFullEcu, ConversionTables)
{
    const A2L::COMPU_METHOD& formula = *module().COMPU_METHOD.find("CM.Formula");
    EXPECT_EQ(formula.FORMULA->Fx.value(), "X1 * 5 / 1024");
    EXPECT_EQ(formula.FORMULA->FORMULA_INV->Gx.value(), "X1 * 1024 / 5");
    EXPECT_EQ(module().COMPU_METHOD.find("CM.NoInterp")->ConversionType.name(), "TAB_NOINTP");
    EXPECT_EQ(module().COMPU_TAB[0].Pair.size(), 3u);
    EXPECT_EQ(module().COMPU_TAB[1].ConversionType.name(), "TAB_NOINTP");
    EXPECT_EQ(module().COMPU_VTAB[0].Pair[2].OutVal.value(), "Second");
    EXPECT_EQ(module().COMPU_VTAB_RANGE[0].Triple[1].InValMin.value, 10.5);
    EXPECT_EQ(module().COMPU_VTAB_RANGE[0].DEFAULT_VALUE->DisplayString.value(), "out of range");
    // -273.15 has no exact binary form. The check holds because the fixture's text and this
    // literal must both round to the same double.
    EXPECT_EQ(module().UNIT[0].UNIT_CONVERSION->Offset.value, -273.15);
    EXPECT_EQ(module().UNIT[1].SI_EXPONENTS->Temperature.value, 1);
}

TEST_F(A2lFullEcu, CharacteristicsAndAxes)
{
    const A2L::List<A2L::CHARACTERISTIC>& k = module().CHARACTERISTIC;
    ASSERT_EQ(k.size(), 11u);
    // Each characteristic needs a record layout, whatever its type. The look-ups further down rely
    // on this when they use the result directly.
    for (const A2L::CHARACTERISTIC& c : k) {
        EXPECT_NE(A2L::findRecordLayout(c), nullptr) << c.Name.value();
        // NO_COMPU_METHOD is the reserved word for having no conversion, so there is no method to
        // find for it.
        if (c.Conversion.value() != "NO_COMPU_METHOD") {
            EXPECT_NE(A2L::findConversion(c), nullptr) << c.Name.value();
        }
    }
    EXPECT_EQ(k.find("Ident.Text")->Type.name(), "ASCII");
    EXPECT_EQ(k.find("Ident.Text")->NUMBER->Number.value, 16);
    const A2L::MATRIX_DIM& dim = *k.find("Table.Block")->MATRIX_DIM;
    ASSERT_EQ(dim.Dimension.size(), 3u);
    EXPECT_EQ(dim.Dimension[0].value, 4);
    EXPECT_TRUE(k.find("Mode.Switch")->DISCRETE);
    EXPECT_EQ(k.find("Curve.Std")->AXIS_DESCR[0].MONOTONY->Monotony.name(), "STRICT_INCREASE");
    EXPECT_EQ(k.find("Curve.Com")->AXIS_DESCR[0].AXIS_PTS_REF->AxisPoints.value(), "Axis.Speed");
    EXPECT_EQ(k.find("Curve.Fix")->AXIS_DESCR[0].FIX_AXIS_PAR->NumberApo.value, 6);
    EXPECT_EQ(k.find("Curve.Dist")->AXIS_DESCR[0].FIX_AXIS_PAR_DIST->Distance.value, 10.0);
    EXPECT_EQ(k.find("Curve.List")->AXIS_DESCR[0].FIX_AXIS_PAR_LIST->AxisPtsValue.size(), 3u);
    // A map has two axes, where the curves above are read through AXIS_DESCR[0] and the cube below
    // has three.
    const A2L::CHARACTERISTIC& map = *k.find("Map.Ignition");
    EXPECT_EQ(map.Type.name(), "MAP");
    ASSERT_EQ(map.AXIS_DESCR.size(), 2u);
    EXPECT_EQ(map.AXIS_DESCR[1].Attribute.name(), "COM_AXIS");
    EXPECT_EQ(k.find("Cube.Fuel")->AXIS_DESCR.size(), 3u);
    // Follows the reference from the map to its layout, so the values below also prove that the
    // right layout was found.
    const A2L::RECORD_LAYOUT& rl = *A2L::findRecordLayout(map);
    EXPECT_EQ(rl.FNC_VALUES->Datatype.name(), "FLOAT32_IEEE");
    EXPECT_EQ(rl.AXIS_PTS_Y->Position.value, 4);
    EXPECT_EQ(rl.ALIGNMENT_FLOAT32_IEEE->AlignmentBorder.value, 4);

    ASSERT_EQ(module().AXIS_PTS.size(), 2u);
    EXPECT_EQ(A2L::findRecordLayout(module().AXIS_PTS[0])->RESERVED.size(), 1u);
    EXPECT_EQ(module().BLOB[0].Size.value, 64u);
    EXPECT_TRUE(reporter.reports.empty());
}

// One check or a few for each of the remaining kinds of object. References between them are
// compared as the names they hold and are not followed.
TEST_F(A2lFullEcu, TypesGroupsFunctionsAndVariants)
{
    const A2L::TYPEDEF_STRUCTURE& pair = module().TYPEDEF_STRUCTURE[0];
    ASSERT_EQ(pair.STRUCTURE_COMPONENT.size(), 2u);
    // The second component starts two bytes into the structure.
    EXPECT_EQ(pair.STRUCTURE_COMPONENT[1].AddressOffset.value, 2u);
    const A2L::INSTANCE& pairs = module().INSTANCE[0];
    EXPECT_EQ(pairs.TypedefName.value(), "T.Pair");
    EXPECT_EQ(pairs.MATRIX_DIM->Dimension[0].value, 3);

    const A2L::GROUP& engine = module().GROUP[0];
    // ROOT is a keyword without parameters, so being there is all it has to say. READ_ONLY at the
    // end of this test works the same way.
    EXPECT_TRUE(engine.ROOT);
    EXPECT_EQ(engine.SUB_GROUP->Identifier[0].value(), "Engine.Maps");
    EXPECT_EQ(engine.REF_MEASUREMENT->Identifier.size(), 2u);
    EXPECT_EQ(module().GROUP[1].REF_CHARACTERISTIC->Identifier[1].value(), "Cube.Fuel");
    EXPECT_EQ(module().FUNCTION[0].FUNCTION_VERSION->VersionIdentifier.value(), "1.0");
    EXPECT_EQ(module().FUNCTION[1].LOC_MEASUREMENT->Identifier[0].value(), "Sensor.Temp[0]");

    const A2L::VARIANT_CODING& v = *module().VARIANT_CODING;
    EXPECT_EQ(v.VAR_CRITERION[0].Value.size(), 2u);
    EXPECT_EQ(v.VAR_CHARACTERISTIC[0].VAR_ADDRESS->Address.size(), 2u);
    EXPECT_EQ(module().FRAME[0].FRAME_MEASUREMENT->Identifier.size(), 2u);
    EXPECT_TRUE(module().USER_RIGHTS[0].READ_ONLY);
}

// Text made for a new object has to use the line breaks of the loaded file. The test adds a
// measurement, looks at the written text and reads that text back.
TEST(A2lFixtures, CrLfFilesGetCrLfInNewText)
{
    A2L::File file;
    ASSERT_EQ(file.load(korr::testing::dataPath("crlf.a2l").string()), 0);
    EXPECT_EQ(file.document().lineBreak(), "\r\n");
    A2L::MODULE& module = file.PROJECT->MODULE[0];
    EXPECT_EQ(module.MOD_PAR->EPK->Identifier.value(), "small 1.0");
    EXPECT_EQ(module.MEASUREMENT[0].Name.value(), "a.b.c");
    EXPECT_EQ(module.MEASUREMENT[0].LowerLimit.value, -1000.0);
    // create() appends to the list and returns the new element. Its text appears when the file is
    // written.
    A2L::MEASUREMENT* added = module.MEASUREMENT.create();
    added->Name.set("new.one");
    added->Datatype.value = 1;
    const std::string written = file.write();
    EXPECT_NE(written.find("/begin MEASUREMENT new.one\r\n"), std::string::npos);
    // Matches only if a line feed directly follows the word. With CR LF a carriage return stands
    // between them, so finding it would mean that the new block got bare line feeds.
    EXPECT_EQ(written.find("NO_COMPU_METHOD\n"), std::string::npos);
    A2L::File again;
    // Reads from memory, with a file name for messages only in the first argument. A result of 0
    // shows that the generated block is valid input, and the count of 2 is the measurement from
    // the fixture plus the new one.
    ASSERT_EQ(again.load("again.a2l", written.data(), written.size()), 0);
    EXPECT_EQ(again.PROJECT->MODULE[0].MEASUREMENT.size(), 2u);
}

// Objects from an included file join the same list as those around the include, at the point where
// it stands: the included ones come first here and "after.include" follows.
TEST(A2lFixtures, IncludedTextReadsInPlace)
{
    A2L::File file;
    ASSERT_EQ(file.load(korr::testing::dataPath("include_main.a2l").string()), 0);
    const A2L::List<A2L::MEASUREMENT>& m = file.PROJECT->MODULE[0].MEASUREMENT;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].Name.value(), "in.part.one");
    EXPECT_EQ(m[1].ECU_ADDRESS->Address.value, 0x12u);
    EXPECT_EQ(m[2].Name.value(), "after.include");
    // The location names the file that holds the text and not the one that includes it, and the
    // line below is counted within that file.
    EXPECT_EQ(m[1].location().file, korr::testing::dataPath("include_part.a2l").string());
    EXPECT_EQ(m[1].location().line, 3);
}

} // namespace fixture_tests
