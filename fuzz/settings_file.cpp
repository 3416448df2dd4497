// Reads untrusted bytes as a settings file: byte-order mark, XML text in any
// of its encodings, the CDATA section and the JSON object inside it. Bad files
// must end in an archive exception or an empty store; what reads must save and
// read back to the same values.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/files/Files.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

// Two scratch files of this process in the temporary folder, removed at exit.
struct ScratchFiles
{
    korr::String files[2] = {korr::GenerateTemporaryFileName(L"fzs"),
                             korr::GenerateTemporaryFileName(L"fzs")};
    ~ScratchFiles()
    {
        for (const korr::String& f : files)
            korr::deleteFile(f);
    }
};

const korr::String& scratch(int which)
{
    static ScratchFiles scratchFiles;
    return scratchFiles.files[which];
}

bool readStore(const korr::String& path, korr::Settings& store)
{
    try {
        korr::ArchiveXml archive(path, korr::ArchiveRead);
        store.serialize(archive);
    } catch (const korr::ArchiveException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratch(0).toUtf8(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    korr::Settings store;
    if (!readStore(scratch(0), store))
        return 0;

    store.saveTo(scratch(1));
    korr::Settings again;
    if (!readStore(scratch(1), again) || again.values() != store.values())
        std::abort();
    return 0;
}
