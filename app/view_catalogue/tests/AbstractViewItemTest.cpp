/*
 * Exercises catalogue entries as a tree of reference-held nodes: adding, moving, sorting and
 * cloning children, flag bits, the link to a calibration object, the name property and the XML
 * form. Small helpers build folders, list child names, and write or read an entry inside a
 * `user_ex` element, handing back the text or the reports. A fixture hangs a three-child folder
 * below a catalogue's root and counts the catalogue's change signals. The archive tests end by
 * checking that the static current archive parent is null again, since a value left behind by a
 * failed or finished run would leak into the next one.
 */
#include "app/view_catalogue/AbstractViewItem.h"

#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace txcore {
namespace {

using korr::String;

// Hands back an owning pointer. Callers often pass `folder(name).get()` straight to `addChild()`,
// where the temporary dies at the end of the statement, so the parent has to take its own hold on
// the child during the call.
ViewItemPtr folder(const char* name)
{
    return ViewItemPtr(new ViewItemFolder(String(name)));
}

// Lists the direct children only, in row order, so one comparison checks both membership and
// order.
std::vector<std::string> names(const AbstractViewItem& parent)
{
    std::vector<std::string> out;
    for (const ViewItemPtr& child : parent.children())
        out.push_back(child->name().toStdString());
    return out;
}

// An entry whose reading fails, to show that the next one is still read.
class FailingEntry : public AbstractViewItem
{
public:
    ViewItemPtr clone() const override { return ViewItemPtr(new FailingEntry()); }
    void serialize(korr::Archive& archive) override
    {
        // Throws only while loading; writing goes on to the base, so a tree holding this entry can
        // still be saved.
        if (archive.loading())
            throw korr::Exception(String("bad entry"));
        AbstractViewItem::serialize(archive);
    }
};

// An entry of a class nobody registered.
class StrayEntry : public AbstractViewItem
{
public:
    ViewItemPtr clone() const override { return ViewItemPtr(new StrayEntry()); }
};

String write(AbstractViewItem& entry)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The element lives in its own block so that its destructor runs before `writeToString()`
        // takes the text below.
        korr::ArchiveElement root(L"user_ex", archive);
        entry.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

// Fills the given entry in place and returns what the archive reported on the way. An exception
// that gets past `serialize()` is not caught here and would fail the calling test.
std::vector<std::string> read(AbstractViewItem& entry, const std::string& xml)
{
    std::vector<std::string> reports;
    korr::ArchiveXml archive(korr::ArchiveRead);
    // Connected before parsing, so reports from the parser and from the entries both land in the
    // list. The lambda refers to `reports`, which is declared before the archive and therefore
    // outlives it.
    archive.reportSignal().connect(
        [&](const String& text) { reports.push_back(text.toStdString()); });
    archive.readFromString(String(xml));
    korr::ArchiveElement root(L"user_ex", archive);
    entry.serialize(archive);
    return reports;
}

TEST(ViewItemFlagsTest, TextFormReadsAndWritesTheNamedBits)
{
    EXPECT_EQ(viewItemFlagsText(0), String());
    // The four names stand for the bits 1, 2, 4 and 8 in that order, which add up to 15.
    EXPECT_EQ(viewItemFlagsText(15), String("NonUser|CanDelete|CanRename|CanAddChildren"));
    // 0x104 is 0x100 plus 4: bit 4 gives "CanRename", and 0x100 has no name.
    EXPECT_EQ(viewItemFlagsText(0x104), String("CanRename")); // unnamed bits left out
    const struct
    {
        const char* text;
        // Parsing ignores case, blanks around a name, empty parts and unknown names: " canrename |
        // candelete " gives 4 + 2 = 6, and "CANADDCHILDREN||NonUser" gives 8 + 1 = 9.
        std::uint32_t flags;
    } cases[] = {
        {"", 0},
        {"CanRename|unknown", 4},
        {" canrename | candelete ", 6},
        {"CANADDCHILDREN||NonUser", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseViewItemFlags(String(c.text)), c.flags) << c.text;
}

struct CatalogueFixture : ::testing::Test
{
    CatalogueFixture()
    {
        // Already connected while the tree is built below, yet the tests start from `resets == 0`:
        // adding children must not raise `changed`.
        model.changed.connect(
            [this](const korr::ModelSelection&, const korr::Model*) { ++resets; });
        model.root()->addChild(top.get());
        for (const char* name : {"a", "b", "c"})
            top->addChild(folder(name).get());
    }
    ViewItemModel model;
    ViewItemPtr top = folder("top");
    int resets = 0;
};

TEST_F(CatalogueFixture, MovesAtTheEndsChangeNothingAndTellNobody)
{
    top->moveChildUp(top->childAt(0).get());
    top->moveChildDown(top->childAt(2).get());
    EXPECT_EQ(names(*top), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(resets, 0);

    // Moving "c" up swaps it with "b", giving a, c, b; moving "a" down then swaps it with "c",
    // giving c, a, b. Each real move signals once, hence two resets.
    top->moveChildUp(top->childAt(2).get());
    EXPECT_EQ(names(*top), (std::vector<std::string>{"a", "c", "b"}));
    top->moveChildDown(top->childAt(0).get());
    EXPECT_EQ(names(*top), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(resets, 2);

    // An only child is first and last at once, so both moves must do nothing, here also without a
    // catalogue to notify.
    ViewItemPtr single = folder("single");
    single->addChild(folder("only").get());
    single->moveChildUp(single->childAt(0).get());
    single->moveChildDown(single->childAt(0).get());
    EXPECT_EQ(single->childCount(), 1);
}

TEST_F(CatalogueFixture, EntriesFindTheirCatalogue)
{
    // The entry sits two levels below the root, so the catalogue has to be found through its
    // ancestors.
    EXPECT_EQ(top->childAt(1)->catalogueModel(), &model);
    ViewItemPtr loose = folder("loose");
    EXPECT_EQ(loose->catalogueModel(), nullptr);
    loose->setName(String("renamed")); // no catalogue, no notification
    EXPECT_EQ(resets, 0);
    top->childAt(0)->setName(String("z"));
    EXPECT_EQ(resets, 1);
}

TEST(ViewItemTreeTest, AddChildRefusesOwnChildrenAndLoops)
{
    ViewItemPtr parent = folder("parent");
    ViewItemPtr other = folder("other");
    ViewItemPtr a = folder("a");
    ViewItemPtr b = folder("b");
    EXPECT_EQ(parent->addChild(a.get()), a.get());
    EXPECT_EQ(parent->addChild(b.get()), b.get());
    EXPECT_EQ(parent->addChild(a.get()), nullptr);
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"a", "b"}));

    // From another parent: moved.
    EXPECT_EQ(other->addChild(a.get()), a.get());
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"b"}));
    EXPECT_EQ(a->parent(), other.get());
    EXPECT_EQ(a->row(), 0);

    // Itself or an ancestor below an entry: refused, nothing moved.
    EXPECT_EQ(a->addChild(a.get()), nullptr);
    // `other` is the parent of "a" by now, and `parent` is that of "b"; accepting either would
    // close a loop and cut the pair off from any root.
    EXPECT_EQ(a->addChild(other.get()), nullptr);
    EXPECT_EQ(b->addChild(parent.get()), nullptr);
    EXPECT_EQ(b->parent(), parent.get());
    EXPECT_EQ(other->parent(), nullptr);

    // `takeChildren()` empties the parent and clears the children's parent links, while the list
    // keeps the entries; `setChildren()` has to set those links again.
    ViewItemList taken;
    parent->takeChildren(taken);
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(b->parent(), nullptr);
    parent->setChildren(taken);
    EXPECT_EQ(b->parent(), parent.get());
    EXPECT_EQ(parent->childAt(5), nullptr);
    EXPECT_EQ(parent->indexOf(a.get()), -1);
}

TEST(ViewItemTreeTest, SortsByNameWithoutRegardToCase)
{
    ViewItemPtr parent = folder("parent");
    for (const char* name : {"beta", "Alpha", "alpha2"})
        parent->addChild(folder(name).get());
    // Row 0 is still "beta" here. Its children go in as z, y and must stay so after the sort,
    // which orders one level only; "beta" itself is at row 2 by then.
    parent->childAt(0)->addChild(folder("z").get());
    parent->childAt(0)->addChild(folder("y").get());
    parent->sortChildren();
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
    EXPECT_EQ(names(*parent->childAt(2)), (std::vector<std::string>{"z", "y"}));
}

TEST(ViewItemTreeTest, CloneCopiesFieldsAndChildren)
{
    ViewItemPtr parent = folder("parent");
    parent->setFlags(5);
    parent->setExpanded(true);
    parent->addChild(folder("child").get());
    parent->childAt(0)->addChild(ViewItemPtr(new ViewItem(String("leaf"))).get());
    ViewItemPtr copy = parent->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), parent.get());
    EXPECT_EQ(copy->name(), String("parent"));
    EXPECT_EQ(copy->flags(), 5u);
    EXPECT_TRUE(copy->expanded());
    ASSERT_EQ(copy->childCount(), 1);
    // The copy is deep: children are new entries whose parent is the copy, and they keep their
    // class, as the `ViewItem` leaf two levels down shows.
    EXPECT_NE(copy->childAt(0).get(), parent->childAt(0).get());
    EXPECT_EQ(copy->childAt(0)->parent(), copy.get());
    ASSERT_EQ(copy->childAt(0)->childCount(), 1);
    EXPECT_NE(dynamic_cast<ViewItem*>(copy->childAt(0)->childAt(0).get()), nullptr);
    EXPECT_TRUE(copy->isUserFolder());
    EXPECT_FALSE(copy->childAt(0)->childAt(0)->isUserFolder());

    ViewItemModel model;
    // The catalogue's own root cannot be cloned, so callers of `clone()` must be ready for null.
    EXPECT_EQ(model.root()->clone(), nullptr);
}

TEST(ViewItemTreeTest, FlagsGoDownTheWholeTree)
{
    ViewItemPtr parent = folder("parent");
    parent->addChild(folder("child").get());
    parent->childAt(0)->addChild(folder("leaf").get());
    parent->childAt(0)->setFlags(1);
    // The flags are added to what each entry has, not set in its place: the child's 1 joined with
    // 14 gives 15, while the parent and the leaf go from 0 to 14.
    parent->addFlagsRecursively(kUserFolderFlags);
    EXPECT_EQ(parent->flags(), 14u);
    EXPECT_EQ(parent->childAt(0)->flags(), 15u);
    EXPECT_EQ(parent->childAt(0)->childAt(0)->flags(), 14u);
}

TEST(ViewItemTreeTest, AnObjectThatDiesCountsAsNone)
{
    auto parameter = std::make_unique<vellora::Parameter>(String("rpm"), nullptr);
    ViewItemPtr entry(new ViewItem(String("rpm")));
    entry->setObject(parameter.get());
    // Cloned while the object lives, so entry and copy refer to the same parameter. Neither owns
    // it: both must read null once it is destroyed.
    ViewItemPtr copy = entry->clone();
    EXPECT_TRUE(copy->refersTo(parameter.get()));
    std::vector<vellora::MetaObject*> objects;
    copy->collectObjects(objects);
    EXPECT_EQ(objects.size(), 1u);
    parameter.reset();
    EXPECT_EQ(entry->object(), nullptr);
    EXPECT_EQ(copy->object(), nullptr);
    EXPECT_EQ(copy->description(), String());
    objects.clear();
    copy->collectObjects(objects);
    EXPECT_TRUE(objects.empty());
}

TEST(ViewItemTreeTest, TheNamePropertyWritesOnlyWhatMayBeRenamed)
{
    // 4 is the CanRename bit, so the first pass expects a read-only name and the second an
    // editable one.
    for (const std::uint32_t flags : {0u, 4u}) {
        ViewItemPtr entry = folder("before");
        entry->setFlags(flags);
        korr::PropertyModel model;
        entry->defineProperties(model);
        entry->defineProperties(model); // one "Item" category, found again
        ASSERT_EQ(model.root()->children.size(), 1u);
        const korr::PropertyNode& item = *model.root()->children.front();
        EXPECT_EQ(item.property->id(), String("item"));
        ASSERT_EQ(item.children.size(), 2u);
        korr::Property* name = item.children.front()->property.get();
        EXPECT_EQ(name->id(), String("Name"));
        EXPECT_EQ(name->valueText(), String("before"));
        EXPECT_EQ(name->isReadOnly(), flags == 0) << flags;
        if (!name->isReadOnly()) {
            name->setValueText(String("after"));
            EXPECT_EQ(entry->name(), String("after"));
        }
        // The property belongs to `model`, which is still alive, so it must not rely on the entry
        // staying alive.
        entry.reset();
        // The entry gone, the property reads an empty name.
        EXPECT_EQ(name->valueText(), String());
    }
}

TEST(ViewItemArchiveTest, RoundTripKeepsNamesFlagsAndNesting)
{
    ViewItemPtr user = folder("User");
    user->setFlags(8);
    user->addChild(folder("Mine").get());
    user->childAt(0)->setFlags(14);
    // The ampersand in the name has to be escaped in the XML and come back unchanged.
    user->childAt(0)->addChild(ViewItemPtr(new ViewItem(String("Fuel & Spark"))).get());
    user->addChild(folder("Empty").get());
    const String text = write(*user);
    const std::string xml = text.toStdString();
    EXPECT_NE(xml.find("<items length=\"2\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("flags=\"CanDelete|CanRename|CanAddChildren\""), std::string::npos) << xml;
    // The empty folder writes no "items".
    EXPECT_NE(xml.find("name=\"Empty\" flags=\"\"/>"), std::string::npos) << xml;

    ViewItemPtr again = folder("x");
    EXPECT_TRUE(read(*again, xml).empty());
    EXPECT_EQ(again->name(), String("User"));
    EXPECT_EQ(again->flags(), 8u);
    EXPECT_EQ(names(*again), (std::vector<std::string>{"Mine", "Empty"}));
    EXPECT_EQ(again->childAt(0)->flags(), 14u);
    ASSERT_EQ(again->childAt(0)->childCount(), 1);
    AbstractViewItem* leaf = again->childAt(0)->childAt(0).get();
    EXPECT_NE(dynamic_cast<ViewItem*>(leaf), nullptr);
    EXPECT_EQ(leaf->name(), String("Fuel & Spark"));
    EXPECT_EQ(leaf->parent(), again->childAt(0).get());
    // Writing the tree just read must give the same text, which also covers attributes not
    // compared one by one above.
    EXPECT_EQ(write(*again), text);
    EXPECT_EQ(AbstractViewItem::currentArchiveParent(), nullptr);
}

TEST(ViewItemArchiveTest, UnknownClassesAndFailingItemsAreLeftOut)
{
    // The registry is one shared instance, so the class stays registered for tests that run later
    // in the same process.
    ViewItemClassRegistry::instance().registerClass<FailingEntry>(String("TestFailingEntry"));
    ViewItemPtr user = folder("User");
    const std::vector<std::string> reports =
        read(*user, "<user_ex name=\"User\"><items length=\"4\">"
                    "<item class=\"ViewItemFolder\" name=\"one\"/>"
                    "<item class=\"NoSuchClass\" name=\"lost\"/>"
                    "<item class=\"testfailingentry\" name=\"bad\"/>"
                    "<item class=\"viewitem\" name=\"two\"/>"
                    "</items></user_ex>");
    EXPECT_EQ(names(*user), (std::vector<std::string>{"one", "two"}));
    // The unknown class is dropped silently, while the failing entry leaves its message. Reading
    // goes on after both, and class names match without regard to case, as "viewitem" shows.
    EXPECT_EQ(reports, std::vector<std::string>{"bad entry"});
    EXPECT_EQ(AbstractViewItem::currentArchiveParent(), nullptr);
}

TEST(ViewItemArchiveTest, AChildOfAnUnregisteredClassStopsTheSave)
{
    ViewItemPtr user = folder("User");
    user->addChild(ViewItemPtr(new StrayEntry()).get());
    try {
        write(*user);
        FAIL() << "no exception";
    } catch (const korr::ArchiveException& error) {
        // The message contains the full type name, so renaming `StrayEntry` or moving it to
        // another namespace changes the expected text.
        EXPECT_EQ(
            korr::messageOf(error),
            String("Unrecognized type when writing, 'txcore::(anonymous namespace)::StrayEntry'"));
    }
    // The exception left `serialize()` halfway through the children, so the current parent has to
    // be restored during unwinding.
    EXPECT_EQ(AbstractViewItem::currentArchiveParent(), nullptr);
}

TEST(ViewItemArchiveTest, DeepNestingEndsInAReportNotACrash)
{
    std::string xml = "<user_ex name=\"User\">";
    // Each level nests two elements, `items` and `item`, so the text goes 400 elements deep below
    // the root.
    const int depth = 200;
    for (int i = 0; i < depth; ++i)
        xml += "<items><item class=\"ViewItemFolder\" name=\"f\">";
    for (int i = 0; i < depth; ++i)
        xml += "</item></items>";
    xml += "</user_ex>";
    ViewItemPtr user = folder("User");
    const std::vector<std::string> reports = read(*user, xml);
    EXPECT_FALSE(reports.empty());
    int levels = 0;
    // Follows the first child down, counting the folders that were kept. The outer ones must
    // survive, at most 64 of the 200, and the cut must show up as a report.
    for (const AbstractViewItem* at = user.get(); at->childCount() > 0; at = at->childAt(0).get())
        ++levels;
    EXPECT_GT(levels, 0);
    EXPECT_LE(levels, 64);
    EXPECT_EQ(AbstractViewItem::currentArchiveParent(), nullptr);
}

} // namespace
} // namespace txcore
