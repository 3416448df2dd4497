// The dock document over real windows: the central component of its area,
// its window's home parent, sizes and constraints, drops, and its layout form
// through a fake window archiver.
#include "app/docking/DockDocument.h"

#include "app/docking/DockingViews.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "app/docking/tests/PanelDockArea.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <functional>
#include <sstream>

using namespace txcore;
using korr::String;
using txcore::testing::OfferingSource;
using txcore::testing::TestLeaf;

namespace {

// A docking area shown by a panel; the drops it is asked to carry out are
// recorded, not done.
class DocumentPanelArea : public txcore::testing::PanelDockArea
{
public:
    // Adds just a short way to build the area. The recording the tests read (lastSource,
    // lastTarget, lastPosition) is inherited.
    explicit DocumentPanelArea(wxWindow* parent) : PanelDockArea(parent, 0) {}
};

// Views are written as their window name and re-created as panels of that name.
class NamedPanels
{
public:
    // Counts the panels created while reading. Writing doesn't touch it, so a test can tell how
    // many windows a round trip really made.
    int made = 0;

private:
    // The hook stays installed as long as this object lives. The function captures the object, so
    // a test keeps it in place for as long as it writes or reads.
    const WindowArchiverHook::Scope archiver_{
        [this](korr::Archive& archive, wxWindow*& window, wxWindow* parent) {
            // One function serves both directions. Writing starts from the window's name, and
            // reading overwrites the name with what the archive holds.
            String name = window ? String(window->GetName()) : String();
            transferDockAttribute(archive, L"class", name);
            // An empty name stands for no window, so reading it creates nothing and leaves the
            // caller's pointer alone.
            if (archive.loading() && !name.empty()) {
                window = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name);
                ++made;
            }
        }};
};

// Sets up a hidden window named "doc" inside a home panel, the state in which a dock document
// takes it over, and a frame in which areas can be built.
class DockDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds and views are registered before a component is made, written or read.
        registerDockingKinds();
        registerDockingViews();
        frame = new wxFrame(nullptr, wxID_ANY, "document", wxPoint(30, 30), wxSize(420, 320));
        home = new wxPanel(frame);
        document = new wxPanel(home, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "doc");
        // Hidden on purpose, so that the test can see the document show it.
        document->Hide();
        frame->Show();
    }
    void TearDown() override
    {
        // The area lets go of its content while the frame and its panels still exist. After the
        // frame they would already be destroyed.
        area.reset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    korr::RefCountedGuardedPtr<DocumentPanelArea> makeArea()
    {
        area = korr::RefCountedGuardedPtr<DocumentPanelArea>(new DocumentPanelArea(frame));
        return area;
    }

    wxFrame* frame = nullptr;
    wxPanel* home = nullptr;
    wxPanel* document = nullptr;
    korr::RefCountedGuardedPtr<DocumentPanelArea> area;
};

TEST_F(DockDocumentTest, TakesTheWindowAndStandsAtTheCentreOfItsArea)
{
    // Taking the window notes its present parent and shows it. The move to another parent comes
    // later, when an area gets the document as its content.
    korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
    EXPECT_EQ(doc->geometry().priority, 1);
    EXPECT_EQ(doc->homeParent(), home);
    EXPECT_TRUE(document->IsShown());
    EXPECT_EQ(doc->childCount(), 0);
    // A document has no children, and asking for one gives null.
    EXPECT_EQ(doc->childAt(0), nullptr);

    makeArea()->setContent(doc.get());
    EXPECT_EQ(document->GetParent(), area->areaWindow()) << "moved into the area's window";
    EXPECT_EQ(area->centralComponent(), doc.get());
    EXPECT_EQ(area->findByWindow(document), doc.get());
    EXPECT_EQ(doc->window(), document);

    // The window follows the component's rectangle.
    doc->setRect(10, 20, 200, 100, DockLayoutMode::Layout);
    EXPECT_EQ(document->GetRect(), wxRect(10, 20, 200, 100));

    doc->onVisibilityChanged(false);
    EXPECT_FALSE(document->IsShown());
    doc->onVisibilityChanged(true);
    EXPECT_TRUE(document->IsShown());
}

TEST_F(DockDocumentTest, ReturnsTheWindowToALivingHomeParent)
{
    {
        korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
        makeArea()->setContent(doc.get());
        ASSERT_EQ(document->GetParent(), area->areaWindow());
        // The area holds a reference too. It has to let go here, or the document would live past
        // the block and the window would not have come back when the parent is checked.
        area->setContent(nullptr);
    }
    EXPECT_EQ(document->GetParent(), home);

    // With the home parent gone the window stays where it is.
    auto* other = new wxPanel(frame);
    auto* moved = new wxPanel(other);
    auto* elsewhere = new wxPanel(frame);
    {
        korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(moved));
        // Moved out first, because destroying a window destroys its children, and this one is to
        // outlive its first parent.
        moved->Reparent(elsewhere);
        other->Destroy();
        // The home parent is watched and not just remembered: once that window is destroyed the
        // document reports none, so it has nowhere to send the window back to.
        EXPECT_EQ(doc->homeParent(), nullptr);
    }
    EXPECT_EQ(moved->GetParent(), elsewhere);
}

TEST_F(DockDocumentTest, AWindowDestroyedFirstIsForgotten)
{
    korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
    // A child panel is deleted at once, so the document has to know about it by the next line.
    document->Destroy();
    EXPECT_EQ(doc->document(), nullptr);
    // Nothing of this reaches the dead window.
    doc->setRect(0, 0, 50, 50, DockLayoutMode::Layout);
    doc->onVisibilityChanged(true);
    doc->select();
    doc->updateConstraints();
    // The document's own window is null by now as well. Comparing the two alone would wrongly find
    // a match.
    EXPECT_EQ(doc->findByWindow(nullptr), nullptr);
}

TEST_F(DockDocumentTest, ConstraintsComeFromTheWindow)
{
    korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
    // Unset sizes are -1 in wxWidgets. They have to be turned into 0 and the unbounded extent, or
    // a splitter would reckon with a negative limit.
    doc->updateConstraints();
    // An unset minimum is no minimum; an unset maximum is unbounded.
    EXPECT_EQ(doc->geometry().horz.min, 0);
    EXPECT_EQ(doc->geometry().vert.min, 0);
    EXPECT_EQ(doc->geometry().horz.max, kUnboundedExtent);
    EXPECT_EQ(doc->geometry().vert.max, kUnboundedExtent);

    document->SetMinSize(wxSize(120, 80));
    document->SetMaxSize(wxSize(600, 500));
    doc->setSecondMarker(true); // a document keeps no marker
    // The window's new limits are read by this call. The minimum stays exactly 120 by 80, so the
    // marker set above added nothing to it.
    doc->updateConstraints();
    EXPECT_EQ(doc->geometry().horz.min, 120);
    EXPECT_EQ(doc->geometry().vert.min, 80);
    EXPECT_EQ(doc->geometry().horz.max, 600);
    EXPECT_EQ(doc->geometry().vert.max, 500);
}

TEST_F(DockDocumentTest, RefusesCentreAndIntoAndHandsSideDropsToItsArea)
{
    korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
    OfferingSource source;
    // The area is what carries out a drop, so a document outside an area has nobody to pass it to.
    EXPECT_FALSE(doc->drop(&source, int(DockPosition::Left))) << "no area, no drop";

    makeArea()->setContent(doc.get());
    const struct
    {
        DockPosition position;
        bool accepted;
    } cases[] = {
        {DockPosition::Above, true},  {DockPosition::Left, true},   {DockPosition::Right, true},
        {DockPosition::Below, true},  {DockPosition::Center, false}, {DockPosition::Into, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.position));
        // Asked without a source, so the answer depends on the position alone: the four sides are
        // accepted, the centre and the inside are not.
        EXPECT_EQ(doc->queryDrop(int(c.position), nullptr, nullptr), c.accepted);
    }
    EXPECT_TRUE(doc->drop(&source, int(DockPosition::Right)));
    // The document passes itself as the target with the source and the position unchanged.
    EXPECT_EQ(area->lastSource, &source);
    EXPECT_EQ(area->lastTarget, doc.get());
    EXPECT_EQ(area->lastPosition, int(DockPosition::Right));
}

TEST_F(DockDocumentTest, FindsItselfByItsWindowAndByATabOfIt)
{
    korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
    korr::RCPtr<DockedWindowInfo> ofDocument(new DockedWindowInfo());
    ofDocument->target = new DockedWindowTargetWindow(document);
    korr::RCPtr<DockedWindowInfo> ofOther(new DockedWindowInfo());
    // The document's parent is used as the other window, which shows that the match is on the
    // exact window and not on one that contains it.
    ofOther->target = new DockedWindowTargetWindow(home);

    EXPECT_EQ(doc->findByWindow(document), doc.get());
    EXPECT_EQ(doc->findByWindow(home), nullptr);
    EXPECT_EQ(doc->findWindowByTab(ofDocument.get()), doc.get());
    EXPECT_EQ(doc->findWindowByTab(ofOther.get()), nullptr);
    EXPECT_EQ(doc->findWindowByTab(nullptr), nullptr);
}

TEST_F(DockDocumentTest, TakesTheSplittersExtraRoom)
{
    korr::RefCountedGuardedPtr<DockDocument> doc(new DockDocument(document));
    // A pane of priority 0 next to the document's 1, and the higher one is to receive the room
    // left over.
    DockComponentPtr pane(new TestLeaf());
    korr::RefCountedGuardedPtr<DockSplitter> splitter(new DockSplitter());
    makeArea()->setContent(splitter.get());
    splitter->setPanes(DockSplitter::kColumns, pane.get(), doc.get());
    splitter->setRect(0, 0, 400, 300, DockLayoutMode::Layout);
    splitter->layout();
    // Taken after the first layout at a width of 400. The splitter then grows by 200, and the
    // document should get it all.
    const int paneWidth = pane->geometry().horz.size;
    splitter->setRect(0, 0, 600, 300, DockLayoutMode::Layout);
    splitter->layout();
    EXPECT_EQ(pane->geometry().horz.size, paneWidth) << "the priority-0 pane keeps its width";
    EXPECT_GT(doc->geometry().horz.size, 300);
}

// ---- the layout form -----------------------------------------------------------

String writeText(DockComponentPtr component, wxWindow* parent)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // Gives the archiver the window that documents are written under. It has to last for the
        // whole of the serialization.
        WindowArchiveScope scope(out, parent);
        // Closed by the end of the inner block, so the element is complete before the text is
        // taken from the archive.
        korr::ArchiveElement element(L"component", out);
        componentKinds().serializeComponent(out, component, nullptr, nullptr);
    }
    String xml;
    out.writeToString(xml, false);
    return xml;
}

DockComponentPtr readText(const String& xml, wxWindow* parent)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    // New windows are created as children of this parent, so the scope must be in force before the
    // component is read.
    WindowArchiveScope scope(in, parent);
    // Starts empty and is filled by the reading. It stays empty if that fails.
    DockComponentPtr component;
    korr::ArchiveElement element(L"component", in);
    componentKinds().serializeComponent(in, component, nullptr, nullptr);
    return component;
}

TEST_F(DockDocumentTest, WritesItsWindowThroughTheViewArchiver)
{
    NamedPanels views;
    DockComponentPtr doc(new DockDocument(document));
    const String xml = writeText(doc, home);
    EXPECT_NE(xml.Find(L"class=\"DockDocument\""), wxNOT_FOUND) << xml;
    EXPECT_NE(xml.Find(L"<window class=\"doc\"/>"), wxNOT_FOUND) << xml;

    DockComponentPtr read = readText(xml, home);
    auto* again = dynamic_cast<DockDocument*>(read.get());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->document(), nullptr);
    // Reading makes a new panel of the same name and doesn't pick up the one that was written.
    EXPECT_NE(again->document(), document);
    EXPECT_EQ(again->document()->GetName(), "doc");
    // The new panel was created under the parent given for reading, so that becomes its home.
    EXPECT_EQ(again->homeParent(), home);
    EXPECT_EQ(again->geometry().priority, 1);
    // Writing the copy gives the same text, so nothing was lost or added on the way.
    EXPECT_EQ(writeText(read, home), xml);

    // No document: the element is left out, and reading it back gives none.
    DockComponentPtr empty(new DockDocument());
    const String bare = writeText(empty, home);
    EXPECT_EQ(bare.Find(L"<window"), wxNOT_FOUND) << bare;
    DockComponentPtr readBare = readText(bare, home);
    auto* none = dynamic_cast<DockDocument*>(readBare.get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->document(), nullptr);
    // Two documents were read but one panel was made: the empty one created nothing.
    EXPECT_EQ(views.made, 1);
}

TEST_F(DockDocumentTest, BinaryLayoutsKeepTheDocument)
{
    NamedPanels views;
    // The casts give both entries one type, as a list can't be deduced from a panel pointer and a
    // null.
    for (wxWindow* window : {static_cast<wxWindow*>(document), static_cast<wxWindow*>(nullptr)}) {
        SCOPED_TRACE(window ? "document" : "none");
        DockComponentPtr doc(new DockDocument(window));
        std::ostringstream bytes;
        {
            // The archive ends with the inner block, before the stream's bytes are taken.
            korr::Archive out(bytes, korr::ArchiveWrite);
            WindowArchiveScope scope(out, home);
            componentKinds().serializeComponent(out, doc, nullptr, nullptr);
        }
        std::istringstream input(bytes.str());
        korr::Archive in(input, korr::ArchiveRead);
        WindowArchiveScope scope(in, home);
        DockComponentPtr read;
        componentKinds().serializeComponent(in, read, nullptr, nullptr);
        auto* again = dynamic_cast<DockDocument*>(read.get());
        ASSERT_NE(again, nullptr);
        // Just the presence of a window is compared, as the copy has a panel of its own.
        EXPECT_EQ(again->document() != nullptr, window != nullptr);
    }
}

// In a binary layout the common part is followed straight by the window
// reference (its class name and content); no document writes an empty class
// name.
TEST_F(DockDocumentTest, BinaryFormIsTheCommonPartAndTheWindowReference)
{
    // Collects the bytes of one write. The archive is closed by the inner block before the string
    // is read.
    auto bytesOf = [this](const std::function<void(korr::Archive&)>& write) {
        std::ostringstream bytes;
        {
            korr::Archive out(bytes, korr::ArchiveWrite);
            WindowArchiveScope scope(out, home);
            write(out);
        }
        return bytes.str();
    };
    // The expected bytes come from the same transfer call the fake archiver makes, so the test
    // needs no knowledge of how a string is stored.
    auto className = [&](const wchar_t* name) {
        return bytesOf([name](korr::Archive& out) {
            String text(name);
            transferDockAttribute(out, L"class", text);
        });
    };
    DockDocument withWindow(document);
    DockDocument none;
    // Without an installed archiver only the common part is written.
    std::string base;
    // Measured apart from the other, so the test doesn't assume that the common part is the same
    // with and without a window.
    std::string emptyBase;
    {
        // Holds until the end of the block. The archiver that writes the window names is installed
        // after it.
        const WindowArchiverHook::Scope noArchiver(nullptr);
        base = bytesOf([&](korr::Archive& out) { withWindow.serialize(out); });
        emptyBase = bytesOf([&](korr::Archive& out) { none.serialize(out); });
    }

    NamedPanels views;
    // An exact comparison, so an extra byte between the common part and the name, or after it,
    // would fail.
    EXPECT_EQ(bytesOf([&](korr::Archive& out) { withWindow.serialize(out); }),
              base + className(L"doc"));
    EXPECT_EQ(bytesOf([&](korr::Archive& out) { none.serialize(out); }),
              emptyBase + className(L""));
}

TEST_F(DockDocumentTest, ReadingWithoutAParentWindowFails)
{
    NamedPanels views;
    const String xml = writeText(DockComponentPtr(new DockDocument(document)), home);
    std::vector<String> reports;
    // No archive scope is opened for this one, so there is no parent in which the window could be
    // created.
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    // Connected before the component is read, so that the report of that step is caught.
    in.reportSignal().connect([&](const String& text) { reports.push_back(text); });
    DockComponentPtr component;
    korr::ArchiveElement element(L"component", in);
    componentKinds().serializeComponent(in, component, nullptr, nullptr);
    EXPECT_FALSE(component) << "the document is dropped";
    // Stops here if the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].Find(L"serialize: invalid Window parent"), wxNOT_FOUND) << reports[0];
}

} // namespace
