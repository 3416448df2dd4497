// STF sensor items as calculated channels: the calibration's range and
// "limits from data", the token list with its input numbering, the name
// table, the channel description filled and registered, and the kind-130
// sensor information that takes its tokens through the same reader.
#include "analysis/logs/SensorChannelDescription.h"

#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/StfFormat.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using lumo::SensorChannelDescription;
using Token = SensorChannelDescription::Token;
namespace stf = lumo::stf;

// Builds the item tree the tests read. The session is declared before root because root is taken
// from its handle.
struct Store
{
    Zephrin5::Session session;
    Zephrin5::Item root{ZP5_getRoot(session.handle())};

    Zephrin5::Item sensor(const char16_t* name = u"Oil Temp")
    {
        Zephrin5::Item item = root.appendChild(101);
        item.setUtf16(1002, name);
        return item;
    }
    // The calibration hangs under the root, beside the sensor, and is tied to it only by the
    // reference. A reader must follow that reference, as searching the sensor's children would not
    // find it.
    Zephrin5::Item calibrationOf(const Zephrin5::Item& sensor)
    {
        Zephrin5::Item calibration = root.appendChild(140);
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ZP5_createReference(sensor.handle(), 65, 0, calibration.handle()), ZP5_OK);
        return calibration;
    }
    // Codes and constants are both children of type 110. The value that is present, 1055 or 1056,
    // tells them apart.
    static void addCode(const Zephrin5::Item& calibration, std::int16_t code)
    {
        stf::writeExact<std::int16_t>(calibration.appendChild(110), 1055, code);
    }
    static void addConstant(const Zephrin5::Item& calibration, double value)
    {
        stf::writeExact<double>(calibration.appendChild(110), 1056, value);
    }
    // Names are children of the sensor, not of the calibration, and carry an explicit index, so
    // the order in which they are added does not matter.
    static void addName(const Zephrin5::Item& sensor, std::uint16_t index, const char16_t* name)
    {
        const Zephrin5::Item entry = sensor.appendChild(112);
        stf::writeExact<std::uint16_t>(entry, 1052, index);
        entry.setUtf16(1002, name);
    }
};

// A printer that shows what it was given: codes, constants and the names.
lumo::MathHooks echoHooks()
{
    lumo::MathHooks hooks;
    // Kind 255 marks a constant, whose double is stored as raw bits in the token's value. A kind
    // of 0 or below is an input and -kind is its place in the names: 0 takes the first, -2 the
    // third. An input without a place in the names prints as a plain number.
    hooks.printLoggerExpression = [](const std::vector<lumo::LoggerToken>& tokens,
                                     const std::vector<korr::String>& names) {
        std::string text;
        for (const lumo::LoggerToken& token : tokens) {
            if (token.kind == 255)
                text += "#" + std::to_string(std::bit_cast<double>(token.value)) + " ";
            else if (token.kind <= 0 && std::size_t(-token.kind) < names.size())
                text += "'" + names[std::size_t(-token.kind)].toStdString() + "' ";
            else
                text += std::to_string(token.kind) + " ";
        }
        return korr::String(text);
    };
    return hooks;
}

TEST(SensorChannelDescription, WithoutCalibrationFullRangeFromTheData)
{
    Store store;
    SensorChannelDescription description;
    EXPECT_TRUE(description.read(store.sensor()));
    EXPECT_EQ(description.name().toStdString(), "Oil Temp");
    // With no calibration the range falls back to 0 to 65535 and the limits count as taken from
    // the data. There are no tokens, so the text is empty even with a printer at hand.
    EXPECT_TRUE(description.limitsFromData());
    EXPECT_EQ(description.rangeFirst(), 0.0);
    EXPECT_EQ(description.rangeSecond(), 65535.0);
    EXPECT_TRUE(description.tokens().empty());
    const lumo::MathHooks hooks = echoHooks();
    EXPECT_TRUE(description.expressionText(&hooks).empty());
}

TEST(SensorChannelDescription, RangeAndLimitsOfTheCalibration)
{
    // An empty optional means the value is not written to the calibration at all, which differs
    // from writing zero.
    struct Case
    {
        const char* name;
        std::optional<double> declaredMin, declaredMax, first, second;
        std::optional<std::uint8_t> limits;
        bool limitsFromData;
        double expectFirst, expectSecond;
    };
    // Values 1005 and 1006 win over 1087 and 1088 when both are present, and then the limits no
    // longer come from the data. With 1005 alone, 1087 replaces it if there is one: 5.0 gives way
    // to -1.0. An end that nothing sets keeps its default, 0 or 65535. Without a declared pair, a
    // limits byte of 0 turns the data limits off and 2 leaves them on.
    const Case cases[] = {
        {"declared range", 10.0, 90.0, 1.0, 2.0, std::nullopt, false, 10.0, 90.0},
        {"only 1087 and 1088", {}, {}, -40.0, 150.0, std::nullopt, true, -40.0, 150.0},
        {"1005 alone: overridden by 1087", 5.0, {}, -1.0, {}, std::nullopt, true, -1.0, 65535.0},
        {"1005 alone, nothing else", 5.0, {}, {}, {}, std::nullopt, true, 5.0, 65535.0},
        {"limits byte 0", {}, {}, {}, {}, std::uint8_t(0), false, 0.0, 65535.0},
        {"limits byte 2", {}, {}, {}, {}, std::uint8_t(2), true, 0.0, 65535.0},
    };
    for (const Case& c : cases) {
        Store store;
        const Zephrin5::Item sensor = store.sensor();
        const Zephrin5::Item calibration = store.calibrationOf(sensor);
        auto put = [&](std::uint16_t vid, const std::optional<double>& v) {
            if (v)
                stf::writeExact<double>(calibration, vid, *v);
        };
        put(1005, c.declaredMin);
        put(1006, c.declaredMax);
        put(1087, c.first);
        put(1088, c.second);
        if (c.limits)
            stf::writeExact<std::uint8_t>(calibration, 1082, *c.limits);
        SensorChannelDescription description;
        description.read(sensor);
        EXPECT_EQ(description.limitsFromData(), c.limitsFromData) << c.name;
        EXPECT_EQ(description.rangeFirst(), c.expectFirst) << c.name;
        EXPECT_EQ(description.rangeSecond(), c.expectSecond) << c.name;
    }
}

TEST(SensorChannelDescription, TokensNumberTheInputsInOrder)
{
    Store store;
    const Zephrin5::Item sensor = store.sensor();
    const Zephrin5::Item calibration = store.calibrationOf(sensor);
    // Codes of 0 or below are inputs and are renumbered in the order they appear: 0, -7 and 0
    // become 0, -1 and -2. The stored -7 is not kept. Code 12 is positive and passes through
    // unchanged.
    Store::addCode(calibration, 0);
    Store::addCode(calibration, 12); // an operator of the parser
    Store::addCode(calibration, -7);
    Store::addConstant(calibration, 2.5);
    calibration.appendChild(110); // neither code nor constant: skipped
    Store::addCode(calibration, 0);
    // Name indices count from 1, so index 1 lands at place 0 and 64 at place 63. Indices 0 and 65
    // fall outside the table and are dropped.
    Store::addName(sensor, 1, u"Volts");
    Store::addName(sensor, 3, u"Third");
    Store::addName(sensor, 0, u"zero");
    Store::addName(sensor, 65, u"too far");
    Store::addName(sensor, 64, u"last");

    SensorChannelDescription description;
    description.read(sensor);
    const std::vector<Token> expected = {{0, 0.0}, {12, 0.0}, {-1, 0.0}, {255, 2.5}, {-2, 0.0}};
    EXPECT_EQ(description.tokens(), expected);
    ASSERT_EQ(description.names().size(), 64u);
    EXPECT_EQ(description.names()[0].toStdString(), "Volts");
    EXPECT_TRUE(description.names()[1].empty());
    EXPECT_EQ(description.names()[2].toStdString(), "Third");
    EXPECT_EQ(description.names()[63].toStdString(), "last");

    const lumo::MathHooks hooks = echoHooks();
    // The second input has no name, as index 2 was never added, and prints as empty quotes. The
    // skipped child leaves no trace in the text.
    EXPECT_EQ(description.expressionText(&hooks).toStdString(), "'Volts' 12 '' #2.500000 'Third' ");
    EXPECT_TRUE(description.expressionText(nullptr).empty());
}

TEST(SensorChannelDescription, TokenListIsCapped)
{
    Store store;
    const Zephrin5::Item sensor = store.sensor();
    const Zephrin5::Item calibration = store.calibrationOf(sensor);
    // Ten tokens more than the limit are added. Reading still succeeds and the surplus is left
    // out.
    ASSERT_EQ(calibration.appendChildren(110, SensorChannelDescription::kMaxTokens + 10), ZP5_OK);
    for (const Zephrin5::Item token : Zephrin5::ItemChildren(calibration, 110))
        stf::writeExact<std::int16_t>(token, 1055, 3);
    SensorChannelDescription description;
    EXPECT_TRUE(description.readCalibration(calibration));
    EXPECT_EQ(description.tokens().size(), SensorChannelDescription::kMaxTokens);
}

TEST(SensorChannelDescription, DetachedCalibrationIsNotRead)
{
    Store store;
    const Zephrin5::Item sensor = store.sensor();
    const Zephrin5::Item calibration = store.calibrationOf(sensor);
    stf::writeExact<double>(calibration, 1005, 1.0);
    stf::writeExact<double>(calibration, 1006, 2.0);
    // The calibration is deleted after it was linked and given a range of 1 to 2. The reader must
    // show the defaults, not that range.
    ASSERT_EQ(ZP5_deleteItem(calibration.handle()), ZP5_OK);
    SensorChannelDescription description;
    description.read(sensor);
    EXPECT_TRUE(description.limitsFromData());
    EXPECT_EQ(description.rangeSecond(), 65535.0);
}

// Keeps the arguments of the latest call, so the test can compare them with the channel.
struct Registry : lumo::SensorChannelRegistry
{
    void registerChannel(const lumo::LogChannelInfoPtr& d, int k, double a, double b) override
    {
        description = d;
        kind = k;
        first = a;
        second = b;
    }
    lumo::LogChannelInfoPtr description;
    int kind = 0;
    double first = 0.0, second = 0.0;
};

TEST(SensorChannelDescription, DescribesACalculatedChannel)
{
    Store store;
    const Zephrin5::Item sensor = store.sensor(u"Boost");
    const Zephrin5::Item calibration = store.calibrationOf(sensor);
    // The range is declared back to front on purpose. The channel stores it sorted, with minimum
    // -20 and maximum 250, while the registry receives both ends in their declared order, 250 and
    // then -20.
    stf::writeExact<double>(calibration, 1005, 250.0);
    stf::writeExact<double>(calibration, 1006, -20.0);
    Store::addCode(calibration, 0);
    Store::addName(sensor, 1, u"MAP");
    SensorChannelDescription description;
    description.read(sensor);

    const lumo::MathHooks hooks = echoHooks();
    Registry registry;
    const lumo::LogChannelInfoPtr channel = lumo::LogChannelInfo::create();
    description.describeChannel(channel, &hooks, &registry);
    EXPECT_EQ(channel->name.toStdString(), "Boost");
    EXPECT_EQ(channel->sourceKind, 8u);
    EXPECT_EQ(channel->rawField.raw_type, 72);
    EXPECT_EQ(channel->rawField.byteCount, 8);
    EXPECT_TRUE(channel->flags & lumo::LogChannelInfoFields::kMathChannel);
    EXPECT_FALSE(channel->flags & lumo::LogChannelInfoFields::kValueField);
    // The declared pair switches the data limits off, so the automatic range flag must be clear
    // here. The sensor without a calibration further down shows the opposite case.
    EXPECT_FALSE(channel->flags & lumo::LogChannelInfoFields::kAutoRange);
    EXPECT_EQ(channel->script.toStdString(), "'MAP' ");
    EXPECT_EQ(channel->storedMinimum, -20.0);
    EXPECT_EQ(channel->storedMaximum, 250.0);
    EXPECT_EQ(registry.description, channel);
    EXPECT_EQ(registry.kind, 8);
    EXPECT_EQ(registry.first, 250.0);
    EXPECT_EQ(registry.second, -20.0);

    // Limits from the data: the automatic range flag.
    SensorChannelDescription plain;
    plain.read(store.sensor());
    const lumo::LogChannelInfoPtr other = lumo::LogChannelInfo::create();
    // Both the hooks and the registry may be null: the channel is still filled, with an empty
    // script and no registration.
    plain.describeChannel(other, nullptr, nullptr);
    EXPECT_TRUE(other->flags & lumo::LogChannelInfoFields::kAutoRange);
    EXPECT_TRUE(other->script.empty());
}

TEST(SensorChannelDescription, ExpressionSensorTakesItsTokens)
{
    Store store;
    const lumo::MathHooks hooks = echoHooks();
    // Here the tokens are children of the sensor item itself, with no calibration between.
    const Zephrin5::Item item = store.root.appendChild(130);
    Store::addCode(item, 0);
    Store::addConstant(item, 4.0);
    lumo::LogSensorInfo printed;
    ASSERT_TRUE(printed.readFromItem(item, &hooks));
    ASSERT_EQ(printed.mathTokens().size(), 2u);
    EXPECT_EQ(printed.mathTokens()[0].kind, 0);
    EXPECT_EQ(printed.mathTokens()[1].kind, 255);
    // This item has no names, so the input prints as the bare code 0 and not as a quoted name.
    EXPECT_EQ(printed.mathFunction().toStdString(), "0 #4.000000 ");

    // A stored text stays; the tokens are still read.
    stf::writeUtf16(item, 4007, korr::String("x * 2"));
    lumo::LogSensorInfo stored;
    // The same item is read into a fresh object, so the text comes from value 4007 and cannot be
    // left over from the first read.
    ASSERT_TRUE(stored.readFromItem(item, &hooks));
    EXPECT_EQ(stored.mathFunction().toStdString(), "x * 2");
    EXPECT_EQ(stored.mathTokens().size(), 2u);
}

} // namespace
