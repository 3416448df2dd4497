// Arbitrary bytes, read as UTF-8 XML and as a binary archive, as a layout: a
// tree of dock components (the docking kinds registerDockingKinds fills in,
// box sizers, splitters, documents and docked windows with their tabs, and a
// test leaf) read into a windowless docking area (its content and its
// "floating" components), as workspace files, packages and templates hold
// them. Docked windows have no windows here; the windows of tabs and
// documents are read through the view registry, which knows one windowless
// test view ("TestView", with its properties), so any other class name gives
// a tab or a document without a window. Bad input ends in an exception of the
// korr family (or in reports of the components left out); whatever reads
// keeps the tree's rules (states inside 0..4 and a remembered state other
// than Dragging, finite fractions, children whose parent and area links point
// back, at most the nesting limit), lays out without fault, and writes a
// layout that reads back to the same layout.
//
// The same bytes are also read as a windowless placed area with pages (as
// work pages, wizard steps and group panels keep them): at most the page
// limit, no id twice, every window of every page among the area's children
// with its links pointing back, and a layout that reads back the same.
//
// Under a display the same bytes are also read as tabs views and group
// panels (DockLayoutContainers.h), and group panels stand in the layouts'
// docked windows.
//
// The same text is also read as the session's view catalogue of a template
// ("template", then "views", holding the User folder's "user" and "user_ex"
// with nested "items"), both while no definition is there (kept as read)
// and into the User folder of a small definition: the entries read keep the
// nesting limit and the entry cap, form a tree whose parent links point
// back, and write a catalogue that reads back the same.
#include "app/docking/DockDocument.h"
#include "app/docking/DockingViews.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/AutoHideGeometry.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "fuzz/DockLayoutContainers.h"
#include "fuzz/DockLayoutTestViews.h"
#include "fuzz/WxFuzzSetup.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace txcore;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Documents (registerDockingViews) read here hold a test view or no window;
// they are leaves, and one of them stands at the area's centre.
void checkDocument(DockDocument& document, DockComponent* area)
{
    require(document.childCount() == 0);
    require(document.document() == nullptr ||
            dynamic_cast<fuzzviews::TestView*>(document.document()) != nullptr);
    require(area == nullptr || area->areaHost()->centralComponent() != nullptr);
}

void check(DockComponent& component, DockComponent* parent, DockComponent* area, int depth)
{
    require(depth <= kMaxComponentNesting);
    require(component.parent() == parent);
    require(component.dockArea() == area);
    const auto state = static_cast<std::int32_t>(component.state());
    require(state >= 0 && state <= 4);
    require(component.lastState() != DockState::Dragging);
    for (const AxisGeometry* axis : {&component.geometry().horz, &component.geometry().vert})
        require(std::isfinite(axis->frac1) && std::isfinite(axis->frac2));
    require(std::isfinite(component.layoutSpacing()) && std::isfinite(component.padding()));
    if (auto* document = dynamic_cast<DockDocument*>(&component))
        checkDocument(*document, area);
    for (int i = 0; i < component.childCount(); ++i) {
        DockComponent* child = component.childAt(i);
        require(child != nullptr);
        check(*child, &component, area, depth + 1);
    }
}

korr::String write(WindowlessDockArea& area)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        fuzzviews::ParentScope views(out);
        korr::ArchiveElement root(L"layout", out);
        area.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

korr::RefCountedGuardedPtr<WindowlessDockArea> read(const korr::String& text)
{
    korr::RefCountedGuardedPtr<WindowlessDockArea> area(new fuzzviews::Area(1920, 1080));
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    fuzzviews::ParentScope views(in);
    korr::ArchiveElement root(L"layout", in);
    area->serialize(in);
    return area;
}

std::string writeBinary(WindowlessDockArea& area)
{
    std::ostringstream bytes;
    {
        korr::Archive out(bytes, korr::ArchiveWrite);
        fuzzviews::ParentScope views(out);
        area.serialize(out);
    }
    return bytes.str();
}

korr::RefCountedGuardedPtr<WindowlessDockArea> readBinary(const std::string& bytes)
{
    korr::RefCountedGuardedPtr<WindowlessDockArea> area(new fuzzviews::Area(1920, 1080));
    std::istringstream input(bytes);
    korr::Archive in(input, korr::ArchiveRead);
    fuzzviews::ParentScope views(in);
    area->serialize(in);
    return area;
}

bool inside(const DockRect& r, const DockRect& room)
{
    return r.width >= 0 && r.height >= 0 && r.x >= room.x && r.y >= room.y &&
           std::int64_t(r.x) + r.width <= std::int64_t(room.x) + room.width &&
           std::int64_t(r.y) + r.height <= std::int64_t(room.y) + room.height;
}

// Auto-hidden windows: their stored flyout extents, whatever a layout holds,
// place a flyout inside the content on every side and at every slide step,
// and their tabs lie inside a strip.
void checkAutoHidden(DockComponent& component)
{
    for (int i = 0; i < component.childCount(); ++i)
        if (DockComponent* child = component.childAt(i))
            checkAutoHidden(*child);
    if (component.state() != DockState::AutoHide)
        return;
    const int side = component.dockSide();
    require(side >= 0 && side <= 4);
    const DockRect content{0, 0, 1920, 1080};
    const AxisGeometry& h = component.geometry().horz;
    const AxisGeometry& v = component.geometry().vert;
    for (int s = 1; s <= 4; ++s) {
        for (const int frames : {0, 1, 64})
            for (const int animation : {kAutoHideStill, kAutoHideOpening, kAutoHideClosing})
                require(inside(autoHideFlyoutRect(s, content, h.autohide, v.autohide, wxSize(4, 4),
                                                  animation, frames / 2, frames),
                               content));
        const wxPoint corner = constrainAutoHideSash(s, content, wxPoint(h.autohide, v.autohide));
        require(s == 1 || s == 4 ? corner.y >= 106 && corner.y <= 1080 - 107
                                 : corner.x >= 106 && corner.x <= 1920 - 107);
    }
    DockTabList tabs;
    component.gatherTabs(tabs);
    std::vector<AutoHideTabMeasure> measures;
    for (DockedWindowInfo* tab : tabs)
        measures.push_back(
            {tab->hidden, 16, int(std::min<std::size_t>(tab->title.length(), 4096)) * 7});
    const wxRect strip(0, 0, 1920, 24);
    for (const auto& group : layoutAutoHideTabs(1, strip, 100, {measures}))
        for (const wxRect& r : group)
            require(r.IsEmpty() || strip.Contains(r));
}

void exercise(WindowlessDockArea& area)
{
    checkAutoHidden(area);
    for (int i = 0; i < area.childCount(); ++i) {
        DockComponent* child = area.childAt(i);
        require(child != nullptr);
        check(*child, &area, &area, 1);
    }
    if (DockComponent* content = area.content())
        content->setRect(0, 0, 1920, 1080, DockLayoutMode::RecordFractions);
    area.layout();
    area.dispose();
}

using PlacedPtr = korr::RefCountedGuardedPtr<PlacedDockArea>;

void checkPlaced(PlacedDockArea& area)
{
    require(area.pages().size() <= std::size_t(kMaxPlacedPages));
    std::size_t windows = area.defaultPage().components.size();
    for (std::size_t i = 0; i < area.pages().size(); ++i) {
        require(area.pageIndex(area.pages()[i].id) == int(i));
        windows += area.pages()[i].components.size();
    }
    require(std::size_t(area.childCount()) == windows);
    for (int i = 0; i < area.childCount(); ++i) {
        DockComponent* child = area.childAt(i);
        require(child != nullptr);
        check(*child, &area, &area, 1);
        // Geometry read unchecked snaps and clamps without overflow.
        const int all = kDockEdgeTop | kDockEdgeLeft | kDockEdgeRight | kDockEdgeBottom;
        area.snapRect(all, child->rect(), child);
        area.clampRect(all, child->rect());
    }
    area.pageBounds();
    for (std::size_t i = 0; i < area.pages().size(); ++i)
        area.setCurrentPage(int(i));
    area.setCurrentPage(-1);
    area.layout();
    area.dispose();
}

template <class Serialize>
PlacedPtr readPlaced(Serialize&& serialize)
{
    PlacedPtr area(new PlacedDockArea(nullptr));
    serialize(*area);
    return area;
}

korr::String writePlaced(PlacedDockArea& area)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        fuzzviews::ParentScope views(out);
        korr::ArchiveElement root(L"layout", out);
        area.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

PlacedPtr readPlacedText(const korr::String& text)
{
    return readPlaced([&text](PlacedDockArea& area) {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        fuzzviews::ParentScope views(in);
        korr::ArchiveElement root(L"layout", in);
        area.serialize(in);
    });
}

std::string writePlacedBinary(PlacedDockArea& area)
{
    std::ostringstream bytes;
    {
        korr::Archive out(bytes, korr::ArchiveWrite);
        fuzzviews::ParentScope views(out);
        area.serialize(out);
    }
    return bytes.str();
}

PlacedPtr readPlacedBinary(const std::string& bytes)
{
    return readPlaced([&bytes](PlacedDockArea& area) {
        std::istringstream input(bytes);
        korr::Archive in(input, korr::ArchiveRead);
        fuzzviews::ParentScope views(in);
        area.serialize(in);
    });
}

void fuzzPlaced(const std::string& bytes, const korr::String& text)
{
    PlacedPtr area;
    try {
        area = readPlacedBinary(bytes);
    } catch (const korr::Exception&) {
    }
    if (area) {
        checkPlaced(*area);
        const std::string first = writePlacedBinary(*area);
        require(writePlacedBinary(*readPlacedBinary(first)) == first);
        area = nullptr;
    }
    try {
        area = readPlacedText(text);
    } catch (const korr::Exception&) {
        return;
    }
    checkPlaced(*area);
    const korr::String first = writePlaced(*area);
    require(writePlaced(*readPlacedText(first)) == first);
}

// A session over a definition of one channel and one map.
class CatalogueSession : public IViewSession
{
public:
    CatalogueSession()
    {
        vdf.setName(korr::String("Fuzz"));
        vdf.createParameter()->setName(korr::String("rpm"));
        vdf.createMap()->setName(korr::String("Fuel"));
    }
    vellora::ICalibration* calibration() override { return &memory; }
    korr::String definitionName() override { return vdf.name(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration memory{0, 16, &vdf};
};

// Entries below, each checked once: parents point back, depth and count
// stay within the limits.
int checkEntries(const AbstractViewItem& entry, int depth)
{
    require(depth <= kMaxComponentNesting + 2);
    int count = 0;
    for (const ViewItemPtr& child : entry.children()) {
        require(child && child->parent() == &entry);
        count += 1 + checkEntries(*child, depth + 1);
    }
    return count;
}

korr::String writeCatalogue(ViewItemModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        korr::ArchiveElement views(L"views", archive);
        model.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

// False when the text has no catalogue to read.
bool readCatalogue(ViewItemModel& model, const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    if (!root)
        return false;
    korr::ArchiveElement views(L"views", archive);
    if (!views)
        return false;
    model.serialize(archive);
    return true;
}

void fuzzCatalogue(const korr::String& text)
{
    ViewItemModel kept;
    try {
        if (!readCatalogue(kept, text))
            return;
    } catch (const korr::Exception&) {
        return;
    }
    require(AbstractViewItem::currentArchiveParent() == nullptr);
    CatalogueSession session;
    ViewItemModel model;
    model.setSession(&session);
    require(model.userFolder() != nullptr);
    try {
        readCatalogue(model, text);
    } catch (const korr::Exception&) {
        require(AbstractViewItem::currentArchiveParent() == nullptr);
        return;
    }
    require(AbstractViewItem::currentArchiveParent() == nullptr);
    require(checkEntries(*model.userFolder(), 0) <= 2 * kMaxArchivedEntries);
    require(checkEntries(*model.root(), 0) > 0);
    // The kept content reaches the User folder of the first tree.
    kept.setSession(&session);
    const korr::String first = writeCatalogue(model);
    ViewItemModel again;
    again.setSession(&session);
    readCatalogue(again, first);
    require(writeCatalogue(again) == first);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzcontainers::prepareApplication();
    fuzzwx::initialiseGuiLibrary();
    testing::registerTestKinds();
    registerDockingViews();
    registerViewCatalogueClasses();
    fuzzviews::install();
    if (fuzzcontainers::available())
        fuzzcontainers::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fuzzcontainers::InputWindows windows;
    const fuzzviews::InputViews views;
    korr::RefCountedGuardedPtr<WindowlessDockArea> area;
    try {
        area = readBinary(bytes);
    } catch (const korr::Exception&) {
    }
    if (area) {
        exercise(*area);
        const std::string first = writeBinary(*area);
        require(writeBinary(*readBinary(first)) == first);
        area = nullptr;
    }

    const korr::String text = korr::String::fromUtf8(bytes);
    fuzzcontainers::fuzz(bytes, text);
    fuzzPlaced(bytes, text);
    fuzzCatalogue(text);
    try {
        area = read(text);
    } catch (const korr::Exception&) {
        return 0;
    }
    exercise(*area);
    const korr::String first = write(*area);
    const korr::String second = write(*read(first));
    require(first == second);
    return 0;
}
