// Arbitrary bytes as an item identifier list, then as the path of a shell
// node: reading never crashes, a list that reads writes back the bytes it
// read, and a node made from it names nothing outside the namespace.
#include "core/runtime/shell/ShellIdList.h"
#include "core/runtime/shell/ShellPath.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// One location whose folder does not exist, so no input reaches the real
// file system beyond a failing look-up.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // For the fuzzer's life.
    static const korr::ShellLocationSourceHook::Scope locations([] {
        return std::vector<korr::ShellLocation>{
            {"home", "Home", "/nonexistent-shell-fuzz", "user-home"}};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool ok = false;
    const korr::ShellIdList list = korr::ShellIdList::fromBytes(data, size, &ok);
    if (!ok) {
        if (!list.isEmpty())
            std::abort();
        return 0;
    }
    if (list.byteLength() > size || !std::equal(list.bytes().begin(), list.bytes().end(), data))
        std::abort();
    std::size_t total = 2;
    for (const std::string& item : list.items())
        total += item.size() + 2;
    if (total != list.byteLength())
        std::abort();

    // Keys and names that the namespace does not know leave the node empty.
    const korr::ShellPath path(list);
    if (path.isValid()) {
        path.displayName();
        path.fileSystemPath();
    }
    return 0;
}
