#include "app/docking/model/DockedWindowTabList.h"

#include "app/docking/model/testsupport/DockTabsTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>

#include <string>
#include <vector>

using namespace txcore;
using namespace txcore::testing;

namespace {

// A list of tabs named by single letters, with the signal recorded as
// "old>new" ("-" for none).
struct Fixture
{
    DockedWindowTabList list;
    std::map<char, DockedWindowInfoPtr> tabs;
    std::vector<std::string> signals;

    explicit Fixture(const std::string& names)
    {
        for (char name : names) {
            tabs[name] = fakeTab(std::string(1, name).c_str());
            list.append(tabs[name].get());
        }
        list.activeTabChanged().connect([this](DockedWindowInfo* from, DockedWindowInfo* to) {
            signals.push_back(nameOf(from) + ">" + nameOf(to));
        });
    }
    static std::string nameOf(DockedWindowInfo* tab)
    {
        return tab ? tab->title.toUtf8() : std::string("-");
    }
    DockedWindowInfo* tab(char name) { return name == '-' ? nullptr : tabs.at(name).get(); }
    std::string order() const
    {
        std::string text;
        for (const DockedWindowInfoPtr& entry : list.entries())
            text += entry->hidden ? char(std::tolower(entry->title.toUtf8()[0]))
                                  : entry->title.toUtf8()[0];
        return text;
    }
};

TEST(DockedWindowTabList, AppendMakesEachNewTabActive)
{
    Fixture f("AB");
    EXPECT_EQ(f.list.activeTab(), f.tab('B'));
    EXPECT_EQ(f.order(), "AB");
}

// Hidden tabs are shown lower-case in `before` and `after`.
TEST(DockedWindowTabList, HideRemoveAndActivateKeepTheActiveTabVisible)
{
    enum Op
    {
        Hide,
        Remove,
        SetActive,
        Activate
    };
    struct Case
    {
        const char* what;
        const char* before;
        char active;
        Op op;
        char operand;
        const char* after;
        char activeAfter;
        std::vector<std::string> signals;
    };
    const Case cases[] = {
        {"hiding the only visible tab leaves none active", "A", 'A', Hide, 'A', "a", '-', {"A>-"}},
        {"hiding the active tab activates the next visible",
         "ABC",
         'B',
         Hide,
         'B',
         "AbC",
         'C',
         {"B>C"}},
        {"hiding the last tab activates the one before",
         "ABC",
         'C',
         Hide,
         'C',
         "ABc",
         'B',
         {"C>B"}},
        {"hidden tabs are passed over", "AbC", 'C', Hide, 'C', "Abc", 'A', {"C>A"}},
        {"hiding a tab that is not active still activates its neighbour",
         "ABC",
         'A',
         Hide,
         'C',
         "ABc",
         'B',
         {"A>B"}},
        {"removing a tab that is not active keeps the active one",
         "ABC",
         'C',
         Remove,
         'A',
         "BC",
         'C',
         {}},
        {"removing the active tab activates its neighbour",
         "ABC",
         'B',
         Remove,
         'B',
         "AC",
         'C',
         {"B>C"}},
        {"removing the last tab leaves none active", "A", 'A', Remove, 'A', "", '-', {"A>-"}},
        {"setActive of a hidden tab shows it", "AbC", 'A', SetActive, 'B', "ABC", 'B', {"A>B"}},
        {"setActive of the active tab changes nothing", "ABC", 'B', SetActive, 'B', "ABC", 'B', {}},
        {"setActive of none", "AB", 'B', SetActive, '-', "AB", '-', {"B>-"}},
        {"activateTab of a hidden tab shows it", "aB", 'B', Activate, 'A', "AB", 'A', {"B>A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string names;
        for (const char* p = c.before; *p; ++p)
            names += char(std::toupper(*p));
        Fixture f(names);
        for (const char* p = c.before; *p; ++p)
            f.tab(char(std::toupper(*p)))->hidden = std::islower(*p) != 0;
        f.list.setActive(f.tab(c.active));
        for (const char* p = c.before; *p; ++p)
            f.tab(char(std::toupper(*p)))->hidden = std::islower(*p) != 0;
        f.signals.clear();

        DockedWindowInfo* operand = f.tab(c.operand);
        switch (c.op) {
        case Hide:
            f.list.hideTab(operand);
            break;
        case Remove:
            f.list.removeTab(operand);
            break;
        case SetActive:
            f.list.setActive(operand);
            break;
        case Activate:
            EXPECT_TRUE(f.list.activateTab(operand));
            break;
        }
        EXPECT_EQ(f.order(), c.after);
        EXPECT_EQ(f.list.activeTab(), f.tab(c.activeAfter));
        EXPECT_EQ(f.signals, c.signals);
    }
}

// Slots of the change signal that change the list again. The list holds the
// only reference to its tabs, and the slot connected last records what it is
// told, reading each tab it gets.
TEST(DockedWindowTabList, SlotsThatChangeTheListSeeTheChangesInOrder)
{
    struct Case
    {
        const char* what;
        // Run by the first slot on each report; may destroy the list.
        std::function<void(std::unique_ptr<DockedWindowTabList>&, DockedWindowInfo* to)> react;
        std::vector<std::string> seen;
        const char* activeAfter;
    };
    const auto title = [](DockedWindowInfo* tab) {
        return tab ? tab->title.toUtf8() : std::string("-");
    };
    const Case cases[] = {
        {"activating another tab",
         [&](auto& list, DockedWindowInfo* to) {
             if (title(to) == "B")
                 list->setActive(list->entries()[2].get());
         },
         {"A>B", "B>C"},
         "C"},
        {"removing the tab just made active",
         [&](auto& list, DockedWindowInfo* to) {
             if (title(to) == "B")
                 list->removeTab(to);
         },
         {"A>B", "B>C"},
         "C"},
        {"hiding it, then its neighbour",
         [&](auto& list, DockedWindowInfo* to) {
             if (title(to) == "B" || title(to) == "C")
                 list->hideTab(to);
         },
         {"A>B", "B>C", "C>A"},
         "A"},
        {"destroying the list",
         [&](auto& list, DockedWindowInfo*) { list.reset(); },
         {"A>B"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = std::make_unique<DockedWindowTabList>();
        for (const char* name : {"A", "B", "C"})
            list->append(fakeTab(name).get());
        list->setActive(list->entries()[0].get());
        std::vector<std::string> seen;
        list->activeTabChanged().connect(
            [&](DockedWindowInfo*, DockedWindowInfo* to) { c.react(list, to); });
        list->activeTabChanged().connect([&](DockedWindowInfo* from, DockedWindowInfo* to) {
            seen.push_back(title(from) + ">" + title(to));
        });
        list->setActive(list->entries()[1].get());
        EXPECT_EQ(seen, c.seen);
        if (c.activeAfter) {
            ASSERT_TRUE(list);
            EXPECT_EQ(title(list->activeTab()), c.activeAfter);
        } else {
            EXPECT_FALSE(list);
        }
    }
}

TEST(DockedWindowTabList, TabsOutsideTheListAreLeftAlone)
{
    Fixture f("AB");
    DockedWindowInfoPtr stranger = fakeTab("X");
    f.list.hideTab(stranger.get());
    EXPECT_FALSE(stranger->hidden);
    EXPECT_FALSE(f.list.activateTab(stranger.get()));
    f.list.removeTab(stranger.get());
    EXPECT_EQ(f.order(), "AB");
    EXPECT_EQ(f.list.activeTab(), f.tab('B'));
    EXPECT_TRUE(f.signals.empty());
}

TEST(DockedWindowTabList, ActivateByViewFindsTheFirstTabOfTheWindow)
{
    FakeViews views;
    Fixture f("ABC");
    static_cast<FakeTarget*>(f.tab('B')->target.get())->view = views.view("b");
    static_cast<FakeTarget*>(f.tab('C')->target.get())->view = views.view("b");
    f.list.setActive(f.tab('A'));
    EXPECT_TRUE(f.list.activateByView(views.view("b")));
    EXPECT_EQ(f.list.activeTab(), f.tab('B'));
    EXPECT_FALSE(f.list.activateByView(views.view("other")));
}

TEST(DockedWindowTabList, MoveAllToAppendsEachTabOnceAndShowsIt)
{
    Fixture into("XB");
    Fixture from("AC");
    // B is in both lists: it ends once, at the end, after A.
    from.list.append(into.tab('B'));
    from.list.setActive(from.tab('C'));
    from.tab('A')->hidden = true;
    from.signals.clear();
    from.list.moveAllTo(into.list);

    std::string order;
    for (const DockedWindowInfoPtr& tab : into.list.entries())
        order += tab->title.toUtf8() + (tab->hidden ? "*" : "");
    EXPECT_EQ(order, "XACB");
    // The receiving list had an active tab and keeps it.
    EXPECT_EQ(into.list.activeTab(), into.tab('B'));
    EXPECT_TRUE(from.list.entries().empty());
    EXPECT_EQ(from.list.activeTab(), nullptr);
    EXPECT_EQ(from.signals, std::vector<std::string>{"C>-"});

    // Into a list without an active tab the moved active tab goes along.
    DockedWindowTabList empty;
    Fixture source("DE");
    source.list.moveAllTo(empty);
    EXPECT_EQ(empty.activeTab(), source.tab('E'));
    // Onto itself nothing moves.
    empty.moveAllTo(empty);
    EXPECT_EQ(empty.entries().size(), 2u);
}

TEST(DockedWindowTabList, CombinedSizesPerDimension)
{
    struct View
    {
        wxSize min;
        wxSize max;
        wxSize best;
    };
    struct Case
    {
        const char* what;
        std::vector<View> views;
        wxSize min;
        wxSize max;
        wxSize best;
    };
    const wxSize none(-1, -1);
    const Case cases[] = {
        {"no tabs", {}, none, none, none},
        {"views without limits", {{none, none, none}, {none, none, none}}, none, none, none},
        {"maxima per dimension, -1 left out",
         {{none, {300, -1}, none}, {none, {200, 500}, none}},
         none,
         {200, 500},
         none},
        {"a minimum with a 0 is ignored",
         {{{0, 50}, none, none}, {{20, 10}, none, none}},
         {20, 10},
         none,
         none},
        {"the largest minimum per dimension",
         {{{40, 10}, none, none}, {{20, 30}, none, none}},
         {40, 30},
         none,
         none},
        {"a maximum with a 0 is ignored", {{none, {0, 100}, none}}, none, none, none},
        {"best sizes below 0 are left out",
         {{none, none, {-1, 80}}, {none, none, {120, 40}}},
         none,
         none,
         {120, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockedWindowTabList list;
        for (const View& v : c.views) {
            FakeTarget* target = nullptr;
            DockedWindowInfoPtr tab = fakeTab("v", &target);
            target->min = v.min;
            target->max = v.max;
            tab->bestSize = v.best;
            list.append(tab.get());
        }
        // A tab without a target counts for nothing.
        DockedWindowInfoPtr bare(new DockedWindowInfo());
        bare->bestSize = wxSize(5000, 5000);
        list.append(bare.get());
        EXPECT_EQ(list.combinedMinSize(), c.min);
        EXPECT_EQ(list.combinedMaxSize(), c.max);
        EXPECT_EQ(list.combinedBestSize(), c.best);
    }
}

TEST(DockedWindowInfo, WithoutTargetNothingRunsAndQueriesAreEmpty)
{
    DockedWindowInfo tab;
    EXPECT_EQ(tab.window(), nullptr);
    EXPECT_EQ(tab.minSize(), wxSize(0, 0));
    EXPECT_EQ(tab.maxSize(), wxSize(0, 0));
    EXPECT_EQ(tab.position(), wxPoint(0, 0));
    EXPECT_EQ(tab.rect(), wxRect());
    EXPECT_FALSE(tab.setRectIfChanged(wxRect(1, 2, 3, 4)));
    EXPECT_FALSE(tab.isSameTarget(nullptr));
    DockQueryEvent query;
    tab.handleDockQuery(query);
    EXPECT_FALSE(query.accepted);
}

TEST(DockedWindowInfo, SetRectIfChangedTellsWhetherTheRectangleMoved)
{
    FakeTarget* target = nullptr;
    DockedWindowInfoPtr tab = fakeTab("A", &target);
    target->bounds = wxRect(10, 10, 100, 50);
    EXPECT_FALSE(tab->setRectIfChanged(wxRect(10, 10, 100, 50)));
    EXPECT_FALSE(tab->setRectIfChanged(wxRect(-1, -1, -1, -1)));
    EXPECT_TRUE(tab->setRectIfChanged(wxRect(-1, 20, -1, -1)));
    EXPECT_EQ(target->bounds, wxRect(10, 20, 100, 50));
}

TEST(DockedWindowInfo, MostRecentlyUsedOrder)
{
    DockedWindowInfoPtr a = fakeTab("A");
    DockedWindowInfoPtr b = fakeTab("B");
    DockedWindowInfoPtr c = fakeTab("C");
    DockedWindowInfoPtr never = fakeTab("N");

    a->moveToFront();
    EXPECT_EQ(a->mruIndex(), 0);
    b->moveToFront();
    EXPECT_EQ(b->mruIndex(), 0);
    EXPECT_EQ(a->mruIndex(), 1);
    c->moveToFront();
    a->moveToFront();
    EXPECT_EQ(a->mruIndex(), 0);
    EXPECT_EQ(c->mruIndex(), 1);
    EXPECT_EQ(b->mruIndex(), 2);
    EXPECT_EQ(never->mruIndex(), DockedWindowInfo::kNotInMruList);

    // A destroyed head hands the front to its successor; one in the middle
    // closes the gap.
    a.reset();
    EXPECT_EQ(DockedWindowInfo::mruHead(), c.get());
    EXPECT_EQ(c->mruIndex(), 0);
    EXPECT_EQ(b->mruIndex(), 1);
    // One in the middle: its neighbours are linked to each other.
    DockedWindowInfoPtr d = fakeTab("D");
    d->moveToFront();
    c->moveToFront();
    b->moveToFront();
    c.reset();
    EXPECT_EQ(b->mruNext, d.get());
    EXPECT_EQ(d->mruPrevious, b.get());
    EXPECT_EQ(d->mruIndex(), 1);
    d.reset();
    EXPECT_EQ(b->mruIndex(), 0);
    EXPECT_EQ(b->mruNext, nullptr);
    b.reset();
    EXPECT_EQ(DockedWindowInfo::mruHead(), nullptr);
}

TEST(DockedWindowAttributes, TextForm)
{
    struct Write
    {
        DockedWindowAttributes value;
        const char* text;
    };
    for (const Write& w : {Write{0, ""}, Write{1, "DockedWindowNonDestructiveClose"},
                           Write{0x5, "DockedWindowNonDestructiveClose"}}) {
        SCOPED_TRACE(w.value);
        EXPECT_EQ(dockedWindowAttributesText(w.value).toUtf8(), w.text);
    }
    struct Read
    {
        const char* text;
        DockedWindowAttributes value;
    };
    for (const Read& r : {Read{" DockedWindowNonDestructiveClose | Unknown", 1},
                          Read{"DockedWindowAttributesNone", 0}, Read{"", 0},
                          Read{"||DockedWindowNonDestructiveClose||", 1},
                          Read{"dockedwindownondestructiveclose", 0},
                          Read{"DockedWindowAttributesNone|DockedWindowNonDestructiveClose", 1}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(dockedWindowAttributesFromText(korr::String(r.text)), r.value);
    }
}

} // namespace
