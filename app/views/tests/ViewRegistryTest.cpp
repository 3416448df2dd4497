#include "app/views/ViewRegistry.h"

#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace txcore;
using namespace txcore::testing;
using korr::String;
using korr::ViewRegistry;

namespace {

// A view class of its own for each registration test, so that the
// process-wide registry's earlier entries do not interfere.
class MapGraphWin : public TestView
{
public:
    explicit MapGraphWin(wxWindow* parent) : TestView(parent) {}
};

class ReplacedView : public TestView
{
public:
    explicit ReplacedView(wxWindow* parent) : TestView(parent) {}
};

class ReplacingView : public TestView
{
public:
    explicit ReplacingView(wxWindow* parent) : TestView(parent) {}
};

class RenamedView : public TestView
{
public:
    explicit RenamedView(wxWindow* parent) : TestView(parent) {}
};

class TakerView : public TestView
{
public:
    explicit TakerView(wxWindow* parent) : TestView(parent) {}
};

class BrokenView : public TestView
{
public:
    explicit BrokenView(wxWindow* parent) : TestView(parent)
    {
        throwOnRead = true;
        ++alive;
    }
    ~BrokenView() override { --alive; }
    static int alive;
};
int BrokenView::alive = 0;

class ViewRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new ServicesFrame(hostServices(host), "registry");
        ViewRegistry::instance().registerView<MapGraphWin>(String("Graph3D"));
    }
    void TearDown() override { frame->Destroy(); }

    // The XML of a window element written through the registry.
    String write(wxWindow* window)
    {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        {
            korr::ArchiveElement element(L"window", archive);
            ViewRegistry::instance().archiveWindow(archive, window, frame);
        }
        String xml;
        archive.writeToString(xml, false);
        return xml;
    }

    wxWindow* read(const String& xml)
    {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(xml);
        korr::ArchiveElement element(L"window", archive);
        wxWindow* window = reinterpret_cast<wxWindow*>(1);
        ViewRegistry::instance().archiveWindow(archive, window, frame);
        return window;
    }

    FakeHost host;
    wxFrame* frame = nullptr;
};

TEST_F(ViewRegistryTest, NamesReadInAnyAsciiCaseAndAreWrittenAsRegistered)
{
    auto* graph = new MapGraphWin(frame);
    const String xml = write(graph);
    EXPECT_NE(xml.find(String("class=\"Graph3D\"")), String::npos) << xml;

    for (const char* name : {"Graph3D", "graph3d", "GRAPH3D", "gRaPh3D"}) {
        SCOPED_TRACE(name);
        wxWindow* window = read(String("<window class=\"") + name + "\"/>");
        ASSERT_NE(window, nullptr);
        EXPECT_NE(dynamic_cast<MapGraphWin*>(window), nullptr);
        EXPECT_EQ(window->GetParent(), frame);
        EXPECT_EQ(ViewRegistry::instance().nameOf(window), String("Graph3D"));
    }
}

TEST_F(ViewRegistryTest, OnlyAsciiLettersAreFolded)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* lower;
    };
    const Case cases[] = {
        {L"Graph3D", L"graph3d"},
        {L"\u00c4RGER", L"\u00c4rger"},
        {L"A-Z_[@]", L"a-z_[@]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::lowerAscii(String(c.name)), String(c.lower));
    // A non-ASCII capital is not folded: its small form names nothing.
    ViewRegistry::instance().registerView<ReplacedView>(String(L"\u00c4View"));
    EXPECT_TRUE(ViewRegistry::instance().isRegistered(String(L"\u00c4VIEW")));
    EXPECT_FALSE(ViewRegistry::instance().isRegistered(String(L"\u00e4view")));
}

TEST_F(ViewRegistryTest, AnUnknownOrMissingNameGivesNoViewAndNoError)
{
    const wxWindowList before = frame->GetChildren();
    EXPECT_EQ(read(String("<window class=\"NoSuchView\"/>")), nullptr);
    EXPECT_EQ(read(String("<window/>")), nullptr);
    EXPECT_EQ(frame->GetChildren().size(), before.size());
}

TEST_F(ViewRegistryTest, ACaseVariantRegisteredAgainReplacesTheFirst)
{
    ViewRegistry& registry = ViewRegistry::instance();
    registry.registerView<ReplacedView>(String("SwapView"));
    registry.registerView<ReplacingView>(String("swapview"));
    wxWindow* window = read(String("<window class=\"SwapView\"/>"));
    EXPECT_NE(dynamic_cast<ReplacingView*>(window), nullptr);
    // The replaced class no longer writes a name that reads as another.
    auto* old = new ReplacedView(frame);
    EXPECT_EQ(registry.nameOf(old), String());
    EXPECT_EQ(registry.nameOf(window), String("swapview"));
}

// A type registered again under a new name is written under the new one,
// while layouts that name it by the old one still read; another type taking
// over the old name leaves the type its new one.
TEST_F(ViewRegistryTest, ATypeRegisteredUnderANewNameStillReadsByTheOld)
{
    ViewRegistry& registry = ViewRegistry::instance();
    registry.registerView<RenamedView>(String("OldName"));
    registry.registerView<RenamedView>(String("NewName"));
    auto* renamed = new RenamedView(frame);
    EXPECT_EQ(registry.nameOf(renamed), String("NewName"));
    for (const char* name : {"OldName", "newname"})
        EXPECT_NE(dynamic_cast<RenamedView*>(read(String("<window class=\"") + name + "\"/>")),
                  nullptr)
            << name;

    registry.registerView<TakerView>(String("OLDNAME"));
    EXPECT_NE(dynamic_cast<TakerView*>(read(String("<window class=\"OldName\"/>"))), nullptr);
    EXPECT_EQ(registry.nameOf(renamed), String("NewName"));
    EXPECT_NE(dynamic_cast<RenamedView*>(read(String("<window class=\"NewName\"/>"))), nullptr);
}

TEST_F(ViewRegistryTest, WritingAnUnregisteredOrNonViewWindowThrows)
{
    auto* unregistered = new OtherTestView(frame);
    try {
        write(unregistered);
        FAIL() << "no exception";
    } catch (const korr::ArchiveException& e) {
        EXPECT_EQ(String(e.message()),
                  String("Unrecognized type when writing, 'txcore::testing::OtherTestView'"));
    }

    auto* plain = new wxPanel(frame);
    korr::ArchiveXml archive(korr::ArchiveWrite);
    try {
        ViewRegistry::instance().serializeView(archive, plain);
        FAIL() << "no exception";
    } catch (const korr::ArchiveException& e) {
        EXPECT_EQ(String(e.message()), String("Cannot serialize non AppView derived windows."));
    }
}

// A view whose reading throws, and a factory that throws: the exception
// reaches the reader, the reference is null and no window is left.
TEST_F(ViewRegistryTest, AThrowingReadDestroysTheHalfBuiltView)
{
    struct ThrowingFactory
    {};
    ViewRegistry::instance().registerView<BrokenView>(String("BrokenView"));
    ViewRegistry::instance().registerView(typeid(ThrowingFactory), String("ThrowingFactory"),
                                          [](wxWindow*) -> wxWindow* {
                                              throw korr::Exception(String("no window"));
                                          });
    for (const char* name : {"BrokenView", "ThrowingFactory"}) {
        SCOPED_TRACE(name);
        const std::size_t children = frame->GetChildren().size();
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(String("<window class=\"") + name + "\"/>");
        korr::ArchiveElement element(L"window", archive);
        wxWindow* window = frame;
        EXPECT_THROW(ViewRegistry::instance().archiveWindow(archive, window, frame),
                     korr::Exception);
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(BrokenView::alive, 0);
        EXPECT_EQ(frame->GetChildren().size(), children);
        EXPECT_TRUE(archive.context().empty());
    }
}

// The docked windows' window references reach the registry once it is
// installed, with the view's window as the innermost parent while it reads.
TEST_F(ViewRegistryTest, TheInstalledArchiverServesWindowReferences)
{
    const WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    auto* graph = new MapGraphWin(frame);
    graph->setToolTip(String("Ignition"));
    String xml;
    {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        WindowArchiveScope scope(archive, frame);
        {
            korr::ArchiveElement element(L"window", archive);
            wxWindow* window = graph;
            serializeWindowReference(archive, window);
        }
        archive.writeToString(xml, false);
    }
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    WindowArchiveScope scope(archive, frame);
    korr::ArchiveElement element(L"window", archive);
    wxWindow* window = nullptr;
    serializeWindowReference(archive, window);
    auto* restored = dynamic_cast<MapGraphWin*>(window);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->toolTip(), String("Ignition"));
    EXPECT_EQ(restored->serializeCount, 1);
}

// The binary archive keeps no names: the class name travels in place.
TEST_F(ViewRegistryTest, TheBinaryFormReadsBackTheSameClass)
{
    auto* graph = new MapGraphWin(frame);
    std::ostringstream out;
    {
        korr::Archive archive(out, korr::ArchiveWrite);
        wxWindow* window = graph;
        ViewRegistry::instance().archiveWindow(archive, window, frame);
    }
    std::istringstream in(out.str());
    korr::Archive archive(in, korr::ArchiveRead);
    wxWindow* window = nullptr;
    ViewRegistry::instance().archiveWindow(archive, window, frame);
    EXPECT_NE(dynamic_cast<MapGraphWin*>(window), nullptr);
}

TEST(RoundToSignificant, RoundsHalvesAwayFromZero)
{
    struct Case
    {
        double value;
        int digits;
        double expected;
    };
    const Case cases[] = {
        {0.0, 3, 0.0},         {1234.0, 2, 1200.0},   {1250.0, 2, 1300.0},
        {-1250.0, 2, -1300.0}, {0.012345, 3, 0.0123}, {9.99, 2, 10.0},
        {-0.5, 1, -0.5},       {7.0, 1, 7.0},         {1000.0, 1, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(korr::roundToSignificant(c.value, c.digits), c.expected,
                    std::fabs(c.expected) * 1e-12);
    }
    EXPECT_TRUE(std::isinf(korr::roundToSignificant(INFINITY, 3)));
    EXPECT_TRUE(std::isnan(korr::roundToSignificant(NAN, 3)));
}

} // namespace

namespace {

class LinePolicy : public korr::logging::LoggerPolicy
{
public:
    explicit LinePolicy(std::vector<std::string>& lines, int& flushes)
        : lines_(lines), flushes_(flushes)
    {}
    void write(const std::string& line) override { lines_.push_back(line); }
    void flush() override { ++flushes_; }

private:
    std::vector<std::string>& lines_;
    int& flushes_;
};

TEST(TraceSse2Support, WritesOneFlushedInformationLine)
{
    korr::traceSse2Support();
    std::vector<std::string> lines;
    int flushes = 0;
    {
        const korr::logging::ScopedGlobalLogger logger(
            std::make_unique<korr::logging::Logger>(std::make_unique<LinePolicy>(lines, flushes)));
        korr::traceSse2Support();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("<Info> :SSE2 Supported: 1"), std::string::npos) << lines.front();
    EXPECT_GE(flushes, 1);
}

} // namespace
