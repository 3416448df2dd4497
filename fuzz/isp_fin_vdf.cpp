// Untrusted bytes as the firmware wizard's "isp_fin_vdf.xml" (which
// definition file was re-installed with which firmware file), read as the
// wizard reads it: parsing never crashes, hangs or allocates without bound,
// the map stays within its entry limit, and what it reads writes and reads
// back the same.
#include "app/file_operations/IspWizard.h"
#include "fuzz/WxFuzzSetup.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;
using txcore::IspFinVdfMap;

// The map as the file holds it, through the same archive, in memory.
std::string written(const IspFinVdfMap& map)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"vdf_fin", archive);
        korr::ArchiveElement list(L"map", archive);
        for (const auto& [firmware, definition] : map.entries) {
            korr::ArchiveElement item(L"item", archive);
            String key = firmware, value = definition;
            korr::transferElement(archive, L"key", key);
            korr::transferElement(archive, L"value", value);
        }
    }
    String out;
    archive.writeToString(out, true);
    return out.toUtf8();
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
    // The wizard does not read a larger file.
    if (size > IspFinVdfMap::kMaxFileBytes)
        return 0;
    const IspFinVdfMap map =
        IspFinVdfMap::parse(std::string(reinterpret_cast<const char*>(data), size));
    require(map.entries.size() <= IspFinVdfMap::kMaxEntries);
    const IspFinVdfMap again = IspFinVdfMap::parse(written(map));
    require(again.entries == map.entries);
    return 0;
}
