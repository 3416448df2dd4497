/*
 * Checks the catalogue's entry classes without any tree or definition. Each class is created by
 * name, written inside a folder, read back and cloned, and has to keep its class all the way.
 * Opening an entry is followed through a host installed for the test: the entry passes its kind
 * and object to the host, which records them and makes no view. The entry classes have to be
 * registered before entries are created by name or read, which the fixture does. The last test
 * looks at the table of kinds alone and needs neither fixture nor host.
 */
#include "app/view_catalogue/ViewItemKinds.h"

#include "app/view_catalogue/ViewItem.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace txcore {
namespace {

using korr::String;

// Records what the entries ask to make.
class RecordingHost : public IViewCatalogueHost
{
public:
    IWorkPage* currentPage() override { return page; }
    void dockNewWindow(IWorkPage*, DockComponent*) override {}
    // Appends to both lists in one call, so the same index in made and objects belongs to the same
    // request. Returning null means that no view exists and nothing has to be docked.
    DockComponent* createView(CatalogueViewKind kind, const CatalogueViewArgs& args) override
    {
        made.push_back(kind);
        objects.push_back(args.object);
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
    korr::ISession* currentSession() override { return nullptr; }
    CatalogueCommandText commandText(CatalogueEditCommand) override { return {}; }
    bool hasDialog(CatalogueDialog) override { return false; }
    void openDialog(CatalogueDialog) override {}

    // The host's own address merely serves as a page that is not null.
    IWorkPage* page = reinterpret_cast<IWorkPage*>(this); // never dereferenced
    std::vector<CatalogueViewKind> made;
    std::vector<vellora::MetaObject*> objects;
};

// Registers the classes before each test that uses this fixture, so no test depends on another
// having run first. Registering repeatedly must therefore be harmless.
struct Registered : ::testing::Test
{
    Registered() { registerViewCatalogueClasses(); }
};

// Spelled exactly as the registry reports them, since the test compares the names with case.
const char* const kClasses[] = {
    "ViewItem",
    "ViewItemFolder",
    "ViewItemOptionsFullList",
    "ViewItemBarGauge",
    "ViewItemNumberGauge",
    "ViewItemTachoGauge",
    "ViewItemScope",
    "ViewItemChartRecorder",
    "ViewItemGraph",
    "ViewItemGrid",
    "ViewItemSlice",
    "ViewItemMapSiteTarget",
    "ViewItemLogMapControlView",
    "ViewItemMedia",
    "ViewItemImage",
    "ViewItemButton",
    "ViewItemCheckBox",
    "ViewItemRadioButton",
    "ViewItemToggleButton",
    "ViewItemAudit",
    "ViewItemAspectSelector",
    "ViewItemSequencer",
    "ViewItemSignalGenerator",
    "ViewItemNotes",
    "ViewItemNumberEdit",
    "ViewItemPot",
    "ViewItemLabel",
    "ViewItemOptionEditor",
    "ViewItemGroupPanel",
};

TEST_F(Registered, EveryClassRoundTripsByName)
{
    ViewItemClassRegistry& registry = ViewItemClassRegistry::instance();
    for (const char* name : kClasses) {
        // Looked up in lower case on purpose: the search ignores case, while classNameOf below
        // still returns the registered spelling.
        ViewItemPtr entry = registry.createByClassName(String(name).Lower(), {});
        ASSERT_TRUE(entry) << name;
        EXPECT_EQ(registry.classNameOf(*entry), String(name));
        // Written inside a folder and read back as the same class.
        ViewItemPtr folder(new ViewItemFolder(String("f")));
        entry->setName(String("entry"));
        // The entry is written as a child, because it is the folder that stores each child's class
        // name and recreates the child from it.
        folder->addChild(entry.get());
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"user_ex", out);
            folder->serialize(out);
        }
        String text;
        out.writeToString(text, false);
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"user_ex", in);
        // Starts without name or children, so everything checked below comes from the archive.
        ViewItemPtr again(new ViewItemFolder());
        again->serialize(in);
        ASSERT_EQ(again->childCount(), 1) << name;
        EXPECT_EQ(registry.classNameOf(*again->childAt(0)), String(name));
        EXPECT_EQ(again->childAt(0)->name(), String("entry"));
        // clone keeps the class.
        EXPECT_EQ(registry.classNameOf(*entry->clone()), String(name));
    }
}

TEST_F(Registered, KindsAskTheHostForTheirViews)
{
    RecordingHost host;
    // The entries reach the host through this hook and only while the scope lives.
    const ViewCatalogueHostHook::Scope installed(&host);
    auto parameter = std::make_unique<vellora::Parameter>(String("rpm"), nullptr);

    ViewItemPtr(new ViewItemAudit(String("Audit")))->openInCurrentPage(nullptr);
    ViewItemPtr(new ViewItemOptionEditor(String("Option Editor")))->openInCurrentPage(nullptr);
    ViewItemPtr(new ViewItemSignalGenerator(String("Signal Generator")))
        ->openInCurrentPage(nullptr);
    ViewItemPtr(new ViewItemTachoGauge(String("Tacho"), parameter.get()))
        ->openInCurrentPage(nullptr);
    // A gauge without an object still asks for its view, with null as the object, unlike the grid
    // and graph further down.
    ViewItemPtr(new ViewItemBarGauge(String("Bar Gauge"), nullptr))->openInCurrentPage(nullptr);
    EXPECT_EQ(host.made, (std::vector<CatalogueViewKind>{
                             CatalogueViewKind::Audit, CatalogueViewKind::OptionEditor,
                             CatalogueViewKind::SignalGenerator, CatalogueViewKind::TachoGauge,
                             CatalogueViewKind::BarGauge}));
    // Requests are recorded in the order of the calls above: index 3 is the Tacho with its
    // parameter, index 4 the Bar Gauge without one.
    EXPECT_EQ(host.objects[3], parameter.get());
    EXPECT_EQ(host.objects[4], nullptr);

    // Without object (or with one that died) the object views make nothing;
    // a chart recorder never does.
    host.made.clear();
    // The entry is made while the parameter lives and opened after it is gone, so it has to notice
    // the loss by itself.
    ViewItemPtr grid(new ViewItemGrid(String("Grid"), parameter.get()));
    parameter.reset();
    EXPECT_EQ(grid->openInCurrentPage(nullptr), nullptr);
    EXPECT_EQ(ViewItemPtr(new ViewItemGraph())->openInCurrentPage(nullptr), nullptr);
    EXPECT_EQ(ViewItemPtr(new ViewItemChartRecorder())->openInCurrentPage(nullptr), nullptr);
    // Null results alone would prove nothing, since this host always returns null. The empty list
    // shows that it was not even asked.
    EXPECT_TRUE(host.made.empty());
}

TEST_F(Registered, WithoutAHostNothingOpens)
{
    // No hook is installed in this test, so opening has to end in null before any host is called.
    EXPECT_EQ(ViewItemPtr(new ViewItemAudit(String("Audit")))->openInCurrentPage(nullptr), nullptr);
}

TEST(CatalogueKindTable, NamesFollowTheKinds)
{
    // Rows whose names do not simply repeat the kind: GroupPanel is shown as Group, LogMapControl
    // adds View to its class name, and Dial belongs to ViewItemPot. Wrapping the expected value in
    // std::string compares text and not addresses.
    EXPECT_EQ(catalogueKindInfo(CatalogueViewKind::GroupPanel).displayName, std::string("Group"));
    EXPECT_EQ(catalogueKindInfo(CatalogueViewKind::GroupPanel).icon,
              std::string("gauge-group.png"));
    EXPECT_EQ(catalogueKindInfo(CatalogueViewKind::LogMapControl).className,
              std::string("ViewItemLogMapControlView"));
    EXPECT_EQ(catalogueKindInfo(CatalogueViewKind::Dial).className, std::string("ViewItemPot"));
}

} // namespace
} // namespace txcore
