// Arbitrary bytes, read as UTF-8 text, as the clipboard's copied windows
// pasted onto a work page: an archive with one "components" element of
// "component" elements, read into a windowless area (docked windows have no
// windows here; their tabs' views come through the view registry, which
// knows one windowless test view). Text that is no such archive ends in an
// exception of the korr family; what reads is at most the paste limit of
// windows, each a component of the area, and writes a text that reads back
// to the same text.
#include "app/docking/DockingViews.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "app/workspace/WindowsClipboard.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/DockLayoutTestViews.h"
#include "fuzz/WxFuzzSetup.h"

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

DockComponentRefs paste(const korr::String& text, DockArea& area)
{
    return readWindowsText(text, &area, nullptr, fuzzviews::parentWindow());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    testing::registerTestKinds();
    registerDockingViews();
    fuzzviews::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fuzzviews::InputViews views;
    korr::RefCountedGuardedPtr<WindowlessDockArea> area(new fuzzviews::Area(1920, 1080));
    DockComponentRefs pasted;
    try {
        pasted = paste(korr::String::fromUtf8(bytes), *area);
    } catch (const korr::Exception&) {
        return 0;
    }
    require(pasted.size() <= kMaxPastedWindows);
    for (const DockComponentPtr& component : pasted) {
        require(bool(component));
        require(component->dockArea() == area.get());
    }
    const korr::String first = writeWindowsText(pasted, area.get(), nullptr, nullptr);
    const DockComponentRefs again = paste(first, *area);
    require(again.size() == pasted.size());
    require(writeWindowsText(again, area.get(), nullptr, nullptr) == first);
    return 0;
}
