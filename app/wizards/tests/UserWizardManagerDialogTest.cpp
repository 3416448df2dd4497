// The wizard manager over a live wizard tree: its buttons, adding wizards and
// folders where the selection points, renaming, removing, importing with the
// duplicate question, and dragging rows within the tree.
#include "app/wizards/UserWizardManagerDialog.h"

#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardConfigDialog.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace txcore {
namespace {

using korr::String;
namespace gw = korr::gui::wx;

// The id is set by hand and not derived from the title, so a test can choose one that clashes with
// an imported file.
std::shared_ptr<UserWizard> managedWizard(const char* title, const char* id)
{
    auto made = std::make_shared<UserWizard>();
    made->title = String(title);
    made->script_id = id;
    return made;
}

// Both strings go into the XML without escaping, so they must hold no quotes, ampersands or angle
// brackets. An empty id writes an empty script_id attribute and doesn't leave it out.
std::string wizardFileXml(const std::string& title, const std::string& id)
{
    return "<wizard title=\"" + title + "\" script_id=\"" + id + "\"><steps/></wizard>";
}

// The tree as text: a folder's name and its children in brackets.
std::string managedShape(const UserWizardNode& node)
{
    // Walks the children in tree order and recurses into folders, so one string comparison checks
    // order, nesting and names together. A folder Setup holding Idle, followed by the wizard
    // Boost, gives "Setup[Idle] Boost"; an empty folder gives "Setup[]".
    std::string out;
    for (const auto& child : node.children()) {
        if (!out.empty())
            out += " ";
        out += wizardItemText(child->value).toStdString();
        if (child->value.isFolder())
            out += "[" + managedShape(*child) + "]";
    }
    return out;
}

// The text the user is asked for and what they answer.
struct TextAnswer
{
    std::string caption;
    std::string initial;
    std::string typed;
};

// Gives each test a live manager over model_, with settings held in memory. The dialog is created
// with new and no parent because wx top-level windows go through Destroy; manager_ is therefore a
// plain pointer that owns nothing.
class ManagerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager_ = new UserWizardManagerDialog(nullptr, model_);
        // Replaces running the configure dialog. The lambda looks at `configure` when it is
        // called, so a test may set the function after SetUp; while it is empty the dialog counts
        // as cancelled.
        manager_->runConfigDialog = [this](UserWizardConfigDialog& dialog) {
            if (configure)
                return configure(dialog);
            return korr::dialogAnswerId(korr::DialogAnswer::Cancel);
        };
    }
    void TearDown() override
    {
        // Goes through wx's list of top-level windows and not manager_, since a test may have
        // closed the manager already or opened editor and run windows. Destroy queues a top-level
        // window for deletion instead of deleting it at once, so the list keeps its entries during
        // the walk.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<UserWizardDialog*>(window) ||
                dynamic_cast<UserWizardManagerDialog*>(window))
                window->Destroy();
        korr::testing::runPendingCalls();
    }

    void select(std::vector<UserWizardNode*> nodes) { manager_->selectNodes(nodes); }
    UserWizardNode* top(int row) { return model_.root().child(row); }

    // The grid row that shows the node, or -1.
    int rowOf(const UserWizardNode* node)
    {
        // Asks the grid for the tree index behind each row and compares node addresses. The
        // validity check comes first, so a row without an index is not looked up in the model.
        // Rows shift when folders open or items move, so callers ask again each time.
        gw::TreeGridAuto* grid = manager_->grid();
        for (int r = 0; r < grid->rowCount(); ++r) {
            const korr::ModelIndex index = grid->rootIndexOf(r, 0);
            if (index.isValid() && model_.node(index) == node)
                return r;
        }
        return -1;
    }

    // Answers text prompts and message boxes: each records its caption (or
    // the box's text) and default, then answers.
    std::vector<TextAnswer> prompts;
    std::function<int(UserWizardConfigDialog&)> configure;

    korr::MemorySettings store_;
    // Members are built in this order and destroyed in reverse. The accessor hands out the address
    // of store_, so the store must be built before it and outlive it; model_ goes while settings
    // and graphics are still in place.
    const korr::UserSettingsAccessorHook::Scope accessor_{
        [this]() -> korr::ISettings* { return &store_; }};
    const gw::ProgramGraphicsScope graphics_;
    UserWizardModel model_;
    UserWizardManagerDialog* manager_ = nullptr;
};

// A runner that answers the text prompts in turn with `typed` and records
// each.
gw::ModalRunner textRunner(std::vector<TextAnswer>& asked, std::vector<std::string> typed)
{
    // The lambda copies `typed` but holds `asked` by reference, so that vector must outlive the
    // runner. Its size picks the next answer, so it has to be empty when a runner is installed:
    // with two old entries, {"Fuel", "", "Spark"} would start at "Spark".
    return [&asked, typed](wxDialog& dialog) {
        TextAnswer answer;
        answer.caption = dialog.GetTitle().utf8_string();
        gw::TextEdit* edit = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (auto* e = dynamic_cast<gw::TextEdit*>(child))
                edit = e;
        // A dialog without a direct TextEdit child, or a question beyond the last answer, is
        // cancelled and not recorded. The int casts give both returns one type, which the lambda's
        // deduced return type requires.
        if (!edit || asked.size() >= typed.size())
            return int(wxID_CANCEL);
        answer.initial = edit->GetValue().utf8_string();
        answer.typed = typed[asked.size()];
        asked.push_back(answer);
        edit->SetValue(wxString::FromUTF8(answer.typed));
        return int(wxID_OK);
    };
}

// A message box's text, and whether No is its default button.
struct BoxSeen
{
    std::string text;
    bool noDefault = false;
};

// Reads two kinds of box: a wxMessageDialog tells its default button through a style flag, a
// CustomDialog through the id of its default item. Any other dialog, or a CustomDialog without a
// body label, gives empty text and noDefault false.
BoxSeen seenBox(wxDialog& dialog)
{
    BoxSeen seen;
    if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog)) {
        seen.text = message->GetMessage().utf8_string();
        seen.noDefault = (message->GetMessageDialogStyle() & wxNO_DEFAULT) != 0;
    } else if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog); box && box->bodyLabel) {
        seen.text = box->bodyLabel->GetLabel().utf8_string();
        wxWindow* item = dialog.GetDefaultItem();
        seen.noDefault = item && item->GetId() == wxID_NO;
    }
    return seen;
}

TEST_F(ManagerDialogTest, TheSevenButtonsInOrderFollowTheSelection)
{
    EXPECT_EQ(manager_->GetTitle().utf8_string(), "Wizard Manager");
    EXPECT_EQ(manager_->GetSize(), gw::scaleByDpi(manager_, 400, 500));
    const std::vector<gw::Button*> buttons = {
        manager_->addWizardButton(), manager_->addFolderButton(), manager_->importButton(),
        manager_->configureButton(), manager_->editButton(),      manager_->runButton(),
        manager_->removeButton()};
    const std::vector<std::string> captions = {"Add Wizard", "Add Folder", "Import", "Configure",
                                               "Edit",       "Run",        "Remove"};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->GetLabel().utf8_string(), captions[i]);
        if (i > 0) {
            EXPECT_LT(buttons[i - 1]->GetPosition().y, buttons[i]->GetPosition().y) << captions[i];
        }
    }

    UserWizardNode* folder = model_.addFolder(String("Setup"));
    UserWizardNode* boost = model_.addWizard(managedWizard("Boost", "boost"));
    // A row's tip: the wizard's title and id.
    EXPECT_EQ(manager_->grid()->cellTextFor(rowOf(boost), 0), String(L"Boost\nboost"));
    struct Case
    {
        const char* name;
        std::vector<UserWizardNode*> rows;
        // Configure needs exactly one row of either kind in these cases, Edit a single wizard, and
        // Remove at least one row. Run has no column because the loop expects it to match Edit.
        bool configure, edit, remove;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, false},
        {"a folder", {folder}, true, false, true},
        {"a wizard", {boost}, true, true, true},
        {"both", {folder, boost}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.rows);
        EXPECT_TRUE(manager_->addWizardButton()->IsEnabled());
        EXPECT_TRUE(manager_->addFolderButton()->IsEnabled());
        EXPECT_TRUE(manager_->importButton()->IsEnabled());
        EXPECT_EQ(manager_->configureButton()->IsEnabled(), c.configure);
        EXPECT_EQ(manager_->editButton()->IsEnabled(), c.edit);
        EXPECT_EQ(manager_->runButton()->IsEnabled(), c.edit);
        EXPECT_EQ(manager_->removeButton()->IsEnabled(), c.remove);
    }
}

// Add Wizard puts the new wizard at the top with nothing selected, and into
// the selected wizard's folder otherwise; the new row is selected and its
// editor opens.
TEST_F(ManagerDialogTest, AddWizardGoesIntoTheSelectedWizardsFolderAndOpensTheEditor)
{
    UserWizardNode* folder = model_.addFolder(String("Setup"));
    model_.addWizard(managedWizard("Idle", "idle"), folder);
    // `configure` is still empty, so the dialog is cancelled and the tree must come out unchanged,
    // with no half-made wizard left in it.
    manager_->onAddWizard(); // cancelled
    EXPECT_EQ(managedShape(model_.root()), "Setup[Idle]");

    int made = 0;
    // `made` counts the runs: the first titles its wizard "Boost Check", the second "Lambda". The
    // function sets no id; the lookups below rely on one derived from the title, "Boost Check"
    // becoming "boost_check".
    configure = [&made](UserWizardConfigDialog& dialog) {
        dialog.titleEdit()->SetValue(String(made++ == 0 ? "Boost Check" : "Lambda"));
        return korr::dialogAnswerId(korr::DialogAnswer::Ok);
    };
    manager_->onAddWizard();
    EXPECT_EQ(managedShape(model_.root()), "Setup[Idle] Boost Check");
    const auto boost = model_.findWizard("boost_check");
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(manager_->selectedWizard(), boost);
    ASSERT_NE(boost->window(UserWizardMode::EditInDialog), nullptr);

    select({folder->child(0)});
    manager_->onAddWizard();
    EXPECT_EQ(managedShape(model_.root()), "Setup[Idle Lambda] Boost Check");
    EXPECT_EQ(manager_->selectedWizard(), model_.findWizard("lambda"));
    // Lambda went into Setup, so the folder has to be open for the newly selected row to show.
    // onRun then acts on that same selection, with no select call in between.
    EXPECT_TRUE(manager_->grid()->isExpandedRoot(model_.indexOf(folder)));

    manager_->onRun();
    EXPECT_NE(model_.findWizard("lambda")->window(UserWizardMode::RunInDialog), nullptr);
}

TEST_F(ManagerDialogTest, FoldersAreAddedAndRenamedThroughTheNameQuestion)
{
    UserWizardNode* boost = model_.addWizard(managedWizard("Boost", "boost"));
    {
        // "Tuning" makes a folder; the second question is confirmed with empty text. Both are
        // recorded, so `prompts` holds two entries although one folder was added.
        const gw::ModalRunnerHook::Scope runner(textRunner(prompts, {"Tuning", ""}));
        manager_->onAddFolder();
        // An empty answer adds nothing.
        manager_->onAddFolder();
    }
    // Tuning stands before Boost although Boost was added first, since a new folder goes ahead of
    // the wizards. That is why top(0) below is the folder.
    EXPECT_EQ(managedShape(model_.root()), "Tuning[] Boost");
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].caption.rfind("Add New Folder", 0), 0u) << prompts[0].caption;
    EXPECT_EQ(prompts[0].initial, "New Folder");

    // Configure on a folder, and Edit on it too, ask for its name.
    prompts.clear();
    select({top(0)});
    {
        const gw::ModalRunnerHook::Scope runner(textRunner(prompts, {"Fuel", "", "Spark"}));
        // Three calls on one selection: "Fuel" renames Tuning, the empty answer leaves Fuel as it
        // is, and "Spark" arrives through onEdit. The second prompt's default of "Fuel" shows that
        // the first rename had reached the tree.
        manager_->onConfigure();
        manager_->onConfigure();
        manager_->onEdit();
    }
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].caption.rfind("Edit Folder Name", 0), 0u) << prompts[0].caption;
    EXPECT_EQ(prompts[0].initial, "Tuning");
    EXPECT_EQ(prompts[1].initial, "Fuel");
    EXPECT_EQ(managedShape(model_.root()), "Spark[] Boost");

    // With a wizard selected a new folder goes beside it, before the wizards.
    select({boost});
    prompts.clear();
    {
        const gw::ModalRunnerHook::Scope runner(textRunner(prompts, {"Later"}));
        manager_->onAddFolder();
    }
    EXPECT_EQ(managedShape(model_.root()), "Spark[] Later[] Boost");
}

TEST_F(ManagerDialogTest, RemoveAsksWithNoTheDefaultAndTakesFoldersWhole)
{
    UserWizardNode* folder = model_.addFolder(String("Setup"));
    model_.addWizard(managedWizard("Idle", "idle"), folder);
    UserWizardNode* boost = model_.addWizard(managedWizard("Boost", "boost"));
    model_.addWizard(managedWizard("Lambda", "lambda"));
    std::vector<BoxSeen> boxes;
    // The runner captures this by reference, so assigning it later changes what the installed
    // runner answers.
    int answer = wxID_NO;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        boxes.push_back(seenBox(dialog));
        return answer;
    });
    select({folder, boost});
    manager_->onRemove();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Are you sure you want to remove the selected item(s)?\nThis cannot be undone.");
    EXPECT_TRUE(boxes[0].noDefault);
    EXPECT_EQ(managedShape(model_.root()), "Setup[Idle] Boost Lambda");

    answer = wxID_YES;
    // There is no new select call, so the selection has to survive the refused question. Removing
    // Setup takes Idle along and drops its id from the lookup; with nothing left selected, the
    // button is disabled.
    manager_->onRemove();
    EXPECT_EQ(managedShape(model_.root()), "Lambda");
    EXPECT_EQ(model_.findWizard("idle"), nullptr);
    EXPECT_FALSE(manager_->removeButton()->IsEnabled());
}

// Three files that each bring an id already in the tree, answered once with
// "Apply to all similar items" ticked; new wizards go to the target folder.
TEST_F(ManagerDialogTest, ImportAnswersOnceForAllDuplicatesIntoTheTargetFolder)
{
    korr::testing::TempDir dir;
    const char* ids[] = {"a", "b", "c"};
    std::vector<String> files;
    for (const char* id : ids) {
        korr::testing::writeFile(dir.path() / (std::string(id) + ".korrwizard"),
                                 wizardFileXml(std::string("New ") + id, id));
        files.emplace_back((dir.path() / (std::string(id) + ".korrwizard")).string());
    }
    // fresh has an id the tree lacks and blank has an empty one, so neither counts as a duplicate.
    // broken has the wrong root element and leads to the error box.
    korr::testing::writeFile(dir.path() / "fresh.korrwizard", wizardFileXml("Fresh", "fresh"));
    korr::testing::writeFile(dir.path() / "blank.korrwizard", wizardFileXml("Blank", ""));
    korr::testing::writeFile(dir.path() / "broken.korrwizard", "<nothing/>");

    struct Case
    {
        const char* name;
        int button; // the task dialog's made button: 0 Replace, 1 Skip
        // Skipping leaves the three old wizards where they are and adds Fresh and Blank behind Old
        // a. Replacing takes Old b and Old c out of the top level and puts their successors into
        // Setup, so the folder alone remains there.
        const char* after;
    };
    const Case cases[] = {
        {"skip all", 1, "Setup[Old a Fresh Blank] Old b Old c"},
        {"replace all", 0, "Setup[New a New b New c Fresh Blank]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one model and one dialog, so the tree is emptied first. The question
        // and error lists start afresh because they are declared inside the loop.
        model_.clearTree();
        UserWizardNode* folder = model_.addFolder(String("Setup"));
        UserWizardNode* first = model_.addWizard(managedWizard("Old a", "a"), folder);
        model_.addWizard(managedWizard("Old b", "b"));
        model_.addWizard(managedWizard("Old c", "c"));
        std::vector<std::string> questions, errors;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            // A duplicate question arrives as a TaskDialog, a failed read as an ordinary box. The
            // verification box is ticked before the answer is returned, which makes that one
            // answer cover b and c as well.
            if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog)) {
                questions.push_back(task->textLabel->GetLabel().utf8_string());
                task->verificationBox->SetValue(true);
                return task->madeButtons.at(static_cast<std::size_t>(c.button))->GetId();
            }
            errors.push_back(seenBox(dialog).text);
            return int(wxID_OK);
        });
        select({first});
        std::vector<String> paths = files;
        paths.emplace_back((dir.path() / "broken.korrwizard").string());
        paths.emplace_back((dir.path() / "fresh.korrwizard").string());
        paths.emplace_back((dir.path() / "blank.korrwizard").string());
        // broken is listed before fresh and blank, so the single error also shows that an
        // unreadable file doesn't end the import. The last wizard imported, Blank, ends up
        // selected.
        manager_->importFiles(paths);
        // Replacing the selected wizard's twin keeps the folder as target.
        EXPECT_EQ(managedShape(model_.root()), c.after);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Do you want to replace Old a (a)?");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("An error occurred: ", 0), 0u) << errors[0];
        EXPECT_EQ(wizardItemText(manager_->selectedItem()->value).toStdString(), "Blank");
    }
}

TEST_F(ManagerDialogTest, ImportStopsAtCancelAndLeavesLaterFilesUnread)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir.path() / "dup.korrwizard", wizardFileXml("Dup", "boost"));
    korr::testing::writeFile(dir.path() / "broken.korrwizard", "<nothing/>");
    model_.addWizard(managedWizard("Boost", "boost"));
    int boxes = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        // Each dialog gets Cancel, and the count tells how many came up. The duplicate question
        // makes it 1; reading the broken file too would raise an error box and make it 2.
        ++boxes;
        return int(wxID_CANCEL);
    });
    manager_->importFiles({String((dir.path() / "dup.korrwizard").string()),
                           String((dir.path() / "broken.korrwizard").string())});
    EXPECT_EQ(boxes, 1) << "the broken file after Cancel is never read";
    EXPECT_EQ(managedShape(model_.root()), "Boost");
}

TEST(ManagerDropPlaceTest, ThirdsOfARowAndTheMiddleOfAFolder)
{
    using Place = UserWizardManagerDialog::DropPlace;
    struct Case
    {
        int y;
        bool folder;
        Place place;
    };
    // A row from 30 of height 21: thirds end at 37 and begin at 43.
    const Case cases[] = {
        {30, false, Place::Before}, {39, false, Place::Before}, {40, false, Place::After},
        {50, false, Place::After},  {37, true, Place::Before},  {38, true, Place::Into},
        {42, true, Place::Into},    {43, true, Place::After},   {50, true, Place::After},
    };
    // With top 30 and height 21 the row covers 30 to 50. A wizard row splits in half, 39 being
    // Before and 40 After. On a folder, 37 is still Before, 38 to 42 is Into, and 43 is already
    // After.
    for (const Case& c : cases)
        EXPECT_EQ(UserWizardManagerDialog::dropPlace(30, 21, c.y, c.folder), c.place)
            << c.y << (c.folder ? " folder" : " wizard");
}

TEST_F(ManagerDialogTest, DraggedRowsMoveBeforeAfterOrIntoAndStaySelected)
{
    UserWizardNode* setup = model_.addFolder(String("Setup"));
    UserWizardNode* inner = model_.addFolder(String("Inner"), setup);
    UserWizardNode* boost = model_.addWizard(managedWizard("Boost", "boost"));
    UserWizardNode* lambda = model_.addWizard(managedWizard("Lambda", "lambda"));
    manager_->Show();
    manager_->SendSizeEvent();
    // Setup has to be open, because pointAt needs a grid row for Inner. The dialog is shown and
    // sized beforehand so that the rows have rectangles to aim at.
    manager_->grid()->setExpandedRoot(model_.indexOf(setup), true);
    korr::testing::runPendingCalls();

    // The eighths choose the drop band: on a folder 1 falls in Before and 4 in Into, while 7 on a
    // wizard falls in After. Row and rectangle are looked up anew each time because the previous
    // drop has moved rows.
    const auto pointAt = [this](const UserWizardNode* node, int eighths) {
        const int row = rowOf(node);
        EXPECT_GE(row, 0);
        const wxRect rect = manager_->grid()->cellRectInViewport(row, 0);
        return wxPoint(rect.x + 4, rect.y + rect.height * eighths / 8);
    };
    const auto dragTo = [this, &pointAt](std::vector<UserWizardNode*> rows,
                                         const UserWizardNode* target, int eighths) {
        select(rows);
        // Follows the order of a real drag: select, enter, hover, drop, finish. dragOver is
        // expected to accept even Setup over Inner; the refusal comes from drop. onDragFinished
        // ends the drag, so a later dragOver without dragEnter is turned down.
        manager_->dragEnter();
        const wxPoint at = pointAt(target, eighths);
        EXPECT_TRUE(manager_->dragOver(at));
        const bool dropped = manager_->drop(at);
        manager_->onDragFinished(false, nullptr);
        return dropped;
    };

    // The middle of a folder takes the wizard in; the moved row is selected.
    ASSERT_TRUE(dragTo({lambda}, setup, 4));
    EXPECT_EQ(managedShape(model_.root()), "Setup[Inner[] Lambda] Boost");
    EXPECT_EQ(manager_->selectedWizard(), lambda->value.wizard);
    // The upper part of a row puts it before, the lower part after.
    ASSERT_TRUE(dragTo({boost}, inner, 1));
    EXPECT_EQ(managedShape(model_.root()), "Setup[Boost Inner[] Lambda]");
    ASSERT_TRUE(dragTo({boost}, lambda, 7));
    EXPECT_EQ(managedShape(model_.root()), "Setup[Inner[] Lambda Boost]");
    // A folder never goes into its own subfolder.
    EXPECT_FALSE(dragTo({setup}, inner, 4));
    EXPECT_EQ(managedShape(model_.root()), "Setup[Inner[] Lambda Boost]");

    // A drag that did not start here is not taken.
    manager_->onDragFinished(false, nullptr);
    EXPECT_FALSE(manager_->dragOver(pointAt(setup, 4)));
}

TEST_F(ManagerDialogTest, HandlersDoNothingOnceTheModelHasGone)
{
    // The test needs a model it can destroy midway, which the fixture's member doesn't allow. A
    // wizard is selected first, so the handlers would have something to act on if they missed that
    // the model has gone.
    auto model = std::make_unique<UserWizardModel>();
    model->addWizard(managedWizard("Boost", "boost"));
    auto* manager = new UserWizardManagerDialog(nullptr, *model);
    manager->selectNodes({model->root().child(0)});
    model.reset();
    int boxes = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++boxes;
        return int(wxID_YES);
    });
    manager->onAddFolder();
    manager->onRemove();
    manager->onConfigure();
    manager->onRun();
    EXPECT_EQ(boxes, 0);
    manager->Destroy();
}

} // namespace
} // namespace txcore

namespace txcore {
namespace {

// The manager has no close button: Escape closes it, another key does not.
TEST_F(ManagerDialogTest, EscapeClosesTheManager)
{
    manager_->Show();
    // The weak reference turns null when the window is deleted, which tells the test whether
    // manager_ may still be used.
    wxWeakRef<wxWindow> alive(manager_);
    // Sends the key to the dialog as a char hook event, then runs pending calls and one idle
    // round, in which wx deletes windows queued by Destroy. Without them, a close might not have
    // taken effect when the checks run.
    const auto press = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.SetEventObject(manager_);
        manager_->ProcessWindowEvent(key);
        korr::testing::runPendingCalls();
        wxTheApp->ProcessIdle();
    };
    press('A');
    ASSERT_TRUE(alive.get());
    EXPECT_TRUE(manager_->IsShown());
    press(WXK_ESCAPE);
    // A deleted window and a hidden one both count as closed. The check goes through the weak
    // reference because manager_ may no longer point to a live window.
    EXPECT_TRUE(!alive.get() || !alive->IsShown());
}

} // namespace
} // namespace txcore
