// The document panel's tabs in a layout: the order it writes them in and how
// they read back, the reading rules of groups and "selected", the error
// texts as spelled, lazy loading of work pages, the loading overlay while a
// layout reads, a current-tab file, and the tachometer style under both of
// its element names.
#include "app/frame/tests/MainDocumentPanelFixture.h"

#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/gauges_model/TachoStyle.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/TabsView.h"

#include <gtest/gtest.h>
#include <optional>

using namespace docpaneltest;
using TabPage = gw::TabPage;

namespace {

// GroupsReadByTheirIdentifiersAndSelectedComesLast compares these texts directly with what
// toStdString returns, so they keep its spelling: lower case with hyphens. kUnknown has to stay
// out of the group list in that layout, because the test needs an identifier that matches no
// group.
const char* const kOne = "6f1c1a52-0d3e-4c55-9a3b-1f2e3d4c5b6a";
const char* const kTwo = "0a0b0c0d-1111-2222-3333-444455556666";
const char* const kUnknown = "99999999-8888-7777-6666-555555555555";

} // namespace

// Adds to the panel fixture what the archive tests need: the hook that lets a work page write and
// read its views, and helpers that find pages by title, since page handles from before a load do
// not name the pages read by it.
class DocumentPanelArchiveTest : public MainDocumentPanelTest
{
protected:
    // The hook goes in after the base has registered the view kinds and built the panel. Tests
    // that save or load inside their body therefore run with it installed.
    void SetUp() override
    {
        MainDocumentPanelTest::SetUp();
        archiver.emplace(korr::archiveViewWindow);
    }
    void TearDown() override
    {
        // onRead is static and the tests give it lambdas that capture their locals by reference.
        // It is emptied before the base destroys any window, so nothing can call into a finished
        // test body.
        NoteView::onRead = nullptr;
        MainDocumentPanelTest::TearDown();
        // Reset last, so the hook is still in place while the base takes the frame and its pages
        // down.
        archiver.reset();
    }
    std::optional<txcore::WindowArchiverHook::Scope> archiver;
    // A note view docked on the work page of the tab.
    NoteView* addNote(const TabPage& page, const char* text)
    {
        // The result is used unchecked, so the tab must hold a work page; a "panel" or "tabs" tab
        // would give no page to dock on. The note is created as a child of the page's window and
        // then handed over inside a DockedWindow.
        txcore::IWorkPage* work = txcore::IWorkPage::fromWindow(page.window());
        auto* view = new NoteView(work->pageWindow());
        view->text = String(text);
        korr::RefCountedGuardedPtr<txcore::DockedWindow> docked(
            new txcore::DockedWindow(view, String("Note"), gw::Icon()));
        EXPECT_TRUE(work->takeWindow(docked.get(), 10, 10, 120, 80));
        return view;
    }
    // The texts of the note views on the tab's work page.
    std::vector<std::string> notes(const TabPage& page)
    {
        std::vector<std::string> out;
        txcore::IWorkPage* work = txcore::IWorkPage::fromWindow(page.window());
        // A tab that holds something other than a work page gives an empty list. With lazy loading
        // on, a work page that has not been shown gives none of its notes either, so such a page
        // has to be selected first.
        if (!work)
            return out;
        work->forEachView([&out](wxWindow* window) {
            if (auto* note = dynamic_cast<NoteView*>(window))
                out.push_back(note->text.toUtf8());
        });
        return out;
    }
    // Searches the tab list from the front and returns the first match, so tests keep their titles
    // distinct. No match gives an empty TabPage, whose window() the callers then have to expect to
    // be null.
    TabPage pageTitled(const char* title)
    {
        for (int i = 0; i < panel->pageCount(); ++i)
            if (panel->pageTitle(panel->pageAt(i)) == String(title))
                return panel->pageAt(i);
        return TabPage();
    }
    // Dereferences the lookup without a check, so the page must be in the tab control. A
    // pageTitled result for a missing title does not qualify.
    korr::Uuid groupOf(const TabPage& page) { return *tabs().groupKeyOfPage(page); }
    void countChangesInto()
    {
        // Connect before the load that is to be counted. The count is not reset afterwards, so it
        // covers everything from this call to the end of the test.
        panel->changed.connect([this] { ++changeCount; });
    }
    int changeCount = 0;

    // The style's element as the panel writes it, with the number of major
    // ticks set, under the name given.
    static std::string tachoElement(int majorTicks, const std::string& name)
    {
        txcore::TachoStyle base;
        // The style starts out following base, and only MajorTicks gets a value of its own, so
        // that is the one setting a test can tell two elements apart by.
        txcore::TachoStyle style(&base);
        style.setInteger(txcore::TachoSetting::MajorTicks, majorTicks);
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The inner block closes the root element before the archive is turned into text. The
            // string cut below relies on that, as it looks for the closing "</template>".
            korr::ArchiveElement root(L"template", out);
            txcore::transferDocumentTachoStyle(out, style);
        }
        String text;
        out.writeToString(text, false);
        std::string xml = text.toUtf8();
        // Keeps the text from the start of the style's element up to the root's closing tag, so
        // the result can be pasted into another layout.
        xml = xml.substr(xml.find("<gauge_tacho"));
        xml = xml.substr(0, xml.find("</template>"));
        for (const std::string tag : {"<gauge_tacho", "</gauge_tacho"})
            for (std::size_t at = xml.find(tag); at != std::string::npos;
                 at = xml.find(tag, at + 1))
                xml.replace(at, tag.size(), tag.substr(0, tag.size() - 11) + name);
        // "gauge_tacho" has 11 characters, so cutting 11 from "<gauge_tacho" (12) leaves "<" and
        // from "</gauge_tacho" (13) leaves "</"; the new name follows. Searching again from at + 1
        // matters for "gauge_tacho2": the replaced text still begins with the tag, and a search
        // from at would find it forever.
        return xml;
    }
};

TEST_F(DocumentPanelArchiveTest, TabsAreWrittenInOrderAndReadBack)
{
    const TabPage a = addTab("A");
    addNote(a, "a-note");
    const korr::Uuid boost = addGroup("Boost");
    const TabPage b = addTab("B");
    panel->moveTabToGroup(b, boost);
    // The fake host applies this text when the panel asks for a formula, so selectTabEnableIf
    // gives B the condition "1" without a dialog.
    viewHost.applied = String("1");
    panel->selectTabEnableIf(b);
    // C and D are added while Ungrouped is the shown group and are expected there. Together with A
    // they come before B in the file, although B was made before them: tabs are written group by
    // group.
    tabs().selectGroup(gw::TabControl::ungroupedKey());
    auto* note = new NoteView(tabs().contentPanel());
    note->text = String("alone");
    panel->addPage(TabPage::ofWindow(note), String("C"), gw::Icon(), false);
    auto* nested = new txcore::TabsView(tabs().contentPanel(), services);
    panel->addPage(TabPage::ofSizer(nested), String("D"), gw::Icon(), false);
    // Selecting B makes it the current tab and Boost the shown group, which is where current_tab
    // and the "selected" attribute in the expected text come from.
    panel->selectPage(b);
    panel->setLocked(true);

    const std::string xml = save().toUtf8();
    const std::string boostId = boost.toStdString();
    // Each part after the one before it.
    const std::string parts[] = {
        "<tabs locked=\"1\">",
        "<groups selected=\"" + boostId + "\">",
        "<group name=\"Ungrouped\" id=\"00000000-0000-0000-0000-000000000001\"/>",
        "<group name=\"Boost\" id=\"" + boostId + "\"/>",
        "<gauge_tacho",
        "<tab name=\"A\">",
        "<bitmap name=\"windows.png\"/>",
        "<workpage",
        "<window class=\"NoteView\" text=\"a-note\">",
        "<tab name=\"C\">",
        "<panel>",
        "<window class=\"NoteView\" text=\"alone\">",
        "<tab name=\"D\">",
        "<tabs/>",
        "<tab name=\"B\" group_id=\"" + boostId + "\" current_tab=\"current_tab\">",
        "<enable_if>",
        "<script><![CDATA[1]]>",
        "<workpage",
    };
    std::size_t from = 0;
    for (const std::string& part : parts) {
        // Each search starts behind the previous match, so a part that occurs twice must really be
        // there twice. The second "<workpage" has to follow B's script and cannot be satisfied by
        // A's page.
        const std::size_t at = xml.find(part, from);
        ASSERT_NE(at, std::string::npos) << part << " after " << from << " in " << xml;
        from = at + part.size();
    }
    // Equal first and last positions mean a single occurrence; the loop above has already shown
    // that there is at least one.
    EXPECT_EQ(xml.find("group_id"), xml.rfind("group_id")) << "only the tab outside Ungrouped";
    EXPECT_EQ(xml.find("current_tab="), xml.rfind("current_tab="));

    // Pages and lock are cleared first, so that the titles, the condition and the lock checked
    // below come from the text and not from the state before it.
    panel->clearPages();
    panel->setLocked(false);
    load(xml);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C", "D", "B"}));
    ASSERT_EQ(tabs().groupCount(), 2);
    EXPECT_EQ(tabs().groupAt(1)->name, String("Boost"));
    EXPECT_EQ(tabs().currentGroupKey(), boost);
    EXPECT_EQ(panel->pageTitle(panel->currentPage()), String("B"));
    EXPECT_EQ(groupOf(panel->currentPage()), boost);
    EXPECT_EQ(panel->enableIfText(panel->currentPage()), String("1"));
    EXPECT_TRUE(panel->isLocked());
    EXPECT_EQ(panel->pageIcon(pageTitled("A")).name(), String("windows.png"));
    auto* readNote = dynamic_cast<NoteView*>(pageTitled("C").window());
    ASSERT_NE(readNote, nullptr);
    EXPECT_EQ(readNote->text, String("alone"));
    EXPECT_NE(dynamic_cast<txcore::TabsView*>(pageTitled("D").sizer()), nullptr);
    // Lazy loading is on by default and B is the current tab, so A's page reads its note only once
    // it is selected. Without this line notes would find nothing.
    panel->selectPage(pageTitled("A"));
    EXPECT_EQ(notes(pageTitled("A")), std::vector<std::string>{"a-note"});
}

TEST_F(DocumentPanelArchiveTest, GroupsReadByTheirIdentifiersAndSelectedComesLast)
{
    countChangesInto();
    // The layout sets its two markers against each other: "selected" names Two, which has no tabs,
    // while the current tab sits in One. If the current tab were applied last, One would be the
    // shown group at the end.
    load(std::string("<template><tabs><groups selected=\"") + kTwo + "\">" +
         "<group name=\"Ungrouped\" id=\"00000000-0000-0000-0000-000000000001\"/>"
         "<group name=\"One\" id=\"" +
         kOne + "\"/><group name=\"No id\"/><group name=\"Two\" id=\"" + kTwo +
         "\"/></groups>"
         "<tab name=\"Lost\" group_id=\"" +
         kUnknown +
         "\"><workpage/></tab><tab name=\"Plain\"><workpage/></tab>"
         "<tab name=\"Current\" group_id=\"" +
         kOne +
         "\" current_tab=\"current_tab\"><workpage/></tab><tab name=\"Empty\"/></tabs></template>");
    ASSERT_EQ(tabs().groupCount(), 3) << "a group without an id is skipped";
    EXPECT_EQ(tabs().groupAt(0)->name, String("Ungrouped"));
    EXPECT_EQ(tabs().groupAt(1)->name, String("One"));
    EXPECT_EQ(tabs().groupAt(2)->name, String("Two"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Lost", "Plain", "Current"}))
        << "a tab without a page is passed over";
    EXPECT_EQ(groupOf(pageTitled("Lost")), gw::TabControl::ungroupedKey())
        << "an unknown group is the default group";
    EXPECT_EQ(groupOf(pageTitled("Current")).toStdString(), kOne);
    EXPECT_EQ(tabs().currentGroupKey().toStdString(), kTwo) << "\"selected\" is shown last";
    EXPECT_GT(changeCount, 0);
}

TEST_F(DocumentPanelArchiveTest, ErrorsAreSpelledAsTheyWere)
{
    const TabPage main = addTab("Main", true);
    // One archive per direction. Writers are given the reading one and readers the writing one;
    // the empty-page case uses the writing archive, so the mode check passes and the page is what
    // gets refused.
    korr::ArchiveXml reading(korr::ArchiveRead);
    reading.readFromString(String("<template/>"));
    korr::ArchiveXml writing(korr::ArchiveWrite);
    EXPECT_EQ(exceptionText([&] { panel->save(reading); }),
              "Invalid archive mode (write expected)");
    EXPECT_EQ(exceptionText([&] { panel->writeTab(reading, main); }),
              "Inavlid archive mode (write expected)");
    EXPECT_EQ(exceptionText([&] { panel->writeCurrentTab(reading); }),
              "Inavlid archive mode (write expected)");
    EXPECT_EQ(exceptionText([&] { panel->writeTab(writing, TabPage()); }),
              "Cannot save invalid tab");
    EXPECT_EQ(exceptionText([&] { panel->load(writing); }), "Inavlid archive mode (read expected)");
    EXPECT_EQ(exceptionText([&] { panel->readTab(writing, txcore::TabLayoutTab()); }),
              "Inavlid archive mode (read expected)");

    // A view the registry does not know, and the panel on a tab of its own.
    EXPECT_EQ(exceptionText([&] {
                  load("<template><tab name=\"Odd\"><panel><window class=\"NoSuchView\"/>"
                       "</panel></tab></template>");
              }),
              "Failed to create tab \"Odd\"");
    EXPECT_EQ(exceptionText([&] {
                  // The registry does know this class, but the panel already exists and would
                  // become a child of its own tab. The read fails, and the parent check below
                  // shows that the panel was not moved out of its dock area.
                  load("<template><tab name=\"Self\"><panel><window "
                       "class=\"MainDocumentPanel\"/></panel></tab></template>");
              }),
              "Failed to create tab \"Self\"");
    EXPECT_EQ(panel->GetParent(), area);

    // A malformed identifier: nothing of the layout is made.
    const std::string malformed =
        std::string("<template><tabs><groups><group name=\"One\" id=\"") + kOne +
        "\"/></groups><tab name=\"New\"><workpage/></tab><tab name=\"Bad\" group_id=\"12\">"
        "<workpage/></tab></tabs></template>";
    EXPECT_EQ(exceptionText([&] { load(malformed); }), "Could not create UUID");
    EXPECT_EQ(titles(), std::vector<std::string>{"Main"});
    EXPECT_EQ(tabs().groupCount(), 1);

    // Without a definition the first tab cannot be made; the tabs read
    // before it stay.
    mediator->ecu()->setDefinition(nullptr);
    EXPECT_EQ(
        exceptionText([&] { load("<template><tab name=\"Later\"><workpage/></tab></template>"); }),
        "Failed to create tab \"Later\"");
    EXPECT_EQ(titles(), std::vector<std::string>{"Main"});
}

TEST_F(DocumentPanelArchiveTest, LazyLoadingReadsOnlyTheCurrentPage)
{
    // P1 is the only tab selected, so it is the current tab in the saved text and the one page
    // expected to read at once.
    for (int i = 0; i < 3; ++i) {
        const TabPage page = addTab(("P" + std::to_string(i)).c_str(), i == 1);
        addNote(page, ("note " + std::to_string(i)).c_str());
    }
    const std::string xml = save().toUtf8();
    int reads = 0;
    // Counts note views as they are read. With one note per page, the count equals the number of
    // pages that have read their content.
    NoteView::onRead = [&reads] { ++reads; };

    panel->clearPages();
    panelHost.lazy = true;
    load(xml);
    EXPECT_EQ(reads, 1) << "only the current page read its views";
    EXPECT_EQ(notes(pageTitled("P1")), std::vector<std::string>{"note 1"});
    for (const char* other : {"P0", "P2"}) {
        auto* placed = dynamic_cast<txcore::PlacedViewPage*>(pageTitled(other).window());
        ASSERT_NE(placed, nullptr);
        EXPECT_FALSE(placed->isLayoutLoaded()) << other;
    }
    panel->selectPage(pageTitled("P2"));
    EXPECT_EQ(reads, 2) << "a page reads when first shown";
    EXPECT_EQ(notes(pageTitled("P2")), std::vector<std::string>{"note 2"});
    // A page not read yet writes what it kept.
    const std::string again = save().toUtf8();
    EXPECT_NE(again.find("note 0"), std::string::npos);

    reads = 0;
    panel->clearPages();
    // The same text with lazy loading off: all three pages read during the load, so the count goes
    // from 0 to 3 without a selection.
    panelHost.lazy = false;
    load(xml);
    EXPECT_EQ(reads, 3);
}

TEST_F(DocumentPanelArchiveTest, TheOverlayCoversAReadWhenTheUserWantsIt)
{
    const TabPage page = addTab("P", true);
    addNote(page, "n");
    const std::string xml = save().toUtf8();
    std::vector<bool> shownDuringRead;
    // The overlay is gone again when load returns, so its state is sampled from inside the read. P
    // is the current tab and holds one note, which gives exactly one sample per load: true with
    // the overlay on, then false with it off.
    NoteView::onRead = [&] { shownDuringRead.push_back(panel->isLoadingOverlayShown()); };
    panel->clearPages();
    load(xml);
    EXPECT_FALSE(panel->isLoadingOverlayShown());
    panelHost.overlay = false;
    panel->clearPages();
    load(xml);
    EXPECT_EQ(shownDuringRead, (std::vector<bool>{true, false}));
    EXPECT_TRUE(tabs().IsShown());
}

TEST_F(DocumentPanelArchiveTest, ACurrentTabFileHoldsOneTab)
{
    const korr::Uuid boost = addGroup("Boost");
    const TabPage a = addTab("A");
    const TabPage b = addTab("B");
    addNote(b, "b-note");
    panel->moveTabToGroup(b, boost);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        // Nothing here selects B explicitly; the expected text relies on B being the current tab
        // after its move to Boost. The file holds a bare tab element with no "tabs" around it and
        // no group list.
        panel->writeCurrentTab(out);
    }
    String text;
    out.writeToString(text, false);
    const std::string xml = text.toUtf8();
    EXPECT_EQ(xml.find("<tabs"), std::string::npos);
    EXPECT_NE(xml.find("<tab name=\"B\" group_id=\"" + boost.toStdString() +
                       "\" current_tab=\"current_tab\">"),
              std::string::npos)
        << xml;
    // Only B is closed. The load then adds the tab from the file to A instead of replacing the
    // list, and B finds its group because Boost is still in the control, even with no tab left in
    // it.
    panel->closePage(b);
    load(xml);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(groupOf(pageTitled("B")), boost);
    EXPECT_EQ(notes(pageTitled("B")), std::vector<std::string>{"b-note"});
    (void)a;
}

// The panel writes its tachometer style as "gauge_tacho"; reading looks for
// "gauge_tacho2" first, then for "gauge_tacho", so a saved style comes back.
TEST_F(DocumentPanelArchiveTest, TheTachometerStyleReadsUnderEitherName)
{
    using txcore::TachoSetting;
    txcore::DocumentTachoStyle& styles = txcore::documentTachoStyle(panel->document());
    txcore::TachoStyle& style = styles.style;
    EXPECT_EQ(style.parent(), &styles.base);
    addTab("Main", true);
    // Read before any value is set, so it is what the style takes from its base. The later values
    // are offsets from it, which keeps the test independent of the actual number.
    const int builtIn = style.integer(TachoSetting::MajorTicks);
    style.setInteger(TachoSetting::MajorTicks, builtIn + 3);
    const std::string saved = save().toUtf8();
    ASSERT_NE(saved.find("<gauge_tacho"), std::string::npos) << saved;
    // The search before this one would match "<gauge_tacho2" as well, so the second name has to be
    // ruled out separately.
    ASSERT_EQ(saved.find("<gauge_tacho2"), std::string::npos);

    // Drops the style's own value, so that builtIn + 3 can only come back through the load.
    style.resetToDefaults();
    panel->clearPages();
    load(saved);
    EXPECT_FALSE(style.follows(TachoSetting::MajorTicks));
    EXPECT_EQ(style.integer(TachoSetting::MajorTicks), builtIn + 3)
        << "what the panel wrote reads back";

    // Where a file holds "gauge_tacho2" too, it wins.
    panel->clearPages();
    load("<template><tabs>" + tachoElement(builtIn + 3, "gauge_tacho") +
         tachoElement(builtIn + 5, "gauge_tacho2") +
         "<tab name=\"T\"><workpage/></tab></tabs></template>");
    EXPECT_EQ(style.integer(TachoSetting::MajorTicks), builtIn + 5);

    // Without either element the style follows its base again.
    panel->clearPages();
    load("<template><tabs><tab name=\"T\"><workpage/></tab></tabs></template>");
    // The load before left builtIn + 5 in the style. Following the base again shows that a layout
    // without a style element clears the earlier value and does not let it carry over from one
    // file to the next.
    EXPECT_TRUE(style.follows(TachoSetting::MajorTicks));
    EXPECT_EQ(style.integer(TachoSetting::MajorTicks), builtIn);
}
