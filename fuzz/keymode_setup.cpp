// Untrusted bytes as a key mode setup file (".txkms"), read as the key mode
// actions read it: parsing never crashes, hangs or allocates without bound,
// never yields more than the action bound, every change is a number, every
// accelerator text gives a shortcut or none, and what was read writes and
// reads back the same.
#include "app/preferences/KeyModeSetup.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "fuzz/WxFuzzSetup.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The actions do not read a larger file.
    if (size > txcore::kMaxKeyModeFileBytes)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const txcore::KeyModeSetupRead read = txcore::parseKeyModeSetup(text);
    require(read.records.size() <= txcore::kMaxKeyModeActions);
    require(read.hasActions || read.records.empty());
    for (const txcore::KeyModeRecord& record : read.records) {
        require(std::isfinite(record.change));
        const txcore::KeyModeShortcut shortcut = txcore::parseKeyModeShortcut(record.accel);
        require(shortcut.keyCode != 0 || shortcut.flags == 0);
    }
    korr::ArchiveXml out(korr::ArchiveWrite);
    txcore::writeKeyModeSetup(out, read.records);
    String written;
    out.writeToString(written, true);
    const txcore::KeyModeSetupRead again = txcore::parseKeyModeSetup(written);
    require(again.complete && again.records == read.records);
    return 0;
}
