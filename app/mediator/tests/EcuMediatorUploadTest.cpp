// Writing calibration files to the ECU through the mediator, the end of a
// connect (the calibration-loaded flag, the matching calibration), the
// changes of the calibration the mediator holds that are unsaved changes,
// and the firmware upgrade a unit restricted to in-system programming asks
// for.
#include "app/mediator/testsupport/MediatorFakes.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace mediatortest;
using korr::String;
using korr::testing::pathText;
using vellora::Calibration;
using vellora::EcuError;
using vellora::SiteIndex;
using vellora::Var;

namespace {

constexpr std::uint32_t kUploadTrimAddress = 0x4010;

std::shared_ptr<vellora::Vdf> uploadDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("UPLOADECU");
    vdf->setIdentity(vellora::EcuIdentity::legacy("UPLOADECU", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vellora::Parameter* trim = vdf->createParameter();
    trim->setName(String("trim"));
    trim->setAddress(kUploadTrimAddress, 1);
    trim->setDataType(11);
    vdf->finishLoading();
    return vdf;
}

class UploadHost : public FileHost
{
public:
    UploadHost() = default;
    // The definition lookup finds `vdf` for every identity.
    explicit UploadHost(std::shared_ptr<vellora::Vdf> vdf)
    {
        auto lookup = std::make_shared<vellora::EcuServices>();
        lookup->findDefinition = [vdf](const vellora::EcuIdentityList&) { return vdf; };
        services = lookup;
    }
    void autoFirmwareUpgrade() override { ++firmwareUpgrades; }
    int firmwareUpgrades = 0;
};

class UploadDialogs : public FileDialogs
{
public:
    struct Browse
    {
        CalibrationBrowseMode mode;
        String title;
        vellora::ICalibration* filter;
    };
    String browseCalibrationFor(CalibrationBrowseMode mode, const String& title,
                                vellora::ICalibration* filter) override
    {
        uploadBrowses.push_back({mode, title, filter});
        return browserChoice;
    }
    std::vector<Browse> uploadBrowses;
};

class EcuMediatorUploadTest : public ::testing::Test
{
protected:
    void SetUp() override { host.folder = pathText(dir.path()); }
    vellora::Parameter* trim() const { return vdf->findParameter(String("trim"), false, true); }
    // A calibration file of the definition whose "trim" holds the value.
    String writeFile(const std::string& name, double value)
    {
        Calibration image(vdf);
        EXPECT_TRUE(trim()->writeRaw(Var::ofDouble(value), SiteIndex{}, 0, &image));
        std::vector<String> warnings;
        const String path = pathText(dir / name);
        EXPECT_EQ(image.saveToPath(path, warnings), 0);
        return path;
    }
    // The ECU's calibration, current under the name, with "trim" set.
    void makeCurrent(const String& name, double value)
    {
        ASSERT_TRUE(mediator.setCal(name, std::make_shared<Calibration>(vdf)));
        ASSERT_TRUE(
            trim()->writeRaw(Var::ofDouble(value), SiteIndex{}, 0, mediator.ecu()->calibration()));
        mediator.setModified(false);
    }
    double currentTrim()
    {
        return trim()->readRaw(SiteIndex{}, mediator.ecu()->calibration()).toDouble();
    }

    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> vdf = uploadDefinition();
    UploadHost host{vdf};
    UploadDialogs dialogs;
    FakeClock clock;
    EcuMediator mediator{host.appServices(), host, host, dialogs, clock.clock()};
};

// A transaction that is under way until the test ends it.
class PendingTransaction : public vellora::EcuTransaction
{
public:
    PendingTransaction() : EcuTransaction(String("Pending")) {}
    bool run() override { return true; }
};

TEST_F(EcuMediatorUploadTest, OnlyAnIspRestrictedUnitAsksForTheFirmwareUpgrade)
{
    struct Case
    {
        EcuError error;
        int upgrades;
    };
    for (const Case& c : {Case{0, 0}, Case{19, 0}, Case{23, 0}, Case{24, 1}}) {
        SCOPED_TRACE(c.error);
        host.firmwareUpgrades = 0;
        vellora::EcuTransactionPtr transaction(new PendingTransaction);
        ASSERT_TRUE(mediator.runImmediately(transaction.get(), vellora::TransactionSignals()));
        mediator.transactionComplete(transaction.get(), c.error);
        EXPECT_EQ(host.firmwareUpgrades, c.upgrades);
        EXPECT_EQ(mediator.activeTransactionCount(), 0u);
    }
}

TEST_F(EcuMediatorUploadTest, MediatorMarksTheEcuItOwns)
{
    EXPECT_TRUE(mediator.ecu()->mediatorPresent());
    vellora::Ecu plain(nullptr);
    EXPECT_FALSE(plain.mediatorPresent());
}

TEST_F(EcuMediatorUploadTest, SuccessfulConnectMarksTheCalibrationLoadedAndLooksForItsFile)
{
    struct Case
    {
        EcuError error;
        const char* setting; // "port/find_matching_cal_on_connect2"; null: not set
        bool loaded;
        std::size_t scans;
    };
    for (const Case& c : {Case{0, nullptr, true, 1}, Case{0, "true", true, 1},
                          Case{0, "false", true, 0}, Case{23, nullptr, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.error << " " << (c.setting ? c.setting : "unset"));
        UploadHost caseHost;
        UploadDialogs caseDialogs;
        if (c.setting)
            caseHost.settings.setValue(String("port/find_matching_cal_on_connect2"),
                                       korr::Variant(std::string(c.setting) == "true"));
        EcuMediator m(caseHost.appServices(), caseHost, caseHost, caseDialogs, clock.clock());
        ASSERT_TRUE(m.setCal(String(), std::make_shared<Calibration>(vdf)));
        m.ecu()->setCalibrationLoaded(false);
        m.onConnected(c.error);
        EXPECT_EQ(m.ecu()->calibrationLoaded(), c.loaded);
        ASSERT_EQ(caseDialogs.scans.size(), c.scans);
        if (c.scans)
            EXPECT_EQ(caseDialogs.scans[0], 1);
    }
}

TEST_F(EcuMediatorUploadTest, EditsOfTheImageAConnectReadAreUnsavedChanges)
{
    makeCurrent(String(), 1);
    // The connect's synchronise attaches the image it read.
    auto read = std::make_shared<Calibration>(vdf);
    mediator.ecu()->attachCalibration(read);
    mediator.onConnected(0);
    EXPECT_FALSE(mediator.isModified()) << "taking the image in is no edit";
    ASSERT_TRUE(trim()->writeRaw(Var::ofDouble(5), SiteIndex{}, 0, read.get()));
    EXPECT_TRUE(mediator.isModified());
}

TEST_F(EcuMediatorUploadTest, EditsOfACalibrationMadeCurrentAreUnsavedChanges)
{
    ASSERT_TRUE(mediator.setCal(String(), std::make_shared<Calibration>(vdf)));
    EXPECT_FALSE(mediator.isModified());
    ASSERT_TRUE(trim()->writeRaw(Var::ofDouble(5), SiteIndex{}, 0, mediator.ecu()->calibration()));
    EXPECT_TRUE(mediator.isModified());
}

TEST_F(EcuMediatorUploadTest, ALogMapChangeIsAnUnsavedChange)
{
    makeCurrent(String(), 1);
    mediator.ecu()->calibration()->logMapChanged(nullptr, 0, 0);
    EXPECT_TRUE(mediator.isModified()) << "relayed by the Ecu";
}

TEST_F(EcuMediatorUploadTest, WriteAsksForAFileToUploadAndStopsWhenCancelled)
{
    EXPECT_FALSE(mediator.writeCalibration());
    ASSERT_EQ(dialogs.uploadBrowses.size(), 1u);
    EXPECT_EQ(dialogs.uploadBrowses[0].mode, CalibrationBrowseMode::Upload);
    EXPECT_EQ(dialogs.uploadBrowses[0].title, String("Choose a calibration file to upload"));
    EXPECT_EQ(dialogs.uploadBrowses[0].filter, nullptr) << "off line nothing filters";
    EXPECT_TRUE(dialogs.messages.empty());

    dialogs.browserChoice = writeFile("chosen.cal", 9);
    EXPECT_TRUE(mediator.writeCalibration());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(), String("Writing calibration to ECU"));
}

TEST_F(EcuMediatorUploadTest, OnLineTheBrowserIsFilteredByTheEcusCalibration)
{
    makeCurrent(String(), 1);
    auto factory = std::make_shared<FakeCommsFactory>();
    ASSERT_EQ(mediator.ecu()->commsApi().open(&mediator, factory), 0u);
    mediator.writeCalibration();
    ASSERT_EQ(dialogs.uploadBrowses.size(), 1u);
    EXPECT_EQ(dialogs.uploadBrowses[0].filter, mediator.ecu()->calibration());
}

TEST_F(EcuMediatorUploadTest, FileThatCannotBeLoadedStartsNothing)
{
    EXPECT_FALSE(mediator.uploadCalibrationFile(String()));
    EXPECT_TRUE(dialogs.errors.empty());

    const String path = pathText(dir / "junk.cal");
    korr::testing::writeFile(dir / "junk.cal", "not a calibration");
    EXPECT_FALSE(mediator.uploadCalibrationFile(path));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    const std::string text = dialogs.errors[0].toStdString();
    const std::string head =
        "Could not load calibration file \"" + path.toStdString() + "\":\r\n\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_GT(text.size(), head.size()) << "the reason follows";
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(host.recentFiles.empty());
}

TEST_F(EcuMediatorUploadTest, WithoutACalibrationTheFilesDefinitionIsInstalled)
{
    ASSERT_EQ(mediator.ecu()->vdf(), nullptr);
    const String path = writeFile("first.cal", 9);
    EXPECT_TRUE(mediator.uploadCalibrationFile(path));
    EXPECT_EQ(mediator.ecu()->vdf(), vdf.get());
    EXPECT_EQ(mediator.ecu()->calibration(), nullptr) << "the file is written, not opened";
    EXPECT_EQ(host.recentFiles, std::vector<String>{path});
    EXPECT_EQ(dialogs.messages.back(), String("Writing calibration to ECU"));
}

TEST_F(EcuMediatorUploadTest, OnLineTheIdentifiedDefinitionStays)
{
    auto identified = std::make_shared<vellora::Vdf>();
    identified->setIdentity(vellora::EcuIdentity::legacy("OTHERECU", "2.00"));
    mediator.setVdf(identified);
    auto factory = std::make_shared<FakeCommsFactory>();
    ASSERT_EQ(mediator.ecu()->commsApi().open(&mediator, factory), 0u);
    EXPECT_TRUE(mediator.uploadCalibrationFile(writeFile("first.cal", 9)));
    EXPECT_EQ(mediator.ecu()->vdf(), identified.get());
}

TEST_F(EcuMediatorUploadTest, UnsavedChangesOfTheImageTheFileReplacesAreOfferedFirst)
{
    makeCurrent(String(), 1);
    mediator.setModified(true);
    const String path = writeFile("next.cal", 9);
    EXPECT_FALSE(mediator.uploadCalibrationFile(path)) << "the prompt was cancelled";
    EXPECT_EQ(dialogs.taskDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(mediator.isModified());

    dialogs.answers = {DialogAnswer::No};
    EXPECT_TRUE(mediator.uploadCalibrationFile(path));
    EXPECT_EQ(dialogs.messages.back(), String("Writing calibration to ECU"));
}

TEST_F(EcuMediatorUploadTest, SuccessfulWriteTakesTheFileInAFailedOneChangesNothing)
{
    struct Case
    {
        EcuError result;
        double trim;
        bool named;
    };
    for (const Case& c : {Case{0, 9, true}, Case{23, 1, false}}) {
        SCOPED_TRACE(c.result);
        const String old = pathText(dir / "old.cal");
        makeCurrent(old, 1);
        const String path = writeFile("written.cal", 9);
        vellora::EcuTransactionPtr transaction = mediator.uploadCalibrationFile(path);
        ASSERT_TRUE(transaction);
        // Off line the write itself fails at once; the ECU's answer comes
        // here.
        const int refreshes = host.commandRefreshes;
        transaction->completedSignal.emit(c.result, transaction.get());
        EXPECT_GT(host.commandRefreshes, refreshes);
        EXPECT_EQ(currentTrim(), c.trim);
        EXPECT_EQ(mediator.fileName(), c.named ? path : old);
        EXPECT_FALSE(mediator.isModified());
    }
}

} // namespace
