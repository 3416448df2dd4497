/*
 * Pins down the exact text of file names and wildcard filters built from a name, a version and an
 * extension. Tables of literal cases drive the functions that take plain strings, while filled and
 * empty identities and a definition go through fileNameFor and wildcardFilterFor, so both routes
 * are held to the same joining rules. A flag on the filters decides whether blank-padded spellings
 * of a short name or version are listed too.
 */
#include "ecu/definition/IdentityFileNames.h"

#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

namespace {

using korr::String;
using vellora::composeFileName;
using vellora::EcuIdentity;
using vellora::fileNameFor;
using vellora::Vdf;
using vellora::wildcardFilter;
using vellora::wildcardFilterFor;

TEST(IdentityFileNamesTest, ComposeFileName)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* extension;
        const char* expected;
    };
    // Parts are joined with dots and an empty part brings no separator, so an empty name with
    // version 1.0 gives 1.0.cal and an extension alone loses its leading dot.
    const Case cases[] = {
        {"ABC", "1.0", ".cal", "ABC.1.0.cal"},
        {"ABC", "", ".cal", "ABC.cal"},
        {"", "", "cal", "cal"},
        {"", "", ".cal", "cal"},
        {"", "1.0", "cal", "1.0.cal"},
        {"ABC", "1.0", "cal", "ABC.1.0.cal"},
        {"ABC", "1.0", "..cal", "ABC.1.0..cal"}, // only one dot is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(composeFileName(c.name, c.version, c.extension), String(c.expected));
    }
}

TEST(IdentityFileNamesTest, FileNameOfIdentityAndDefinition)
{
    EcuIdentity identity;
    // C3 A9 is the UTF-8 form of U+00E9, so the wide literal expected below also checks that the
    // text is decoded as UTF-8.
    identity.setString("Name", "Motor\xc3\xa9");
    identity.setString("ModuleVersion", "2.1");
    // With both versions set, ModuleVersion supplies the one in the file name; the 9 must not show
    // up.
    identity.setString("ProjectVersion", "9");
    EXPECT_EQ(fileNameFor(identity, ".xml"), String(L"Motor\u00e9.2.1.xml"));

    EXPECT_EQ(fileNameFor(EcuIdentity(), ".cal"), String("cal"));

    Vdf definition;
    definition.setName("GEN4");
    definition.setVersion("1.05");
    EXPECT_EQ(fileNameFor(definition, "cal"), String("GEN4.1.05.cal"));
}

TEST(IdentityFileNamesTest, PlainFilters)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* extensions;
        const char* expected;
    };
    // A starred name with an empty or starred version shrinks to the bare *.cal, but with a
    // concrete version the star stays as a part of its own, hence *.*.1.2.cal.
    const Case cases[] = {
        {"*", "", ".cal;.xml", "*.cal;*.xml"},
        {"*", "*", "cal", "*.cal"},
        {"", "", ".cal", "*.cal"},
        {"*", "1.2", "cal", "*.*.1.2.cal"},
        {"ABC", "1.0", ".cal", "*.ABC.1.0.cal"},
        {"ABC", "", ".cal;qxt", "*.ABC.cal;*.ABC.qxt"},
        {"", "1.0", "cal", "*.1.0.cal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(wildcardFilter(c.name, c.version, c.extensions, false), String(c.expected));
    }
}

TEST(IdentityFileNamesTest, PaddedFilters)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* extensions;
        const char* expected;
    };
    // Blanks fill a name up to 8 characters and a version up to 5, and each length on the way is
    // listed, with the name varying fastest. So 1.23, with 4 characters, has 2 spellings, and with
    // a 7-character name that makes 4 patterns.
    const Case cases[] = {
        // Two names (7 and 8 characters) for each of three versions.
        {"ABCDEFG", "1.2", "ext",
         "*.ABCDEFG.1.2.ext;*.ABCDEFG .1.2.ext;"
         "*.ABCDEFG.1.2 .ext;*.ABCDEFG .1.2 .ext;"
         "*.ABCDEFG.1.2  .ext;*.ABCDEFG .1.2  .ext"},
        // Already full length, or longer: listed once, unpadded.
        {"ABCDEFGH", "12345", ".cal", "*.ABCDEFGH.12345.cal"},
        {"ABCDEFGHIJ", "1.2.3.4", "cal", "*.ABCDEFGHIJ.1.2.3.4.cal"},
        // An empty or starred part is not padded.
        {"ABCDEFG", "", "cal", "*.ABCDEFG.cal;*.ABCDEFG .cal"},
        {"*", "1.2", "cal", "*.*.1.2.cal;*.*.1.2 .cal;*.*.1.2  .cal"},
        {"", "1.2", "cal", "*.1.2.cal;*.1.2 .cal;*.1.2  .cal"},
        {"ABCDEFG", "1.*", "cal", "*.ABCDEFG.1.*.cal;*.ABCDEFG .1.*.cal"},
        // Each extension gets its own full list.
        {"ABCDEFGH", "1.23", "a;.b",
         "*.ABCDEFGH.1.23.a;*.ABCDEFGH.1.23 .a;"
         "*.ABCDEFGH.1.23.b;*.ABCDEFGH.1.23 .b"},
        {"*", "*", "cal", "*.cal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(wildcardFilter(c.name, c.version, c.extensions, true), String(c.expected));
    }
}

TEST(IdentityFileNamesTest, ExplicitPaddingChoiceHoldsForEveryExtension)
{
    EXPECT_EQ(wildcardFilter("ABCDEFGH", "12345", "a;b", false),
              String("*.ABCDEFGH.12345.a;*.ABCDEFGH.12345.b"));
    // A 7-character name would gain a padded twin if the flag were true; false must suppress it
    // for b as well as for a.
    EXPECT_EQ(wildcardFilter("ABCDEFG", "12345", "a;b", false),
              String("*.ABCDEFG.12345.a;*.ABCDEFG.12345.b"));
}

TEST(IdentityFileNamesTest, IdentityFilterFollowsThePaddingChoice)
{
    EcuIdentity identity;
    identity.setString("Name", "ABCDEFG");
    identity.setString("Version", "1.23");
    EXPECT_EQ(wildcardFilterFor(identity, ".cal", false), String("*.ABCDEFG.1.23.cal"));
    EXPECT_EQ(wildcardFilterFor(identity, ".cal", true),
              String("*.ABCDEFG.1.23.cal;*.ABCDEFG .1.23.cal;"
                     "*.ABCDEFG.1.23 .cal;*.ABCDEFG .1.23 .cal"));
    EXPECT_EQ(wildcardFilterFor(EcuIdentity(), "cal;xml", true), String("*.cal;*.xml"));
}

} // namespace
