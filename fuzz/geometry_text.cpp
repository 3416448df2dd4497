// Arbitrary bytes as a window geometry text from the settings file: reading
// never crashes nor throws, a non-empty text always reads, its own text
// reads back to it, and a restore places the window inside the work area
// of the target display (in size as well as position) for displays and DPI
// of several kinds, with or without a parent to follow.
#include "core/foundation/base/String.h"
#include "gui/widgets/GeometrySetting.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool inside(const wxRect& area, const wxRect& r)
{
    return r.width >= 0 && r.height >= 0 && r.x >= area.x && r.y >= area.y &&
           std::int64_t(r.x) + r.width <= std::int64_t(area.x) + area.width &&
           std::int64_t(r.y) + r.height <= std::int64_t(area.y) + area.height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const auto saved = parseGeometryText(text);
    require(saved.has_value() == !text.empty());
    if (!saved)
        return 0;
    require(parseGeometryText(formatGeometryText(*saved)) == saved);
    for (const int count : {0, 1, 3}) {
        for (const int parent : {-1, 0, 2}) {
            const TargetDisplay target = targetDisplay(*saved, count, 0, parent);
            require(target.display >= 0 && (count == 0 || target.display < count));
        }
    }
    if (saved->width < 0 || saved->height < 0)
        return 0;
    const wxRect areas[] = {wxRect(0, 0, 1920, 1040), wxRect(-1280, 100, 1280, 984),
                            wxRect(0, 0, 0, 0)};
    for (const wxRect& area : areas) {
        for (const int dpi : {100, 150, 1}) {
            for (const bool follows : {false, true}) {
                PlacementInput input;
                input.clientArea = area;
                input.dpiPercent = dpi;
                input.followsParent = follows;
                input.windowRect = wxRect(10, 10, 300, 200);
                input.parentRect = wxRect(0, 0, 620, 420);
                require(inside(area, placeGeometry(*saved, input)));
            }
        }
    }
    return 0;
}
