// The wizard list view, the wizard view and the wizard selector on a real
// work page: what they list and run, the page lock, the Enter key, the
// "wizard_id" editor and the layout they are kept in.
#include "app/wizards/WizardViews.h"
#include "app/wizards/WizardSelectorDialog.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockingKinds.h"
#include "app/views/DockingViewClasses.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewScripting.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/model/TreeModel.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/ModelGridPicker.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ModelPickerDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using korr::String;
using namespace txcore;
namespace gw = korr::gui::wx;

// Sets just the title and the script id. Both may be empty or repeated, which the fixture uses on
// purpose; the wizard can be found by id only once it has been added to the model.
std::shared_ptr<UserWizard> wizardOf(const char* title, const char* id)
{
    auto wizard = std::make_shared<UserWizard>();
    wizard->title = String(title);
    wizard->script_id = id;
    return wizard;
}

// Separators are left out, and GetItemLabelText drops mnemonics and accelerators, so a test can
// compare with the plain entry text.
std::vector<std::string> menuLabels(gw::MenuPopup& menu)
{
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator())
            labels.push_back(item->GetItemLabelText().ToStdString());
    return labels;
}

// std::find compares each std::string with the C string by content, so the match is exact and
// case-sensitive.
bool contains(const std::vector<std::string>& list, const char* text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// A view on the wizard's page that shows one channel and logs another.
class ChannelView : public txcore::testing::TestView
{
public:
    using TestView::TestView;
    // The two collectors hand out different objects, so a test can tell from the result alone
    // which of them a caller used. Each pushes its pointer even when it is null, so set both
    // fields before anything collects.
    void collectObjects(ViewObjectList& list) override { list.push_back(shown); }
    void collectReferencedObjects(ViewObjectList& list) override { list.push_back(logged); }
    // Borrowed like the next field: the test that sets them keeps the objects' owner.
    vellora::MetaObject* shown = nullptr;
    vellora::MetaObject* logged = nullptr;
};

// A script's listener: the arguments of each call.
class Listener : public IViewScriptFunction
{
public:
    void call(AppView&, const korr::Variant* arguments, int count) override
    {
        // A call without arguments is recorded as -100, which can't be mistaken for a row index or
        // for the -1 of "no row".
        calls.push_back(count > 0 ? arguments[0].toInt() : -100);
    }
    std::vector<int> calls;
};

// Builds one model, one frame and one page for each test. Members die in reverse order of
// declaration, so the session and settings outlive the objects below them that refer to them.
// Windows are raw pointers, since wxWidgets owns them through their parents.
class WizardViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs again before each test, so the registrations have to bear being repeated within one
        // process.
        registerDockingKinds();
        registerDockingViewClasses();
        registerWizardViews();
        // The two hooks are optionals so that they start here and end at a chosen point in
        // TearDown, rather than when the fixture is destroyed.
        archiver.emplace(korr::archiveViewWindow);
        settingsAccessor.emplace([this] { return static_cast<korr::ISettings*>(&settings); });
        host.currentSession = &session;
        services = txcore::testing::hostServices(host);
        // The factory and the page below share one ViewPickers object. A test can therefore fill
        // in a picker after the page exists and have it take effect.
        services.pageFactory = workPageFactory({}, pickers);
        frame = new wxFrame(nullptr, wxID_ANY, "wizards", wxPoint(10, 10), wxSize(800, 600));
        frame->Show();
        page = new WorkPage(frame, services, {}, pickers);
        page->SetSize(wxSize(600, 500));
        // Titles out of id order, an empty id and a second "boost".
        model.addWizard(wizardOf("Idle", "idle"));
        model.addWizard(wizardOf("Boost", "boost"));
        model.addWizard(wizardOf("Nameless", ""));
        // The first wizard added under an id keeps it: looking up "boost" gives "Boost", and this
        // copy stays out of the selector.
        model.addWizard(wizardOf("Boost Copy", "boost"));
        model.addWizard(wizardOf("", "untitled"));
        // "Fuel" sits inside a folder to show that the lookup by id and the selector reach nested
        // wizards as well as top-level ones.
        UserWizardNode* folder = model.addFolder(String("Engine"));
        model.addWizard(wizardOf("Fuel", "fuel"), folder);
    }
    void TearDown() override
    {
        // Run dialogs that a test left open are closed first, while the model can still find them.
        // A lookup may give null, because one test removes "idle" from the model.
        for (const std::shared_ptr<UserWizard>& wizard :
             {model.findWizard("idle"), model.findWizard("boost"), model.findWizard("fuel")})
            if (wizard)
                if (UserWizardDialog* open = wizard->window(UserWizardMode::RunInDialog))
                    open->Destroy();
        frame->Destroy();
        // Destroying a top-level window only queues it for deletion; the idle pass deletes it.
        // Without this the frame and its page would live on past the steps below.
        wxTheApp->ProcessIdle();
        // Calls queued while the windows closed run now, with both hooks still in place. That is
        // why the resets come last.
        korr::testing::runPendingCalls();
        archiver.reset();
        settingsAccessor.reset();
    }

    // Runs an "add view" operation by name and returns the view it made. The result is null when
    // the page didn't gain exactly one window or when the view has another type. A failed
    // operation is only noted by EXPECT, so callers assert on the pointer before using it.
    template <class View>
    View* add(const char* operation)
    {
        const std::size_t before = page->windows().size();
        EXPECT_TRUE(runAddView(*page, operation));
        if (page->windows().size() != before + 1)
            return nullptr;
        // Relies on a new window being appended at the end of the page's list, with the view in
        // its first tab.
        auto* docked = static_cast<DockedWindow*>(page->windows().back());
        return dynamic_cast<View*>(docked->tabs().entries().front()->window());
    }

    // An unknown id counts as not running, so a false result doesn't prove that the wizard exists.
    bool runs(const char* id)
    {
        const std::shared_ptr<UserWizard> wizard = model.findWizard(id);
        return wizard && wizard->window(UserWizardMode::RunInDialog) != nullptr;
    }

    // Reads column 0 of the grid's own model, so the titles come in the sorted order on screen.
    // view.items() keeps the order of addition instead.
    static std::vector<std::string> shownTitles(WizardListView& view)
    {
        std::vector<std::string> titles;
        korr::Model* shown = view.grid()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            titles.push_back(shown->text(shown->index(row, 0), korr::DisplayRole).toStdString());
        return titles;
    }

    // serializePage works in both directions and the archive's mode picks one: this writes, read()
    // below loads. The inner block destroys the root element before the text is taken.
    static String write(WorkPage& from)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"workpage", out);
            from.serializePage(out, false);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    // The root element must have the same name as in write(), and the target page is filled in
    // place.
    static void read(WorkPage& into, const String& text)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"workpage", in);
        into.serializePage(in, false);
    }

    static void key(wxWindow& target, wxEventType type, int code, bool* skipped = nullptr)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(&target);
        // The event goes straight to the window's handler, so the grid needs no focus, and
        // whatever the key causes has happened when this returns.
        target.GetEventHandler()->ProcessEvent(event);
        if (skipped)
            *skipped = event.GetSkipped();
    }

    // Declared first and so destroyed last, after the other members.
    gw::ProgramGraphicsScope graphics;
    UserWizardModel model;
    korr::MemorySettings settings;
    std::optional<txcore::WindowArchiverHook::Scope> archiver;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    txcore::testing::FakeSession session;
    txcore::testing::FakeHost host;
    ViewServices services;
    std::shared_ptr<ViewPickers> pickers = std::make_shared<ViewPickers>();
    wxFrame* frame = nullptr;
    WorkPage* page = nullptr;
};

TEST_F(WizardViewsTest, TheSelectorListsEachIndexedIdOnceSortedByTitle)
{
    WizardSelectorDialog dialog(frame);
    EXPECT_EQ(dialog.GetTitle(), "Wizard Selection");
    // No empty id, no second "boost"; the untitled wizard is offered.
    std::vector<std::string> titles;
    korr::Model* shown = dialog.grid()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        titles.push_back(shown->text(shown->index(row, 0), korr::DisplayRole).toStdString());
    // Six wizards were added and four remain: "Nameless" has no id and "Boost Copy" repeats one.
    // The empty title sorts to the top.
    EXPECT_EQ(titles, (std::vector<std::string>{"", "Boost", "Fuel", "Idle"}));

    std::vector<std::vector<std::string>> emitted;
    dialog.idsSelected.connect([&](const std::vector<std::string>& ids) { emitted.push_back(ids); });
    // Row 3 is "Idle" and row 1 is "Boost". They are selected against the row order, so the result
    // shows that ids are emitted in the order of selection.
    korr::ModelSelection both(shown->index(3, 0));
    both.toggle(shown->index(1, 0));
    dialog.grid()->setSelection(both);
    dialog.accept();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], (std::vector<std::string>{"idle", "boost"}));
}

TEST_F(WizardViewsTest, AddingThroughTheSelectorKeepsTheOrderOfAdditionAndOneRowPerWizard)
{
    auto* view = add<WizardListView>("addWizardListView");
    ASSERT_NE(view, nullptr);
    view->openSelectorDialog();
    WizardSelectorDialog* dialog = view->selector();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    // A second "Add..." shows the same dialog and connects nothing more.
    view->openSelectorDialog();
    // The same address means that the open dialog was reused. A second connection would add each
    // emitted batch twice.
    EXPECT_EQ(view->selector(), dialog);

    int modified = 0;
    page->modified().connect([&] { ++modified; });
    // Emitting the signal directly stands for accepting the dialog. The repeated "idle" here and
    // the repeated "boost" in the next batch must not add a row.
    dialog->idsSelected.emit({"idle", "boost", "idle"});
    dialog->idsSelected.emit({"boost", "fuel"});
    EXPECT_EQ(view->items(), (std::vector<std::string>{"idle", "boost", "fuel"}));
    EXPECT_EQ(shownTitles(*view), (std::vector<std::string>{"Boost", "Fuel", "Idle"}));
    // Three wizards were added in two batches, so the page is marked as modified once for each
    // batch and not once for each id.
    EXPECT_EQ(modified, 2);

    // Closed, the next "Add..." makes a new dialog with its own connection.
    dialog->Destroy();
    // The dialog is deleted in this idle pass, and the view's selector() has to turn null by
    // itself. From here on the local pointer must not be used.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(view->selector(), nullptr);
    view->openSelectorDialog();
    ASSERT_NE(view->selector(), nullptr);
    EXPECT_TRUE(view->selector()->idsSelected.hasReceiver(view));
    view->selector()->Destroy();
}

TEST_F(WizardViewsTest, IdsWithoutAWizardStayInTheItemsUntilAnAddOrRemove)
{
    auto* view = add<WizardListView>("addWizardListView");
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> stored{"boost", "gone", "untitled", "idle"};
    view->setItems(stored);
    // Two of the four ids get a row: "gone" has no wizard, and "untitled" has one whose title is
    // empty. The selector does offer that one, but this list doesn't show it.
    EXPECT_EQ(shownTitles(*view), (std::vector<std::string>{"Boost", "Idle"}));
    EXPECT_EQ(view->items(), stored);
    EXPECT_EQ(view->wizardIds().size(), 4u) << "the script sees every id";

    // Removing "Boost" (shown first) makes the items from the rows left.
    view->grid()->selectRow(0);
    // The items are rebuilt from the remaining rows, so "gone" and "untitled" are dropped along
    // with "boost", although neither was selected.
    view->removeSelected();
    EXPECT_EQ(view->items(), (std::vector<std::string>{"idle"}));
    EXPECT_EQ(shownTitles(*view), (std::vector<std::string>{"Idle"}));
}

TEST_F(WizardViewsTest, ALockedPageOffersNoWizardEntriesButEnterAndActivationStillRun)
{
    auto* view = add<WizardListView>("addWizardListView");
    ASSERT_NE(view, nullptr);
    view->setItems({"idle", "boost"});
    {
        gw::MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle{}, nullptr);
        const auto labels = menuLabels(menu);
        EXPECT_TRUE(contains(labels, "Add...") && contains(labels, "Remove Selected") &&
                    contains(labels, "Run Selected"));
    }
    // The selection mode is worked out from the page's lock when this is called, so the test calls
    // it again after locking.
    view->updateSelectionMode();
    EXPECT_EQ(view->grid()->selectionMode(), 4);

    page->setLocked(true);
    {
        gw::MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle{}, nullptr);
        const auto labels = menuLabels(menu);
        EXPECT_FALSE(contains(labels, "Add...") || contains(labels, "Remove Selected") ||
                     contains(labels, "Run Selected"));
    }
    view->updateSelectionMode();
    EXPECT_EQ(view->grid()->selectionMode(), 1);

    // The rows are sorted by title: row 0 is "Boost" and row 1 is "Idle", the reverse of the order
    // given to setItems.
    view->grid()->selectRow(1); // "Idle"
    // Emits the grid's own activation signal for the selected row, so no mouse input has to be
    // simulated.
    view->grid()->activated.emit(view->grid()->selection().first());
    EXPECT_TRUE(runs("idle"));
    view->grid()->selectRow(0); // "Boost"
    // The press only arms the list; the release starts the wizard. Both are sent to the grid, the
    // window that has to see the pair.
    key(*view->grid(), wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_FALSE(runs("boost")) << "not on the press";
    key(*view->grid(), wxEVT_KEY_UP, WXK_RETURN);
    EXPECT_TRUE(runs("boost"));
}

TEST_F(WizardViewsTest, EnterRunsOnceOnReleaseAfterAPressOnTheList)
{
    auto* view = add<WizardListView>("addWizardListView");
    ASSERT_NE(view, nullptr);
    view->setItems({"idle"});
    view->grid()->selectRow(0);
    wxWindow& grid = *view->grid();

    struct Case
    {
        const char* what;
        std::vector<std::pair<wxEventType, int>> keys;
        bool runs;
    };
    // The cases run in order on one grid, so anything left armed by one would leak into the next.
    // The last case shows that either Enter key may arm and either may fire.
    const Case cases[] = {
        {"a release without a press", {{wxEVT_KEY_UP, WXK_RETURN}}, false},
        {"another key", {{wxEVT_KEY_DOWN, 'A'}, {wxEVT_KEY_UP, 'A'}}, false},
        {"keypad Enter pressed, Return released",
         {{wxEVT_KEY_DOWN, WXK_NUMPAD_ENTER}, {wxEVT_KEY_UP, WXK_RETURN}},
         true},
    };
    for (const Case& c : cases) {
        for (const auto& [type, code] : c.keys)
            key(grid, type, code);
        UserWizardDialog* open = model.findWizard("idle")->window(UserWizardMode::RunInDialog);
        EXPECT_EQ(open != nullptr, c.runs) << c.what;
        if (open)
            open->Destroy();
        // Lets the closed dialog be deleted before the next case; otherwise its window could be
        // taken for a new run.
        wxTheApp->ProcessIdle();
    }

    // Held: the repeats arm again; one release runs once, the next nothing.
    int opened = 0;
    // Three presses without a release imitate key repeat. Arming is a state and not a count, so
    // the single release below runs the wizard once.
    for (int i = 0; i < 3; ++i)
        key(grid, wxEVT_KEY_DOWN, WXK_RETURN);
    key(grid, wxEVT_KEY_UP, WXK_RETURN);
    if (UserWizardDialog* open = model.findWizard("idle")->window(UserWizardMode::RunInDialog)) {
        ++opened;
        open->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The earlier release used up the armed state, so this one finds nothing to run.
    key(grid, wxEVT_KEY_UP, WXK_RETURN);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(runs("idle"));
}

TEST_F(WizardViewsTest, TheIndexChangesOnlyWhenItDiffers)
{
    auto* view = add<WizardListView>("addWizardListView");
    ASSERT_NE(view, nullptr);
    view->setItems({"idle", "boost", "fuel"});
    // -1 stands for no current row; setting the items doesn't select one.
    EXPECT_EQ(view->currentIndex(), -1);
    int modified = 0;
    page->modified().connect([&] { ++modified; });
    Listener change;
    view->addScriptListener(String("change"), &change);
    // Shown order is "Boost", "Fuel", "Idle", so index 2 means "Idle". In the order of the items
    // it would have been "fuel".
    view->setCurrentIndex(2);
    EXPECT_EQ(view->currentIndex(), 2);
    EXPECT_EQ(view->rows().at(view->grid()->rootSelection().first().row()).id, "idle")
        << "the index counts the shown, sorted rows";
    // Setting the index it already has neither marks the page as modified again nor calls the
    // listener, so both tallies below stay at one.
    view->setCurrentIndex(2);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(change.calls, (std::vector<int>{2}));
    // The listener lives on the stack and was registered by address, so it is removed before it
    // goes out of scope.
    view->removeScriptListener(String("change"), &change);
}

TEST_F(WizardViewsTest, TheWizardViewShowsItsWizardOrWhyNot)
{
    // The fixture's pickers have no wizard tree at this point, and without one the operation has
    // to fail and add nothing.
    EXPECT_FALSE(runAddView(*page, "addWizardView")) << "no chooser: no view";

    auto* shown = new WizardView(page);
    // Gives an empty string when there is no notice, so a missing notice shows up as a failed
    // comparison and not as a null access.
    const auto noticeText = [&] {
        return shown->notice() ? shown->notice()->label()->GetLabel().ToStdString() : "";
    };
    // No id has been set yet, so the view is built by hand to bring up its first notice.
    shown->rebuild();
    EXPECT_EQ(noticeText(), "No wizard selected");
    EXPECT_EQ(shown->defaultTitle(), String("Wizard"));
    shown->setWizardId("gone");
    EXPECT_EQ(noticeText(), "\"gone\" not found in layout file");

    shown->setWizardId("fuel");
    EXPECT_EQ(shown->notice(), nullptr);
    ASSERT_NE(shown->runner(), nullptr);
    EXPECT_EQ(shown->runner()->mode(), UserWizardMode::RunInView);
    EXPECT_EQ(shown->defaultTitle(), String("Fuel"));
    // The same id again starts the wizard again.
    const UserWizardUI* first = shown->runner();
    // The guarded pointer turns null when the runner is deleted. Comparing addresses wouldn't do,
    // because the new runner may be placed where the old one was.
    const korr::GuardedPtr<const UserWizardUI> firstAlive(first);
    shown->setWizardId("fuel");
    EXPECT_FALSE(firstAlive);
    EXPECT_NE(shown->runner(), nullptr);
    shown->Destroy();
}

TEST_F(WizardViewsTest, TheWizardIdEditorChoosesWizardsAndAFolderEmptiesIt)
{
    // A tree: a folder "Engine" holding "Fuel", then "Idle"; a row's id is
    // its text in lower case, a folder's none.
    struct Row
    {
        String name;
        std::string id;
    };
    struct RowTraits : korr::FieldTraits<Row>
    {
        RowTraits() { addField(String("Name")).displayTextFunction = [](const Row& r) { return r.name; }; }
    };
    using Node = korr::TTreeModelValueNode<Row>;
    using Tree = korr::TTreeModel<Node, RowTraits>;
    auto tree = korr::makeRC<Tree>();
    auto engine = korr::makeRC<Node>(Row{String("Engine"), ""});
    // The folder is needed again as the parent of "Fuel", so its plain pointer is kept while the
    // tree holds the node.
    Node* engineNode = engine.get();
    tree->appendNode(tree->topNode(), engine);
    tree->appendNode(engineNode, korr::makeRC<Node>(Row{String("Fuel"), "fuel"}));
    tree->appendNode(tree->topNode(), korr::makeRC<Node>(Row{String("Idle"), "idle"}));
    const korr::ModelIndex folder = tree->index(0, 0);
    // Rows count within their parent: "Fuel" is row 0 under the folder, which is itself row 0 at
    // the top, and "Idle" is row 1 at the top.
    const korr::ModelIndex fuel = tree->index(0, 0, folder);
    const korr::ModelIndex idle = tree->index(1, 0);
    // Set after the page was made, which works because the page shares this object. Both lambdas
    // refer to locals of this test, so they may be called only while its body runs.
    pickers->wizardTree = [&] {
        return Views::WizardTree{tree.get(), [&](const korr::ModelIndex& row) {
                                     const Node* n = tree->node(row);
                                     // A folder's id is empty, and so is the result for an index
                                     // without a node; the view treats both as no wizard.
                                     return n ? n->value.id : std::string();
                                 }};
    };

    // "Add Wizard View..." asks the chooser.
    WizardView* view = nullptr;
    {
        // Takes the place of the modal loop: it picks "Fuel" in the dialog and returns OK, so the
        // test doesn't wait for a user. The cast expects the chooser to be the only dialog shown
        // in this block, where the hook ends.
        const gw::ModalRunnerHook::Scope choose([&](wxDialog& d) {
            static_cast<gw::ModelPickerDialog&>(d).grid()->setRootSelection(
                korr::ModelSelection(fuel));
            return int(wxID_OK);
        });
        view = add<WizardView>("addWizardView");
    }
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->wizardId(), "fuel");
    korr::PropertyNode* node = view->propertyModel()->findNode(String("Wizard ID"));
    ASSERT_TRUE(node && node->property);
    korr::Property* property = node->property.get();
    EXPECT_EQ(property->valueText(), String("fuel"));
    // Made as a child of the frame, outside a property grid, so the test destroys it at the end.
    auto* picker = dynamic_cast<gw::ModelGridPicker*>(property->createEditorWith(frame));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentIndex(), fuel);
    view->setWizardId("idle");
    EXPECT_EQ(picker->currentIndex(), idle) << "the picker follows the property";

    // Choosing the folder passes its empty id to the view, which drops the wizard and shows the
    // notice again. Picker and property thus follow each other in both directions.
    picker->select(folder);
    EXPECT_EQ(view->wizardId(), "");
    ASSERT_NE(view->notice(), nullptr);
    EXPECT_EQ(view->notice()->label()->GetLabel(), "No wizard selected");
    picker->select(fuel);
    EXPECT_EQ(view->wizardId(), "fuel");
    picker->Destroy();
}

TEST_F(WizardViewsTest, ThePageLayoutKeepsTheListAndTheView)
{
    // The returned handle is held for the whole test, through the writing and the reading of the
    // page.
    const std::shared_ptr<void> tree = installWizardTree(pickers, model);
    auto* list = add<WizardListView>("addWizardListView");
    ASSERT_NE(list, nullptr);
    list->setItems({"idle", "gone", "boost"});
    auto* wizard = new WizardView(page);
    auto* docked = new DockedWindow(wizard, String("Wizard"), gw::Icon());
    // Holds the docked window from before it is added until the test ends, so the raw pointers to
    // it and its view stay usable.
    const DockComponentPtr keep(docked);
    ASSERT_TRUE(page->addWindow(docked, 200, 200));
    wizard->setWizardId("fuel");
    const String text = write(*page);
    // The length counts the stored ids and not the rows: "gone" has no wizard and no row, but it
    // has to be saved as well.
    EXPECT_NE(text.find(L"<items length=\"3\">"), String::npos) << text.toStdString();

    // A second page in the same frame, with the same services, pickers and model, so the ids read
    // from the text find the same wizards.
    auto* again = new WorkPage(frame, services, {}, pickers);
    read(*again, text);
    WizardListView* readList = nullptr;
    WizardView* readView = nullptr;
    // The views were created while reading, so no pointer to them exists yet; they are found by
    // their type.
    again->forEachView([&](wxWindow* window) {
        if (auto* l = dynamic_cast<WizardListView*>(window))
            readList = l;
        if (auto* v = dynamic_cast<WizardView*>(window))
            readView = v;
    });
    ASSERT_NE(readList, nullptr);
    EXPECT_EQ(readList->items(), (std::vector<std::string>{"idle", "gone", "boost"}));
    EXPECT_EQ(shownTitles(*readList), (std::vector<std::string>{"Boost", "Idle"}));
    ASSERT_NE(readView, nullptr);
    EXPECT_EQ(readView->wizardId(), "fuel");
    // Reading the id also starts the wizard; nobody calls setWizardId on the new view.
    EXPECT_NE(readView->runner(), nullptr);
}

TEST_F(WizardViewsTest, TheChannelsOfTheWizardsPageReachPcLogging)
{
    vellora::Vdf vdf;
    vellora::Parameter* rpm = vdf.createParameter();
    rpm->setName(String("RPM"));
    vellora::Parameter* map = vdf.createParameter();
    map->setName(String("MAP"));
    auto* wizard = new WizardView(page);
    auto* docked = new DockedWindow(wizard, String("Wizard"), gw::Icon());
    const DockComponentPtr keep(docked);
    ASSERT_TRUE(page->addWindow(docked, 300, 300));
    wizard->setWizardId("fuel");
    // The wizard's page exists only once a wizard runs, so the id is set above and the pointers
    // are checked before use.
    ASSERT_TRUE(wizard->runner() && wizard->runner()->panel());
    WorkPage& inner = *wizard->runner()->panel();
    // The channel view goes on the wizard's inner page, while the collecting below starts at the
    // outer page. A channel is found only if the wizard view passes the request on.
    auto* channels = new ChannelView(&inner);
    channels->shown = map;
    channels->logged = rpm;
    auto* placed = new DockedWindow(channels, String("c"), gw::Icon());
    const DockComponentPtr keepPlaced(placed);
    ASSERT_TRUE(inner.addWindow(placed, 100, 80));

    ViewObjectList shown;
    page->collectViewChannels(shown);
    // Only MAP, from collectObjects, comes through. RPM is merely referenced and must not appear
    // here.
    EXPECT_EQ(shown, (ViewObjectList{map}));
    page->addAllChannelsToPcLogging();
    ASSERT_EQ(host.pcLoggingNames.size(), 1u);
    // Logging takes the other path: RPM from collectReferencedObjects, handed to the host in one
    // call, without MAP.
    EXPECT_EQ(host.pcLoggingNames[0], (std::vector<String>{String("RPM")}));
}

TEST_F(WizardViewsTest, ARowKeepsItsTitleAndAsksTheModelForItsIcon)
{
    auto* view = add<WizardListView>("addWizardListView");
    ASSERT_NE(view, nullptr);
    model.findWizard("idle")->icon = gw::loadIcon("wizard.png");
    view->setItems({"idle"});
    korr::Model* shown = view->grid()->model();
    EXPECT_FALSE(shown->data(shown->index(0, 0), korr::ImageRole).isEmpty());
    // The wizard removed: the row stays with its title and without an icon.
    model.removeNode(model.nodeOfWizard(model.findWizard("idle").get()));
    EXPECT_EQ(shownTitles(*view), (std::vector<std::string>{"Idle"}));
    // The row holds its own title but asks for the icon on each read, so only the icon goes when
    // the wizard does.
    EXPECT_TRUE(shown->data(shown->index(0, 0), korr::ImageRole).isEmpty());
    view->grid()->selectRow(0);
    // The selected row still has its id, but the model no longer finds a wizard for it. The test
    // passes if the call simply returns.
    view->runCurrent(); // nothing to run, nothing shown
}

} // namespace
