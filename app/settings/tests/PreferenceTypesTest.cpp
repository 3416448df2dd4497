// The preference enumerations' text tables, the archiving of their values and
// the text form of real values.
#include "app/settings/PreferenceTypes.h"

#include "core/foundation/archive/Archive.h"
#include "core/models/properties/NumberPolicies.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

using korr::EnumText;
using korr::String;

namespace {

using Entries = std::vector<std::pair<String, int>>;

// Flattens the table of one enumeration into text and integer pairs, so that tables of different
// enum types fit into one array of cases. The vector keeps the order of entries() and compares
// element by element, so a table with the right pairs in the wrong order fails too.
template <class E>
Entries registered()
{
    Entries out;
    for (const auto& [text, value] : EnumText<E>::instance().entries())
        out.emplace_back(text, static_cast<int>(value));
    return out;
}

// Keeps the texts of sortedEntries() and drops the values, since the order is all that the combo
// box test compares.
template <class E>
std::vector<String> comboOrder()
{
    std::vector<String> out;
    for (const auto& entry : EnumText<E>::instance().sortedEntries())
        out.push_back(entry.first);
    return out;
}

template <class E>
int defaultOf()
{
    return static_cast<int>(EnumText<E>::instance().defaultValue());
}

// The result is an integer for the same reason as in registered(). With found left null the caller
// gets the value alone and can't tell a real match from the default.
template <class E>
int read(const char* text, bool* found = nullptr)
{
    return static_cast<int>(EnumText<E>::instance().fromText(String(text), found));
}

} // namespace

TEST(PreferenceTexts, EachTableInRegistrationOrderWithItsDefault)
{
    struct Case
    {
        const char* name;
        Entries entries;
        int defaultValue;
    };
    // Cases and expected tables are paired by index, so a new enumeration needs a row at the same
    // place in both arrays.
    const Case cases[] = {
        {"ColourMode", registered<txcore::ColourMode>(), defaultOf<txcore::ColourMode>()},
        {"YesNoDefault", registered<korr::YesNoDefault>(), defaultOf<korr::YesNoDefault>()},
        {"RangeMode", registered<korr::RangeMode>(), defaultOf<korr::RangeMode>()},
        {"TabsSaveMode", registered<korr::TabsSaveMode>(), defaultOf<korr::TabsSaveMode>()},
        {"EthernetToasterMode", registered<korr::EthernetToasterMode>(),
         defaultOf<korr::EthernetToasterMode>()},
        {"ModelSortMode", registered<korr::ModelSortMode>(), defaultOf<korr::ModelSortMode>()},
        {"CanIdStyle", registered<korr::CanIdStyle>(), defaultOf<korr::CanIdStyle>()},
        {"PercentChangeMode", registered<korr::PercentChangeMode>(),
         defaultOf<korr::PercentChangeMode>()},
    };
    // The numbers are the enumerators' values, not positions: "Preferred" stands fourth in its
    // table but has the value 1. Binary archives hold these numbers, so changing one changes what
    // existing data means. The last number of each row is the default, which need not be the first
    // entry: for the CAN identifier styles it is 1, "11/29 Bit".
    const std::pair<Entries, int> expected[] = {
        {{{"Default", 0},
          {"Solid", 1},
          {"State", 2},
          {"StateText", 3},
          {"Gradient", 4},
          {"State and Gradient", 5}},
         0},
        {{{"Default", 2}, {"Yes", 1}, {"No", 0}}, 2},
        {{{"Default", 0}, {"None", 2}, {"Auto", 3}, {"Preferred", 1}, {"Fixed", 4}, {"User", 5}},
         0},
        {{{"Always Ask", 0}, {"Always Save", 1}, {"Always Discard", 2}}, 0},
        {{{"Link Local Only", 0}, {"All IP Addresses", 1}}, 0},
        {{{"None", 0}, {"Ascending", 1}, {"Descending", 2}}, 0},
        {{{"16/32 Bit", 0}, {"11/29 Bit", 1}}, 1},
        {{{"Additive", 0}, {"Absolute", 1}}, 0},
    };
    // Stops the test here when the arrays differ in length; the loop would otherwise index past
    // the end of the shorter one.
    ASSERT_EQ(std::size(cases), std::size(expected));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].entries, expected[i].first);
        EXPECT_EQ(cases[i].defaultValue, expected[i].second);
    }
}

TEST(PreferenceTexts, TextsReadWithoutRegardToCaseAndUnknownOnesGiveTheDefault)
{
    struct Case
    {
        int got;
        bool found;
        int expected;
        bool expectedFound;
    };
    // Each call writes its flag and the next initialiser in the same braces reads it. That works
    // because a braced list is evaluated from left to right; as arguments of a function call the
    // order would not be fixed.
    bool f[7] = {};
    // An unknown text gives the table's own default and not zero: "Maybe" gives 2 and the empty
    // text gives 1. "All IP" is the start of "All IP Addresses" but does not count as a match, so
    // it gives the default 0 with found false.
    const Case cases[] = {
        {read<korr::RangeMode>("DEFAULT", &f[0]), f[0], 0, true},
        {read<korr::RangeMode>("default", &f[1]), f[1], 0, true},
        {read<korr::RangeMode>("preferred", &f[2]), f[2], 1, true},
        // A misspelt "auto_size_grids" value loads "Default".
        {read<korr::YesNoDefault>("Maybe", &f[3]), f[3], 2, false},
        {read<korr::CanIdStyle>("", &f[4]), f[4], 1, false},
        {read<txcore::ColourMode>("state AND gradient", &f[5]), f[5], 5, true},
        {read<korr::EthernetToasterMode>("All IP", &f[6]), f[6], 0, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].expected);
        EXPECT_EQ(cases[i].found, cases[i].expectedFound);
    }

    bool found = true;
    EXPECT_EQ(EnumText<korr::CanIdStyle>::instance().toText(korr::CanIdStyle::bits11_29, &found),
              "11/29 Bit");
    EXPECT_TRUE(found);
    // A number outside the table has no text.
    EXPECT_EQ(EnumText<korr::RangeMode>::instance().toText(static_cast<korr::RangeMode>(9), &found),
              "");
    // The flag is still true from the call before, so this holds only if toText() clears it for a
    // value without a text.
    EXPECT_FALSE(found);
}

// A blank sorts before a letter, which puts "State and Gradient" ahead of "StateText" although it
// was registered after it.
TEST(PreferenceTexts, ComboBoxesListTheTextsInOrderCaseIgnored)
{
    EXPECT_EQ(comboOrder<txcore::ColourMode>(),
              (std::vector<String>{"Default", "Gradient", "Solid", "State", "State and Gradient",
                                   "StateText"}));
    EXPECT_EQ(comboOrder<korr::YesNoDefault>(), (std::vector<String>{"Default", "No", "Yes"}));
    EXPECT_EQ(comboOrder<korr::RangeMode>(),
              (std::vector<String>{"Auto", "Default", "Fixed", "None", "Preferred", "User"}));
}

namespace {

enum class Shade
{
    Light = 0,
    Dark = 1,
};

// Nothing here calls this by name. EnumText<Shade> has to find the overload through its argument
// type, so it must stay in the same namespace as Shade.
void registerEnum(korr::EnumRegistry<Shade>& registry)
{
    registry.setDefault(Shade::Dark);
    registry.add(Shade::Light, "light");
    // A second text for one value: the value shows the last, the first text
    // keeps its value.
    registry.add(Shade::Light, "Pale");
    // Equal to "light" when case is ignored, but registered for the other value. It sets up the
    // clash that the test below resolves.
    registry.add(Shade::Dark, "LIGHT");
    registry.add(Shade::Dark, "Dark");
}

} // namespace

// Reading "Light" matches both "light" and "LIGHT"; the earlier entry decides, so the result is
// Shade::Light. Writing goes the other way: Light was given "light" and then "Pale", and shows
// "Pale". The clashing entries are not merged, so all four additions are counted.
TEST(PreferenceTexts, FirstValueOfATextAndLastTextOfAValueWin)
{
    const auto& table = EnumText<Shade>::instance();
    EXPECT_EQ(table.toText(Shade::Light), "Pale");
    EXPECT_EQ(table.toText(Shade::Dark), "Dark");
    EXPECT_EQ(table.fromText("Light"), Shade::Light);
    EXPECT_EQ(table.entries().size(), 4u);
}

namespace {

// Writes the value, reads it back with the same mode and optionally hands out the raw bytes. A
// mode of 0 is the binary form. The writer lives in an inner scope so that it is finished before
// the stream's contents are taken.
template <class E>
E archiveRoundTrip(E value, std::int32_t mode, std::string* bytes = nullptr)
{
    std::ostringstream out;
    {
        // Without a byte order mark the stream begins with the value itself, which lets the binary
        // case compare the whole output.
        korr::Archive writer(out, korr::ArchiveWrite | korr::ArchiveNoByteOrderMark | mode);
        korr::transferEnumText(writer, value);
    }
    if (bytes)
        *bytes = out.str();
    std::istringstream in(out.str());
    korr::Archive reader(in, korr::ArchiveRead | mode);
    E back{};
    korr::transferEnumText(reader, back);
    return back;
}

} // namespace

TEST(PreferenceTexts, ArchivesHoldTheIntegerInBinaryAndTheTextOtherwise)
{
    std::string bytes;
    EXPECT_EQ(archiveRoundTrip(korr::RangeMode::fixed, 0, &bytes), korr::RangeMode::fixed);
    // RangeMode::fixed is 4, stored in four bytes with the lowest first. The length is given
    // because the literal contains zero bytes, at which a plain conversion to std::string would
    // stop.
    EXPECT_EQ(bytes, std::string("\x04\0\0\0", 4));
    // A value outside the table survives the binary form.
    EXPECT_EQ(archiveRoundTrip(static_cast<korr::RangeMode>(9), 0),
              static_cast<korr::RangeMode>(9));

    EXPECT_EQ(archiveRoundTrip(korr::CanIdStyle::bits16_32, korr::ArchiveText, &bytes),
              korr::CanIdStyle::bits16_32);
    // The text form is UTF-16 with the low byte first, so each ASCII character is followed by a
    // zero byte: nine characters make 18 bytes. They are searched for, not compared as a whole, so
    // the test does not depend on what surrounds the text.
    std::string utf16;
    for (char c : std::string("16/32 Bit"))
        utf16 += std::string{c, '\0'};
    EXPECT_NE(bytes.find(utf16), std::string::npos);
    // Without a text the value is written empty and reads as the default.
    EXPECT_EQ(archiveRoundTrip(static_cast<korr::RangeMode>(9), korr::ArchiveText),
              korr::RangeMode::defaultMode);
}

TEST(PreferenceTexts, YesNoTexts)
{
    EXPECT_EQ(korr::yesNoText(true), "Yes");
    EXPECT_EQ(korr::yesNoText(false), "No");
}

namespace {

// A process locale with a decimal comma for the scope, when the system has one.
class CommaLocale
{
public:
    // std::locale throws runtime_error for a name the system lacks, and the next name is tried.
    // The throw comes before global() is called, so a failed name changes nothing. If no name
    // works, active_ stays false and the locale is left as it was.
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            try {
                previous_ = std::locale::global(std::locale(name));
                // The C functions for number formatting follow the C locale, so it has to carry
                // the comma as well as the C++ one.
                std::setlocale(LC_ALL, name);
                active_ = true;
                return;
            } catch (const std::runtime_error&) {
            }
        }
    }
    ~CommaLocale()
    {
        // Undoes the change only if one was made. The C locale is set to "C", the state in which a
        // program starts, and not to a saved value.
        if (active_) {
            std::locale::global(previous_);
            std::setlocale(LC_ALL, "C");
        }
    }
    bool active() const { return active_; }

private:
    std::locale previous_;
    bool active_ = false;
};

} // namespace

TEST(RealValueText, DecimalsMinimumDecimalsAndUnsetWithoutLocale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double value;
        int decimals;
        int minDecimals;
        bool emptyIsNaN;
        const char* expected;
    };
    // A -1 leaves the rule out; with both left out, six significant digits remain, as in
    // "1.23457e+06". The decimals are an upper limit, so 0.5 with 2 stays "0.5", while a minimum
    // pads it to "0.500". 0.125 is an exact tie in binary and goes away from zero to "0.13", where
    // printf would normally round to the even "0.12".
    const Case cases[] = {
        {0.75, 2, -1, false, "0.75"},
        {0.5, 2, -1, false, "0.5"},
        {2.0, 2, -1, false, "2"},
        {0.5, -1, 3, false, "0.500"},
        {0.125, 2, -1, false, "0.13"},
        {-0.125, 2, -1, false, "-0.13"},
        {1234567.0, -1, -1, false, "1.23457e+06"},
        {0.25, -1, -1, false, "0.25"},
        // Needs more decimals than the minimum: the decimals rule applies.
        {0.12345, 3, 2, false, "0.123"},
        {nan, 2, -1, true, ""},
    };
    // Must outlive the loop: the expected texts have a decimal point, which shows that toText()
    // does not follow the process locale.
    CommaLocale comma;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        korr::RealPropertyPolicy policy;
        policy.decimals = c.decimals;
        policy.fixedDigits = c.minDecimals;
        policy.emptyIsNaN = c.emptyIsNaN;
        EXPECT_EQ(policy.toText(c.value), c.expected);
    }
}

TEST(RealValueText, DecimalsAValueNeeds)
{
    const std::pair<double, int> cases[] = {
        {0.0, 0}, {1.0000000001, 0}, {0.1, 1}, {2.3, 1}, {-0.75, 2}, {0.001, 3}, {1.0 / 3.0, 15},
    };
    for (const auto& [value, places] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(korr::RealPropertyPolicy::decimalPlaces(value), places);
    }
}
