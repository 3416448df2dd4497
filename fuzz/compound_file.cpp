// The compound-file reader: any bytes open as a compound file or are refused,
// and every stream of an opened file reads to its end or stops with an error.
#include "fuzz/ScratchFolder.h"
#include "core/foundation/compression/CompoundFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// The input file, in the scratch folder of this process.
const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file =
        fuzzscratch::folder("fuzz_compound_file_") / "input.cmp";
    return file;
}

// The names the seeds use, plus one that no file has.
const char* const kNames[] = {"data", "notes", "s", "", "absent"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    korr::CompoundFile file;
    try {
        if (!file.open(korr::String(scratchFile().wstring())))
            return 0;
        std::vector<std::uint8_t> buffer(4096);
        for (const char* name : kNames) {
            korr::CompoundFileReader* reader = file.openStream(name);
            if (!reader)
                continue;
            // A stream can claim any length; its chain ends within the file.
            while (!reader->atEnd()) {
                const std::uint64_t left = reader->length() - reader->position();
                const std::size_t n =
                    left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
                if (!reader->read(buffer.data(), n))
                    break;
            }
            reader->seek(reader->length() / 2);
            reader->read(buffer.data(), 1);
            reader->close();
        }
    } catch (const korr::CompoundFileException&) {
    }
    return 0;
}
