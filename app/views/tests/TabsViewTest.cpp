// The tabs view: its archive form (current tab, nesting, limits, errors),
// lazy reading of work pages, the context menu and the user's edits through
// the dialogs (answered by the modal runner), over fake work pages.
#include "app/views/TabsView.h"

#include "app/docking/AppTabInfo.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/NewTabDialog.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/views/GroupPanel.h"
#include "app/views/IWorkPage.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabSidebar.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

// A work page that keeps one text as its layout and tells how it was read.
class FakeWorkPage : public wxPanel, public IWorkPage
{
public:
    // The parent window owns the page as a wx child; the area is a separate object held by
    // reference.
    explicit FakeWorkPage(wxWindow* parent) : wxPanel(parent), area(new WindowlessDockArea(100, 80))
    {}

    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return locked; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(gw::MenuPopup&, MenuStyle, wxContextMenuEvent*) override {}
    DockArea* pageArea() override { return area.get(); }
    // Keeps the text in one of two places: `content` for a page that has been read, `kept` for one
    // whose reading is put off. Reading "A" with deferred set gives kept "A" and leaves content
    // alone until loadLayout; writing at that point gives back "A" from kept. The tests tell from
    // this whether a page was read at once or later.
    void serializePage(korr::Archive& archive, bool deferred) override
    {
        if (!archive.loading()) {
            // A page not read yet writes what it keeps.
            String text = this->deferred ? kept : content;
            transferDockAttribute(archive, L"content", text);
            return;
        }
        // The parameter hides the field of the same name, so the field needs `this->`.
        this->deferred = deferred;
        String read;
        transferDockAttribute(archive, L"content", read);
        // The text "throw" lets a layout script a page whose reading fails. It throws before
        // either store is changed.
        if (read == String("throw"))
            throw korr::Exception(String("The page does not read"));
        if (deferred)
            kept = read;
        else
            content = read;
    }
    bool isLayoutLoaded() override { return !deferred; }
    void loadLayout() override
    {
        // Copies only while the page is still deferred, so a second call does not put the kept
        // text over newer content.
        if (deferred)
            content = kept;
        deferred = false;
    }
    void setLayoutLocked(bool on) override { locked = on; }
    void applyLock() override { ++lockApplied; }
    void setLabel(const String& text) override { label = text; }
    void setShowBorders(bool) override {}
    void setShowTitles(bool) override {}
    void setStretchable(bool) override {}
    bool takeWindow(DockComponent*, int, int, int, int) override { return false; }
    void setPageBackground(const wxColour&) override {}
    void setToolTip(const String&) override {}
    void paste() override {}
    void forEachView(const std::function<void(wxWindow*)>&) override {}

    korr::RefCountedGuardedPtr<WindowlessDockArea> area;
    korr::Signal<> modifiedSignal;
    String content;
    String kept;
    String label;
    bool deferred = false;
    bool locked = false;
    int lockApplied = 0;
};

// An icon chooser that confirms the host's icon, when it has one.
class FakeIconDialog : public IIconDialog
{
public:
    FakeIconDialog(gw::Icon chosen, std::function<void()> during)
        : chosen_(std::move(chosen)), during_(std::move(during))
    {}
    void setIcon(const gw::Icon&) override {}
    korr::DialogAnswer showModal() override
    {
        // The callback runs before the answer is given, as if something happened while the chooser
        // was open. The answer depends on the icon handed over at construction: an empty one
        // cancels.
        if (during_)
            during_();
        return chosen_.isEmpty() ? korr::DialogAnswer::Cancel : korr::DialogAnswer::Ok;
    }
    gw::Icon icon() const override { return chosen_; }

private:
    gw::Icon chosen_;
    std::function<void()> during_;
};

// Answers for the program around the tabs view. Its product name is what the rename test expects
// as the dialog's title, and its icon chooser is scripted through the two fields.
class FakeTabHost : public ITabDialogHost
{
public:
    String productName() override { return String("Workbench"); }
    std::unique_ptr<IIconDialog> createIconDialog(wxWindow*, const String&) override
    {
        // The chooser gets copies of both fields, so a test sets them before it asks for an icon;
        // later changes do not reach a chooser already made.
        return std::make_unique<FakeIconDialog>(chosen, during);
    }
    gw::Icon chosen;
    // Runs while the chooser is shown.
    std::function<void()> during;
};

// The main frame's side: records the formula editor's requests and applies
// a scripted text.
class FormulaHost : public txcore::testing::FakeHost
{
public:
    bool editFormula(wxWindow*, const String& title, IViewSession*, const String& text,
                     const std::function<void(const String&)>& apply) override
    {
        // Records the request first and then applies the scripted text before returning. With an
        // empty `applied` the request is recorded and nothing is changed.
        titles.push_back(title);
        shownTexts.push_back(text);
        if (!applied.empty())
            apply(applied);
        return true;
    }
    std::vector<String> titles;
    std::vector<String> shownTexts;
    String applied;
};

// Runs tabs views over fake work pages in a real frame. The services carry the scripted tab host
// and a factory that makes FakeWorkPage, so both the pages a test adds and those an archive brings
// are fakes whose state can be looked at. The helpers build views, write and read them as XML or
// as bytes, and list captions and menu labels. Dialogs are answered in the tests by a modal runner
// that stands in for the user.
class TabsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewServices services;
        services.tabDialogs = &tabHost;
        // The factory notes each page it makes. The pointers in `pages` own nothing, as the pages
        // belong to their parent windows.
        services.pageFactory = [this](wxWindow* parent, const ViewServices&) -> IWorkPage* {
            auto* page = new FakeWorkPage(parent);
            pages.push_back(page);
            return page;
        };
        // The tabs views are made with the frame's services; the views read
        // as pages find them there.
        frame =
            new txcore::testing::ServicesFrame(services, "tabs", wxPoint(20, 20), wxSize(520, 360));
        panel = new wxPanel(frame);
        // The hook gives out the fixture's settings object itself, so a value changed between two
        // reads is seen by the second.
        settingsAccessor.emplace([this] { return static_cast<korr::ISettings*>(&settings); });
        korr::ViewRegistry::instance().registerView<txcore::testing::TestView>(String("TestView"));
        // Needed by the layouts that name GroupPanel as the class of a panel element.
        korr::ViewRegistry::instance().registerView<GroupPanel>(String("GroupPanel"));
        frame->Show();
    }
    void screenshot(const std::string& name);
    void TearDown() override
    {
        settingsAccessor.reset();
        // The views go while their windows still exist; Destroy only queues the frame, and
        // ProcessIdle then deletes it with the panel and pages.
        views.clear();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    TabsView* makeView()
    {
        // The vector owns the view, and the pointer is valid until TearDown or until a test resets
        // its entry. Nothing makes the view the panel's sizer here.
        views.push_back(std::make_unique<TabsView>(panel, frame->services));
        return views.back().get();
    }
    FakeWorkPage* addPage(TabsView& view, const char* name)
    {
        // The static cast relies on the fixture's factory. A test that empties the factory gets
        // other pages and must not call this.
        auto* page = static_cast<FakeWorkPage*>(createWorkPage(panel, frame->services));
        page->content = String(name) + String("-content");
        view.addPage(gw::TabPage::ofWindow(page), gw::ClientTabInfo(String(name)), -1);
        return page;
    }
    static FakeWorkPage* workPage(const gw::TabPage& page)
    {
        // Null for a tab that shows something other than a fake page, such as a nested view.
        return dynamic_cast<FakeWorkPage*>(page.window());
    }
    static std::vector<String> names(TabsView& view)
    {
        std::vector<String> out;
        // Goes by the position of the tabs and takes the caption from the model, so the result
        // shows the order as well as the names.
        for (int i = 0; i < view.count(); ++i)
            out.push_back(view.model()->itemOf(view.pageAt(i))->info.caption);
        return out;
    }
    static String write(TabsView& view)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"layout", out);
            view.serialize(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    void read(TabsView& view, const String& text, std::vector<String>* reports = nullptr)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        // Connected after the text is parsed and before the view reads, so the list holds what the
        // view's reading reports. An exception from the view passes on to the caller.
        if (reports)
            in.reportSignal().connect([reports](const String& r) { reports->push_back(r); });
        korr::ArchiveElement root(L"layout", in);
        view.serialize(in);
    }
    static std::string binary(TabsView& view)
    {
        std::ostringstream bytes;
        korr::Archive out(bytes, korr::ArchiveWrite);
        // The byte form has no root element, unlike the XML one; readBinary starts straight with
        // the view in the same way.
        view.serialize(out);
        return bytes.str();
    }
    static void readBinary(TabsView& view, const std::string& bytes)
    {
        std::istringstream input(bytes);
        korr::Archive in(input, korr::ArchiveRead);
        view.serialize(in);
    }
    static std::vector<String> labels(gw::MenuPopup& menu, std::vector<bool>* enabled = nullptr)
    {
        std::vector<String> out;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            // Separators count as items in both lists, so a label and its enabled state have the
            // same index.
            out.push_back(item->IsSeparator() ? String("-") : String(item->GetItemLabel()));
            if (enabled)
                enabled->push_back(item->IsEnabled());
        }
        return out;
    }

    gw::ProgramGraphicsScope graphics;
    txcore::testing::ServicesFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::vector<FakeWorkPage*> pages;
    // Deleted before the windows they show.
    std::vector<std::unique_ptr<TabsView>> views;
    korr::MemorySettings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    FakeTabHost tabHost;
};

TEST_F(TabsViewTest, OnlyTheCurrentTabIsMarkedAndReadingMakesItCurrent)
{
    TabsView* view = makeView();
    addPage(*view, "a");
    FakeWorkPage* second = addPage(*view, "b");
    addPage(*view, "c");
    view->selectPage(gw::TabPage::ofWindow(second));
    const String text = write(*view);
    const std::string xml = text.toUtf8();
    // First and last find agree when the mark occurs once, but also when it is missing; the
    // assertion below rules that out.
    EXPECT_EQ(xml.find("current_tab=\"current_tab\""), xml.rfind("current_tab=\"current_tab\""));
    const std::size_t mark = xml.find("current_tab=");
    ASSERT_NE(mark, std::string::npos);
    // The mark lies after the name of b and before that of c, so it belongs to the tab of b.
    EXPECT_LT(xml.find("name=\"b\""), mark);
    EXPECT_GT(xml.find("name=\"c\""), mark);

    // With lazy loading off, the last page has its content at once and can be checked without
    // showing it.
    settings.values[String("lazy_tab_loading")] = korr::Variant(false);
    TabsView* copy = makeView();
    read(*copy, text);
    ASSERT_EQ(names(*copy), (std::vector<String>{String("a"), String("b"), String("c")}));
    EXPECT_EQ(copy->currentIndex(), 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        FakeWorkPage* page = workPage(copy->pageAt(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->IsShown(), i == 1);
        EXPECT_EQ(page->label, names(*copy)[i]);
    }
    EXPECT_EQ(workPage(copy->pageAt(2))->content, String("c-content"));
}

// What a layout's tab elements give, by the names of the tabs read, the
// current one and the error (its message and detail) when reading fails.
TEST_F(TabsViewTest, ReadingLayouts)
{
    // `error` is empty when the reading must succeed. Otherwise it is the start of the message,
    // with "|" and the detail after it where there is one. `current` is -1 when no tab is left.
    struct Case
    {
        const char* name;
        std::string tabs;
        std::vector<std::string> expected;
        int current;
        std::string error;
    };
    std::string deep = "<tab name=\"leaf\"><workpage/></tab>";
    // Wraps from the inside out. Seventy levels are well past the limit, so the reading fails on
    // the way in, before it gets to the leaf.
    for (int i = 0; i < 70; ++i)
        deep = "<tab name=\"n\"><tabs>" + deep + "</tabs></tab>";
    // A group panel below nested views is one level more.
    auto groupBelow = [](int levels) {
        // The group counts as a level of its own: below 63 nested views it is at level 64 and
        // still reads, below 64 it would be at level 65 and fails.
        std::string xml = "<tab name=\"g\"><panel class=\"GroupPanel\"><panel/></panel></tab>";
        for (int i = 0; i < levels; ++i)
            xml = "<tab name=\"n\"><tabs>" + xml + "</tabs></tab>";
        return xml;
    };
    const Case cases[] = {
        {"a tab without a page adds nothing",
         "<tab name=\"a\"/><tab name=\"b\"><bitmap/></tab><tab name=\"c\"><workpage/></tab>",
         {"c"},
         0,
         ""},
        {"the last marked tab is current",
         "<tab name=\"a\" current_tab=\"x\"><workpage/></tab>"
         "<tab name=\"b\" current_tab=\"\"><workpage/></tab>",
         {"a", "b"},
         1,
         ""},
        {"no current tab keeps the first",
         "<tab name=\"a\"><workpage/></tab><tab name=\"b\"><workpage/></tab>",
         {"a", "b"},
         0,
         ""},
        {"a view of no known class",
         "<tab name=\"v\"><panel class=\"NoSuchView\"/></tab>",
         {},
         -1,
         "Failed to create tab \"v\""},
        {"a registered view", "<tab name=\"v\"><panel class=\"TestView\"/></tab>", {"v"}, 0, ""},
        {"nesting beyond the limit",
         deep,
         {},
         -1,
         "Failed to create TabsView \"n\"|Layout nested too deeply"},
        {"a page that fails to read leaves no tab",
         "<tab name=\"a\"><workpage/></tab><tab name=\"b\"><workpage content=\"throw\"/></tab>",
         {"a"},
         0,
         "The page does not read"},
        {"nor does a nested view whose page fails",
         "<tab name=\"a\"><workpage/></tab>"
         "<tab name=\"n\"><tabs><tab name=\"b\"><workpage content=\"throw\"/></tab></tabs></tab>",
         {"a"},
         0,
         "Failed to create TabsView \"n\"|The page does not read"},
        {"a group panel at the last level", groupBelow(63), {"n"}, 0, ""},
        {"a group panel one level too deep",
         groupBelow(64),
         {},
         -1,
         "Failed to create TabsView \"n\"|Layout nested too deeply"},
        {"other elements are skipped",
         "<other/><tab name=\"a\"><workpage/></tab><other/><tab name=\"b\"><tabs/></tab>",
         {"a", "b"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabsView* view = makeView();
        std::string error;
        // A failure does not empty the view. Tabs read before the failing one stay, so the names
        // and the current index are checked after an error as well: with a good "a" and a failing
        // "b", "a" is left and current.
        try {
            read(*view, String::fromUtf8("<layout>" + c.tabs + "</layout>"));
        } catch (const korr::Exception& e) {
            error = e.message().toUtf8() + (e.detail().empty() ? "" : "|" + e.detail().toUtf8());
        }
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            // Compares just the beginning, so the real text may say more after the expected part.
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        }
        std::vector<std::string> got;
        for (const String& n : names(*view))
            got.push_back(n.toUtf8());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(view->currentIndex(), c.current);
    }
}

TEST_F(TabsViewTest, TheNestingLimitHoldsForNestedViews)
{
    // 63 nested views are read; the 64th level's view still reads, one more fails.
    for (const int levels : {63, 64, 65}) {
        SCOPED_TRACE(levels);
        std::string xml = "<tab name=\"leaf\"><workpage/></tab>";
        // `levels` counts the views nested below the one that does the reading; the leaf page at
        // the bottom adds none.
        for (int i = 0; i < levels; ++i)
            xml = "<tab name=\"n\"><tabs>" + xml + "</tabs></tab>";
        TabsView* view = makeView();
        bool failed = false;
        try {
            read(*view, String::fromUtf8("<layout>" + xml + "</layout>"));
        } catch (const korr::Exception& e) {
            failed = true;
            EXPECT_NE(e.detail().toUtf8().find("Layout nested too deeply"), std::string::npos)
                << e.detail().toUtf8();
        }
        EXPECT_EQ(failed, levels > 64);
    }
}

TEST_F(TabsViewTest, AtMostTheTabLimitIsReadAndTheRestIsReported)
{
    std::string xml = "<layout>";
    for (int i = 0; i < 5; ++i)
        xml += "<tab name=\"t" + std::to_string(i) + "\"><workpage/></tab>";
    xml += "</layout>";
    TabsView* view = makeView();
    // A small limit, so that five short tabs are enough to pass it. The two left out, t3 and t4,
    // give one report together and not one each.
    view->setTabLimit(3);
    std::vector<String> reports;
    read(*view, String::fromUtf8(xml), &reports);
    EXPECT_EQ(names(*view), (std::vector<String>{String("t0"), String("t1"), String("t2")}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], String("A tabs view holds at most 3 tabs: the rest are left out"));

    // The binary form states its count first: one above the limit reads nothing.
    std::ostringstream bytes;
    {
        korr::Archive out(bytes, korr::ArchiveWrite);
        // The bytes are put together by hand: a count one above kMaxTabs, followed by bare names
        // and no complete tabs. The reader has to refuse on the count, and the view stays empty,
        // whereas the XML form keeps the tabs that fit.
        auto count = static_cast<std::uint32_t>(TabsView::kMaxTabs + 1);
        korr::transfer(out, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            String name("t");
            korr::transfer(out, name);
        }
    }
    TabsView* fromBytes = makeView();
    EXPECT_THROW(readBinary(*fromBytes, bytes.str()), korr::Exception);
    EXPECT_EQ(fromBytes->count(), 0);
}

TEST_F(TabsViewTest, NestedViewsIconsAndFormulasRoundTrip)
{
    TabsView* view = makeView();
    addPage(*view, "outer");
    // Made with new and handed to the outer view as a tab. makeView would also put it into
    // `views`, which deletes what it holds.
    auto* nested = new TabsView(panel, frame->services);
    view->addPage(gw::TabPage::ofSizer(nested), gw::ClientTabInfo(String("group")), -1);
    addPage(*nested, "inner1");
    FakeWorkPage* inner2 = addPage(*nested, "inner2");
    nested->selectPage(gw::TabPage::ofWindow(inner2));
    // Changes a copy of the tab's info and sets it back whole, so the caption stays as it was.
    gw::ClientTabInfo info = view->model()->itemOf(view->pageAt(0))->info;
    info.icon = gw::loadIcon("plus.png");
    view->setItemInfo(info, view->pageAt(0));
    view->setEnableIfText(view->pageAt(1), String("1 > 0"));

    const String text = write(*view);
    // The formula is written as CDATA, so its ">" appears as typed and is not escaped.
    EXPECT_NE(text.toUtf8().find("<script><![CDATA[1 > 0]]>"), std::string::npos) << text.toUtf8();
    TabsView* copy = makeView();
    read(*copy, text);
    // Lazy loading is left at its default here, so pages of the copy that are not read yet write
    // the text they keep. Equal texts show that nothing is lost on that way either.
    EXPECT_EQ(write(*copy).toUtf8(), text.toUtf8());
    ASSERT_EQ(copy->count(), 2);
    auto* nestedCopy = dynamic_cast<TabsView*>(copy->pageAt(1).sizer());
    ASSERT_NE(nestedCopy, nullptr);
    EXPECT_EQ(names(*nestedCopy), (std::vector<String>{String("inner1"), String("inner2")}));
    EXPECT_EQ(nestedCopy->currentIndex(), 1);
    EXPECT_EQ(copy->enableIfText(copy->pageAt(1)), String("1 > 0"));
    EXPECT_FALSE(copy->model()->itemOf(copy->pageAt(0))->info.icon.isEmpty());
    EXPECT_TRUE(copy->model()->itemOf(copy->pageAt(1))->info.icon.isEmpty());

    // A change of a page of the nested view is one of the outer view.
    int changes = 0;
    // One signal from a page two levels down must come out of the outer view as one change,
    // neither swallowed nor doubled.
    copy->changed.connect([&changes] { ++changes; });
    workPage(nestedCopy->pageAt(0))->modifiedSignal.emit();
    EXPECT_EQ(changes, 1);

    // The binary archive carries the same tree, icons included.
    TabsView* fromBytes = makeView();
    readBinary(*fromBytes, binary(*view));
    ASSERT_EQ(names(*fromBytes), (std::vector<String>{String("outer"), String("group")}));
    EXPECT_TRUE(fromBytes->model()->itemOf(fromBytes->pageAt(0))->info.icon ==
                gw::loadIcon("plus.png"));
    EXPECT_TRUE(fromBytes->model()->itemOf(fromBytes->pageAt(1))->info.icon.isEmpty());
    auto* nestedBytes = dynamic_cast<TabsView*>(fromBytes->pageAt(1).sizer());
    ASSERT_NE(nestedBytes, nullptr);
    EXPECT_EQ(names(*nestedBytes), (std::vector<String>{String("inner1"), String("inner2")}));
    EXPECT_EQ(nestedBytes->currentIndex(), 1);
    EXPECT_EQ(fromBytes->currentIndex(), 0);
    EXPECT_EQ(fromBytes->enableIfText(fromBytes->pageAt(1)), String("1 > 0"));
    FakeWorkPage* inner = workPage(nestedBytes->pageAt(0));
    ASSERT_NE(inner, nullptr);
    // A page read later has its text in `kept`; loading moves it to `content`. For a page already
    // read the call does nothing.
    inner->loadLayout();
    EXPECT_EQ(inner->content, String("inner1-content"));
}

TEST_F(TabsViewTest, ArchiveErrors)
{
    TabsView* view = makeView();
    FakeWorkPage* page = addPage(*view, "a");
    // One archive for each direction, so that each tab method can be given the one it must refuse.
    korr::ArchiveXml reading(korr::ArchiveRead);
    reading.readFromString(String("<layout/>"));
    korr::ArchiveXml writing(korr::ArchiveWrite);
    // Returns an empty text when nothing is thrown, so a missing error shows up as a mismatch.
    auto message = [](auto&& action) {
        try {
            action();
        } catch (const korr::Exception& e) {
            return e.message().toUtf8();
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { view->writeTab(reading, gw::TabPage::ofWindow(page)); }),
              "Inavlid archive mode (write expected)");
    EXPECT_EQ(message([&] { view->readTab(writing); }), "Invalid archive mode (read expected)");
    EXPECT_EQ(message([&] { view->writeTab(writing, gw::TabPage()); }), "Cannot save invalid tab");
    // A bare panel can be added and shown as a tab; the error comes when the view is written.
    auto* plain = new wxPanel(panel);
    view->addPage(gw::TabPage::ofWindow(plain), gw::ClientTabInfo(String("plain")), -1);
    EXPECT_EQ(message([&] { write(*view); }), "Unserializable window type");
}

TEST_F(TabsViewTest, WorkPagesReadLaterUnlessCurrentAndShownOrLazyLoadingIsOff)
{
    const String text(
        "<layout><tab name=\"a\"><workpage content=\"A\"/></tab>"
        "<tab name=\"b\" current_tab=\"current_tab\"><workpage content=\"B\"/></tab></layout>");
    struct Case
    {
        // Both tabs have a page and b is marked as current. Shown and lazy, a waits and b is read
        // at once; lazy but off screen, even the current one waits; with lazy loading off, both
        // are read although the panel is hidden.
        const char* name;
        int setting; // -1: not set
        bool shown;
        bool firstDeferred;
        bool secondDeferred;
    };
    const Case cases[] = {
        {"lazy by default, shown", -1, true, true, false},
        {"lazy, not on screen", 1, false, true, true},
        {"lazy loading off", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that -1 really means no stored value and the default applies.
        settings.values.clear();
        if (c.setting >= 0)
            settings.values[String("lazy_tab_loading")] = korr::Variant(c.setting == 1);
        panel->Show(c.shown);
        TabsView* view = makeView();
        read(*view, text);
        FakeWorkPage* first = workPage(view->pageAt(0));
        FakeWorkPage* second = workPage(view->pageAt(1));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->deferred, c.firstDeferred);
        EXPECT_EQ(second->deferred, c.secondDeferred);
        // Whether the page was read at once or put off, its text is there after this call.
        first->loadLayout();
        EXPECT_EQ(first->content, String("A"));
    }
    panel->Show();
}

// The plain placed pages: a page read later keeps its layout, writes it back
// unchanged and reads it when it is first shown.
TEST_F(TabsViewTest, PlacedPagesKeepALayoutReadLaterUntilShown)
{
    // Without a factory the work pages are PlacedViewPage. The services are changed before
    // makeView hands them to the view.
    frame->services.pageFactory = {};
    const String text(
        "<layout><tab name=\"a\" current_tab=\"current_tab\"><workpage is_stretch_mode=\"1\" "
        "id=\"\"/></tab><tab name=\"b\"><workpage is_stretch_mode=\"0\" id=\"\"/></tab></layout>");
    TabsView* view = makeView();
    read(*view, text);
    auto* later = dynamic_cast<PlacedViewPage*>(view->pageAt(1).window());
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->isLayoutLoaded());
    // The archive says "0" for this page, so stretch mode still being on shows that the stored
    // layout has not been applied.
    EXPECT_TRUE(later->placedArea()->stretchMode()) << "not read yet";
    TabsView* copy = makeView();
    // The second page is still unread when it is written, so this covers the layout it keeps, not
    // one built from live windows.
    read(*copy, write(*view));
    EXPECT_EQ(write(*copy).toUtf8(), write(*view).toUtf8());
    // Selecting the tab shows the page, which reads the kept layout and turns stretch mode off.
    view->selectIndex(1);
    EXPECT_TRUE(later->isLayoutLoaded());
    EXPECT_FALSE(later->placedArea()->stretchMode());
}

TEST_F(TabsViewTest, ContextMenuItemsAndTheirStates)
{
    TabsView* view = makeView();
    const std::vector<String> expected{
        String("Properties"),    String("-"),          String("New Tab"),
        String("New Tabs View"), String("Rename Tab"), String("Select Tab Icon"),
        String("Enable If..."),  String("-"),          String("Close Tab")};
    // The same view is used twice, first empty and then with one tab. The labels stay the same;
    // the four items that act on a tab are greyed while there is none.
    for (const bool withTab : {false, true}) {
        SCOPED_TRACE(withTab);
        if (withTab)
            addPage(*view, "a");
        gw::MenuPopup menu;
        view->addContextMenuItems(menu);
        std::vector<bool> enabled;
        EXPECT_EQ(labels(menu, &enabled), expected);
        EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, withTab, withTab, withTab,
                                              true, withTab}));
    }
}

// The new-tab dialog, answered: name, insert-before and the result.
TEST_F(TabsViewTest, NewTabsTakeTheirNameAndPlace)
{
    // The view starts with a, b and c, and c is current at index 2. Appending makes the new tab
    // current at 3; inserting before c gives it index 2 and moves c to 3. Typed blanks around a
    // name are dropped, and an empty name becomes "Untitled".
    struct Case
    {
        const char* typed;
        bool before;
        int answer;
        bool nested;
        std::vector<std::string> expected;
        int current;
    };
    const Case cases[] = {
        {"  Fuel  ", false, wxID_OK, false, {"a", "b", "c", "Fuel"}, 3},
        {"", true, wxID_OK, false, {"a", "b", "Untitled", "c"}, 2},
        {"Ignition", true, wxID_OK, true, {"a", "b", "Ignition", "c"}, 2},
        {"Nothing", false, wxID_CANCEL, false, {"a", "b", "c"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TabsView* view = makeView();
        addPage(*view, "a");
        addPage(*view, "b");
        FakeWorkPage* third = addPage(*view, "c");
        view->selectPage(gw::TabPage::ofWindow(third));
        int shown = 0;
        // Answers the dialog in place of a user while the scope lives, which is one pass of the
        // loop. A dialog of another kind is cancelled, and then the expected names do not come
        // out.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            ++shown;
            auto* newTab = dynamic_cast<NewTabDialog*>(&dialog);
            if (!newTab)
                return int(wxID_CANCEL);
            newTab->nameEdit()->SetValue(c.typed);
            newTab->insertBeforeBox()->SetValue(c.before);
            return c.answer;
        });
        int changes = 0;
        // Connected after the three tabs are added, so the count covers the dialog's result alone:
        // one change on OK, none on cancel.
        view->changed.connect([&changes] { ++changes; });
        if (c.nested)
            view->addTabsView();
        else
            view->addTab();
        EXPECT_EQ(shown, 1);
        std::vector<std::string> got;
        for (const String& n : names(*view))
            got.push_back(n.toUtf8());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(view->currentIndex(), c.current);
        EXPECT_EQ(changes, c.answer == wxID_OK ? 1 : 0);
        if (c.nested) {
            EXPECT_NE(dynamic_cast<TabsView*>(view->pageAt(2).sizer()), nullptr);
        }
    }
}

TEST_F(TabsViewTest, RenameTakesANonEmptyTextAndALockedViewAddsAndRenamesNothing)
{
    TabsView* view = makeView();
    FakeWorkPage* page = addPage(*view, "Boost");
    const gw::TabPage tab = gw::TabPage::ofWindow(page);
    String prompt;
    String typed;
    int shown = 0;
    // Puts `typed` into the edit and confirms, after noting in `prompt` what the edit held when it
    // opened.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        ++shown;
        auto& custom = static_cast<gw::CustomDialog&>(dialog);
        EXPECT_EQ(String(dialog.GetTitle()), String("Workbench"));
        for (wxWindow* child : custom.GetChildren())
            if (auto* edit = dynamic_cast<gw::TextEdit*>(child)) {
                prompt = String(edit->GetValue());
                edit->SetValue(typed);
            }
        return int(wxID_OK);
    });
    String message;
    {
        // Takes over from the outer runner until the block ends. It reads the question and
        // cancels, and it does not add to `shown`.
        const gw::ModalRunnerHook::Scope asking([&](wxDialog& dialog) {
            auto& custom = static_cast<gw::CustomDialog&>(dialog);
            if (auto* body = dynamic_cast<gw::Label*>(custom.bodyLabel))
                message = body->text();
            return int(wxID_CANCEL);
        });
        view->renameTab(tab);
    }
    EXPECT_EQ(message, String("Rename tab \"Boost\" to:"));
    // Blanks alone count as no name, so the tab keeps its old one although the dialog was
    // confirmed.
    typed = String("   ");
    view->renameTab(tab);
    EXPECT_EQ(names(*view), std::vector<String>{String("Boost")});
    EXPECT_EQ(prompt, String("Boost"));
    typed = String("Spark");
    view->renameTab(tab);
    EXPECT_EQ(names(*view), std::vector<String>{String("Spark")});
    EXPECT_EQ(page->label, String("Spark"));
    // The two confirmed dialogs; the cancelled one went to the other runner.
    EXPECT_EQ(shown, 2);

    // From here on `shown` must stay at 2, and "Locked" must not turn up as a name.
    view->setLocked(true);
    typed = String("Locked");
    view->renameTab(tab);
    view->addTab();
    view->selectTabIcon(tab);
    EXPECT_EQ(shown, 2) << "a locked view asks nothing";
    EXPECT_EQ(names(*view), std::vector<String>{String("Spark")});
}

// A dialog runs an event loop in which its tab, or the whole view, may go:
// its answer then changes nothing and touches nothing that went.
TEST_F(TabsViewTest, ATabOrAViewGoneWhileItsDialogRunsIsLeftAlone)
{
    enum class Dialog
    {
        kRename,
        kIcon,
        kNewTab,
    };
    struct Case
    {
        const char* name;
        Dialog dialog;
        bool wholeView;
    };
    const Case cases[] = {
        {"rename, the tab closed", Dialog::kRename, false},
        {"rename, the view deleted", Dialog::kRename, true},
        {"icon, the tab closed", Dialog::kIcon, false},
        {"icon, the view deleted", Dialog::kIcon, true},
        {"new tab, the view deleted", Dialog::kNewTab, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabsView* view = makeView();
        // A reference into the vector, so that the view can be deleted from inside a dialog. No
        // further view may be made while it is in use, as the vector could move its entries.
        std::unique_ptr<TabsView>& slot = views.back();
        const gw::TabPage tab = gw::TabPage::ofWindow(addPage(*view, "a"));
        int changes = 0;
        view->changed.connect([&changes] { ++changes; });
        // What happens behind the dialog's back: the whole view is deleted, or its one tab is
        // closed.
        auto go = [&] {
            if (c.wholeView)
                slot.reset();
            else
                view->closeCurrentTab();
        };
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            if (auto* custom = dynamic_cast<gw::CustomDialog*>(&dialog))
                for (wxWindow* child : custom->GetChildren())
                    if (auto* edit = dynamic_cast<gw::TextEdit*>(child))
                        edit->SetValue(String("Renamed"));
            // The loss comes before the OK, so the view gets a positive answer with a new text for
            // something that is gone.
            go();
            return int(wxID_OK);
        });
        // The icon case does not pass through the runner, as the fake chooser runs `during`
        // itself. The icon must not be empty, or the chooser would cancel and the case would test
        // nothing.
        tabHost.chosen = gw::loadIcon("plus.png");
        tabHost.during = go;
        switch (c.dialog) {
        case Dialog::kRename:
            view->renameTab(tab);
            break;
        case Dialog::kIcon:
            view->selectTabIcon(tab);
            break;
        case Dialog::kNewTab:
            view->addTab();
            break;
        }
        // The callback refers to variables of this pass of the loop, so it is cleared before they
        // go.
        tabHost.during = nullptr;
        tabHost.chosen = gw::Icon();
        EXPECT_EQ(changes, c.wholeView ? 0 : 1) << "only the closing is a change";
        // After the other cases `view` points to a deleted object and must not be used.
        if (!c.wholeView) {
            EXPECT_EQ(view->count(), 0);
        }
    }
}

TEST_F(TabsViewTest, ANewIconIsAChangeACancelledChoiceIsNot)
{
    TabsView* view = makeView();
    const gw::TabPage tab = gw::TabPage::ofWindow(addPage(*view, "a"));
    int changes = 0;
    view->changed.connect([&changes] { ++changes; });
    // The host has no icon yet, so the fake chooser cancels.
    view->selectTabIcon(tab);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(view->model()->itemOf(tab)->info.icon.isEmpty());
    tabHost.chosen = gw::loadIcon("plus.png");
    view->selectTabIcon(tab);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(view->model()->itemOf(tab)->info.icon == tabHost.chosen);
}

TEST_F(TabsViewTest, EnableIfGoesThroughTheFormulaEditorAndTheProperties)
{
    FormulaHost host;
    // Set before the view is made, since makeView passes these services on.
    frame->services.host = &host;
    TabsView* view = makeView();
    FakeWorkPage* page = addPage(*view, "a");
    const gw::TabPage tab = gw::TabPage::ofWindow(page);
    host.applied = String("0");
    int changes = 0;
    view->changed.connect([&changes] { ++changes; });
    view->editEnableIf(tab);
    ASSERT_EQ(host.titles.size(), 1u);
    EXPECT_EQ(host.titles[0], String("Enable If..."));
    // The tab has no formula at first, so the editor opens with an empty text. The host then
    // applies "0", which is stored and counts as one change.
    EXPECT_EQ(host.shownTexts[0], String());
    EXPECT_EQ(view->enableIfText(tab), String("0"));
    EXPECT_EQ(changes, 1);

    std::shared_ptr<korr::PropertyModel> model = view->propertyModel();
    for (const char* name : {"Collapsible", "Collapsed", "Locked", "Current Tab", "Enable If"})
        EXPECT_NE(model->findNode(String(name)), nullptr) << name;

    view->lockPages();
    EXPECT_EQ(page->lockApplied, 1);
    // The fake page has two base classes, so the cast gives the address of its IWorkPage part for
    // the comparison.
    EXPECT_EQ(view->currentWorkPage(), static_cast<IWorkPage*>(page));
}

TEST_F(TabsViewTest, ClosingTheCurrentTab)
{
    TabsView* view = makeView();
    addPage(*view, "a");
    auto* nested = new TabsView(panel, frame->services);
    view->addPage(gw::TabPage::ofSizer(nested), gw::ClientTabInfo(String("n")), -1);
    addPage(*nested, "inner");
    // The nested view is current, so the first close takes it together with its inner page and
    // leaves a.
    view->selectPage(gw::TabPage::ofSizer(nested));
    view->closeCurrentTab();
    EXPECT_EQ(names(*view), std::vector<String>{String("a")});
    view->closeCurrentTab();
    EXPECT_EQ(view->count(), 0);
    // Closing with no tab left is allowed and does nothing.
    view->closeCurrentTab();
    EXPECT_EQ(view->count(), 0);
}

// The view made in the dark theme, applied as the program applies it.
class DarkTabsViewTest : public TabsViewTest
{
protected:
    void SetUp() override
    {
        // The theme is in place before the base class makes the frame, so the windows are created
        // under it. TearDown goes the other way round and drops the theme after the windows.
        theme.emplace(1);
        TabsViewTest::SetUp();
    }
    void TearDown() override
    {
        TabsViewTest::TearDown();
        theme.reset();
    }
    std::optional<korr::testing::ThemeScope> theme;
};

// For a reviewer: three pages, the sidebar pinned; its captions read.
void TabsViewTest::screenshot(const std::string& name)
{
    // Not kept in `views`: SetSizer gives the view to the panel, which deletes it with itself.
    auto* view = new TabsView(panel, frame->services);
    panel->SetSizer(view);
    const char* tabNames[] = {"Fuel", "Ignition", "Boost"};
    for (const char* tab : tabNames) {
        FakeWorkPage* page = addPage(*view, tab);
        page->SetBackgroundColour(wxColour(250, 250, 240));
        gw::ClientTabInfo info = view->model()->itemOf(gw::TabPage::ofWindow(page))->info;
        info.icon = gw::loadIcon("gauge-image.png");
        view->setItemInfo(info, gw::TabPage::ofWindow(page));
    }
    view->selectIndex(1);
    view->sidebar()->setPinned(true);
    // The panel gets its size and is laid out again once the tabs, the icons and the pinned
    // sidebar are set, so the picture shows the final arrangement.
    panel->SetSize(frame->GetClientSize());
    panel->Layout();
    frame->Refresh();
    wxImage shot;
    // Lets the painting finish before the pixels are taken from the screen.
    korr::testing::settle(10);
    shot = gw::captureScreen(panel->GetScreenRect());
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    gw::ModelGrid* grid = view->sidebar()->grid();
    wxWindow* cells = grid->viewport();
    // The picture starts at the panel's top left corner, while row rectangles are relative to the
    // grid's cells. With the cells at (25, 60) on the screen and the panel at (20, 50), the offset
    // is (5, 10), and a row at (0, 18) is found at (5, 28) in the picture.
    const wxPoint origin = cells->GetScreenPosition() - panel->GetScreenPosition();
    for (int row = 0; row < grid->rowCount(); ++row) {
        SCOPED_TRACE(row);
        wxRect rect = grid->visibleRowRect(row);
        // An empty rectangle would mean that the row is not in view and has no pixels to judge.
        ASSERT_FALSE(rect.IsEmpty());
        rect.Offset(origin);
        // One pixel is cut off on each side, so the check looks at the inside of the row and not
        // at its edge.
        EXPECT_TRUE(korr::testing::readsOnItsGround(shot, rect.Deflate(1)));
    }
}

TEST_F(TabsViewTest, Screenshot)
{
    screenshot("tabs-view-light.png");
}

TEST_F(DarkTabsViewTest, Screenshot)
{
    screenshot("tabs-view-dark.png");
}

} // namespace
