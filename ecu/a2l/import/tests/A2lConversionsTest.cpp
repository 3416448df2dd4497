// Conversion methods, units and display formats of the A2L import: scalings,
// refused rational functions, function tables, shared enumerations, unit
// texts, REF_UNIT, unit annotations, format patterns and unit user scalars.
#include "ecu/a2l/import/A2lConversions.h"
#include "core/units/UnitSystem.h"
#include "ecu/a2l/File.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace a2l_conversions_tests {

// Checks the conversion import by running small module texts through the real parser and comparing
// the resulting definition objects and the full message text. A fixture owns the parsed file, an
// empty definition and one conversion importer, whose callbacks look tables up in the file and
// append messages to a list. Tests create parameters in the definition, apply a method, unit or
// format to them, then read back scale, unit, table, enumeration or user scalar. The importer
// keeps state between calls, so some tests share one fixture on purpose and others build a new one
// for each row.
class Collecting : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override { reports.push_back(report); }
    std::vector<A2L::Report> reports;
};

struct Message
{
    int code;
    std::string text;
    // Points into the parsed file and owns nothing, so it is valid only while the fixture that
    // collected the message lives.
    const A2L::Object* at;
};

// One module read from `body`, a definition and the conversion import over
// them, collecting its messages.
struct Fixture
{
    A2L::File file;
    Collecting parserReports;
    vellora::Vdf vdf;
    std::vector<Message> messages;
    // Declared after the definition and the message list because members are built in declaration
    // order and this one is handed both.
    vellora::A2lConversions conversions;

    // The callbacks capture this fixture and call module() only when a table is looked up. That
    // matters because they are created in the initialiser list, before the constructor body has
    // loaded the file, when there is no module yet. They also tie the importer to this very
    // object, so a copied fixture would still read and write the first one.
    explicit Fixture(const std::string& body = std::string())
        : conversions(vdf, korr::units::UnitSystem::createDefault(),
                      [this](int code, const std::string& text, const A2L::Object* at) {
                          messages.push_back({code, text, at});
                      },
                      {[this](std::string_view n) { return module().COMPU_TAB.find(n); },
                       [this](std::string_view n) { return module().COMPU_VTAB.find(n); },
                       [this](std::string_view n) { return module().COMPU_VTAB_RANGE.find(n); }})
    {
        // The body is wrapped in the smallest project and module the tests need. An empty body
        // gives a module without methods, which is enough for tests that call the format or unit
        // functions directly.
        const std::string text = "/begin PROJECT p \"\"\n/begin MODULE m \"\"\n" + body +
                                 "\n/end MODULE\n/end PROJECT\n";
        file.document().setReporter(&parserReports);
        // An EXPECT is used because the fatal ASSERT macros return from the function and cannot be
        // used in a constructor. A load that fails therefore marks the test as failed but does not
        // stop it here.
        EXPECT_EQ(file.load("c.a2l", text.data(), text.size()), 0);
        // REF_UNIT names are resolved from the units handed over here, so this has to run after
        // the load and before a test applies a method.
        conversions.addUnits(module().UNIT);
    }
    // Takes the first module without checking, so it may be used only once the load has filled in
    // the project.
    A2L::MODULE& module() { return file.PROJECT->MODULE[0]; }
    const A2L::COMPU_METHOD& method(std::size_t i = 0) { return module().COMPU_METHOD[i]; }
    // Makes a new parameter at every call, even for a name already used, as the loops below do.
    // The definition holds the object; tests keep the reference while they create further
    // parameters.
    vellora::Parameter& parameter(const char* name = "obj")
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        return *p;
    }
    // Joins the messages in order, one "code text" line each, so that comparing with one string
    // checks number, order, code and wording together. No messages give an empty string.
    std::string texts() const
    {
        std::string out;
        for (const Message& m : messages)
            out += std::to_string(m.code) + " " + m.text + "\n";
        return out;
    }
};

TEST(A2lConversions, ScalingsFromLinearAndRationalFunctions)
{
    struct Case
    {
        const char* method;
        double factor;
        double offset;
        const char* messages;
    };
    // The six COEFFS a b c d e f give raw = (a*x*x + b*x + c) / (d*x*x + e*x + f) for the physical
    // value x. For 0 2 4 0 0 1 that is raw = 2*x + 4, so x = 0.5*raw - 2: factor 0.5 and offset
    // -2. A nonzero a makes the function quadratic, which no factor and offset can express. LINEAR
    // gives factor and offset directly. Refused rows expect the neutral factor 1 and offset 0.
    const Case cases[] = {
        {"LINEAR \"%8.3\" \"\" COEFFS_LINEAR 0.1 -40", 0.1, -40.0, ""},
        {"LINEAR \"%8.3\" \"\"", 1.0, 0.0, ""},
        {"IDENTICAL \"%8.3\" \"\"", 1.0, 0.0, ""},
        {"RAT_FUNC \"%8.3\" \"\" COEFFS 0 2 4 0 0 1", 0.5, -2.0, ""},
        {"RAT_FUNC \"%8.3\" \"\" COEFFS 1 2 4 0 0 1", 1.0, 0.0,
         "4004 obj COMPU_METHOD Rational Function cm\n"},
        // Scalings without an inverse: refused, not infinite or NaN.
        {"RAT_FUNC \"%8.3\" \"\" COEFFS 0 0 4 0 0 1", 1.0, 0.0,
         "4004 obj COMPU_METHOD Rational Function cm\n"},
        {"RAT_FUNC \"%8.3\" \"\" COEFFS 0 2 4 0 0 0", 1.0, 0.0,
         "4004 obj COMPU_METHOD Rational Function cm\n"},
        {"LINEAR \"%8.3\" \"\" COEFFS_LINEAR 0 5", 1.0, 0.0, "4004 obj COMPU_METHOD cm\n"},
        {"FORM \"%8.3\" \"\" /begin FORMULA \"X1*2\" /end FORMULA", 1.0, 0.0,
         "4004 obj COMPU_METHOD cm\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The method under test is the only one in its module, so method() without an index finds
        // it.
        Fixture f(std::string("/begin COMPU_METHOD cm \"\" ") + c.method + "\n/end COMPU_METHOD");
        vellora::Parameter& p = f.parameter();
        f.conversions.applyConversion(p, f.method(), "obj");
        EXPECT_EQ(f.texts(), c.messages);
        EXPECT_DOUBLE_EQ(p.scale().toDouble(), c.factor);
        // The offset may be left undefined when there is nothing to add; the test counts that as
        // zero.
        EXPECT_DOUBLE_EQ(p.offset().isDefined() ? p.offset().toDouble() : 0.0, c.offset);
        // Expected in every row, the refused ones too: refusing a scaling does not keep the
        // method's format from being applied.
        EXPECT_EQ(p.displayFormat(), "#####.999");
        // Limits always convert back to finite raw values.
        EXPECT_TRUE(std::isfinite(p.scaledToRaw(100.0)));
        // Each message carries the method it is about, so that a report can be traced to its place
        // in the file.
        for (const Message& m : f.messages)
            EXPECT_EQ(m.at, &f.method());
    }
}

// A conversion that can give fractions makes the object floating point, so
// that its values are not rounded to whole numbers; one that gives whole
// numbers leaves the raw type's answer.
TEST(A2lConversions, ConversionsWithFractionsMakeFloatingPointValues)
{
    // floatingRaw is what the object says before the conversion is applied, floating what it must
    // say afterwards.
    struct Case
    {
        const char* method;
        bool floatingRaw;
        bool floating;
    };
    // A fraction in either the factor or the offset is enough, and a whole-numbered scaling does
    // not clear a flag that was already set. Interpolation counts as fractional even for the table
    // "whole", whose slope of 2 gives whole results at whole raw values. Without interpolation the
    // table's own results decide, its numeric default included. In "verbs" the 0.5 is a raw key
    // and the result is a text, so it does not count.
    const Case cases[] = {
        {"LINEAR \"\" \"\" COEFFS_LINEAR 0.1 0", false, true},
        {"LINEAR \"\" \"\" COEFFS_LINEAR 1 0.5", false, true},
        {"LINEAR \"\" \"\" COEFFS_LINEAR 2 -40", false, false},
        {"LINEAR \"\" \"\" COEFFS_LINEAR 2 -40", true, true},
        {"RAT_FUNC \"\" \"\" COEFFS 0 2 4 0 0 1", false, true},    // factor 0.5
        {"RAT_FUNC \"\" \"\" COEFFS 0 1 -40 0 0 1", false, false}, // offset 40
        {"RAT_FUNC \"\" \"\" COEFFS 1 2 4 0 0 1", false, false},   // refused
        {"IDENTICAL \"\" \"\"", false, false},
        {"TAB_INTP \"\" \"\" COMPU_TAB_REF whole", false, true},
        {"TAB_NOINTP \"\" \"\" COMPU_TAB_REF whole", false, false},
        {"TAB_NOINTP \"\" \"\" COMPU_TAB_REF half", false, true},
        {"TAB_NOINTP \"\" \"\" COMPU_TAB_REF halfDefault", false, true},
        {"TAB_VERB \"\" \"\" COMPU_TAB_REF verbs", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.floatingRaw ? " floating raw" : ""));
        // All four tables go into every row's module, so whichever one the method names can be
        // found.
        Fixture f(std::string("/begin COMPU_METHOD cm \"\" ") + c.method +
                  "\n/end COMPU_METHOD\n"
                  "/begin COMPU_TAB whole \"\" TAB_NOINTP 2 0 0 10 20 /end COMPU_TAB\n"
                  "/begin COMPU_TAB half \"\" TAB_NOINTP 2 0 0 10 2.5 /end COMPU_TAB\n"
                  "/begin COMPU_TAB halfDefault \"\" TAB_NOINTP 1 0 0 "
                  "DEFAULT_VALUE_NUMERIC 0.5 /end COMPU_TAB\n"
                  "/begin COMPU_VTAB verbs \"\" TAB_VERB 1 0.5 \"half\" /end COMPU_VTAB\n");
        vellora::Parameter& p = f.parameter();
        // Has to come before the conversion, because the rows test what the conversion does to an
        // answer that is already there.
        p.setFloatingPoint(c.floatingRaw);
        f.conversions.applyConversion(p, f.method(), "obj");
        // A floating row needs both the stored flag and the object's final answer to be true; a
        // whole-numbered row passes when either is false.
        EXPECT_EQ(p.floatingPointFlag() && p.isFloatingPoint(), c.floating);
    }
}

TEST(A2lConversions, FunctionTablesFromCompuTab)
{
    // The table "tab" lists its raw values as 2, 1, 3 and appears a second time with other
    // contents, which shows both that pairs are not sorted and which of two equal names is taken.
    // "none" lacks a table reference, while "missing" has one that leads nowhere.
    Fixture f(
        "/begin COMPU_METHOD cm \"\" TAB_INTP \"%4.1\" \"\" COMPU_TAB_REF tab /end COMPU_METHOD\n"
        "/begin COMPU_METHOD nr \"\" TAB_NOINTP \"\" \"\" COMPU_TAB_REF tab2 /end COMPU_METHOD\n"
        "/begin COMPU_METHOD none \"\" TAB_INTP \"\" \"\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD missing \"\" TAB_INTP \"\" \"\" COMPU_TAB_REF nope /end "
        "COMPU_METHOD\n"
        "/begin COMPU_TAB tab \"\" TAB_INTP 3 2 20 1 10 3 30 DEFAULT_VALUE_NUMERIC 99 "
        "DEFAULT_VALUE \"off\" /end COMPU_TAB\n"
        "/begin COMPU_TAB tab2 \"\" TAB_NOINTP 1 0 5 DEFAULT_VALUE_NUMERIC 7 /end COMPU_TAB\n"
        "/begin COMPU_TAB tab \"\" TAB_INTP 1 0 0 /end COMPU_TAB\n");
    vellora::Parameter& a = f.parameter("a");
    f.conversions.applyConversion(a, f.method(0), "a");
    // Stops the test here if no table was made, since the next line dereferences the pointer.
    ASSERT_NE(a.functionTable(), nullptr);
    const vellora::FunctionTable& t = *a.functionTable();
    EXPECT_TRUE(t.interpolates());
    // The first COMPU_TAB of the name, its pairs in file order.
    ASSERT_EQ(t.size(), 3u);
    // Raw 2 stays at index 0 although raw 1 follows it in the file; a table sorted by raw value
    // would have 1 here.
    EXPECT_EQ(t.entries()[0].raw.toDouble(), 2.0);
    EXPECT_EQ(t.entries()[0].real.toDouble(), 20.0);
    EXPECT_EQ(t.entries()[2].real.toDouble(), 30.0);
    EXPECT_EQ(t.defaultValue().toDouble(), 99.0);
    EXPECT_EQ(t.defaultText(), "off");
    EXPECT_EQ(a.displayFormat(), "###.9");

    vellora::Parameter& b = f.parameter("b");
    f.conversions.applyConversion(b, f.method(1), "b");
    ASSERT_NE(b.functionTable(), nullptr);
    EXPECT_FALSE(b.functionTable()->interpolates());
    EXPECT_EQ(b.functionTable()->defaultValue().toDouble(), 7.0);
    // "tab2" has a numeric default only, and the default text stays empty instead of being made
    // from the 7.
    EXPECT_EQ(b.functionTable()->defaultText(), "");
    // Messages pile up in the fixture, so this check has to come before the two failing methods
    // below.
    EXPECT_TRUE(f.messages.empty()) << f.texts();

    vellora::Parameter& c = f.parameter("c");
    f.conversions.applyConversion(c, f.method(2), "c");
    f.conversions.applyConversion(c, f.method(3), "c");
    // The two failures differ: a method without a table reference gives 3010 and names only the
    // method, while a reference to an unknown table gives 4004 and names the object as well. In
    // both cases the parameter is left without a function table.
    EXPECT_EQ(f.texts(), "3010 COMPU_METHOD none does not specify COMPU_TAB_REF\n"
                         "4004 c COMPU_METHOD missing\n");
    EXPECT_EQ(c.functionTable(), nullptr);
}

TEST(A2lConversions, EnumerationsAreSharedByTableName)
{
    // Two methods point to the same table "vt", a third to the range table "rt" and a fourth to a
    // name that does not exist. Only "vt" has a default text.
    Fixture f("/begin COMPU_METHOD v1 \"\" TAB_VERB \"\" \"\" COMPU_TAB_REF vt /end COMPU_METHOD\n"
              "/begin COMPU_METHOD v2 \"\" TAB_VERB \"\" \"\" COMPU_TAB_REF vt /end COMPU_METHOD\n"
              "/begin COMPU_METHOD r \"\" TAB_VERB \"\" \"\" COMPU_TAB_REF rt /end COMPU_METHOD\n"
              "/begin COMPU_METHOD bad \"\" TAB_VERB \"\" \"\" COMPU_TAB_REF nope /end "
              "COMPU_METHOD\n"
              "/begin COMPU_VTAB vt \"\" TAB_VERB 2 0 \"off\" 1 \"on\" DEFAULT_VALUE \"?\" /end "
              "COMPU_VTAB\n"
              "/begin COMPU_VTAB_RANGE rt \"\" 2 0 9 \"low\" 10 20 \"high\" /end "
              "COMPU_VTAB_RANGE\n");
    vellora::Parameter& a = f.parameter("a");
    vellora::Parameter& b = f.parameter("b");
    vellora::Parameter& c = f.parameter("c");
    f.conversions.applyConversion(a, f.method(0), "a");
    f.conversions.applyConversion(b, f.method(1), "b");
    f.conversions.applyConversion(c, f.method(2), "c");
    EXPECT_TRUE(f.messages.empty()) << f.texts();
    // Three methods give two enumerations. Indices follow first use, so "vt" is 0 for both a and
    // b, and "rt" is 1 for c.
    EXPECT_EQ(f.vdf.enumerationCount(), 2);
    EXPECT_EQ(a.enumerationIndex(), 0);
    EXPECT_EQ(b.enumerationIndex(), 0);
    EXPECT_EQ(c.enumerationIndex(), 1);
    const vellora::Enumeration& e = *f.vdf.enumerationAt(0);
    EXPECT_EQ(e.name(), "vt");
    EXPECT_EQ(e.textOf(vellora::Var::ofDouble(1)), "on");
    // No entry covers 5, so the table's default text is the answer.
    EXPECT_EQ(e.textOf(vellora::Var::ofDouble(5)), "?");
    const vellora::Enumeration& r = *f.vdf.enumerationAt(1);
    EXPECT_EQ(r.textOf(vellora::Var::ofDouble(15)), "high");
    EXPECT_EQ(r.textOf(vellora::Var::ofDouble(9)), "low");
    EXPECT_EQ(r.textOf(vellora::Var::ofDouble(20)), "high"); // the maximum is included
    // 21 lies past the last range 10 to 20 and "rt" has no default text, so the enumeration
    // answers with a dash.
    EXPECT_EQ(r.textOf(vellora::Var::ofDouble(21)), "-");

    vellora::Parameter& d = f.parameter("d");
    f.conversions.applyConversion(d, f.method(3), "d");
    EXPECT_EQ(f.texts(), "4004 d COMPU_METHOD bad\n");
    // An index of -1 means that the object has no enumeration, which is how an unresolved table
    // leaves it.
    EXPECT_EQ(d.enumerationIndex(), -1);
}

TEST(A2lConversions, UnitsFromTextsRefUnitAndAnnotations)
{
    // The first three methods take their unit from a text, a known REF_UNIT and an unknown one.
    // The two measurements differ in whether a UnitID is among their annotations, and the second
    // puts it before a UnitQuantity to show that order does not decide.
    Fixture f("/begin COMPU_METHOD u \"\" IDENTICAL \"\" \"distance:km\" /end COMPU_METHOD\n"
              "/begin COMPU_METHOD ru \"\" IDENTICAL \"\" \"ignored\" REF_UNIT metres /end "
              "COMPU_METHOD\n"
              "/begin COMPU_METHOD gone \"\" IDENTICAL \"\" \"\" REF_UNIT nothing /end "
              "COMPU_METHOD\n"
              "/begin UNIT metres \"\" \"x\" EXTENDED_SI /end UNIT\n"
              "/begin UNIT metres \"\" \"m\" EXTENDED_SI /end UNIT\n"
              "/begin MEASUREMENT a \"\" UBYTE NO_COMPU_METHOD 0 0 0 1\n"
              "  /begin ANNOTATION ANNOTATION_ORIGIN \"UnitQuantity\" ANNOTATION_LABEL \"speed\" "
              "/end ANNOTATION\n"
              "  /begin ANNOTATION ANNOTATION_ORIGIN \"UnitGroup\" ANNOTATION_LABEL \"g1\" /end "
              "ANNOTATION\n"
              "  /begin ANNOTATION ANNOTATION_ORIGIN \"UnitGroup\" ANNOTATION_LABEL \"g2\" /end "
              "ANNOTATION\n"
              "  /begin ANNOTATION ANNOTATION_LABEL \"no origin\" /end ANNOTATION\n"
              "/end MEASUREMENT\n"
              "/begin MEASUREMENT b \"\" UBYTE NO_COMPU_METHOD 0 0 0 1\n"
              "  /begin ANNOTATION ANNOTATION_ORIGIN \"UnitID\" ANNOTATION_LABEL \"angle:rad\" "
              "/end ANNOTATION\n"
              "  /begin ANNOTATION ANNOTATION_ORIGIN \"UnitQuantity\" ANNOTATION_LABEL \"speed\" "
              "/end ANNOTATION\n"
              "/end MEASUREMENT\n");
    vellora::Parameter& p = f.parameter();
    f.conversions.applyConversion(p, f.method(0), "obj");
    // The text puts the quantity before the colon, whereas UnitRef takes the id first:
    // "distance:km" becomes id "km" and quantity "distance".
    EXPECT_EQ(p.unitRef(), korr::units::UnitRef("km", "distance"));
    // Without a colon the text is the unit id; the quantity stays.
    f.conversions.setUnitFromText(p, "m");
    EXPECT_EQ(p.unitRef(), korr::units::UnitRef("m", "distance"));
    // This marker text means no unit and must leave the one already set untouched, not clear it.
    f.conversions.setUnitFromText(p, "NO_PHYSICAL_QTY");
    EXPECT_EQ(p.unitRef(), korr::units::UnitRef("m", "distance"));

    // REF_UNIT goes through the UNIT table (the later UNIT of a name wins).
    vellora::Parameter& q = f.parameter("q");
    f.conversions.applyConversion(q, f.method(1), "q");
    // The method's own unit text "ignored" plays no part once REF_UNIT is there.
    EXPECT_EQ(q.unitRef(), korr::units::UnitRef("m"));
    f.conversions.applyConversion(q, f.method(2), "q");
    // An unknown REF_UNIT is reported by name under 2005, and the unit from the call before stays.
    EXPECT_EQ(f.texts(), "2005 nothing\n");
    EXPECT_EQ(q.unitRef(), korr::units::UnitRef("m"));

    vellora::Parameter& a = f.parameter("a");
    a.setUnitRef(korr::units::UnitRef("km", "distance"));
    f.conversions.applyUnitAnnotations(a, f.module().MEASUREMENT[0].ANNOTATION);
    // Without a UnitID the id "km" is kept, the quantity is replaced, the later of the two groups
    // wins, and the annotation that has no origin changes nothing.
    EXPECT_EQ(a.unitRef(), korr::units::UnitRef("km", "speed", "g2"));
    // A UnitID wins over the quantity and group keys.
    f.conversions.applyUnitAnnotations(a, f.module().MEASUREMENT[1].ANNOTATION);
    // The group "g2" from the call before is gone too: a UnitID sets the whole unit and is not
    // merged into the old one.
    EXPECT_EQ(a.unitRef(), korr::units::UnitRef("rad", "angle"));
}

TEST(A2lConversions, FormatPatterns)
{
    struct Case
    {
        const char* format;
        const char* pattern;
        const char* messages;
    };
    // A format gives total length and decimals, and the pattern has length minus decimals places
    // before the point, but at least one: "%8.3" gives 5 and 3, "%3.5" still gives one. With no
    // decimals the point is dropped. A text without the percent sign or the point gives one
    // general message, a field that is not a plain number or does not fit gives one that quotes
    // the text, and a field out of range gives two. The largest accepted values are 80 and 40, as
    // the last row shows.
    const Case cases[] = {
        {"%8.3", "#####.999", ""},
        {"%4.0", "####", ""},
        {"%.2", "#.99", ""},
        {"%.0", "#", ""},
        {"%3.5", "#.99999", ""},
        {"%6.2", "####.99", ""},
        {"%5", "", "4007 Could not convert format\n"},
        {"8.3", "", "4007 Could not convert format\n"},
        {"", "", "4007 Could not convert format\n"},
        {"%x.2", "", "4007 An exception occurred when parsing format string %x.2\n"},
        {"%8.3f", "", "4007 An exception occurred when parsing format string %8.3f\n"},
        {"%99999999999.2", "",
         "4007 An exception occurred when parsing format string %99999999999.2\n"},
        {"%-3.1", "",
         "4007 Format length field may not be a negative number (with format string \"%-3.1\")\n"
         "4007 Could not convert format\n"},
        {"%81.1", "",
         "4007 Format length field is excessively large (with format string \"%81.1\")\n"
         "4007 Could not convert format\n"},
        {"%8.-1", "",
         "4007 Format layout field may not be a negative number (with format string \"%8.-1\")\n"
         "4007 Could not convert format\n"},
        {"%50.41", "",
         "4007 Format layout field is excessively large (with format string \"%50.41\")\n"
         "4007 Could not convert format\n"},
        {"%80.40",
         "########################################.9999999999999999999999999999999999999"
         "999",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A new fixture for each row keeps messages and remembered formats of earlier rows out of
        // the result.
        Fixture f;
        EXPECT_EQ(f.conversions.convertFormat(c.format, nullptr), c.pattern);
        EXPECT_EQ(f.texts(), c.messages);
    }
}

// The import keeps the patterns of format texts and the units of unit texts
// it has read: a second use of a text gives what the first gave, and a
// format that fails reports again at each use.
TEST(A2lConversions, KeptFormatsAndUnitsAgreeWithFirstUse)
{
    // Good and bad formats repeat both within the list and across the two rounds, so each is met
    // as a first use and again after others have been read.
    const char* formats[] = {"%8.3", "%5",     "%.2",   "%x.2",  "%8.3",   "%-3.1", "%.2", "%5",
                             "%x.2", "%80.40", "%-3.1", "%8.3f", "%80.40", "%8.3f", ""};
    Fixture kept;
    for (int round = 0; round < 2; ++round)
        for (const char* format : formats) {
            SCOPED_TRACE(format);
            Fixture fresh;
            // A fixture that has read nothing yet supplies the expected pattern and messages.
            const korr::String expected = fresh.conversions.convertFormat(format, nullptr);
            // Cleared before each use so that the comparison sees only what this one call
            // reported.
            kept.messages.clear();
            EXPECT_EQ(kept.conversions.convertFormat(format, nullptr), expected);
            EXPECT_EQ(kept.texts(), fresh.texts());
        }

    // Covers a missing quantity, a missing id, an empty text, a third part for the group, a text
    // outside ASCII and the marker in lower case.
    const char* units[] = {"distance:km",
                           "m",
                           "NO_PHYSICAL_QTY",
                           "speed:km/h:road",
                           ":s",
                           "angle:",
                           "",
                           "temperature:\u00B0C",
                           "distance:km",
                           "m",
                           "NO_PHYSICAL_QTY",
                           "no_physical_qty",
                           "speed:km/h:road",
                           ""};
    // A unit text is merged into what the object already has, so each text is tried on an empty
    // unit, a partly filled one and a full one.
    const korr::units::UnitRef present[] = {korr::units::UnitRef(),
                                            korr::units::UnitRef("km", "distance"),
                                            korr::units::UnitRef("rad", "angle", "g")};
    for (int round = 0; round < 2; ++round)
        for (const char* unit : units)
            for (const korr::units::UnitRef& before : present) {
                SCOPED_TRACE(unit);
                vellora::Parameter& plain = kept.parameter("plain");
                vellora::Parameter& fast = kept.parameter("fast");
                plain.setUnitRef(before);
                fast.setUnitRef(before);
                // The same text enters once as a string object and once as UTF-8 bytes. Both ways
                // must leave the same unit, also when the text has been read before.
                kept.conversions.setUnitFromText(plain, korr::String::fromUtf8(unit));
                kept.conversions.setUnitFromUtf8(fast, unit);
                EXPECT_EQ(fast.unitRef(), plain.unitRef());
            }
}

// A method applied again by the same import gives each object what a first
// application gives it: the unit merged into the object's own, the shared
// enumeration, the format, and each refusal reported again.
TEST(A2lConversions, MethodsAppliedAgainAgreeWithAFirstApplication)
{
    // The seven methods cover a plain and a range enumeration, an unknown table, a missing
    // reference, a unit text without a quantity, a linear scaling with the no-unit marker, and a
    // REF_UNIT.
    const std::string methods =
        "/begin COMPU_METHOD v \"\" TAB_VERB \"%4.0\" \"speed:km/h\" COMPU_TAB_REF vt "
        "/end COMPU_METHOD\n"
        "/begin COMPU_METHOD r \"\" TAB_VERB \"\" \"\" COMPU_TAB_REF rt /end COMPU_METHOD\n"
        "/begin COMPU_METHOD bad \"\" TAB_VERB \"%x\" \"m\" COMPU_TAB_REF nope "
        "/end COMPU_METHOD\n"
        "/begin COMPU_METHOD none \"\" TAB_VERB \"\" \"\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD id \"\" IDENTICAL \"%6.2\" \":s\" /end COMPU_METHOD\n"
        "/begin COMPU_METHOD q \"\" LINEAR \"%3.1\" \"NO_PHYSICAL_QTY\" COEFFS_LINEAR 2 1 "
        "/end COMPU_METHOD\n"
        "/begin COMPU_METHOD ref \"\" IDENTICAL \"%5.0\" \"\" REF_UNIT deg /end COMPU_METHOD\n"
        "/begin UNIT deg \"\" \"angle:deg\" DERIVED /end UNIT\n"
        "/begin COMPU_VTAB vt \"\" TAB_VERB 2 0 \"off\" 1 \"on\" /end COMPU_VTAB\n"
        "/begin COMPU_VTAB_RANGE rt \"\" 1 0 9 \"low\" /end COMPU_VTAB_RANGE\n";
    const korr::units::UnitRef present[] = {korr::units::UnitRef(),
                                            korr::units::UnitRef("rad", "angle", "g")};
    Fixture kept(methods);
    const std::size_t count = kept.module().COMPU_METHOD.size();
    // Makes sure the parser took every method; a dropped one would otherwise shrink the loops
    // unnoticed.
    ASSERT_EQ(count, 7u);
    // Every method is applied six times by the kept import, three rounds with two starting units
    // each, so a result remembered from one object's unit would show up on the next.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < count; ++i)
            for (const korr::units::UnitRef& before : present) {
                SCOPED_TRACE(std::string(kept.method(i).Name.value()) + " round " +
                             std::to_string(round));
                // The reference import is rebuilt for every single application, which makes its
                // call a first one each time.
                Fixture fresh(methods);
                vellora::Parameter& expected = fresh.parameter("o");
                vellora::Parameter& got = kept.parameter("o");
                expected.setUnitRef(before);
                got.setUnitRef(before);
                kept.messages.clear();
                fresh.conversions.applyConversion(expected, fresh.method(i), "o");
                kept.conversions.applyConversion(got, kept.method(i), "o");
                EXPECT_EQ(kept.texts(), fresh.texts());
                EXPECT_EQ(got.unitRef(), expected.unitRef());
                EXPECT_EQ(got.displayFormat(), expected.displayFormat());
                // The format read once shows values as its text read for this
                // object alone does.
                ASSERT_EQ(got.formatter() == nullptr, got.displayFormat().empty());
                if (got.formatter()) {
                    // Compares formatted output and not only pattern text, with zero, a negative
                    // value, rounding and a number too long for the shorter patterns.
                    const vellora::NumberFormat plain(got.displayFormat());
                    for (double value : {0.0, -3.25, 12.5, 1234.5678, 99999.0})
                        EXPECT_EQ(got.formatter()->format(vellora::Var::ofDouble(value)),
                                  plain.format(vellora::Var::ofDouble(value)))
                            << value;
                }
                EXPECT_EQ(got.scale().toDouble(), expected.scale().toDouble());
                EXPECT_EQ(got.offset().toDouble(), expected.offset().toDouble());
                // The enumerations are compared by content because their indices may differ: "rt"
                // is number 1 in the kept definition, where "vt" was made first, but number 0 in a
                // fresh one that applied only that method.
                const vellora::Enumeration* e =
                    got.enumerationIndex() < 0 ? nullptr
                                               : kept.vdf.enumerationAt(got.enumerationIndex());
                const vellora::Enumeration* f =
                    expected.enumerationIndex() < 0
                        ? nullptr
                        : fresh.vdf.enumerationAt(expected.enumerationIndex());
                ASSERT_EQ(e == nullptr, f == nullptr);
                if (e)
                    EXPECT_EQ(e->describe(), f->describe());
            }
    // Each table made its enumeration once.
    EXPECT_EQ(kept.vdf.enumerationCount(), 2);
}

TEST(A2lConversions, UnitUserScalarsOnePairPerUnit)
{
    Fixture f;
    // Lists the names in index order, so one comparison checks how many user scalars exist, what
    // they are called and where they stand.
    const auto scalarNames = [&]() {
        std::string out;
        for (int i = 0; i < f.vdf.userScalarCount(); ++i)
            out += f.vdf.userScalarAt(i)->name().toUtf8() + ";";
        return out;
    };
    // The unit has to be set first, since the scalar is chosen from the parameter's unit.
    const auto withUnit = [&](const char* name, korr::units::UnitRef unit) -> vellora::Parameter& {
        vellora::Parameter& p = f.parameter(name);
        p.setUnitRef(unit);
        f.conversions.createUnitScalar(p);
        return p;
    };
    // The first parameter gives no quantity and the third one does, yet both mean metres of
    // distance and must end up with the same pair.
    vellora::Parameter& a = withUnit("a", korr::units::UnitRef("m"));
    vellora::Parameter& b = withUnit("b", korr::units::UnitRef("km", "distance"));
    vellora::Parameter& c = withUnit("c", korr::units::UnitRef("m", "distance"));
    EXPECT_EQ(scalarNames(),
              "Distance [Metres] Scalar;Distance [Metres];Distance [Kilometres] Scalar;Distance "
              "[Kilometres];");
    // A pair takes two neighbouring indices, the "Scalar" first and its partner next. Metres use 0
    // and 1, kilometres 2 and 3, and parameters refer to the first of the two.
    EXPECT_EQ(a.scalingSourceIndex(), 0);
    EXPECT_EQ(b.scalingSourceIndex(), 2);
    EXPECT_EQ(c.scalingSourceIndex(), 0);
    // The scalar takes its value from its partner.
    EXPECT_EQ(f.vdf.userScalarAt(0)->parent(), 1);
    EXPECT_TRUE(f.vdf.userScalarAt(0)->isActive());

    // Units without an id, unknown units and unknown quantities make none.
    withUnit("d", korr::units::UnitRef());
    withUnit("e", korr::units::UnitRef("furlongs"));
    withUnit("g", korr::units::UnitRef("m", "nonsense"));
    // The count stays at the four made above, which shows that the refused units did not leave
    // half a pair behind.
    EXPECT_EQ(f.vdf.userScalarCount(), 4);

    // A group names the pair; a second unit with that group falls back to
    // the quantity's name and a number.
    withUnit("h", korr::units::UnitRef("cm", "distance", "Lengths"));
    withUnit("i", korr::units::UnitRef("mm", "distance", "Lengths"));
    withUnit("j", korr::units::UnitRef("in", "distance", "Lengths"));
    EXPECT_EQ(scalarNames(),
              "Distance [Metres] Scalar;Distance [Metres];Distance [Kilometres] Scalar;Distance "
              "[Kilometres];Lengths Scalar;Lengths;Distance2 Scalar;Distance2;Distance3 "
              "Scalar;Distance3;");
}

// A unit's pair answers for the objects it serves: floating point once one
// of them is, whichever comes first; a user scalar that was there before
// the import keeps its answer.
TEST(A2lConversions, UnitScalarsAreFloatingPointForFloatingPointObjects)
{
    Fixture f;
    // Created before any unit is handled and named just as the pair for seconds would be, so the
    // import finds this name taken and uses the existing scalar.
    vellora::UserScalar* existing = f.vdf.createUserScalar();
    existing->setName("Time [Seconds] Scalar");
    struct Case
    {
        const char* name;
        korr::units::UnitRef unit;
        bool floating;
        bool scalarFloating;
    };
    // The rows run in order on one fixture and depend on each other. The second turns the metre
    // pair to floating point, the third finds it still so although its own object is whole, and
    // kilometres have a pair of their own that is not affected.
    const Case cases[] = {
        {"whole", korr::units::UnitRef("m", "distance"), false, false},
        {"real", korr::units::UnitRef("m", "distance"), true, true},
        {"whole again", korr::units::UnitRef("m", "distance"), false, true},
        {"kilometres", korr::units::UnitRef("km", "distance"), false, false},
        {"time", korr::units::UnitRef("s", "time"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vellora::Parameter& p = f.parameter(c.name);
        p.setUnitRef(c.unit);
        // Has to be set before the scalar is created, because that call passes the object's answer
        // on to the pair.
        p.setFloatingPoint(c.floating);
        f.conversions.createUnitScalar(p);
        vellora::UserScalar* scalar = p.scalingSource();
        ASSERT_NE(scalar, nullptr);
        EXPECT_EQ(scalar->isFloatingPoint(), c.scalarFloating);
        EXPECT_EQ(scalar->floatingPointFlag(), c.scalarFloating);
    }
    // The pair says the same through its source; the earlier whole-numbered
    // object now answers through it.
    EXPECT_TRUE(f.vdf.findUserScalar("Distance [Metres]")->floatingPointFlag());
    // This parameter was set to whole numbers in the first row and was not touched since; the
    // change reaches it through the shared scalar.
    EXPECT_TRUE(f.vdf.findParameter("whole")->isFloatingPoint());
    EXPECT_EQ(f.vdf.findParameter("time")->scalingSource(), existing);
}

} // namespace a2l_conversions_tests
