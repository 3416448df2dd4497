#include "app/telemetry/model/CanDbc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using korr::DbcDatabase;
using korr::DbcMessage;
using korr::DbcSignal;

namespace {

std::string lines(std::initializer_list<const char*> list)
{
    std::string text;
    for (const char* line : list)
        text += std::string(line) + "\r\n";
    return text;
}

const std::string kHeader = lines({"VERSION \"\"",
                                   "",
                                   "NS_ :",
                                   "\tNS_DESC_",
                                   "\tCM_",
                                   "\tBA_DEF_",
                                   "\tBA_",
                                   "\tVAL_",
                                   "\tCAT_DEF_",
                                   "\tCAT_",
                                   "\tFILTER",
                                   "\tBA_DEF_DEF_",
                                   "\tEV_DATA_",
                                   "\tENVVAR_DATA_",
                                   "\tSGTYPE_",
                                   "\tSGTYPE_VAL_",
                                   "\tBA_DEF_SGTYPE_",
                                   "\tBA_SGTYPE_",
                                   "\tSIG_TYPE_REF_",
                                   "\tVAL_TABLE_",
                                   "\tSIG_GROUP_",
                                   "\tSIG_VALTYPE_",
                                   "\tSIGTYPE_VALTYPE_",
                                   ""});

std::string written(const DbcDatabase& database)
{
    std::ostringstream out;
    EXPECT_TRUE(korr::DbcWriter::write(database, out));
    return out.str();
}

} // namespace

TEST(DbcWriter, ANetworkWithoutMessagesHasNoMessageAttributes)
{
    DbcDatabase database;
    database.addNetwork().setName("My_ECU_2_CTele1");
    EXPECT_EQ(written(database),
              kHeader +
                  lines({"BS_:", "", "BU_: Vector__XXX", "", "", "BA_DEF_  \"DBName\" STRING ;",
                         "BA_DEF_DEF_  \"DBName\" \"\";", "BA_ \"DBName\" \"My_ECU_2_CTele1\";"}));
}

TEST(DbcWriter, WritesMessagesSignalsAttributesAndValueTables)
{
    DbcDatabase database;
    korr::DbcNetwork& network = database.addNetwork();
    network.setName("DEMO_CTele1");
    network.setNodeNames({"DEMO"});

    DbcMessage& first = network.addMessage();
    first.setName("CTele1_M1");
    first.setId(0x123);
    first.setTransmitter("DEMO");
    first.setCycleTime(20);
    DbcSignal& temperature = first.addSignal();
    temperature.name = "Coolant_Temp";
    temperature.startBit = 0;
    temperature.length = 16;
    temperature.isSigned = true;
    temperature.factor = 0.1;
    temperature.offset = -40;
    temperature.minimum = -40;
    temperature.maximum = 140;
    temperature.unit = "\xC2\xB0"
                       "C";
    DbcSignal& gear = first.addSignal();
    gear.name = "Gear";
    gear.startBit = 23;
    gear.length = 4;
    gear.byteOrder = DbcSignal::ByteOrder::Motorola;
    gear.factor = 1e-05;
    gear.maximum = 1234567;
    gear.unit = "in\"";
    gear.valueTable = {{1, "On"}, {0, "Say \"off\""}};

    DbcMessage& second = network.addMessage();
    second.setName("CTele1_M2");
    second.setId(0x1ABCDEF1 | DbcMessage::kExtendedBit);
    second.setSize(4);
    DbcSignal& real = second.addSignal();
    real.name = "Ratio";
    real.length = 32;
    real.valueType = 1;
    real.setTextAttribute("korr_name", "Ratio");

    EXPECT_EQ(
        written(database),
        kHeader +
            lines({"BS_:",
                   "",
                   "BU_: DEMO",
                   "BO_ 291 CTele1_M1: 8 DEMO",
                   " SG_ Coolant_Temp : 0|16@1- (0.1,-40) [-40|140] \"\xC2\xB0"
                   "C\" Vector__XXX",
                   " SG_ Gear : 23|4@0+ (1e-05,0) [0|1.23457e+06] \"in\\\"\" Vector__XXX",
                   "BO_ 2596069105 CTele1_M2: 4 Vector__XXX",
                   " SG_ Ratio : 0|32@1+ (1,0) [0|0] \"\" Vector__XXX",
                   "",
                   "",
                   "BA_DEF_  \"DBName\" STRING ;",
                   "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 0;",
                   "BA_DEF_ BO_  \"GenMsgSendType\" ENUM  \"Cyclic\",\"not_used\",\"not_used\","
                   "\"not_used\",\"not_used\",\"Cyclic\",\"not_used\",\"IfActive\","
                   "\"NoMsgSendType\";",
                   "BA_DEF_DEF_  \"DBName\" \"\";",
                   "BA_DEF_DEF_  \"GenMsgSendType\" \"Cyclic\";",
                   "BA_DEF_DEF_  \"GenMsgCycleTime\" 0;",
                   "BA_ \"DBName\" \"DEMO_CTele1\";",
                   "BA_ \"GenMsgSendType\" BO_ 291 0;",
                   "BA_ \"GenMsgCycleTime\" BO_ 291 20;",
                   "BA_ \"GenMsgSendType\" BO_ 2596069105 0;",
                   "BA_ \"GenMsgCycleTime\" BO_ 2596069105 0;",
                   "VAL_ 291 Gear 0 \"Say \\\"off\\\"\" 1 \"On\" ;",
                   "SIG_VALTYPE_ 2596069105 Ratio : 1;"}));
}

TEST(DbcModel, AttributesShareTheirDefinitionsAndReplaceValues)
{
    DbcDatabase database;
    DbcMessage& message = database.addNetwork().addMessage();
    EXPECT_EQ(message.size(), 8u);
    EXPECT_EQ(message.cycleTime(), 0);
    DbcSignal& a = message.addSignal();
    DbcSignal& b = message.addSignal();
    a.setTextAttribute("korr_units", "rpm");
    a.setTextAttribute("korr_units", "kPa");
    b.setIntAttribute("korr_is_float_output", 1);
    b.setTextAttribute("korr_units", "V");
    ASSERT_EQ(a.attributes().size(), 1u);
    EXPECT_EQ(std::get<std::string>(*a.attribute("korr_units")), "kPa");
    EXPECT_EQ(a.attributes().front().definition, b.attributes().back().definition);
    EXPECT_FALSE(a.attribute("korr_is_float_output"));
    message.setCycleTime(100);
    message.setCycleTime(50);
    EXPECT_EQ(message.cycleTime(), 50);
}

TEST(DbcNames, EveryOtherCharacterBecomesAnUnderscore)
{
    const struct
    {
        const wchar_t* text;
        const char* name;
    } cases[] = {
        {L"My ECU 2", "My_ECU_2"},
        {L"Temp (\u00b0C)", "Temp___C_"},
        {L"Gr\u00f6\u00dfe_1", "Gr__e_1"},
        {L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::sanitizeDbcName(korr::String(c.text)), c.name);
}

TEST(DbcWriter, AFileThatCannotBeWrittenAnswersFalse)
{
    DbcDatabase database;
    database.addNetwork().setName("N");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dbc-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "out.dbc";
    ASSERT_TRUE(korr::DbcWriter::writeFile(database, file.string()));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), written(database));
    EXPECT_FALSE(korr::DbcWriter::writeFile(database, (folder / "missing" / "x.dbc").string()));
    std::filesystem::remove_all(folder);
}
