// The wizard record: its archive form, the bounds of what it reads, its
// steps grid, and its file.
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardUI.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace txcore {
namespace {

using korr::String;

// Passing null leaves the runner out, so the text comes from the record alone. A layout that was
// read earlier is still part of it.
std::string written(UserWizard& wizard)
{
    return wizard.fileText(nullptr).toStdString();
}

// Goes through the same bounds and root checks as any wizard text, so refused input leaves here as
// a korr::Exception.
std::shared_ptr<UserWizard> read(const std::string& xml)
{
    return UserWizard::loadText(String::fromUtf8(xml));
}

// The position of each text in `xml`, which must hold them in this order.
void expectInOrder(const std::string& xml, const std::vector<std::string>& parts)
{
    // Each search starts where the last match ended, so a text that occurs only before its
    // predecessor counts as not found.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = xml.find(part, at);
        // An ASSERT returns from this helper only; the calling test goes on with its next check.
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << xml;
        at = found + part.size();
    }
}

TEST(UserWizardRecord, ANewWizardWritesItsDefaultsInTheArchiveOrder)
{
    const korr::gui::wx::ProgramGraphicsScope graphics;
    UserWizard wizard;
    wizard.title = String("Boost");
    wizard.script_id = "boost";
    const std::string xml = written(wizard);
    expectInOrder(xml, {"title=\"Boost\"", "script_id=\"boost\"", "save_geometry=\"0\"",
                        "show_in_menu=\"1\"", "show_steps_sidebar=\"1\"",
                        "allow_step_select=\"0\"", "show_button_strip=\"1\"",
                        "show_back_button=\"1\"", "show_next_button=\"1\"",
                        "show_finish_button=\"1\"", "show_cancel_button=\"1\"",
                        "show_help_button=\"0\"", "show_custom_button=\"0\"", "finish_text=\"\"",
                        "custom_button_text=\"\"", "custom_button_action=\"\"", "help_url=\"\""});
    // This second call searches from the start of the text again, so the elements are ordered
    // among themselves but not against the attributes above.
    expectInOrder(xml, {"<icon", "windows.png", "<description", "<steps/>", "<help_html",
                        "<layout/>"});
    // The search covers the whole text, so an attribute whose name merely contains "length" would
    // fail here too.
    EXPECT_EQ(xml.find("length"), std::string::npos) << "no steps: no length";
    // finish_text is written empty, yet the caption is "&Finish": the fallback is applied when the
    // caption is asked for and never stored in the record.
    EXPECT_EQ(wizard.finishCaption(), String("&Finish"));
    EXPECT_EQ(wizard.customCaption(), String("&Custom"));
}

TEST(UserWizardRecord, EveryMemberSurvivesARoundTripAndTextsAreCData)
{
    UserWizard wizard;
    // The title goes into an attribute, so its angle brackets must be escaped on writing and
    // restored on reading.
    wizard.title = String("Idle <setup>");
    wizard.script_id = "idle";
    // A line break, tags and an ampersand in one text: the CDATA form has to carry all three
    // unchanged.
    wizard.description = String("Two lines\nwith <b>markup</b> & more");
    wizard.help_html = String("<p>Help</p>");
    wizard.help_url = String("https://example.com/help");
    wizard.finish_text = String("Done");
    wizard.custom_button_text = String("Reset");
    wizard.custom_button_action = String("wizard/other");
    // The six flags set from here on are each the opposite of what a new wizard writes. A flag
    // that was lost on writing or reading would come back as its default and fail below.
    wizard.show_in_menu = false;
    wizard.allow_step_select = true;
    wizard.show_help_button = true;
    wizard.show_custom_button = true;
    wizard.show_cancel_button = false;
    wizard.save_geometry = true;
    UserWizardStep step;
    step.title = String("First");
    step.script_id = "first";
    step.next = "second";
    step.show_in_list = false;
    wizard.steps.append(step);
    const std::string xml = written(wizard);
    EXPECT_NE(xml.find("<![CDATA[Two lines"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<![CDATA[<p>Help</p>]]>"), std::string::npos) << xml;

    const auto back = read(xml);
    EXPECT_EQ(back->title, wizard.title);
    EXPECT_EQ(back->script_id, "idle");
    EXPECT_EQ(back->description, wizard.description);
    EXPECT_EQ(back->help_html, wizard.help_html);
    EXPECT_EQ(back->help_url, wizard.help_url);
    EXPECT_EQ(back->finishCaption(), String("Done"));
    EXPECT_EQ(back->customCaption(), String("Reset"));
    EXPECT_EQ(back->custom_button_action, wizard.custom_button_action);
    EXPECT_FALSE(back->show_in_menu);
    EXPECT_TRUE(back->allow_step_select);
    EXPECT_TRUE(back->show_help_button);
    EXPECT_TRUE(back->show_custom_button);
    EXPECT_FALSE(back->show_cancel_button);
    EXPECT_TRUE(back->save_geometry);
    ASSERT_EQ(back->steps.count(), 1);
    // A step read without a uuid gets a fresh one, so equality shows that the uuid was written and
    // read back, not made anew.
    EXPECT_EQ(back->steps.at(0).uuid, wizard.steps.at(0).uuid);
    EXPECT_EQ(back->steps.at(0).title, String("First"));
    EXPECT_EQ(back->steps.at(0).next, "second");
    EXPECT_FALSE(back->steps.at(0).show_in_list);
    // Comparing the whole text also covers what is not compared one by one above, such as the
    // step's script_id.
    EXPECT_EQ(written(*back), xml);
}

TEST(UserWizardRecord, TheItemsDecideTheStepsAndStepsWithoutUuidGetFreshOnes)
{
    // The length attribute claims five steps while three items follow. The items win, and writing
    // puts out the true count of 3.
    const auto wizard = read("<wizard><steps length=\"5\"><item title=\"A\"/><item title=\"B\"/>"
                             "<item title=\"C\" uuid=\"kept\"/></steps></wizard>");
    ASSERT_EQ(wizard->steps.count(), 3);
    // Lower-case hex digits in groups of 8, 4, 4, 4 and 12. regex_match needs the whole uuid to
    // fit, not just a part of it.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(wizard->steps.at(0).uuid, form)) << wizard->steps.at(0).uuid;
    EXPECT_TRUE(std::regex_match(wizard->steps.at(1).uuid, form));
    EXPECT_NE(wizard->steps.at(0).uuid, wizard->steps.at(1).uuid);
    // A uuid that is given is kept as it stands, even when it does not have the generated form.
    EXPECT_EQ(wizard->steps.at(2).uuid, "kept");
    EXPECT_TRUE(wizard->steps.at(0).show_in_list) << "a new step's default";
    EXPECT_NE(written(*wizard).find("length=\"3\""), std::string::npos);
}

TEST(UserWizardRecord, ReadingEmptiesTheStepsAndDropsALayoutTheElementLacks)
{
    const std::string withLayout =
        "<wizard title=\"T\"><steps><item/></steps>"
        "<layout><wizard_layout width_dp=\"600\" height_dp=\"300\"/></layout></wizard>";
    // One object is read into twice. Reading through loadText would give a new wizard each time
    // and could not show what a second read keeps or drops.
    UserWizard wizard;
    {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(String::fromUtf8(withLayout));
        // Declared after the archive it refers to, so it is destroyed first when the block ends.
        korr::ArchiveElement root(L"wizard", archive);
        wizard.serialize(archive);
    }
    ASSERT_TRUE(wizard.hasLayout());
    EXPECT_NE(written(wizard).find("<wizard_layout width_dp=\"600\" height_dp=\"300\"/>"),
              std::string::npos);
    korr::ArchiveXml again(korr::ArchiveRead);
    again.readFromString(String("<wizard show_in_menu=\"0\"/>"));
    korr::ArchiveElement root(L"wizard", again);
    wizard.serialize(again);
    // The two kinds of member behave differently on a second read: steps and layout are reset when
    // the element has none, while plain attributes such as the title keep their old value.
    EXPECT_FALSE(wizard.hasLayout());
    EXPECT_EQ(wizard.steps.count(), 0);
    EXPECT_EQ(wizard.title, String("T")) << "an absent attribute keeps the member";
    EXPECT_FALSE(wizard.show_in_menu);
}

TEST(UserWizardRecord, WhatTheRecordDoesNotKnowIsWrittenBack)
{
    // Holds an unknown attribute and an unknown element with a child of its own, placed before the
    // known steps element.
    const auto wizard = read("<wizard title=\"T\" colour=\"red\"><extra kind=\"page\"><x/></extra>"
                             "<steps/></wizard>");
    const std::string xml = written(*wizard);
    EXPECT_NE(xml.find("colour=\"red\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<extra kind=\"page\">"), std::string::npos) << xml;
    // The second text is compared with the first written one, not with the input, because the
    // first writing adds the defaults the input left out.
    EXPECT_EQ(written(*read(xml)), xml) << "a second round trip changes nothing";
}

TEST(UserWizardRecord, AFileBeyondABoundIsRefusedWhole)
{
    const std::string longTitle(UserWizard::kMaxTextLength + 1, 'x');
    std::string manySteps = "<wizard><steps>";
    // The <= is deliberate: it appends one item more than the bound. With a bound of 3, i would
    // run from 0 to 3 and give four items.
    for (std::size_t i = 0; i <= UserWizard::kMaxSteps; ++i)
        manySteps += "<item/>";
    manySteps += "</steps></wizard>";
    const std::string longHelp(UserWizard::kMaxLongTextLength + 1, 'h');
    // A braced list in a range-for needs a single element type, hence the explicit std::string
    // around the two plain literals. Those two cases are a wrong root element and text that ends
    // with its elements still open.
    for (const std::string& xml :
         {"<wizard title=\"" + longTitle + "\"/>", "<wizard script_id=\"" + longTitle + "\"/>",
          "<wizard><steps><item title=\"" + longTitle + "\"/></steps></wizard>", manySteps,
          "<wizard><help_html><![CDATA[" + longHelp + "]]></help_html></wizard>",
          std::string("<notawizard/>"), std::string("<wizard><steps>")}) {
        // The texts can be very long, so the trace shows only the first 60 and last 40 characters.
        // The size check keeps the unsigned subtraction from wrapping: "<notawizard/>" has 13
        // characters, and 13 - 40 would be a huge offset.
        SCOPED_TRACE(xml.substr(0, 60) + " ... " + xml.substr(xml.size() > 40 ? xml.size() - 40 : 0));
        EXPECT_THROW(read(xml), korr::Exception);
    }
    // At the bounds the file reads.
    const std::string atBound(UserWizard::kMaxTextLength, 'x');
    // The bound is inclusive: kMaxTextLength characters are read in full, one more is refused.
    EXPECT_EQ(read("<wizard title=\"" + atBound + "\"/>")->title.length(), atBound.size());
}

TEST(UserWizardSteps, TypedTextIsStoredAsTheColumnAsks)
{
    // One typed text and the four fields expected after it. A commit may touch only the field of
    // its own column, so the other three must stay empty.
    struct Case
    {
        int column;
        const char* typed;
        const char* title;
        const char* id;
        const char* prev;
        const char* next;
    };
    using T = UserWizardStepModelTraits;
    // Titles are stored as typed. The three id columns lower-case the text and put an underscore
    // for a space, an exclamation mark or a leading digit, while '-', '.' and '$' pass: "1st Step"
    // becomes "_st_step" and "Last step!" becomes "last_step_".
    for (const Case& c : {
             Case{T::TitleColumn, "Step One", "Step One", "", "", ""},
             Case{T::IdColumn, "Hello World", "", "hello_world", "", ""},
             Case{T::IdColumn, "1st Step", "", "_st_step", "", ""},
             Case{T::IdColumn, "a-b.c$D", "", "a-b.c$d", "", ""},
             Case{T::PreviousColumn, "Intro Page", "", "", "intro_page", ""},
             Case{T::NextColumn, "Last step!", "", "", "", "last_step_"},
         }) {
        SCOPED_TRACE(c.typed);
        // A new model for each case, so nothing from an earlier commit can fill the fields
        // expected to be empty.
        UserWizardStepModel model;
        model.append(UserWizardStep());
        int changed = 0;
        model.changed.connect([&](const korr::ModelSelection&, const korr::Model*) { ++changed; });
        bool writingBackSeen = false;
        // The flag is sampled while the signal is being raised, because it is true only then: by
        // the time commitText returns it must be false again.
        model.changed.connect([&](const korr::ModelSelection&, const korr::Model*) {
            writingBackSeen = model.traits().writingBack;
        });
        ASSERT_TRUE(model.commitText(0, c.column, String::fromUtf8(c.typed)));
        EXPECT_EQ(model.at(0).title, String::fromUtf8(c.title));
        EXPECT_EQ(model.at(0).script_id, c.id);
        EXPECT_EQ(model.at(0).prev, c.prev);
        EXPECT_EQ(model.at(0).next, c.next);
        EXPECT_EQ(changed, 1);
        EXPECT_TRUE(writingBackSeen);
        EXPECT_FALSE(model.traits().writingBack);
    }
    UserWizardStepModel model;
    // With no rows, row 0 is out of range; the commit answers false and does not throw.
    EXPECT_FALSE(model.commitText(0, T::TitleColumn, String("x"))) << "no row";
}

TEST(UserWizardSteps, TheColumnsAndTheShowInListCell)
{
    UserWizardStepModel model;
    UserWizardStep step;
    step.script_id = "s";
    model.append(step);
    std::vector<std::string> titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.push_back(model.columnTitle(c).toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Title", "ID", "Previous", "Next", "Show in list"}));
    // Column 4 is the last of the titles above, "Show in list".
    const korr::ModelIndex shown = model.index(0, 4);
    EXPECT_EQ(model.text(shown, korr::DisplayRole), String("Yes"));
    // The cell takes a number and stores a bool. The display role then words it as Yes or No,
    // while the value role gives the bool itself.
    EXPECT_TRUE(model.setData(shown, korr::Variant(0), korr::ValueRole));
    EXPECT_FALSE(model.at(0).show_in_list);
    EXPECT_EQ(model.text(shown, korr::DisplayRole), String("No"));
    EXPECT_EQ(model.data(shown, korr::ValueRole).toBool(), false);
}

TEST(UserWizardSteps, MovingAnEdgeRowOutwardsChangesNothing)
{
    UserWizardStepModel model;
    for (const char* id : {"a", "b", "c"}) {
        UserWizardStep step;
        step.script_id = id;
        model.append(step);
    }
    // Row 1 could move up on its own, but row 0 of the same selection cannot, so the whole move is
    // refused and the rows keep their order.
    korr::ModelSelection top;
    top.add(model.index(0, 0));
    top.add(model.index(1, 0));
    EXPECT_FALSE(model.moveRows(top, -1));
    korr::ModelSelection bottom;
    bottom.add(model.index(1, 0));
    bottom.add(model.index(2, 0));
    EXPECT_FALSE(model.moveRows(bottom, 1));
    EXPECT_EQ(model.at(0).script_id, "a");
    EXPECT_EQ(model.at(1).script_id, "b");
    EXPECT_EQ(model.at(2).script_id, "c");
    // Rows 1 and 2 move up together past row 0, turning a, b, c into b, c, a.
    EXPECT_TRUE(model.moveRows(bottom, -1));
    EXPECT_EQ(model.at(0).script_id, "b");
}

// Gives each test a wizard with one step and a live runner for it, because saving takes the layout
// from a runner. The record starts without a layout of its own.
class UserWizardFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host frame comes first as the parent that create needs, and the wizard is filled
        // before the runner is built on it.
        host_ = new wxFrame(nullptr, wxID_ANY, "host");
        wizard_ = std::make_shared<UserWizard>();
        wizard_->title = String("Fuel");
        wizard_->script_id = "fuel";
        UserWizardStep step;
        step.script_id = "one";
        wizard_->steps.append(step);
        ui_ = std::make_unique<UserWizardUI>(wizard_, UserWizardMode::EditInDialog);
        ui_->create(host_);
    }
    void TearDown() override
    {
        // The panel is closed and the runner released while the host still exists. Destroy comes
        // next, and the queue is run last so that no posted call is left for the next test.
        ui_->closePanel();
        ui_.reset();
        host_->Destroy();
        korr::testing::runPendingCalls();
    }
    // Declared first, so it is set up before the other members and outlives them.
    const korr::gui::wx::ProgramGraphicsScope graphics_;
    wxFrame* host_ = nullptr;
    std::shared_ptr<UserWizard> wizard_;
    std::unique_ptr<UserWizardUI> ui_;
    korr::testing::TempDir dir_;
};

TEST_F(UserWizardFile, ASavedFileImportsBackEqualWithTheLiveLayout)
{
    const auto path = dir_ / "fuel.korrwizard";
    // The size is set on the runner only. Finding it in the file shows that saveFile takes the
    // live layout, not one kept in the record.
    ui_->setContentSizeDp(640, 480);
    wizard_->saveFile(String(path.string()), *ui_);
    const std::string text = korr::testing::readFile(path);
    EXPECT_NE(text.find("<wizard_layout width_dp=\"640\" height_dp=\"480\""), std::string::npos)
        << text;
    const auto back = UserWizard::loadFile(String(path.string()));
    EXPECT_EQ(back->title, String("Fuel"));
    ASSERT_EQ(back->steps.count(), 1);
    EXPECT_EQ(back->steps.at(0).uuid, wizard_->steps.at(0).uuid);
    EXPECT_TRUE(back->hasLayout());
    // What was read writes the same file again.
    const auto again = dir_ / "again.korrwizard";
    // This runner starts from the layout that was read. Had create not applied it, the runner
    // would save its own starting size and the two files would differ.
    UserWizardUI other(back, UserWizardMode::EditInDialog);
    auto* window = new wxFrame(nullptr, wxID_ANY, "other");
    other.create(window);
    EXPECT_EQ(other.widthDp(), 640);
    back->saveFile(String(again.string()), other);
    EXPECT_EQ(korr::testing::readFile(again), text);
    other.closePanel();
    window->Destroy();
}

TEST_F(UserWizardFile, ATargetThatCannotBeReplacedStaysWholeAndTheErrorNamesIt)
{
    // Both parts matter: the save must throw, and the message must carry the full path.
    const auto expectRefused = [this](const std::filesystem::path& path) {
        try {
            wizard_->saveFile(String(path.string()), *ui_);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const korr::Exception& error) {
            EXPECT_EQ(error.message(), String("Failed to overwrite ") + String(path.string()));
        }
    };
    // A folder of that name, with a file in it.
    const auto folder = dir_ / "taken.korrwizard";
    // A folder with content cannot give way to a file of the same name. The file inside shows that
    // the refused save removed nothing.
    korr::testing::writeFile(folder / "inside.txt", "kept");
    expectRefused(folder);
    EXPECT_EQ(korr::testing::readFile(folder / "inside.txt"), "kept");
    if (::geteuid() == 0)
        return; // root writes into a read-only folder
    const auto locked = dir_ / "locked";
    std::filesystem::create_directories(locked);
    const auto path = locked / "fuel.korrwizard";
    // Only the folder loses its write permission; the file itself stays writable. A save that
    // wrote straight into the file would succeed and change "old content", so this case tells the
    // two ways of saving apart.
    korr::testing::writeFile(path, "old content");
    ::chmod(locked.c_str(), 0555);
    expectRefused(path);
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(korr::testing::readFile(path), "old content");
}

TEST_F(UserWizardFile, ExportShowsAFailureAndReportsIt)
{
    // Keeps the message box from waiting for a click; its text can still be read through
    // lastMessage.
    korr::gui::wx::SilentModeScope silent;
    const auto missing = dir_ / "no" / "such" / "folder" / "x.korrwizard";
    // The result is true when the export failed and false when it worked, so callers must not read
    // it as success.
    EXPECT_TRUE(wizard_->exportTo(host_, String(missing.string()), *ui_));
    EXPECT_EQ(korr::lastMessage(), String("Failed to overwrite ") + String(missing.string()));
    // Without this the text of the first failure would still be there and the empty check below
    // would fail.
    korr::clearLastMessage();
    EXPECT_FALSE(wizard_->exportTo(host_, String((dir_ / "ok.korrwizard").string()), *ui_));
    EXPECT_TRUE(korr::lastMessage().empty());
}

TEST(UserWizardFileFilter, NamesTheExtensionTwice)
{
    // The wx file dialog form: the text shown to the user, a bar, then the pattern that filters.
    // The pattern stands in both halves.
    EXPECT_EQ(UserWizard::fileFilter(), String("Wizards (*.korrwizard)|*.korrwizard"));
}

} // namespace
} // namespace txcore
