// Reads untrusted bytes as the view explorer's expansion state: what reads
// must write back and read again to the same rows, within the reader's
// limits of count and depth. The same bytes, split at the first NUL, as a
// definition's name and version: the state's file name never holds a
// separator and is never a path part of its own ("." or ".."). Bad input
// is reported as an exception, never a crash, a hang or a huge allocation.
#include "app/workspace/panels/ViewsExpandState.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int countItems(const txcore::ExpandState& state, int depth, int& deepest)
{
    if (depth > deepest)
        deepest = depth;
    int count = 0;
    for (const txcore::ExpandStateItem& item : state)
        count += 1 + countItems(item.children, depth + 1, deepest);
    return count;
}

void checkFileName(const std::string& bytes)
{
    const std::size_t split = bytes.find('\0');
    const korr::String name = korr::String::fromUtf8(bytes.substr(0, split));
    const korr::String version =
        split == std::string::npos ? korr::String() : korr::String::fromUtf8(bytes.substr(split + 1));
    const korr::String file = txcore::expandStateFileName(name, version);
    if (file.empty())
        return;
    if (file.Find('/') != wxNOT_FOUND || file.Find('\\') != wxNOT_FOUND || file == "." ||
        file == ".." || !file.EndsWith(".xml"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkFileName(bytes);
    try {
        const txcore::ExpandState state = txcore::readExpandStateText(korr::String::fromUtf8(bytes));
        int deepest = 0;
        if (countItems(state, 0, deepest) > txcore::kMaxExpandStateItems ||
            deepest > txcore::kMaxExpandStateDepth)
            std::abort();
        const korr::String written = txcore::writeExpandStateText(state);
        if (txcore::readExpandStateText(written) != state)
            std::abort();
    } catch (const korr::Exception&) {
    }
    return 0;
}
