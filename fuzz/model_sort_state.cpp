// Sort states read back from settings: any text either leaves the sort as it
// was or gives a sort that still shows every row exactly once.
#include "core/models/proxies/ModelProxySort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class Rows : public korr::Model
{
public:
    int rowCount(const korr::ModelIndex& parent) const override { return parent.isRoot() ? 40 : 0; }
    int columnCount(const korr::ModelIndex&) const override { return 3; }
    korr::String text(const korr::ModelIndex& index, int) const override
    {
        return korr::String::Format("%d", (index.row() * 7 + index.column() * 3) % 11);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);
    static Rows rows;
    korr::ModelProxySort proxy;
    proxy.setSourceModel(&rows);
    proxy.setSort(1, korr::ModelSortMode::Ascending);
    proxy.applyStateText(text);
    std::vector<int> shown;
    for (int r = 0; r < proxy.rowCount(); ++r)
        shown.push_back(proxy.mapToSource(proxy.index(r, 0)).row());
    std::sort(shown.begin(), shown.end());
    for (int r = 0; r < static_cast<int>(shown.size()); ++r)
        if (shown[static_cast<std::size_t>(r)] != r)
            __builtin_trap();
    // What the proxy writes, it reads back as the same sort.
    korr::ModelProxySort again;
    again.applyStateText(proxy.stateText());
    if (again.sortColumn() != proxy.sortColumn() || again.sortMode() != proxy.sortMode())
        __builtin_trap();
    return 0;
}
