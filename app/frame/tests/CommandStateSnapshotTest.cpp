// The command-state snapshot over live objects: what one update reports as
// changed, the facts it reads from the definition and when, and its weak
// references, which read null once their object died.
#include "app/frame/CommandStateSnapshot.h"

#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

namespace commandstatesnapshottest {

using txcore::CommandStateSnapshot;

constexpr std::uint32_t kOnline = 0x03;

// A view whose first command query answers as it is told.
class QueryView : public txcore::AppViewPanel
{
public:
    QueryView(wxWindow* parent, bool canChange)
        : AppViewPanel(parent, "queryview"), canChange_(canChange)
    {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    bool canChangeObject() override { return canChange_; }

private:
    bool canChange_;
};

class CommandStateSnapshotTest : public ::testing::Test
{
protected:
    // The mediator's ECU with the definition and a calibration of it.
    CommandStateSnapshot::Inputs connected() const
    {
        CommandStateSnapshot::Inputs in;
        in.mediator = const_cast<EcuMediator*>(&mediator);
        in.ecu = in.mediator->ecu();
        in.definition = definition.get();
        in.calibration = calibration.get();
        in.commsStatus = kOnline;
        return in;
    }
    static void expectAllFalse(const CommandStateSnapshot& s)
    {
        for (const bool value :
             {s.commsOpen(), s.commsReady(), s.hasCalibration(), s.hasAutoEE(), s.securable(),
              s.hasPinConfig(), s.hasCalNameObject(), s.hasLogCodes(), s.hasWorkPage(),
              s.viewFlagA(), s.viewFlagB(), s.hasWorkPageChanged(), s.hasCalibrationChanged()})
            EXPECT_FALSE(value);
    }

    mediatortest::FakeHost host;
    mediatortest::FakeDialogs dialogs;
    EcuMediator mediator{host.appServices(), host, host, dialogs};
    std::shared_ptr<vellora::Vdf> definition = std::make_shared<vellora::Vdf>();
    std::shared_ptr<vellora::Calibration> calibration =
        std::make_shared<vellora::Calibration>(definition);
    CommandStateSnapshot snapshot;
};

TEST_F(CommandStateSnapshotTest, WithoutAnEcuEveryFactIsFalse)
{
    CommandStateSnapshot::Inputs in;
    in.mediator = &mediator;
    in.commsStatus = 0x1F; // no ECU: its status is not read
    in.hasWorkPage = true;
    snapshot.update(in);
    EXPECT_FALSE(snapshot.update(in)) << "nothing changed";
    expectAllFalse(snapshot);

    // The ECU without a mediator counts as none; with it but without a
    // definition only its comms bit shows.
    in.ecu = mediator.ecu();
    in.mediator = nullptr;
    EXPECT_FALSE(snapshot.update(in));
    EXPECT_EQ(snapshot.ecu(), nullptr);
    in.mediator = &mediator;
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_TRUE(snapshot.commsOpen());
    EXPECT_FALSE(snapshot.commsReady());
    EXPECT_FALSE(snapshot.hasWorkPage());
}

TEST_F(CommandStateSnapshotTest, ADisconnectIsOneChangeOfTheCalibration)
{
    CommandStateSnapshot::Inputs in = connected();
    in.hasWorkPage = true;
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_TRUE(snapshot.commsOpen());
    EXPECT_TRUE(snapshot.commsReady());
    EXPECT_TRUE(snapshot.hasCalibration());
    EXPECT_TRUE(snapshot.hasWorkPage());
    EXPECT_TRUE(snapshot.hasCalibrationChanged());
    EXPECT_FALSE(snapshot.update(in)) << "unchanged";
    EXPECT_FALSE(snapshot.hasCalibrationChanged());
    EXPECT_FALSE(snapshot.hasWorkPageChanged());

    // The calibration holder goes with the connection.
    in.calibration = nullptr;
    in.commsStatus = 0;
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_FALSE(snapshot.hasCalibration());
    EXPECT_TRUE(snapshot.hasCalibrationChanged());
    EXPECT_TRUE(snapshot.hasWorkPageChanged());
    EXPECT_FALSE(snapshot.hasWorkPage());
    EXPECT_FALSE(snapshot.update(in));
    EXPECT_FALSE(snapshot.hasCalibrationChanged());
    EXPECT_FALSE(snapshot.hasWorkPageChanged());
}

TEST_F(CommandStateSnapshotTest, CommsStatusBits)
{
    struct Case
    {
        std::uint32_t status;
        bool open;
        bool ready;
    };
    const Case cases[] = {{0x00, false, false}, {0x01, true, false}, {0x03, true, true},
                          {0x0B, true, true},   {0x13, true, false}, {0x02, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CommandStateSnapshot::Inputs in = connected();
        in.commsStatus = c.status;
        snapshot.update(in);
        EXPECT_EQ(snapshot.commsOpen(), c.open);
        EXPECT_EQ(snapshot.commsReady(), c.ready);
    }
}

// The definition's facts are read when the ECU or the definition changes,
// not on every update.
TEST_F(CommandStateSnapshotTest, DefinitionFactsAreReadOnAnIdentityChange)
{
    struct Case
    {
        const char* option;
        bool autoEE;
        bool logCodes;
    };
    const Case cases[] = {{"Auto EE", true, false},
                          {"auto ee wrt", true, false},
                          {"Auto EEPROM", false, false},
                          {"log code 3", false, true},
                          {"Log Code 3", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        auto other = std::make_shared<vellora::Vdf>();
        vellora::Option* option = other->createOption();
        option->setName(c.option);
        option->setDataType(11);
        option->setAddress(0x20, 1);
        CommandStateSnapshot::Inputs in = connected();
        in.definition = other.get();
        EXPECT_TRUE(snapshot.update(in));
        EXPECT_EQ(snapshot.hasAutoEE(), c.autoEE);
        EXPECT_EQ(snapshot.hasLogCodes(), c.logCodes);
        const int reads = snapshot.definitionRecomputes();
        EXPECT_FALSE(snapshot.update(in));
        EXPECT_EQ(snapshot.definitionRecomputes(), reads);
    }
}

// A definition or calibration that dies reads as null, and the update after
// counts that as a change, even when the ECU now hands out nothing.
TEST_F(CommandStateSnapshotTest, ADeadObjectReadsNullAndCountsAsAChange)
{
    CommandStateSnapshot::Inputs in = connected();
    snapshot.update(in);
    ASSERT_EQ(snapshot.definition(), definition.get());
    ASSERT_EQ(snapshot.ecuCalibration(), calibration.get());

    calibration.reset();
    EXPECT_EQ(snapshot.ecuCalibration(), nullptr);
    in.calibration = nullptr;
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_TRUE(snapshot.hasCalibrationChanged());
    EXPECT_FALSE(snapshot.update(in));

    in.definition = nullptr;
    definition.reset();
    EXPECT_EQ(snapshot.definition(), nullptr);
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_FALSE(snapshot.update(in));
}

TEST_F(CommandStateSnapshotTest, TheFocusMovingToAViewThatAnswersOtherwiseIsAChange)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "views");
    auto* stepping = new QueryView(frame, true);
    auto* fixed = new QueryView(frame, false);
    CommandStateSnapshot::Inputs in = connected();
    in.hasWorkPage = true;
    in.focusedView = stepping;
    snapshot.update(in);
    EXPECT_TRUE(snapshot.viewFlagA());
    EXPECT_FALSE(snapshot.update(in));
    in.focusedView = fixed;
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_FALSE(snapshot.viewFlagA());
    // Without a work page the views' answers do not count.
    in.hasWorkPage = false;
    in.focusedView = stepping;
    EXPECT_TRUE(snapshot.update(in));
    EXPECT_FALSE(snapshot.viewFlagA());
    frame->Destroy();
    korr::testing::runPendingCalls();
}

} // namespace commandstatesnapshottest
