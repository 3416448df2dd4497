// The zip reader: any bytes open as an archive or are refused; every entry's
// information reads and its data extracts or fails, within the limits given.
#include "fuzz/ScratchFolder.h"
#include "core/foundation/compression/Compression.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The input file, in the scratch folder of this process.
const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file =
        fuzzscratch::folder("fuzz_zip_reader_") / "input.zip";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kLimit = 1u << 20;
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    korr::ZipReader reader;
    if (!reader.open(korr::String(scratchFile().wstring())))
        return 0;
    korr::ZipEntryInfo info;
    const std::int64_t count = reader.entryCount();
    for (std::int64_t i = 0; i < count && i < 16; ++i) {
        if (!reader.goTo(i) || !reader.entryInfo(info))
            break;
        if (info.uncompressedSize > 0 && info.uncompressedSize <= kLimit) {
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(info.uncompressedSize));
            reader.extract(i, buffer.data(), buffer.size());
        }
        std::ostringstream stream;
        reader.extractTo(i, stream, kLimit);
        if (stream.str().size() > kLimit)
            std::abort();
    }
    reader.findEntry([](const korr::ZipEntryInfo& e) { return e.name.EndsWith(".json"); }, info);
    return 0;
}
