// Faults of the mediator that its plainer tests did not reach: an open
// refused at the save prompt keeps the definition the ECU works with; edits
// of a calibration made current from a file, the new calibration wizard or
// a connect count as unsaved changes; a watched ECU object that reads as no
// whole number is no crash; the calibration's name never leads its file out
// of the folder.
#include "app/mediator/CalibrationFileNames.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/services/EcuServices.h"
#include "ecu/transactions/Ecu.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

using namespace mediatortest;
using korr::String;
using korr::testing::pathText;

namespace review_test {

std::shared_ptr<vellora::Vdf> definitionOf(const char* name, const char* version)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(name);
    vdf->setIdentity(vellora::EcuIdentity::legacy(name, version));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

TEST(EcuMediatorOpenTest, AnOpenRefusedAtTheSavePromptKeepsTheDefinitionInUse)
{
    korr::testing::TempDir dir;
    // A file of another ECU, whose definition the store finds.
    const std::shared_ptr<vellora::Vdf> other = definitionOf("OTHERECU", "2.00");
    const String path = pathText(dir / "other.cal");
    {
        vellora::Calibration image(other);
        std::vector<String> warnings;
        ASSERT_EQ(image.saveToPath(path, warnings), 0);
    }
    FileHost host;
    auto services = std::make_shared<vellora::EcuServices>();
    services->findDefinition = [other](const vellora::EcuIdentityList&) { return other; };
    host.services = services;
    FileDialogs dialogs; // answers the save prompt with Cancel
    EcuMediator mediator(host.appServices(), host, host, dialogs);

    // Identified as the first ECU, its image read into a copy of its
    // definition (as a calibration read makes it), then edited.
    korr::GuardedPtr<vellora::Vdf> inUse;
    {
        const std::shared_ptr<vellora::Vdf> first = definitionOf("FIRSTECU", "1.00");
        inUse = first.get();
        mediator.setVdf(first);
    }
    mediator.ecu()->attachCalibration(std::make_shared<vellora::Calibration>(*inUse));
    vellora::ICalibration* image = mediator.ecu()->calibration();
    mediator.setModified(true);

    EXPECT_FALSE(mediator.open(path, false));
    EXPECT_EQ(dialogs.taskDialogs.size(), 1u);
    EXPECT_TRUE(inUse) << "the definition of the connected ECU was dropped";
    EXPECT_EQ(mediator.ecu()->vdf(), inUse.get());
    EXPECT_EQ(mediator.ecu()->calibration(), image);
    EXPECT_TRUE(mediator.isModified());

    // Discarding the changes opens the file with its own definition.
    dialogs.answers = {DialogAnswer::No};
    ASSERT_TRUE(mediator.open(path, false));
    EXPECT_EQ(mediator.ecu()->vdf()->identity().toJson(), other->identity().toJson());
    EXPECT_EQ(mediator.fileName(), path);
    mediator.ecu()->setCalibration(nullptr);
}

TEST(EcuMediatorModifiedTest, EditsOfACalibrationMadeCurrentCountAsUnsaved)
{
    korr::testing::TempDir dir;
    const std::shared_ptr<vellora::Vdf> vdf = definitionOf("FIRSTECU", "1.00");
    const String path = pathText(dir / "first.cal");
    {
        vellora::Calibration image(vdf);
        std::vector<String> warnings;
        ASSERT_EQ(image.saveToPath(path, warnings), 0);
    }
    FileHost host;
    FileDialogs dialogs;
    EcuMediator mediator(host.appServices(), host, host, dialogs);
    mediator.setVdf(vdf);
    const std::uint8_t byte = 0x5A;
    vellora::EcuDataRef ref;
    ref.address = 0x4010;

    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "opened" : "made current");
        if (fromFile)
            ASSERT_TRUE(mediator.open(path, false));
        else
            ASSERT_TRUE(mediator.setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
        ASSERT_FALSE(mediator.isModified());
        vellora::ICalibration* image = mediator.ecu()->calibration();
        ASSERT_TRUE(image->writeBytes(ref, &byte, 0, 0));
        EXPECT_TRUE(mediator.isModified());
        // Nothing lost unasked: the next calibration waits for an answer.
        EXPECT_FALSE(mediator.setCal(String(), nullptr));
        EXPECT_EQ(dialogs.taskDialogs.size(), 1u);
        EXPECT_EQ(mediator.ecu()->calibration(), image);
        dialogs.answers = {DialogAnswer::No};
        ASSERT_TRUE(mediator.setCal(String(), nullptr));
        dialogs.taskDialogs.clear();
    }
}

// The security status and the checksum error as 4-byte floats, which the
// ECU may send as any bit pattern.
TEST(EcuMediatorWatchReadingTest, ReadingsThatAreNoWholeNumberAreNoCrash)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setIdentity(vellora::EcuIdentity::legacy("FLOATECU", "1.00"));
    for (const auto& [name, address] :
         {std::pair{"secstat", 0x6000u}, {"error checksum", 0x6010u}}) {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(String(name));
        p->setAddress(address, 4);
        p->setDataType(1);
    }
    FakeHost host;
    FakeDialogs dialogs;
    EcuMediator mediator(host.appServices(), host, host, dialogs);
    std::vector<bool> checksum;
    mediator.checksumErrorChanged.connect([&](bool on) { checksum.push_back(on); });
    mediator.setVdf(vdf);
    auto deliver = [&](std::uint32_t address, float value) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        vellora::EcuDataRef range;
        range.address = address;
        range.size = 4;
        mediator.ecu()->commsApi().dataListeners().dispatch(range, bytes, 0, 0);
    };

    deliver(0x6000, 0.0f);
    EXPECT_EQ(mediator.securedState(), 0);
    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f,
                            std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(odd);
        deliver(0x6000, odd);
        EXPECT_EQ(mediator.securedState(), -1) << "no known state";
        deliver(0x6000, 0.0f);
    }
    deliver(0x6000, 128.0f);
    EXPECT_EQ(dialogs.securedPosted, 1);

    deliver(0x6010, 0.0f);
    deliver(0x6010, std::numeric_limits<float>::quiet_NaN());
    deliver(0x6010, 0.0f);
    deliver(0x6010, 1e30f);
    EXPECT_EQ(checksum, (std::vector<bool>{false, true, false, true}));
}

TEST(CalibrationFileStemTest, NamesAFileOfTheFolder)
{
    struct Case
    {
        std::string name;
        std::string stem;
    };
    for (const Case& c : {
             Case{"Trim 2", "Trim 2"},
             Case{"../../up", ".._.._up"},
             Case{"a\\b/c", "a_b_c"},
             Case{"..", "__"},
             Case{".", "_"},
             Case{"..a", "..a"},
             Case{std::string("a\0b\n", 4), "a_b_"},
             Case{"", ""},
             Case{"ca\xC3\xA9", "ca\xC3\xA9"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calibrationFileStem(c.name), c.stem);
    }
}

TEST(EcuMediatorCopyNameTest, TheCalibrationsNameStaysAFileOfTheFolder)
{
    korr::testing::TempDir dir;
    std::filesystem::create_directories(dir / "cals" / "deep");
    const std::shared_ptr<vellora::Vdf> vdf = definitionOf("FIRSTECU", "1.00");
    vdf->calibrationNameAddress = 0x4000;
    vdf->calibrationNameSize = 8;
    FileHost host;
    host.folder = pathText(dir / "cals");
    FileDialogs dialogs;
    EcuMediator mediator(host.appServices(), host, host, dialogs);
    mediator.setVdf(vdf);

    struct Case
    {
        const char* what;
        String fileName;
        const char* calName;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"a name that climbs", pathText(dir / "cals" / "deep" / "first.cal"), "../../up",
         dir / "cals" / "deep" / ".._.._up.cal"},
        {"untitled: the calibrations folder", String(), "Trim", dir / "cals" / "Trim.cal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mediator.setCal(c.fileName, std::make_shared<vellora::Calibration>(vdf)));
        ASSERT_TRUE(mediator.setCalName(String(c.calName)));
        mediator.copyCalNameToFileName();
        EXPECT_EQ(mediator.fileName(), pathText(c.expected));
        EXPECT_TRUE(std::filesystem::exists(c.expected));
        EXPECT_TRUE(dialogs.errors.empty());
        mediator.setModified(false);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "up.cal"));
}

} // namespace review_test

namespace review_test {

class EcuMediatorConnectedEditTest : public mediatortest::MediatorSimulatorTest
{};

// The connect reads the unit's calibration in: an edit of it afterwards is
// an unsaved change like any other.
TEST_F(EcuMediatorConnectedEditTest, EditsAfterTheConnectCountAsUnsaved)
{
    ASSERT_EQ(connect(), 0u);
    vellora::ICalibration* image = mediator->ecu()->calibration();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(mediator->isModified());
    const std::uint8_t byte = 0x33;
    vellora::EcuDataRef ref;
    ref.address = simtest::kCalStart + 0x10;
    ASSERT_TRUE(image->writeBytes(ref, &byte, 0, 0));
    EXPECT_TRUE(mediator->isModified());
}

} // namespace review_test

namespace review_test {

// The Auto Store question belongs to one connection: a new connect closes
// it, and the next connection may ask again.
TEST(EcuMediatorConnectAutoStoreTest, ANewConnectClosesTheOpenQuestion)
{
    EcuMediator::processFlags() = {};
    TransferHost host;
    TransferDialogs dialogs;
    FakeClock clock;
    EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());
    mediator.askToTurnOnAutoEE();
    ASSERT_TRUE(dialogs.autoStoreWindow);

    mediator.doConnect();
    EXPECT_FALSE(dialogs.autoStoreWindow) << "the question of the last connection stays open";
    mediator.askToTurnOnAutoEE();
    EXPECT_EQ(dialogs.autoStoreQuestions, 2);
    EcuMediator::processFlags() = {};
}

} // namespace review_test
