// Log notes: the schema, values by path, dates, the text form and what a
// bad or hostile text leaves.
#include "analysis/logs/LogNotes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lognotestest {

using lumo::LogNotes;

// Steps over text and other non-element nodes, so indentation in a parsed document does not change
// the list. The result keeps document order, which lets one vector comparison catch missing, extra
// and misplaced elements. The parent is dereferenced at once and must not be null.
std::vector<std::string> childKeys(const korr::DomElement* parent)
{
    std::vector<std::string> keys;
    for (korr::DomNode* node = parent->firstChild(); node; node = node->nextSibling())
        if (const korr::DomElement* element = node->asElement())
            keys.push_back(element->name().toStdString());
    return keys;
}

// A missing attribute reads as an empty string here, just like an empty one. Tests that need the
// difference use the overload with the found flag or look for the attribute in the written XML.
std::string attribute(const korr::DomElement* element, const char* name)
{
    return element->attribute(name).toStdString();
}

TEST(LogNotes, SchemaInOrderWithDisplayTexts)
{
    LogNotes notes;
    korr::DomElement* main = notes.mainElement();
    // ASSERT rather than EXPECT, because the rest of the test works through this pointer.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(notes.dom().rootElement(), notes.notesElement());
    EXPECT_EQ(childKeys(notes.notesElement()), std::vector<std::string>{"main"});
    EXPECT_EQ(childKeys(main), (std::vector<std::string>{"dates", "details", "weather", "logger",
                                                         "log", "application", "user"}));
    struct Group
    {
        const char* key;
        const char* display;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // The expected schema in document order: group key and display name, then the key and display
    // name of its fields. A key and its display text need not match, as with created, which is
    // shown as Downloaded. A change to the schema has to be made here too.
    const Group groups[] = {
        {"dates",
         "Dates",
         {{"logged", "Logged"}, {"created", "Downloaded"}, {"modified", "Modified"}}},
        {"details",
         "Details",
         {{"team", "Team"},
          {"driver", "Driver"},
          {"car", "Car"},
          {"track", "Track"},
          {"country", "Country"},
          {"season", "Season"},
          {"session", "Session"},
          {"outing", "Outing"},
          {"tyre_type", "Tyre Type"},
          {"engine", "Engine"},
          {"lap", "Lap"},
          {"type", "Type"},
          {"other", "Other"}}},
        {"weather",
         "Weather",
         {{"conditions", "Conditions"},
          {"air_temp", "Air Temperature"},
          {"track_temp", "Track Temperature"},
          {"baro", "Barometric Pressure"},
          {"humidity", "Relative Humidity"},
          {"wind_speed", "Wind Speed"},
          {"wind_direction", "Wind Direction"},
          {"altitude", "Altitude"},
          {"other", "Other"}}},
        {"logger",
         "Logger",
         {{"type", "Type"},
          {"name", "Name"},
          {"serial", "Serial"},
          {"version", "Version"},
          {"life_timer", "Life Timer"},
          {"odometer_km", "Odometer [km]"},
          {"boot_version", "Boot Version"}}},
        {"log", "Log", {{"run_time", "Run Time"}, {"total_samples", "Total Samples"}}},
        {"application", "Application", {{"name", "Name"}, {"version", "Version"}}},
        {"user", "User", {}},
    };
    for (const Group& group : groups) {
        const korr::DomElement* element = main->findChild(group.key);
        ASSERT_NE(element, nullptr) << group.key;
        EXPECT_EQ(attribute(element, "name"), group.display);
        std::vector<std::string> keys;
        for (const auto& [key, display] : group.fields) {
            keys.push_back(key);
            const korr::DomElement* field = element->findChild(korr::String(key));
            EXPECT_EQ(attribute(field, "name"), display) << group.key << "/" << key;
            EXPECT_EQ(attribute(field, "value"), "");
        }
        // Comparing the whole list after the loop also catches extra and reordered fields, which
        // looking up the expected keys one by one would miss. For user the expected list is empty,
        // so that group must start without fields.
        EXPECT_EQ(childKeys(element), keys) << group.key;
    }
    // These compare addresses: the accessors hand out the nodes of the document itself, so a
    // change made through them shows up in the written text.
    EXPECT_EQ(notes.userGroup(), main->findChild("user"));
    EXPECT_EQ(notes.detailsGroup(), main->findChild("details"));

    const korr::DomElement* weather = main->findChild("weather");
    EXPECT_EQ(attribute(weather->findChild("conditions"), "enum"), "WeatherConditions");
    struct QuantityCase
    {
        const char* key;
        const char* quantity;
        const char* unit;
    };
    const QuantityCase quantities[] = {
        {"air_temp", "temperature", "C"}, {"track_temp", "temperature", "C"},
        {"baro", "pressure", "kPa"},      {"humidity", "fraction", "%"},
        {"wind_speed", "speed", "km/h"},  {"wind_direction", "angle", "deg"},
        {"altitude", "distance", "m"},
    };
    for (const QuantityCase& q : quantities) {
        EXPECT_EQ(attribute(weather->findChild(q.key), "quantity"), q.quantity) << q.key;
        EXPECT_EQ(attribute(weather->findChild(q.key), "unit"), q.unit) << q.key;
    }
    // Starts as true so that the false checked below can only come from the call. The weather
    // field other is free text and must carry no quantity at all, not merely an empty one.
    bool found = true;
    weather->findChild("other")->attribute("quantity", &found);
    EXPECT_FALSE(found);
}

TEST(LogNotes, FromTextCompletesTheSchemaAndKeepsValues)
{
    LogNotes notes;
    // A partial text on purpose: two groups out of seven, in an order unlike the schema's, with
    // some attributes that differ from the defaults and others left out.
    ASSERT_TRUE(
        notes.fromText(L"<notes><main><details><driver value=\"A. Driver\"/></details>"
                       L"<weather><air_temp quantity=\"temperature\" unit=\"F\" value=\"70\"/>"
                       L"<conditions enum=\"Mine\"/></weather></main></notes>"));
    EXPECT_EQ(notes.value("notes/main/details/driver").toStdString(), "A. Driver");
    EXPECT_EQ(notes.value("notes/main/weather/air_temp").toStdString(), "70");
    korr::DomElement* weather = notes.mainElement()->findChild("weather");
    // An attribute present in the text wins over the schema default, so F stays although a new
    // document has C. Replacing the unit would change the meaning of the stored 70.
    EXPECT_EQ(attribute(weather->findChild("air_temp"), "unit"), "F");
    // The text gave air_temp no name, so completion works attribute by attribute and also reaches
    // into elements that were already there.
    EXPECT_EQ(attribute(weather->findChild("air_temp"), "name"), "Air Temperature");
    EXPECT_EQ(attribute(weather->findChild("conditions"), "enum"), "Mine");
    // track_temp was not in the text at all, so it is created with the schema's own unit.
    EXPECT_EQ(attribute(weather->findChild("track_temp"), "unit"), "C");
    EXPECT_NE(notes.mainElement()->findChild("logger")->findChild("boot_version"), nullptr);
    EXPECT_EQ(notes.value("notes/main/dates/logged").toStdString(), "");
    // The groups written first keep their place; the missing ones follow.
    EXPECT_EQ(childKeys(notes.mainElement()),
              (std::vector<std::string>{"details", "weather", "dates", "logger", "log",
                                        "application", "user"}));
}

TEST(LogNotes, TextRoundTrip)
{
    LogNotes notes;
    // Angle brackets, ampersand and quotes all have to be escaped inside an attribute value, or
    // the text could not be parsed again.
    notes.setLoggerName("Logger <1> & \"two\"");
    // XML readers normalise a raw line break inside an attribute value to a space, so this value
    // survives only if the break is written as a character reference.
    notes.setValue("notes/main/details/other", "line one\nline two");
    const korr::String text = notes.toText();
    EXPECT_NE(text.ToStdWstring().find(L"\n\t<main"), std::wstring::npos) << text;
    // Starts without the schema, so whatever is found in it afterwards came through fromText.
    LogNotes back(LogNotes::kEmpty);
    ASSERT_TRUE(back.fromText(text));
    EXPECT_EQ(back.loggerName().toStdString(), "Logger <1> & \"two\"");
    EXPECT_EQ(back.value("notes/main/details/other").toStdString(), "line one\nline two");
    // Writing what was read must give the identical text, so repeated loading and saving does not
    // make a document drift.
    EXPECT_EQ(back.toText(), text);
}

TEST(LogNotes, FailedTextLeavesAnEmptyDocument)
{
    // Covers empty, cut off and non-XML input, then well-formed XML of the wrong shape: notes
    // without main, another root name, and notes one level too deep. Being well formed is not
    // enough; the root must be notes and hold main.
    const wchar_t* const texts[] = {
        L"",         L"<notes><main>",          L"not xml",
        L"<notes/>", L"<other><main/></other>", L"<root><notes><main/></notes></root>",
    };
    for (const wchar_t* text : texts) {
        LogNotes notes;
        // Gives the document content beforehand, to show that a failed read drops the old notes
        // instead of keeping them.
        notes.setLoggerName("previous");
        EXPECT_FALSE(notes.fromText(text)) << korr::String(text);
        EXPECT_EQ(notes.dom().rootElement(), nullptr) << korr::String(text);
        // The accessors must go to null together with the tree; one that kept its old value would
        // point at a node that is gone.
        EXPECT_EQ(notes.notesElement(), nullptr);
        EXPECT_EQ(notes.mainElement(), nullptr);
        EXPECT_EQ(notes.userGroup(), nullptr);
        EXPECT_EQ(notes.detailsGroup(), nullptr);
        EXPECT_EQ(notes.loggerName().toStdString(), "");
        // With no elements left there is nothing to write to, and setValue reports that rather
        // than building the path.
        EXPECT_FALSE(notes.setValue("notes/main/logger/name", "x"));
    }
}

TEST(LogNotes, NoDocumentTypeOrEntityIsExpanded)
{
    LogNotes notes;
    // The result is kept, not asserted, because two outcomes are accepted: the text is refused, or
    // it is read with the entity left unexpanded. In both cases the replacement text must not turn
    // up in the value.
    const bool read =
        notes.fromText(L"<!DOCTYPE notes [<!ENTITY big \"boom\">]>"
                       L"<notes><main><details><driver value=\"&big;\"/></details></main></notes>");
    EXPECT_EQ(notes.value("notes/main/details/driver").ToStdWstring().find(L"boom"),
              std::wstring::npos);
    // A refusal has to leave the same empty state as any other failed read.
    if (!read)
        EXPECT_EQ(notes.dom().rootElement(), nullptr);
    // The fixed character references are still read.
    ASSERT_TRUE(notes.fromText(
        L"<!DOCTYPE notes><notes><main><details><driver value=\"a&amp;b&#x41;\"/></details>"
        L"</main></notes>"));
    // The predefined reference amp gives the ampersand, and hexadecimal 41 is 65, the letter A.
    // The bare document type in front does not make the read fail.
    EXPECT_EQ(notes.value("notes/main/details/driver").toStdString(), "a&bA");
}

TEST(LogNotes, ValuesOnlyWhereElementsExist)
{
    LogNotes notes;
    // The text is the reference for the refused writes below: comparing it afterwards also reveals
    // a group or field that was created on the way to a failure.
    const korr::String before = notes.toText();
    // Three depths of a wrong path: an unknown group, an unknown field in a known group, and an
    // unknown top element.
    EXPECT_FALSE(notes.setValue("notes/main/track_map/name", "x"));
    EXPECT_FALSE(notes.setValue("notes/main/logger/colour", "x"));
    EXPECT_FALSE(notes.setValue("meta/anything", "x"));
    EXPECT_EQ(notes.toText(), before);
    EXPECT_EQ(notes.value("notes/main/track_map/name").toStdString(), "");
    EXPECT_TRUE(notes.dateAt("notes/main/track_map/name").isEmpty());

    // A field has to be added before its path takes a value. This is the way to extend the schema,
    // since setValue does not create elements.
    notes.addField(notes.userGroup(), "tyre_pressure", "Tyre Pressure");
    EXPECT_TRUE(notes.setValue("notes/main/user/tyre_pressure", "2.1"));
    EXPECT_EQ(notes.value("notes/main/user/tyre_pressure").toStdString(), "2.1");

    korr::DomElement* meta = notes.addTopGroup("meta_notes", "Meta");
    // The new group hangs directly from the document content, beside notes and not below it. Its
    // paths therefore begin with its own key, as in meta_notes/source.
    EXPECT_EQ(meta->parent(), &notes.dom().content());
    // Adding a key that exists returns the existing element, so a second call neither duplicates
    // the group nor loses its fields.
    EXPECT_EQ(notes.addTopGroup("meta_notes", "Meta again"), meta);
    notes.addField(meta, "source", "Source");
    EXPECT_TRUE(notes.setValue("meta_notes/source", "bench"));
    EXPECT_EQ(notes.value("meta_notes/source").toStdString(), "bench");
}

TEST(LogNotes, LoggerTypeNames)
{
    // Both WB10 codes, the empty codes and the ends of the table.
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0, ""},     {1, "RQ50 logger"}, {8, "Kalvlogger"}, {23, "WB10"}, {26, "WB10"}, {27, ""},
        {28, "RQ2"}, {33, "QLD logger"}, {34, ""},          {35, ""},     {0xFFFF, ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(lumo::loggerTypeName(code).toStdString(), name) << code;

    LogNotes notes;
    notes.setLoggerTypeCode(26);
    EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "WB10");
    // Code 27 has no name and follows a code that has one, so the empty result shows that the
    // earlier WB10 is overwritten.
    notes.setLoggerTypeCode(27);
    EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "");
    // Sets a known name first for the same reason: code 40 lies beyond the table and must clear
    // the type, not leave the previous logger's name standing.
    notes.setLoggerTypeCode(1);
    notes.setLoggerTypeCode(40);
    EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "");
}

TEST(LogNotes, SingleValues)
{
    LogNotes notes;
    // 2 to the power of 40 needs more than 32 bits, so a narrowed count would show up as 0.
    notes.setTotalSamples(std::uint64_t(1) << 40);
    EXPECT_EQ(notes.value("notes/main/log/total_samples").toStdString(), "1099511627776");
    // The largest unsigned value; formatted as a signed number it would come out as -1.
    notes.setTotalSamples(UINT64_MAX);
    EXPECT_EQ(notes.value("notes/main/log/total_samples").toStdString(), "18446744073709551615");
    // The run time is given in nanoseconds: 83,500,000,000 ns are 83.5 s, which is 1 min 23.5 s.
    notes.setRunTime(83'500'000'000);
    EXPECT_EQ(notes.value("notes/main/log/run_time").toStdString(), "01:23.500");
    notes.setLoggerSerial("S123");
    notes.setLoggerVersion("1.02");
    notes.setLoggerName("Car 7");
    notes.setLoggerType("External");
    EXPECT_EQ(notes.value("notes/main/logger/serial").toStdString(), "S123");
    EXPECT_EQ(notes.loggerVersion().toStdString(), "1.02");
    EXPECT_EQ(notes.loggerName().toStdString(), "Car 7");
    EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "External");

    // The first three numbers are joined by dots, and the fourth is set apart as the build number.
    notes.setApplication({"Workbench", {4, 12, 0, 1977}});
    EXPECT_EQ(notes.value("notes/main/application/name").toStdString(), "Workbench");
    EXPECT_EQ(notes.value("notes/main/application/version").toStdString(), "4.12.0 build 1977");
}

TEST(LogNotes, DatesReadTheClockOnce)
{
    LogNotes notes;
    int reads = 0;
    // Gives a different time from the second read on. If setCreatedNow asked the clock once per
    // field, created and modified would differ by a day. The counter is captured by reference and
    // has to stay alive while the clock is in use.
    notes.setClock([&reads] {
        ++reads;
        return korr::String(reads == 1 ? "5 Mar 2024, 14:07" : "6 Mar 2024, 09:00");
    });
    notes.setCreatedNow();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(notes.value("notes/main/dates/created").toStdString(), "5 Mar 2024, 14:07");
    EXPECT_EQ(notes.value("notes/main/dates/modified").toStdString(), "5 Mar 2024, 14:07");
    EXPECT_EQ(notes.createdDate(), korr::makeDateTime(2024, 3, 5, 14, 7));
    notes.touchModified();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(notes.dateAt("notes/main/dates/modified"), korr::makeDateTime(2024, 3, 6, 9, 0));

    // The default clock writes what the date parsers read back.
    LogNotes plain;
    plain.setCreatedNow();
    EXPECT_FALSE(plain.createdDate().isEmpty()) << plain.value("notes/main/dates/created");

    struct DateCase
    {
        const char* text;
        korr::DateTime date;
    };
    // Day first with the month written out, month first, and all digits, with and without seconds.
    // Text that is no date and empty text both give the empty DateTime.
    const DateCase cases[] = {
        {"5 March 2024 14:07", korr::makeDateTime(2024, 3, 5, 14, 7)},
        {"Mar 5, 2024 14:07:06", korr::makeDateTime(2024, 3, 5, 14, 7, 6)},
        {"2024-03-05 14:07:06", korr::makeDateTime(2024, 3, 5, 14, 7, 6)},
        {"yesterday", korr::DateTime()},
        {"", korr::DateTime()},
    };
    for (const DateCase& c : cases) {
        // The same document is used throughout, so yesterday follows a valid date and also shows
        // that no earlier result is held over.
        notes.setValue("notes/main/dates/logged", c.text);
        EXPECT_EQ(notes.loggedDate(), c.date) << c.text;
    }
}

TEST(LogNotes, CopiesAreIndependent)
{
    LogNotes notes;
    notes.setLoggerName("one");
    LogNotes copy(notes);
    copy.setLoggerName("two");
    EXPECT_EQ(notes.loggerName().toStdString(), "one");
    EXPECT_EQ(copy.loggerName().toStdString(), "two");
    // The group pointers of a copy must lead into its own tree. Copied as they are, they would
    // still point into the source, and fields added to the copy would land there.
    EXPECT_NE(copy.userGroup(), notes.userGroup());
    EXPECT_EQ(copy.userGroup(), copy.mainElement()->findChild("user"));

    LogNotes empty(LogNotes::kEmpty);
    EXPECT_EQ(empty.dom().rootElement(), nullptr);
    // Assigning an empty document over a filled one must also reset the pointers and values the
    // target had.
    copy = empty;
    EXPECT_EQ(copy.mainElement(), nullptr);
    EXPECT_EQ(copy.loggerName().toStdString(), "");
}

} // namespace lognotestest

namespace lognotestest {

TEST(LogNotes, DownloadedLogNotesAsXml)
{
    LogNotes notes;
    // A fixed clock makes the written dates predictable.
    notes.setClock([] { return korr::String("5 Mar 2024, 9:07"); });
    notes.setDates();
    notes.setLoggerTypeEms();
    korr::String xml;
    notes.toXml(xml);
    const std::string text = xml.toUtf8();
    // rfind with position 0 can match only at the very start, so this is a test for the prefix:
    // nothing may come before the XML declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n", 0), 0u)
        << text;
    // A field without a value is written without the attribute, as logged shows; setDates fills
    // created and modified and leaves logged alone.
    EXPECT_NE(text.find("\n<notes>\n\t<main>\n\t\t<dates name=\"Dates\">\n"
                        "\t\t\t<logged name=\"Logged\"/>\n"
                        "\t\t\t<created name=\"Downloaded\" value=\"5 Mar 2024, 9:07\"/>\n"
                        "\t\t\t<modified name=\"Modified\" value=\"5 Mar 2024, 9:07\"/>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t\t<type name=\"Type\" value=\"EMS\"/>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t<user name=\"User\"/>\n"), std::string::npos) << text;

    // A fresh document has no value anywhere; the user group takes one.
    LogNotes fresh;
    // The string still holds the previous document, which did have values, so toXml must replace
    // its content and not append to it.
    fresh.toXml(xml);
    EXPECT_EQ(xml.toUtf8().find("value="), std::string::npos);
    // A group element can carry a value of its own, but a path below it still needs an existing
    // field.
    EXPECT_TRUE(fresh.setValue("notes/main/user", "mine"));
    EXPECT_FALSE(fresh.setValue("notes/main/user/extra", "no"));
    fresh.setLoggerSerial("a&b<\"c\"");
    fresh.toXml(xml);
    EXPECT_NE(xml.toUtf8().find("<user name=\"User\" value=\"mine\"/>"), std::string::npos);
    EXPECT_NE(xml.toUtf8().find("value=\"a&amp;b&lt;&quot;c&quot;\""), std::string::npos)
        << xml.toUtf8();

    // The default local clock writes what the date parsers read back.
    LogNotes local;
    local.setDates();
    EXPECT_FALSE(local.createdDate().isEmpty()) << local.value("notes/main/dates/created");
}

} // namespace lognotestest
