// Reading help files over the registered ids: how texts are decoded, how a
// later file merges into the entries that the registry's handles hold, and
// the "translate" switch.
#include "app/help/HelpIdRegistry.h"
#include "app/help/tests/HelpTableTest.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/help/HelpId.h"

#include <gtest/gtest.h>
#include <string>

using namespace korr;

namespace {

void load(const std::string& xml)
{
    loadHelpXml(xml.data(), xml.size());
}

class HelpFileFormat : public korr::testing::HelpTableTest
{};

} // namespace

TEST_F(HelpFileFormat, TextsAreWrittenEscapedTwice)
{
    struct Case
    {
        const char* written;
        const wchar_t* read;
    };
    const Case cases[] = {
        {"a&nbsp;b<br/>c", L"a b\nc"},
        {"&amp;amp;Save&amp;tab;Ctrl-S", L"&Save\tCtrl-S"},
        // The no-break space is decoded after space runs shrink.
        {"a &nbsp;b", L"a  b"},
        {"one\ntwo\r\n   three\tfour", L"one two three four"},
        {"&amp;lt;p&amp;gt;See &amp;lt;ref&amp;gt;EcuMap&amp;lt;/ref&amp;gt;.&amp;lt;/p&amp;gt;",
         L"<p>See <ref>EcuMap</ref>.</p>"},
        {"&amp;apos;a&amp;quot;", L"'a\""},
        // Escaped once: still read, an ampersand starting no reference stays.
        {"Tom &amp; Jerry &amp;amp;", L"Tom & Jerry &"},
        {"x<b>bold <i>in</i></b>y", L"xbold iny"},
        // The second pass reads only the mark-up references.
        {"&amp;#65;&#66; &amp;eacute;&eacute; &amp;nbsp;|&amp;cr;&amp;lf;",
         L"&#65;B &eacute;\u00E9  |\r\n"},
        {"&amp;amp;amp;lt; &amp;AMP; &amp;amp &amp;", L"&amp;lt; &AMP; &amp &"},
        {"&#xD83D;&#xDE00;|&#xDE00;&#xD83D;", L"\U0001F600|\uFFFD\uFFFD"},
    };
    const HelpIdHandle& entry = helpIdRegistry.LinkedControllersDialog.clearAll;
    for (const Case& c : cases) {
        load(std::string("<resources translate='no'><item id='LinkedControllersDialog/clearAll'>"
                         "<tip>") +
             c.written + "</tip></item></resources>");
        EXPECT_EQ(entry->tip, c.read) << c.written;
    }
    // The id is decoded the same way.
    load("<resources><item id='Odd&amp;amp;Id'><title>t</title></item></resources>");
    EXPECT_EQ(findHelpId("Odd&Id").title, L"t");
}

TEST_F(HelpFileFormat, ALaterFileNeverBlanksAText)
{
    const HelpIdHandle& entry = helpIdRegistry.LinkToControllerDialog.multiplier;
    load(R"(<resources><item id="LinkToControllerDialog/multiplier">
      <title>Multiplier</title><tip>First tip</tip><status>Status</status>
      <help><p>Help</p></help><context>3</context></item></resources>)");
    EXPECT_EQ(entry->context, 3);
    const String help = entry->help;

    struct Case
    {
        const char* fields;
        const wchar_t* title;
        const wchar_t* tip;
        int context;
    };
    const Case cases[] = {
        // An empty title and a new tip: only the tip changes.
        {"<title></title><tip>Second tip</tip><status/><help/>", L"Multiplier", L"Second tip", 3},
        {"<context>-5</context>", L"Multiplier", L"Second tip", 3},
        {"<context>7</context>", L"Multiplier", L"Second tip", 7},
        {"<context>0</context>", L"Multiplier", L"Second tip", 0},
        {"<context>x</context><title>New</title>", L"New", L"Second tip", 0},
        // The later of two elements wins, also when it gives nothing.
        {"<tip>one</tip><tip>two</tip>", L"New", L"two", 0},
        {"<tip>three</tip><tip/><context>4</context><context>x</context>", L"New", L"two", 0},
        {"<help><p>Other</p></help><help/>", L"New", L"two", 0},
    };
    for (const Case& c : cases) {
        load(std::string("<resources><item id='LinkToControllerDialog/multiplier'>") + c.fields +
             "</item></resources>");
        EXPECT_EQ(entry->title, c.title) << c.fields;
        EXPECT_EQ(entry->tip, c.tip) << c.fields;
        EXPECT_EQ(entry->status, L"Status") << c.fields;
        EXPECT_EQ(entry->help, help) << c.fields;
        EXPECT_EQ(entry->context, c.context) << c.fields;
    }
}

TEST_F(HelpFileFormat, IdsAreCaseSensitiveAndNewOnesAreAdded)
{
    const HelpIdHandle& registered = helpIdRegistry.PCLoggingControls.startButton;
    const std::size_t before = helpIdTable().size();
    load(R"(<resources>
      <item id="PCLoggingControls/startButton"><title>Start</title></item>
      <item id="pcloggingcontrols/startbutton"><title>Other</title></item>
      <item id="PCLoggingControls/startButton "><title>Trailing space</title></item>
      <item id="Added/byFile"><tip>Only in the file</tip></item>
    </resources>)");
    EXPECT_EQ(registered->title, L"Start");
    EXPECT_EQ(findHelpId("pcloggingcontrols/startbutton").title, L"Other");
    EXPECT_EQ(findHelpId("Added/byFile").tip, L"Only in the file");
    EXPECT_EQ(helpIdTable().size(), before + 3);
    // An item with no texts is valid and adds an empty entry.
    load(R"(<resources><item id="Added/empty"></item></resources>)");
    EXPECT_EQ(findHelpId("Added/empty").context, -1);
}

TEST_F(HelpFileFormat, TranslateIsReadAsABoolean)
{
    const TranslationDelegateHook::Scope brackets(
        [](const String& text) { return "[" + text + "]"; });
    struct Case
    {
        const char* attribute;
        const wchar_t* title; // null: the load raises
    };
    const Case cases[] = {
        {"", L"[Label]"},
        {" translate='no'", L"Label"},
        {" translate='N'", L"Label"},
        {" translate='0'", L"Label"},
        {" translate='Yes'", L"[Label]"},
        {" translate='2'", L"[Label]"},
        {" translate='maybe'", nullptr},
        {" translate=''", nullptr},
    };
    const HelpIdHandle& entry = helpIdRegistry.NewTabDialog.Label;
    for (const Case& c : cases) {
        korr::testing::resetHelpTable();
        const std::string xml = std::string("<resources") + c.attribute +
                                "><item id='NewTabDialog/Label'><title>Label</title></item>"
                                "</resources>";
        if (c.title) {
            load(xml);
            EXPECT_EQ(entry->title, c.title) << c.attribute;
        } else {
            EXPECT_THROW(load(xml), BadStringConversion) << c.attribute;
            EXPECT_TRUE(entry->title.empty()) << c.attribute;
        }
    }
}
