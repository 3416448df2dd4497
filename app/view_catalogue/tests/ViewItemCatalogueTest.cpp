// The catalogue built from a definition: its folders, groups, categories and
// profiles, the User folder kept with the layouts, and entries that outlive
// their objects.
#include "app/view_catalogue/ViewItemModel.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"

#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemObjects.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/ComponentDragData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace txcore {
namespace {

using korr::String;

// Session that offers a calibration built over the given definition and no formula context. The
// calibration is made once in the constructor and goes with the session. The definition comes in
// as a raw pointer and still belongs to the caller, so the fixture releases the session first.
class DefinitionSession : public IViewSession
{
public:
    explicit DefinitionSession(vellora::Vdf* vdf)
        : memory(std::make_unique<vellora::test::MemoryCalibration>(0, 16, vdf))
    {}
    vellora::ICalibration* calibration() override { return memory.get(); }
    String definitionName() override { return String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    std::unique_ptr<vellora::test::MemoryCalibration> memory;
};

// Names of the direct children, in tree order. A null parent gives an empty list, so a folder that
// was not found shows up as a failed comparison and not as a crash.
std::vector<std::string> childNames(const AbstractViewItem* parent)
{
    std::vector<std::string> out;
    if (!parent)
        return out;
    for (const ViewItemPtr& child : parent->children())
        out.push_back(child->name().toStdString());
    return out;
}

// Looks at direct children only and returns the first match. Null is passed through, which lets
// calls be nested, as in find(find(all, "Maps"), "Fuel"). The pointer is borrowed: the parent's
// ViewItemPtr keeps the entry alive.
AbstractViewItem* find(const AbstractViewItem* parent, const char* name)
{
    if (!parent)
        return nullptr;
    for (const ViewItemPtr& child : parent->children()) {
        if (child->name() == String(name))
            return child.get();
    }
    return nullptr;
}

// Every entry below, depth first, each once (a loop would never end).
int countEntries(const AbstractViewItem* entry, int limit = 100000)
{
    int count = 0;
    // A std::function, because the lambda has to call itself by name. Capturing by reference works
    // since it is only called before countEntries returns.
    std::function<void(const AbstractViewItem*)> walk = [&](const AbstractViewItem* at) {
        for (const ViewItemPtr& child : at->children()) {
            // Once past the limit the count never drops, so each level still open stops at its
            // next child and the recursion unwinds. The result can then end slightly above the
            // limit, which still fails a check such as "fewer than 100".
            if (++count > limit)
                return;
            walk(child.get());
        }
    };
    walk(entry);
    return count;
}

// Returns the same pointer with its own type, so that an object can be created and named in one
// expression. Ownership does not change.
template <class T>
T* named(T* object, const char* name)
{
    object->setName(String(name));
    return object;
}

// Fixture with one definition, one session and one model. A test fills vdf first and calls
// attach() afterwards, because the tree is built from what the definition holds when the session
// is set.
struct Catalogue : ::testing::Test
{
    Catalogue()
    {
        // Comes before any test reads a layout back, since entries in a layout are recreated from
        // their class names.
        registerViewCatalogueClasses();
        vdf = std::make_unique<vellora::Vdf>();
        // Name and version are joined without a separator into the title of the definition folder,
        // "Sim1.0".
        vdf->setName(String("Sim"));
        vdf->setVersion(String("1.0"));
    }
    void attach()
    {
        session = std::make_unique<DefinitionSession>(vdf.get());
        model.setSession(session.get());
    }
    // The program's images, which the entries' icons come from.
    korr::gui::wx::ProgramGraphicsScope graphics;
    // The order of these members matters. They are destroyed in reverse: the model first, then the
    // session it was given, then the definition under that session's calibration. The graphics
    // scope above them goes last, after the entries that take icons from it.
    std::unique_ptr<vellora::Vdf> vdf;
    std::unique_ptr<DefinitionSession> session;
    ViewItemModel model;
};

TEST_F(Catalogue, TopLevelFoldersInOrder)
{
    // One profile is enough for the Profiles folder to appear. Without any, that folder is missing
    // and the rows after it move up by one.
    named(vdf->createProfile(), "Race");
    named(vdf->createParameter(), "rpm");
    attach();
    // The root itself is not shown: its single child, the definition folder, is row 0 of the
    // model.
    ASSERT_EQ(childNames(model.root()), std::vector<std::string>{"Sim1.0"});
    EXPECT_EQ(childNames(model.definitionFolder()),
              (std::vector<std::string>{"All", "All (Grouped)", "Categorised", "Profiles", "User",
                                        "Views"}));
    EXPECT_TRUE(model.viewsFolder()->expanded());
    EXPECT_EQ(model.userFolder()->flags(), 8u);
    EXPECT_EQ(model.rowCount(), 1);
    const korr::ModelIndex top = model.index(0, 0);
    EXPECT_EQ(model.text(top, korr::DisplayRole), String("Sim1.0"));
    EXPECT_EQ(model.rowCount(top), 6);
    // Rows count from zero, so User, the fifth of the six names above, is row 4.
    const korr::ModelIndex user = model.index(4, 0, top);
    EXPECT_EQ(model.text(user, korr::DisplayRole), String("User"));
    EXPECT_EQ(model.parent(user), top);
    EXPECT_FALSE(model.parent(top).isValid());
    // Row 9 lies beyond the six rows. Asking for its children has to give 0 and must not reach
    // past the list.
    EXPECT_EQ(model.rowCount(model.index(9, 0, top)), 0);
    EXPECT_EQ(model.flags(korr::ModelIndex()), korr::kDefaultModelFlags);
}

TEST_F(Catalogue, NothingForFirmwareOnlyOrWithoutCalibration)
{
    // A visible channel would normally produce folders, so the empty model below can only come
    // from the flag.
    named(vdf->createParameter(), "rpm");
    vdf->isFirmwareOnly = true;
    attach();
    EXPECT_EQ(model.rowCount(), 0);
    // A model given a null session has no rows either, not even an empty definition folder.
    ViewItemModel none;
    none.setSession(nullptr);
    EXPECT_EQ(none.rowCount(), 0);
}

TEST_F(Catalogue, GroupsLeaveOutHiddenObjectsAndEmptyGroups)
{
    named(vdf->createParameter(), "rpm");
    vellora::Parameter* secret = named(vdf->createParameter(), "secret");
    // The flag is set before attach(), so the object is already hidden when the tree is built.
    // Channels then lists rpm alone.
    secret->setFlags(vellora::EcuObject::kHidden);
    named(vdf->createMap(), "Fuel");
    attach();
    AbstractViewItem* all = model.allFolder();
    // A group exists only if it has something to show: the definition has no tables or options, so
    // no folder for them appears beside Channels and Maps.
    EXPECT_EQ(childNames(all), (std::vector<std::string>{"Channels", "Maps"}));
    EXPECT_EQ(childNames(find(all, "Channels")), std::vector<std::string>{"rpm"});
    // With no profile in the definition the accessor answers null and not an empty folder, so
    // callers have to check it.
    EXPECT_EQ(model.profilesFolder(), nullptr);
}

TEST_F(Catalogue, GroupedNamesShareFoldersByPrefix)
{
    // A1 and A2 meet in folder "A", and B gets a folder of its own although it is alone. "1st" and
    // " lead" do not begin with a letter and share the folder with the empty name.
    for (const char* name : {"A1", "A2", "B", "1st", " lead"})
        named(vdf->createTable(), name);
    attach();
    AbstractViewItem* tables = find(model.allGroupedFolder(), "Tables");
    ASSERT_NE(tables, nullptr);
    // The folders come out sorted and not in order of creation: the empty name is first although
    // its tables were created last.
    EXPECT_EQ(childNames(tables), (std::vector<std::string>{"", "A", "B"}));
    EXPECT_EQ(childNames(find(tables, "A")), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(find(tables, "")->childCount(), 2);
}

TEST_F(Catalogue, ProfilesEachGetTheirObjectsAndTheLogMaps)
{
    named(vdf->createProfile(), "Race");
    named(vdf->createProfile(), "Road");
    vellora::Parameter* race = named(vdf->createParameter(), "boost");
    // Profiles are referred to by their position in the definition. Race was created first, so 0
    // means Race.
    race->setProfiles({0});
    named(vdf->createParameter(), "rpm");
    named(vdf->createLogMap(), "Lambda");
    attach();
    AbstractViewItem* profiles = model.profilesFolder();
    // Main Profile is no profile of the definition. It comes first and takes the objects assigned
    // to none, here rpm, while boost shows under Race and not under Main Profile.
    EXPECT_EQ(childNames(profiles), (std::vector<std::string>{"Main Profile", "Race", "Road"}));
    EXPECT_EQ(childNames(find(find(profiles, "Race"), "Channels")),
              std::vector<std::string>{"boost"});
    EXPECT_EQ(childNames(find(find(profiles, "Main Profile"), "Channels")),
              std::vector<std::string>{"rpm"});
    for (const char* profile : {"Main Profile", "Race", "Road"})
        EXPECT_NE(find(find(profiles, profile), "Log Maps"), nullptr) << profile;
    // Road has no channel of its own, so it gets no Channels folder, yet it still has the log maps
    // checked above.
    EXPECT_EQ(find(find(profiles, "Road"), "Channels"), nullptr);
}

TEST_F(Catalogue, CategoryLoopsEndUnderCategorised)
{
    vellora::Category* a = named(vdf->createCategory(), "A");
    vellora::Category* b = named(vdf->createCategory(), "B");
    vellora::Category* self = named(vdf->createCategory(), "Self");
    vellora::Category* child = named(vdf->createCategory(), "Child");
    // Parents are positions too: A is 0, B is 1, Self is 2 and Child is 3. A and B therefore name
    // each other as parent, Self names itself, and Child hangs below Self.
    a->setParent(1);
    b->setParent(0);
    self->setParent(2);
    child->setParent(2);
    vellora::Parameter* rpm = named(vdf->createParameter(), "rpm");
    // Puts rpm into Child (3), so that the category below the self-loop has contents that must
    // still be reachable.
    rpm->addCategory(3);
    attach();
    AbstractViewItem* categorised = model.categorisedFolder();
    // Every category has one place; the walk ends.
    EXPECT_LT(countEntries(categorised), 100);
    EXPECT_NE(find(categorised, "Self"), nullptr);
    AbstractViewItem* childEntry = find(find(categorised, "Self"), "Child");
    ASSERT_NE(childEntry, nullptr);
    EXPECT_EQ(childNames(childEntry), std::vector<std::string>{"Channels"});
    // Which of the two is cut is left open. If neither were at the top, the pair could not be
    // reached from Categorised at all; if both were, the link between them would be lost.
    const bool aTop = find(categorised, "A") != nullptr;
    const bool bTop = find(categorised, "B") != nullptr;
    EXPECT_TRUE(aTop != bTop); // one of the loop is cut under Categorised
}

TEST_F(Catalogue, RebuildsOnlyForAnotherDefinition)
{
    named(vdf->createParameter(), "rpm");
    attach();
    EXPECT_EQ(model.buildCount(), 1);
    int rebuilds = 0;
    // Connected after attach(), so the first build is not counted and rebuilds starts from the two
    // notifications below.
    model.rebuilt.connect([&] { ++rebuilds; });
    session->memory->constantsChanged();
    session->memory->constantsChanged();
    // Each change of constants is passed on as rebuilt, yet buildCount stays at 1: listeners are
    // told to refresh while the tree for the same definition is not built again.
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(model.buildCount(), 1);
}

TEST_F(Catalogue, ParameterEntriesExpandIntoTheirGauges)
{
    named(vdf->createParameter(), "rpm");
    attach();
    AbstractViewItem* rpm = find(find(model.allFolder(), "Channels"), "rpm");
    ASSERT_NE(rpm, nullptr);
    EXPECT_TRUE(rpm->hasChildren());
    // A channel entry has no entries from the definition below it. Its four children are the
    // gauges that can show the channel.
    EXPECT_EQ(rpm->childCount(), 4);
    EXPECT_EQ(childNames(rpm),
              (std::vector<std::string>{"Bar Gauge", "Number Gauge", "Scope", "Tacho"}));
    // The group of all channels keeps its entries.
    AbstractViewItem* group = find(model.allFolder(), "Channels");
    EXPECT_TRUE(group->hasChildren());
    // The group holds a single channel and could be mistaken for that channel itself. A count of
    // 1, and not 4 or 5, shows that it lists rpm and adds no gauges of its own.
    EXPECT_EQ(group->childCount(), 1);
}

TEST_F(Catalogue, MapEntriesOfferTheirViews)
{
    named(vdf->createMap(), "Fuel");
    attach();
    AbstractViewItem* fuel = find(find(model.allFolder(), "Maps"), "Fuel");
    ASSERT_NE(fuel, nullptr);
    // The order of these checks matters. children() only reports what is already there, so the
    // list is empty at first; childCount() is what makes the four views, and after it the same
    // call lists them.
    EXPECT_EQ(childNames(fuel), std::vector<std::string>{});
    EXPECT_EQ(fuel->childCount(), 4);
    EXPECT_EQ(childNames(fuel),
              (std::vector<std::string>{"Graph", "Grid", "Site Target", "Slice"}));
}

// Writes the model inside the two elements that readViews enters again, so both helpers have to
// name the same path.
String writeViews(ViewItemModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The inner block closes both elements before the text is taken. They are destroyed in
        // reverse order, so views closes inside template.
        korr::ArchiveElement root(L"template", archive);
        korr::ArchiveElement views(L"views", archive);
        model.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

// Enters template and then views, which leaves the archive where the model's serialize wrote its
// part.
void readViews(ViewItemModel& model, const String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    korr::ArchiveElement views(L"views", archive);
    model.serialize(archive);
}

TEST_F(Catalogue, TheUserFolderTravelsWithTheLayout)
{
    named(vdf->createMap(), "Fuel");
    attach();
    AbstractViewItem* mine = model.addFolder(String("Mine"), model.userFolder());
    mine->addFlagsRecursively(kUserFolderFlags);
    // The temporary ViewItemPtr ends with this statement, so the model must keep its own hold on
    // the entry; the text written next still contains Audit.
    model.addItem(ViewItemPtr(new ViewItemAudit(String("Audit"))).get(), mine);
    const String text = writeViews(model);

    // A second session over the same definition. It is declared before the models again and early
    // and so outlives both.
    DefinitionSession other(vdf.get());
    ViewItemModel again;
    again.setSession(&other);
    readViews(again, text);
    EXPECT_EQ(childNames(again.userFolder()), std::vector<std::string>{"Mine"});
    EXPECT_EQ(childNames(find(again.userFolder(), "Mine")), std::vector<std::string>{"Audit"});
    EXPECT_EQ(again.userFolder()->name(), String("User"));
    // Comparing the whole text covers flags, classes and nesting as well, which the name checks
    // above do not see.
    EXPECT_EQ(writeViews(again), text);

    // Read before any definition: kept, then given to the first tree.
    ViewItemModel early;
    // There is no tree to put the entries in yet, so they are held as kept content until
    // setSession builds one and hands them over.
    readViews(early, text);
    EXPECT_FALSE(early.keptContent().empty());
    early.setSession(&other);
    EXPECT_EQ(childNames(early.userFolder()), std::vector<std::string>{"Mine"});
}

TEST_F(Catalogue, UserFolderAloneAndBack)
{
    named(vdf->createParameter(), "rpm");
    attach();
    model.setShowUserFolderOnly(true);
    ASSERT_EQ(model.rowCount(), 1);
    // With the switch on, the user folder itself takes the definition folder's place under the
    // root and borrows its title, "Sim1.0". It is the same entry and not a copy.
    EXPECT_EQ(model.root()->childAt(0).get(), model.userFolder());
    EXPECT_EQ(model.userFolder()->name(), String("Sim1.0"));
    model.setShowUserFolderOnly(false);
    EXPECT_EQ(model.root()->childAt(0).get(), model.definitionFolder());
    // The borrowed title has to be given back when the folder returns to its place; otherwise the
    // definition folder would contain a child with its own name.
    EXPECT_EQ(model.userFolder()->name(), String("User"));
    // Index 3 and not 4 as in TopLevelFoldersInOrder, because this definition has no profile and
    // therefore no Profiles folder before User.
    EXPECT_EQ(childNames(model.definitionFolder())[3], "User");
    // The switch is already off here, and a layout that does not mention it leaves it off.
    readViews(model, String("<template><views/></template>"));
    EXPECT_FALSE(model.showUserFolderOnly());
}

TEST_F(Catalogue, UserFolderMembershipFollowsItsEntries)
{
    vellora::Map* fuel = named(vdf->createMap(), "Fuel");
    attach();
    // Fuel already has entries under All, but only those below the user folder count.
    EXPECT_FALSE(model.userFolderContains(fuel));
    model.addObjectItem(fuel, model.userFolder());
    EXPECT_TRUE(model.userFolderContains(fuel));
}

// An entry kept past a change of definition (the clipboard, a drag) points
// at no object once its object went: pasting and opening it reads nothing
// freed.
TEST_F(Catalogue, AnEntryKeptAcrossADefinitionChangeHoldsNoObject)
{
    named(vdf->createMap(), "Fuel");
    attach();
    // The clone belongs to no folder, so setting another definition does not remove it along with
    // the old tree.
    ViewItemPtr copied = find(find(model.allFolder(), "Maps"), "Fuel")->clone();
    ASSERT_NE(copied->object(), nullptr);

    auto next = std::make_unique<vellora::Vdf>();
    next->setName(String("Next"));
    named(next->createMap(), "Other");
    DefinitionSession nextSession(next.get());
    // The model moves to the new session while the old one still exists. Then the old session goes
    // before the definition its calibration was built over.
    model.setSession(&nextSession);
    session.reset();
    vdf.reset(); // the old definition and its objects are gone

    EXPECT_EQ(copied->object(), nullptr);
    // From here on the user folder contains an entry without an object, which the checks below
    // rely on.
    model.addItem(copied.get(), model.userFolder());
    EXPECT_EQ(copied->openInPage(nullptr, nullptr), nullptr);
    EXPECT_EQ(copied->createView(nullptr, nullptr), nullptr);
    // A map entry with a living object would offer four views here.
    EXPECT_EQ(copied->childCount(), 0);
    // The pasted entry's object is null as well, but asking for null must not match it.
    EXPECT_FALSE(model.userFolderContains(nullptr));
    EXPECT_EQ(copied->description(), String());
    (void)writeViews(model);
}

TEST_F(Catalogue, ListsMergeAndCarryTheirNamesInDragData)
{
    vellora::Parameter* rpm = named(vdf->createParameter(), "rpm");
    vellora::Parameter* map = named(vdf->createParameter(), "map");
    vellora::Option* gear = named(vdf->createOption(), "gear");
    vellora::Option* mode = named(vdf->createOption(), "mode");
    ViewItemPtr a(new ViewItemParameterList(String("a"), rpm));
    ViewItemPtr b(new ViewItemParameterList(String("b"), map));
    ViewItemPtr options(new ViewItemOptionSelectionList(String("o"), gear));
    // A list of exactly one option answers object() with that option. Once mode is added below, no
    // single object stands for the list and the answer is null.
    EXPECT_EQ(options->object(), gear);
    EXPECT_TRUE(a->canMergeWith(b.get()));
    EXPECT_FALSE(a->canMergeWith(options.get()));
    // Lists merge only with their own kind. A refused merge returns false and changes nothing: the
    // merged list below holds just rpm and map.
    EXPECT_FALSE(a->mergeWith(options.get()));
    EXPECT_TRUE(a->mergeWith(b.get()));
    auto* merged = static_cast<ViewItemParameterList*>(a.get());
    // The list's own channels stay in front and the merged ones follow.
    EXPECT_EQ(merged->parameters(), (std::vector<vellora::Parameter*>{rpm, map}));
    // Two channels: no gauges to expand into.
    EXPECT_FALSE(merged->hasChildren());
    static_cast<ViewItemOptionSelectionList*>(options.get())->addOption(mode);
    EXPECT_EQ(options->object(), nullptr);

    korr::gui::wx::ComponentDragData data(korr::gui::wx::kComponentDragFormat);
    // Both entries write into the same data object, each under its own format, so channel and
    // option names do not mix.
    a->addDragData(data);
    options->addDragData(data);
    std::vector<String> channels;
    std::vector<String> optionNames;
    EXPECT_TRUE(data.namesFor(korr::gui::wx::kComponentDragFormat, channels));
    EXPECT_TRUE(data.namesFor("{D162E97F-8C18-43e0-B296-1111770E0065}", optionNames));
    EXPECT_EQ(channels, (std::vector<String>{String("rpm"), String("map")}));
    EXPECT_EQ(optionNames, (std::vector<String>{String("gear"), String("mode")}));
    // Filled beforehand to show that an unknown format returns false and leaves the caller's list
    // as it was, not emptied.
    std::vector<String> untouched{String("x")};
    EXPECT_FALSE(data.namesFor("{none}", untouched));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(Catalogue, CategoriesCollectListsAndCopies)
{
    vellora::Category* engine = named(vdf->createCategory(), "Engine");
    (void)engine;
    vellora::Parameter* rpm = named(vdf->createParameter(), "rpm");
    // Engine is the only category, so its position is 0.
    rpm->addCategory(0);
    vellora::Option* gear = named(vdf->createOption(), "gear");
    gear->addCategory(0);
    vellora::Map* fuel = named(vdf->createMap(), "Fuel");
    fuel->addCategory(0);
    attach();
    AbstractViewItem* category = find(model.categorisedFolder(), "Engine");
    ASSERT_NE(category, nullptr);
    // Channels and options are collected into one list each, while a map such as Fuel stands
    // directly in the category. The three are sorted together by name.
    EXPECT_EQ(childNames(category), (std::vector<std::string>{"Channels", "Fuel", "Options"}));
    auto* typed = dynamic_cast<ViewItemCategory*>(category);
    ASSERT_NE(typed, nullptr);
    // The title of the view names the category, although the entry itself is just called Channels.
    EXPECT_EQ(typed->channelList()->viewTitle(), String("Channels: Engine"));
    ViewItemPtr copy = category->clone();
    auto* copied = static_cast<ViewItemCategory*>(copy.get());
    // The copy must find its own channel list. If it still referred to the original's, adding to
    // the copy would change the original category.
    EXPECT_EQ(copied->channelList()->parent(), copy.get());
}

// A session of both kinds with a model manager, and a host that names it
// as the current session (so that object entries follow its removals).
class ManagedSession : public DefinitionSession, public korr::calmodel_test::TestSession
{
public:
    // Both bases need the definition: DefinitionSession for its calibration, TestSession through
    // its definition field. The manager field only borrows what owned holds.
    explicit ManagedSession(vellora::Vdf* vdf) : DefinitionSession(vdf)
    {
        definition = vdf;
        manager = owned.get();
    }
    // Initialised after both bases but before the constructor's body, so the manager receives a
    // session whose definition and manager fields are not set yet.
    std::unique_ptr<korr::ModelManager> owned = std::make_unique<korr::ModelManager>(*this);
};

class SessionHost : public IViewCatalogueHost
{
public:
    // Keeps a borrowed pointer. currentSession() is the one answer that matters here; the other
    // functions return null, false or an empty value, or do nothing.
    explicit SessionHost(korr::ISession* session) : session_(session) {}
    IWorkPage* currentPage() override { return nullptr; }
    void dockNewWindow(IWorkPage*, DockComponent*) override {}
    DockComponent* createView(CatalogueViewKind, const CatalogueViewArgs&) override
    {
        return nullptr;
    }
    DockComponent* createChannelList(korr::ISession*, IWorkPage*, const String&,
                                     const std::vector<vellora::Parameter*>&) override
    {
        return nullptr;
    }
    DockComponent* createOptionList(korr::ISession*, IWorkPage*, const String&,
                                    const std::vector<vellora::Option*>&) override
    {
        return nullptr;
    }
    bool addAsTab(DockComponent*, DockComponent*) override { return false; }
    korr::ISession* currentSession() override { return session_; }
    CatalogueCommandText commandText(CatalogueEditCommand) override { return {}; }
    bool hasDialog(CatalogueDialog) override { return false; }
    void openDialog(CatalogueDialog) override {}

private:
    korr::ISession* session_;
};

// The catalogue follows its own session's removals, whatever session the
// program names current (none in unit tests, another one in a second frame).
TEST_F(Catalogue, DeletingAUserFunctionObjectRemovesAllItsEntries)
{
    named(vdf->createParameter(), "rpm");
    // While this scope lives, models for objects are made by makeMetaObjectModel.
    const korr::ModelCreatorHook::Scope creator(korr::makeMetaObjectModel);
    enum class Current
    {
        None,
        Own,
        Other,
    };
    for (const Current current : {Current::None, Current::Own, Current::Other}) {
        SCOPED_TRACE(int(current));
        // Declared before the sessions, so at the end of each pass the catalogue still exists when
        // the session it follows is destroyed.
        ViewItemModel catalogue;
        ManagedSession managed(vdf.get());
        ManagedSession other(vdf.get());
        SessionHost host(current == Current::Own ? &managed : &other);
        // Optional, so that the None pass installs no host at all, while in the other passes the
        // hook still ends with the pass.
        std::optional<ViewCatalogueHostHook::Scope> installed;
        if (current != Current::None)
            installed.emplace(&host);
        catalogue.setSession(&managed);
        auto owned = std::make_unique<korr::FxObject>(String("fx"));
        // The raw pointer is taken before the move, because the manager owns the object
        // afterwards.
        korr::FxObject* fx = owned.get();
        managed.manager->addUserObject(std::move(owned));
        AbstractViewItem* mine = catalogue.addFolder(String("Mine"), catalogue.userFolder());
        AbstractViewItem* first = catalogue.addObjectItem(fx, catalogue.userFolder());
        ASSERT_NE(first, nullptr);
        EXPECT_NE(dynamic_cast<ViewItemFxObject*>(first), nullptr);
        // A second entry for the same object, one level deeper: the removal has to search the
        // whole user folder and not only its direct children.
        catalogue.addItem(first->clone().get(), mine);
        EXPECT_EQ(catalogue.userFolder()->childCount(), 2);
        EXPECT_EQ(mine->childCount(), 1);
        // An entry outside the catalogue is left alone.
        const ViewItemPtr loose = first->clone();

        // Ends the manager's ownership. After this, fx serves only as an address to compare and
        // must not be dereferenced.
        managed.manager->removeUserObject(fx);
        EXPECT_EQ(childNames(catalogue.userFolder()), std::vector<std::string>{"Mine"});
        EXPECT_EQ(mine->childCount(), 0);
        EXPECT_FALSE(catalogue.userFolderContains(fx));
        EXPECT_EQ(loose->parent(), nullptr);
        // The loose entry is not removed from anywhere, but like those in the tree it no longer
        // points at the object.
        EXPECT_EQ(loose->object(), nullptr);
    }
}

TEST_F(Catalogue, AFunctionObjectEntryShowsAndEditsItsScript)
{
    const korr::ModelCreatorHook::Scope creator(korr::makeMetaObjectModel);
    ManagedSession managed(vdf.get());
    model.setSession(&managed);
    AbstractViewItem* entry = model.addFunctionObject(String("fx"), model.userFolder());
    ASSERT_NE(entry, nullptr);
    auto* fx = dynamic_cast<korr::FxObject*>(entry->object());
    ASSERT_NE(fx, nullptr);
    korr::PropertyModel properties;
    entry->defineProperties(properties);
    ASSERT_EQ(properties.root()->children.size(), 1u);
    const korr::PropertyNode& item = *properties.root()->children.front();
    // The entry's single node has two properties, and the script is the last of them.
    ASSERT_EQ(item.children.size(), 2u);
    // Borrowed from properties, which keeps the property alive even after the function object is
    // removed below.
    korr::Property* script = item.children.back()->property.get();
    EXPECT_EQ(script->id(), String("Script"));
    EXPECT_EQ(script->valueText(), fx->script());
    int changes = 0;
    fx->changed.connect([&] { ++changes; });
    const String text("function getAxes() { return 1; }");
    script->setValueText(text);
    EXPECT_EQ(fx->script(), text);
    // One edit gives one notification, so listeners do not refresh twice for the same text.
    EXPECT_EQ(changes, 1);
    // The same text again changes nothing.
    script->setValueText(text);
    EXPECT_EQ(changes, 1);
    // The function gone, the property reads nothing and writes nowhere.
    managed.manager->removeUserObject(fx);
    EXPECT_EQ(script->valueText(), String());
    script->setValueText(String("x"));
}

TEST_F(Catalogue, AUserLogMapEntryHasTheSessionHoldItsDataModel)
{
    // Records each object a model is asked for and then makes the real one. Declared before the
    // scope, because the lambda refers to it.
    std::vector<vellora::MetaObject*> modelled;
    const korr::ModelCreatorHook::Scope creator(
        [&](korr::ISession& session, vellora::MetaObject& object) -> korr::IMetaObjectModel* {
            modelled.push_back(&object);
            return korr::makeMetaObjectModel(session, object);
        });
    ManagedSession managed(vdf.get());
    model.setSession(&managed);
    korr::UserLogMap logMap(String("ulm"), vdf.get());
    AbstractViewItem* entry = model.addObjectItem(&logMap, model.userFolder());
    ASSERT_NE(dynamic_cast<ViewItemUserLogMapObject*>(entry), nullptr);
    // Adding the entry is what makes the session create the model, and exactly once.
    EXPECT_EQ(std::count(modelled.begin(), modelled.end(), &logMap), 1);
    // A copy makes no second model.
    model.addItem(entry->clone().get(), model.userFolder());
    EXPECT_EQ(std::count(modelled.begin(), modelled.end(), &logMap), 1);
    // logMap and managed are locals and go before the fixture's model, so the tree is cleared
    // while both still exist.
    model.clear();
}

} // namespace
} // namespace txcore

namespace txcore {
namespace {

// A function object's script whose getAxes answers what the test sets.
class AxesScript : public korr::IFxScript
{
public:
    // Keeps a pointer to the test's vector and not a copy, so a later change to the vector shows
    // in the next answer of axes().
    explicit AxesScript(std::vector<vellora::MetaObject*>* axes) : axes_(axes) {}
    // Accepts whatever text it is given and reads nothing from it; the axes come from the vector
    // alone.
    bool load(const String&, bool, vellora::Ecu*, vellora::Vdf*) override { return true; }
    void unload() override {}
    bool hasFunction(korr::FxFunction function) const override
    {
        return function == korr::FxFunction::GetAxes;
    }
    bool hasGlobal(const char* name) const override { return String(name) == String("getAxes"); }
    korr::FxAxesAnswer axes() override
    {
        korr::FxAxesAnswer answer;
        answer.kind = korr::FxAxesAnswer::Kind::Array;
        answer.axes = *axes_;
        return answer;
    }
    bool call(korr::FxFunction, const vellora::Var*, const std::vector<int>&,
              vellora::Var&) override
    {
        return false;
    }
    void report(const String&) override {}

private:
    std::vector<vellora::MetaObject*>* axes_;
};

// A function object that goes from one axis to two offers the views of a
// map once its script changes.
TEST_F(Catalogue, AFunctionObjectFromOneAxisToTwoGainsTheViewsOfAMap)
{
    vellora::Parameter* x = vdf->createParameter();
    x->setName(String("rpm"));
    vellora::Parameter* y = vdf->createParameter();
    y->setName(String("load"));
    ManagedSession managed(vdf.get());
    model.setSession(&managed);
    auto owned = std::make_unique<korr::FxObject>(String("fx"));
    korr::FxObject* fx = owned.get();
    managed.manager->addUserObject(std::move(owned));
    std::vector<vellora::MetaObject*> axes{x};
    fx->setScriptState(std::make_unique<AxesScript>(&axes));
    fx->setScript(String("function getAxes() { return [rpm]; }"));
    ASSERT_EQ(fx->axisCount(), 1);
    AbstractViewItem* entry = model.addObjectItem(fx, model.userFolder());
    ASSERT_NE(entry, nullptr);
    // Counting first makes the views. One axis gives Graph and Grid only.
    EXPECT_EQ(entry->childCount(), 2);
    EXPECT_EQ(childNames(entry), (std::vector<std::string>{"Graph", "Grid"}));

    // Growing the vector announces nothing. The new text on the next line is what makes the
    // function object ask again, and it has to differ from the old one to count as a change.
    axes.push_back(y);
    fx->setScript(String("function getAxes() { return [rpm, load]; }"));
    ASSERT_EQ(fx->axisCount(), 2);
    // The entry was expanded for one axis before. It now lists all four views without childCount()
    // being called again, so the change of script reached the existing entry.
    EXPECT_EQ(childNames(entry),
              (std::vector<std::string>{"Graph", "Grid", "Site Target", "Slice"}));
}

} // namespace
} // namespace txcore
