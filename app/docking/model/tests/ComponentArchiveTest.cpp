#include "app/docking/model/ComponentKindRegistry.h"

#include "app/docking/model/testsupport/DockTestSupport.h"

#include <gtest/gtest.h>

#include "core/foundation/archive/ArchiveException.h"

#include <cstring>
#include <istream>
#include <sstream>

using namespace txcore;
using korr::String;
using txcore::testing::make;
using txcore::testing::readLayoutXml;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;
using txcore::testing::writeLayoutXml;

namespace {

class ComponentArchive : public ::testing::Test
{
protected:
    void SetUp() override { txcore::testing::registerTestKinds(); }
};

std::string binaryLayout(DockComponentPtr component)
{
    std::ostringstream out;
    {
        korr::Archive archive(out, korr::ArchiveWrite);
        componentKinds().serializeComponent(archive, component, nullptr, nullptr);
    }
    return out.str();
}

DockComponentPtr readBinaryLayout(const std::string& bytes, std::vector<String>* reports)
{
    std::istringstream in(bytes);
    korr::Archive archive(in, korr::ArchiveRead);
    archive.reportSignal().connect([reports](const String& t) { reports->push_back(t); });
    DockComponentPtr component;
    componentKinds().serializeComponent(archive, component, nullptr, nullptr);
    return component;
}

std::vector<String> classesOf(DockComponent& sizer)
{
    std::vector<String> out;
    for (int i = 0; i < sizer.childCount(); ++i)
        out.push_back(componentKinds().kindName(*sizer.childAt(i)));
    return out;
}

// A sizer with two leaves whose every archived field differs from the defaults.
korr::RefCountedGuardedPtr<TestSizer> fullTree()
{
    auto sizer = make<TestSizer>();
    sizer->setTitle(String("Tools & <more>"));
    sizer->setStyle("layout_spacing", "3px");
    sizer->setFillParent(true);
    AxisGeometry& h = sizer->geometry().horz;
    h = AxisGeometry{11, 22, 0, 0.125, 0.875, 3, 400, 55, 66, 7};
    sizer->geometry().vert = AxisGeometry{-1, 2, 0, 0.5, 1.0, 4, 500, -1, 77, -8};
    sizer->geometry().priority = 9;
    auto a = make<TestLeaf>();
    a->setState(DockState::Floating);
    a->setState(DockState::Hidden);
    a->setVisible(false);
    auto b = make<TestLeaf>();
    b->setState(DockState::AutoHide);
    sizer->addChild(a.get());
    sizer->addChild(b.get());
    return sizer;
}

void expectSameTree(DockComponent& read, DockComponent& written)
{
    auto& r = dynamic_cast<TestSizer&>(read);
    auto& w = dynamic_cast<TestSizer&>(written);
    EXPECT_EQ(r.sizerTitle(), w.sizerTitle());
    EXPECT_TRUE(r.fillParent());
    EXPECT_DOUBLE_EQ(r.layoutSpacing(), 3);
    const auto axisEq = [](const AxisGeometry& x, const AxisGeometry& y) {
        return x.position == y.position && x.size == y.size && x.min == y.min && x.max == y.max &&
               x.autohide == y.autohide && x.best == y.best && x.frac1 == y.frac1 &&
               x.frac2 == y.frac2 && x.priority == y.priority;
    };
    EXPECT_TRUE(axisEq(r.geometry().horz, w.geometry().horz));
    EXPECT_TRUE(axisEq(r.geometry().vert, w.geometry().vert));
    EXPECT_EQ(r.geometry().priority, 9);
    ASSERT_EQ(r.childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        DockComponent& rc = *r.childAt(i);
        DockComponent& wc = *w.childAt(i);
        EXPECT_EQ(rc.parent(), &r);
        EXPECT_EQ(rc.state(), wc.state());
        EXPECT_EQ(rc.unhiddenState(), wc.unhiddenState());
        EXPECT_EQ(rc.lastState(), wc.lastState());
        EXPECT_EQ(rc.isVisible(), wc.isVisible());
    }
}

} // namespace

TEST_F(ComponentArchive, TreesRoundTripThroughTextAndBinaryArchives)
{
    auto written = fullTree();
    {
        SCOPED_TRACE("XML");
        std::vector<String> reports;
        DockComponentPtr read = readLayoutXml(writeLayoutXml(written), &reports);
        ASSERT_TRUE(read);
        expectSameTree(*read, *written);
        EXPECT_TRUE(reports.empty());
    }
    {
        SCOPED_TRACE("binary");
        std::vector<String> reports;
        DockComponentPtr read = readBinaryLayout(binaryLayout(written), &reports);
        ASSERT_TRUE(read);
        expectSameTree(*read, *written);
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(ComponentArchive, DefaultComponentWritesOnlyItsGeometry)
{
    auto sizer = make<TestSizer>();
    const std::string xml = writeLayoutXml(sizer).utf8_string();
    EXPECT_EQ(xml.find("state"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("unhidden"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<style"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("fill_parent"), std::string::npos) << xml;
    EXPECT_NE(xml.find("class=\"TestSizer\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("title=\"\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<components"), std::string::npos) << xml;

    // The nine axis attributes in their order, after "priority" of "size".
    const char* order[] = {
        "<size",     "priority=", "<horz",  "position=", "size=",     "min=", "max=",
        "autohide=", "best=",     "frac1=", "frac2=",    "priority=", "<vert"};
    std::size_t at = 0;
    for (const char* item : order) {
        const std::size_t next = xml.find(item, at);
        ASSERT_NE(next, std::string::npos) << item << " in " << xml;
        at = next + 1;
    }

    // States are written by name in text archives.
    auto leaf = make<TestLeaf>();
    leaf->setState(DockState::Floating);
    leaf->setState(DockState::Hidden);
    const std::string hidden = writeLayoutXml(leaf).utf8_string();
    EXPECT_NE(hidden.find("state=\"Hidden\""), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("unhidden=\"Floating\""), std::string::npos) << hidden;
}

TEST_F(ComponentArchive, ReadingCallsParentAreaSerializeAndFlagsInOrder)
{
    auto area = make<TestDockArea>();
    DockComponentPtr read =
        readLayoutXml(String("<component class=\"TestLeaf\"/>"), nullptr, area.get());
    auto* leaf = dynamic_cast<TestLeaf*>(read.get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->calls, (std::vector<std::string>{"parent", "area", "serialize", "flags"}));
    EXPECT_EQ(leaf->parent(), area.get());
    EXPECT_EQ(leaf->dockArea(), area.get());
}

TEST_F(ComponentArchive, UnreadableChildrenAreSkippedAndOnlyFailuresReported)
{
    const String xml("<component class=\"TestSizer\" title=\"t\"><components>"
                     "<component class=\"TestLeaf\"><size><horz size=\"1\"/></size></component>"
                     "<component class=\"NoSuchKind\"><components><component class=\"TestLeaf\"/>"
                     "</components></component>"
                     "<component class=\"TestLeaf\" fail=\"boom\"/>"
                     "<component><size><horz size=\"7\"/></size></component>"
                     "<component class=\"testleaf\"/>"
                     "<component class=\"TestLeaf\"><size><horz size=\"2\"/></size></component>"
                     "</components></component>");
    std::vector<String> reports;
    DockComponentPtr read = readLayoutXml(xml, &reports);
    ASSERT_TRUE(read);
    EXPECT_EQ(classesOf(*read), (std::vector<String>{String("TestLeaf"), String("TestLeaf")}));
    EXPECT_EQ(read->childAt(0)->geometry().horz.size, 1);
    EXPECT_EQ(read->childAt(1)->geometry().horz.size, 2);
    EXPECT_EQ(reports, (std::vector<String>{String("Failed to read component 'TestLeaf': boom")}));
}

TEST_F(ComponentArchive, ReadingResetsFieldsThatTheElementLeavesOut)
{
    auto leaf = make<TestLeaf>();
    leaf->geometry().horz.frac1 = 0.7;
    leaf->geometry().vert.frac2 = 0.3;
    leaf->setFillParent(true);
    leaf->setState(DockState::Floating);
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(String("<component><size><horz position=\"4\"/></size></component>"));
    korr::ArchiveElement element(L"component", archive);
    leaf->serialize(archive);
    EXPECT_EQ(leaf->geometry().horz.position, 4);
    EXPECT_EQ(leaf->geometry().horz.frac1, 0.0);
    EXPECT_EQ(leaf->geometry().vert.frac2, 0.3); // "vert" absent: kept
    EXPECT_FALSE(leaf->fillParent());
    EXPECT_EQ(leaf->state(), DockState::Docked);
}

TEST_F(ComponentArchive, UntrustedValuesReadAsSafeDefaults)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        DockState state;
        DockState unhidden;
        bool visible;
        double frac1;
    };
    const Case cases[] = {
        {"hidden stays invisible", "state=\"Hidden\" unhidden=\"Floating\"", DockState::Hidden,
         DockState::Floating, false, 0},
        {"names compare without case", "state=\"floating\"", DockState::Floating, DockState::Docked,
         true, 0},
        {"an unknown name is Docked", "state=\"Sideways\" unhidden=\"7\"", DockState::Docked,
         DockState::Docked, true, 0},
        {"a dragging state is never remembered", "state=\"Dragging\"", DockState::Dragging,
         DockState::Docked, true, 0},
        {"inf fraction", "", DockState::Docked, DockState::Docked, true, 0},
        {"fraction kept when finite", "", DockState::Docked, DockState::Docked, true, 0.25},
    };
    const char* fracs[] = {"", "", "", "", "frac1=\"inf\" frac2=\"nan\"", "frac1=\"0.25\""};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const String xml = String("<component class=\"TestLeaf\" ") + String(c.attributes) +
                           String("><size><horz ") + String(fracs[i]) +
                           String("/></size></component>");
        DockComponentPtr read = readLayoutXml(xml);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->state(), c.state);
        EXPECT_EQ(read->unhiddenState(), c.unhidden);
        EXPECT_NE(read->lastState(), DockState::Dragging);
        EXPECT_EQ(read->isVisible(), c.visible);
        EXPECT_EQ(read->geometry().horz.frac1, c.frac1);
        EXPECT_TRUE(std::isfinite(read->geometry().horz.frac2));
    }
}

TEST_F(ComponentArchive, BinaryArchivesStoreStatesAsNumbersAndBoundThem)
{
    auto leaf = make<TestLeaf>();
    leaf->setState(DockState::Floating);
    std::string bytes = binaryLayout(leaf);
    // The byte count of the component, "class" (count, wide flag, UTF-16
    // text), "size" (priority and two axes of six int32, two doubles and one
    // int32), then the state as an int32.
    const std::size_t at = 4 + 4 + 1 + 2 * std::strlen("TestLeaf") + 4 + 2 * (6 * 4 + 2 * 8 + 4);
    std::int32_t stored = 0;
    ASSERT_GE(bytes.size(), at + 4);
    std::memcpy(&stored, bytes.data() + at, 4);
    EXPECT_EQ(stored, 2);
    for (std::int32_t value : {2, 4, 5, -1, 1000}) {
        SCOPED_TRACE(value);
        std::memcpy(bytes.data() + at, &value, 4);
        std::vector<String> reports;
        DockComponentPtr read = readBinaryLayout(bytes, &reports);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->state(),
                  value >= 0 && value <= 4 ? static_cast<DockState>(value) : DockState::Docked);
        EXPECT_TRUE(reports.empty());
    }
    // A component whose own bytes end early fails with one report that names
    // its class; an archive cut inside the component's byte count or bytes is
    // cut short as a whole.
    struct Cut
    {
        std::size_t length;
        const char* report;
    };
    const Cut cuts[] = {{at, "Failed to read component 'TestLeaf': "},
                        {4 + 2, "Failed to read component: "}};
    std::vector<String> reports;
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.length);
        std::string shortBody = bytes.substr(0, cut.length);
        const auto bodyLength = static_cast<std::uint32_t>(shortBody.size() - 4);
        std::memcpy(shortBody.data(), &bodyLength, 4);
        reports.clear();
        EXPECT_FALSE(readBinaryLayout(shortBody, &reports));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].StartsWith(String(cut.report))) << reports[0].utf8_string();
    }
    for (std::size_t cut : {std::size_t(2), at}) {
        SCOPED_TRACE(cut);
        reports.clear();
        EXPECT_THROW(readBinaryLayout(bytes.substr(0, cut), &reports),
                     korr::ArchiveReadFailException);
        EXPECT_TRUE(reports.empty());
    }
}

namespace {

// A leaf kind that is registered while writing and unknown when reading.
class RetiredLeaf : public TestLeaf
{};

// A stream that cannot tell how much it still holds (a pipe, a decoder).
class OneWayBuffer : public std::streambuf
{
public:
    explicit OneWayBuffer(std::string bytes) : bytes_(std::move(bytes))
    {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};

DockComponentPtr readOneWay(const std::string& bytes, std::vector<String>* reports)
{
    OneWayBuffer buffer(bytes);
    std::istream in(&buffer);
    korr::Archive archive(in, korr::ArchiveRead);
    archive.reportSignal().connect([reports](const String& t) { reports->push_back(t); });
    DockComponentPtr component;
    componentKinds().serializeComponent(archive, component, nullptr, nullptr);
    return component;
}

} // namespace

TEST_F(ComponentArchive, BinaryLayoutsSkipWhatCannotBeReadAndKeepTheSiblings)
{
    componentKinds().registerKind<RetiredLeaf>(String("RetiredLeaf"));
    struct Case
    {
        const char* name;
        DockComponentPtr (*middle)();
        const char* report;
    };
    const Case cases[] = {
        {"an unknown kind", [] { return DockComponentPtr(new RetiredLeaf()); }, nullptr},
        {"a child that throws",
         [] {
             auto leaf = make<TestLeaf>();
             leaf->failText = String("boom");
             return DockComponentPtr(leaf);
         },
         "Failed to read component 'TestLeaf': boom"},
        {"nesting beyond the limit",
         [] {
             DockComponentPtr top = make<TestSizer>();
             DockComponent* at = top.get();
             for (int i = 0; i < kMaxComponentNesting + 5; ++i) {
                 auto inner = make<TestSizer>();
                 at->addChild(inner.get());
                 at = inner.get();
             }
             return top;
         },
         "Failed to read component 'TestSizer': Layout nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        componentKinds().registerKind<RetiredLeaf>(String("RetiredLeaf"));
        auto root = make<TestSizer>();
        auto first = make<TestLeaf>();
        auto last = make<TestLeaf>();
        first->geometry().horz.size = 1;
        last->geometry().horz.size = 2;
        root->addChild(first.get());
        root->addChild(c.middle().get());
        root->addChild(last.get());
        const std::string bytes = binaryLayout(root);
        componentKinds().registerKind(typeid(RetiredLeaf), String("RetiredLeaf"), nullptr);

        std::vector<String> reports;
        DockComponentPtr read = readBinaryLayout(bytes, &reports);
        ASSERT_TRUE(read);
        ASSERT_GE(read->childCount(), 2);
        EXPECT_EQ(read->childAt(0)->geometry().horz.size, 1);
        EXPECT_EQ(read->childAt(read->childCount() - 1)->geometry().horz.size, 2);
        EXPECT_EQ(reports, c.report ? std::vector<String>{String(c.report)}
                                    : std::vector<String>{});
    }
}

TEST_F(ComponentArchive, BinaryCountsAreBoundedByTheBytesThatFollow)
{
    // An empty sizer ends in the count of its children; the archive holds
    // the bytes of the component, read from a stream that cannot seek.
    auto sizer = make<TestSizer>();
    const std::string bytes = binaryLayout(sizer);
    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
        bool fails; // the whole read, rather than the component
    };
    const Case cases[] = {
        {"children beyond the bytes", bytes.size() - 4, 0xFFFFFFFFu, false},
        {"children without their bytes", bytes.size() - 4, 4000, false},
        {"a component larger than the archive", 0, 0xFFFFFFF0u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes;
        std::memcpy(damaged.data() + c.offset, &c.value, 4);
        std::vector<String> reports;
        if (c.fails) {
            EXPECT_THROW(readOneWay(damaged, &reports), korr::ArchiveReadFailException);
            EXPECT_TRUE(reports.empty());
            continue;
        }
        EXPECT_FALSE(readOneWay(damaged, &reports));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].StartsWith(String("Failed to read component 'TestSizer': ")))
            << reports[0].utf8_string();
    }
}

TEST_F(ComponentArchive, NestingBeyondTheLimitIsReportedLikeAnUnreadableComponent)
{
    for (int depth : {kMaxComponentNesting, kMaxComponentNesting + 1, 200}) {
        SCOPED_TRACE(depth);
        std::string xml;
        for (int i = 0; i < depth; ++i)
            xml += "<component class=\"TestSizer\"><components>";
        for (int i = 0; i < depth; ++i)
            xml += "</components></component>";
        std::vector<String> reports;
        DockComponentPtr read = readLayoutXml(String(xml), &reports);
        ASSERT_TRUE(read);
        int levels = 1;
        for (DockComponent* c = read.get(); c->childCount() > 0; c = c->childAt(0))
            ++levels;
        EXPECT_EQ(levels, std::min(depth, kMaxComponentNesting));
        EXPECT_EQ(reports.size(), depth > kMaxComponentNesting ? 1u : 0u);
    }
}

TEST_F(ComponentArchive, RegistryMapsTypesAndNamesBothWays)
{
    ComponentKindRegistry registry;
    registry.registerKind<TestLeaf>(String("Leaf"));
    auto made = registry.createComponent(String("Leaf"));
    ASSERT_TRUE(made);
    EXPECT_EQ(registry.kindName(*made), String("Leaf"));
    EXPECT_FALSE(registry.createComponent(String("leaf")));
    registry.registerKind<TestLeaf>(String("Leaf2")); // the later name wins for the type
    EXPECT_EQ(registry.kindName(*made), String("Leaf2"));
    EXPECT_FALSE(registry.createComponent(String("Leaf")));
    EXPECT_EQ(registry.kindName(*make<TestSizer>()), String());
    // A name taken by another type no longer names the first: what the first
    // would write could not be read back as it.
    registry.registerKind<TestSizer>(String("Leaf2"));
    EXPECT_EQ(registry.kindName(*made), String());
    EXPECT_EQ(registry.kindName(*make<TestSizer>()), String("Leaf2"));
    EXPECT_TRUE(dynamic_cast<TestSizer*>(registry.createComponent(String("Leaf2")).get()));

    // An optional component is replaced only when present.
    DockComponentPtr kept = made;
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(String("<area/>"));
    korr::ArchiveElement element(L"area", archive);
    EXPECT_FALSE(componentKinds().serializeOptionalComponent(archive, kept, nullptr, nullptr));
    EXPECT_EQ(kept.get(), made.get());
}
