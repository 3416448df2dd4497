// Arbitrary bytes, read as UTF-8 XML, as a layout: a tree of dock components
// (sizers and a test leaf; every registered kind may appear) read into a
// windowless docking area (its content and its "floating" components), as
// workspace files, packages and templates hold them.
// Bad XML ends in an exception of the korr family; whatever reads keeps the
// tree's rules (states inside 0..4 and a remembered state other than
// Dragging, finite fractions, children whose parent and area links point
// back, at most the nesting limit), lays out without fault, and writes a
// layout that reads back to the same layout.
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/tests/DockTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/WxFuzzSetup.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace txcore;

void require(bool condition)
{
    if (!condition)
        std::abort();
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
        korr::ArchiveElement root(L"layout", out);
        area.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

korr::RefCountedGuardedPtr<WindowlessDockArea> read(const korr::String& text)
{
    korr::RefCountedGuardedPtr<WindowlessDockArea> area(new WindowlessDockArea(1920, 1080));
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"layout", in);
    area->serialize(in);
    return area;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    testing::registerTestKinds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    korr::RefCountedGuardedPtr<WindowlessDockArea> area;
    try {
        area = read(text);
    } catch (const korr::Exception&) {
        return 0;
    }
    for (int i = 0; i < area->childCount(); ++i) {
        DockComponent* child = area->childAt(i);
        require(child != nullptr);
        check(*child, area.get(), area.get(), 1);
    }
    if (DockComponent* content = area->content())
        content->setRect(0, 0, 1920, 1080, 3);
    area->layout();
    area->dispose();
    const korr::String first = write(*area);
    const korr::String second = write(*read(first));
    require(first == second);
    return 0;
}
