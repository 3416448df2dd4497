/*
 * Feeds small XML texts to the help loader and checks what ends up in the one table that
 * helpIdTable() returns, read directly or through findHelpId(). Because loads, definitions and
 * lookups share that table, the fixture empties it around the tests, and several tests load twice
 * to see how later texts merge with earlier ones. The remaining tests cover the error messages,
 * the translation of texts, the handing of texts to a ui::Action and the signal raised after a
 * load.
 */
#include "core/runtime/help/HelpId.h"

#include "core/foundation/xml/Dom.h"
#include "core/foundation/ui/Action.h"

#include <gtest/gtest.h>
#include <string>

using namespace korr;

namespace {

void load(const std::string& xml)
{
    loadHelpXml(xml.data(), xml.size());
}

// The message of the korr::Exception that loading raises; empty when none.
std::string loadError(const std::string& xml)
{
    // Only korr::Exception is turned into text. Another type passes through and fails the calling
    // test.
    try {
        load(xml);
    } catch (const Exception& e) {
        return e.message().toUtf8();
    }
    return std::string();
}

// The table outlives a single test, so entries left behind would change sizes and merged values in
// the next one. Clearing on both sides also shields tests outside this fixture.
class HelpIdTest : public ::testing::Test
{
protected:
    void SetUp() override { helpIdTable().clear(); }
    void TearDown() override { helpIdTable().clear(); }
};

} // namespace

TEST_F(HelpIdTest, ReadsTheFieldsOfEachItem)
{
    load(R"(<?xml version="1.0" encoding="utf-8"?>
<resources translate="false">
  <item id="File/open">
    <title>Open<br/>file</title>
    <tip>Opens a <b>calibration <i>file</i></b><br/>from disk</tip>
    <status>Opens a file – “quoted”</status>
    <help>See <a href="x.htm">the &amp; manual</a>.</help>
    <context> 42 </context>
    <unknown>ignored</unknown>
  </item>
  <other id="not an item"><title>ignored</title></other>
  <item id="Bare"/>
</resources>)");
    const HelpIdTable& table = helpIdTable();
    // "File/open" and "Bare" make two. The <other> element has an id too but is no <item>, so it
    // must not count. ASSERT stops here because at() below needs both entries.
    ASSERT_EQ(table.size(), 2u);
    const HelpIdData& open = table.at("File/open");
    EXPECT_EQ(open.id, "File/open");
    // A <br/> turns into a line feed, while <b> and <i> in the tip vanish and leave only their
    // text.
    EXPECT_EQ(open.title, "Open\nfile");
    EXPECT_EQ(open.tip, "Opens a calibration file\nfrom disk");
    EXPECT_EQ(open.status.toUtf8(), "Opens a file – “quoted”");
    // The help keeps its markup, its own tags included.
    Dom help;
    ASSERT_TRUE(help.parse(open.help).ok) << open.help.toUtf8();
    ASSERT_NE(help.rootElement(), nullptr);
    EXPECT_EQ(help.rootElement()->name(), "help");
    const DomElement* link = help.rootElement()->findChild(L"a");
    ASSERT_NE(link, nullptr) << open.help.toUtf8();
    EXPECT_EQ(link->attribute(L"href"), "x.htm");
    // The ampersand has to be stored in escaped form, or the parse above would not give it back as
    // plain text here.
    EXPECT_EQ(link->firstChild()->asText()->text(), "the & manual");
    // The blanks around the number in " 42 " do not spoil it.
    EXPECT_EQ(open.context, 42);

    const HelpIdData& bare = table.at("Bare");
    EXPECT_EQ(bare.id, "Bare");
    EXPECT_TRUE(bare.title.empty() && bare.tip.empty() && bare.help.empty());
    // -1 stands for an item that names no context, which keeps 0 free as a real value.
    EXPECT_EQ(bare.context, -1);
}

TEST_F(HelpIdTest, LaterResourcesRefineEarlierOnes)
{
    // The reference is held across three loads that also add other ids, so the table must not move
    // its entries when it grows.
    HelpIdData& held = defineHelpId("Edit/copy");
    load(R"(<resources>
      <item id="Edit/copy"><title>Copy</title><tip>Copies</tip><status>Copies the cells</status>
        <context>7</context></item>
      <item id="Edit/paste"><tip>Pastes</tip><context>3</context></item>
    </resources>)");
    // The reference taken before loading sees the texts.
    EXPECT_EQ(held.tip, "Copies");
    EXPECT_EQ(held.id, "Edit/copy");

    load(R"(<resources>
      <item id="Edit/copy"><title>Copy cells</title><tip></tip><status/><help></help></item>
      <item id="Edit/paste"><context>0</context></item>
      <item id="Edit/cut"><tip>Cuts</tip></item>
    </resources>)");
    EXPECT_EQ(held.title, "Copy cells");
    // Empty texts and a missing context keep the earlier values.
    EXPECT_EQ(held.tip, "Copies");
    EXPECT_EQ(held.status, "Copies the cells");
    EXPECT_EQ(held.context, 7);
    // A context of 0 is a value.
    EXPECT_EQ(findHelpId("Edit/paste").context, 0);
    EXPECT_EQ(findHelpId("Edit/cut").tip, "Cuts");

    // Neither a negative nor an unreadable context replaces a valid one.
    load(R"(<resources><item id="Edit/copy"><context>-1</context></item>
      <item id="Edit/paste"><context>three</context></item></resources>)");
    EXPECT_EQ(held.context, 7);
    EXPECT_EQ(findHelpId("Edit/paste").context, 0);
}

TEST_F(HelpIdTest, DefinedIdsAreFoundAndUnknownOnesRaise)
{
    HelpIdData& defined = defineHelpId("Only/defined");
    // Defining an id twice gives the entry that exists, not a second or a fresh one.
    EXPECT_EQ(&defineHelpId("Only/defined"), &defined);
    HelpIdData& found = findHelpId("Only/defined");
    EXPECT_EQ(&found, &defined);
    EXPECT_EQ(found.id, "Only/defined");
    EXPECT_TRUE(found.title.empty() && found.tip.empty() && found.status.empty());
    EXPECT_EQ(found.context, -1);

    try {
        findHelpId("No/such/id");
        FAIL() << "no exception";
    } catch (const HelpIdNotFoundException& e) {
        EXPECT_EQ(e.message(), "Help ID not found: No/such/id");
    }
}

TEST_F(HelpIdTest, TranslatesTheDirectTextsUnlessTurnedOff)
{
    // While this scope lives, translated text comes back in brackets, which shows exactly which
    // pieces went through the translation.
    const TranslationDelegateHook::Scope brackets(
        [](const String& text) { return "[" + text + "]"; });
    struct Case
    {
        const char* attribute;
        bool translated;
    };
    // A missing attribute means yes. Case and surrounding blanks do not matter, and a number other
    // than 0 counts as yes, so '7' translates and ' False ' does not.
    const Case cases[] = {
        {"", true},
        {" translate='YES' ", true},
        {" translate='1'", true},
        {" translate='7'", true},
        {" translate=' False '", false},
        {" translate='n'", false},
        {" translate='0'", false},
    };
    for (const Case& c : cases) {
        helpIdTable().clear();
        // The attribute text brings its own leading blank, giving for example <resources
        // translate='n'>. The title is cut at <b> into "One", "bold" and "Two", and only the outer
        // two are looked up.
        load(std::string("<resources") + c.attribute +
             "><item id='a'><title>One<b>bold</b>Two</title>"
             "<help>Text<b>bold</b></help></item></resources>");
        const HelpIdData& a = findHelpId("a");
        // Only the texts directly inside the field are translated.
        EXPECT_EQ(a.title, c.translated ? "[One]bold[Two]" : "OneboldTwo") << c.attribute;
        EXPECT_EQ(a.help.Contains("[Text]"), c.translated) << a.help.toUtf8();
        EXPECT_TRUE(a.help.Contains("<b>bold</b>")) << a.help.toUtf8();
    }
}

TEST_F(HelpIdTest, MalformedResourcesRaiseAndKeepWhatWasStored)
{
    struct Case
    {
        std::string xml;
        const char* message;
    };
    const Case cases[] = {
        {"", "Failed to parse help xml line 1 col 0"},
        {"<resources>\n<item id='x'>", "Failed to parse help xml line 2 col 13"},
        {"not xml", "Failed to parse help xml line 1 col 0"},
        {"<help><item id='x'/></help>", "Failed to parse help xml: resources section not found"},
        {"<resources><item id='kept'/><item/><item id='after'/></resources>",
         "Help system parse error: <item> is missing id attibute"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadError(c.xml), c.message) << c.xml;
    // Items are stored as they are read, so the one before the faulty item stays and the one after
    // it is not reached. The id "x" occurs only in texts refused as a whole.
    EXPECT_NO_THROW(findHelpId("kept"));
    EXPECT_THROW(findHelpId("after"), HelpIdNotFoundException);
    EXPECT_THROW(findHelpId("x"), HelpIdNotFoundException);
}

TEST_F(HelpIdTest, ApplyGivesAnActionItsTexts)
{
    load(R"(<resources><item id="View/zoom"><title>Zoom</title><tip>Zooms in</tip>
      <status>Zooms the graph in</status></item></resources>)");
    ui::Action action;
    applyHelpId("View/zoom", action);
    EXPECT_EQ(action.tipText(), "Zooms in");
    EXPECT_EQ(action.statusText(), "Zooms the graph in");
    EXPECT_EQ(action.helpId(), "View/zoom");
    EXPECT_EQ(action.helpKey(), "View/zoom");
    EXPECT_TRUE(action.isChanged());

    // The same texts again do not mark the action changed.
    action.setChanged(false);
    applyHelpId("View/zoom", action);
    EXPECT_FALSE(action.isChanged());
    EXPECT_THROW(applyHelpId("View/none", action), HelpIdNotFoundException);
}

TEST_F(HelpIdTest, AFileSavedWithAByteOrderMarkLoads)
{
    // The first three bytes are the UTF-8 byte order mark, which the loader has to pass over
    // before the root element.
    const std::string xml =
        "\xEF\xBB\xBF<resources><item id=\"bom.test\"><tip>tip</tip></item></resources>";
    ASSERT_NO_THROW(korr::loadHelpXml(xml.data(), xml.size()));
    EXPECT_EQ(korr::findHelpId("bom.test").tip, L"tip");
}

TEST_F(HelpIdTest, ALoadThatStoredItemsTellsTheWindows)
{
    int told = 0;
    // The handler captures a local by reference, so it is disconnected before the test returns.
    auto connection = helpTextsChanged().connect([&] { ++told; });
    struct Case
    {
        std::string xml;
        int told;
    };
    const Case cases[] = {
        {"<resources><item id='a'><tip>A</tip></item></resources>", 1},
        {"<resources/>", 0},
        {"not xml", 0},
        // Stopped at the item without id, after one was stored.
        {"<resources><item id='b'/><item/></resources>", 1},
        {"<resources><item/></resources>", 0},
    };
    for (const Case& c : cases) {
        told = 0;
        try {
            load(c.xml);
        } catch (const Exception&) {
        }
        // The count is read straight after the load, so the signal has to fire during the call,
        // even when the load ends in an exception.
        EXPECT_EQ(told, c.told) << c.xml;
    }
    connection.disconnect();
}
