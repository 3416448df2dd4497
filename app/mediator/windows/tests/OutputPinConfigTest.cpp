// The output configuration's reading of "pin_config", its pin usage and its
// summary, against a definition and a calibration in memory.
#include "app/mediator/windows/OutputPinConfig.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using korr::String;
using txcore::OutputPinConfig;

// Each test creates options in `vdf`, parses a pin_config against them into `config` and then
// looks at its public results. Options have to exist before `parse`, because names are resolved to
// option pointers while the XML is read.
class OutputPinConfigTest : public ::testing::Test
{
protected:
    // The definition holds a pointer to `cal`. Members are destroyed in reverse order, so `cal`
    // goes before `vdf`; the destructor detaches it first, and without that the definition would
    // be left pointing at a dead calibration.
    OutputPinConfigTest() { vdf.attachCalibration(&cal); }
    ~OutputPinConfigTest() override { vdf.attachCalibration(nullptr); }
    // A one-byte option (signed with `isSigned`) holding `value`.
    vellora::Option* option(const char* name, std::uint8_t value, bool isSigned = false)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        // The type decides how the stored byte reads back: 0xFD is -3 as a signed option and 253
        // as an unsigned one.
        o->setDataType(isSigned ? 10 : 11);
        o->setAddress(next_, 1);
        cal.poke(next_, {value});
        // Options take consecutive addresses from 0x10, so no two share a byte and each keeps the
        // value poked for it.
        ++next_;
        return o;
    }
    std::string parse(const std::string& xml)
    {
        // An empty text means the parse succeeded; otherwise it is the error message. That is why
        // tests compare with "" before they look at `config`.
        return config.parse(String::fromUtf8(xml), vdf).toStdString();
    }
    std::string summary() { return config.summaryHtml(vdf, &cal).toStdString(); }

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    OutputPinConfig config;
    std::uint32_t next_ = 0x10;
};

// Each pair mixes a full entry with a sparse one: an alt with `hi` and a padded one without, a pin
// with a name and one without, an option that exists and one that does not.
const char* const kTwoPins =
    "<pin_config><outputs><alt_func><alt base=\"RPM\" hi=\"no\"/><alt base=\" TPS \"/></alt_func>"
    "<pins><pin base=\"Out1\" name=\"Fan\" pin=\"1\"/><pin base=\"Out2\" pin=\"2\"/></pins>"
    "<options><option name=\"Idle Output\"/><option name=\"Missing\"/></options></outputs>"
    "<functions><function name=\"Launch\" option_postfix=\"Launch\"><option name=\"Idle "
    "Output\"/></function></functions></pin_config>";

TEST_F(OutputPinConfigTest, ReadsOutputsConditionsAndFunctions)
{
    option("Idle Output", 0);
    ASSERT_EQ(parse(kTwoPins), "");
    ASSERT_EQ(config.pins.size(), 2u);
    // The stored base gains a trailing space. Option names such as "Out1 RPM" in a later test are
    // this prefix followed by the condition's name.
    EXPECT_EQ(config.pins[0].base, String("Out1 "));
    EXPECT_EQ(config.pins[0].name, String("Fan"));
    EXPECT_EQ(config.pins[1].name, String("Out2")) << "no name: the base as written";
    EXPECT_EQ(config.pins[1].pin, 2);
    ASSERT_EQ(config.outputOptions.size(), 1u) << "a name that resolves to nothing is skipped";
    ASSERT_EQ(config.conditions.size(), 2u);
    // Only an explicit "no" is tested as clearing the flag; the second alt has no `hi` attribute
    // and comes out true. Its base " TPS " is also trimmed to "TPS".
    EXPECT_FALSE(config.conditions[0].defaultHi);
    EXPECT_TRUE(config.conditions[1].defaultHi);
    EXPECT_EQ(config.conditions[1].name, String("TPS"));
    ASSERT_EQ(config.functions.size(), 1u);
    EXPECT_EQ(config.functions[0].options.size(), 1u);
}

// The texts are compared whole, so rewording a message in the parser breaks this test.
TEST_F(OutputPinConfigTest, ErrorsAreTheSystemsOwnTexts)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    const std::string tail = "<options/></outputs><functions/></pin_config>";
    const std::string head = "<pin_config><outputs><alt_func/>";
    // The cases also fix the order of the checks. With an empty <outputs/> and no <functions>, the
    // missing <functions> is reported, although <alt_func> is missing too. Each later case adds
    // the element the previous message named.
    for (const Case& c : {
             Case{"<other/>", "Missing <pin_config> element at root"},
             Case{"<pin_config/>", "Missing <pin_config><outputs> element"},
             Case{"<pin_config><outputs/></pin_config>", "Missing <pin_config><functions> element"},
             Case{"<pin_config><outputs/><functions/></pin_config>",
                  "Missing <pin_config><outputs><alt_func> element"},
             Case{"<pin_config><outputs><alt_func/></outputs><functions/></pin_config>",
                  "Missing <pin_config><outputs><pins> element"},
             Case{"<pin_config><outputs><alt_func/><pins/></outputs><functions/></pin_config>",
                  "Missing <pin_config><outputs><options> element"},
         }) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(parse(c.xml), c.error);
    }
    struct PinCase
    {
        std::string pins;
        std::string error;
    };
    // 65536 is one more than an unsigned 16-bit number can hold, so it is refused just like the
    // non-number "x". The message quotes the base with its added trailing space.
    for (const PinCase& c : {
             PinCase{"<pin pin=\"1\"/>", "pin elemenets must have a 'base' attribute."},
             PinCase{"<pin base=\"Out1\" pin=\"x\"/>", "Invalid pin attribute for pin 'Out1 '"},
             PinCase{"<pin base=\"Out1\" pin=\"65536\"/>", "Invalid pin attribute for pin 'Out1 '"},
         }) {
        SCOPED_TRACE(c.pins);
        EXPECT_EQ(parse(head + "<pins>" + c.pins + "</pins>" + tail), c.error);
    }
    EXPECT_EQ(parse("<pin_config><outputs><alt_func><alt/></alt_func><pins/><options/></outputs>"
                    "<functions/></pin_config>"),
              "alt elements must have a 'base' attribute.");
    EXPECT_EQ(parse(head + "<pins/><options/></outputs><functions><function "
                           "option_postfix=\"x\"/></functions></pin_config>"),
              "function elements must have a 'name' attribute.");
    EXPECT_EQ(parse(head + "<pins/><options/></outputs><functions><function "
                           "name=\"x\"/></functions></pin_config>"),
              "function elements must have an 'option_postfix' attribute.");
    // The wording belongs to the XML reader, so only its presence is checked.
    EXPECT_FALSE(parse("<pin_config>").empty()) << "bad XML reports the reader's error";

    // Counts are bounded.
    std::string many = head + "<pins>";
    // The `<=` is deliberate: it writes kMaxElements + 1 pins, the smallest count over the limit.
    for (std::size_t i = 0; i <= OutputPinConfig::kMaxElements; ++i)
        many += "<pin base=\"O\" pin=\"1\"/>";
    EXPECT_EQ(parse(many + "</pins>" + tail), "Too many elements in <pin_config>");
}

TEST_F(OutputPinConfigTest, AnOptionsRawValueMarksItsPinAndTheSummaryEscapesNames)
{
    // Raw -3 uses pin 2.
    vellora::Option* idle = option("Idle <Output>", std::uint8_t(-3), true);
    ASSERT_EQ(parse("<pin_config><outputs><alt_func/><pins><pin base=\"Out2\" pin=\"1\"/>"
                    "<pin base=\"Out3\" pin=\"2\"/></pins><options><option name=\"Idle "
                    "&lt;Output&gt;\"/></options></outputs><functions/></pin_config>"),
              "");
    const std::vector<vellora::MetaObject*> used = config.usage(&cal);
    // The result is indexed by pin number, not by position in `pins`. The highest pin is 2, giving
    // slots 0 to 2; a null slot means that no option uses that pin.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0], nullptr);
    EXPECT_EQ(used[1], nullptr);
    EXPECT_EQ(used[2], idle);
    // This text is plain and keeps the angle brackets as they are; escaping is left to the HTML
    // summary.
    EXPECT_EQ(OutputPinConfig::usedByText(used[2]), String("Used by 'Idle <Output>'"));

    // Index 1 is the position in the list, which holds pin number 2. A user name is shown first,
    // with the configured name after it in brackets.
    config.pins[1].userName = String("<b>Pump</b>");
    const std::string html = summary();
    EXPECT_NE(html.find("<tr><td>2</td><td>&lt;b&gt;Pump&lt;/b&gt; (Out3)</td><td>Idle "
                        "&lt;Output&gt;</td><td></td></tr>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("<b>Pump"), std::string::npos);
    EXPECT_EQ(html.find("No outputs have been configured."), std::string::npos);
}

TEST_F(OutputPinConfigTest, ConditionsAtTheirMinimumAreLeftOutAndConflictsAreRed)
{
    option("Idle Output", 2); // pin 1
    option("Out1 Alt", 1);
    option("Out1 RPM", 0); // ">=" at its minimum: left out
    // The "Hi" option picks the comparison: 1 gives ">=" and 0 gives "<". RPM >= its minimum holds
    // for every value and says nothing, whereas TPS < its minimum is still worth showing.
    option("Out1 RPM Hi", 1);
    option("Out1 TPS", 0); // "<" always shown
    option("Out1 TPS Hi", 0);
    ASSERT_EQ(parse("<pin_config><outputs><alt_func><alt base=\"RPM\"/><alt base=\"TPS\"/>"
                    "</alt_func><pins><pin base=\"Out1\" pin=\"1\"/></pins><options><option "
                    "name=\"Idle Output\"/></options></outputs><functions/></pin_config>"),
              "");
    const std::string html = summary();
    // Pin 1 has two users here, "Idle Output" through raw value 2 and the output's own alternative
    // function through "Out1 Alt" set to 1, so its row is coloured.
    EXPECT_NE(html.find("<tr bgcolor=\"#FFAAAA\"><td>1</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("[Multiple Functions Conflict]"), std::string::npos);
    EXPECT_NE(html.find("TPS &lt; "), std::string::npos) << html;
    // The search uses the escaped form the page would contain; a search for a bare ">=" would pass
    // even if the condition were listed.
    EXPECT_EQ(html.find("RPM &gt;="), std::string::npos) << html;
}

TEST_F(OutputPinConfigTest, NothingConfiguredSaysSo)
{
    // Raw 0 uses no pin, so the message appears even though the configuration defines two pins.
    option("Idle Output", 0);
    ASSERT_EQ(parse(kTwoPins), "");
    EXPECT_NE(summary().find("</table>No outputs have been configured.<br /></body></html>"),
              std::string::npos);
}

TEST_F(OutputPinConfigTest, AnOptionListAddsTheEnumerationsOptionsOnce)
{
    vellora::Enumeration* outputs = vdf.createEnumeration();
    outputs->setName("Outputs");
    vellora::Option* a = option("A", 0);
    vellora::Option* b = option("B", 0);
    option("C", 0);
    // A and B join the enumeration by its index, 0. C is given no index and must stay out of the
    // result.
    a->setEnumerationIndex(0);
    b->setEnumerationIndex(0);
    // The attribute accepts either the enumeration's name or its index as text, and both must
    // select the same options.
    for (const char* list : {"Outputs", "0"}) {
        SCOPED_TRACE(list);
        ASSERT_EQ(parse(std::string("<pin_config><outputs><alt_func/><pins/><options "
                                    "option_list=\"") +
                        list +
                        "\"><option name=\"B\"/></options></outputs><functions/></pin_config>"),
                  "");
        // Options named in the XML come first, then the rest of the list. B is both named and
        // listed but appears once, giving B, A. The second round expects the same lists, so a
        // parse replaces the earlier result and does not add to it.
        EXPECT_EQ(config.outputOptions, (std::vector<vellora::MetaObject*>{b, a}));
        EXPECT_EQ(config.watched, (std::vector<vellora::MetaObject*>{b}))
            << "options of the list are not watched";
    }
}

} // namespace
