#include "ecu/definition/Vdf.h"
#include "ecu/definition/PaddedArg.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;

TEST(VdfTest, CreateGivesTheIndexWithinTheKind)
{
    Vdf vdf;
    EXPECT_EQ(vdf.createParameter()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createOption()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createParameter()->vdfIndex(), 1);
    EXPECT_EQ(vdf.createTable()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createMap()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createCategory()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createRegion()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createEcuString()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createEnumeration()->vdfIndex(), 0);
    EXPECT_EQ(vdf.createUserScalar()->vdfIndex(), 0);
    EXPECT_EQ(vdf.parameterCount(), 2);
    EXPECT_EQ(vdf.parameterAt(2), nullptr);
    EXPECT_EQ(vdf.parameterAt(-1), nullptr);
    EXPECT_EQ(vdf.valueObjectCount(), 5);
    EXPECT_EQ(vdf.valueObjectAt(1), vdf.optionAt(0));
    EXPECT_EQ(vdf.parameterAt(1)->vdf(), &vdf);
}

TEST(VdfTest, RemovalRenumbersEveryHolder)
{
    Vdf vdf;
    for (int i = 0; i < 4; ++i)
        vdf.createUserScalar()->setName(korr::String("us") + korr::String(std::to_string(i)));
    for (int i = 0; i < 3; ++i)
        vdf.createOption()->setName(korr::String("opt") + korr::String(std::to_string(i)));
    Parameter* p = vdf.createParameter();
    p->setScalingSourceIndex(2);
    Option* o = vdf.optionAt(1);
    o->setScalingSourceIndex(1);
    Table* t = vdf.createTable();
    t->setDynamicNameSource(2); // option 2 is the third value object
    ASSERT_EQ(vdf.valueObjectAt(2), vdf.optionAt(2));

    vdf.removeUserScalar(-1); // nothing
    EXPECT_EQ(vdf.userScalarCount(), 4);
    vdf.removeUserScalar(1);
    EXPECT_EQ(vdf.userScalarCount(), 3);
    EXPECT_EQ(p->scalingSourceIndex(), 1);  // 2 moved down
    EXPECT_EQ(o->scalingSourceIndex(), -1); // its scalar was removed
    EXPECT_EQ(vdf.userScalarAt(1)->name(), "us2");
    EXPECT_EQ(vdf.userScalarAt(1)->vdfIndex(), 1);

    vdf.removeOption(0);
    EXPECT_EQ(vdf.optionCount(), 2);
    EXPECT_EQ(vdf.optionAt(0), o);
    EXPECT_EQ(o->vdfIndex(), 0);
    EXPECT_EQ(t->dynamicNameSource(), 1); // the value objects moved too
    EXPECT_EQ(vdf.valueObjectAt(1)->name(), "opt2");
    EXPECT_EQ(vdf.findOption("opt0"), nullptr);
    EXPECT_EQ(vdf.findOption("opt2"), vdf.optionAt(1));

    vdf.removeOption(1);
    EXPECT_EQ(t->dynamicNameSource(), -1);
    vdf.removeTable(0);
    vdf.removeMap(0); // out of range: nothing
    vdf.removeParameter(0);
    EXPECT_EQ(vdf.valueObjectCount(), 1);
    EXPECT_EQ(vdf.valueObjectAt(0), o);
}

TEST(VdfTest, RemovingCategoriesAndLogMaps)
{
    Vdf vdf;
    LogMap* first = vdf.createLogMap();
    first->setName("lm0");
    vdf.createLogMap()->setName("lm1");
    vdf.removeLogMap(0);
    EXPECT_EQ(vdf.logMapCount(), 1);
    EXPECT_EQ(vdf.logMapAt(0)->name(), "lm1");
    EXPECT_EQ(vdf.logMapTargetAt(0)->logMap(), vdf.logMapAt(0));
    EXPECT_EQ(vdf.logMapTargetAt(1), nullptr);
    ParameterTable* a = vdf.createParameterTable();
    vdf.createParameterTable();
    vdf.removeParameterTable(0);
    EXPECT_EQ(vdf.parameterTableCount(), 1);
    EXPECT_NE(vdf.parameterTableAt(0), a);
}

TEST(VdfTest, ScalingRevision)
{
    Vdf vdf;
    EXPECT_EQ(vdf.scalingRevision(), 1);
    UserScalar* us = vdf.createUserScalar();
    EXPECT_EQ(vdf.scalingRevision(), 2);
    us->setM(Var::ofDouble(3.0));
    us->setActive(false);
    EXPECT_EQ(vdf.scalingRevision(), 4);
    us->setActive(false); // no change
    EXPECT_EQ(vdf.scalingRevision(), 4);
    vdf.createParameter();
    EXPECT_EQ(vdf.scalingRevision(), 4);
    vdf.removeUserScalar(0);
    EXPECT_EQ(vdf.scalingRevision(), 5);
}

TEST(VdfTest, UserScalarSourcesRefuseLongChains)
{
    Vdf vdf;
    for (int i = 0; i < 300; ++i)
        vdf.createUserScalar();
    for (int i = 0; i < 298; ++i)
        vdf.userScalarAt(i)->setParent(i + 1);
    EXPECT_THROW(vdf.userScalarAt(299)->setParent(0), RecursiveUserScalarException);
    EXPECT_THROW(vdf.userScalarAt(5)->setParent(5), RecursiveUserScalarException);
    vdf.userScalarAt(299)->setParent(260);
    EXPECT_EQ(vdf.userScalarAt(299)->parent(), 260);
}

TEST(VdfTest, FindMspbTriesThreeNames)
{
    Vdf vdf;
    EXPECT_EQ(vdf.findMspb(), nullptr);
    Option* third = vdf.createOption();
    third->setName("inj microsec/bit");
    EXPECT_EQ(vdf.findMspb(), third);
    Option* second = vdf.createOption();
    second->setName("microsec/bit");
    EXPECT_EQ(vdf.findMspb(), second);
    Option* first = vdf.createOption();
    first->setName("mspb");
    EXPECT_EQ(vdf.findMspb(), first);
}

TEST(VdfTest, SystemConstants)
{
    Vdf vdf;
    EXPECT_EQ(vdf.maxCoProImageSize(), 401408u);
    EXPECT_FALSE(vdf.isPartial());
    EXPECT_FALSE(vdf.isBootloaderDefinition());
    vdf.addSystemConstant({"COPRO_ISP_MAX_SIZE_BYTES"});
    EXPECT_EQ(vdf.maxCoProImageSize(), 401408u);
    Vdf sized;
    sized.addSystemConstant({"COPRO_ISP_MAX_SIZE_BYTES", "131072"});
    EXPECT_EQ(sized.maxCoProImageSize(), 131072u);
    Vdf garbled;
    garbled.addSystemConstant({"COPRO_ISP_MAX_SIZE_BYTES", "lots"});
    EXPECT_EQ(garbled.maxCoProImageSize(), 401408u);

    struct Case
    {
        std::vector<korr::String> row;
        bool partial;
    };
    const Case cases[] = {{{"CUSTOMER_VDF"}, true},
                          {{"CUSTOMER_VDF", "true"}, true},
                          {{"CUSTOMER_VDF", "0"}, false},
                          {{"CUSTOMER_VDF", "no"}, false},
                          {{"CUSTOMER_VDF", "maybe"}, true}};
    for (const Case& c : cases) {
        Vdf v;
        v.addSystemConstant(c.row);
        EXPECT_EQ(v.isPartial(), c.partial) << c.row.size();
    }

    Vdf boot;
    boot.setName("ABC123CPB");
    EXPECT_TRUE(boot.isBootloaderDefinition());
    Vdf flagged;
    flagged.addSystemConstant({"COPRO_BOOTLOADER", "1"});
    EXPECT_TRUE(flagged.isBootloaderDefinition());
    EXPECT_EQ(flagged.findSystemConstant("copro_bootloader"), nullptr);

    Vdf pages;
    pages.addSystemConstant({"UNSECURE_PAGES", "2, 0x10", "3"});
    const auto list = pages.unsecurePages();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].address, 0x200u);
    EXPECT_EQ(list[0].size, 256u);
    EXPECT_EQ(list[1].address, 0x1000u);
    EXPECT_EQ(list[2].address, 0x300u);

    EXPECT_EQ(vdf.pinConfig(), korr::String());
    Vdf nameOnly;
    nameOnly.addSystemConstant({"pin_config"});
    EXPECT_EQ(nameOnly.pinConfig(), korr::String());
    Vdf pins;
    pins.addSystemConstant({"pin_config", "<pin_config/>", "ignored"});
    EXPECT_EQ(pins.pinConfig(), korr::String("<pin_config/>"));
}

TEST(VdfTest, PropertiesAreTheSystemConstantsThenTheImportedPairs)
{
    Vdf vdf;
    EXPECT_TRUE(vdf.properties().empty());
    vdf.addSystemConstant({"Simulink Model Version", "4.2", "extra"});
    // An A2L import keeps its constants as name/value pairs after the
    // list's name; an unpaired last entry is no property.
    auto& list = vdf.stringList("SYSTEM_CONSTANTS");
    list.insert(list.end(), {"Simulink Coder Version", "9.1", "dangling"});
    const std::vector<std::vector<korr::String>> expected = {
        {"Simulink Model Version", "4.2", "extra"}, {"Simulink Coder Version", "9.1"}};
    EXPECT_EQ(vdf.properties(), expected);
}

TEST(VdfTest, InformationFieldsAreKeptByACopyAndNeedAnAddress)
{
    Vdf vdf;
    EXPECT_EQ(vdf.productIdObject(), nullptr);
    EXPECT_FALSE(vdf.hasCalibrationNameArea());
    Parameter* product = vdf.createParameter();
    product->setName("UNIQUE_ID");
    EXPECT_EQ(vdf.productIdObject(), nullptr) << "no address yet";
    product->setAddress(0x6220, 2);
    EXPECT_EQ(vdf.productIdObject(), product) << "the product ID's object by default";
    vdf.productIdName.clear();
    EXPECT_EQ(vdf.productIdObject(), nullptr);
    vdf.productIdName = "UNIQUE_ID";

    vdf.calibrationNameAddress = 0x6300;
    EXPECT_FALSE(vdf.hasCalibrationNameArea()) << "no length";
    vdf.calibrationNameSize = 16;
    EXPECT_TRUE(vdf.hasCalibrationNameArea());
    vdf.compilationTime = 133000000000000000;

    Vdf copy(vdf);
    ASSERT_NE(copy.productIdObject(), nullptr);
    EXPECT_NE(copy.productIdObject(), product);
    EXPECT_EQ(copy.productIdObject()->name(), korr::String("UNIQUE_ID"));
    EXPECT_EQ(copy.calibrationNameAddress, 0x6300u);
    EXPECT_TRUE(copy.hasCalibrationNameArea());
    EXPECT_EQ(copy.compilationTime, 133000000000000000);
}

TEST(VdfTest, RegistersAndSecurityCharacters)
{
    Vdf vdf;
    const char* names[] = {"PCTL", "PACK", "STAT1", "SCMD1", "SCMD2", ""};
    for (int i = 0; i < Vdf::kRegisterCount; ++i) {
        ASSERT_NE(vdf.registerAt(i), nullptr);
        EXPECT_EQ(vdf.registerAt(i)->name(), names[i]);
        EXPECT_EQ(vdf.registerAt(i)->vdf(), &vdf);
        EXPECT_EQ(vdf.registerAt(i)->objectId(), VdfObjectId::EcuRegister);
    }
    EXPECT_EQ(vdf.registerAt(6), nullptr);
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(vdf.securityCharAt(i), nullptr);
        EXPECT_EQ(vdf.securityCharAt(i)->name(), "Security" + std::to_string(i));
    }
    EXPECT_EQ(vdf.securityCharAt(6), nullptr);
    EXPECT_EQ(vdf.securityCharAt(0)->objectId(), VdfObjectId::Undefined);
}

TEST(VdfTest, RegionKinds)
{
    Vdf vdf;
    for (int kind = 0; kind <= 8; ++kind) {
        Region* r = vdf.createRegion();
        r->setKind(kind);
        r->setRange(0x1000u * std::uint32_t(kind + 1), 0x100);
        EXPECT_EQ(r->isCalibrationData(), kind != 5 && kind != 8) << kind;
    }
    vdf.regionAt(0)->setPresent(false);
    EXPECT_FALSE(vdf.regionAt(0)->isCalibrationData());
    EXPECT_TRUE(vdf.isInRegion(0x1000));
    EXPECT_FALSE(vdf.isInRegion(0x1100));
    EXPECT_FALSE(vdf.isLiveAddress(0x1000));
    EXPECT_TRUE(vdf.isLiveAddress(0x6000)); // kind 5
    EXPECT_TRUE(vdf.isLiveAddress(0x9000)); // kind 8
    EXPECT_TRUE(vdf.isLiveAddress(0x50));   // in no region
    Region* empty = vdf.createRegion();
    empty->setRange(0x50, 0);
    EXPECT_FALSE(vdf.isInRegion(0x50));
    Parameter* p = vdf.createParameter();
    p->setAddress(0x1004, 2);
    EXPECT_TRUE(p->isInRegionA());
    EXPECT_FALSE(p->isInRegionB());
}

TEST(VdfTest, ProtocolRecordsPerPort)
{
    Vdf vdf;
    EXPECT_EQ(vdf.protocolSpecForPort("COM").kind, vellora::ProtocolKind::Korr13Bit);
    vdf.setProtocolForPort("COM", protocolSpecForKind(ProtocolKind::KorrExtended));
    vdf.setProtocolForPort("Ethernet", protocolSpecForKind(ProtocolKind::Invalid));
    EXPECT_EQ(vdf.protocolSpecForPort("COM").kind, vellora::ProtocolKind::KorrExtended);
    EXPECT_EQ(vdf.protocolSpecForPort("Ethernet").kind, vellora::ProtocolKind::Korr13Bit);
}

TEST(VdfTest, PaddedArgumentsPadOrCut)
{
    struct Case
    {
        const char* text;
        int width;
        char fill;
        const char* result;
    };
    const Case cases[] = {
        {"ab", 5, ' ', "[   ab]"},    {"ab", -5, '.', "[ab...]"}, {"abcdef", 3, ' ', "[abc]"},
        {"abcdef", -3, ' ', "[abc]"}, {"ab", 0, '*', "[ab]"},     {"", -2, '0', "[00]"},
    };
    for (const Case& c : cases) {
        const korr::String format("[%1]");
        EXPECT_EQ(korr::String(paddedArg(format, c.text, c.width, c.fill)), c.result) << c.text;
    }
}

TEST(VdfTest, BlobRecords)
{
    Vdf vdf;
    vdf.addTextRecord("BLOB", "config", "4096", "3");
    vdf.addTextRecord("BLOB", "a name longer than the thirty-two characters", "8", "4");
    korr::String shortRecord("BLOB");
    while (shortRecord.length() < 32)
        shortRecord += " ";
    vdf.addTextRecord(shortRecord + "short"); // under 128 characters
    vdf.addTextRecord("OTHER", "x", "1", "2");
    vdf.addTextRecord("BLOB", "bad", "many", "2");
    vdf.addTextRecord("BLOB_RW_SIZE", "", "256", "128");
    vdf.addTextRecord("BLOB_RW_SIZE", "COM", "64", "32");
    EXPECT_EQ(vdf.textRecords()[0].length(), 128u);
    const auto blobs = vdf.blobs();
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].name, "config");
    EXPECT_EQ(blobs[0].size, 4096u);
    EXPECT_EQ(blobs[0].number, 3u);
    EXPECT_EQ(blobs[1].name, "a name longer than the thirty-tw");
    EXPECT_EQ(blobs[1].size, 8u);
    EXPECT_EQ(vdf.blobRwSize("COM"), std::make_pair(64u, 32u));
    EXPECT_EQ(vdf.blobRwSize("USB"), std::make_pair(256u, 128u));
    EXPECT_EQ(Vdf().blobRwSize("COM"), std::make_pair(0u, 0u));
}

TEST(VdfTest, KindNames)
{
    EXPECT_EQ(objectKindName(0), "ECU Register");
    EXPECT_EQ(objectKindName(8), "Channel");
    EXPECT_EQ(objectKindName(15), "Channel Table");
    EXPECT_EQ(objectKindName(22), "Virtual Object");
    EXPECT_EQ(objectKindName(23), "Undefined");
    EXPECT_EQ(objectKindName(-1), "Undefined");
    for (int kind = 0; kind <= 22; ++kind)
        EXPECT_EQ(objectKindFromName(objectKindName(kind)), kind);
    EXPECT_EQ(objectKindFromName("Parameter"), 8);
    EXPECT_EQ(objectKindFromName("Parameter Table"), 15);
    EXPECT_EQ(objectKindFromName("Nothing"), 23);
}

TEST(VdfTest, CopiesAreIndependent)
{
    Vdf vdf;
    vdf.setName("ECU1");
    Parameter* p = vdf.createParameter();
    p->setName("rpm");
    p->setAddress(0x100, 2);
    Table* t = vdf.createTable();
    t->setDynamicNameSource(0);
    vdf.createDataStream();
    vdf.registerAt(0)->setAddress(0x20, 1);

    Vdf copy(vdf);
    EXPECT_EQ(copy.name(), "ECU1");
    ASSERT_EQ(copy.parameterCount(), 1);
    EXPECT_NE(copy.parameterAt(0), p);
    EXPECT_EQ(copy.parameterAt(0)->vdf(), &copy);
    EXPECT_EQ(copy.findParameter("rpm"), copy.parameterAt(0));
    EXPECT_EQ(copy.valueObjectAt(0), copy.parameterAt(0));
    EXPECT_EQ(copy.valueObjectAt(2), copy.dataStream());
    EXPECT_EQ(copy.tableAt(0)->getDependency(0), copy.parameterAt(0));
    EXPECT_EQ(copy.registerAt(0)->baseAddress(), 0x20u);
    EXPECT_EQ(copy.registerAt(0)->vdf(), &copy);
    copy.parameterAt(0)->setName("engine speed");
    EXPECT_EQ(p->name(), "rpm");
    EXPECT_EQ(copy.objectsOverlapping({0x100, 1, 0}).front(), copy.parameterAt(0));
}

TEST(VdfTest, ReleaseIsAnnouncedOnce)
{
    std::vector<const Vdf*> released;
    std::weak_ptr<korr::Signal<Vdf*>> signal;
    const Vdf* address = nullptr;
    {
        auto vdf = std::make_unique<Vdf>();
        address = vdf.get();
        signal = vdf->releaseSignal();
        vdf->releaseSignal()->connect([&](Vdf* v) { released.push_back(v); });
        Vdf copy(*vdf);
        EXPECT_NE(copy.releaseSignal(), vdf->releaseSignal()) << "a copy has its own";
    }
    EXPECT_EQ(released, std::vector<const Vdf*>{address});
    EXPECT_TRUE(signal.expired());
}

TEST(VdfTest, UnitsOfUserScalars)
{
    Vdf vdf;
    vdf.setName("ECU");
    UserScalar* us = vdf.createUserScalar();
    us->setName("Pressure scale");
    us->setUnits(UnitsRecord("kPa", "pressure"));
    EXPECT_EQ(vdf.unitObjectCount(), 1);
    EXPECT_EQ(vdf.unitObjectName(0), "Pressure scale");
    EXPECT_EQ(vdf.unitObjectUnit(0).unit, "kPa");
    const std::int32_t revision = vdf.scalingRevision();
    vdf.setUnitObjectUnits(0, UnitsRecord(), UnitsRecord("bar", "pressure"));
    EXPECT_EQ(us->displayUnits().unit, "bar");
    EXPECT_EQ(vdf.scalingRevision(), revision + 1);
    int announced = 0;
    vdf.unitsChanged.connect([&] { ++announced; });
    vdf.notifyUnitsChanged();
    EXPECT_EQ(announced, 1);

    Parameter* p = vdf.createParameter();
    p->setUnits(UnitsRecord("kPa", "pressure"));
    EXPECT_EQ(p->units(), "kPa"); // no unit system: the record's own unit
    p->setScalingSourceIndex(0);
    EXPECT_EQ(p->unitsRecord().unit, "kPa");
}

TEST(VdfTest, IdentityAndVersion)
{
    Vdf vdf;
    vdf.setIdentity(EcuIdentity::fromJson(R"({"Name": "ABC", "Version": "1.02"})"));
    EXPECT_EQ(vdf.version(), "1.02");
    vdf.setVersion("2.00");
    EXPECT_EQ(vdf.version(), "2.00");
}

} // namespace
