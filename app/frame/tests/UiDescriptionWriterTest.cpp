// The JSON describing the user interface: its layout and escaping, the help
// entries, the menus (object lists, the recent files and the context
// commands), the window tree and the file form that keeps the earlier file
// when writing fails.
#include "app/frame/UiDescriptionWriter.h"

#include "core/foundation/json/JsonValue.h"
#include "core/runtime/help/HelpId.h"
#include "gui/widgets/HelpIdWindow.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace uidescriptionwritertest {

using korr::JsonValue;
using korr::String;
using txcore::UiDescriptionWriter;
using txcore::UiMenuSources;
namespace fs = std::filesystem;

// A parse error is a non-fatal expectation that prints the whole text, so the caller goes on with
// whatever was read. Passing through here also proves that the writer's output is valid JSON.
JsonValue parsed(const std::string& text)
{
    JsonValue root;
    const auto error = root.parse(text);
    EXPECT_EQ(error.code, korr::parsers::ErrorCode::None) << error.message << "\n" << text;
    return root;
}

// A missing key yields one shared default value instead of a failure, so tests can prove absence
// by comparing its type with Undefined. A value that is found is returned by reference into the
// parsed tree, so the root must outlive it.
const JsonValue& at(const JsonValue& object, std::string_view key)
{
    static const JsonValue none;
    const auto found = object.find(key);
    return found == object.members().end() ? none : found->value;
}

// Keeps the order of the members, so one comparison with a list checks both which keys were
// written and in what sequence.
std::vector<std::string> keysOf(const JsonValue& object)
{
    std::vector<std::string> keys;
    for (const korr::JsonMember& member : object.members())
        keys.push_back(member.key);
    return keys;
}

TEST(UiDescriptionWriter, EscapesQuotesBackslashesAndControlBytes)
{
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "plain text"},
        {"Open\tCtrl+O", "Open\\tCtrl+O"},
        {std::string("\x01", 1), "\\u0001"},
        {"\x1f", "\\u001F"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"line\r\nnext", "line\\r\\nnext"},
        {"\xc3\xa9t\xc3\xa9\x7f", "\xc3\xa9t\xc3\xa9\x7f"},
        {std::string("\0", 1), "\\u0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiDescriptionWriter::escape(c.in), c.out) << c.in;
}

TEST(UiDescriptionWriter, IndentsFourSpacesPerLevelAndEndsWithALineFeed)
{
    std::string text;
    UiDescriptionWriter w(text);
    w.beginObject();
    w.member("name", std::string_view("x"));
    // An empty text writes no member at all: the expected layout below goes straight from "name"
    // to "list".
    w.member("empty", std::string_view(""));
    w.beginArray("list");
    w.beginObject();
    w.endObject();
    w.beginObject();
    w.member("n", -5);
    w.key("r");
    w.beginObject();
    w.member("x", 1);
    w.endObject();
    w.endObject();
    w.endArray();
    w.endObject();
    // The indent counts the open containers: "x" lies inside the root, the list, an object and
    // "r", so it gets 4 * 4 = 16 spaces. An empty object still takes two lines.
    EXPECT_EQ(text, "{\n"
                    "    \"name\": \"x\",\n"
                    "    \"list\": [\n"
                    "        {\n"
                    "        },\n"
                    "        {\n"
                    "            \"n\": -5,\n"
                    "            \"r\": {\n"
                    "                \"x\": 1\n"
                    "            }\n"
                    "        }\n"
                    "    ]\n"
                    "}\n");
    parsed(text);
}

TEST(UiDescriptionWriter, AKeyAtTheTopOrAnEndTooManyIsALogicError)
{
    std::string text;
    UiDescriptionWriter w(text);
    try {
        // A key needs an open object, and none has been begun. FAIL() returns from the test rather
        // than throwing, so the handler below cannot swallow it.
        w.key("k");
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "JsonWriter::putKey depth == 0");
    }
    try {
        // The refused key left nothing open, so even the first end call is one too many.
        w.endObject();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "JsonWriter: endArray()/endObject() called too many times");
    }
}

TEST(UiDescriptionWriter, NestsBeyondTwoHundredAndFiftySixLevels)
{
    // An array and an object per step: 400 levels, within what the reader
    // takes.
    constexpr int kDepth = 200;
    std::string text;
    UiDescriptionWriter w(text, 0);
    // The root comes on top of the two containers per step, so 2 * 200 + 1 = 401 are open at the
    // deepest point.
    w.beginObject();
    for (int i = 0; i < kDepth; ++i) {
        w.member("a", i);
        w.beginArray("in");
        w.beginObject();
    }
    // Unwinds from the inside: each pass closes the step's object, adds an empty sibling to the
    // same array, then closes the array and is back in the enclosing object. After the last pass
    // only the root is still open.
    for (int i = 0; i < kDepth; ++i) {
        w.endObject();
        // A second element at each depth needs its comma.
        w.beginObject();
        w.endObject();
        w.endArray();
    }
    w.endObject();
    EXPECT_EQ(w.depth(), 0u);
    const JsonValue root = parsed(text);
    const JsonValue* level = &root;
    int depth = 0;
    // Follows element 0, the nested object; element 1 is the empty sibling. The innermost object
    // has no "in", so the lookup gives the default value, which is no array, and the walk stops
    // after 200 steps.
    while (level->isObject() && at(*level, "in").isArray()) {
        ASSERT_EQ(at(*level, "in").elements().size(), 2u) << depth;
        level = &at(*level, "in").elements()[0];
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
}

TEST(UiDescriptionWriter, HelpEntriesLeaveOutTheirEmptyTexts)
{
    korr::HelpIdTable table;
    table["a/full"] = {"a/full", String("Title"), String("Tip"), String("Status"), String("<p/>")};
    table["b/bare"] = {"b/bare", String(), String(), String(), String()};
    // Tip and help are empty while title and status are set, which shows that each text is left
    // out on its own and not only when all are empty.
    table["c/notip"] = {"c/notip", String("T\tCtrl+T"), String(), String("S"), String()};
    std::string text;
    UiDescriptionWriter w(text);
    w.beginObject();
    w.writeHelpIds(table);
    w.endObject();
    const JsonValue root = parsed(text);
    const auto& ids = at(root, "helpIds").elements();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(keysOf(ids[0]), (std::vector<std::string>{"id", "title", "tip", "status", "help"}));
    EXPECT_EQ(keysOf(ids[1]), (std::vector<std::string>{"id"}));
    EXPECT_EQ(at(ids[1], "id").string(), "b/bare");
    EXPECT_EQ(keysOf(ids[2]), (std::vector<std::string>{"id", "title", "status"}));
    // Looks at the raw text because parsing would turn the escape back into a tab and hide how it
    // was written.
    EXPECT_NE(text.find("\"T\\tCtrl+T\""), std::string::npos);
}

TEST(UiDescriptionWriter, ALabelTextDropsMnemonicsAndTheShortcut)
{
    const struct
    {
        // A doubled ampersand is a literal one and a single one is dropped, read from left to
        // right: in "&&&Both" the first two give "&" and the third only marks the B. A lone
        // ampersand at the end vanishes too, and everything from the tab on is cut.
        const char* title;
        const char* text;
    } cases[] = {
        {"&Copy\tCtrl+C", "Copy"},
        {"Save && E&xit", "Save & Exit"},
        {"&&&Both", "&Both"},
        {"Trailing&", "Trailing"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiDescriptionWriter::labelTextOf(String(c.title)).utf8_string(), c.text)
            << c.title;
}

class UiDescriptionWindowsTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion as well, so tests need not clean up themselves. Destroy() on a
    // frame only schedules the deletion; pumping events lets it happen before the next test. The
    // child windows and the attached menu bar go with the frame.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        korr::testing::pumpEvents();
    }
    wxFrame* frame = nullptr;
};

TEST_F(UiDescriptionWindowsTest, MenusListTheirItemsButNotTheRecentFilesNorTheObjectLists)
{
    frame = new wxFrame(nullptr, wxID_ANY, "menus");
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(101, "&Open...\tCtrl+O", "Opens a file");
    file->AppendSeparator();
    file->AppendCheckItem(102, "&Lock");
    auto* recent = new wxMenu;
    recent->Append(103, "&1 /x/a.cal");
    file->AppendSubMenu(recent, "Recent &Calibrations");
    bar->Append(file, "&File");
    auto* maps = new wxMenu;
    auto* fuel = new wxMenu;
    fuel->Append(104, "Edit");
    maps->AppendSubMenu(fuel, "Fuel");
    maps->Append(105, "&All Maps");
    maps->AppendRadioItem(106, "Radio");
    bar->Append(maps, "&Maps");
    frame->SetMenuBar(bar);

    UiMenuSources sources;
    sources.bar = bar;
    sources.recentFiles = recent;
    // Menus are recognised by pointer, not by title, so these must be the very objects that hang
    // in the bar.
    sources.objectMenus = {maps};
    const std::map<int, std::string> helpIds{{101, "actions/open"}, {105, "actions/allMaps"}};
    // An empty string means that the command has no help id. The lambda holds the map by
    // reference, so the map has to live until writeMenus returns.
    sources.commandHelpId = [&](int id) {
        const auto found = helpIds.find(id);
        return found == helpIds.end() ? std::string() : found->second;
    };
    korr::HelpIdTable table;
    table["actions/context/copy"] = {"actions/context/copy", String("&Copy\tCtrl+C"),
                                     String("Copies"), String(), String()};
    table["actions/context/paste"] = {"actions/context/paste", String("&Paste"), String(), String(),
                                      String()};
    // Shares the letters "actions/context" but not the slash after them, so it must stay out of
    // the context commands.
    table["actions/contextual"] = {"actions/contextual", String("Not context"), String(), String(),
                                   String()};
    table["actions/open"] = {"actions/open", String("Open"), String(), String(), String()};

    std::string text;
    UiDescriptionWriter w(text);
    w.beginObject();
    w.writeMenus(sources, table);
    w.endObject();
    const JsonValue root = parsed(text);
    const auto& menus = at(root, "menu").elements();
    // Two menus from the bar, then the "Context" menu built from the help table.
    ASSERT_EQ(menus.size(), 3u);

    EXPECT_EQ(at(menus[0], "label").string(), "&File");
    EXPECT_EQ(at(menus[0], "labelText").string(), "File");
    const auto& items = at(menus[0], "items").elements();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(keysOf(items[0]),
              (std::vector<std::string>{"kind", "label", "labelText", "help", "id", "helpId"}));
    EXPECT_EQ(at(items[0], "label").string(), "&Open...\tCtrl+O");
    EXPECT_EQ(at(items[0], "labelText").string(), "Open...");
    EXPECT_EQ(at(items[0], "id").number().asDouble(), 101.0);
    EXPECT_EQ(at(items[0], "helpId").string(), "actions/open");
    EXPECT_EQ(keysOf(items[1]), (std::vector<std::string>{"kind"}));
    EXPECT_EQ(at(items[1], "kind").string(), "separator");
    EXPECT_EQ(at(items[2], "kind").string(), "check");
    EXPECT_EQ(at(items[3], "kind").string(), "menu");
    EXPECT_TRUE(at(items[3], "items").type() == JsonValue::Undefined)
        << "the recent files are not listed";

    // The object list: as many objects as items, empty without help id.
    const auto& mapItems = at(menus[1], "items").elements();
    // The submenu "Fuel" and the radio item have no help id and become empty objects, which keeps
    // each position in step with the real menu; only "All Maps" carries its id.
    ASSERT_EQ(mapItems.size(), 3u);
    EXPECT_TRUE(mapItems[0].members().empty());
    EXPECT_EQ(at(mapItems[1], "helpId").string(), "actions/allMaps");
    EXPECT_TRUE(at(mapItems[1], "items").type() == JsonValue::Undefined);
    EXPECT_TRUE(mapItems[2].members().empty());

    EXPECT_EQ(at(menus[2], "label").string(), "Context");
    EXPECT_EQ(at(menus[2], "labelText").string(), "Context");
    const auto& context = at(menus[2], "items").elements();
    ASSERT_EQ(context.size(), 2u);
    // Context commands come from the table, not from a menu item, so they have no numeric "id".
    // Their "help" is filled from the entry's tip: "Copies" here, and no key for Paste, whose tip
    // is empty.
    EXPECT_EQ(keysOf(context[0]),
              (std::vector<std::string>{"kind", "helpId", "label", "labelText", "help"}));
    EXPECT_EQ(at(context[0], "label").string(), "&Copy\tCtrl+C");
    EXPECT_EQ(at(context[0], "labelText").string(), "Copy");
    EXPECT_EQ(at(context[1], "helpId").string(), "actions/context/paste");
    EXPECT_TRUE(at(context[1], "help").type() == JsonValue::Undefined);
}

TEST_F(UiDescriptionWindowsTest, AWindowDescribesItselfAndTheWindowsBelowIt)
{
    frame = new wxFrame(nullptr, wxID_ANY, "Top \"frame\"", wxPoint(20, 30), wxSize(400, 300));
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "thePanel");
    auto* button = new wxButton(panel, 4242, "Go", wxPoint(10, 12), wxSize(80, 30));
    korr::HelpIdData& entry = korr::defineHelpId("uidescriptiontest/go");
    korr::AssignHelpId(entry, button);
    button->SetToolTip("Starts it");
    frame->Show();
    korr::testing::pumpEvents();

    std::string text;
    UiDescriptionWriter w(text);
    w.beginObject();
    w.beginArray("windows");
    // Writes one object as an array element, so the array must already be open; child windows nest
    // in it under "windows".
    w.writeWindow(*frame);
    w.endArray();
    w.endObject();
    const JsonValue root = parsed(text);
    const JsonValue& top = at(root, "windows").elements().at(0);
    EXPECT_EQ(at(top, "label").string(), "Top \"frame\"");
    EXPECT_EQ(at(top, "type").string(), "wxFrame");
    const JsonValue& panelObject = at(top, "windows").elements().at(0);
    EXPECT_EQ(at(panelObject, "name").string(), "thePanel");
    EXPECT_EQ(at(panelObject, "type").string(), "wxPanel");
    const JsonValue& buttonObject = at(panelObject, "windows").elements().at(0);
    EXPECT_EQ(keysOf(buttonObject),
              (std::vector<std::string>{"id", "label", "name", "tip", "type", "helpId", "rect",
                                        "screen", "client"}));
    EXPECT_EQ(at(buttonObject, "id").number().asDouble(), 4242.0);
    EXPECT_EQ(at(buttonObject, "tip").string(), "Starts it");
    EXPECT_EQ(at(buttonObject, "helpId").string(), "uidescriptiontest/go");
    const JsonValue& rect = at(buttonObject, "rect");
    EXPECT_EQ(keysOf(rect), (std::vector<std::string>{"x", "y", "w", "h"}));
    // "rect" is relative to the parent panel and so repeats the position given at creation,
    // whereas "screen" depends on where the desktop put the frame and is compared with the live
    // window.
    EXPECT_EQ(at(rect, "x").number().asDouble(), 10.0);
    EXPECT_EQ(at(rect, "y").number().asDouble(), 12.0);
    const wxRect screen = button->GetScreenRect();
    EXPECT_EQ(at(at(buttonObject, "screen"), "x").number().asDouble(), double(screen.x));
    EXPECT_EQ(at(at(buttonObject, "client"), "w").number().asDouble(),
              double(button->GetClientSize().x));
}

TEST(UiDescriptionWriterFile, AFileIsReplacedOnlyWhenComplete)
{
    korr::testing::TempDir dir;
    const fs::path target = dir / "ui.json";
    korr::testing::writeFile(target, "earlier");
    {
        // Leaving this scope without commit() must discard the output, so the target is read only
        // after the writer is gone.
        UiDescriptionWriter w(korr::testing::pathText(target));
        w.beginObject();
        w.member("a", 1);
        // Ends without commit, as when writing fails part way.
    }
    EXPECT_EQ(korr::testing::readFile(target), "earlier");
    {
        UiDescriptionWriter w(korr::testing::pathText(target));
        w.beginObject();
        w.member("a", 1);
        w.endObject();
        w.commit();
    }
    EXPECT_EQ(korr::testing::readFile(target), "{\n    \"a\": 1\n}\n");
    // Lists the folder to show that neither the abandoned nor the committed writer left another
    // file beside the target.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"ui.json"});
    // A missing parent folder is neither created nor ignored: the failure shows as an exception at
    // once, before anything is written.
    EXPECT_ANY_THROW(UiDescriptionWriter(korr::testing::pathText(dir / "missing" / "ui.json")));
}

} // namespace uidescriptionwritertest
