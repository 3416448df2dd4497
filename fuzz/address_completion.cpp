// Arbitrary bytes as a path typed into the path bar: the completion listing
// and the drop-down listing of what it names run against a small folder
// tree (the only location of the namespace) and never crash, throw anything
// but the depth limit's ShellException, or offer an item that is no folder
// of that tree.
#include "core/foundation/base/String.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/windows/FileAddressBarThread.h"

#include "ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

fuzzscratch::ScratchFolder* scratch = nullptr;
korr::String root;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static fuzzscratch::ScratchFolder folder("korr-address-");
    scratch = &folder;
    namespace fs = std::filesystem;
    for (const char* sub : {"a/b/c", "a/B", "a/b d/e", "x\xff/y", "A"})
        fs::create_directories(folder.path() / "docs" / sub);
    root = korr::pathFromNativeBytes((folder.path() / "docs").native());
    // For the fuzzer's life.
    static const korr::ShellLocationSourceHook::Scope locations([] {
        return std::vector<korr::ShellLocation>{{"documents", "Documents", root, "folder"}};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr;
    using namespace korr::gui::wx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Typed text, and the same bytes as a name below the tree.
    for (const String& text : {pathFromNativeBytes(bytes), combinePath(root, pathFromNativeBytes(bytes))}) {
        FileAddressBarRequest completion;
        completion.text = text;
        completion.completion = true;
        std::vector<FileAddressBarItem> items;
        int asked = 0;
        require(listAddressItems(completion, items, [&] { return ++asked > 10000; }) ||
                asked > 10000);
        for (const FileAddressBarItem& item : items) {
            require(item.idList().holdsList());
            require(item.path().isValid());
            const String path = item.path().fileSystemPath();
            require(path.empty() || startsWithText(path, root));
        }

        const ShellPath named = ShellPath::fromPath(text);
        if (!named.isValid())
            continue;
        FileAddressBarRequest list;
        list.folder = ItemIdListHolder(named.absoluteIdCopy());
        list.list = true;
        items.clear();
        try {
            require(listAddressItems(list, items));
        } catch (const ShellException&) {
        }
        for (const FileAddressBarItem& item : items) {
            try {
                require(item.depth() >= 0);
            } catch (const ShellException&) {
            }
        }
    }
    return 0;
}
