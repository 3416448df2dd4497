// Untrusted bytes as a ".qas" action scheme file (an imported scheme, the
// user's "user_actions.qas"), read as the shortcut model reads it: parsing
// never crashes, hangs or allocates without bound, and is either refused as
// an archive failure or gives entries; every shortcut read is written back
// as a text that reads back as the same shortcut.
#include "app/frame/ActionGroupModel.h"
#include "core/foundation/archive/ArchiveException.h"
#include "fuzz/WxFuzzSetup.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;

void checkReadsBack(const wxAcceleratorEntry& shortcut)
{
    const String text = txcore::schemeAcceleratorText(shortcut);
    if (shortcut.GetFlags() == 0 && shortcut.GetKeyCode() == 0) {
        require(text.empty());
        return;
    }
    require(!text.empty());
    const String written = String(L"<actions><group name=\"File\"><action name=\"x\" accel=\"") +
                           text + String(L"\"/></group></actions>");
    const txcore::SchemeFileContent again = txcore::parseSchemeText(written);
    require(again.entries.size() == 1);
    require(again.entries[0].parsed);
    require(again.entries[0].accelerator.GetFlags() == shortcut.GetFlags());
    require(again.entries[0].accelerator.GetKeyCode() == shortcut.GetKeyCode());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The model reads no larger file.
    if (size > txcore::ActionGroupModel::kMaxSchemeBytes)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    txcore::SchemeFileContent content;
    try {
        content = txcore::parseSchemeText(text);
    } catch (const korr::ArchiveException&) {
        return 0;
    }
    for (const txcore::SchemeFileEntry& entry : content.entries)
        if (entry.parsed)
            checkReadsBack(entry.accelerator);
    return 0;
}
