// The calibration grid end to end against the simulated ECU in-process, with
// the program's comms engine: a map whose axis channels ("RPM", "LOAD") the
// ECU serves as live values. The grid follows the operating point (the
// position box's cell is selected by hard following, the trail is raised
// there), a value typed into the set-value pop-up reaches the ECU's memory,
// and the command history's undo puts the ECU's byte back.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/EcuConnect.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace korr::metagrid_simulator_test {

using namespace simtest;

// Each channel is two bytes wide, so the two lie side by side: RPM in 0x6300 and 0x6301, LOAD in
// 0x6302 and 0x6303.
constexpr std::uint32_t kRpm = 0x6300;
constexpr std::uint32_t kLoad = 0x6302;
constexpr std::uint32_t kMap = kCalStart + 0xA0;

// SetUp only builds the definition and the host's wiring. The simulated ECU starts in connect(),
// which also makes the model and the grid, so a test has to call it before it uses either.
class MetaGrid2Simulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        vellora::Parameter* rpm = addParameter(*vdf, "RPM", kRpm, 2);
        vellora::Parameter* load = addParameter(*vdf, "LOAD", kLoad, 2);
        // 3 x 2: RPM 0, 10000, 20000 across, LOAD 0, 100 down.
        map = vdf->createMap();
        map->setName(String("map"));
        map->setDataType(11);
        map->setAddress(kMap, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(0).setStartAndStep(0, 10000);
        // An axis finds its channel by the parameter's index in the definition, which is why both
        // parameters are added before the map.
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
    // Taken down from the user inwards: the grid before its model, the calibration and the
    // protocol before the simulator they talk to. The events pumped before and after the stop
    // clear what is still queued. A frame that was never made is null, and deleting it does
    // nothing.
    void TearDown() override
    {
        delete frame;
        model.reset();
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }
    // A failed ASSERT in here leaves only this function and not the calling test, so the caller
    // has to check that the grid was made.
    void connect()
    {
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        // The simulated memory gets the same password that SetUp gave the host, and it gets it
        // before the simulator starts.
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        // The cells hold 1 to 6 row by row with three to a row, so row 1, column 2 is byte 1 * 3 +
        // 2 = 5 and holds 6.
        pokeMemory(sim, kMap, {1, 2, 3, 4, 5, 6});
        setChannels(0, 0);
        sim.start();
        ASSERT_EQ(completeTransaction(host, new vellora::EcuConnect(5)), 0u);
        image = std::make_shared<vellora::Calibration>(vdf);
        // The image is filled from the ECU's own memory, so the grid starts with the values the
        // ECU has and a later difference comes from an edit.
        const Bytes cal = peekMemory(sim, kCalStart, kCalSize);
        image->writeBytes(vellora::EcuDataRef{kCalStart, kCalSize, 0}, cal.data(), 0, 31);
        host.ecu()->attachCalibration(image);
        host.ecu()->setCommandHistory(&history);
        // The session must have its ECU before the model is made on it.
        session.holder = host.ecu();
        model = std::make_unique<MetaObjectModel>(map, &session);
        frame = new wxFrame(nullptr, wxID_ANY, "simulated map", wxPoint(20, 20), wxSize(400, 200));
        grid = new MetaGrid2(frame);
        grid->setObjectModel(model.get());
        frame->Show();
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
    }
    // Writes each value low byte first: 20000 is 0x4E20 and becomes 0x20, 0x4E. The channels are
    // written one after the other, so a read in between can see the new RPM with the old LOAD.
    void setChannels(std::uint16_t rpm, std::uint16_t load)
    {
        pokeMemory(sim, kRpm, {std::uint8_t(rpm), std::uint8_t(rpm >> 8)});
        pokeMemory(sim, kLoad, {std::uint8_t(load), std::uint8_t(load >> 8)});
    }

    std::shared_ptr<vellora::Vdf> vdf;
    vellora::Map* map = nullptr;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
    std::shared_ptr<vellora::Calibration> image;
    CommandHistory history;
    calmodel_test::TestSession session;
    std::unique_ptr<MetaObjectModel> model;
    wxFrame* frame = nullptr;
    MetaGrid2* grid = nullptr;
};

TEST_F(MetaGrid2Simulator, FollowsTheLiveOperatingPointAndTypedValuesReachTheEcu)
{
    connect();
    ASSERT_NE(grid, nullptr);
    grid->trails().setTrailMode(TrailMode::Enabled);
    grid->setFollowMode(FollowMode::Hard);
    EXPECT_TRUE(grid->follower().isSubscribed(0));
    EXPECT_TRUE(grid->follower().isSubscribed(1));

    // The ECU's operating point: RPM 20000, LOAD 100 is the site (1, 2).
    setChannels(20000, 100);
    // The value has to travel through the simulated link and the comms engine, so the test keeps
    // handling events until the selection arrives, for at most 20 seconds.
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const SiteSelection& s = grid->selection();
            return s.count() == 1 && s.at(0) == ModelIndex(1, 2);
        },
        std::chrono::seconds(20)));
    // Axis 0 gives the column: 20000 is the third of the breakpoints 0, 10000, 20000, so its index
    // is 2.
    EXPECT_EQ(grid->follower().position(0).first, 2);
    EXPECT_EQ(grid->follower().position(1).first, 1);
    // trailValue() takes the column first and the row second, the other way round from
    // ModelIndex(1, 2) for the same site.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return grid->trails().trailValue(2, 1) > 0.0; },
                                         std::chrono::seconds(20)));

    // A typed value for the followed site, through the pop-up.
    grid->setFollowMode(FollowMode::Off);
    wxWindow* window = nullptr;
    // The edit applies to the site that following left selected. The "7" is the key that opens the
    // pop-up; its text is then replaced by 77.
    ASSERT_TRUE(grid->startEdit("7", &window));
    auto* popup = dynamic_cast<SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    popup->edit()->ChangeValue("77");
    popup->apply();
    // Offset 5 is row 1, column 2 again. The simulator's memory is read, not the image, so this
    // passes only once the write has reached the ECU.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return peekMemory(sim, kMap + 5, 1) == Bytes{77}; },
                                         std::chrono::seconds(20)));
    // Undo puts the ECU's byte back.
    history.undo();
    // 6 is the byte that connect() put there, so the undo is written to the ECU too and not only
    // to the local image.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return peekMemory(sim, kMap + 5, 1) == Bytes{6}; },
                                         std::chrono::seconds(20)));
    korr::testing::pumpEvents();
}

} // namespace korr::metagrid_simulator_test
