/*
 * Runs the wizard tree model through loading, saving, lookup by id, moving, change notices and
 * window handling, and checks the menu built from it. Trees come from XML through load or from
 * addFolder and addWizard, and treeShape turns the result into one line of text to compare. Two
 * rules run through the tests: reading replaces the whole tree, and lookup by id answers from an
 * index that is brought up to date when a change is announced. A live model is also the current
 * instance, so each test keeps its model in its own scope.
 */
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/WizardMenu.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Menu.h"

#include <gtest/gtest.h>

#include <string>

namespace txcore {
namespace {

std::string save(UserWizardModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The inner block closes the template element before the text is taken; with `root` still
        // open the document would be unfinished. serializeWizardTree serves both directions and
        // takes its direction from the archive.
        korr::ArchiveElement root(L"template", archive);
        serializeWizardTree(archive, model);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text.toStdString();
}

void load(UserWizardModel& model, const std::string& xml)
{
    // Replaces whatever the model held, even when the template has no wizards element, which
    // leaves an empty tree. Tests can therefore load into one model repeatedly without clearing
    // it.
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(korr::String::fromUtf8(xml));
    korr::ArchiveElement root(L"template", archive);
    serializeWizardTree(archive, model);
}

TEST(UserWizardModelTest, KeepsTheLayoutsWizardsAndClearsWithoutThem)
{
    UserWizardModel model;
    EXPECT_EQ(UserWizardModel::instance(), &model);
    int changes = 0;
    model.changed.connect([&] { ++changes; });

    load(model, "<template><wizards><folder name=\"Setup\"><wizard title=\"Idle\" id=\"idle\">"
                "<step kind=\"page\"/></wizard></folder><wizard title=\"Lambda\"/></wizards>"
                "</template>");
    EXPECT_FALSE(model.isEmpty());
    // One load gives one notice however many items it reads: a folder and two wizards make it 1
    // here, and the load that empties the tree brings it to 2.
    EXPECT_EQ(changes, 1);
    const std::string written = save(model);
    for (const char* part :
         {"<wizards>", "<folder name=\"Setup\">", "<wizard title=\"Idle\"", "id=\"idle\"",
          "<step kind=\"page\"/>", "<wizard title=\"Lambda\""})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;

    load(model, "<template/>");
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(save(model).find("<folder"), std::string::npos);
}

TEST(UserWizardModelTest, TheInstanceIsTheLiveModel)
{
    {
        UserWizardModel model;
        EXPECT_EQ(UserWizardModel::instance(), &model);
    }
    // The pointer goes back to null with the model, so code that asks for the instance has to
    // allow for null.
    EXPECT_EQ(UserWizardModel::instance(), nullptr);
}

// Joins the model's list on construction and leaves it in closeWindow, recording each force flag.
// alsoClose takes a second window off the list during that call, like a close that brings another
// window down with it.
class Window : public IUserWizardWindow
{
public:
    Window(UserWizardModel& model, bool shown) : model_(model), shown_(shown)
    {
        model_.addWindow(this);
    }
    bool isWindowShown() const override { return shown_; }
    void closeWindow(bool force) override
    {
        closes.push_back(force);
        model_.removeWindow(this);
        if (alsoClose)
            model_.removeWindow(alsoClose);
    }
    void refreshWizard() override { ++refreshes; }

    std::vector<bool> closes;
    int refreshes = 0;
    IUserWizardWindow* alsoClose = nullptr;

private:
    UserWizardModel& model_;
    bool shown_;
};

// Every shown window gets a forced close; a window that goes meanwhile is
// not called.
TEST(UserWizardModelTest, ClosesTheShownWindowsWithForce)
{
    UserWizardModel model;
    Window first(model, true);
    Window hidden(model, false);
    Window gone(model, true);
    first.alsoClose = &gone;
    model.addWindow(&first); // once only
    EXPECT_EQ(model.windows().size(), 3u);

    // Refreshing takes no account of visibility: all three windows are reached, the hidden one
    // included.
    model.refreshWizardWindows();
    EXPECT_EQ(first.refreshes + hidden.refreshes + gone.refreshes, 3);

    // first is closed with force and takes itself and gone off the list. hidden is passed over
    // because it isn't shown, and gone is no longer listed, so it gets no call. The model
    // therefore can't rely on a list copied beforehand without checking that each window is still
    // registered.
    model.closeWizardWindows();
    EXPECT_EQ(first.closes, std::vector<bool>{true});
    EXPECT_TRUE(hidden.closes.empty());
    EXPECT_TRUE(gone.closes.empty());
    EXPECT_EQ(model.windows(), std::vector<IUserWizardWindow*>{&hidden});
}


// A wizard's stored layout goes through the working layout's document
// archive and comes back whole.
TEST(UserWizardModelTest, AWizardsLayoutSurvivesTheLayoutDocument)
{
    const std::string file =
        "<template><wizards><wizard title=\"Boost\" script_id=\"boost\"><steps/>"
        "<layout><wizard_layout width_dp=\"640\" height_dp=\"300\"><workpage a=\"1\"/>"
        "</wizard_layout></layout></wizard></wizards></template>";
    UserWizardModel model;
    load(model, file);
    ASSERT_FALSE(model.isEmpty());
    // Taken after the first read, so the final comparison is between two layouts the model has
    // parsed, not with the input text. The check for empty matters because two lost layouts would
    // also be equal.
    const korr::String kept = model.root().child(0)->value.wizard->layout().xml();
    ASSERT_FALSE(kept.empty());

    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        serializeWizardTree(out, model);
    }
    std::string text;
    out.toText(text);
    // Reads back into the same model. The read replaces its tree, so the layout compared at the
    // end comes from `text` and not from the first load.
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadString(korr::String::fromUtf8(text));
    {
        korr::ArchiveElement root(L"template", in);
        serializeWizardTree(in, model);
    }
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(model.root().child(0)->value.wizard->layout().xml(), kept) << text;
}


std::shared_ptr<UserWizard> treeWizard(const char* title, const char* id, bool inMenu = true)
{
    auto made = std::make_shared<UserWizard>();
    made->title = korr::String(title);
    made->script_id = id;
    made->show_in_menu = inMenu;
    return made;
}

// The tree as text: a folder's name and its children in brackets.
std::string treeShape(const UserWizardNode& node)
{
    std::string out;
    for (const auto& child : node.children()) {
        if (!out.empty())
            out += " ";
        out += wizardItemText(child->value).toStdString();
        if (child->value.isFolder())
            out += "[" + treeShape(*child) + "]";
    }
    return out;
}

// Gives "-" for a null result, so a failed lookup shows as a readable mismatch and not as a null
// dereference.
std::string titleOf(const std::shared_ptr<UserWizard>& found)
{
    return found ? found->title.toStdString() : "-";
}

// The same id twice: the first in pre-order wins (a folder's wizard comes
// before the wizards after the folder), until a move puts the other first;
// an empty id is never found but stays listed.
TEST(UserWizardModelTest, TheFirstWizardInPreOrderOwnsItsId)
{
    UserWizardModel model;
    load(model, "<template><wizards>"
                "<wizard title=\"Top Boost\" script_id=\"boost\"/>"
                "<wizard title=\"Nameless\" script_id=\"\"/>"
                "<folder name=\"Setup\"><wizard title=\"Inner Boost\" script_id=\"boost\"/>"
                "<folder name=\"Deep\"><wizard title=\"Deep Idle\" script_id=\"idle\"/></folder>"
                "</folder></wizards></template>");
    // Folders are read before wizards on every level.
    EXPECT_EQ(treeShape(model.root()), "Setup[Deep[Deep Idle] Inner Boost] Top Boost Nameless");
    // Pre-order runs Deep Idle, Inner Boost, Top Boost, Nameless, so Inner Boost is met first
    // although Top Boost comes first in the XML.
    EXPECT_EQ(titleOf(model.findWizard("boost")), "Inner Boost");
    EXPECT_EQ(titleOf(model.findWizard("idle")), "Deep Idle");
    EXPECT_EQ(model.findWizard(""), nullptr);
    // Four wizards make two entries: boost once, idle once, the empty id not at all. wizardIds
    // lists all four, duplicates and the empty id included, sorted by text and not in tree order.
    EXPECT_EQ(model.idIndex().size(), 2u);
    EXPECT_FALSE(model.runWizard("absent"));
    EXPECT_EQ(model.wizardIds(), (std::vector<std::string>{"", "boost", "boost", "idle"}));

    // Moving the top wizard before the folder changes the owner with the
    // move's notice.
    UserWizardNode* top = model.root().child(1);
    ASSERT_TRUE(model.moveItems(UserWizardModel::Before, model.indexOf(model.root().child(0)),
                                korr::ModelSelection(model.indexOf(top)), nullptr));
    EXPECT_EQ(titleOf(model.findWizard("boost")), "Top Boost");
    // So does an edit of the id once the change is announced.
    top->value.wizard->script_id = "boost_old";
    // Writing the field goes past the model, so the index still answers for the old id until
    // emitReset. Code that changes an id has to announce it, or lookups go on using the old one.
    EXPECT_EQ(titleOf(model.findWizard("boost")), "Top Boost");
    model.emitReset();
    EXPECT_EQ(titleOf(model.findWizard("boost")), "Inner Boost");
    EXPECT_EQ(model.indexOfWizard(top->value.wizard.get()), model.indexOf(top));
}

TEST(UserWizardModelTest, AnEmptyTreeWritesAnEmptyElement)
{
    UserWizardModel model;
    const std::string written = save(model);
    EXPECT_NE(written.find("<wizards/>"), std::string::npos) << written;
    load(model, "<template><wizards><folder name=\"Empty\"/></wizards></template>");
    // A folder without children is kept on reading. The next load has no wizards element, and
    // nothing of this folder may remain after it.
    EXPECT_EQ(treeShape(model.root()), "Empty[]");
    load(model, "<template><other/></template>");
    EXPECT_TRUE(model.isEmpty());
}

TEST(UserWizardModelTest, TheRowsShowNameToolTipAndIcon)
{
    const korr::gui::wx::ProgramGraphicsScope graphics;
    UserWizardItem folder;
    folder.name = korr::String(L"Setup");
    UserWizardItem item;
    item.wizard = treeWizard("Boost", "boost");
    EXPECT_EQ(wizardItemToolTip(folder), korr::String(L"Setup"));
    EXPECT_EQ(wizardItemToolTip(item), korr::String(L"Boost\nboost"));
    item.wizard->description = korr::String(L"Checks the boost.");
    // The tip is the title, the id on the next line, and the description after a blank line.
    // Without a description the blank line is left out too, as the check before shows.
    EXPECT_EQ(wizardItemToolTip(item), korr::String(L"Boost\nboost\n\nChecks the boost."));
    EXPECT_TRUE(wizardItemIcon(folder).isIcon());

    UserWizardModel model;
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnTitle(0), korr::String(L"Name"));
    model.addWizard(item.wizard);
    const korr::ModelIndex row = model.index(0, 0);
    EXPECT_EQ(model.text(row, korr::DisplayRole), korr::String(L"Boost"));
    EXPECT_EQ(model.text(row, korr::HintRole), wizardItemToolTip(item));
}

// A hostile layout nests folders without end: deeper folders are left out
// with their wizards, and what is kept writes and reads back the same.
TEST(UserWizardModelTest, ReadingIsBoundedInDepthAndCount)
{
    std::string deep = "<template><wizards>";
    for (int i = 0; i < UserWizardModel::kMaxDepth + 10; ++i)
        deep += "<folder name=\"f\">";
    deep += "<wizard title=\"Lost\" script_id=\"lost\"/>";
    for (int i = 0; i < UserWizardModel::kMaxDepth + 10; ++i)
        deep += "</folder>";
    deep += "<wizard title=\"Kept\" script_id=\"kept\"/></wizards></template>";
    UserWizardModel model;
    load(model, deep);
    int depth = 0;
    // Following the first child is enough to measure the depth, because reading puts folders ahead
    // of wizards: Kept stands behind the chain at the top level and doesn't stop the walk.
    for (const UserWizardNode* n = &model.root(); n->hasChildren() && n->child(0)->value.isFolder();
         n = n->child(0))
        ++depth;
    EXPECT_EQ(depth, UserWizardModel::kMaxDepth);
    EXPECT_EQ(model.findWizard("lost"), nullptr);
    EXPECT_NE(model.findWizard("kept"), nullptr);
    UserWizardModel again;
    load(again, save(model));
    EXPECT_EQ(treeShape(again.root()), treeShape(model.root()));

    std::string many = "<template><wizards>";
    // Each round adds one wizard and one folder, kMaxWizards + 5 of each, so the folder limit is
    // reached only while kMaxFolders is no larger than that. The sum expected below shows that the
    // two kinds are counted separately, neither using up the other's share.
    for (std::size_t i = 0; i < UserWizardModel::kMaxWizards + 5; ++i)
        many += "<wizard title=\"w\"/><folder name=\"f\"/>";
    many += "</wizards></template>";
    load(model, many);
    EXPECT_EQ(static_cast<std::size_t>(model.root().childCount()),
              UserWizardModel::kMaxFolders + UserWizardModel::kMaxWizards);
}

TEST(UserWizardModelTest, DropsMoveBeforeAfterIntoAndRefuseOwnSubtrees)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> moved;
        const char* target;
        int position;
        bool ok;
        const char* after;
    };
    // Start: A[A1[] a] B[] x y
    const Case cases[] = {
        {"into a folder", {"y"}, "B", UserWizardModel::Into, true, "A[A1[] a] B[y] x"},
        {"before", {"y"}, "x", UserWizardModel::Before, true, "A[A1[] a] B[] y x"},
        {"after the last", {"x"}, "y", UserWizardModel::After, true, "A[A1[] a] B[] y x"},
        {"after, into another folder", {"x"}, "a", UserWizardModel::After, true,
         "A[A1[] a x] B[] y"},
        {"a folder into its subfolder", {"A"}, "A1", UserWizardModel::Into, false,
         "A[A1[] a] B[] x y"},
        {"onto itself", {"x"}, "x", UserWizardModel::Before, false, "A[A1[] a] B[] x y"},
        {"a folder with its child moves whole", {"a", "A"}, "B", UserWizardModel::Into, true,
         "B[A[A1[] a]] x y"},
        {"into a wizard lands after it", {"y"}, "x", UserWizardModel::Into, true,
         "A[A1[] a] B[] x y"},
        {"several in selection order", {"y", "x"}, "B", UserWizardModel::Into, true,
         "A[A1[] a] B[y x]"},
    };
    // A move changes the tree, so each case builds a new one. In the case of dropping into a
    // wizard, y lands after x, where it already was; the shape stays the same, yet the move counts
    // as done and is announced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserWizardModel model;
        UserWizardNode* a = model.addFolder(korr::String(L"A"));
        model.addFolder(korr::String(L"A1"), a);
        model.addWizard(treeWizard("a", "a"), a);
        model.addFolder(korr::String(L"B"));
        model.addWizard(treeWizard("x", "x"));
        model.addWizard(treeWizard("y", "y"));
        // visit goes on through the tree after a match, so the test on `found` keeps the first
        // one. The comparison minds case, which keeps folder A and wizard a apart.
        const auto find = [&model](const char* text) {
            UserWizardNode* found = nullptr;
            model.visit([&](UserWizardNode& n) {
                if (!found && wizardItemText(n.value) == korr::String::fromUtf8(text))
                    found = &n;
            });
            return found;
        };
        korr::ModelSelection selection;
        for (const char* m : c.moved)
            selection.add(model.indexOf(find(m)));
        int resets = 0;
        model.changed.connect([&] { ++resets; });
        korr::ModelSelection moved;
        EXPECT_EQ(model.moveItems(c.position, model.indexOf(find(c.target)), selection, &moved),
                  c.ok);
        EXPECT_EQ(treeShape(model.root()), c.after);
        // A refused move leaves the tree as it was and sends no notice; the moved rows are not
        // looked at then.
        if (!c.ok) {
            EXPECT_EQ(resets, 0);
            continue;
        }
        EXPECT_GE(resets, 1);
        std::vector<std::string> movedTexts;
        for (const korr::ModelIndex& index : moved)
            movedTexts.push_back(wizardItemText(model.node(index)->value).toStdString());
        // The moved rows come back in selection order, "y" then "x" in the last case. With a and A
        // both selected, a travels inside A, so A alone is reported.
        std::vector<std::string> expected(c.moved.begin(), c.moved.end());
        if (std::string(c.name) == "a folder with its child moves whole")
            expected = {"A"};
        EXPECT_EQ(movedTexts, expected);
    }
}

TEST(UserWizardModelTest, AddingSortsFoldersFirstAndKeepsTheirOrder)
{
    UserWizardModel model;
    model.addWizard(treeWizard("w1", "w1"));
    model.addFolder(korr::String(L"F2"));
    model.addWizard(treeWizard("w0", "w0"));
    model.addFolder(korr::String(L"F1"));
    // F2 was added after w1 yet stands before it, and F1 comes behind F2: a new folder goes after
    // the existing folders, a new wizard at the end.
    EXPECT_EQ(treeShape(model.root()), "F2[] F1[] w1 w0");
    // A drop may put a wizard first, and it stays there.
    ASSERT_TRUE(model.moveItems(UserWizardModel::Before, model.indexOf(model.root().child(0)),
                                korr::ModelSelection(model.indexOf(model.root().child(3))),
                                nullptr));
    EXPECT_EQ(treeShape(model.root()), "w0 F2[] F1[] w1");
    // Child 1 is F2 now that w0 stands first. Removing it doesn't sort the rest again, so w0 stays
    // ahead of F1.
    model.removeRows(korr::ModelSelection(model.indexOf(model.root().child(1))));
    EXPECT_EQ(treeShape(model.root()), "w0 F1[] w1");
}

// A listener that announces again from inside each announcement stops after
// the model's bound instead of running on.
TEST(UserWizardModelTest, NestedNoticesBeyondTheBoundAreDropped)
{
    UserWizardModel model;
    int heard = 0;
    // Each announcement sets off another before it returns, so the model's bound is what ends the
    // chain. The outermost notice is heard as well as kMaxEmitDepth nested ones, hence the + 1
    // below.
    model.changed.connect([&] {
        ++heard;
        model.emitReset();
    });
    model.emitReset();
    EXPECT_EQ(heard, static_cast<int>(korr::Model::kMaxEmitDepth) + 1);
}

// Recurses into submenus and puts a semicolon after each entry inside one, so Holder with Inner
// with Deep gives "Holder[Inner[Deep;];]". GetItemLabelText leaves out mnemonics and shortcuts, so
// they don't affect the comparison.
std::vector<std::string> labels(wxMenu& menu)
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        std::string text = item->GetItemLabelText().utf8_string();
        if (wxMenu* sub = item->GetSubMenu()) {
            text += "[";
            for (const std::string& inner : labels(*sub))
                text += inner + ";";
            text += "]";
        }
        out.push_back(text);
    }
    return out;
}

TEST(WizardMenuTest, AFolderGetsASubmenuOnlyForWizardsShownInTheMenu)
{
    const korr::gui::wx::ProgramGraphicsScope graphics;
    UserWizardModel model;
    UserWizardNode* setup = model.addFolder(korr::String(L"Setup"));
    model.addWizard(treeWizard("Idle", "idle"), setup);
    UserWizardNode* hidden = model.addFolder(korr::String(L"Hidden"));
    model.addWizard(treeWizard("Quiet", "quiet", false), hidden);
    UserWizardNode* outer = model.addFolder(korr::String(L"Outer"));
    model.addFolder(korr::String(L"Empty"), outer);
    UserWizardNode* holder = model.addFolder(korr::String(L"Holder"));
    UserWizardNode* inner = model.addFolder(korr::String(L"Inner"), holder);
    model.addWizard(treeWizard("Deep", "deep"), inner);
    model.addWizard(treeWizard("Boost", "boost"));
    model.addWizard(treeWizard("Nameless", ""));
    model.addWizard(treeWizard("Off", "off", false));

    // The count covers the whole subtree. The root's 4 are Idle, Deep, Boost and Nameless, whose
    // empty id doesn't keep it out; Quiet and Off have show_in_menu false. Hidden and Outer come
    // to 0 and get no entry, whereas Holder gets one for Deep two levels down.
    EXPECT_EQ(countMenuWizards(*hidden), 0u);
    EXPECT_EQ(countMenuWizards(*outer), 0u);
    EXPECT_EQ(countMenuWizards(model.root()), 4u);
    korr::gui::wx::MenuPopup menu;
    BuildWizardMenu(model, menu);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Setup[Idle;]", "Holder[Inner[Deep;];]",
                                                      "Boost", "Nameless"}));
}

} // namespace
} // namespace txcore
