// The math records of log files: values and constants, function records,
// the library's definitions kept by identity, math information, and the
// functions through which the math language is reached (none unless handed
// in).
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathFunctionModel.h"
#include "analysis/logs/MathHooks.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/MathValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mathrecordstest {

using namespace lumo;

MathLibrary::Channel standIn(const korr::String& name = "M")
{
    LogChannelInfoPtr description = LogChannelInfo::create();
    description->name = name;
    return description;
}

// ---- Values and functions ----

TEST(MathValue, kindsKeepTheirNumbersAndPayloads)
{
    EXPECT_EQ(std::int32_t(MathValueKind::Int), 25);
    EXPECT_EQ(std::int32_t(MathValueKind::Variable), 31);
    EXPECT_EQ(MathValue::ofReal(3.141592653589793).payload, 0x400921FB54442D18u);
    EXPECT_EQ(MathValue::ofInt(-2).intPayload(), -2);
    EXPECT_EQ(MathValue::ofReal(0.5).realPayload(), 0.5);
    EXPECT_TRUE(MathValue::ofUInt(1).isNumeric());
    EXPECT_FALSE((MathValue{MathValueKind::Channel, 3}).isNumeric());
    EXPECT_TRUE((MathValue{MathValueKind::ChannelSlot, 3}).isReference());
}

TEST(MathFunction, constructorsMakeEnabledRecordsWithNewIdsAndCopiesKeepThem)
{
    const MathFunction abs("abs", "abs(x)", nullptr, 1, "Absolute value");
    const MathFunction filter("filter_avg", "filter_avg(expr)", nullptr, 1, "Averaging filter.",
                              MathFunctionFlags::NeedsFixedRate | MathFunctionFlags::Stateful);
    const MathFunction help("lap", "lap()", 0, "Lap number");
    for (const MathFunction* f : {&abs, &filter, &help}) {
        EXPECT_EQ(f->enabled, 1u);
        EXPECT_TRUE(f->isEnabled());
        EXPECT_FALSE(f->body);
        EXPECT_EQ(f->implementation, nullptr);
        EXPECT_FALSE(f->id.isNull());
    }
    EXPECT_EQ(abs.flags, 0u);
    EXPECT_EQ(filter.flags, 18u);
    EXPECT_NE(abs.id, filter.id);
    EXPECT_NE(filter.id, help.id);

    MathFunction copy = filter;
    EXPECT_EQ(copy.id, filter.id);
    EXPECT_EQ(copy.name, "filter_avg");
    copy = abs;
    EXPECT_EQ(copy.id, abs.id);
    EXPECT_EQ(copy.arity, 1);
    copy.enabled = 0x100; // only the lowest byte counts
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_TRUE(MathFunction("max", "max(x1 [, x2...,xN])", -1, "").isVariadic());
}

// ---- The library ----

TEST(MathLibrary, keepsDefinitionsByIdentity)
{
    MathLibrary library;
    const MathLibrary::Channel a = standIn();
    const MathLibrary::Channel b = standIn();
    EXPECT_TRUE(library.addChannel(a));
    EXPECT_FALSE(library.addChannel(a));
    EXPECT_TRUE(library.addChannel(b));
    ASSERT_EQ(library.channelCount(), 2u);
    EXPECT_EQ(library.channelAt(1), b);
    std::size_t at = 9;
    EXPECT_TRUE(library.hasChannel(b, &at));
    EXPECT_EQ(at, 1u);
    EXPECT_FALSE(library.hasChannel(standIn()));
    // Another object of the same identity is another definition.
    const MathLibrary::Channel twin = a->cloneDeep();
    ASSERT_EQ(twin->identity(), a->identity());
    EXPECT_TRUE(library.addChannel(twin));
    EXPECT_EQ(library.channelCount(), 3u);
    EXPECT_EQ(library.findChannel(a->identity()), a);
    library.removeChannel(twin);

    library.removeChannel(a);
    ASSERT_EQ(library.channelCount(), 1u);
    EXPECT_EQ(library.channelAt(0), b);
    library.clearChannels();
    EXPECT_EQ(library.channelCount(), 0u);
}

TEST(MathLibrary, assignSharesDefinitionsCopiesFunctionsAndKeepsItsId)
{
    MathLibrary source;
    source.setName("lib");
    const MathLibrary::Channel a = standIn();
    source.addChannel(a);
    source.functions().emplace_back("twice", "twice(x)", 1, "Twice x");

    MathLibrary target;
    const korr::Uuid id = target.id();
    EXPECT_NE(id, source.id());
    target.assign(source);
    EXPECT_EQ(target.id(), id);
    EXPECT_EQ(target.name(), "lib");
    ASSERT_EQ(target.channelCount(), 1u);
    EXPECT_EQ(target.channelAt(0), a); // the same description object
    ASSERT_EQ(target.functions().size(), 1u);
    EXPECT_EQ(target.functions()[0].id, source.functions()[0].id);
    ConstMathFunctionModel model;
    source.appendFunctionsTo(model);
    ASSERT_EQ(model.count(), 1);
    EXPECT_NE(model.at(0).get(), &source.functions()[0]); // a heap copy
    EXPECT_EQ(model.at(0)->id, source.functions()[0].id);
    target.functions()[0].help = "changed";
    EXPECT_EQ(source.functions()[0].help, "Twice x");
}

TEST(MathLibrary, cloneFromCopiesDefinitionsThatEditAlone)
{
    MathLibrary source;
    source.setName("lib");
    const MathLibrary::Channel a = standIn("A");
    a->appendOutput(standIn("A out"));
    source.addChannel(a);
    source.functions().emplace_back("twice", "twice(x)", 1, "Twice x");

    MathLibrary target;
    target.addChannel(standIn("Own"));
    const korr::Uuid id = target.id();
    target.cloneFrom(source);
    EXPECT_EQ(target.id(), id);
    EXPECT_EQ(target.name(), "lib");
    ASSERT_EQ(target.channelCount(), 2u);
    const MathLibrary::Channel copy = target.channelAt(1);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->identity(), a->identity());
    ASSERT_EQ(copy->outputs().size(), 1u);
    EXPECT_NE(copy->outputs()[0], a->outputs()[0]);
    copy->name = "changed";
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(target.functions().size(), 1u);

    std::vector<MathLibrary::Channel> list{standIn("first")};
    source.copyChannelsTo(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[1], a);
    EXPECT_EQ(list[1]->name, "A");
}

TEST(MathLibrary, findsAndUpdatesDefinitionsByIdentity)
{
    MathLibrary library;
    const MathLibrary::Channel a = standIn("A");
    const MathLibrary::Channel b = standIn("B");
    library.addChannel(a);
    library.addChannel(b);
    EXPECT_EQ(library.findChannel(b->identity()), b);
    EXPECT_EQ(library.findChannel(korr::Uuid(korr::Uuid::CreateNew)), nullptr);

    const LogChannelInfoPtr edited = b->cloneWithoutSensor();
    edited->name = "B edited";
    edited->script = "x + 1";
    edited->setRate(LogRate::fromMilliseconds(10));
    EXPECT_TRUE(library.updateChannel(*edited));
    EXPECT_EQ(library.channelAt(1), b); // the same object, new contents
    EXPECT_EQ(b->name, "B edited");
    EXPECT_EQ(b->script, "x + 1");
    EXPECT_EQ(b->rate(), LogRate::fromMilliseconds(10));
    EXPECT_FALSE(library.updateChannel(*standIn("stranger")));
}

// ---- Hooks ----

TEST(MathHooks, withoutFunctionsFormulasStayTextTokensPrintNothingAndThereAreNoSymbols)
{
    MathLibrary library;
    const MathHooks empty;
    for (const MathHooks* hooks : {static_cast<const MathHooks*>(nullptr), &empty}) {
        SCOPED_TRACE(hooks ? "empty functions" : "no record");
        EXPECT_FALSE(library.compileFormula(hooks, standIn(), "$0 * 2"));
        EXPECT_EQ(printLoggerExpression(hooks, {{0, 0}, {1, 0}, {255, 0}}, {"RPM"}), "");
        EXPECT_TRUE(MathInfo(hooks).symbols().empty());
    }
}

TEST(MathHooks, theFunctionsOfTheRecordHandedInAreCalled)
{
    const MathLibrary::Channel output = standIn();
    MathLibrary library;
    std::vector<korr::String> compiled;
    MathHooks hooks;
    hooks.compileFormula = [&](const std::shared_ptr<LogChannelInfo>& channel,
                               const korr::String& text, const MathLibrary& from) {
        EXPECT_EQ(channel, output);
        EXPECT_EQ(&from, &library);
        compiled.push_back(text);
        return text != "bad";
    };
    hooks.printLoggerExpression = [](const std::vector<LoggerToken>& tokens,
                                     const std::vector<korr::String>& names) {
        return korr::String(std::to_string(tokens.size())) + " " + names.at(0);
    };
    hooks.appendBuiltinSymbols = [](std::vector<MathConstant>& symbols) {
        symbols.push_back({"PI", MathValue::ofReal(3.141592653589793), ""});
        symbols.push_back({"true", MathValue::ofInt(1), ""});
    };
    EXPECT_TRUE(library.compileFormula(&hooks, output, "a + b"));
    EXPECT_FALSE(library.compileFormula(&hooks, output, "bad"));
    EXPECT_FALSE(library.compileFormula(&hooks, nullptr, "a"));
    EXPECT_EQ(printLoggerExpression(&hooks, {{0, 0}, {3, 0}}, {"RPM"}), "2 RPM");
    const MathInfo info(&hooks);
    ASSERT_EQ(info.symbols().size(), 2u);
    EXPECT_EQ(info.findSymbol("true")->value, MathValue::ofInt(1));
    EXPECT_EQ(info.findSymbol("pi"), nullptr); // names are case-sensitive
    EXPECT_EQ(MathInfo(nullptr, {}, &library, &hooks).symbols().size(), 2u);
    EXPECT_EQ(compiled, (std::vector<korr::String>{"a + b", "bad"}));
    EXPECT_TRUE(MathInfo().symbols().empty()) << "information made without the record";
}

// ---- Math information ----

TEST(MathInfo, holdsItsChannelsInOrderAndTheLibrarysFunctions)
{
    MathLibrary library;
    library.functions().emplace_back("twice", "twice(x)", 1, "");
    const MathLibrary::Channel rpm = standIn();
    const MathLibrary::Channel ratio = standIn();
    rpm->name = "RPM";
    rpm->setNativeUnit(korr::units::UnitRef("rpm", "angular_speed"));
    ratio->name = "Ratio";
    ratio->setNativeUnit(korr::units::UnitRef::fromScriptId("unitless:"));
    const MathInfoPtr info(
        new MathInfo(nullptr, {MathInfo::channelOf(rpm), MathInfo::channelOf(ratio)}, &library));
    EXPECT_EQ(info->channelNames(), (std::vector<korr::String>{"RPM", "Ratio"}));
    ASSERT_NE(info->findChannel("Ratio"), nullptr);
    EXPECT_EQ(info->findChannel("Ratio")->description, ratio);
    EXPECT_EQ(info->findChannel("RPM")->quantityId, "angular_speed");
    EXPECT_EQ(info->findChannel("rpm"), nullptr);
    ASSERT_EQ(info->functions().size(), 1u);
    EXPECT_EQ(info->functions()[0].id, library.functions()[0].id);
    EXPECT_EQ(info->units(), nullptr);
}

} // namespace mathrecordstest
