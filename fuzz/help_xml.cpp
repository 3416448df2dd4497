// The help file reader, merging over the registered ids: any bytes either
// load or raise korr::Exception. Every run starts from the same table: the
// registry's ids, each with texts and a context, as a default file would
// leave them. Then the input must
// - never blank a text or a context of 0 or more (a later file only refines),
// - keep every registered entry where the registry's handle points,
// - leave the table as one load did when it is loaded a second time.
// The table is walked in step with the registry's entries (both in id
// order), so a run costs no lookups and copies only what the input changed;
// an input that stores no item (the reader tells) leaves the table as it was
// and is not walked.
#include "app/help/HelpIdRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/help/HelpId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The registered entries in table order.
const std::vector<const korr::HelpIdData*>& registered()
{
    static const std::vector<const korr::HelpIdData*> entries = [] {
        std::vector<const korr::HelpIdData*> out;
        korr::helpIdRegistry.forEach(
            [&](const korr::HelpIdHandle& handle) { out.push_back(handle.get()); });
        std::sort(out.begin(), out.end(), [](const korr::HelpIdData* a, const korr::HelpIdData* b) {
            return a->id < b->id;
        });
        return out;
    }();
    return entries;
}

const korr::HelpIdData& baseline()
{
    static const korr::HelpIdData data{"", "title", "tip", "status", "<help/>", 1};
    return data;
}

bool sameTexts(const korr::HelpIdData& a, const korr::HelpIdData& b)
{
    return a.title == b.title && a.tip == b.tip && a.status == b.status && a.help == b.help &&
           a.context == b.context;
}

// Erases what the last input added and gives every registered entry the
// baseline texts. Traps when a registered entry is not where its handle
// points.
void resetTable()
{
    korr::HelpIdTable& table = korr::helpIdTable();
    const auto& entries = registered();
    std::size_t next = 0;
    for (auto it = table.begin(); it != table.end();) {
        if (next == entries.size() || &it->second != entries[next]) {
            it = table.erase(it);
            continue;
        }
        korr::HelpIdData& data = it->second;
        if (!sameTexts(data, baseline())) {
            const std::string id = std::move(data.id);
            data = baseline();
            data.id = id;
        }
        ++next;
        ++it;
    }
    if (next != entries.size())
        __builtin_trap();
}

// Checks the invariants after a load and returns the entries that differ
// from the baseline (those the input added or changed), in table order.
std::vector<korr::HelpIdData> changes()
{
    const auto& entries = registered();
    std::size_t next = 0;
    std::vector<korr::HelpIdData> out;
    for (const auto& [id, data] : korr::helpIdTable()) {
        const bool isRegistered = next < entries.size() && &data == entries[next];
        if (isRegistered) {
            ++next;
            if (data.title.empty() || data.tip.empty() || data.status.empty() ||
                data.help.empty() || data.context < 0)
                __builtin_trap();
        }
        if (data.id != id)
            __builtin_trap();
        if (!isRegistered || !sameTexts(data, baseline()))
            out.push_back(data);
    }
    if (next != entries.size())
        __builtin_trap();
    return out;
}

bool load(const std::uint8_t* data, std::size_t size)
{
    try {
        korr::loadHelpXml(data, size);
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int stored = 0;
    static bool dirty = true;
    static const auto connection = korr::helpTextsChanged().connect([] { ++stored; });
    (void)connection;
    if (dirty)
        resetTable();
    stored = 0;
    const bool loaded = load(data, size);
    dirty = stored > 0;
    if (!dirty) {
        if (load(data, size) != loaded || stored != 0)
            __builtin_trap();
        return 0;
    }
    const std::vector<korr::HelpIdData> once = changes();
    if (load(data, size) != loaded)
        __builtin_trap();
    const std::vector<korr::HelpIdData> twice = changes();
    if (once.size() != twice.size())
        __builtin_trap();
    for (std::size_t i = 0; i < once.size(); ++i)
        if (once[i].id != twice[i].id || !sameTexts(once[i], twice[i]))
            __builtin_trap();
    return 0;
}
