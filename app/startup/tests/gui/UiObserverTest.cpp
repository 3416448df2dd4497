// The observer's account of shown windows, and its answers: only when asked,
// only when the environment names its folder.
#include "app/startup/UiObserver.h"

#include "app/status_panes/StatePanes.h"
#include "core/foundation/json/JsonValue.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/TaskButton.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

namespace fs = std::filesystem;
using korr::JsonValue;

// The pointer leads into `value`, which must therefore outlive it. A missing key gives null, which
// lets callers tell absent from empty.
const JsonValue* member(const JsonValue& value, std::string_view key)
{
    const auto found = value.find(key);
    return found == value.members().end() ? nullptr : &found->value;
}

// A missing member and one that is not a string both read as empty, so a comparison with a
// non-empty text fails cleanly instead of crashing.
std::string text(const JsonValue& value, std::string_view key)
{
    const JsonValue* m = member(value, key);
    return m && m->isString() ? m->string() : std::string();
}

// Missing or not a number reads as -1, which cannot be mistaken for the 0 and 1 of the flags
// checked below.
double number(const JsonValue& value, std::string_view key)
{
    const JsonValue* m = member(value, key);
    return m && m->isNumber() ? m->number().asDouble() : -1;
}

// The first window below `window` (itself included) named `name`.
const JsonValue* named(const JsonValue& window, const std::string& name)
{
    // The window itself is tried before its children, and each child's whole subtree before the
    // next child, so with duplicate names the outermost on a branch wins.
    if (text(window, "name") == name)
        return &window;
    if (const JsonValue* children = member(window, "children"))
        for (const JsonValue& child : children->elements())
            if (const JsonValue* found = named(child, name))
                return found;
    return nullptr;
}

// The shown top-level window of the account titled `title`.
const JsonValue* topTitled(const JsonValue& account, const std::string& title)
{
    // Needs an account that has a "windows" member. Only the top level is searched, not the
    // children.
    for (const JsonValue& top : member(account, "windows")->elements())
        if (text(top, "title") == title)
            return &top;
    return nullptr;
}

JsonValue account()
{
    JsonValue parsed;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(parsed.parse(txcore::describeUi()).code, korr::parsers::ErrorCode::None);
    return parsed;
}

// Holds the frames so that they are removed even when an ASSERT leaves a test early. A test that
// makes none leaves both pointers null, and the teardown skips them.
class UiObserverTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (wxFrame* frame : {shown, hidden})
            if (frame)
                frame->Destroy();
        // Destroy only queues a top-level window for deletion, so the event loop needs a turn
        // before the next test looks at the shown windows.
        korr::testing::settle();
    }
    wxFrame* shown = nullptr;
    wxFrame* hidden = nullptr;
};

// Each kind of window says what it shows; hidden windows are left out.
TEST_F(UiObserverTest, theAccountSaysWhatEachShownWindowShows)
{
    shown = new wxFrame(nullptr, wxID_ANY, "Observed", wxPoint(30, 30), wxSize(500, 400));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The ampersand marks the keyboard mnemonic; the account is expected to give the label without
    // it, as "Tick".
    auto* tick = new wxCheckBox(shown, wxID_ANY, "&Tick", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "tick");
    tick->SetValue(true);
    auto* off = new wxButton(shown, wxID_ANY, "&Ok", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "ok");
    off->Disable();
    auto* field = new wxTextCtrl(shown, wxID_ANY, "9.5", wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "field");
    const wxString choices[] = {"Log Playback", "Other"};
    auto* choice = new wxChoice(shown, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, choices, 0,
                                wxDefaultValidator, "choice");
    choice->SetSelection(1);
    auto* pane = new txcore::PcLoggingStatePane(shown);
    pane->setState(2);
    korr::gui::wx::TaskDescription discard;
    discard.title = korr::String("Discard");
    discard.note = korr::String("Do not save");
    auto* task = new korr::gui::wx::TaskButton(shown, wxID_ANY, discard);
    task->SetName("task");
    auto* gone = new wxButton(shown, wxID_ANY, "Gone", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "gone");
    gone->Hide();
    auto* list = new wxListCtrl(shown, wxID_ANY, wxDefaultPosition, wxSize(300, 120),
                                wxLC_REPORT, wxDefaultValidator, "list");
    list->AppendColumn("Version", wxLIST_FORMAT_LEFT, 120);
    list->AppendColumn("Date", wxLIST_FORMAT_LEFT, 100);
    // Inserting at the current count appends, so the rows keep this order: "M1 1.02" is row 0 and
    // "M1 1.01" row 1.
    for (const char* version : {"M1 1.02", "M1 1.01"}) {
        const long row = list->InsertItem(list->GetItemCount(), version);
        list->SetItem(row, 1, row == 0 ? "01/01/21" : "01/01/22");
    }
    // The list's type is spelled out because the pointers have different classes and no common
    // type could be deduced.
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{tick, off, field, choice, pane, task, list})
        sizer->Add(window);
    shown->SetSizer(sizer);
    shown->Show();
    // A wxFrame starts hidden, and this one never gets a Show, so the account must not mention it.
    hidden = new wxFrame(nullptr, wxID_ANY, "Hidden");
    // Positions are compared below, so the frame has to be on the screen and its layout settled
    // before the account is taken.
    ASSERT_TRUE(korr::testing::settleUntil([&] { return shown->IsShownOnScreen(); }));
    korr::testing::settle();

    // Kept in a local for the whole test, since every pointer found below leads into it.
    const JsonValue ui = account();
    const JsonValue* top = topTitled(ui, "Observed");
    ASSERT_NE(top, nullptr) << txcore::describeUi().substr(0, 2000);
    EXPECT_EQ(topTitled(ui, "Hidden"), nullptr);
    EXPECT_EQ(text(*top, "type"), "wxFrame");
    const JsonValue* screen = member(*top, "screen");
    ASSERT_TRUE(screen && screen->isArray() && screen->elements().size() == 4);
    // The account's rectangle is x, y, width, height, so index 0 is compared with x and index 3
    // with the height.
    const wxRect place = shown->GetScreenRect();
    EXPECT_EQ(screen->elements()[0].number().asDouble(), place.x);
    EXPECT_EQ(screen->elements()[3].number().asDouble(), place.height);

    // A row with a text compares strings and ignores its number; a row with a null text compares
    // the number. Flags are therefore expected as 0 or 1, as for the disabled "ok" button.
    const struct
    {
        const char* name;
        const char* key;
        const char* text;
        double number;
    } cases[] = {
        {"tick", "label", "Tick", -1},    {"tick", "checked", nullptr, 1},
        {"tick", "enabled", nullptr, 1},  {"ok", "label", "Ok", -1},
        {"ok", "enabled", nullptr, 0},    {"field", "value", "9.5", -1},
        {"choice", "value", "Other", -1}, {"PcLoggingStatePane", "pane", "PC Logging ON", -1},
        {"task", "label", "Discard", -1}, {"task", "note", "Do not save", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.key);
        const JsonValue* window = named(*top, c.name);
        ASSERT_NE(window, nullptr);
        if (c.text)
            EXPECT_EQ(text(*window, c.key), c.text);
        else
            EXPECT_EQ(number(*window, c.key), c.number);
    }
    const JsonValue* items = member(*named(*top, "choice"), "items");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->elements().size(), 2u);
    EXPECT_EQ(items->elements()[0].string(), "Log Playback");
    EXPECT_EQ(named(*top, "gone"), nullptr) << "a hidden child is left out";
    // A report of two columns: each row's texts, and the headers above the
    // first row, side by side.
    {
        const JsonValue* report = named(*top, "list");
        ASSERT_NE(report, nullptr);
        const auto& cells = member(*report, "cells")->elements();
        ASSERT_EQ(cells.size(), 2u);
        // There is one cell per row, not per column: its "text" is the first column's, and "texts"
        // holds both columns in order.
        EXPECT_EQ(text(cells[1], "text"), "M1 1.01");
        const auto& texts = member(cells[1], "texts")->elements();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].string(), "01/01/22");
        const auto& columns = member(*report, "columns")->elements();
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(text(columns[1], "title"), "Date");
        const auto rect = [](const JsonValue& value) {
            std::vector<double> r;
            for (const JsonValue& v : member(value, "screen")->elements())
                r.push_back(v.number().asDouble());
            return r;
        };
        const std::vector<double> first = rect(cells[0]);
        const std::vector<double> date = rect(columns[1]);
        const std::vector<double> version = rect(columns[0]);
        ASSERT_EQ(date.size(), 4u);
        // The first column was made 120 wide, so the second header must start exactly 120 to the
        // right of the first.
        EXPECT_EQ(date[0], version[0] + 120);
        EXPECT_GT(date[3], 0);
        // Top plus height is the header's lower edge, which may touch the first row's top but not
        // pass it.
        EXPECT_LE(date[1] + date[3], first[1]) << "the header lies above the first row";
    }
    // No simulator runs: the ECU part is empty.
    const JsonValue* ecu = member(ui, "ecu");
    // The member must be present even with nothing to tell, as an empty object and not as a
    // missing key.
    ASSERT_NE(ecu, nullptr);
    EXPECT_TRUE(ecu->isObject() && ecu->members().empty());
}

// The answer is written only when asked, and the question is taken away
// once it is there; without the variable there is no observer.
TEST_F(UiObserverTest, itAnswersOnlyWhenAskedInTheFolderTheEnvironmentNames)
{
    // Declared before the observer, so the observer is destroyed first and the folder outlasts it.
    korr::testing::TempDir folder;
    const char* before = std::getenv(txcore::UiObserver::kVariable);
    // Copied into a string because the pointer from getenv may no longer hold once the environment
    // is changed.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    unsetenv(txcore::UiObserver::kVariable);
    EXPECT_EQ(txcore::UiObserver::fromEnvironment(), nullptr);
    // An empty value counts the same as an unset variable: no observer.
    setenv(txcore::UiObserver::kVariable, "", 1);
    EXPECT_EQ(txcore::UiObserver::fromEnvironment(), nullptr);
    setenv(txcore::UiObserver::kVariable, folder.path().c_str(), 1);
    std::unique_ptr<txcore::UiObserver> observer = txcore::UiObserver::fromEnvironment();
    // Put back before the first ASSERT that could leave the test, so later tests see the
    // environment as it was. The observer must have taken the folder's name by now, as the check
    // of folder() shows.
    if (saved)
        setenv(txcore::UiObserver::kVariable, saved->c_str(), 1);
    else
        unsetenv(txcore::UiObserver::kVariable);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->folder(), folder.path().string());

    observer->answerIfAsked();
    EXPECT_FALSE(fs::exists(folder / "ui.json")) << "an answer without a question";
    // The file's presence is the question and its content does not matter: here it holds a word,
    // further down it is empty.
    korr::testing::writeFile(folder / "ask", "anything");
    observer->answerIfAsked();
    EXPECT_FALSE(fs::exists(folder / "ask"));
    JsonValue answer;
    ASSERT_EQ(answer.parse(korr::testing::readFile(folder / "ui.json")).code,
              korr::parsers::ErrorCode::None);
    // These members are expected in every answer, even though this test opens no window of its
    // own.
    for (const char* key : {"windows", "native", "menuBar", "menus", "ecu"})
        EXPECT_NE(member(answer, key), nullptr) << key;
    // The timer asks by itself, in the event loop.
    korr::testing::writeFile(folder / "ask", "");
    // Nobody calls answerIfAsked() this time; the wait runs the event loop, and the question's
    // disappearance shows that the timer took it.
    EXPECT_TRUE(korr::testing::settleUntil([&] { return !fs::exists(folder / "ask"); }))
        << "the timer did not answer";
    std::error_code error;
    // Neither the question nor any working file may stay beside the answer.
    for (const auto& entry : fs::directory_iterator(folder.path(), error))
        EXPECT_EQ(entry.path().filename(), "ui.json") << "only the answer is left";
}

} // namespace
