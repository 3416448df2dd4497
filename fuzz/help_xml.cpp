// The help resource reader: any bytes either load or raise korr::Exception.
// Loading the same resource twice must leave the table as one load did, since
// a later resource only refines entries.
#include "core/foundation/base/Exception.h"
#include "core/runtime/help/HelpId.h"

#include <cstddef>
#include <cstdint>

namespace {

bool load(const std::uint8_t* data, std::size_t size)
{
    try {
        korr::loadHelpXml(data, size);
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

bool same(const korr::HelpIdData& a, const korr::HelpIdData& b)
{
    return a.id == b.id && a.title == b.title && a.tip == b.tip && a.status == b.status &&
           a.help == b.help && a.context == b.context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korr::HelpIdTable& table = korr::helpIdTable();
    table.clear();
    const bool loaded = load(data, size);
    const korr::HelpIdTable once = table;
    if (load(data, size) != loaded || table.size() != once.size())
        __builtin_trap();
    for (auto a = table.cbegin(), b = once.cbegin(); a != table.cend(); ++a, ++b)
        if (a->first != b->first || !same(a->second, b->second))
            __builtin_trap();
    table.clear();
    return 0;
}
