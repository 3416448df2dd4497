// Programming the live site end to end: the program's comms engine and the
// transaction against the simulated ECU in-process. The table and the map
// live in the calibration region; their axis channels ("RPM", "LOAD") are
// live values the transaction reads from the ECU.
#include "app/calmodel/EcuProgramEcuObjectChange.h"
#include "app/calmodel/EcuProgramMap.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/simulator/testsupport/SimHostFixture.h"

#include "core/foundation/ui/ExceptionReporter.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/EcuConnect.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korr::program_site_test {
namespace {

using namespace simtest;
using vellora::EcuError;

constexpr std::uint32_t kRpm = 0x6300;
constexpr std::uint32_t kLoad = 0x6302;
constexpr std::uint32_t kTable = kCalStart + 0x80;
constexpr std::uint32_t kMap = kCalStart + 0xA0;

class ProgramSiteChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        vellora::Parameter* rpm = addParameter(*vdf, "RPM", kRpm, 2);
        vellora::Parameter* load = addParameter(*vdf, "LOAD", kLoad, 2);
        // Breakpoints 0, 10000, 20000, 30000 of RPM.
        table = vdf->createTable();
        table->setName(String("table"));
        table->setDataType(11);
        table->setAddress(kTable, 1);
        table->xAxis().setCount(4);
        table->xAxis().setStartAndStep(0, 10000);
        table->xAxis().setChannelIndex(rpm->vdfIndex());
        // 3 x 2: X as the table's, Y of LOAD at 0 and 100.
        map = vdf->createMap();
        map->setName(String("map"));
        map->setDataType(11);
        map->setAddress(kMap, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(0).setStartAndStep(0, 10000);
        map->axisObject(0).setChannelIndex(rpm->vdfIndex());
        map->axisObject(1).setCount(2);
        map->axisObject(1).setStartAndStep(0, 100);
        map->axisObject(1).setChannelIndex(load->vdfIndex());

        sim.setup(String("COM"), vdf.get());
        sim.setEndReadsWhenDeviceIdle(true);
        host.factory = std::make_shared<SimPortFactory>(sim);
        host.installed = vdf;
        host.password = String(kPassword);
    }
    void TearDown() override
    {
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }
    // Starts the simulator with the table and map bytes, connects and holds
    // an image of what the ECU holds.
    void connect()
    {
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kTable, {10, 20, 30, 40});
        pokeMemory(sim, kMap, {1, 2, 3, 4, 5, 6});
        sim.start();
        ASSERT_EQ(completeTransaction(host, new vellora::EcuConnect(5)), 0u);
        image = std::make_shared<vellora::Calibration>(vdf);
        const Bytes cal = peekMemory(sim, kCalStart, kCalSize);
        image->writeBytes(vellora::EcuDataRef{kCalStart, kCalSize, 0}, cal.data(), 0, 31);
        host.ecu()->attachCalibration(image);
    }
    void setChannels(std::uint16_t rpm, std::uint16_t load)
    {
        pokeMemory(sim, kRpm, {std::uint8_t(rpm), std::uint8_t(rpm >> 8)});
        pokeMemory(sim, kLoad, {std::uint8_t(load), std::uint8_t(load >> 8)});
    }
    // Runs the transaction to its end: its code and its messages of level 3.
    EcuError program(vellora::MetaObject* object, bool steps, double delta,
                     IMetaObjectModel* model = nullptr)
    {
        auto* transaction = new EcuProgramEcuObjectChange(object, model, steps, delta);
        EXPECT_EQ(transaction->title().toUtf8(), "Programming Site Change");
        return run(transaction);
    }
    EcuError run(vellora::EcuTransaction* transaction)
    {
        vellora::EcuTransactionPtr keep(transaction);
        vellora::TransactionSignals signals;
        EcuError result = 0xDEAD;
        bool done = false;
        errors.clear();
        // A run ends with exactly one completion, also when it never started.
        signals.completed->connect([&](EcuError code) {
            EXPECT_FALSE(done) << "completed again with " << code;
            result = code;
            done = true;
        });
        signals.logMessage->connect([&](const String& text, vellora::CommsMsgLevel level) {
            if (level == vellora::CommsMsgError)
                errors.push_back(text.toUtf8());
        });
        host.runImmediately(transaction, signals);
        korr::testing::pumpUntil([&] { return done; }, std::chrono::seconds(60));
        return result;
    }
    // The ECU's bytes once the writes sent on line have arrived.
    Bytes ecuBytesAfterWrites(std::uint32_t address, const Bytes& expected)
    {
        korr::testing::pumpUntil(
            [&] { return peekMemory(sim, address, expected.size()) == expected; },
            std::chrono::seconds(5));
        return peekMemory(sim, address, expected.size());
    }

    std::shared_ptr<vellora::Vdf> vdf;
    vellora::Table* table = nullptr;
    vellora::Map* map = nullptr;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
    std::shared_ptr<vellora::Calibration> image;
    std::vector<std::string> errors;
};

const char* const kNotCloseX =
    "The current x-axis position of the map/table is not close enough to a site to program";
const char* const kNotCloseY =
    "The current y-axis position of the map/table is not close enough to a site to program";

TEST_F(ProgramSiteChange, StepsTheTableSiteAtTheOperatingPoint)
{
    connect();
    struct Case
    {
        std::uint16_t rpm;
        bool steps;
        double delta;
        Bytes after;
    };
    // A table has no Y axis: only X can refuse. 22500 lies a quarter site
    // past breakpoint 2, exactly at the limit.
    const Case cases[] = {
        {22500, true, 2.9, {10, 20, 32, 40}},
        {9000, true, -1.0, {10, 19, 32, 40}},
        {29000, false, 5.0, {10, 19, 32, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        setChannels(c.rpm, 0);
        EXPECT_EQ(program(table, c.steps, c.delta), 0u);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(ecuBytesAfterWrites(kTable, c.after), c.after);
    }
    // The writes went through the image the ECU holds.
    Bytes held(4);
    image->readBytes(vellora::EcuDataRef{kTable, 4, 0}, held.data());
    EXPECT_EQ(held, (Bytes{10, 19, 32, 45}));
}

TEST_F(ProgramSiteChange, APointOffTheSitesIsRefusedWithItsAxis)
{
    connect();
    struct Case
    {
        vellora::MetaObject* object;
        std::uint16_t rpm, load;
        const char* message;
    };
    const Case cases[] = {
        {table, 22501, 0, kNotCloseX},
        // X is tested first.
        {map, 15000, 50, kNotCloseX},
        {map, 10000, 50, kNotCloseY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm * 1000 + c.load);
        setChannels(c.rpm, c.load);
        EXPECT_EQ(program(c.object, true, 1.0), EcuProgramEcuObjectChange::kNotOnSite);
        EXPECT_EQ(errors, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(peekMemory(sim, kTable, 4), (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(peekMemory(sim, kMap, 6), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(ProgramSiteChange, TheMapSiteIsFoundOnBothAxes)
{
    connect();
    setChannels(20000, 90);
    EXPECT_EQ(program(map, true, 1.0), 0u);
    // Column 2, row 1: element 2 x 2 + 1.
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 3, 4, 5, 7}), (Bytes{1, 2, 3, 4, 5, 7}));
}

// The session's model of the object answers through the views' axis
// lookup, with the same rules.
TEST_F(ProgramSiteChange, TheSessionModelLooksTheSitesUp)
{
    connect();
    korr::calmodel_test::TestSession session;
    session.holder = host.ecu();
    MetaObjectModel model(map, &session);
    setChannels(10000, 10);
    EXPECT_EQ(program(map, true, 2.0, &model), 0u);
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 5, 4, 5, 6}), (Bytes{1, 2, 5, 4, 5, 6}));
    setChannels(10000, 30);
    EXPECT_EQ(program(map, true, 2.0, &model), EcuProgramEcuObjectChange::kNotOnSite);
    EXPECT_EQ(errors, std::vector<std::string>{kNotCloseY});
    map->axisObject(0).setChannelIndex(-1);
    EXPECT_EQ(program(map, true, 2.0, &model), EcuProgramEcuObjectChange::kNotOnSite);
    EXPECT_EQ(errors, std::vector<std::string>{kNotCloseX});
    EXPECT_EQ(peekMemory(sim, kMap, 6), (Bytes{1, 2, 5, 4, 5, 6}));
}

TEST_F(ProgramSiteChange, AnAxisWithoutPositionNeverAddressesASite)
{
    // Without its channel the axis has no operating point: site 0 must not
    // be taken for it.
    table->xAxis().setChannelIndex(-1);
    connect();
    setChannels(0, 0);
    EXPECT_EQ(program(table, true, 1.0), EcuProgramEcuObjectChange::kNotOnSite);
    EXPECT_EQ(errors, std::vector<std::string>{kNotCloseX});
    EXPECT_EQ(peekMemory(sim, kTable, 4), (Bytes{10, 20, 30, 40}));
}

TEST_F(ProgramSiteChange, ALockedSiteIsReportedAndLeftAlone)
{
    connect();
    const std::uint8_t value = 30;
    image->writeBytes(vellora::EcuDataRef{kTable + 2, 1, 0}, &value,
                      vellora::ICalibration::kStateLocked, 31);
    setChannels(20000, 0);
    EXPECT_EQ(program(table, true, 1.0), 0u);
    EXPECT_EQ(errors, std::vector<std::string>{"The current site is locked - cannot program it."});
    korr::testing::pumpEvents();
    EXPECT_EQ(peekMemory(sim, kTable, 4), (Bytes{10, 20, 30, 40}));
}

// The object may go with its definition while the channels are read: the
// transaction then ends as without object and touches nothing.
TEST_F(ProgramSiteChange, AnObjectGoneDuringTheReadsIsNotProgrammed)
{
    connect();
    setChannels(20000, 0);
    vellora::EcuTransactionPtr transaction(
        new EcuProgramEcuObjectChange(table, nullptr, true, 1.0));
    vellora::TransactionSignals signals;
    EcuError result = 0xDEAD;
    signals.completed->connect([&](EcuError code) { result = code; });
    ASSERT_TRUE(host.runImmediately(transaction.get(), signals));
    vdf->removeTable(table->vdfIndex());
    table = nullptr;
    korr::testing::pumpUntil([&] { return result != 0xDEAD; }, std::chrono::seconds(60));
    EXPECT_EQ(result, EcuProgramEcuObjectChange::kNotOnline);
    EXPECT_EQ(peekMemory(sim, kTable, 4), (Bytes{10, 20, 30, 40}));
}

TEST_F(ProgramSiteChange, OffLineOrWithoutObjectNothingRuns)
{
    EXPECT_EQ(program(table, true, 1.0), EcuProgramEcuObjectChange::kNotOnline);
    connect();
    EXPECT_EQ(program(nullptr, true, 1.0), EcuProgramEcuObjectChange::kNotOnline);
}

TEST(ProgramSiteChangeEntry, WithoutMediatorOrSessionItReportsAndRunsNothing)
{
    std::vector<std::string> reported;
    {
        const ui::ExceptionReporterHook::Scope reporter(
            [&](const String& text) { reported.push_back(text.toUtf8()); });
        vellora::test::NullEcuMediator mediator;
        EXPECT_FALSE(programSiteChange(nullptr, nullptr, nullptr, true, 1.0));
        EXPECT_FALSE(programSiteChange(&mediator, nullptr, nullptr, true, 1.0));
    }
    EXPECT_EQ(reported, (std::vector<std::string>{"Invalid ECU.", "Invalid Session"}));
}

// A modifier folded into its map: the site takes site + modifier, the
// modifier goes back to 0, and one undo puts both back.
class ProgramMap : public ProgramSiteChange
{
protected:
    static constexpr std::uint32_t kTrim = 0x6304;

    void SetUp() override
    {
        ProgramSiteChange::SetUp();
        trim = addParameter(*vdf, "TRIM", kTrim, 1);
        trim->setModifierMap(std::uint16_t(map->vdfIndex() + 1));
    }
    EcuError programTrim(std::uint8_t value, const std::function<void()>& beforeRun = {})
    {
        trim->writeRaw(vellora::Var(std::uint64_t(value), trim->rawType()), vellora::SiteIndex(), 2,
                       host.ecu());
        if (beforeRun)
            beforeRun();
        auto* transaction = new EcuProgramMap(trim, map, nullptr, host.ecu());
        EXPECT_EQ(transaction->title().toUtf8(), "Programming Map");
        EXPECT_EQ(transaction->modifierValue().toDouble(), double(value));
        return run(transaction);
    }

    vellora::Parameter* trim = nullptr;
};

TEST_F(ProgramMap, TheModifierMovesIntoTheSiteAsOneUndoStep)
{
    connect();
    setChannels(20000, 90);
    CommandHistory history;
    host.ecu()->setCommandHistory(&history);
    EXPECT_EQ(programTrim(2, [&] { history.clear(); }), 0u);
    EXPECT_TRUE(errors.empty());
    // Column 2, row 1: element 5 held 6.
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 3, 4, 5, 8}), (Bytes{1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(ecuBytesAfterWrites(kTrim, {0}), Bytes{0});
    EXPECT_EQ(trim->readRaw(vellora::SiteIndex(), host.ecu()).toDouble(), 0.0);

    EXPECT_EQ(history.stepCount(), 1);
    history.undo();
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 3, 4, 5, 6}), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(trim->readRaw(vellora::SiteIndex(), host.ecu()).toDouble(), 2.0);
    host.ecu()->setCommandHistory(nullptr);
}

// "combine" = "percentage" on the modifier, or else on its map, folds the
// modifier in as a percentage of the site: 6 + 6 x 50 % = 9.
TEST_F(ProgramMap, APercentageModifierScalesTheSite)
{
    connect();
    setChannels(20000, 90);
    const auto programWith = [&](vellora::VdfItem& holder) {
        holder.setAttribute(String("combine"), String("Percentage"));
        const EcuError code = programTrim(50);
        holder.removeAttribute(String("combine"));
        return code;
    };
    EXPECT_EQ(programWith(*trim), 0u);
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 3, 4, 5, 9}), (Bytes{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(trim->readRaw(vellora::SiteIndex(), host.ecu()).toDouble(), 0.0);
    // The map's attribute counts when the modifier has none; the modifier's
    // own "additive" wins over it.
    map->setAttribute(String("combine"), String("percentage"));
    EXPECT_EQ(programTrim(100), 0u);
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 3, 4, 5, 18}), (Bytes{1, 2, 3, 4, 5, 18}));
    trim->setAttribute(String("combine"), String("additive"));
    EXPECT_EQ(programTrim(2), 0u);
    EXPECT_EQ(ecuBytesAfterWrites(kMap, {1, 2, 3, 4, 5, 20}), (Bytes{1, 2, 3, 4, 5, 20}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ProgramMap, OffSiteOrLockedTheMapIsLeftAlone)
{
    connect();
    setChannels(15000, 90);
    EXPECT_EQ(programTrim(2), EcuProgramEcuObjectChange::kNotOnSite);
    EXPECT_EQ(errors, std::vector<std::string>{"The current x-axis position of the map is not "
                                               "close enough to a site to program"});
    setChannels(20000, 50);
    EXPECT_EQ(programTrim(2), EcuProgramEcuObjectChange::kNotOnSite);
    EXPECT_EQ(errors, std::vector<std::string>{"The current y-axis position of the map is not "
                                               "close enough to a site to program"});
    const std::uint8_t value = 6;
    image->writeBytes(vellora::EcuDataRef{kMap + 5, 1, 0}, &value,
                      vellora::ICalibration::kStateLocked, 31);
    setChannels(20000, 100);
    EXPECT_EQ(programTrim(2), EcuProgramEcuObjectChange::kNotOnSite);
    EXPECT_EQ(errors,
              std::vector<std::string>{"The current map site is locked - cannot program it."});
    korr::testing::pumpEvents();
    EXPECT_EQ(peekMemory(sim, kMap, 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(trim->readRaw(vellora::SiteIndex(), host.ecu()).toDouble(), 2.0);
}

TEST_F(ProgramMap, TheEntryRefusesWhatCannotBeProgrammed)
{
    std::vector<std::string> reported;
    const ui::ExceptionReporterHook::Scope reporter(
        [&](const String& text) { reported.push_back(text.toUtf8()); });
    vellora::test::NullEcuMediator mediator;
    korr::calmodel_test::TestSession session;
    vellora::Parameter* plain = addParameter(*vdf, "PLAIN", 0x6306, 1);
    vellora::Parameter* lost = addParameter(*vdf, "LOST", 0x6307, 1);
    lost->setModifierMap(200);
    EXPECT_FALSE(programModifierMap(nullptr, &session, trim));
    EXPECT_FALSE(programModifierMap(&mediator, nullptr, trim));
    EXPECT_FALSE(programModifierMap(&mediator, &session, plain));
    EXPECT_FALSE(programModifierMap(&mediator, &session, lost));
    EXPECT_EQ(reported, (std::vector<std::string>{"Invalid ECU.", "Invalid Session",
                                                  "Channel is not a modifier",
                                                  "Channel modifier map is not valid"}));
    reported.clear();
    // A modifier with its map is handed to the mediator (which runs nothing).
    EXPECT_TRUE(programModifierMap(&mediator, &session, trim));
    EXPECT_TRUE(reported.empty());
}

} // namespace
} // namespace korr::program_site_test
