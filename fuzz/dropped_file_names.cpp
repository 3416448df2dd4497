// Arbitrary bytes as the "text/uri-list" data of a file drop, read by the
// toolkit's file data object. Reading never crashes, hangs or allocates
// beyond the input; every name read is an absolute path whose bytes come
// back unchanged from its text.
#include "core/foundation/paths/Paths.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using fuzzwx::require;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    const auto names = korr::gui::wx::fileNamesFromUriList(text, size);
    // Each name took at least "file:/" of the input.
    require(names.size() <= size / 6 + 1);
    for (const korr::String& name : names) {
        const std::string bytes = korr::nativeBytesOfPath(name);
        require(!bytes.empty() && bytes.front() == '/');
        require(bytes.find('\0') == std::string::npos);
        require(korr::pathFromNativeBytes(bytes) == name);
    }
    korr::gui::wx::FileNameDataObject object;
    require(object.SetData(size, data));
    require(object.GetFilenames().size() == names.size());
    return 0;
}
