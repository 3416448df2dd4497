/*
 * Checks a table that links enumeration values to names, first by direct lookups and then through
 * archives, where text modes store the name and binary modes the number. All tests share one table
 * from shades(); save() and load() run a value through it in a chosen mode.
 */
#include "core/foundation/archive/EnumNameTable.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace korr;

namespace {

// Unnamed is in the table with an empty name and Missing is not in it at all; both must behave
// alike in text form.
enum class Shade : std::int32_t
{
    Dark = 1,
    Light = 2,
    Unnamed = 3,
    Missing = 9,
};

const EnumNameTable<Shade>& shades()
{
    // Built on first use and shared by all tests. Light, the first argument, is the result for a
    // name that is not found.
    static const EnumNameTable<Shade> table(
        Shade::Light, {{L"dark", Shade::Dark}, {L"light", Shade::Light}, {L"", Shade::Unnamed}});
    return table;
}

std::string save(Shade value, std::int32_t mode)
{
    std::ostringstream out;
    Archive ar(out, ArchiveWrite | ArchiveNoByteOrderMark | mode);
    shades().transfer(ar, value);
    return out.str();
}

Shade load(const std::string& data, std::int32_t mode)
{
    std::istringstream in(data);
    Archive ar(in, ArchiveRead | ArchiveNoByteOrderMark | mode);
    // Missing differs from the default, so a transfer that sets nothing would show.
    Shade value = Shade::Missing;
    shades().transfer(ar, value);
    return value;
}

} // namespace

TEST(EnumNameTable, LooksUpNamesAndValues)
{
    String name = L"stale";
    EXPECT_TRUE(shades().nameOf(Shade::Dark, name));
    EXPECT_EQ(name, L"dark");
    // A value without a name, and one outside the table, have the empty name.
    for (Shade value : {Shade::Unnamed, Shade::Missing}) {
        name = L"stale";
        EXPECT_FALSE(shades().nameOf(value, name));
        EXPECT_EQ(name, L"");
    }

    Shade value = Shade::Missing;
    EXPECT_TRUE(shades().valueOf(L"dark", value));
    EXPECT_EQ(value, Shade::Dark);
    // Names match exactly: a different case or a trailing blank is enough to fail, and failing
    // still sets the default.
    for (const wchar_t* text : {L"Dark", L"dark ", L"unknown"}) {
        value = Shade::Missing;
        EXPECT_FALSE(shades().valueOf(text, value)) << String(text);
        EXPECT_EQ(value, Shade::Light);
    }

    ASSERT_EQ(shades().entries.size(), 3u);
    EXPECT_EQ(shades().entries[0].first, L"dark");
    EXPECT_EQ(shades().entries[1].first, L"light");
}

TEST(EnumNameTable, TextArchivesCarryNamesBinaryOnesNumbers)
{
    EXPECT_EQ(load(save(Shade::Dark, ArchiveText), ArchiveText), Shade::Dark);
    // Values without a name store an empty text, which loads as the default.
    for (Shade value : {Shade::Unnamed, Shade::Missing})
        EXPECT_EQ(load(save(value, ArchiveText), ArchiveText), Shade::Light);
    {
        // The text is the name itself.
        std::istringstream in(save(Shade::Dark, ArchiveText));
        // Reads the raw text without the table, to see what was stored.
        Archive ar(in, ArchiveRead | ArchiveNoByteOrderMark | ArchiveText);
        String text;
        ar.readText(text);
        EXPECT_EQ(text, L"dark");
    }
    // Binary archives keep every value, named or not.
    for (Shade value : {Shade::Dark, Shade::Unnamed, Shade::Missing})
        EXPECT_EQ(load(save(value, 0), 0), value);
    // The number takes the four bytes of the enumeration's underlying type.
    EXPECT_EQ(save(Shade::Missing, 0).size(), 4u);
}
