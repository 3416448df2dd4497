// Untrusted bytes as the update feed a server sends: reading must never
// crash, hang or grow without bound, a failure is a korr::Exception, and the
// version read from the feed must order consistently against the running
// one.
#include "core/foundation/base/Exception.h"
#include "gui/windows/AppUpdateFeed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const korr::String text = korr::String::fromUtf8(bytes);

    korr::AppUpdateItem item;
    item.sha256 = "kept";
    try {
        korr::readUpdateItem(text, item);
    } catch (const korr::Exception&) {
        return 0;
    }
    // No entity is expanded: what is read grows from the input only by
    // escaping when the notes are written back as markup.
    const std::size_t bound = 8 * text.length() + 64;
    for (const korr::String* field : {&item.name, &item.version, &item.installer, &item.whatsNew})
        require(field->length() <= bound);
    require(item.sha256 == korr::String("kept") || text.find(L"sha256") != korr::String::npos);
    const korr::AppUpdateVersion feed(item.version);
    const korr::AppUpdateVersion running(4, 5, 2, 100);
    require((feed < running) + (feed == running) + (feed > running) == 1);
    require(korr::AppUpdateVersion(text) == korr::AppUpdateVersion(text));
    (void)korr::installerFileName(item.name, item.version);
    return 0;
}
