// Arbitrary bytes as a splitter's state text from the settings file: reading
// never crashes nor throws, and whatever sizes it gives, a layout over
// lengths of every kind and a drag anywhere keep both panes within the
// available length (or at their minimums when those do not fit), and the
// splitter's own text reads back to its sizes.
#include "core/foundation/base/String.h"
#include "gui/widgets/PaneSizing.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkLengths(const korr::gui::wx::PaneSizing& s, const korr::gui::wx::PaneLengths& l,
                  const korr::gui::wx::PaneMinimums& panes)
{
    const int min1 = std::max(s.minimumPaneSize, panes.first);
    const int min2 = std::max(s.minimumPaneSize, panes.second);
    if (std::int64_t(s.available) - min2 - min1 > 0) {
        require(l.first >= min1 && l.second >= min2);
        require(std::int64_t(l.first) + l.second == s.available);
    } else {
        require(l.first == min1 && l.second == min2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const auto sizes = parseSplitterState(text);
    if (!sizes)
        return 0;
    const PaneMinimums panes{30, -1};
    for (const int total : {-5, 0, 7, 405, 1005, 2147483647}) {
        PaneSizing s;
        s.firstSize = sizes->first;
        s.secondSize = sizes->second;
        const PaneLengths lengths = s.layoutLengths(total, &panes);
        checkLengths(s, lengths, panes);
        require(parseSplitterState(s.stateText()) == sizes);
        for (const int drag : {-1000, 0, 100, 2147483647}) {
            PaneSizing dragged = s;
            int position = drag;
            dragged.sashMoved(position, &panes);
            checkLengths(dragged, dragged.layoutLengths(total, &panes), panes);
        }
    }
    return 0;
}
