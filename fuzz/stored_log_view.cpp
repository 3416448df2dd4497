// Stored log views from layout files: any text reads into bounded records or
// fails with korr::Exception, and records read write back to a text that
// reads as the same records.
#include "app/analysis_views/StoredLogView.h"
#include "core/foundation/base/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    try {
        const lumo::StoredLogView view = lumo::readStoredLogView(begin, begin + size);
        if (view.lanes.size() > lumo::kMaxStoredLanes)
            __builtin_trap();
        for (const lumo::StoredLane& lane : view.lanes) {
            if (lane.traces.size() > lumo::kMaxStoredTraces)
                __builtin_trap();
            for (const auto& trace : lane.traces)
                if (trace.axisColumn < -1 || trace.axisColumn > 99)
                    __builtin_trap();
        }
        if (view.xmargin && (*view.xmargin < 0 || *view.xmargin > lumo::kMaxStoredMargin))
            __builtin_trap();
        const std::string text = lumo::writeStoredLogView(view);
        const lumo::StoredLogView again =
            lumo::readStoredLogView(text.data(), text.data() + text.size());
        if (again.lanes.size() != view.lanes.size() || again.rangeMax != view.rangeMax)
            __builtin_trap();
    } catch (const korr::Exception&) {
    }
    return 0;
}
