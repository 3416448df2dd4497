// PGM packages come from outside: any bytes open as a package or are refused
// with the package's exception; every section of an opened package extracts
// or fails with its exception.
#include "core/foundation/base/Exception.h"
#include "ecu/firmware/PgmPackage.h"
#include "fuzz/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// The input file, in the scratch folder of this process.
const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file =
        fuzzscratch::folder("fuzz_pgm_package_") / "input.pgm";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vellora::PgmPackage package;
    try {
        package.open(korr::String(scratchFile().string()));
    } catch (const korr::Exception&) {
        return 0;
    }
    for (const auto& section : package.firmware()) {
        std::vector<std::uint8_t> bytes;
        try {
            package.extract(section, bytes);
        } catch (const korr::Exception&) {
        }
    }
    return 0;
}
