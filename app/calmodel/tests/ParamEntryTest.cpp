/*
 * Checks how a ParamEntry runs its channel script, binds to a parameter, judges alarms and stores
 * its limits. The script tests replace the engine with FakeEngine, whose scripts write what they
 * are asked into one log and take their failures from it. Setting a text loads nothing; loading
 * happens in calculateRaw(), depending on the text, the ECU and whether the engine runs. The
 * remaining tests work with real parameters and with limits written to XML text and read back.
 */
#include "app/calmodel/ParamEntry.h"

#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paramentrytest {

using korr::ParamEntry;
using korr::String;

// A script state that says what it was asked.
struct FakeScript : korr::IChannelScript
{
    // Kept in the engine and not in the script, because the entry may drop its script while the
    // test still wants to read what happened.
    struct Log
    {
        std::vector<std::string> loads; // text, "+globals" when installed
        std::vector<vellora::Ecu*> ecus;
        std::vector<std::string> reports;
        bool defines = true; // the text defines calculateRaw
        bool loadFails = false;
        bool throws = false;
        double value = 7.5;
        int calls = 0;
        bool ready = true; // the engine runs
    };
    // Keeps a reference to the engine's log, so the engine has to outlive the entry. The tests
    // declare it first for that reason.
    explicit FakeScript(Log& log) : log_(log) {}
    // The request is recorded before its outcome is decided, so failed loads appear in the log
    // too.
    bool load(const String& text, bool installGlobals, vellora::Ecu* ecu) override
    {
        log_.loads.push_back(text.toStdString() + (installGlobals ? "+globals" : ""));
        log_.ecus.push_back(ecu);
        return !text.empty() && !log_.loadFails;
    }
    bool hasCalculateRaw() const override { return log_.defines; }
    // A failing call still counts, and it leaves result untouched.
    bool calculateRaw(double& result) override
    {
        ++log_.calls;
        if (log_.throws)
            return false;
        result = log_.value;
        return true;
    }
    void report(const String& text) override { log_.reports.push_back(text.toStdString()); }
    bool isReady() const override { return log_.ready; }
    Log& log_;
};

struct FakeEngine : korr::IChannelScriptEngine
{
    // made counts the states handed out, which shows whether an entry keeps its state or asks for
    // a new one. They share one log.
    std::unique_ptr<korr::IChannelScript> create(ParamEntry&) override
    {
        ++made;
        return std::make_unique<FakeScript>(log);
    }
    FakeScript::Log log;
    int made = 0;
};

// Distinct made-up addresses, 64 for 1 and 128 for 2, that serve only to be compared and passed
// on.
vellora::Ecu* ecuAt(std::uintptr_t n)
{
    return reinterpret_cast<vellora::Ecu*>(n * 64); // never dereferenced
}

TEST(ParamEntryScript, AnEmptyTextDropsTheScript)
{
    FakeEngine engine;
    ParamEntry entry;
    entry.scriptEngine = &engine;
    entry.setScript(String());
    EXPECT_EQ(entry.scriptData, nullptr);
    entry.setScript(String("a"));
    entry.setScript(String("b")); // the same state takes the new text
    EXPECT_EQ(engine.made, 1);
    EXPECT_EQ(entry.script(), String("b"));
    entry.setScript(String());
    EXPECT_EQ(entry.scriptData, nullptr);
    EXPECT_EQ(entry.script(), String());
    EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 0.0);
    // Texts were set and a calculation was requested, yet nothing was loaded: neither "a" nor "b"
    // was current when calculateRaw() came.
    EXPECT_TRUE(engine.log.loads.empty());

    // Without an engine the text is kept and never run.
    ParamEntry bare;
    bare.setScript(String("x"));
    EXPECT_EQ(bare.script(), String("x"));
    EXPECT_EQ(bare.calculateRaw(ecuAt(1)), 0.0);
}

TEST(ParamEntryScript, TopLevelRunsOncePerEcuAndAfterEachText)
{
    FakeEngine engine;
    ParamEntry entry;
    entry.scriptEngine = &engine;
    entry.setScript(String("s1"));
    EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 7.5);
    EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 7.5); // the same ECU: no new run
    EXPECT_EQ(entry.calculateRaw(ecuAt(2)), 7.5); // another: globals again
    entry.setScript(String("s2"));
    EXPECT_EQ(entry.calculateRaw(ecuAt(2)), 7.5); // new text, same ECU: no globals
    EXPECT_EQ(entry.calculateRaw(nullptr), 7.5);  // none: once, not per call
    EXPECT_EQ(entry.calculateRaw(nullptr), 7.5);
    // Six calculations need four loads. A change of ECU loads with globals, a new text for the
    // same ECU loads without them, and a repeated call loads nothing. Null counts as an ECU of its
    // own here.
    const std::vector<std::string> loads = {"s1+globals", "s1+globals", "s2", "s2+globals"};
    EXPECT_EQ(engine.log.loads, loads);
    EXPECT_EQ(engine.log.ecus, (std::vector<vellora::Ecu*>{ecuAt(1), ecuAt(2), ecuAt(2), nullptr}));
    EXPECT_EQ(engine.log.calls, 6);
    EXPECT_TRUE(engine.log.reports.empty());
}

// A text set before the engine starts waits for it: nothing is loaded or
// reported meanwhile, and the script runs once the engine is there.
TEST(ParamEntryScript, ATextSetBeforeTheEngineStartsRunsOnceItHas)
{
    FakeEngine engine;
    engine.log.ready = false;
    ParamEntry entry;
    entry.scriptEngine = &engine;
    entry.setScript(String("early"));
    EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 0.0);
    EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 0.0);
    EXPECT_TRUE(engine.log.loads.empty());
    EXPECT_TRUE(engine.log.reports.empty());
    // Waiting must not count as a failure, because a failed script stays silent until it gets a
    // new text and would not run once the engine is up.
    EXPECT_FALSE(entry.scriptData->failed());
    // No setScript() follows, so the entry has to notice the running engine by itself at the next
    // calculation.
    engine.log.ready = true;
    EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 7.5);
    EXPECT_EQ(engine.log.loads, (std::vector<std::string>{"early+globals"}));
}

TEST(ParamEntryScript, EachFailureIsReportedOnceUntilANewText)
{
    const struct
    {
        bool defines;
        bool loadFails;
        bool throws;
        const char* report;
    } cases[] = {
        {false, false, false, "function calculateRaw() is missing"},
        {true, true, false, "function calculateRaw() is missing"}, // did not compile or run
        {true, false, true, "Error in calculateRaw function"},
    };
    // A text that does not load is reported like one without the function; only an error during
    // the call has a message of its own.
    for (const auto& c : cases) {
        FakeEngine engine;
        engine.log.defines = c.defines;
        engine.log.loadFails = c.loadFails;
        engine.log.throws = c.throws;
        ParamEntry entry;
        entry.scriptEngine = &engine;
        entry.setScript(String("s"));
        // Three rounds with two ECUs make six calls, yet one load and one report are expected. The
        // failure belongs to the text, not to the ECU.
        for (int tick = 0; tick < 3; ++tick) {
            EXPECT_EQ(entry.calculateRaw(ecuAt(1)), 0.0);
            EXPECT_EQ(entry.calculateRaw(ecuAt(2)), 0.0); // another ECU does not wake it
        }
        ASSERT_EQ(engine.log.reports, std::vector<std::string>{c.report}) << c.report;
        EXPECT_EQ(engine.log.loads.size(), 1u);
        // A new text is run (and may fail, and be reported) again.
        engine.log = FakeScript::Log();
        // The log was overwritten in place, so the script that refers to it sees the cleared
        // failure flags. The earlier report went with it, and the check for no reports covers the
        // new text alone.
        entry.setScript(String("fixed"));
        EXPECT_EQ(entry.calculateRaw(ecuAt(2)), 7.5);
        EXPECT_TRUE(engine.log.reports.empty());
    }
}

class ParamEntryObject : public ::testing::Test
{
protected:
    ParamEntryObject()
    {
        rpm = vdf.createParameter();
        rpm->setName("rpm");
        tps = vdf.createParameter();
        tps->setName("tps");
    }
    vellora::Vdf vdf;
    vellora::Parameter* rpm = nullptr;
    vellora::Parameter* tps = nullptr;
};

TEST_F(ParamEntryObject, BindingAnotherObjectResetsTheSameKeepsAll)
{
    ParamEntry entry;
    entry.bind(rpm);
    // Binding takes the limits from the parameter: its minimum becomes the lower bound and its
    // maximum the upper one.
    EXPECT_EQ(entry.viewRange.lower.toDouble(), rpm->minimum().toDouble());
    EXPECT_EQ(entry.alarmRange.upper.toDouble(), rpm->maximum().toDouble());

    entry.decimalPlaces = 3;
    entry.update(12.0);
    // Only this bound is enabled. It marks the difference tested below: an enabled bound survives
    // binding to another object, while a bound that is off is overwritten.
    entry.viewRange.upperEnabled = true;
    entry.viewRange.upper = vellora::Var::ofDouble(99.0);
    entry.alarmRange.lower = vellora::Var::ofDouble(-4.0);
    // Binding the same object again must not count as a change, or the settings made above would
    // be lost.
    entry.bind(rpm);
    EXPECT_EQ(entry.decimalPlaces, 3);
    EXPECT_EQ(entry.value, 12.0);
    EXPECT_EQ(entry.alarmRange.lower.toDouble(), -4.0);

    entry.waveShape = korr::SimWaveformShape::Sine;
    entry.bind(tps);
    EXPECT_EQ(entry.object, tps);
    // Back from 3 to -1. The settings and the reading of 12.0 belonged to rpm and do not pass to
    // tps.
    EXPECT_EQ(entry.decimalPlaces, -1);
    EXPECT_FALSE(entry.value);
    EXPECT_FALSE(entry.minimum);
    EXPECT_EQ(entry.viewRange.upper.toDouble(), 99.0); // enabled: kept
    EXPECT_EQ(entry.alarmRange.lower.toDouble(), tps->minimum().toDouble());
    EXPECT_EQ(entry.waveShape, korr::SimWaveformShape::Sine); // the waveform stays

    // Unbinding leaves the ranges as they are.
    entry.alarmRange.lower = vellora::Var::ofDouble(-4.0);
    // With no object there are no limits to take over, so even a bound that is off keeps its
    // value.
    entry.bind(nullptr);
    EXPECT_EQ(entry.alarmRange.lower.toDouble(), -4.0);
}

TEST(ParamEntryAlarm, StateByEnabledBounds)
{
    const struct
    {
        bool low, high;
        double value;
        int state;
    } cases[] = {
        {false, false, -1e9, 0}, {false, false, 1e9, 0}, {false, true, 100, 0}, // == max
        {false, true, 100.5, 2}, {true, false, 9.5, 1},  {true, false, 10, 0},
        {true, true, 50, 0},     {true, true, 5, 1},     {true, true, 500, 2},
    };
    // Each state comes from the bounds that are enabled: 1 below the lower, 2 above the upper,
    // otherwise 0. The bounds themselves are still inside, so 10 and 100 give 0 while 9.5 gives 1
    // and 100.5 gives 2. With both bounds off, even 1e9 raises nothing.
    for (const auto& c : cases) {
        ParamEntry entry;
        entry.alarmRange.lowerEnabled = c.low;
        entry.alarmRange.lower = vellora::Var::ofDouble(10);
        entry.alarmRange.upperEnabled = c.high;
        entry.alarmRange.upper = vellora::Var::ofDouble(100);
        EXPECT_EQ(entry.alarmState(c.value), c.state) << c.low << c.high << " " << c.value;
    }
}

// The limits need an element around them, and it is closed before the text is taken so that the
// result can be loaded again.
std::string saveLimits(ParamEntry& entry)
{
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"entry");
    entry.serializeLimits(out);
    out.endElement();
    std::string text;
    out.toText(text);
    return text;
}

TEST(ParamEntryLimits, OnlyTheOfferedPartsAreStored)
{
    const struct
    {
        unsigned flags;
        bool alarm, view, centre;
    } cases[] = {
        {7, true, true, true},    {4, true, false, false}, {2, false, true, false},
        {1, false, false, false}, {3, false, true, true},  {6, true, true, false},
    };
    // By the table, 4 stores the alarm range and 2 the view range. The centre setting needs 1 and
    // 2 together: 1 alone stores nothing, and 6 leaves it out.
    for (const auto& c : cases) {
        ParamEntry entry;
        entry.flags = c.flags;
        const std::string text = saveLimits(entry);
        EXPECT_EQ(text.find("alarm_range") != std::string::npos, c.alarm) << c.flags << text;
        EXPECT_EQ(text.find("view_range") != std::string::npos, c.view) << c.flags << text;
        EXPECT_EQ(text.find("center_zero") != std::string::npos, c.centre) << c.flags << text;
    }

    // The typed values read back as they were.
    ParamEntry entry;
    // The flags stay at their defaults here, so those defaults have to offer all three parts for
    // the values to travel.
    entry.alarmRange.upperEnabled = true;
    // An integer on purpose: a text form that lost the type might still give -300 as a number,
    // which is why type() is compared as well.
    entry.alarmRange.upper = vellora::Var::ofInt32(-300);
    entry.viewRange.lower = vellora::Var::ofDouble(0.25);
    entry.centerZero = true;
    const std::string text = saveLimits(entry);
    ParamEntry back;
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadBytes(text.data(), text.data() + text.size());
    ASSERT_TRUE(in.beginElement(L"entry"));
    back.serializeLimits(in);
    EXPECT_TRUE(back.alarmRange.upperEnabled);
    EXPECT_EQ(back.alarmRange.upper.type(), vellora::Var::ofInt32(0).type());
    EXPECT_EQ(back.alarmRange.upper.toDouble(), -300.0);
    // The switch and the value travel separately: this bound was off when saved, and its 0.25
    // comes back all the same.
    EXPECT_FALSE(back.viewRange.lowerEnabled);
    EXPECT_EQ(back.viewRange.lower.toDouble(), 0.25);
    EXPECT_TRUE(back.centerZero);
}

} // namespace paramentrytest
