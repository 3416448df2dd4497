// The value checks and the steps that set, get and wait for an ECU object's
// value, over a parameter in a calibration held in memory.
#include "app/sequencer/SeqItemObjectValue.h"
#include "app/sequencer/SeqValueCheck.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/runtime/threads/TimerService.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/Var.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using korr::String;
using korr::Variant;
using seqtest::Sequence;
using txcore::SeqItemGetObjectValue;
using txcore::SeqItemSetObjectValue;
using txcore::SeqItemState;
using txcore::SeqItemWaitObjectValue;
using txcore::SeqObjectValueType;
using txcore::SeqValueCheckMethod;
using txcore::SeqValueCheckOperator;
using vellora::Var;

namespace {

using Method = SeqValueCheckMethod;

struct ObjectTimers
{
    struct Driver : korr::TimerDriver
    {
        void startOnce(std::uint32_t) override { running = true; }
        bool isRunning() const override { return running; }
        bool running = false;
    };

    ObjectTimers()
    {
        auto d = std::make_unique<Driver>();
        driver = d.get();
        service = std::make_unique<korr::TimerService>(std::move(d), [this] { return now; });
    }
    void advance(std::uint64_t ms)
    {
        now += ms;
        driver->running = false;
        service->tick();
    }

    std::uint64_t now = 1000;
    Driver* driver = nullptr;
    std::unique_ptr<korr::TimerService> service;
};

struct ObjectSession : txcore::IViewSession
{
    vellora::ICalibration* calibration() override { return cal; }
    String definitionName() override { return String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    vellora::ICalibration* cal = nullptr;
};

// A sequence whose session holds one 16-bit parameter "rpm" at 0x10.
struct ObjectSequence : Sequence
{
    ObjectSequence()
    {
        vdf.attachCalibration(&cal);
        rpm = vdf.createParameter();
        rpm->setName("rpm");
        rpm->setDataType(7);
        rpm->setAddress(0x10, 2);
        session.cal = &cal;
        env.setOwner(nullptr, [this] { return &session; });
        model.setTimerService(timers.service.get());
    }
    ~ObjectSequence() { env.setOwner(nullptr, {}); }

    void setRaw(std::uint16_t value, bool announce = true)
    {
        cal.poke(0x10, {std::uint8_t(value), std::uint8_t(value >> 8)});
        if (announce)
            cal.calChanged({});
    }
    std::uint16_t raw() const
    {
        const auto bytes = cal.peek(0x10, 2);
        return std::uint16_t(bytes[0] | bytes[1] << 8);
    }
    txcore::ModelIdMetaObject object() { return {String("parameters"), rpm}; }

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vellora::Parameter* rpm = nullptr;
    ObjectSession session;
    ObjectTimers timers;
};

} // namespace

TEST(SeqValueCheckTest, NamesReadWithoutCaseAndFallBackByKind)
{
    using korr::EnumRegistry;
    EXPECT_EQ(EnumRegistry<Method>::instance().fromText("lessthan"), Method::LessThan);
    EXPECT_EQ(EnumRegistry<Method>::instance().fromText("Bigger"), Method::EqualTo);
    EXPECT_EQ(EnumRegistry<SeqValueCheckOperator>::instance().fromText("xor"),
              SeqValueCheckOperator::None);
    EXPECT_EQ(EnumRegistry<SeqObjectValueType>::instance().fromText("?"),
              SeqObjectValueType::String);
    EXPECT_EQ(EnumRegistry<Method>::instance().toText(static_cast<Method>(9)), "");
    std::vector<String> shown;
    for (const auto& [name, value] : EnumRegistry<Method>::instance().sortedEntries())
        shown.push_back(name);
    EXPECT_EQ(shown, (std::vector<String>{"EqualTo", "GreaterOrEqual", "GreaterThan",
                                          "LessOrEqual", "LessThan", "None", "NotEqualTo"}));
}

TEST(SeqValueCheckTest, ComparesIntegersEcuValuesAndTexts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        Method method;
        int a, b;
        bool integer;
        Var x, y;
        bool ecu;
        const char* s;
        const char* t;
        bool text;
    };
    const Case cases[] = {
        {Method::None, 1, 2, true, Var::ofInt32(1), Var::ofInt32(1), false, "a", "a", false},
        {Method::EqualTo, 3, 3, true, Var::fromString("@1u:255"), Var::ofInt32(255), true, "abc",
         "ABC", false},
        {Method::NotEqualTo, 3, 4, true, Var::ofDouble(nan), Var::ofDouble(nan), true, "abc",
         "ABC", true},
        {Method::EqualTo, 3, 4, false, Var::ofDouble(nan), Var::ofDouble(nan), false, "", "",
         true},
        {Method::LessThan, -1, 0, true, Var::ofInt32(-1), Var::ofUInt32(0), true, "10", "9",
         true},
        {Method::GreaterThan, 0, -1, true, Var::ofDouble(3.5), Var::ofInt32(3), true, "ab", "a",
         true},
        {Method::GreaterOrEqual, 2, 2, true, Var::ofInt32(2), Var::ofDouble(2.0), true, "b", "ab",
         true},
        {Method::LessOrEqual, 3, 2, false, Var::ofDouble(3.5), Var::ofDouble(3.4), false, "a",
         "ab", true},
        {static_cast<Method>(7), 1, 1, false, Var::ofInt32(1), Var::ofInt32(1), false, "a", "a",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.method));
        EXPECT_EQ(txcore::checkValue(c.method, c.a, c.b), c.integer);
        EXPECT_EQ(txcore::checkValue(c.method, c.x, c.y), c.ecu);
        EXPECT_EQ(txcore::checkValue(c.method, String(c.s), String(c.t)), c.text);
    }
}

TEST(SeqObjectValueTest, SetWritesTheExpandedValueAndShowsTheTextAsEntered)
{
    struct Case
    {
        const char* value;
        bool object;
        std::uint16_t stored;
        const char* failure;
    };
    const Case cases[] = {
        {"$(speed)", true, 1200, ""},
        {"$(bad)", true, 7, "Failed: Failed to set object value to: $(bad)"},
        {"abc", true, 7, "Failed: Failed to set object value to: abc"},
        {"$(speed", true, 7, "Failed: Macro processing failed."},
        {"5", false, 7, "Failed: No object selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ObjectSequence s;
        s.setRaw(7, false);
        s.env.setVariable("speed", Variant(1200));
        s.env.setVariable("bad", Variant(String("fast")));
        auto* set = s.add<SeqItemSetObjectValue>("set");
        if (c.object)
            set->setObject(s.object());
        set->setValue(c.value);
        EXPECT_EQ(set->description(),
                  String(c.object ? "Set rpm = " : "Set <> = ") + String(c.value));
        s.controller.runAll();
        EXPECT_EQ(s.raw(), c.stored);
        EXPECT_EQ(set->state(), *c.failure ? SeqItemState::Failed : SeqItemState::Passed);
        if (*c.failure) {
            EXPECT_EQ(s.trace.back(), c.failure);
        }
    }
}

TEST(SeqObjectValueTest, GetStoresTheTextOrTheValueAsADouble)
{
    struct Case
    {
        SeqObjectValueType type;
        const char* variable;
        bool object;
        Variant stored;
        const char* failure;
    };
    const Case cases[] = {
        {SeqObjectValueType::Raw, "v", true, Variant(1234.0), ""},
        {SeqObjectValueType::Real, "v", true, Variant(1234.0), ""},
        {SeqObjectValueType::String, "v", true, Variant(String("1234")), ""},
        {SeqObjectValueType::Raw, "", true, Variant(), "Failed: No output variable name specified."},
        {SeqObjectValueType::Raw, "v", false, Variant(), "Failed: No object selected."},
        {static_cast<SeqObjectValueType>(5), "v", true, Variant(),
         "Failed: Unhandled type (internal error)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        ObjectSequence s;
        s.setRaw(1234, false);
        auto* get = s.add<SeqItemGetObjectValue>("get");
        get->setOutputVariable(c.variable);
        get->setOutputType(c.type);
        if (c.object)
            get->setObject(s.object());
        s.controller.runAll();
        if (*c.failure) {
            EXPECT_EQ(get->state(), SeqItemState::Failed);
            EXPECT_EQ(s.trace.back(), c.failure);
            EXPECT_FALSE(s.env.hasVariable("v"));
            continue;
        }
        EXPECT_EQ(get->state(), SeqItemState::Passed);
        const Variant v = s.env.variable("v");
        EXPECT_EQ(v.kind(), c.stored.kind());
        EXPECT_EQ(v, c.stored);
    }
    SeqItemGetObjectValue fresh(nullptr);
    EXPECT_EQ(fresh.description(), "Get Object Value");
    fresh.setOutputVariable("rpm");
    EXPECT_EQ(fresh.description(), "Get rpm = <>");
}

TEST(SeqObjectValueTest, WaitDescribesItsActiveComparisons)
{
    struct Case
    {
        Method first;
        SeqValueCheckOperator op;
        Method second;
        bool object;
        const char* text;
    };
    const Case cases[] = {
        {Method::GreaterThan, SeqValueCheckOperator::And, Method::LessThan, true,
         "Wait for (\"rpm\" > 3000) AND (\"rpm\" < 4000)"},
        {Method::EqualTo, SeqValueCheckOperator::None, Method::GreaterThan, true,
         "Wait for (\"rpm\" == 3000)"},
        {Method::None, SeqValueCheckOperator::Or, Method::LessThan, true,
         "Wait for (\"rpm\" < 4000)"},
        {Method::NotEqualTo, SeqValueCheckOperator::Or, Method::LessOrEqual, false,
         "Wait for (\"?\" <> 3000) OR (\"?\" <= 4000)"},
        {Method::None, SeqValueCheckOperator::And, Method::None, true, "Wait for rpm to change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ObjectSequence s;
        SeqItemWaitObjectValue wait(&s.model);
        EXPECT_EQ(wait.description(), "Wait for Object Value");
        if (c.object)
            wait.setObject(s.object());
        wait.setValue1("3000");
        wait.setValue2("4000");
        wait.setCompare1(c.first);
        wait.setLogicOperator(c.op);
        wait.setCompare2(c.second);
        EXPECT_EQ(wait.description(), c.text);
    }
}

TEST(SeqObjectValueTest, WaitPassesWhenItsConditionHolds)
{
    struct Case
    {
        const char* name;
        Method first;
        const char* value1;
        SeqValueCheckOperator op;
        Method second;
        const char* value2;
        SeqObjectValueType type;
        std::uint16_t start;
        std::uint16_t changed; // raw value after the change notification
        SeqItemState atStart, afterChange;
    };
    const auto Running = SeqItemState::Running;
    const auto Passed = SeqItemState::Passed;
    const Case cases[] = {
        {"already true", Method::EqualTo, "5", SeqValueCheckOperator::And, Method::None, "", 
         SeqObjectValueType::Real, 5, 5, Passed, Passed},
        {"any change", Method::None, "", SeqValueCheckOperator::And, Method::None, "",
         SeqObjectValueType::Raw, 5, 6, Running, Passed},
        {"no change", Method::None, "", SeqValueCheckOperator::And, Method::None, "",
         SeqObjectValueType::Raw, 5, 5, Running, Running},
        {"second ignored", Method::EqualTo, "6", SeqValueCheckOperator::None, Method::GreaterThan,
         "", SeqObjectValueType::Raw, 9, 6, Running, Passed},
        {"second alone", Method::None, "", SeqValueCheckOperator::None, Method::LessThan, "3",
         SeqObjectValueType::Raw, 5, 2, Running, Passed},
        {"or", Method::EqualTo, "6", SeqValueCheckOperator::Or, Method::EqualTo, "99",
         SeqObjectValueType::Raw, 5, 6, Running, Passed},
        {"and", Method::EqualTo, "6", SeqValueCheckOperator::And, Method::EqualTo, "99",
         SeqObjectValueType::Raw, 5, 6, Running, Running},
        {"range", Method::GreaterThan, "3000", SeqValueCheckOperator::And, Method::LessThan,
         "4000", SeqObjectValueType::Raw, 100, 3500, Running, Passed},
        {"typed", Method::EqualTo, "@u1:255", SeqValueCheckOperator::And, Method::None, "",
         SeqObjectValueType::Raw, 5, 255, Running, Passed},
        {"ordinal text", Method::LessThan, "9", SeqValueCheckOperator::And, Method::None, "",
         SeqObjectValueType::String, 9, 10, Running, Passed},
        {"real exact", Method::EqualTo, "950.5", SeqValueCheckOperator::And, Method::None, "",
         SeqObjectValueType::Real, 5, 950, Running, Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectSequence s;
        s.setRaw(c.start, false);
        auto* wait = s.add<SeqItemWaitObjectValue>("wait");
        wait->setObject(s.object());
        wait->setCompare1(c.first);
        wait->setValue1(c.value1);
        wait->setLogicOperator(c.op);
        wait->setCompare2(c.second);
        wait->setValue2(c.value2);
        wait->setValueType(c.type);
        s.controller.runAll();
        EXPECT_EQ(wait->state(), c.atStart);
        s.setRaw(c.changed);
        EXPECT_EQ(wait->state(), c.afterChange);
        if (wait->state() != Running) {
            EXPECT_FALSE(wait->isTimerPending());
            EXPECT_FALSE(wait->isWatching());
        }
    }
}

TEST(SeqObjectValueTest, WaitEndsByTimeoutCancelOrError)
{
    struct Case
    {
        const char* name;
        std::uint32_t timeout;
        const char* value1;
        bool object;
        bool cancel;
        const char* failure; // the last trace line; empty: still waiting
        SeqItemState state;
    };
    const Case cases[] = {
        {"timeout", 10000, "1", true, false, "Failed: Timeout", SeqItemState::Failed},
        {"forever", 0, "1", true, false, "", SeqItemState::Running},
        {"cancel", 0, "1", true, true, "Failed: Canceled.", SeqItemState::Canceled},
        {"no value", 10000, "", true, false, "Failed: No value for [Value 1] specified",
         SeqItemState::Failed},
        {"no object", 10000, "1", false, false, "Failed: No object selected",
         SeqItemState::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectSequence s;
        auto* wait = s.add<SeqItemWaitObjectValue>("wait");
        if (c.object)
            wait->setObject(s.object());
        wait->setTimeout(c.timeout);
        wait->setValue1(c.value1);
        wait->setValueType(SeqObjectValueType::Raw);
        s.controller.runAll();
        s.timers.advance(100000);
        if (c.cancel)
            s.controller.cancel();
        EXPECT_EQ(wait->state(), c.state);
        if (*c.failure) {
            EXPECT_EQ(s.trace.back(), c.failure);
        }
        s.setRaw(1);
        if (c.state != SeqItemState::Running) {
            EXPECT_EQ(wait->state(), c.state) << "no change after the end";
        }
    }
}

TEST(SeqObjectValueTest, WaitFailsWhenItsObjectGoes)
{
    ObjectSequence s;
    auto* wait = s.add<SeqItemWaitObjectValue>("wait");
    wait->setObject(s.object());
    wait->setValue1("77");
    wait->setValueType(SeqObjectValueType::Raw);
    s.controller.runAll();
    ASSERT_EQ(wait->state(), SeqItemState::Running);
    s.vdf.removeParameter(0);
    s.cal.calChanged({});
    EXPECT_EQ(wait->state(), SeqItemState::Failed);
    EXPECT_EQ(s.trace.back(), "Failed: Object reference error");
}

TEST(SeqObjectValueTest, LoadedStepsReadTheirNamesAndRebuildTheDescription)
{
    ObjectSequence s;
    auto* wait = s.add<SeqItemWaitObjectValue>("wait");
    wait->setCompare1(Method::GreaterThan);
    wait->setValue1("3000");
    wait->setTimeout(0);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement test(L"test", out);
        wait->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.find("GreaterThan"), wxString::npos) << text;
    text.Replace("GreaterThan", "lessthan");
    // Defaults are not written: an unknown operator name is put in.
    text.Replace("<timeout_ms", "<operator value=\"Nand\"/><timeout_ms");

    SeqItemWaitObjectValue loaded(&s.model);
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    {
        korr::ArchiveElement test(L"test", in);
        loaded.serialize(in);
    }
    EXPECT_EQ(loaded.compare1(), Method::LessThan);
    EXPECT_EQ(loaded.logicOperator(), SeqValueCheckOperator::None);
    EXPECT_EQ(loaded.timeout(), 0u);
    EXPECT_EQ(loaded.description(), "Wait for (\"?\" < 3000)");
}

TEST(SeqObjectValueTest, WaitRefusesAnOperatorOrTypeOutsideItsTables)
{
    struct Case
    {
        SeqValueCheckOperator op;
        SeqObjectValueType type;
        const char* failure;
    };
    const Case cases[] = {
        {static_cast<SeqValueCheckOperator>(3), SeqObjectValueType::Raw,
         "Failed: Invalid logic operator"},
        {SeqValueCheckOperator::And, static_cast<SeqObjectValueType>(3),
         "Failed: Unhandled type (internal error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        ObjectSequence s;
        auto* wait = s.add<SeqItemWaitObjectValue>("wait");
        wait->setObject(s.object());
        wait->setCompare2(Method::EqualTo);
        wait->setLogicOperator(c.op);
        wait->setValueType(c.type);
        s.controller.runAll();
        EXPECT_EQ(wait->state(), SeqItemState::Failed);
        EXPECT_EQ(s.trace.back(), c.failure);
    }
}
