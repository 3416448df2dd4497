#include "app/wizards/UserWizardImport.h"

#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace txcore {
namespace {

using Decision = UserWizardImportDecision;
namespace gw = korr::gui::wx;

struct FakePrompts : IUserWizardImportPrompts
{
    std::vector<Answer> answers;
    std::vector<std::string> questions;
    std::vector<std::string> errors;

    Answer askConflict(const korr::String& existingName, const korr::String& id) override
    {
        questions.push_back(existingName.toStdString() + " (" + id.toStdString() + ")");
        if (answers.empty())
            return Answer{};
        Answer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void showError(const korr::String& text) override { errors.push_back(text.toStdString()); }
};

std::string wizardXml(const std::string& title, const std::string& id)
{
    return "<wizard title=\"" + title + "\" script_id=\"" + id +
           "\" show_in_menu=\"1\"><description><![CDATA[About " + title +
           "]]></description><steps length=\"1\"><item script_id=\"one\"/></steps></wizard>";
}

std::string saved(UserWizardModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        serializeWizardTree(archive, model);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text.toStdString();
}

// Titles of the top-level wizards, in order.
std::vector<std::string> titles(const UserWizardModel& model)
{
    std::vector<std::string> out;
    for (const auto& child : model.root().children())
        if (child->value.wizard)
            out.push_back(child->value.wizard->title.toStdString());
    return out;
}

class UserWizardImportTest : public ::testing::Test
{
protected:
    korr::String file(const std::string& name, const std::string& xml)
    {
        korr::testing::writeFile(dir_ / name, xml);
        return korr::String((dir_ / name).string());
    }
    void addExisting(const std::string& title, const std::string& id)
    {
        model_.addWizard(UserWizard::loadText(korr::String::fromUtf8(wizardXml(title, id))));
    }

    korr::testing::TempDir dir_;
    UserWizardModel model_;
    FakePrompts prompts_;
};

TEST_F(UserWizardImportTest, ConflictsFollowTheAnswerAndTheStoredDecision)
{
    struct Case
    {
        const char* name;
        std::vector<IUserWizardImportPrompts::Answer> answers;
        std::vector<std::string> titlesAfter;
        std::size_t questions;
        Decision decisionAfter;
    };
    // Two imported files share the id of the wizard already there; a third
    // brings a new id and is always added, without a question.
    const std::vector<Case> cases = {
        {"skip for all", {{Decision::Skip, true}}, {"Old", "Fresh"}, 1, Decision::Skip},
        {"skip once each",
         {{Decision::Skip, false}, {Decision::Skip, false}},
         {"Old", "Fresh"},
         2,
         Decision::Ask},
        {"replace for all", {{Decision::Replace, true}}, {"Fresh", "Second"}, 1, Decision::Replace},
        {"continue for all",
         {{Decision::Continue, true}},
         {"Old", "First", "Fresh", "Second"},
         1,
         Decision::Continue},
        {"continue, then skip",
         {{Decision::Continue, false}, {Decision::Skip, false}},
         {"Old", "First", "Fresh"},
         2,
         Decision::Ask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_.clear();
        prompts_ = FakePrompts{};
        addExisting("Old", "idle");
        prompts_.answers = c.answers;
        UserWizardImportRun run(model_, prompts_);
        run.importFiles({file("first.korrwizard", wizardXml("First", "idle")),
                         file("fresh.korrwizard", wizardXml("Fresh", "lambda")),
                         file("second.korrwizard", wizardXml("Second", "idle"))});
        EXPECT_EQ(titles(model_), c.titlesAfter);
        EXPECT_EQ(prompts_.questions.size(), c.questions);
        EXPECT_EQ(run.decision(), c.decisionAfter);
        EXPECT_TRUE(prompts_.errors.empty());
    }
    // The question names the wizard already there and the id.
    EXPECT_EQ(prompts_.questions.front(), "Old (idle)");
}

TEST_F(UserWizardImportTest, CancelStopsTheRunAndKeepsEarlierImports)
{
    addExisting("Old", "idle");
    prompts_.answers = {{Decision::Cancel, false}};
    UserWizardImportRun run(model_, prompts_);
    run.importFiles({file("a.korrwizard", wizardXml("Before", "before")),
                     file("b.korrwizard", wizardXml("Clash", "idle")),
                     file("c.korrwizard", wizardXml("After", "after"))});
    EXPECT_EQ(titles(model_), (std::vector<std::string>{"Old", "Before"}));
    EXPECT_EQ(run.decision(), Decision::Cancel);
    EXPECT_EQ(prompts_.questions.size(), 1u);
}

TEST_F(UserWizardImportTest, AFileThatIsNoWizardIsReportedAndTheRunGoesOn)
{
    UserWizardImportRun run(model_, prompts_);
    run.importFiles({file("broken.korrwizard", "<wizard title=\"x\""),
                     file("other.korrwizard", "<dashboard/>"),
                     korr::String((dir_ / "missing.korrwizard").string()),
                     file("good.korrwizard", wizardXml("Good", "good"))});
    EXPECT_EQ(titles(model_), std::vector<std::string>{"Good"});
    ASSERT_EQ(prompts_.errors.size(), 3u);
    for (const std::string& error : prompts_.errors)
        EXPECT_EQ(error.rfind("An error occurred: ", 0), 0u) << error;
    EXPECT_NE(prompts_.errors[1].find("is not a wizard file."), std::string::npos);
}

TEST_F(UserWizardImportTest, AnImportedWizardIsStoredWholeAfterTheFolders)
{
    korr::ArchiveXml layout(korr::ArchiveRead);
    layout.readFromString(korr::String::fromUtf8(
        "<template><wizards><wizard title=\"Top\" script_id=\"top\"/><folder name=\"Setup\">"
        "<wizard title=\"Inner\" script_id=\"inner\"/></folder></wizards></template>"));
    {
        korr::ArchiveElement root(L"template", layout);
        serializeWizardTree(layout, model_);
    }
    ASSERT_NE(model_.findWizard("inner"), nullptr);
    EXPECT_EQ(model_.nodeOfWizard(model_.findWizard("inner").get())->parent()->value.name,
              korr::String(L"Setup"));
    EXPECT_EQ(model_.findWizard("absent"), nullptr);

    UserWizardImportRun run(model_, prompts_);
    run.importFile(file("new.korrwizard", wizardXml("New", "new")));
    const std::string text = saved(model_);
    const std::size_t folder = text.find("<folder name=\"Setup\">");
    const std::size_t added = text.find("<wizard title=\"New\" script_id=\"new\"");
    ASSERT_NE(folder, std::string::npos) << text;
    ASSERT_NE(added, std::string::npos) << text;
    EXPECT_LT(folder, added);
    for (const char* part : {"<![CDATA[About New]]>", "script_id=\"one\""})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // Replacing an inner wizard takes it out of its folder.
    prompts_.answers = {{Decision::Replace, false}};
    run.importFile(file("inner.korrwizard", wizardXml("Inner 2", "inner")));
    EXPECT_FALSE(model_.root().child(0)->hasChildren());
    EXPECT_EQ(model_.findWizard("inner")->title.toStdString(), "Inner 2");
}

TEST(UserWizardImportPromptTest, TheQuestionOffersTheThreeChoicesAndTheBox)
{
    struct Case
    {
        std::size_t link; // index of the made button; 3 is Cancel
        bool tick;
        Decision decision;
    };
    const Case cases[] = {{0, true, Decision::Replace},
                          {1, false, Decision::Skip},
                          {2, true, Decision::Continue},
                          {3, false, Decision::Cancel}};
    const gw::ProgramGraphicsScope graphics;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.decision));
        std::vector<std::string> labels;
        std::string heading, text;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            auto& task = dynamic_cast<gw::TaskDialog&>(dialog);
            heading = task.headingLabel->GetLabel().ToStdString();
            text = task.textLabel->GetLabel().ToStdString();
            for (wxWindow* button : task.madeButtons)
                labels.push_back(button->GetLabel().ToStdString());
            task.verificationBox->SetValue(c.tick);
            return task.madeButtons.at(c.link)->GetId();
        });
        WxUserWizardImportPrompts prompts(nullptr);
        const auto answer = prompts.askConflict(korr::String(L"Idle setup"), korr::String(L"idle"));
        EXPECT_EQ(heading, "A wizard with the same ID already exists.");
        EXPECT_EQ(text, "Do you want to replace Idle setup (idle)?");
        ASSERT_EQ(labels.size(), 4u);
        EXPECT_EQ(answer.decision, c.decision);
        EXPECT_EQ(answer.applyToAll, c.tick);
    }
}

TEST(UserWizardManagerButtonsTest, FollowTheSelection)
{
    using Row = UserWizardSelectedRow;
    struct Case
    {
        const char* name;
        std::vector<Row> rows;
        bool remove, configure, edit;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, false},
        {"a folder", {{false}}, true, true, false},
        {"a wizard", {{true}}, true, true, true},
        {"two wizards", {{true}, {true}}, true, false, false},
        {"a folder and a wizard", {{false}, {true}}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UserWizardManagerButtons buttons = userWizardManagerButtons(c.rows);
        EXPECT_EQ(buttons.remove, c.remove);
        EXPECT_EQ(buttons.configure, c.configure);
        EXPECT_EQ(buttons.edit, c.edit);
        EXPECT_EQ(buttons.run, c.edit);
    }
}

} // namespace
} // namespace txcore
