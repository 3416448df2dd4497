// The mediator's value limits, clearing and committing, the reaction to
// calibration changes, automatic storing and the verification's result.
#include "app/mediator/ValueLimits.h"
#include "app/mediator/testsupport/MediatorFakes.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/EcuCalXfer.h"

#include <gtest/gtest.h>

#include <optional>

using namespace mediatortest;
using namespace vellora;
using vellora::test::MemoryCalibration;

namespace transfers_test {

// A u16 value with the normal limits 10..100 and the extended ones 5..200
// (raw and scaled alike).
struct LimitedValue
{
    // The definition comes before the calibration, which takes its address. The two point at each
    // other, so the destructor detaches the calibration before either member is destroyed.
    Vdf vdf;
    MemoryCalibration cal{0, 0x1000, &vdf};
    Parameter* value = nullptr;
    LimitedValue()
    {
        vdf.attachCalibration(&cal);
        value = vdf.createParameter();
        value->setName("trim");
        value->setDataType(7);
        value->setAddress(0x10, 2);
        value->setRawRange(10, 100);
        value->setExtendedRawRange(5, 200);
    }
    ~LimitedValue() { vdf.attachCalibration(nullptr); }
    // Brings a number into the parameter's own raw type, so that requested and expected values are
    // compared in the same form as the values applyValueLimits() returns.
    Var raw(double v) const { return value->limitToRawType(Var::ofDouble(v)); }
};

TEST(ValueLimitsTest, ReplacesAValueThatCrossesALimit)
{
    struct Case
    {
        double requested;
        bool extended;
        double expected;
        bool limited;
    };
    const Case cases[] = {
        {50, false, 50, false},   {10, false, 10, false}, // on the lower limit
        {100, false, 100, false},                         // on the upper limit
        {7, false, 10, true},                             // below the lower limit
        {7, true, 7, false},                              // extended limits accept it
        {3, false, 10, true}, // below both: the lower limit is tested last
        {3, true, 5, true},       {150, false, 100, true}, {150, true, 150, false},
        {250, true, 200, true},   {250, false, 100, true},
    };
    LimitedValue f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << (c.extended ? " extended" : ""));
        const LimitsValidatorResult result =
            applyValueLimits(f.raw(c.requested), *f.value, SiteIndex{}, c.extended);
        EXPECT_EQ(result.limited, c.limited);
        EXPECT_EQ(result.value, f.raw(c.expected));
        // The value is unchanged exactly when no limit replaced it: 7 stays 7 with the extended
        // limits, but becomes 10 without them.
        EXPECT_EQ(result.unchanged, c.expected == c.requested);
    }
}

TEST(ValueLimitsTest, AnAbsentLimitIsNotTested)
{
    LimitedValue f;
    // A default RangeValue stands for no limit, so 7 passes although the range set up before began
    // at 10. The upper limit is present and still stops 120.
    f.value->setValidRange(RangeValue{}, RangeValue{Var::ofDouble(100), true});
    const LimitsValidatorResult low = applyValueLimits(f.raw(7), *f.value, SiteIndex{}, false);
    EXPECT_FALSE(low.limited);
    EXPECT_TRUE(low.unchanged);
    EXPECT_TRUE(applyValueLimits(f.raw(120), *f.value, SiteIndex{}, false).limited);
}

TEST(ValueLimitsTest, ComparesScaledValues)
{
    // A negative factor turns the raw order round: raw 20 is scaled -20,
    // below the lower limit's -10 although above it in raw terms.
    LimitedValue f;
    f.value->setFactor(-1.0);
    f.value->setValidRange(RangeValue{Var::ofDouble(10), true}, RangeValue{});
    const LimitsValidatorResult result = applyValueLimits(f.raw(20), *f.value, SiteIndex{}, false);
    EXPECT_TRUE(result.limited);
    // The comparison is made on scaled values, but the replacement is returned as a raw one: the
    // limit of -10 comes back as raw 10.
    EXPECT_EQ(result.value, f.raw(10));
}

class EcuMediatorTransfersTest : public ::testing::Test
{
protected:
    // The flags belong to the process and not to a mediator, so "never ask again" from one test
    // would silence the questions of the next. They are reset before and after each test.
    void SetUp() override { EcuMediator::processFlags() = {}; }
    void TearDown() override
    {
        // The Ecu is null when a test has destroyed it. Otherwise it was given plain pointers to
        // objects owned by the test body, and these are cleared before the mediator itself is
        // destroyed.
        if (mediator.ecu()) {
            mediator.ecu()->setCalibration(nullptr);
            mediator.ecu()->setDefinition(nullptr);
        }
        EcuMediator::processFlags() = {};
    }
    void openEngine()
    {
        ASSERT_EQ(mediator.ecu()->commsApi().open(&mediator, factory), 0u);
        ASSERT_TRUE(mediator.ecu()->commsApi().isOpen());
    }

    TransferHost host;
    TransferDialogs dialogs;
    FakeClock clock;
    std::shared_ptr<FakeCommsFactory> factory = std::make_shared<FakeCommsFactory>();
    // Last in the list, so that the host, the dialogs and the clock it was built from are still
    // there when it is destroyed.
    EcuMediator mediator{host.appServices(), host, host, dialogs, clock.clock()};
};

TEST_F(EcuMediatorTransfersTest, LimitViolationsShareOneNotification)
{
    LimitedValue f;
    // The check is called directly, as the Ecu would call it for a write, so no definition or
    // connection is needed.
    const LimitsValidator& validator = mediator.ecu()->limitsValidator();
    ASSERT_TRUE(validator) << "the mediator installs the check on its Ecu";

    EXPECT_EQ(validator(f.raw(50), *f.value, SiteIndex{}).value, f.raw(50));
    EXPECT_TRUE(dialogs.notifications.empty());

    // 3 is raised to the lower limit of 10 and 300 is cut to the upper limit of 100. Both cross a
    // limit while the same notification is open, so the second adds no other.
    EXPECT_EQ(validator(f.raw(3), *f.value, SiteIndex{}).value, f.raw(10));
    EXPECT_EQ(validator(f.raw(300), *f.value, SiteIndex{}).value, f.raw(100));
    ASSERT_EQ(dialogs.notifications.size(), 1u) << "one while the first is open";
    auto& note = dialogs.notifications[0];
    EXPECT_EQ(note.text, korr::String("<b>Limits Exceeded</b><br/>Value(s) could not be set "
                                      "because they exceeded allowed limits.<br/>Enabling "
                                      "extended limits will allow setting values out of range."));
    ASSERT_EQ(note.actions.size(), 2u);
    EXPECT_EQ(note.actions[0].first, korr::String("Enable Extended Limits"));
    EXPECT_EQ(note.actions[1].first, korr::String("Dismiss Until Restart"));

    // Its first action switches the extended limits on: 7 passes.
    note.actions[0].second();
    EXPECT_TRUE(mediator.extendedLimits());
    EXPECT_TRUE(validator(f.raw(7), *f.value, SiteIndex{}).unchanged);

    // Closed, the next violation posts again; dismissed, never again.
    note.window->requestClose();
    // The extended limits are on by now, so 300 crosses the limit of 200. With the first
    // notification closed, this posts the second.
    EXPECT_FALSE(validator(f.raw(300), *f.value, SiteIndex{}).unchanged);
    ASSERT_EQ(dialogs.notifications.size(), 2u);
    dialogs.notifications[1].actions[1].second();
    dialogs.notifications[1].window->requestClose();
    // Dismissing silences the notification and not the check: the value is still limited, but the
    // count stays at 2.
    EXPECT_TRUE(validator(f.raw(300), *f.value, SiteIndex{}).limited);
    EXPECT_EQ(dialogs.notifications.size(), 2u);
}

// Gives null for an empty pointer as well as for a transaction of another type, so the ASSERT on
// it covers both before a member is read.
EcuClearCal* asClear(const EcuTransactionPtr& transaction)
{
    return dynamic_cast<EcuClearCal*>(transaction.get());
}

TEST_F(EcuMediatorTransfersTest, ClearUnattendedTakesDefaultsFromTheMode)
{
    // With questions suppressed there is no box to tick, so the mode alone decides: Defaults sets
    // toDefaults and Command leaves it off.
    host.suppressed = true;
    EcuTransactionPtr withDefaults = mediator.clearCalibration(ClearMode::Defaults);
    EcuTransactionPtr without = mediator.clearCalibration(ClearMode::Command);
    ASSERT_TRUE(asClear(withDefaults));
    ASSERT_TRUE(asClear(without));
    EXPECT_TRUE(asClear(withDefaults)->toDefaults);
    EXPECT_FALSE(asClear(without)->toDefaults);
    EXPECT_EQ(asClear(without)->resetCode, 9u);
    EXPECT_TRUE(dialogs.clearQuestions.empty());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Clearing calibration in ECU"));
}

TEST_F(EcuMediatorTransfersTest, ClearAttendedAsksAndTakesTheBox)
{
    // With No the result is an empty pointer and no progress dialog has been opened, so the
    // refusal comes before anything is started.
    dialogs.clearAnswer = DialogAnswer::No;
    EXPECT_FALSE(mediator.clearCalibration(ClearMode::Defaults)) << "No starts nothing";
    ASSERT_EQ(dialogs.clearQuestions.size(), 1u);
    EXPECT_EQ(dialogs.clearQuestions[0],
              korr::String("This will clear the data in the ECU.\n\nContinue?"));
    EXPECT_TRUE(dialogs.messages.empty());

    dialogs.clearAnswer = DialogAnswer::Yes;
    // The mode asks for defaults while the box says no. This is the one combination that shows
    // which of them decides when the user is asked.
    dialogs.clearTicked = false;
    EcuTransactionPtr cleared = mediator.clearCalibration(ClearMode::Defaults);
    ASSERT_TRUE(asClear(cleared));
    EXPECT_FALSE(asClear(cleared)->toDefaults) << "the unticked box wins over the mode";
    EXPECT_TRUE(mediator.fileName().empty());
}

TEST_F(EcuMediatorTransfersTest, CommitRunsOnlyWithACalibration)
{
    // Without a calibration the transaction is returned but not run, which shows in the missing
    // progress message. A caller cannot tell from the pointer alone that a commit has begun.
    EXPECT_TRUE(mediator.commitCalibration()) << "the transaction comes back either way";
    EXPECT_TRUE(dialogs.messages.empty());
    MemoryCalibration cal;
    mediator.ecu()->setCalibration(&cal);
    mediator.commitCalibration();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], korr::String("Programming Checksum"));
}

// A changing digest over a memory calibration.
class DigestCalibration : public MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    korr::String getCalDataHash() const override { return digest; }
    korr::String digest{"one"};
};

TEST_F(EcuMediatorTransfersTest, ChangesMarkModifiedOnlyWhenTheDigestMoves)
{
    DigestCalibration cal;
    mediator.ecu()->setCalibration(&cal);
    // Makes the mediator follow this calibration and remember its present digest "one" as the
    // state to compare with.
    mediator.onEcuCalReset();
    const std::vector<ChangeDetail> change{{0x10, 2, 0}};

    cal.calChanged.emit(std::vector<ChangeDetail>{});
    EXPECT_FALSE(mediator.isModified()) << "an empty list does nothing";
    cal.calChanged.emit(change);
    EXPECT_FALSE(mediator.isModified()) << "the digest the calibration came with";
    // The digest has moved from "one" to "one'", so the same change list that did nothing before
    // now marks the calibration as modified.
    cal.digest = korr::String("one'");
    cal.calChanged.emit(change);
    EXPECT_TRUE(mediator.isModified());

    // Clearing the flag does not clear the remembered digest. The next change still finds "one'"
    // and is ignored, and "two" is needed to set the flag again.
    mediator.setModified(false);
    cal.calChanged.emit(change);
    EXPECT_FALSE(mediator.isModified()) << "the same digest";
    cal.digest = korr::String("two");
    cal.calChanged.emit(change);
    EXPECT_TRUE(mediator.isModified());
}

TEST_F(EcuMediatorTransfersTest, ChangesWhileNotOnlinePostOneNotification)
{
    DigestCalibration cal;
    mediator.ecu()->setCalibration(&cal);
    openEngine();
    // The notification is meant for an engine that is open but has not identified the ECU. If the
    // fake engine already counts as identified, there is nothing to test.
    if (mediator.ecu()->commsApi().state() == CommsState::Identified)
        GTEST_SKIP() << "the fake engine counts as on line";
    // Two changes at different addresses, one after the other, share the notification that the
    // first one opened.
    mediator.onCalibrationChanged({{0x10, 1, 0}});
    mediator.onCalibrationChanged({{0x11, 1, 0}});
    ASSERT_EQ(dialogs.notifications.size(), 1u);
    EXPECT_EQ(dialogs.notifications[0].text,
              korr::String("<b>ECU Not Online</b><br/>Writes to the ECU can't be performed if "
                           "the ECU is offline."));
    EXPECT_TRUE(dialogs.notifications[0].actions.empty());
}

// A definition with the Auto Store switch at 0x20.
struct AutoStoreUnit
{
    Vdf vdf;
    MemoryCalibration cal{0, 0x1000, &vdf};
    Option* option = nullptr;
    // The name is a parameter because the mediator finds the switch by name, and
    // AutoStoreObjectFallsBackAndIgnoresCase tries several.
    explicit AutoStoreUnit(const char* name = "Auto EE")
    {
        vdf.attachCalibration(&cal);
        option = vdf.createOption();
        option->setName(name);
        option->setDataType(11);
        option->setAddress(0x20, 1);
    }
    // Detaches the calibration first, as it is destroyed before the definition that points at it.
    ~AutoStoreUnit() { vdf.attachCalibration(nullptr); }
};

TEST_F(EcuMediatorTransfersTest, SetAutoStoreOffLineWritesTheCalibration)
{
    EXPECT_FALSE(mediator.setAutoStore(true)) << "nothing without a calibration";
    EXPECT_TRUE(dialogs.messages.empty());

    AutoStoreUnit unit;
    mediator.ecu()->setDefinition(&unit.vdf);
    mediator.ecu()->setCalibration(&unit.cal);

    // Not yet looked up: the switch is written through a transaction.
    mediator.setAutoStore(true);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], korr::String("Turning on Auto Store"));
    EXPECT_FALSE(mediator.isAutoStoreOn());

    // Known and off line: straight into the calibration.
    EXPECT_TRUE(mediator.setAutoStore(true));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(unit.cal.byteAt(0x20), 1);
    EXPECT_TRUE(mediator.isAutoStoreOn());
    mediator.toggleAutoStore();
    EXPECT_EQ(unit.cal.byteAt(0x20), 0);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(EcuMediatorTransfersTest, AutoStoreObjectFallsBackAndIgnoresCase)
{
    // Two names are accepted, "Auto EE" and "Auto EE wrt", each in whatever case the definition
    // uses.
    for (const char* name : {"Auto EE", "auto ee", "Auto EE wrt", "AUTO EE WRT"}) {
        SCOPED_TRACE(name);
        AutoStoreUnit unit(name);
        // Sets the switch to on before the lookup, so isAutoStoreOn() can be true only if the
        // option was found under this name.
        unit.cal.poke(0x20, {1});
        mediator.ecu()->setDefinition(&unit.vdf);
        mediator.ecu()->setCalibration(&unit.cal);
        mediator.onEcuCalReset();
        EXPECT_TRUE(mediator.isAutoStoreOn());
        // The unit ends with this pass of the loop, so the Ecu has to let go of it first. The
        // reset afterwards makes the mediator look again and give up the option it had found.
        mediator.ecu()->setCalibration(nullptr);
        mediator.ecu()->setDefinition(nullptr);
        mediator.onEcuCalReset();
    }
}

TEST_F(EcuMediatorTransfersTest, AutoStoreOffAsksOnceAfterTheChange)
{
    AutoStoreUnit unit;
    mediator.ecu()->setDefinition(&unit.vdf);
    mediator.ecu()->setCalibration(&unit.cal);
    // The switch must be looked up before the changes arrive, because its address is what tells a
    // change of the switch from a change of other data.
    mediator.onEcuCalReset();
    openEngine();

    // A change of the switch itself asks nothing.
    unit.cal.calChanged.emit(std::vector<ChangeDetail>{{0x20, 1, 0}});
    EXPECT_TRUE(host.posted.empty());
    ASSERT_FALSE(host.autoStoreStates.empty());
    EXPECT_FALSE(host.autoStoreStates.back());

    // 0x10 lies outside the switch, so this counts as a change of the data. The question is only
    // posted to the host; it appears when runPosted() carries it out.
    unit.cal.calChanged.emit(std::vector<ChangeDetail>{{0x10, 1, 0}});
    ASSERT_EQ(host.posted.size(), 1u) << "asked after the current event";
    EXPECT_EQ(dialogs.autoStoreQuestions, 0);
    host.runPosted();
    EXPECT_EQ(dialogs.autoStoreQuestions, 1);

    unit.cal.calChanged.emit(std::vector<ChangeDetail>{{0x10, 1, 0}});
    EXPECT_TRUE(host.posted.empty()) << "once per connect";

    // "Turn on Auto Store" with the box ticked: written through a
    // transaction (on line), and never asked again in this process.
    dialogs.autoStoreClosed(DialogAnswer::Ok, true);
    EXPECT_TRUE(mediator.autoStoreState());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Turning on Auto Store"));
    EXPECT_TRUE(EcuMediator::processFlags().askAutoStoreSuppressed);
    // The window is closed before asking again, so an open window cannot be the reason why the
    // count stays at 1. It has to be the flag.
    dialogs.autoStoreWindow->requestClose();
    mediator.askToTurnOnAutoEE();
    EXPECT_EQ(dialogs.autoStoreQuestions, 1);
}

TEST_F(EcuMediatorTransfersTest, VerifyResultWithoutAnEcuThrows)
{
    MemoryCalibration readBack;
    // Without an Ecu there is no calibration to compare the read-back image with, so the call
    // throws instead of returning a code that could be taken for a result.
    mediator.destroyEcu();
    EXPECT_THROW(mediator.showVerifyResult(&readBack, false), korr::Exception);
}

TEST_F(EcuMediatorTransfersTest, VerifyOfImagesThatCannotBeComparedFails)
{
    // Images without a definition cannot be compared: that is no pass.
    MemoryCalibration own, readBack;
    mediator.ecu()->setCalibration(&own);
    EXPECT_EQ(mediator.showVerifyResult(&readBack, true), 19u);
    EXPECT_TRUE(dialogs.information.empty());
    // A missing read-back image is treated in the same way: the result is 19 and not 0.
    EXPECT_EQ(mediator.showVerifyRangeResult(&own, nullptr), 19u);
}

TEST_F(EcuMediatorTransfersTest, UnattendedVerifyShowsOnlyARangeDifference)
{
    host.suppressed = true;
    // The transaction itself carries the wish for no prompts, so the suppression is fixed when the
    // verification is started.
    EcuTransactionPtr verify = mediator.verifyCalibration();
    ASSERT_TRUE(verify);
    EXPECT_TRUE(verify->noPrompt());

    MemoryCalibration own, readBack;
    mediator.ecu()->setCalibration(&own);
    // Neither image has a definition, so they count as different. The code 19 is returned even
    // though nothing is shown, and an unattended caller has to rely on it.
    EXPECT_EQ(mediator.showVerifyResult(&readBack, false), 19u);
    EXPECT_TRUE(dialogs.warnings.empty());
    // The range verification shows its differences also unattended.
    EXPECT_EQ(mediator.showVerifyRangeResult(&own, &readBack), 19u);
    EXPECT_EQ(dialogs.warnings, std::vector<korr::String>{korr::String("Differences Detected!")});
    EXPECT_EQ(dialogs.comparePanels, std::vector<korr::String>{korr::String("Verification")});
}

} // namespace transfers_test
